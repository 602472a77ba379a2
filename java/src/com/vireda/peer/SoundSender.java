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
 * wait their turn, holding no thread, up to a number of them (one more is answered 503 at
 * once), and are answered 503 when none came within the wait. A turn that cannot be taken (the
 * request ended meanwhile) passes at once to the next.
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
    private final int waitingPerAddress;
    private final long waitMillis;
    private final Scheduler scheduler;
    /** Only addresses with sounds in flight; guarded by itself. */
    private final Map<String, Group> groups = new HashMap<>();

    SoundSender(int perAddress, int waitingPerAddress, long waitMillis, Scheduler scheduler) {
        this.perAddress = perAddress;
        this.waitingPerAddress = waitingPerAddress;
        this.waitMillis = waitMillis;
        this.scheduler = scheduler;
    }

    /** Sends file as the answer to the request of async, from an address of that group, now or in turn. */
    void send(AsyncContext async, Path file, String group) {
        // The transfer ends by its own callback however long it takes; a waiting request by the wait.
        async.setTimeout(0);
        Waiting request = new Waiting(async, file, group);
        boolean full;
        synchronized (groups) {
            Group g = groups.computeIfAbsent(group, k -> new Group());
            full = g.sending >= perAddress && g.waiting.size() >= waitingPerAddress;
            if (!full && g.sending >= perAddress) {
                g.waiting.add(request);
                scheduler.schedule(() -> giveUp(request), waitMillis, TimeUnit.MILLISECONDS);
                return;
            }
            if (!full) {
                g.sending++;
            }
        }
        if (full) {
            // Enough of them wait already.
            busy(async);
        } else if (!start(request)) {
            sent(group);
        }
    }

    /** A request that waited its whole wait is answered 503. */
    private void giveUp(Waiting request) {
        synchronized (groups) {
            Group g = groups.get(request.group());
            if (g == null || !g.waiting.remove(request)) {
                return;
            }
        }
        busy(request.async());
    }

    /**
     * One of the group's sounds is sent: the oldest waiting request starts, if there is one; one
     * that cannot start passes the turn on to the next.
     */
    private void sent(String group) {
        while (true) {
            Waiting next;
            synchronized (groups) {
                Group g = groups.get(group);
                next = g.waiting.poll();
                if (next == null && --g.sending == 0) {
                    groups.remove(group);
                }
            }
            if (next == null || start(next)) {
                return;
            }
        }
    }

    /**
     * Starts sending the request's file. True when the sound is on its way: sent() follows once it
     * has ended. False when the request holds its turn no more: answered 404 (the file was removed
     * meanwhile), or ended before its turn (the server stops, or the connection was given up).
     */
    private boolean start(Waiting request) {
        AsyncContext async = request.async();
        FileChannel channel;
        try {
            channel = FileChannel.open(request.file(), StandardOpenOption.READ);
        } catch (IOException | RuntimeException e) {
            answer(async, 404, "no such sound file");
            return false;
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
        HttpServletResponse response;
        try {
            response = (HttpServletResponse) async.getResponse();
            response.setStatus(200);
            response.setContentType("application/octet-stream");
            response.setContentLengthLong(channel.size());
        } catch (IOException | RuntimeException e) {
            try {
                channel.close();
            } catch (IOException ignored) {
                // read only
            }
            complete(async);
            return false;
        }
        try {
            Request.getBaseRequest(async.getRequest()).getResponse().getHttpOutput().sendContent(channel,
                    Callback.from(done, failure -> done.run()));
        } catch (RuntimeException e) {
            // the client went away
            done.run();
        }
        return true;
    }

    /** Answers 503 at once: come back in a second. */
    private static void busy(AsyncContext async) {
        answer(async, 503, "busy");
    }

    /** Sends a short plain answer without waiting for the client, then ends the request. */
    private static void answer(AsyncContext async, int status, String text) {
        byte[] body = text.getBytes(StandardCharsets.UTF_8);
        try {
            HttpServletResponse response = (HttpServletResponse) async.getResponse();
            response.setStatus(status);
            if (status == 503) {
                response.setHeader("Retry-After", "1");
            }
            response.setContentType("text/plain; charset=utf-8");
            response.setContentLength(body.length);
            Request.getBaseRequest(async.getRequest()).getResponse().getHttpOutput().sendContent(
                    ByteBuffer.wrap(body), Callback.from(() -> complete(async), failure -> complete(async)));
        } catch (RuntimeException e) {
            // ended meanwhile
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
