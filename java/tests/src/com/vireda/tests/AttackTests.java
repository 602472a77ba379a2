package com.vireda.tests;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.net.Socket;
import java.net.URI;
import java.net.http.HttpRequest;
import java.net.http.HttpResponse;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.security.cert.X509Certificate;
import java.time.Duration;
import java.util.ArrayList;
import java.util.List;

import javax.net.ssl.SSLContext;
import javax.net.ssl.SSLHandshakeException;
import javax.net.ssl.SSLSocket;
import javax.net.ssl.TrustManager;
import javax.net.ssl.X509TrustManager;

import com.vireda.peer.PeerService;
import com.vireda.peer.PeerSettings;
import com.vireda.xml.Xml;

/**
 * Attacks on the peer from a few loopback addresses, each while another client goes on
 * asking: the peer must keep answering it. No figure here is a latency goal; a request
 * counts as lost when it fails or waits longer than an outage would let it.
 */
final class AttackTests {
    /** Longer than any answer on a busy machine, far shorter than the outage an attack causes. */
    private static final Duration OUTAGE = Duration.ofSeconds(5);
    /** Fewer workers than the attack's connections, more than the peer needs for itself. */
    private static final int WORKERS = 16;

    private AttackTests() {
    }

    static Object[][] cases() {
        return new Object[][] {
            {"slowBodiesFromOneAddressHoldNoWorkers", (PeerTests.Case) () -> slowBodies(1, 48)},
            {"slowBodiesFromFourAddressesHoldNoWorkers", (PeerTests.Case) () -> slowBodies(4, 16)},
            {"connectionsPerAddressAreCapped", (PeerTests.Case) AttackTests::connectionsPerAddressAreCapped},
            {"slowUploadsArriveTricklesAreCut", (PeerTests.Case) AttackTests::slowUploadsArriveTricklesAreCut},
            {"unreadAnswersHoldNoSearchingThreads", (PeerTests.Case) AttackTests::unreadAnswersHoldNoSearchingThreads},
            {"tlsRefusesRenegotiationAndCbc", (PeerTests.Case) AttackTests::tlsRefusesRenegotiationAndCbc},
            {"tricklingHandshakesAreCutOff", (PeerTests.Case) AttackTests::tricklingHandshakesAreCutOff},
            {"slowSoundReadersHoldNoWorkers", (PeerTests.Case) AttackTests::slowSoundReadersHoldNoWorkers},
            {"tricklingHeadersAreCutOff", (PeerTests.Case) AttackTests::tricklingHeadersAreCutOff},
            {"aHeaderBegunAsItsCheckEndsIsCutOff", (PeerTests.Case) AttackTests::aHeaderBegunAsItsCheckEndsIsCutOff},
            {"soundsInFlightAreBoundedPerAddress", (PeerTests.Case) AttackTests::soundsInFlightAreBoundedPerAddress},
            {"waitingSoundsArePerAddressAndCapped", (PeerTests.Case) AttackTests::waitingSoundsArePerAddressAndCapped},
            {"anEndedWaitingSoundPassesItsTurnOn", (PeerTests.Case) AttackTests::anEndedWaitingSoundPassesItsTurnOn},
        };
    }

    /** A connection from that loopback address to the peer's port. */
    static Socket connect(String from, int port) throws IOException {
        return connect(from, port, 0);
    }

    /** The same with a receive buffer of that size (0: the system's). */
    static Socket connect(String from, int port, int receiveBuffer) throws IOException {
        Socket s = new Socket();
        if (receiveBuffer > 0) {
            s.setReceiveBufferSize(receiveBuffer);
        }
        s.bind(new InetSocketAddress(InetAddress.getByName(from), 0));
        s.connect(new InetSocketAddress(InetAddress.getLoopbackAddress(), port), (int) OUTAGE.toMillis());
        s.setSoTimeout((int) OUTAGE.toMillis());
        return s;
    }

    /** A POST whose body of length bytes will come a byte at a time. */
    static Socket slowBody(String from, int port, int length) throws IOException {
        Socket s = connect(from, port);
        s.getOutputStream().write(("POST /message HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/xml\r\n"
                + "Content-Length: " + length + "\r\n\r\n<").getBytes(StandardCharsets.US_ASCII));
        s.getOutputStream().flush();
        return s;
    }

    /** "ok" from GET /ping on a new connection from that address. */
    static String ping(String from, int port) throws IOException {
        try (Socket s = connect(from, port)) {
            OutputStream out = s.getOutputStream();
            out.write("GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"
                    .getBytes(StandardCharsets.US_ASCII));
            out.flush();
            String answer = new String(s.getInputStream().readAllBytes(), StandardCharsets.US_ASCII);
            return answer.startsWith("HTTP/1.1 200") && answer.endsWith("ok") ? "ok" : answer;
        }
    }

    /** Another client's search and ping, each within the outage bound; the slower of the two in ms. */
    static long normalClient(PeerFixture f) throws Exception {
        return normalClient(f, f.peer.port());
    }

    /** The same against the peer on that port. */
    static long normalClient(PeerFixture f, int port) throws Exception {
        long t0 = System.nanoTime();
        Check.equal("ok", ping("127.0.0.1", port), "ping answered");
        HttpRequest search = HttpRequest.newBuilder(URI.create("http://127.0.0.1:" + port + "/message")).timeout(OUTAGE)
                .POST(HttpRequest.BodyPublishers.ofString(PeerFixture.message("exerciseQuery",
                        "<term>cas</term><query_langID>spa</query_langID>"))).build();
        HttpResponse<String> r = f.http.send(search, HttpResponse.BodyHandlers.ofString(StandardCharsets.UTF_8));
        Check.equal("1", Xml.text(Xml.parse(r.body()).getDocumentElement(), "header", "status"), "search answered");
        Check.equal("1", Xml.text(Xml.parse(r.body()).getDocumentElement(), "body", "exerciseQueryReply",
                "total_result_available"), "search found");
        return (System.nanoTime() - t0) / 1_000_000;
    }

