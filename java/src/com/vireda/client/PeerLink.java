package com.vireda.client;

import com.vireda.sound.WavRule;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.HttpURLConnection;
import java.net.Proxy;
import java.net.URI;
import java.nio.charset.StandardCharsets;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.FileSystemException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.util.function.IntConsumer;

import javax.net.ssl.HttpsURLConnection;
import javax.net.ssl.SSLSocketFactory;

/**
 * HTTP to one peer service; keeps the session the peer gives at sign-in.
 * Plain blocking connections: no threads of a client of its own; an https: peer
 * with the system's trusted certificates or with one pinned certificate.
 */
public final class PeerLink {
    public static final String SESSION_HEADER = "X-Vireda-Session";
    public static final String LENGTH_HEADER = "X-Vireda-Message-Length";
    /** Largest reply read, in bytes: the program's own limit on a peer's reply. */
    public static final long MAX_REPLY_BYTES = 32L << 20;
    /** Largest sound fetched, in bytes: the peer's own upload limit. */
    public static final long MAX_SOUND_BYTES = 32L << 20;
    /** What a message returns for a reply past MAX_REPLY_BYTES: no XML, so it is never read as a reply. */
    public static final String REPLY_TOO_LARGE = "reply refused: larger than the limit";
    /** Most key-value records (fields) of one exercise: the program's own limit. */
    public static final int MAX_FIELDS_PER_EXERCISE = 1000;
    /** Fresh names tried for a sound whose name is taken. */
    private static final int MAX_FRESH_NAMES = 1000;

    /**
     * How a sound fetch ended: stored; refused for what the peer sent (or did
     * not send); failed on the way (the network, a cancel); not written here,
     * the disk being full or for another reason of this computer.
     */
    public enum Outcome { STORED, REFUSED, FAILED, DISK_FULL, NOT_WRITTEN }

    /** Why a sound was refused: its refusal as a transfer gives it, SOUND_REFUSAL followed by the reason. */
    public static final String SOUND_REFUSAL = "sound: ";
    public static final String NOT_AT_PEER = "the peer does not have it";
    public static final String LONGER_THAN_SAID = "it is longer than the peer said";
    public static final String CUT_SHORT = "it arrived cut short";

    /**
     * The outcome of a sound fetch, the name the sound was stored under and
     * the partial file it arrived in, a second name of the same file that
     * stays until the program keeps the sound (null when the file system has
     * no second names); why it was refused or not written, in English.
     */
    public static final class Fetched {
        public final Outcome outcome;
        public final String name;
        public final Path partial;
        public final String reason;

        Fetched(Outcome outcome, String name) {
            this(outcome, name, null, null);
        }

        Fetched(Outcome outcome, String name, Path partial, String reason) {
            this.outcome = outcome;
            this.name = name;
            this.partial = partial;
            this.reason = reason;
        }

        static Fetched refused(String why) {
            return new Fetched(Outcome.REFUSED, null, null, why);
        }
    }

    /** A reply or file past its limit. */
    private static final class TooLarge extends IOException {
        private static final long serialVersionUID = 1L;
    }

    /** A write of this computer failed (not the peer, not the network): the cause says why. */
    private static final class LocalFailure extends IOException {
        private static final long serialVersionUID = 1L;

        LocalFailure(IOException cause) {
            super(cause);
        }
    }

    /** A local step that may fail: its failure becomes a LocalFailure. */
    @FunctionalInterface
    private interface LocalStep<T> {
        T run() throws IOException;
    }

    private static <T> T local(LocalStep<T> step) throws LocalFailure {
        try {
            return step.run();
        } catch (LocalFailure e) {
            throw e;
        } catch (IOException e) {
            throw new LocalFailure(e);
        }
    }

    /** A stream to a file of this computer whose failures are LocalFailures. */
    private static final class LocalOutput extends java.io.FilterOutputStream {
        LocalOutput(OutputStream out) {
            super(out);
        }

        @Override
        public void write(int b) throws IOException {
            local(() -> {
                out.write(b);
                return null;
            });
        }

        @Override
        public void write(byte[] b, int off, int len) throws IOException {
            local(() -> {
                out.write(b, off, len);
                return null;
            });
        }

        @Override
        public void flush() throws IOException {
            local(() -> {
                out.flush();
                return null;
            });
        }

        @Override
        public void close() throws IOException {
            local(() -> {
                out.close();
                return null;
            });
        }
    }

    /** Opens the partial file a sound arrives in for writing. */
    @FunctionalInterface
    public interface PartWriter {
        OutputStream open(Path part) throws IOException;
    }

