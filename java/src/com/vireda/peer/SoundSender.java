package com.vireda.peer;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.util.ArrayDeque;
import java.util.HashMap;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicBoolean;

import javax.servlet.AsyncContext;
import javax.servlet.http.HttpServletResponse;

import org.eclipse.jetty.server.Request;
import org.eclipse.jetty.util.Callback;
import org.eclipse.jetty.util.thread.Scheduler;

/**
 * Sends stored sound files without a thread waiting on the client: a file goes out as fast as
 * the connection takes it, and a client that stops reading is ended by the idle time-out.
 * One address (AddressGroup) has at most a number of sounds in flight; its further requests
 * wait their turn, holding no thread, and are answered 503 when none came within the wait.
 */
final class SoundSender {
    /** The sounds of one address: how many are sent, and the requests waiting, oldest first. */
    private static final class Group {
        int sending;
        final ArrayDeque<Waiting> waiting = new ArrayDeque<>();
    }

    /** A request waiting for its turn. */
    private record Waiting(AsyncContext async, Path file, String group) {
    }

    private final int perAddress;
    private final long waitMillis;
    private final Scheduler scheduler;
    /** Only addresses with sounds in flight; guarded by itself. */
    private final Map<String, Group> groups = new HashMap<>();

    SoundSender(int perAddress, long waitMillis, Scheduler scheduler) {
        this.perAddress = perAddress;
        this.waitMillis = waitMillis;
        this.scheduler = scheduler;
    }

    /** Sends file as the answer to the request of async, from an address of that group, now or in turn. */
    void send(AsyncContext async, Path file, String group) {
        // The transfer ends by its own callback however long it takes; a waiting request by the wait.
        async.setTimeout(0);
        Waiting request = new Waiting(async, file, group);
        synchronized (groups) {
            Group g = groups.computeIfAbsent(group, k -> new Group());
            if (g.sending >= perAddress) {
                g.waiting.add(request);
                scheduler.schedule(() -> giveUp(request), waitMillis, TimeUnit.MILLISECONDS);
                return;
            }
            g.sending++;
        }
        start(request);
    }

    /** A request that waited its whole wait is answered 503. */
    private void giveUp(Waiting request) {
        synchronized (groups) {
            Group g = groups.get(request.group());
            if (g == null || !g.waiting.remove(request)) {
                return;
            }
        }
        HttpServletResponse response = (HttpServletResponse) request.async().getResponse();
        response.setStatus(503);
        response.setHeader("Retry-After", "1");
        answer(request.async(), "text/plain; charset=utf-8", "busy".getBytes(StandardCharsets.UTF_8));
    }

    /** One of the group's sounds is sent: the oldest waiting request starts, if there is one. */
    private void sent(String group) {
        Waiting next;
        synchronized (groups) {
            Group g = groups.get(group);
            next = g.waiting.poll();
            if (next == null && --g.sending == 0) {
                groups.remove(group);
            }
        }
        if (next != null) {
            start(next);
        }
    }

    private void start(Waiting request) {
        AsyncContext async = request.async();
        HttpServletResponse response = (HttpServletResponse) async.getResponse();
        FileChannel channel;
        try {
            channel = FileChannel.open(request.file(), StandardOpenOption.READ);
        } catch (IOException | RuntimeException e) {
            // removed meanwhile
            response.setStatus(404);
            answer(async, "text/plain; charset=utf-8", "no such sound file".getBytes(StandardCharsets.UTF_8));
            sent(request.group());
            return;
        }
        AtomicBoolean ended = new AtomicBoolean();
        Runnable done = () -> {
            if (ended.compareAndSet(false, true)) {
                try {
                    channel.close();
                } catch (IOException ignored) {
                    // read only
                }
                complete(async);
                sent(request.group());
            }
        };
        try {
            response.setStatus(200);
            response.setContentType("application/octet-stream");
            response.setContentLengthLong(channel.size());
            Request.getBaseRequest(async.getRequest()).getResponse().getHttpOutput().sendContent(channel,
                    Callback.from(done, failure -> done.run()));
        } catch (IOException | RuntimeException e) {
            // the client went away
            done.run();
        }
    }

    /** Sends a short answer without waiting for the client, then ends the request. */
    private static void answer(AsyncContext async, String type, byte[] body) {
        try {
            HttpServletResponse response = (HttpServletResponse) async.getResponse();
            response.setContentType(type);
            response.setContentLength(body.length);
            Request.getBaseRequest(async.getRequest()).getResponse().getHttpOutput().sendContent(
                    ByteBuffer.wrap(body), Callback.from(() -> complete(async), failure -> complete(async)));
        } catch (RuntimeException e) {
            complete(async);
        }
    }

    private static void complete(AsyncContext async) {
        try {
            async.complete();
        } catch (RuntimeException ignored) {
            // completed already
        }
    }
}
