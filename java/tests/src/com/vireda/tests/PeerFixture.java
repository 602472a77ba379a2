package com.vireda.tests;

import java.io.IOException;
import java.io.UncheckedIOException;
import java.net.InetAddress;
import java.net.Socket;
import java.net.URI;
import java.net.http.HttpClient;
import java.net.http.HttpRequest;
import java.net.http.HttpResponse;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.TreeSet;
import java.util.stream.Collectors;
import java.util.stream.Stream;

import org.w3c.dom.Document;
import org.w3c.dom.Element;

import com.vireda.peer.PeerService;
import com.vireda.peer.PeerSettings;
import com.vireda.xml.Xml;

/** A peer service on a fresh data folder and an HTTP client that keeps sessions by name. */
final class PeerFixture implements AutoCloseable {
    static final String DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";

    /** One HTTP answer: status code, session header and parsed body. */
    static final class Answer {
        final int code;
        final String session;
        final String text;
        final Document doc;

        Answer(int code, String session, String text) {
            this.code = code;
            this.session = session;
            this.text = text;
            this.doc = Xml.parse(text);
        }

        Element root() {
            return doc == null ? null : doc.getDocumentElement();
        }

        String status() {
            return Xml.text(root(), "header", "status");
        }

        String at(String... path) {
            return Xml.text(root(), path);
        }

        Element element(String... path) {
            return Xml.at(root(), path);
        }
    }

    final Path dir;
    PeerService peer;
    final HttpClient http = HttpClient.newBuilder().version(HttpClient.Version.HTTP_1_1).build();
    final Map<String, String> sessions = new LinkedHashMap<>();
    final PeerSettings settings;

    PeerFixture() throws Exception {
        this(null);
    }

    /** A peer with these settings (null: its data folder's). */
    PeerFixture(PeerSettings settings) throws Exception {
        this(settings, Path.of(System.getProperty("java.io.tmpdir")));
    }

    /** A peer with these settings whose data folder lies in a new folder under parent. */
    PeerFixture(PeerSettings settings, Path parent) throws Exception {
        this.settings = settings;
        dir = Files.createTempDirectory(parent, "vireda-peer-test");
        peer = PeerService.start(InetAddress.getLoopbackAddress(), 0, dir.resolve("data"), settings);
    }

    void restart() throws Exception {
        peer.stop();
        peer = PeerService.start(InetAddress.getLoopbackAddress(), 0, dir.resolve("data"), settings);
    }

    String base() {
        return "http://127.0.0.1:" + peer.port();
    }

    static String message(String type, String body) {
        return DECLARATION + "<message><header><from>pc1|01.02.2024|10:00</from><to>not-impelented</to><type>" + type
                + "</type><xmlVersion>1</xmlVersion></header><body><" + type + ">" + body + "</" + type
                + "></body></message>";
    }

    Answer post(String path, byte[] body, Map<String, String> headers) {
        try {
            HttpRequest.Builder b = HttpRequest.newBuilder(URI.create(base() + path))
                    .POST(HttpRequest.BodyPublishers.ofByteArray(body));
            headers.forEach(b::header);
            HttpResponse<String> r = http.send(b.build(), HttpResponse.BodyHandlers.ofString(StandardCharsets.UTF_8));
            return new Answer(r.statusCode(), r.headers().firstValue("X-Vireda-Session").orElse(null), r.body());
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        } catch (InterruptedException e) {
            throw new IllegalStateException(e);
        }
    }

    int get(String path) {
        try {
            HttpRequest request = HttpRequest.newBuilder(URI.create(base() + path)).GET().build();
            return http.send(request, HttpResponse.BodyHandlers.discarding()).statusCode();
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        } catch (InterruptedException e) {
            throw new IllegalStateException(e);
        }
    }

    /** Sends a message, as the signed-in user asUser (null: no session). */
    Answer send(String asUser, String type, String body) {
        Map<String, String> headers = new LinkedHashMap<>();
        if (asUser != null && sessions.containsKey(asUser)) {
            headers.put("X-Vireda-Session", sessions.get(asUser));
        }
        return post("/message", message(type, body).getBytes(StandardCharsets.UTF_8), headers);
    }