    /** Opened without creating it: a cancel that removed it meanwhile is not undone. */
    static OutputStream openPart(Path part) throws IOException {
        return Files.newOutputStream(part, StandardOpenOption.WRITE, StandardOpenOption.TRUNCATE_EXISTING);
    }

    /** Whether a failed write of this computer means its disk (or the learner's share of it) is full. */
    static boolean isDiskFull(IOException failure, Path directory) {
        String message = String.valueOf(failure.getMessage());
        if (message.contains("No space left on device") || message.contains("Disk quota exceeded")) {
            return true;
        }
        try {
            return Files.getFileStore(directory).getUsableSpace() < (1L << 20);
        } catch (IOException | RuntimeException e) {
            return false;
        }
    }

    static {
        // A message is not sent twice when a kept connection turns out closed.
        System.setProperty("sun.net.http.retryPost", "false");
    }

    private final String base;
    private final int timeoutMillis;
    private final int connectMillis;
    /** Sound files may take longer than a message. */
    private final int fileTimeoutMillis;
    private volatile String session;
    /** For an https: peer with a certificate of its own; null: the system's trusted certificates. */
    private final SSLSocketFactory tls;

    public PeerLink(String baseUrl, int timeoutMillis) {
        this(baseUrl, timeoutMillis, null);
    }

    public PeerLink(String baseUrl, int timeoutMillis, SSLSocketFactory tls) {
        this.tls = tls;
        base = baseUrl;
        this.timeoutMillis = timeoutMillis;
        connectMillis = Math.min(timeoutMillis, 5000);
        fileTimeoutMillis = Math.max(timeoutMillis, 120_000);
    }

    private HttpURLConnection open(String path, int limitMillis) throws IOException {
        HttpURLConnection c = (HttpURLConnection) URI.create(base + path).toURL().openConnection(Proxy.NO_PROXY);
        if (tls != null && c instanceof HttpsURLConnection) {
            ((HttpsURLConnection) c).setSSLSocketFactory(tls);
        }
        c.setConnectTimeout(Math.min(connectMillis, limitMillis));
        c.setReadTimeout(limitMillis);
        c.setInstanceFollowRedirects(false);
        c.setUseCaches(false);
        return c;
    }

    /** The reply body whatever the status; empty when there is none. */
    private static byte[] body(HttpURLConnection c) throws IOException {
        InputStream in = c.getResponseCode() >= 400 ? c.getErrorStream() : c.getInputStream();
        if (in == null) {
            return new byte[0];
        }
        try (in) {
            if (c.getContentLengthLong() > MAX_REPLY_BYTES) {
                throw new TooLarge();
            }
            ByteArrayOutputStream out = new ByteArrayOutputStream();
            byte[] buffer = new byte[65536];
            long total = 0;
            int n;
            while ((n = in.read(buffer)) > 0) {
                total += n;
                if (total > MAX_REPLY_BYTES) {
                    throw new TooLarge();
                }
                out.write(buffer, 0, n);
            }
            return out.toByteArray();
        }
    }

    public boolean ping() {
        HttpURLConnection c = null;
        try {
            c = open("/ping", timeoutMillis);
            byte[] reply = body(c);
            return c.getResponseCode() == 200 && new String(reply, StandardCharsets.UTF_8).trim().equals("ok");
        } catch (IOException | RuntimeException e) {
            disconnect(c);
            return false;
        }
    }

    private static void disconnect(HttpURLConnection c) {
        if (c != null) {
            c.disconnect();
        }
    }

    /** Posts a message; the reply text, or null when no reply came in time. */
    public String postMessage(String xml) {
        return post("/message", xml.getBytes(StandardCharsets.UTF_8), null, timeoutMillis);
    }

    /** Whether the peer gave this link a session at sign-in that has not ended. */
    public boolean hasSession() {
        return session != null;
    }

    /**
     * Tells the peer the session ended, waiting at most limitMillis, and forgets
     * it here whatever the answer. False when there was none or the peer did not
     * answer.
     */
    public boolean endSession(String message, int limitMillis) {
        if (session == null) {
            return false;
        }
        String reply = post("/message", message.getBytes(StandardCharsets.UTF_8), null,
                Math.min(limitMillis, timeoutMillis));
        session = null;
        return reply != null;
    }

    /** Posts a message followed by a sound file. */
    public String postUpload(String xml, Path sound) throws IOException {
        byte[] message = xml.getBytes(StandardCharsets.UTF_8);
        byte[] file = Files.readAllBytes(sound);
        byte[] body = new byte[message.length + file.length];
        System.arraycopy(message, 0, body, 0, message.length);
        System.arraycopy(file, 0, body, message.length, file.length);
        return post("/upload", body, Integer.toString(message.length), fileTimeoutMillis);
    }