    /**
     * From each of that many addresses, perAddress connections send a request body a byte at a
     * time, more connections in all than the peer has workers; a dropped one is opened again
     * at once. Meanwhile another client's pings and searches are answered, none lost.
     */
    static void slowBodies(int addresses, int perAddress) throws Exception {
        PeerSettings settings = new PeerSettings();
        settings.maxThreads = WORKERS;
        try (PeerFixture f = new PeerFixture(settings)) {
            f.register("ann_lee", "pw", "");
            f.login("ann_lee", "pw");
            f.uploadExercise("ann_lee", "casa", "spa", "Ann");
            int port = f.peer.port();
            List<Socket> slow = new ArrayList<>();
            List<String> from = new ArrayList<>();
            try {
                for (int a = 0; a < addresses; a++) {
                    for (int i = 0; i < perAddress; i++) {
                        from.add("127.0.5." + (a + 1));
                        slow.add(slowBody(from.get(from.size() - 1), port, 100_000));
                    }
                }
                long end = System.nanoTime() + 10_000_000_000L;
                long slowest = 0;
                int asked = 0;
                int reopened = 0;
                while (System.nanoTime() - end < 0) {
                    for (int i = 0; i < slow.size(); i++) {
                        try {
                            slow.get(i).getOutputStream().write('a');
                            slow.get(i).getOutputStream().flush();
                        } catch (IOException e) {
                            // dropped by the peer: the attacker opens another
                            slow.get(i).close();
                            slow.set(i, slowBody(from.get(i), port, 100_000));
                            reopened++;
                        }
                    }
                    slowest = Math.max(slowest, normalClient(f));
                    asked++;
                    Thread.sleep(300);
                }
                System.out.println("  " + slow.size() + " slow bodies from " + addresses + " address(es), "
                        + WORKERS + " workers: " + asked + " pings and searches answered, the slowest in " + slowest
                        + " ms; " + reopened + " slow connections opened again");
            } finally {
                for (Socket s : slow) {
                    s.close();
                }
            }
        }
    }

    /**
     * An upload whose sound comes at a steady rate above the least one arrives and is stored,
     * however long past the request time-out it takes; one slower than the least rate, or one
     * that stops halfway, is answered 408 soon and nothing of it is kept.
     */
    static void slowUploadsArriveTricklesAreCut() throws Exception {
        PeerSettings settings = new PeerSettings();
        settings.requestTimeoutMillis = 1000;
        settings.idleTimeoutMillis = 1500;
        settings.minRequestBytesPerSecond = 32 * 1024;
        int soundBytes = 384 * 1024;
        // what, bytes a second, sound bytes sent before it stops (-1: all), HTTP status
        Object[][] rows = {
            {"at 4 times the least rate, 3 s", 128 * 1024, -1, 200},
            {"at half the least rate", 16 * 1024, -1, 408},
            {"stopped halfway", 128 * 1024, soundBytes / 2, 408},
        };
        try (PeerFixture f = new PeerFixture(settings)) {
            f.register("ann_lee", "pw", "");
            f.login("ann_lee", "pw");
            byte[] sound = new byte[soundBytes];
            java.util.Arrays.fill(sound, (byte) 0x80);
            System.arraycopy(HostilePeer.wavHeader(soundBytes - 44), 0, sound, 0, 44);
            byte[] message = PeerFixture.message("uploadExercise", PeerFixture.exercise("casa", "spa", "Ann", null))
                    .getBytes(StandardCharsets.UTF_8);
            for (Object[] r : rows) {
                String what = (String) r[0];
                java.util.Map<String, Integer> before = f.counts();
                long sounds;
                try (java.util.stream.Stream<Path> media = Files.list(f.dir.resolve("data/media"))) {
                    sounds = media.count();
                }
                try (Socket s = connect("127.0.4.1", f.peer.port())) {
                    OutputStream out = s.getOutputStream();
                    out.write(("POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                            + "X-Vireda-Session: " + f.sessions.get("ann_lee") + "\r\nX-Vireda-Message-Length: "
                            + message.length + "\r\nContent-Length: " + (message.length + sound.length) + "\r\n\r\n")
                            .getBytes(StandardCharsets.US_ASCII));
                    out.write(message);
                    out.flush();
                    int end = (Integer) r[2] < 0 ? sound.length : (Integer) r[2];
                    int step = (Integer) r[1] / 10;
                    String answer = "";
                    // A tenth of a second's bytes each tenth of a second, until the peer answers.
                    for (int sent = 0; answer.isEmpty() && sent < end; sent += step) {
                        answer = answerWithin(s, 100);
                        if (answer.isEmpty()) {
                            out.write(sound, sent, Math.min(step, end - sent));
                            out.flush();
                        }
                    }
                    if (answer.isEmpty()) {
                        answer = answerWithin(s, (int) OUTAGE.toMillis());
                    }
                    Check.isTrue(answer.startsWith("HTTP/1.1 " + r[3]), what + ": answered " + r[3] + ", not " + answer);
                }
                long after;
                try (java.util.stream.Stream<Path> media = Files.list(f.dir.resolve("data/media"))) {
                    after = media.count();
                }
                Check.equal(r[3].equals(200) ? before.get("exercises") + 1 : before.get("exercises"),
                        f.counts().get("exercises"), what + ": exercises stored");
                Check.equal(r[3].equals(200) ? sounds + 1 : sounds, after, what + ": sounds kept");
            }
        }
    }