    Answer register(String name, String password, String email) {
        return send(null, "register", "<general><username><![CDATA[" + name + "]]></username><password><![CDATA["
                + password + "]]></password><email>" + email + "</email><countryID>ES</countryID></general>"
                + "<fluency><languageID>spa</languageID><fluencyID>3</fluencyID><nonSpeaking>0</nonSpeaking></fluency>");
    }

    /** Signs in and keeps the session under the name given. */
    Answer login(String name, String password) {
        Answer a = send(null, "login", "<username><![CDATA[" + name + "]]></username><password><![CDATA[" + password
                + "]]></password>");
        if (a.session != null && !a.session.isEmpty()) {
            sessions.put(name, a.session);
        }
        return a;
    }

    String userId(String name, String password) {
        return login(name, password).at("body", "loginReply", "user", "general", "userID");
    }

    static String exercise(String term, String lang, String voice, String supplier) {
        return "<exercise><manifest localManifestID=\"4\" persistentManifestID=\"0\""
                + (supplier == null ? "" : " suppliedByUserID=\"" + supplier + "\"") + "/>"
                + "<textual_manifest learnerLevelID=\"2\"><langID>" + lang + "</langID></textual_manifest>"
                + "<term><manifest localManifestID=\"5\"/><textual_manifest><manifestValue><![CDATA[" + term
                + "]]></manifestValue><langID>" + lang + "</langID></textual_manifest></term>"
                + "<media><manifest localManifestID=\"6\"/><media_manifest fluencyLevelID=\"3\">"
                + "<mediaManifestFileName>rec.wav</mediaManifestFileName><voice>" + voice + "</voice><langID>" + lang
                + "</langID></media_manifest></media><kvps><kvp kvpTypeID=\"1\"><kvpValue><![CDATA[ctx " + term
                + "]]></kvpValue><langID>eng</langID></kvp></kvps></exercise>";
    }

    static String lesson(String title, String description, String lang, String... exercisePmids) {
        StringBuilder members = new StringBuilder();
        for (int i = 0; i < exercisePmids.length; i++) {
            members.append("<exercise sequenceNb=\"").append(i + 1).append("\" persistentManifestID=\"")
                    .append(exercisePmids[i]).append("\"/>");
        }
        return "<lesson numChildren=\"" + exercisePmids.length + "\"><manifest localManifestID=\"9\"/>"
                + "<textual_manifest learnerLevelID=\"1\"><manifestTitle><![CDATA[" + title + "]]></manifestTitle>"
                + "<manifestDescription><![CDATA[" + description + "]]></manifestDescription><langID>" + lang
                + "</langID></textual_manifest><exercises>" + members + "</exercises><kvps/></lesson>";
    }

    /** Uploads an exercise without sound as that user; its persistent id. */
    String uploadExercise(String user, String term, String lang, String voice) {
        Answer a = send(user, "uploadExercise", exercise(term, lang, voice, null));
        Check.equal("1", a.status(), "upload of " + term + ": " + a.text);
        return Xml.attr(a.element("body", "uploadExerciseReply", "exercise"), "persistentManifestID");
    }

    /** The bytes of an upload of an exercise with its sound: the message, then the sound. */
    static byte[] uploadBody(String exerciseXml, byte[] sound) {
        byte[] message = message("uploadExercise", exerciseXml).getBytes(StandardCharsets.UTF_8);
        byte[] body = Arrays.copyOf(message, message.length + sound.length);
        System.arraycopy(sound, 0, body, message.length, sound.length);
        return body;
    }

    /** Uploads an exercise as that user, with its sound when one is given (null: without). */
    Answer upload(String asUser, String exerciseXml, byte[] sound) {
        if (sound == null) {
            return send(asUser, "uploadExercise", exerciseXml);
        }
        Map<String, String> headers = new LinkedHashMap<>();
        if (sessions.containsKey(asUser)) {
            headers.put("X-Vireda-Session", sessions.get(asUser));
        }
        headers.put("X-Vireda-Message-Length",
                Integer.toString(message("uploadExercise", exerciseXml).getBytes(StandardCharsets.UTF_8).length));
        return post("/upload", uploadBody(exerciseXml, sound), headers);
    }