    private String post(String path, byte[] body, String messageLength, int limitMillis) {
        HttpURLConnection c = null;
        try {
            c = open(path, limitMillis);
            c.setRequestMethod("POST");
            c.setDoOutput(true);
            c.setFixedLengthStreamingMode(body.length);
            c.setRequestProperty("Content-Type", "application/xml; charset=utf-8");
            String s = session;
            if (s != null) {
                c.setRequestProperty(SESSION_HEADER, s);
            }
            if (messageLength != null) {
                c.setRequestProperty(LENGTH_HEADER, messageLength);
            }
            try (OutputStream out = c.getOutputStream()) {
                out.write(body);
            }
            byte[] reply = body(c);
            String given = c.getHeaderField(SESSION_HEADER);
            if (given != null) {
                session = given.isEmpty() ? null : given;
            }
            if (reply.length == 0) {
                return null;
            }
            return new String(reply, StandardCharsets.UTF_8);
        } catch (TooLarge e) {
            disconnect(c);
            return REPLY_TOO_LARGE;
        } catch (IOException | RuntimeException e) {
            disconnect(c);
            return null;
        }
    }

    /** The key-value records (fields) of an exercise element. */
    public static int fieldCount(org.w3c.dom.Element exercise) {
        int fields = 0;
        for (org.w3c.dom.Element kvps : com.vireda.xml.Xml.children(exercise, "kvps")) {
            fields += com.vireda.xml.Xml.children(kvps, "kvp").size();
        }
        return fields;
    }

    /**
     * Fetches a stored sound file into directory through a temporary file of
     * its own (".download-<digits>.part"), and gives it the peer's name, or a
     * fresh one when a file of that name exists: no file is ever replaced. The
     * sound is placed as a second name of the partial file, which stays: the
     * program removes it once it has stored the exercise, and a program that
     * was killed before that finds the placed sound by it at its next start.
     * A sound past MAX_SOUND_BYTES or past the length it was sent with, one
     * that ends before that length, one that is not a WAV file, or one the
     * peer refuses or lacks is REFUSED while it arrives, with its reason. A
     * write of this computer that fails (a full disk) ends it as DISK_FULL or
     * NOT_WRITTEN, with nothing of it left. Cancelling the transfer stops the
     * connection and removes the partial file at once. progress gets 0..100.
     */
    public Fetched fetchMedia(String name, Path directory, IntConsumer progress, Transfer transfer) {
        return fetchMedia(name, directory, progress, transfer, PeerLink::openPart);
    }