    /**
     * Clients that ask for large pages of results and never read them, more of them than
     * the peer has searching threads: another client's searches are still answered.
     */
    static void unreadAnswersHoldNoSearchingThreads() throws Exception {
        PeerSettings settings = new PeerSettings();
        settings.maxThreads = WORKERS;
        settings.searchThreads = 2;
        try (PeerFixture f = new PeerFixture(settings)) {
            f.register("ann_lee", "pw", "");
            f.login("ann_lee", "pw");
            f.uploadExercise("ann_lee", "casa", "spa", "Ann");
            // A page of these is 10 MB: a few fill what the sockets between hold.
            List<com.vireda.peer.PeerStore.Exercise> big = new ArrayList<>();
            String[] noFilters = new String[com.vireda.peer.PeerStore.EXERCISE_FILTERS.length];
            for (int i = 0; i < 100; i++) {
                big.add(new com.vireda.peer.PeerStore.Exercise("big" + i, "big-term" + i, "big-media" + i, "u",
                        "grande " + i, "spa", noFilters, null, "<exercise>" + "x".repeat(100_000) + "</exercise>"));
            }
            f.peer.content().addExercises(big);
            byte[] body = PeerFixture.message("exerciseQuery", "<term>grande</term><query_langID>spa</query_langID>"
                    + "<max_results>100</max_results><page_num>1</page_num>").getBytes(StandardCharsets.UTF_8);
            byte[] request = ("POST /message HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/xml\r\n"
                    + "Content-Length: " + body.length + "\r\n\r\n" + new String(body, StandardCharsets.UTF_8))
                    .getBytes(StandardCharsets.UTF_8);
            List<Socket> unread = new ArrayList<>();
            try {
                for (int i = 0; i < 3 * settings.searchThreads; i++) {
                    Socket s = connect("127.0.6.1", f.peer.port());
                    s.setReceiveBufferSize(4096);
                    for (int k = 0; k < 4; k++) {
                        s.getOutputStream().write(request);
                    }
                    s.getOutputStream().flush();
                    unread.add(s);
                }
                long slowest = 0;
                for (int i = 0; i < 5; i++) {
                    Thread.sleep(200);
                    slowest = Math.max(slowest, normalClient(f));
                }
                System.out.println("  " + unread.size() + " clients not reading 40 MB of answers each, "
                        + settings.searchThreads + " searching threads: searches answered, the slowest in "
                        + slowest + " ms");
            } finally {
                for (Socket s : unread) {
                    s.close();
                }
            }
        }
    }

    /** A sound of that many bytes in the file: a WAV header, then silence. */
    static void writeSound(Path file, long length) throws IOException {
        Files.write(file, SoundRuleTests.riff(SoundRuleTests.chunk("fmt ", SoundRuleTests.format(1, 1, 16000, 16)),
                SoundRuleTests.chunk("data", new byte[0], length - 44)));
        try (java.io.RandomAccessFile f = new java.io.RandomAccessFile(file.toFile(), "rw")) {
            f.setLength(length);
        }
    }

    /** A peer with these settings that holds a sound "long.wav" of 16 MB. */
    static PeerFixture peerWithALongSound(PeerSettings settings) throws Exception {
        PeerFixture f = new PeerFixture(settings);
        try {
            writeSound(f.dir.resolve("data/media/long.wav"), 16L << 20);
        } catch (IOException | RuntimeException e) {
            f.close();
            throw e;
        }
        return f;
    }