    /**
     * Uploads as upload does, over a connection of its own that is closed once the peer holds
     * one exercise more, its reply unread: a reply lost on the way.
     */
    void uploadLosingTheReply(String asUser, String exerciseXml, byte[] sound) throws Exception {
        int before = peer.store().count("exercises");
        byte[] body = sound == null ? message("uploadExercise", exerciseXml).getBytes(StandardCharsets.UTF_8)
                : uploadBody(exerciseXml, sound);
        StringBuilder head = new StringBuilder("POST ").append(sound == null ? "/message" : "/upload")
                .append(" HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: ").append(body.length).append("\r\n");
        if (sessions.containsKey(asUser)) {
            head.append("X-Vireda-Session: ").append(sessions.get(asUser)).append("\r\n");
        }
        if (sound != null) {
            head.append("X-Vireda-Message-Length: ").append(body.length - sound.length).append("\r\n");
        }
        head.append("\r\n");
        try (Socket s = new Socket(InetAddress.getLoopbackAddress(), peer.port())) {
            s.getOutputStream().write(head.toString().getBytes(StandardCharsets.US_ASCII));
            s.getOutputStream().write(body);
            s.getOutputStream().flush();
            long end = System.nanoTime() + 10_000_000_000L;
            while (peer.store().count("exercises") == before) {
                Check.isTrue(System.nanoTime() - end < 0, "the upload is stored");
                Thread.sleep(5);
            }
        }
    }

    /** The rows an SQL query of the peer's database gives, each as its columns' texts. */
    List<List<String>> rows(String sql, Object... values) throws Exception {
        return rows(dir.resolve("data"), sql, values);
    }

    static List<List<String>> rows(Path data, String sql, Object... values) throws Exception {
        List<List<String>> rows = new ArrayList<>();
        try (Connection db = DriverManager.getConnection("jdbc:sqlite:" + data.resolve("peer.db"));
                PreparedStatement ps = db.prepareStatement(sql)) {
            for (int i = 0; i < values.length; i++) {
                ps.setObject(i + 1, values[i]);
            }
            try (ResultSet rs = ps.executeQuery()) {
                int columns = rs.getMetaData().getColumnCount();
                while (rs.next()) {
                    List<String> row = new ArrayList<>();
                    for (int c = 1; c <= columns; c++) {
                        row.add(rs.getString(c));
                    }
                    rows.add(row);
                }
            }
        }
        return rows;
    }

    /** The names of the files in the media folder of that data folder. */
    static Set<String> mediaFiles(Path data) throws IOException {
        try (Stream<Path> files = Files.list(data.resolve("media"))) {
            return files.map(p -> p.getFileName().toString()).collect(Collectors.toCollection(TreeSet::new));
        }
    }

    /** The sound files the stored exercises of that data folder name. */
    static Set<String> namedSounds(Path data) throws Exception {
        Set<String> named = new TreeSet<>();
        for (List<String> r : rows(data, "SELECT media_file FROM exercises WHERE media_file IS NOT NULL")) {
            named.add(r.get(0));
        }
        return named;
    }

    Map<String, Integer> counts() throws Exception {
        Map<String, Integer> c = new LinkedHashMap<>();
        for (String table : new String[] {"users", "fluencies", "feedback", "reminders", "exercises", "lessons",
            "translations"}) {
            c.put(table, peer.store().count(table));
        }
        return c;
    }

    @Override
    public void close() throws IOException {
        peer.stop();
        deleteTree(dir);
    }

    static void deleteTree(Path root) throws IOException {
        if (!Files.exists(root)) {
            return;
        }
        try (Stream<Path> all = Files.walk(root)) {
            for (Path p : (Iterable<Path>) all.sorted(Comparator.reverseOrder())::iterator) {
                Files.deleteIfExists(p);
            }
        }
    }
}