    /** The same, the partial file written through writer. */
    public Fetched fetchMedia(String name, Path directory, IntConsumer progress, Transfer transfer,
            PartWriter writer) {
        Path part = null;
        HttpURLConnection c = null;
        try {
            local(() -> Files.createDirectories(directory));
            // Made and given to the cancel in one step: a cancel never finds it there without removing it.
            synchronized (transfer) {
                if (transfer.cancelled()) {
                    return new Fetched(Outcome.FAILED, null);
                }
                part = local(() -> Files.createTempFile(directory, ".download-", ".part"));
                final Path made = part;
                transfer.whenCancelled(() -> deleteQuietly(made));
            }
            c = open("/media/" + name, fileTimeoutMillis);
            final HttpURLConnection connection = c;
            final Path partial = part;
            if (!transfer.whenCancelled(() -> {
                connection.disconnect();
                deleteQuietly(partial);
            })) {
                return new Fetched(Outcome.FAILED, null);
            }
            int code = c.getResponseCode();
            if (code != 200) {
                disconnect(c);
                if (code >= 400 && code < 500) {
                    return Fetched.refused(code == 404 || code == 410 ? NOT_AT_PEER
                            : "the peer refused to send it (HTTP " + code + ")");
                }
                return new Fetched(Outcome.FAILED, null);
            }
            long size = c.getContentLengthLong();
            if (size > MAX_SOUND_BYTES) {
                disconnect(c);
                return Fetched.refused(tooLarge());
            }
            byte[] head = new byte[12];
            int headLength = 0;
            long done = 0;
            try (InputStream in = c.getInputStream();
                    OutputStream out = new LocalOutput(local(() -> writer.open(partial)))) {
                byte[] buffer = new byte[65536];
                int n;
                while ((n = in.read(buffer)) > 0) {
                    if (transfer.cancelled()) {
                        return new Fetched(Outcome.FAILED, null);
                    }
                    done += n;
                    // Longer than it said it is: a fault of this sound, not of the network.
                    if (done > MAX_SOUND_BYTES || (size >= 0 && done > size)) {
                        disconnect(c);
                        return Fetched.refused(done > MAX_SOUND_BYTES ? tooLarge() : LONGER_THAN_SAID);
                    }
                    if (headLength < head.length) {
                        int k = Math.min(head.length - headLength, n);
                        System.arraycopy(buffer, 0, head, headLength, k);
                        headLength += k;
                        if (headLength == head.length && !WavRule.isRiffWave(head, headLength)) {
                            disconnect(c);
                            return Fetched.refused("it is not a WAV sound");
                        }
                    }
                    out.write(buffer, 0, n);
                    if (size > 0) {
                        progress.accept((int) Math.min(100, done * 100 / size));
                    }
                }
            }
            // The peer ended it before the length it sent it with: a fault of this sound.
            if (size >= 0 && done != size) {
                return Fetched.refused(CUT_SHORT);
            }
            String refusal = WavRule.refusal(part);
            if (refusal != null) {
                return Fetched.refused(refusal);
            }
            final Path arrived = part;
            String stored = local(() -> placeFresh(arrived, directory, name));
            if (stored == null) {
                return new Fetched(Outcome.FAILED, null);
            }
            if (!transfer.whenCancelled(null)) {
                // Given up while it was put in place: nothing of it stays.
                deleteQuietly(directory.resolve(stored));
                return new Fetched(Outcome.FAILED, null);
            }
            Path secondName = Files.exists(part) ? part : null;
            part = null;
            return new Fetched(Outcome.STORED, stored, secondName, null);
        } catch (LocalFailure e) {
            disconnect(c);
            IOException cause = (IOException) e.getCause();
            boolean full = isDiskFull(cause, directory);
            return new Fetched(full ? Outcome.DISK_FULL : Outcome.NOT_WRITTEN, null, null,
                    full ? "the disk is full" : String.valueOf(cause.getMessage()));
        } catch (IOException | RuntimeException e) {
            disconnect(c);
            return new Fetched(Outcome.FAILED, null);
        } finally {
            transfer.whenCancelled(null);
            deleteQuietly(part);
        }
    }

    /** Ends a transfer whose sound fetch ended without the sound stored, as the fetch ended. */
    public static void endTransfer(Transfer t, Fetched fetched) {
        switch (fetched.outcome) {
        case REFUSED:
            t.refuse(SOUND_REFUSAL + fetched.reason);
            break;
        case DISK_FULL:
            t.notWritten(true, fetched.reason);
            break;
        case NOT_WRITTEN:
            t.notWritten(false, fetched.reason);
            break;
        default:
            t.fail();
        }
    }

    private static String tooLarge() {
        return "it is larger than " + (MAX_SOUND_BYTES >> 20) + " MB";
    }

    /** Gives an existing file a second name: Files::createLink. */
    @FunctionalInterface
    public interface Linker {
        void link(Path link, Path existing) throws IOException;
    }

    static String placeFresh(Path part, Path directory, String name) throws IOException {
        return placeFresh(part, directory, name, Files::createLink);
    }

    /**
     * Links part into directory under name or the first free "stem-N.ext"; the
     * name used, or null. Where the file system has no second names, part is
     * moved there instead. link makes the second name.
     */
    public static String placeFresh(Path part, Path directory, String name, Linker link) throws IOException {
        int dot = name.lastIndexOf('.');
        String stem = dot > 0 ? name.substring(0, dot) : name;
        String extension = dot > 0 ? name.substring(dot) : "";
        for (int i = 0; i < MAX_FRESH_NAMES; i++) {
            String candidate = i == 0 ? name : stem + "-" + i + extension;
            Path target = directory.resolve(candidate);
            try {
                try {
                    link.link(target, part);
                } catch (FileAlreadyExistsException e) {
                    throw e;
                } catch (UnsupportedOperationException | FileSystemException e) {
                    // No second names here (vfat and exFAT answer EPERM): moved, never over a file.
                    Files.move(part, target);
                }
                return candidate;
            } catch (FileAlreadyExistsException e) {
                // taken: try the next name
            }
        }
        return null;
    }

    /** Removes a file of a download's own, if it is there. */
    public static void deleteQuietly(Path file) {
        if (file == null) {
            return;
        }
        try {
            Files.deleteIfExists(file);
        } catch (IOException | RuntimeException ignored) {
            // the program sweeps what is left at its next start
        }
    }
}