    /** A GET of that sound from that address, whose answer is read a little at a time. */
    static Socket slowReader(String from, int port, String sound) throws IOException {
        Socket s = connect(from, port, 4096);
        s.getOutputStream().write(("GET /media/" + sound + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
                .getBytes(StandardCharsets.US_ASCII));
        s.getOutputStream().flush();
        s.setSoTimeout(1);
        return s;
    }

    /** Reads at most a few bytes of the answer; false once the peer has closed the connection. */
    static boolean readALittle(Socket s) {
        try {
            return s.getInputStream().read(new byte[32]) >= 0;
        } catch (java.net.SocketTimeoutException e) {
            return true;
        } catch (IOException e) {
            return false;
        }
    }

    /** The port a stand-alone peer says it listens on. */
    static int listeningPort(Process peer) throws IOException {
        java.io.BufferedReader said = new java.io.BufferedReader(
                new java.io.InputStreamReader(peer.getInputStream(), StandardCharsets.UTF_8));
        String line = said.readLine();
        while (line != null && !line.startsWith("Peer service listening on")) {
            line = said.readLine();
        }
        Check.isTrue(line != null, "the stand-alone peer started");
        // Whatever it says later is read and dropped, so it never waits for this process.
        Thread drain = new Thread(() -> {
            try {
                while (said.readLine() != null) {
                    // dropped
                }
            } catch (IOException ignored) {
                // ended
            }
        });
        drain.setDaemon(true);
        drain.start();
        return Integer.parseInt(line.substring(line.lastIndexOf(':') + 1).trim());
    }

    /**
     * The stand-alone peer with fewer workers than connections that download a large stored
     * sound from several addresses, each reading a few bytes now and then; a dropped one is
     * opened again at once. Meanwhile another address's pings and searches are answered, none
     * lost.
     */
    static void slowSoundReadersHoldNoWorkers() throws Exception {
        final int addresses = 4;
        final int perAddress = 12;
        try (PeerFixture f = new PeerFixture()) {
            f.register("ann_lee", "pw", "");
            f.login("ann_lee", "pw");
            f.uploadExercise("ann_lee", "casa", "spa", "Ann");
            f.peer.stop();
            Path data = f.dir.resolve("data");
            Files.writeString(data.resolve(PeerSettings.FILE_NAME), "http.maxThreads=" + WORKERS
                    + "\njvm.heapMegabytes=128\n");
            // Far more than the sockets between the two hold.
            writeSound(data.resolve("media/long.wav"), 16L << 20);
            Process peer = ClientTests.startPeer(data);
            List<Socket> readers = new ArrayList<>();
            List<String> from = new ArrayList<>();
            try {
                int port = listeningPort(peer);
                for (int a = 0; a < addresses; a++) {
                    for (int i = 0; i < perAddress; i++) {
                        from.add("127.0.7." + (a + 1));
                        readers.add(slowReader(from.get(from.size() - 1), port, "long.wav"));
                    }
                }
                long end = System.nanoTime() + 12_000_000_000L;
                long slowest = 0;
                int asked = 0;
                int reopened = 0;
                while (System.nanoTime() - end < 0) {
                    for (int i = 0; i < readers.size(); i++) {
                        if (!readALittle(readers.get(i))) {
                            readers.get(i).close();
                            readers.set(i, slowReader(from.get(i), port, "long.wav"));
                            reopened++;
                        }
                    }
                    slowest = Math.max(slowest, normalClient(f, port));
                    asked++;
                    Thread.sleep(300);
                }
                System.out.println("  " + readers.size() + " slow readers of a 16 MB sound from " + addresses
                        + " addresses, " + WORKERS + " workers: " + asked + " pings and searches answered, the slowest in "
                        + slowest + " ms; " + reopened + " readers opened again");
            } finally {
                for (Socket s : readers) {
                    s.close();
                }
                peer.descendants().forEach(ProcessHandle::destroy);
                peer.destroy();
                peer.waitFor();
            }
        }
    }

    /**
     * One address gets at most its number of sounds at once: a further request waits, holding
     * nothing, until one of them ends, and is answered 503 when none ended within its wait.
     * Another address is served meanwhile.
     */
    static void soundsInFlightAreBoundedPerAddress() throws Exception {
        PeerSettings settings = new PeerSettings();
        settings.soundsPerAddress = 2;
        settings.requestTimeoutMillis = 4000;
        try (PeerFixture f = peerWithALongSound(settings)) {
            int port = f.peer.port();
            int wait = (int) OUTAGE.toMillis();
            List<Socket> readers = new ArrayList<>();
            try {
                for (int i = 0; i < 2; i++) {
                    readers.add(slowReader("127.0.9.1", port, "long.wav"));
                    Check.isTrue(answerWithin(readers.get(i), wait).startsWith("HTTP/1.1 200"), "sound " + i + " sent");
                }
                readers.add(slowReader("127.0.9.1", port, "long.wav"));
                Check.equal("", answerWithin(readers.get(2), 500), "the third waits");
                try (Socket other = slowReader("127.0.9.2", port, "long.wav")) {
                    Check.isTrue(answerWithin(other, wait).startsWith("HTTP/1.1 200"), "another address sent");
                }
                // Meanwhile a whole sound goes out byte for byte to another address.
                byte[] whole = new byte[3 << 20];
                new java.util.Random(5).nextBytes(whole);
                Files.write(f.dir.resolve("data/media/whole.wav"), whole);
                HttpResponse<byte[]> got = f.http.send(HttpRequest.newBuilder(URI.create(f.base() + "/media/whole.wav"))
                        .timeout(OUTAGE).build(), HttpResponse.BodyHandlers.ofByteArray());
                Check.equal(200, got.statusCode(), "a whole sound's status");
                Check.isTrue(java.util.Arrays.equals(whole, got.body()), "a whole sound byte for byte");
                readers.get(0).close();
                Check.isTrue(answerWithin(readers.get(2), wait).startsWith("HTTP/1.1 200"),
                        "the third sent once the first ended");
                readers.add(slowReader("127.0.9.1", port, "long.wav"));
                String refused = answerWithin(readers.get(3), (int) settings.requestTimeoutMillis + wait);
                Check.isTrue(refused.startsWith("HTTP/1.1 503"), "a fourth waited its wait: " + refused);
            } finally {
                for (Socket s : readers) {
                    s.close();
                }
            }
        }
    }

    /**
     * Past its number of waiting requests, one more request of an address is answered 503 with
     * Retry-After at once; another address is served meanwhile, and those that wait get their turn.
     */
    static void waitingSoundsArePerAddressAndCapped() throws Exception {
        PeerSettings settings = new PeerSettings();
        settings.soundsPerAddress = 1;
        settings.soundsWaitingPerAddress = 2;
        try (PeerFixture f = peerWithALongSound(settings)) {
            int port = f.peer.port();
            int wait = (int) OUTAGE.toMillis();
            try (Socket first = slowReader("127.0.9.3", port, "long.wav")) {
                Check.isTrue(answerWithin(first, wait).startsWith("HTTP/1.1 200"), "the first sent");
                try (Socket second = slowReader("127.0.9.3", port, "long.wav")) {
                    Check.equal("", answerWithin(second, 300), "the second waits");
                    try (Socket third = slowReader("127.0.9.3", port, "long.wav")) {
                        Check.equal("", answerWithin(third, 300), "the third waits");
                        try (Socket past = slowReader("127.0.9.3", port, "long.wav")) {
                            String refused = answerWithin(past, wait);
                            Check.isTrue(refused.startsWith("HTTP/1.1 503") && refused.contains("Retry-After: 1"),
                                    "one past the waiting ones: " + refused);
                        }
                        try (Socket other = slowReader("127.0.9.4", port, "long.wav")) {
                            Check.isTrue(answerWithin(other, wait).startsWith("HTTP/1.1 200"), "another address sent");
                        }
                        first.close();
                        Check.isTrue(answerWithin(second, wait).startsWith("HTTP/1.1 200"), "the second sent");
                        second.close();
                        Check.isTrue(answerWithin(third, wait).startsWith("HTTP/1.1 200"), "the third sent");
                    }
                }
            }
        }
    }

    /**
     * Requests that wait their turn and are gone when it comes pass it on: one whose client went
     * away, and one that was ended meanwhile (as the server ends them when it stops; Jetty does
     * not end a waiting request whose client went away, so that one is put in the queue here as
     * Jetty leaves an ended one). The address's further sounds are sent, not held for good.
     */
    static void anEndedWaitingSoundPassesItsTurnOn() throws Exception {
        PeerSettings settings = new PeerSettings();
        settings.soundsPerAddress = 1;
        settings.requestTimeoutMillis = 60_000;
        try (PeerFixture f = peerWithALongSound(settings)) {
            Path sound = f.dir.resolve("data/media/long.wav");
            int port = f.peer.port();
            int wait = (int) OUTAGE.toMillis();
            try (Socket first = slowReader("127.0.9.5", port, "long.wav")) {
                Check.isTrue(answerWithin(first, wait).startsWith("HTTP/1.1 200"), "the first sent");
                try (Socket gone = slowReader("127.0.9.5", port, "long.wav")) {
                    Check.equal("", answerWithin(gone, 300), "the second waits");
                }
                waitBehind(f.peer, sound, "127.0.9.5", endedRequest());
            }
            try (Socket further = slowReader("127.0.9.5", port, "long.wav")) {
                String answer = answerWithin(further, wait);
                Check.isTrue(answer.startsWith("HTTP/1.1 200"), "a further sound sent: " + answer);
            }
        }
    }

    /** A request Jetty has ended: every use of it but setting its time-out fails as Jetty's does. */
    static javax.servlet.AsyncContext endedRequest() {
        return (javax.servlet.AsyncContext) java.lang.reflect.Proxy.newProxyInstance(
                javax.servlet.AsyncContext.class.getClassLoader(), new Class<?>[] {javax.servlet.AsyncContext.class},
                (proxy, method, args) -> switch (method.getName()) {
                    case "setTimeout" -> null;
                    case "hashCode" -> System.identityHashCode(proxy);
                    case "equals" -> proxy == args[0];
                    case "toString" -> "an ended request";
                    default -> throw new IllegalStateException("AsyncContext completed and/or Request lifecycle recycled");
                });
    }

    /** Puts request in the queue of the peer's sounds for that address, asking for file. */
    static void waitBehind(PeerService peer, Path file, String address, javax.servlet.AsyncContext request)
            throws Exception {
        java.lang.reflect.Field field = PeerService.class.getDeclaredField("sounds");
        field.setAccessible(true);
        Object sounds = field.get(peer);
        java.lang.reflect.Method send = sounds.getClass().getDeclaredMethod("send", javax.servlet.AsyncContext.class,
                Path.class, String.class);
        send.setAccessible(true);
        send.invoke(sounds, request, file, address);
    }

    /**
     * What the peer sends back on a connection within that many milliseconds: its text,
     * "closed" when it closed the connection, "" when it sent nothing.
     */
    static String answerWithin(Socket s, int millis) throws IOException {
        s.setSoTimeout(millis);
        byte[] buffer = new byte[4096];
        try {
            int n = s.getInputStream().read(buffer);
            return n < 0 ? "closed" : new String(buffer, 0, n, StandardCharsets.US_ASCII);
        } catch (java.net.SocketTimeoutException e) {
            return "";
        } catch (IOException e) {
            return "closed";
        }
    }

    /**
     * A request header sent a line at a time is cut off once its deadline has passed since its
     * first byte, also on a connection kept from an earlier request; one that is whole within
     * it is answered, also after the connection idled between requests for longer than it.
     */
    static void tricklingHeadersAreCutOff() throws Exception {
        PeerSettings settings = new PeerSettings();
        settings.headerTimeoutMillis = 1000;
        try (PeerFixture f = new PeerFixture(settings)) {
            // what, the connection (new, kept from an answered request, or the header's start sent with
            // a whole request), then idle ms, lines, ms between lines, cut off
            Object[][] rows = {
                {"three lines within the deadline", "new", 0, 3, 150, false},
                {"a line every 250 ms", "new", 0, 40, 250, true},
                {"a line every 250 ms on a kept connection", "kept", 0, 40, 250, true},
                {"a line every 250 ms after a whole request", "pipelined", 0, 40, 250, true},
                {"a whole request after idling longer than the deadline", "kept", 1500, 0, 0, false},
            };
            String request = "GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\n";
            for (int r = 0; r < rows.length; r++) {
                Object[] row = rows[r];
                String what = (String) row[0];
                try (Socket s = connect("127.0.8." + (r + 1), f.peer.port())) {
                    OutputStream out = s.getOutputStream();
                    if (row[1].equals("kept")) {
                        out.write((request + "\r\n").getBytes(StandardCharsets.US_ASCII));
                        out.flush();
                        Check.isTrue(answerWithin(s, (int) OUTAGE.toMillis()).endsWith("ok"), what + ": first answer");
                        Thread.sleep((Integer) row[2]);
                    }
                    long started = System.nanoTime();
                    out.write(((row[1].equals("pipelined") ? request + "\r\n" : "") + request)
                            .getBytes(StandardCharsets.US_ASCII));
                    out.flush();
                    if (row[1].equals("pipelined")) {
                        Check.isTrue(answerWithin(s, (int) OUTAGE.toMillis()).endsWith("ok"), what + ": first answer");
                    }
                    String answer = trickleLines(s, (Integer) row[3], (Integer) row[4]);
                    if ((Boolean) row[5]) {
                        checkCutOff(answer, started, settings.headerTimeoutMillis, what);
                    } else {
                        Check.equal("", answer, what + ": nothing said before the header's end");
                        out.write("\r\n".getBytes(StandardCharsets.US_ASCII));
                        out.flush();
                        String whole = answerWithin(s, (int) OUTAGE.toMillis());
                        Check.isTrue(whole.startsWith("HTTP/1.1 200") && whole.endsWith("ok"), what + ": answered, not "
                                + whole);
                    }
                }
            }
        }
    }

    /**
     * Sends a header line every so many milliseconds, at most that many, until the peer says
     * something: what it said (see answerWithin), or "" when it said nothing.
     */
    static String trickleLines(Socket s, int lines, int everyMillis) throws IOException {
        String answer = "";
        for (int sent = 0; answer.isEmpty() && sent < lines; sent++) {
            answer = answerWithin(s, everyMillis);
            if (answer.isEmpty()) {
                try {
                    s.getOutputStream().write(("X-Line-" + sent + ": a\r\n").getBytes(StandardCharsets.US_ASCII));
                    s.getOutputStream().flush();
                } catch (IOException e) {
                    answer = "closed";
                }
            }
        }
        return answer;
    }

    /** The answer shows a connection cut off at its deadline from started (System.nanoTime()). */
    static void checkCutOff(String answer, long started, long deadlineMillis, String what) {
        long cutAfter = (System.nanoTime() - started) / 1_000_000;
        Check.isTrue(answer.equals("closed") || answer.startsWith("HTTP/1.1 408"), what + ": cut off, not <" + answer
                + ">");
        Check.isTrue(cutAfter >= deadlineMillis && cutAfter < 4 * deadlineMillis, what + ": cut off after " + cutAfter
                + " ms, its deadline " + deadlineMillis);
    }

    /**
     * A header whose first bytes come just as a check of the connection ends (it found the
     * connection between requests and is about to clear its flag), and then nothing more, is
     * cut off at its deadline. The stand-alone peer runs under a debugger, which holds the
     * check there until the next header's first bytes have been read and have found the check
     * still scheduled.
     */
    static void aHeaderBegunAsItsCheckEndsIsCutOff() throws Exception {
        Path dir = Files.createTempDirectory("vireda-header-check");
        com.sun.jdi.VirtualMachine vm = null;
        try {
            Path data = dir.resolve("data");
            Files.createDirectories(data);
            long deadline = 1000;
            Files.writeString(data.resolve(PeerSettings.FILE_NAME), "http.headerTimeoutMillis=" + deadline + "\n");
            com.sun.jdi.connect.LaunchingConnector launcher = com.sun.jdi.Bootstrap.virtualMachineManager()
                    .defaultConnector();
            java.util.Map<String, com.sun.jdi.connect.Connector.Argument> arguments = launcher.defaultArguments();
            String jar = System.getProperty("java.class.path").split(java.io.File.pathSeparator)[0];
            arguments.get("options").setValue("-Xmx128m -cp \"" + jar + "\"");
            arguments.get("main").setValue("com.vireda.peer.PeerService --port 0 --data \"" + data + "\"");
            vm = launcher.launch(arguments);
            nextEvent(vm, null).resume();
            int port = listeningPort(vm.process());
            try (Socket s = connect("127.0.8.20", port)) {
                OutputStream out = s.getOutputStream();
                byte[] start = "GET /ping HTTP/1.1\r\n".getBytes(StandardCharsets.US_ASCII);
                out.write(start);
                out.flush();
                com.sun.jdi.ObjectReference flag = checkFlag(vm);
                com.sun.jdi.ReferenceType atomic = vm.classesByName("java.util.concurrent.atomic.AtomicBoolean").get(0);
                com.sun.jdi.request.EventRequestManager requests = vm.eventRequestManager();
                com.sun.jdi.request.BreakpointRequest clearing = requests.createBreakpointRequest(
                        atomic.methodsByName("set").get(0).location());
                com.sun.jdi.request.BreakpointRequest claiming = requests.createBreakpointRequest(
                        atomic.methodsByName("compareAndSet").get(0).location());
                // Each of them holds the first thread that comes to it with the flag, once.
                for (com.sun.jdi.request.BreakpointRequest r : List.of(clearing, claiming)) {
                    r.addInstanceFilter(flag);
                    r.addCountFilter(1);
                    r.setSuspendPolicy(com.sun.jdi.request.EventRequest.SUSPEND_EVENT_THREAD);
                }
                clearing.enable();
                out.write("Host: 127.0.0.1\r\n\r\n".getBytes(StandardCharsets.US_ASCII));
                out.flush();
                Check.isTrue(answerWithin(s, (int) OUTAGE.toMillis()).endsWith("ok"), "the first request answered");
                // The first header's check found the connection between requests; it is held before it clears.
                com.sun.jdi.event.EventSet check = nextEvent(vm, clearing);
                claiming.enable();
                long begun = System.nanoTime();
                out.write(start);
                out.flush();
                // The next header's first bytes are read and look for a scheduled check: one still is.
                com.sun.jdi.event.EventSet claim = nextEvent(vm, claiming);
                com.sun.jdi.request.StepRequest stepOut = requests.createStepRequest(
                        ((com.sun.jdi.event.LocatableEvent) claim.iterator().next()).thread(),
                        com.sun.jdi.request.StepRequest.STEP_LINE, com.sun.jdi.request.StepRequest.STEP_OUT);
                stepOut.addCountFilter(1);
                stepOut.enable();
                claim.resume();
                nextEvent(vm, stepOut).resume();
                check.resume();
                // Nothing more comes: the header is cut off at its deadline, not left to the idle time-out.
                checkCutOff(answerWithin(s, (int) (4 * deadline)), begun, deadline, "the next header");
            }
        } finally {
            if (vm != null) {
                Process peer = vm.process();
                try {
                    vm.exit(0);
                } catch (com.sun.jdi.VMDisconnectedException e) {
                    // gone already
                }
                peer.destroy();
                peer.waitFor();
            }
            PeerFixture.deleteTree(dir);
        }
    }

    /** The debugged peer's next events that request asked for (null: the start); the others go on. */
    static com.sun.jdi.event.EventSet nextEvent(com.sun.jdi.VirtualMachine vm, com.sun.jdi.request.EventRequest request)
            throws InterruptedException {
        long end = System.nanoTime() + OUTAGE.toNanos();
        while (System.nanoTime() - end < 0) {
            com.sun.jdi.event.EventSet events = vm.eventQueue().remove(100);
            if (events == null) {
                continue;
            }
            for (com.sun.jdi.event.Event e : events) {
                if (request == null ? e instanceof com.sun.jdi.event.VMStartEvent : e.request() == request) {
                    return events;
                }
            }
            events.resume();
        }
        throw new AssertionError("the debugged peer did not come to " + (request == null ? "its start" : request));
    }

    /** The flag of a scheduled header check of the debugged peer's one connection, once it is set. */
    static com.sun.jdi.ObjectReference checkFlag(com.sun.jdi.VirtualMachine vm) throws InterruptedException {
        long end = System.nanoTime() + OUTAGE.toNanos();
        while (System.nanoTime() - end < 0) {
            for (com.sun.jdi.ReferenceType type : vm.classesByName("com.vireda.peer.HeaderDeadline$Timed")) {
                List<com.sun.jdi.ObjectReference> connections = type.instances(0);
                com.sun.jdi.ObjectReference flag = connections.size() == 1
                        ? (com.sun.jdi.ObjectReference) connections.get(0).getValue(type.fieldByName("checking")) : null;
                if (flag != null && flag.getValue(flag.referenceType().fieldByName("value")).equals(vm.mirrorOf(1))) {
                    return flag;
                }
            }
            Thread.sleep(10);
        }
        throw new AssertionError("the debugged peer scheduled no check");
    }

    /** True while the peer keeps the connection open (nothing to read, not closed). */
    static boolean keptOpen(Socket s) throws IOException {
        s.setSoTimeout(300);
        try {
            return s.getInputStream().read() >= 0;
        } catch (java.net.SocketTimeoutException e) {
            return true;
        } catch (IOException e) {
            return false;
        }
    }

    /**
     * One address opens more connections than it may keep: the peer closes those past the cap,
     * answers others meanwhile, and that address again once it closed its own.
     */
    static void connectionsPerAddressAreCapped() throws Exception {
        PeerSettings settings = new PeerSettings();
        settings.connectionsPerAddress = 8;
        try (PeerFixture f = new PeerFixture(settings)) {
            int port = f.peer.port();
            List<Socket> held = new ArrayList<>();
            try {
                for (int i = 0; i < 20; i++) {
                    held.add(connect("127.0.6.1", port));
                }
                // Each socket is looked at once, after the peer had time to close what it closes.
                Thread.sleep(500);
                int open = 0;
                for (Socket s : held) {
                    open += keptOpen(s) ? 1 : 0;
                }
                Check.equal(settings.connectionsPerAddress, open, "connections kept from one address");
                Check.equal("ok", ping("127.0.0.1", port), "another address answered");
                boolean refused;
                try {
                    refused = !ping("127.0.6.1", port).equals("ok");
                } catch (IOException e) {
                    refused = true;
                }
                Check.isTrue(refused, "one more from the capped address is closed");
            } finally {
                for (Socket s : held) {
                    s.close();
                }
            }
            // The peer notices the closed connections as it reads them.
            long end = System.nanoTime() + OUTAGE.toNanos();
            String again = "";
            while (!again.equals("ok") && System.nanoTime() - end < 0) {
                try {
                    again = ping("127.0.6.1", port);
                } catch (IOException e) {
                    Thread.sleep(50);
                }
            }
            Check.equal("ok", again, "the address is answered again once its connections are closed");
        }
    }

    private static SSLContext trustingEveryone() throws Exception {
        SSLContext context = SSLContext.getInstance("TLS");
        context.init(null, new TrustManager[] {new X509TrustManager() {
            @Override
            public void checkClientTrusted(X509Certificate[] chain, String authType) {
            }

            @Override
            public void checkServerTrusted(X509Certificate[] chain, String authType) {
            }

            @Override
            public X509Certificate[] getAcceptedIssuers() {
                return new X509Certificate[0];
            }
        }}, null);
        return context;
    }

    private static String pingOver(SSLSocket s) throws IOException {
        OutputStream out = s.getOutputStream();
        out.write("GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n".getBytes(StandardCharsets.US_ASCII));
        out.flush();
        InputStream in = s.getInputStream();
        byte[] buffer = new byte[4096];
        StringBuilder answer = new StringBuilder();
        int n;
        while (!answer.toString().endsWith("\r\n\r\nok") && (n = in.read(buffer)) > 0) {
            answer.append(new String(buffer, 0, n, StandardCharsets.US_ASCII));
        }
        return answer.toString().endsWith("ok") ? "ok" : answer.toString();
    }

    /** A peer with these settings serving HTTPS with a key made for it in dir, its data in dir too. */
    static PeerService httpsPeer(Path dir, PeerSettings settings) throws Exception {
        ClientTests.keytool("-genkeypair", "-alias", "peer", "-keyalg", "EC", "-groupname", "secp256r1",
                "-validity", "2", "-dname", "CN=vireda-test-peer", "-storetype", "PKCS12",
                "-keystore", dir.resolve("peer.p12").toString(), "-storepass", "secret-1",
                "-keypass", "secret-1");
        settings.tlsKeyStore = dir.resolve("peer.p12").toString();
        settings.tlsKeyStorePassword = "secret-1";
        return PeerService.start(InetAddress.getLoopbackAddress(), 0, dir.resolve("data"), settings);
    }

    /**
     * Handshakes trickled a byte at a time from one address, as many as it may keep connections,
     * are each ended at the header deadline from their first byte; then an HTTPS ping from that
     * address is answered.
     */
    static void tricklingHandshakesAreCutOff() throws Exception {
        Path dir = Files.createTempDirectory("vireda-tls");
        PeerService peer = null;
        List<Socket> trickled = new ArrayList<>();
        try {
            PeerSettings settings = new PeerSettings();
            settings.headerTimeoutMillis = 1000;
            settings.connectionsPerAddress = 4;
            peer = httpsPeer(dir, settings);
            SSLContext context = trustingEveryone();
            javax.net.ssl.SSLEngine client = context.createSSLEngine("127.0.0.1", peer.port());
            client.setUseClientMode(true);
            client.beginHandshake();
            java.nio.ByteBuffer wrapped = java.nio.ByteBuffer.allocate(client.getSession().getPacketBufferSize());
            client.wrap(java.nio.ByteBuffer.allocate(0), wrapped);
            byte[] hello = java.util.Arrays.copyOf(wrapped.array(), wrapped.position());
            Check.isTrue(hello.length > 100 && hello[0] == 22, "a ClientHello of " + hello.length + " bytes");
            long started = System.nanoTime();
            long[] cutAfter = new long[settings.connectionsPerAddress];
            for (int i = 0; i < cutAfter.length; i++) {
                trickled.add(connect("127.0.5.1", peer.port()));
                trickled.get(i).getOutputStream().write(hello, 0, 1);
                cutAfter[i] = -1;
            }
            long deadline = settings.headerTimeoutMillis;
            for (int sent = 1; sent < hello.length && (System.nanoTime() - started) / 1_000_000 < 4 * deadline; sent++) {
                Thread.sleep(250);
                for (int i = 0; i < cutAfter.length; i++) {
                    if (cutAfter[i] >= 0) {
                        continue;
                    }
                    if (!answerWithin(trickled.get(i), 1).isEmpty()) {
                        cutAfter[i] = (System.nanoTime() - started) / 1_000_000;
                        continue;
                    }
                    try {
                        trickled.get(i).getOutputStream().write(hello, sent, 1);
                    } catch (IOException e) {
                        cutAfter[i] = (System.nanoTime() - started) / 1_000_000;
                    }
                }
            }
            for (int i = 0; i < cutAfter.length; i++) {
                Check.isTrue(cutAfter[i] >= deadline && cutAfter[i] < 4 * deadline, "handshake " + i + " cut off after "
                        + cutAfter[i] + " ms, its deadline " + deadline);
            }
            Socket plain = connect("127.0.5.1", peer.port());
            try (SSLSocket s = (SSLSocket) context.getSocketFactory().createSocket(plain, "127.0.0.1", peer.port(),
                    true)) {
                Check.equal("ok", pingOver(s), "an HTTPS ping from the same address");
            }
        } finally {
            for (Socket s : trickled) {
                s.close();
            }
            if (peer != null) {
                peer.stop();
            }
            PeerFixture.deleteTree(dir);
        }
    }

    /**
     * Over HTTPS the peer offers no CBC suite on TLS 1.2 (a client asking only for those is
     * refused) and closes a connection whose client starts a second handshake.
     */
    static void tlsRefusesRenegotiationAndCbc() throws Exception {
        Path dir = Files.createTempDirectory("vireda-tls");
        PeerService peer = null;
        try {
            peer = httpsPeer(dir, new PeerSettings());
            SSLContext context = trustingEveryone();
            String[] cbc = {"TLS_ECDHE_ECDSA_WITH_AES_128_CBC_SHA256", "TLS_ECDHE_ECDSA_WITH_AES_256_CBC_SHA384",
                "TLS_ECDHE_ECDSA_WITH_AES_128_CBC_SHA", "TLS_ECDHE_ECDSA_WITH_AES_256_CBC_SHA"};
            try (SSLSocket s = (SSLSocket) context.getSocketFactory().createSocket("127.0.0.1", peer.port())) {
                s.setSoTimeout(5000);
                s.setEnabledProtocols(new String[] {"TLSv1.2"});
                s.setEnabledCipherSuites(cbc);
                boolean refused = false;
                try {
                    s.startHandshake();
                } catch (SSLHandshakeException e) {
                    refused = true;
                } catch (IOException e) {
                    refused = true;
                }
                Check.isTrue(refused, "a client offering only CBC suites is refused, not given "
                        + s.getSession().getCipherSuite());
            }
            try (SSLSocket s = (SSLSocket) context.getSocketFactory().createSocket("127.0.0.1", peer.port())) {
                s.setSoTimeout(5000);
                s.setEnabledProtocols(new String[] {"TLSv1.2"});
                s.startHandshake();
                String suite = s.getSession().getCipherSuite();
                Check.isTrue(suite.contains("_GCM_") || suite.contains("_CHACHA20_"), "AEAD suite: " + suite);
                Check.equal("ok", pingOver(s), "answered over TLS 1.2");
                String after;
                try {
                    s.startHandshake();
                    after = pingOver(s);
                } catch (IOException e) {
                    after = e.toString();
                }
                Check.isTrue(!after.equals("ok"), "a renegotiated connection is not answered");
            }
            try (SSLSocket s = (SSLSocket) context.getSocketFactory().createSocket("127.0.0.1", peer.port())) {
                s.setSoTimeout(5000);
                s.startHandshake();
                Check.equal("TLSv1.3", s.getSession().getProtocol(), "TLS 1.3 offered");
                Check.equal("ok", pingOver(s), "answered over TLS 1.3");
            }
        } finally {
            if (peer != null) {
                peer.stop();
            }
            PeerFixture.deleteTree(dir);
        }
    }
}
