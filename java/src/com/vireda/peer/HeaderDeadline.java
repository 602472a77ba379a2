package com.vireda.peer;

import java.nio.ByteBuffer;
import java.nio.charset.StandardCharsets;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicBoolean;

import org.eclipse.jetty.http.HttpCompliance;
import org.eclipse.jetty.io.Connection;
import org.eclipse.jetty.io.EndPoint;
import org.eclipse.jetty.server.Connector;
import org.eclipse.jetty.server.HttpChannelOverHttp;
import org.eclipse.jetty.server.HttpConfiguration;
import org.eclipse.jetty.server.HttpConnection;
import org.eclipse.jetty.server.HttpConnectionFactory;
import org.eclipse.jetty.util.Callback;

/**
 * HTTP/1.1 connections on which a request's header block must be whole within a deadline
 * from its first byte: a header sent a line at a time, each line within the idle time-out,
 * keeps its connection no longer than that. One past its deadline is answered 408 and its
 * connection closed. The time between requests on a kept connection is the idle time-out's.
 */
final class HeaderDeadline extends HttpConnectionFactory {
    private static final byte[] TOO_SLOW = ("HTTP/1.1 408 Request Timeout\r\nContent-Length: 0\r\n"
            + "Connection: close\r\n\r\n").getBytes(StandardCharsets.US_ASCII);

    private final long deadlineNanos;

    HeaderDeadline(HttpConfiguration config, long deadlineMillis) {
        super(config);
        deadlineNanos = TimeUnit.MILLISECONDS.toNanos(deadlineMillis);
    }

    @Override
    public Connection newConnection(Connector connector, EndPoint endPoint) {
        return configure(new Timed(getHttpConfiguration(), connector, endPoint, getHttpCompliance(),
                isRecordHttpComplianceViolations()), connector, endPoint);
    }

    /** A connection that knows when the header now arriving began. */
    private final class Timed extends HttpConnection {
        /** When the header now arriving began (System.nanoTime()); meaningless while not waiting. */
        private volatile long begun;
        /** True while a header is awaited: from a request's end (or the start) to the next header's end. */
        private volatile boolean waiting = true;
        /** True from the first byte of a header on: it is timed. */
        private volatile boolean timed;
        /** True while a check of the deadline is scheduled. */
        private final AtomicBoolean checking = new AtomicBoolean();

        Timed(HttpConfiguration config, Connector connector, EndPoint endPoint, HttpCompliance compliance,
                boolean recordViolations) {
            super(config, connector, endPoint, compliance, recordViolations);
        }

        @Override
        protected HttpChannelOverHttp newHttpChannel() {
            return new HttpChannelOverHttp(this, getConnector(), getHttpConfiguration(), getEndPoint(), this) {
                @Override
                public boolean headerComplete() {
                    waiting = false;
                    timed = false;
                    return super.headerComplete();
                }
            };
        }

        /** Called when bytes arrived: the first ones of a header start its clock. */
        @Override
        public void onFillable() {
            if (waiting && !timed) {
                begun = System.nanoTime();
                timed = true;
            }
            super.onFillable();
            if (waiting && !timed && !getParser().isStart()) {
                // The start of the next header came with the end of a request.
                begun = System.nanoTime();
                timed = true;
            }
            // Most headers come whole in one read: only one that did not is checked later.
            if (waiting && timed && getEndPoint().isOpen() && checking.compareAndSet(false, true)) {
                schedule(deadlineNanos - (System.nanoTime() - begun));
            }
        }

        @Override
        public void onCompleted() {
            timed = false;
            waiting = true;
            super.onCompleted();
        }

        private void schedule(long nanos) {
            getConnector().getScheduler().schedule(this::check, Math.max(0, nanos), TimeUnit.NANOSECONDS);
        }

        private void check() {
            if (!waiting || !timed || !getEndPoint().isOpen()) {
                checking.set(false);
                // A header begun meanwhile found this check still scheduled: it is scheduled again.
                if (waiting && timed && getEndPoint().isOpen() && checking.compareAndSet(false, true)) {
                    schedule(deadlineNanos - (System.nanoTime() - begun));
                }
                return;
            }
            long left = deadlineNanos - (System.nanoTime() - begun);
            if (left > 0) {
                // A later header on the same connection: its own deadline.
                schedule(left);
                return;
            }
            EndPoint end = getEndPoint();
            try {
                end.write(Callback.from(end::close, failure -> end.close()), ByteBuffer.wrap(TOO_SLOW));
            } catch (RuntimeException e) {
                end.close();
            }
        }
    }
}
