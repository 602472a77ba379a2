package com.vireda.peer;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.util.concurrent.TimeUnit;

import javax.net.ssl.SSLEngine;

import org.eclipse.jetty.io.EndPoint;
import org.eclipse.jetty.io.ssl.SslConnection;
import org.eclipse.jetty.io.ssl.SslHandshakeListener;
import org.eclipse.jetty.server.Connector;
import org.eclipse.jetty.server.SslConnectionFactory;
import org.eclipse.jetty.util.ssl.SslContextFactory;
import org.eclipse.jetty.util.thread.Scheduler;

/**
 * TLS connections whose handshake must be whole within a deadline from its first byte, as a
 * request's header block must (HeaderDeadline): a handshake sent a byte at a time, each byte
 * within the idle time-out, keeps its connection no longer than that. One past its deadline
 * is closed.
 */
final class HandshakeDeadline extends SslConnectionFactory {
    private final long deadlineMillis;

    HandshakeDeadline(SslContextFactory.Server tls, String nextProtocol, long deadlineMillis) {
        super(tls, nextProtocol);
        this.deadlineMillis = deadlineMillis;
    }

    @Override
    protected SslConnection newSslConnection(Connector connector, EndPoint endPoint, SSLEngine engine) {
        return new Timed(connector, endPoint, engine);
    }

    /** A connection that closes itself when its handshake is not done by its deadline. */
    private final class Timed extends SslConnection implements SslHandshakeListener {
        private final Scheduler scheduler;
        /** True once the handshake's first byte came: its deadline is scheduled. */
        private volatile boolean begun;
        private volatile boolean done;
        private volatile Scheduler.Task deadline;

        Timed(Connector connector, EndPoint endPoint, SSLEngine engine) {
            super(connector.getByteBufferPool(), connector.getExecutor(), endPoint, engine,
                    isDirectBuffersForEncryption(), isDirectBuffersForDecryption());
            scheduler = connector.getScheduler();
            addHandshakeListener(this);
        }

        /** Reads from the network (one thread at a time); the first bytes start the clock. */
        @Override
        protected int networkFill(ByteBuffer input) throws IOException {
            int n = super.networkFill(input);
            if (n > 0 && !begun) {
                begun = true;
                deadline = scheduler.schedule(this::check, deadlineMillis, TimeUnit.MILLISECONDS);
            }
            return n;
        }

        @Override
        public void handshakeSucceeded(Event event) {
            ended();
        }

        @Override
        public void handshakeFailed(Event event, Throwable failure) {
            ended();
        }

        private void ended() {
            done = true;
            Scheduler.Task task = deadline;
            if (task != null) {
                task.cancel();
            }
        }

        private void check() {
            if (!done) {
                getEndPoint().close();
            }
        }
    }
}
