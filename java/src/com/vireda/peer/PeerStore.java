package com.vireda.peer;

import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Statement;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.ConcurrentLinkedDeque;
import java.util.concurrent.Semaphore;
import java.util.function.BooleanSupplier;

import org.sqlite.Function;

/**
 * The peer's durable data in one SQLite file; every method is one unit of work.
 * Writes go through one connection, one at a time; reads take one of several
 * read-only connections and never wait for a write (the file is in WAL mode).
 */
public final class PeerStore implements AutoCloseable {
    public record User(String userId, String userName, byte[] salt, byte[] hash, int iterations, String given,
            String family, String email, String countryId, String provState, String locality,
            String passwordQuestion, byte[] answerSalt, byte[] answerHash) {
    }

    /** A one-time password sent by mail; created in seconds since 1970. */
    public record OneTimePassword(byte[] salt, byte[] hash, int iterations, long created) {
    }

    public record Fluency(String languageId, String fluencyId, String countryId, String provState, String locality,
            String localeDescriptor, String nonSpeaking) {
    }

    /** Searchable values of an exercise, in the order of EXERCISE_FILTERS. */
    public record Exercise(String pmid, String termPmid, String mediaPmid, String userId, String term,
            String languageId, String[] filters, String mediaFile, String doc) {
    }

    public record Lesson(String pmid, String userId, String title, String description, String languageId,
            String learnerLevelId, String doc) {
    }

    public record Translation(String pmid, String userId, String exerciseA, String exerciseB, String doc) {
    }

    /** Request elements that filter exercise searches, lower-cased. */
    public static final String[] EXERCISE_FILTERS = {"results_langid", "results_voice", "results_speakingspeedid",
        "results_countrylangid", "results_stateprov", "results_locality", "results_localedescriptor",
        "results_fluencylevelid", "results_learnerlevelid"};
    private static final String[] EXERCISE_FILTER_COLUMNS = {"media_lang_id", "voice", "speed_id", "country_id",
        "state_prov", "locality", "locale_desc", "fluency_id", "learner_level_id"};
    public static final String[] LESSON_FILTERS = {"results_langid", "results_learnerlevelid"};
    private static final String[] LESSON_FILTER_COLUMNS = {"lang_id", "learner_level_id"};

    private static final String[] SCHEMA = {
        "CREATE TABLE IF NOT EXISTS users (uid TEXT PRIMARY KEY, username TEXT NOT NULL, "
            + "username_key TEXT NOT NULL UNIQUE, salt BLOB NOT NULL, hash BLOB NOT NULL, iterations INTEGER NOT NULL, "
            + "given TEXT, family TEXT, email TEXT, country_id TEXT, prov_state TEXT, locality TEXT, "
            + "pw_question TEXT, answer_salt BLOB, answer_hash BLOB, created INTEGER NOT NULL)",
        "CREATE TABLE IF NOT EXISTS fluencies (uid TEXT NOT NULL, seq INTEGER NOT NULL, language_id TEXT, "
            + "fluency_id TEXT, country_id TEXT, prov_state TEXT, locality TEXT, locale_desc TEXT, non_speaking TEXT, "
            + "PRIMARY KEY (uid, seq))",
        "CREATE TABLE IF NOT EXISTS feedback (id INTEGER PRIMARY KEY, uid TEXT, kind TEXT, comment TEXT, "
            + "origin TEXT, created INTEGER NOT NULL)",
        "CREATE TABLE IF NOT EXISTS reminders (id INTEGER PRIMARY KEY, uid TEXT NOT NULL, created INTEGER NOT NULL)",
        "CREATE TABLE IF NOT EXISTS one_time_passwords (uid TEXT PRIMARY KEY, salt BLOB NOT NULL, hash BLOB NOT NULL, "
            + "iterations INTEGER NOT NULL, created INTEGER NOT NULL)",
        "CREATE TABLE IF NOT EXISTS exercises (pmid TEXT PRIMARY KEY, term_pmid TEXT NOT NULL UNIQUE, "
            + "media_pmid TEXT NOT NULL UNIQUE, uid TEXT NOT NULL, term TEXT NOT NULL, lang_id TEXT, media_lang_id TEXT, "
            + "voice TEXT, speed_id TEXT, country_id TEXT, state_prov TEXT, locality TEXT, locale_desc TEXT, "
            + "fluency_id TEXT, learner_level_id TEXT, media_file TEXT, created INTEGER NOT NULL, doc TEXT NOT NULL)",
        "CREATE UNIQUE INDEX IF NOT EXISTS idx_exercises_media ON exercises (media_file) WHERE media_file IS NOT NULL",
        // Its place is taken by idx_exercises_served, below.
        "DROP INDEX IF EXISTS idx_exercises_search",
        "CREATE TABLE IF NOT EXISTS lessons (pmid TEXT PRIMARY KEY, uid TEXT NOT NULL, title TEXT, description TEXT, "
            + "lang_id TEXT, learner_level_id TEXT, created INTEGER NOT NULL, doc TEXT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS translations (pmid TEXT PRIMARY KEY, uid TEXT NOT NULL, exercise_a TEXT NOT NULL, "
            + "exercise_b TEXT NOT NULL, created INTEGER NOT NULL, doc TEXT NOT NULL)",
        "CREATE INDEX IF NOT EXISTS idx_translations_a ON translations (exercise_a)",
        "CREATE INDEX IF NOT EXISTS idx_translations_b ON translations (exercise_b)",
        // Which exercise each user's upload stored, so that the same upload sent again is kept once.
        "CREATE TABLE IF NOT EXISTS exercise_uploads (uid TEXT NOT NULL, upload_key TEXT NOT NULL, "
            + "pmid TEXT NOT NULL, PRIMARY KEY (uid, upload_key)) WITHOUT ROWID",
    };

    /**
     * Longest stored document (in characters) that is given out. Longer ones, stored before
     * uploads were checked, are neither given out nor counted by searches.
     */
    public static final int MAX_DOC_CHARS = 256 * 1024;
    /** In SQL: the row's document is given out. */
    private static final String GIVEN_OUT = "length(doc) <= " + MAX_DOC_CHARS;
    /**
     * Everything a search of the store reads, a twentieth of the rows' size, of the exercises
     * given out: read instead of the rows. Made anew when its text changes.
     */
    private static final String SEARCHED_INDEX = "CREATE INDEX idx_exercises_served ON exercises (lang_id, term, "
            + "media_lang_id, voice, speed_id, country_id, state_prov, locality, locale_desc, fluency_id, "
            + "learner_level_id) WHERE " + GIVEN_OUT;

    /** True when a document is one the peer gives out (as GIVEN_OUT counts characters). */
    public static boolean givenOut(String doc) {
        return doc.length() <= MAX_DOC_CHARS || doc.codePointCount(0, doc.length()) <= MAX_DOC_CHARS;
    }

    /**
     * Connections that read at the same time: more than the cores, since a read that a busy
     * machine puts aside keeps its connection meanwhile. Each keeps a small page cache.
     */
    public static final int READERS = Math.max(8, Math.min(32, 4 * Runtime.getRuntime().availableProcessors()));
    private static final String READER_CACHE_KIB = "1024";

    /** The write connection; made anew when a failed write leaves it unusable. */
    private Connection db;
    /**
     * Free read connections, the last one given back first. A read takes a turn, then a
     * connection; giving both back never waits. Turns are handed out in the order they were
     * asked for: otherwise reads that just came take the turns given back while a waiting
     * read keeps losing them.
     */
    private final ConcurrentLinkedDeque<Connection> idle = new ConcurrentLinkedDeque<>();
    private final Semaphore turns = new Semaphore(READERS, true);
    /** Every read connection opened so far; they open as reads come at the same time. */
    private final List<Connection> allReaders = new ArrayList<>();
    /** Statements kept per read connection; only the connection's holder uses its map. */
    private final Map<Connection, Map<String, PreparedStatement>> statements = new ConcurrentHashMap<>();
    private final String url;
    /** Stored documents never change: the pages searches give out lately are not read again. */
    private static final long CACHED_DOC_BYTES = 2L << 20;
    private final DocumentCache exerciseDocCache = new DocumentCache(CACHED_DOC_BYTES);
    private final DocumentCache lessonDocCache = new DocumentCache(CACHED_DOC_BYTES);

    public PeerStore(Path dataDirectory) throws SQLException {
        Path file = dataDirectory.resolve("peer.db");
        try {
            OwnerOnly.folders(dataDirectory);
            // Its log and shared memory files take its permissions.
            OwnerOnly.file(file);
            OwnerOnly.restrict(file, dataDirectory.resolve("peer.db-wal"), dataDirectory.resolve("peer.db-shm"));
            Class.forName("org.sqlite.JDBC");
        } catch (Exception e) {
            throw new SQLException("Cannot open the peer data in " + dataDirectory, e);
        }
        url = "jdbc:sqlite:" + file.toAbsolutePath();
        db = openWriter();
        try {
            try (Statement s = db.createStatement()) {
                for (String sql : SCHEMA) {
                    s.execute(sql);
                }
                String searched;
                try (ResultSet rs = s.executeQuery(
                        "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = 'idx_exercises_served'")) {
                    searched = rs.next() ? rs.getString(1) : null;
                }
                if (!SEARCHED_INDEX.equals(searched)) {
                    s.execute("DROP INDEX IF EXISTS idx_exercises_served");
                    s.execute(SEARCHED_INDEX);
                }
                db.commit();
            }
        } catch (SQLException e) {
            closeAll();
            throw e;
        }
    }

    /** A write connection: every statement runs in the transaction the next commit ends. */
    private Connection openWriter() throws SQLException {
        Connection writer = DriverManager.getConnection(url);
        try (Statement s = writer.createStatement()) {
            s.execute("PRAGMA busy_timeout=10000");
            s.execute("PRAGMA journal_mode=WAL");
            s.execute("PRAGMA synchronous=NORMAL");
            writer.setAutoCommit(false);
        } catch (SQLException e) {
            writer.close();
            throw e;
        }
        return writer;
    }

    @Override
    public synchronized void close() {
        closeAll();
    }

    private void closeAll() {
        List<Connection> opened;
        synchronized (allReaders) {
            opened = new ArrayList<>(allReaders);
        }
        for (Connection c : opened) {
            try {
                c.close();
            } catch (SQLException e) {
                // closing at the end of the process
            }
        }
        try {
            db.close();
        } catch (SQLException e) {
            // closing at the end of the process
        }
    }

    private interface Read<T> {
        T run(Connection c) throws SQLException;
    }

    /** A new read connection; one opens only while every open one is in use. */
    private Connection openReader() throws SQLException {
        synchronized (allReaders) {
            Connection reader = DriverManager.getConnection(url);
            try (Statement s = reader.createStatement()) {
                s.execute("PRAGMA busy_timeout=10000");
                s.execute("PRAGMA query_only=1");
                s.execute("PRAGMA cache_size=-" + READER_CACHE_KIB);
                addFoldFunctions(reader);
            } catch (SQLException e) {
                reader.close();
                throw e;
            }
            allReaders.add(reader);
            return reader;
        }
    }

    /**
     * The index's folding in SQL, so a search of the store compares as the index does:
     * folded(x) is x folded, holds(x, needle) whether x folded holds the (folded) needle.
     * Each connection has its own, since a function keeps the call it answers.
     */
    private static void addFoldFunctions(Connection c) throws SQLException {
        Function.create(c, "folded", new Function() {
            @Override
            protected void xFunc() throws SQLException {
                result(SearchIndex.fold(value_text(0)));
            }
        }, 1, Function.FLAG_DETERMINISTIC);
        Function.create(c, "holds", new Function() {
            @Override
            protected void xFunc() throws SQLException {
                result(SearchIndex.fold(value_text(0)).contains(value_text(1)) ? 1 : 0);
            }
        }, 2, Function.FLAG_DETERMINISTIC);
    }

    /** Runs one read on a free read connection (each statement reads one snapshot). */
    private <T> T read(Read<T> work) throws SQLException {
        try {
            turns.acquire();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new SQLException("Interrupted while waiting to read", e);
        }
        Connection c = null;
        try {
            // A turn holder finds a free connection, or every open one is taken by the others.
            c = idle.pollFirst();
            if (c == null) {
                c = openReader();
            }
            return work.run(c);
        } finally {
            if (c != null) {
                idle.offerFirst(c);
            }
            turns.release();
        }
    }

    /** Read connections opened so far; never more than READERS. */
    public int openReaders() {
        synchronized (allReaders) {
            return allReaders.size();
        }
    }

    private static long now() {
        return System.currentTimeMillis() / 1000;
    }

    private interface Work<T> {
        T run() throws SQLException;
    }

    /** Runs work in one transaction, rolled back on any failure. */
    private <T> T transaction(Work<T> work) throws SQLException {
        try {
            T result = work.run();
            db.commit();
            return result;
        } catch (SQLException | RuntimeException e) {
            rollback(e);
            throw e;
        }
    }

    /**
     * Takes back the transaction that failed. SQLite takes back some failures itself (a full
     * disk): the driver's own rollback then fails, and would leave the connection running each
     * later statement in a transaction of its own, committed at once. Such a connection is made
     * anew; when that fails too, each later write fails and tries again.
     */
    private void rollback(Exception failure) {
        try {
            db.rollback();
        } catch (SQLException failed) {
            try {
                db.close();
            } catch (SQLException ignored) {
                // closing takes back whatever is left of the transaction
            }
            try {
                db = openWriter();
            } catch (SQLException notNow) {
                failure.addSuppressed(notNow);
            }
        }
    }

    private static void bind(PreparedStatement ps, Object... values) throws SQLException {
        for (int i = 0; i < values.length; i++) {
            ps.setObject(i + 1, values[i]);
        }
    }

    // ---- users ----

    /** False when the name is taken (names differing only in case included). */
    public synchronized boolean createUser(User u, List<Fluency> fluencies) throws SQLException {
        return transaction(() -> {
            try (PreparedStatement check = db.prepareStatement("SELECT 1 FROM users WHERE username_key = ?")) {
                bind(check, SearchIndex.fold(u.userName()));
                try (ResultSet rs = check.executeQuery()) {
                    if (rs.next()) {
                        return false;
                    }
                }
            }
            try (PreparedStatement ps = db.prepareStatement("INSERT INTO users (uid, username, username_key, salt, hash, "
                    + "iterations, given, family, email, country_id, prov_state, locality, pw_question, answer_salt, "
                    + "answer_hash, created) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")) {
                bind(ps, u.userId(), u.userName(), SearchIndex.fold(u.userName()), u.salt(), u.hash(), u.iterations(),
                        u.given(), u.family(), u.email(), u.countryId(), u.provState(), u.locality(),
                        u.passwordQuestion(), u.answerSalt(), u.answerHash(), now());
                ps.executeUpdate();
            }
            writeFluencies(u.userId(), fluencies);
            return true;
        });
    }

    private void writeFluencies(String userId, List<Fluency> fluencies) throws SQLException {
        try (PreparedStatement del = db.prepareStatement("DELETE FROM fluencies WHERE uid = ?")) {
            bind(del, userId);
            del.executeUpdate();
        }
        try (PreparedStatement ps = db.prepareStatement("INSERT INTO fluencies (uid, seq, language_id, fluency_id, "
                + "country_id, prov_state, locality, locale_desc, non_speaking) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")) {
            int seq = 1;
            for (Fluency f : fluencies) {
                bind(ps, userId, seq++, f.languageId(), f.fluencyId(), f.countryId(), f.provState(), f.locality(),
                        f.localeDescriptor(), f.nonSpeaking());
                ps.executeUpdate();
            }
        }
    }

    public synchronized void replaceFluencies(String userId, List<Fluency> fluencies) throws SQLException {
        transaction(() -> {
            writeFluencies(userId, fluencies);
            return null;
        });
    }

    /** The user of that name, compared without regard to case; null when unknown. */
    public User findUser(String userName) throws SQLException {
        return read(c -> {
            try (PreparedStatement ps = c.prepareStatement("SELECT uid, username, salt, hash, iterations, given, "
                    + "family, email, country_id, prov_state, locality, pw_question, answer_salt, answer_hash FROM users "
                    + "WHERE username_key = ?")) {
                bind(ps, SearchIndex.fold(userName));
                try (ResultSet rs = ps.executeQuery()) {
                    if (!rs.next()) {
                        return null;
                    }
                    return new User(rs.getString(1), rs.getString(2), rs.getBytes(3), rs.getBytes(4), rs.getInt(5),
                            rs.getString(6), rs.getString(7), rs.getString(8), rs.getString(9), rs.getString(10),
                            rs.getString(11), rs.getString(12), rs.getBytes(13), rs.getBytes(14));
                }
            }
        });
    }

    public List<Fluency> fluencies(String userId) throws SQLException {
        return read(c -> {
            List<Fluency> result = new ArrayList<>();
            try (PreparedStatement ps = c.prepareStatement("SELECT language_id, fluency_id, country_id, prov_state, "
                    + "locality, locale_desc, non_speaking FROM fluencies WHERE uid = ? ORDER BY seq")) {
                bind(ps, userId);
                try (ResultSet rs = ps.executeQuery()) {
                    while (rs.next()) {
                        result.add(new Fluency(rs.getString(1), rs.getString(2), rs.getString(3), rs.getString(4),
                                rs.getString(5), rs.getString(6), rs.getString(7)));
                    }
                }
            }
            return result;
        });
    }

    public synchronized void addFeedback(String userId, String kind, String comment, String origin)
            throws SQLException {
        transaction(() -> {
            try (PreparedStatement ps = db.prepareStatement(
                    "INSERT INTO feedback (uid, kind, comment, origin, created) VALUES (?, ?, ?, ?, ?)")) {
                bind(ps, userId, kind, comment, origin, now());
                ps.executeUpdate();
            }
            return null;
        });
    }

    public synchronized void addReminder(String userId) throws SQLException {
        transaction(() -> {
            try (PreparedStatement ps = db.prepareStatement("INSERT INTO reminders (uid, created) VALUES (?, ?)")) {
                bind(ps, userId, now());
                ps.executeUpdate();
            }
            return null;
        });
    }

    /** Records a reminder and keeps its one-time password, in place of an earlier one. */
    public synchronized void setOneTimePassword(String userId, byte[] salt, byte[] hash, int iterations, long created)
            throws SQLException {
        transaction(() -> {
            try (PreparedStatement ps = db.prepareStatement("INSERT OR REPLACE INTO one_time_passwords "
                    + "(uid, salt, hash, iterations, created) VALUES (?, ?, ?, ?, ?)");
                    PreparedStatement reminder = db.prepareStatement(
                            "INSERT INTO reminders (uid, created) VALUES (?, ?)")) {
                bind(ps, userId, salt, hash, iterations, created);
                ps.executeUpdate();
                bind(reminder, userId, created);
                reminder.executeUpdate();
            }
            return null;
        });
    }

    public OneTimePassword oneTimePassword(String userId) throws SQLException {
        return read(c -> {
            try (PreparedStatement ps = c.prepareStatement(
                    "SELECT salt, hash, iterations, created FROM one_time_passwords WHERE uid = ?")) {
                bind(ps, userId);
                try (ResultSet rs = ps.executeQuery()) {
                    return rs.next() ? new OneTimePassword(rs.getBytes(1), rs.getBytes(2), rs.getInt(3), rs.getLong(4))
                            : null;
                }
            }
        });
    }

    /** The one-time password becomes the password (its new hash given) and is gone. */
    public synchronized void replacePassword(String userId, byte[] salt, byte[] hash, int iterations)
            throws SQLException {
        transaction(() -> {
            try (PreparedStatement ps = db.prepareStatement(
                    "UPDATE users SET salt = ?, hash = ?, iterations = ? WHERE uid = ?");
                    PreparedStatement used = db.prepareStatement("DELETE FROM one_time_passwords WHERE uid = ?")) {
                bind(ps, salt, hash, iterations, userId);
                ps.executeUpdate();
                bind(used, userId);
                used.executeUpdate();
            }
            return null;
        });
    }

    // ---- content ----

    /** Stores an exercise and, when given, the key of the user's upload that stored it. */
    public synchronized void insertExercise(Exercise e, String uploadKey) throws SQLException {
        transaction(() -> {
            try (PreparedStatement ps = db.prepareStatement("INSERT INTO exercises (pmid, term_pmid, media_pmid, uid, "
                    + "term, lang_id, media_lang_id, voice, speed_id, country_id, state_prov, locality, locale_desc, "
                    + "fluency_id, learner_level_id, media_file, created, doc) "
                    + "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")) {
                insertExerciseRow(ps, e);
            }
            if (uploadKey != null) {
                try (PreparedStatement ps = db.prepareStatement(
                        "INSERT INTO exercise_uploads (uid, upload_key, pmid) VALUES (?, ?, ?)")) {
                    bind(ps, e.userId(), uploadKey, e.pmid());
                    ps.executeUpdate();
                }
            }
            return null;
        });
    }

    /**
     * The ids (exercise, term, media) of the exercise that user's upload of that key stored, or
     * null when none did.
     */
    public String[] uploadedExercise(String userId, String uploadKey) throws SQLException {
        return read(c -> {
            try (PreparedStatement ps = c.prepareStatement("SELECT e.pmid, e.term_pmid, e.media_pmid FROM "
                    + "exercise_uploads u JOIN exercises e ON e.pmid = u.pmid WHERE u.uid = ? AND u.upload_key = ?")) {
                bind(ps, userId, uploadKey);
                try (ResultSet rs = ps.executeQuery()) {
                    return rs.next() ? new String[] {rs.getString(1), rs.getString(2), rs.getString(3)} : null;
                }
            }
        });
    }

    /** Whether a stored exercise names that sound file. */
    public boolean soundStored(String mediaFile) throws SQLException {
        return read(c -> {
            try (PreparedStatement ps = c.prepareStatement("SELECT 1 FROM exercises WHERE media_file = ?")) {
                bind(ps, mediaFile);
                try (ResultSet rs = ps.executeQuery()) {
                    return rs.next();
                }
            }
        });
    }

    /** Many exercises in one transaction (bulk loading). */
    public synchronized void insertExercises(List<Exercise> list) throws SQLException {
        transaction(() -> {
            try (PreparedStatement ps = db.prepareStatement("INSERT INTO exercises (pmid, term_pmid, media_pmid, uid, "
                    + "term, lang_id, media_lang_id, voice, speed_id, country_id, state_prov, locality, locale_desc, "
                    + "fluency_id, learner_level_id, media_file, created, doc) "
                    + "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")) {
                for (Exercise e : list) {
                    insertExerciseRow(ps, e);
                }
            }
            return null;
        });
    }

    private static void insertExerciseRow(PreparedStatement ps, Exercise e) throws SQLException {
        Object[] values = new Object[18];
        values[0] = e.pmid();
        values[1] = e.termPmid();
        values[2] = e.mediaPmid();
        values[3] = e.userId();
        values[4] = e.term();
        values[5] = e.languageId();
        for (int i = 0; i < EXERCISE_FILTER_COLUMNS.length; i++) {
            values[6 + i] = e.filters()[i];
        }
        values[15] = e.mediaFile();
        values[16] = now();
        values[17] = e.doc();
        bind(ps, values);
        ps.executeUpdate();
    }

    public boolean exerciseExists(String pmid) throws SQLException {
        return read(c -> {
            try (PreparedStatement ps = c.prepareStatement("SELECT 1 FROM exercises WHERE pmid = ?")) {
                bind(ps, pmid);
                try (ResultSet rs = ps.executeQuery()) {
                    return rs.next();
                }
            }
        });
    }

    /** Stored documents of the given ids, in the order of the ids; unknown ids are left out. */
    /** The documents of those ids that may be given out, in their order, as stored (UTF-8). */
    public List<byte[]> exerciseDocs(List<String> pmids) throws SQLException {
        return docs(EXERCISE_DOCS, exerciseDocCache, pmids);
    }

    public List<byte[]> lessonDocs(List<String> pmids) throws SQLException {
        return docs(LESSON_DOCS, lessonDocCache, pmids);
    }

    public String exerciseDoc(String pmid) throws SQLException {
        return text(exerciseDocs(List.of(pmid)));
    }

    public String lessonDoc(String pmid) throws SQLException {
        return text(lessonDocs(List.of(pmid)));
    }

    private static String text(List<byte[]> docs) {
        return docs.isEmpty() ? null : new String(docs.get(0), StandardCharsets.UTF_8);
    }

    public String exerciseTerm(String pmid) throws SQLException {
        return read(c -> {
            try (PreparedStatement ps = c.prepareStatement("SELECT term FROM exercises WHERE pmid = ?")) {
                bind(ps, pmid);
                try (ResultSet rs = ps.executeQuery()) {
                    return rs.next() ? rs.getString(1) : null;
                }
            }
        });
    }

    private List<byte[]> docs(String sql, DocumentCache cache, List<String> pmids) throws SQLException {
        byte[][] cached = new byte[pmids.size()][];
        List<String> missing = new ArrayList<>();
        for (int i = 0; i < cached.length; i++) {
            cached[i] = cache.get(pmids.get(i));
            if (cached[i] == null) {
                missing.add(pmids.get(i));
            }
        }
        Map<String, byte[]> read = missing.isEmpty() ? Map.of() : uncachedDocs(sql, missing);
        List<byte[]> result = new ArrayList<>(pmids.size());
        for (int i = 0; i < cached.length; i++) {
            byte[] doc = cached[i];
            if (doc == null) {
                doc = read.get(pmids.get(i));
                if (doc == null) {
                    continue;
                }
                cache.put(pmids.get(i), doc);
            }
            result.add(doc);
        }
        return result;
    }

    /** Ids a document read asks for at once: a page of the default size in one statement. */
    private static final int IDS_A_READ = 20;

    private static final String EXERCISE_DOCS = docsOf("exercises");
    private static final String LESSON_DOCS = docsOf("lessons");

    /**
     * The statement that reads up to IDS_A_READ documents of that table by id. Documents
     * stored before uploads were checked may be past the limits: they are not given out.
     */
    private static String docsOf(String table) {
        return "SELECT pmid, doc FROM " + table + " WHERE pmid IN (" + "?, ".repeat(IDS_A_READ - 1) + "?) AND "
                + GIVEN_OUT;
    }

    /** The documents of those ids that may be given out, by id, read by sql (one of the two above). */
    private Map<String, byte[]> uncachedDocs(String sql, List<String> pmids) throws SQLException {
        List<String> ids = new ArrayList<>(new LinkedHashSet<>(pmids));
        return read(c -> {
            PreparedStatement ps = prepared(c, sql);
            Map<String, byte[]> found = new HashMap<>();
            for (int from = 0; from < ids.size(); from += IDS_A_READ) {
                for (int i = 0; i < IDS_A_READ; i++) {
                    // an id not asked is null, which matches nothing
                    ps.setString(i + 1, from + i < ids.size() ? ids.get(from + i) : null);
                }
                try (ResultSet rs = ps.executeQuery()) {
                    while (rs.next()) {
                        // The text's own bytes: sent as they are, never decoded.
                        found.put(rs.getString(1), rs.getBytes(2));
                    }
                }
            }
            return found;
        });
    }

    /**
     * That statement prepared on that read connection, kept for its next use: a statement
     * prepared anew costs SQLite far more small allocations than running it again.
     */
    private PreparedStatement prepared(Connection c, String sql) throws SQLException {
        Map<String, PreparedStatement> kept = statements.computeIfAbsent(c, k -> new HashMap<>());
        PreparedStatement ps = kept.get(sql);
        if (ps == null) {
            ps = c.prepareStatement(sql);
            kept.put(sql, ps);
        }
        return ps;
    }

    public synchronized void insertLesson(Lesson l) throws SQLException {
        transaction(() -> {
            try (PreparedStatement ps = db.prepareStatement("INSERT INTO lessons (pmid, uid, title, description, "
                    + "lang_id, learner_level_id, created, doc) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")) {
                bind(ps, l.pmid(), l.userId(), l.title(), l.description(), l.languageId(), l.learnerLevelId(), now(),
                        l.doc());
                ps.executeUpdate();
            }
            return null;
        });
    }

    /**
     * Keeps a translation once per pair of exercises, in either order: the id of
     * the translation kept, t's own or that of the pair's earlier one.
     */
    public synchronized String insertTranslation(Translation t) throws SQLException {
        return transaction(() -> {
            try (PreparedStatement ps = db.prepareStatement("SELECT pmid FROM translations WHERE (exercise_a = ? AND "
                    + "exercise_b = ?) OR (exercise_a = ? AND exercise_b = ?) ORDER BY created, rowid LIMIT 1")) {
                bind(ps, t.exerciseA(), t.exerciseB(), t.exerciseB(), t.exerciseA());
                try (ResultSet rs = ps.executeQuery()) {
                    if (rs.next()) {
                        return rs.getString(1);
                    }
                }
            }
            try (PreparedStatement ps = db.prepareStatement("INSERT INTO translations (pmid, uid, exercise_a, "
                    + "exercise_b, created, doc) VALUES (?, ?, ?, ?, ?, ?)")) {
                bind(ps, t.pmid(), t.userId(), t.exerciseA(), t.exerciseB(), now(), t.doc());
                ps.executeUpdate();
            }
            return t.pmid();
        });
    }

    /** How many translations link that exercise: all of them, and those of one user. */
    public synchronized int[] translationCounts(String exercisePmid, String userId) throws SQLException {
        try (PreparedStatement ps = db.prepareStatement("SELECT count(*), count(CASE WHEN uid = ? THEN 1 END) "
                + "FROM translations WHERE exercise_a = ? OR exercise_b = ?")) {
            bind(ps, userId, exercisePmid, exercisePmid);
            try (ResultSet rs = ps.executeQuery()) {
                return rs.next() ? new int[] {rs.getInt(1), rs.getInt(2)} : new int[] {0, 0};
            }
        } finally {
            db.commit();
        }
    }

    /** Translations linking that exercise, oldest first. */
    public List<Translation> translationsOf(String exercisePmid) throws SQLException {
        return read(c -> {
            List<Translation> result = new ArrayList<>();
            try (PreparedStatement ps = c.prepareStatement("SELECT pmid, uid, exercise_a, exercise_b, doc "
                    + "FROM translations WHERE exercise_a = ? OR exercise_b = ? ORDER BY created, rowid")) {
                bind(ps, exercisePmid, exercisePmid);
                try (ResultSet rs = ps.executeQuery()) {
                    while (rs.next()) {
                        result.add(new Translation(rs.getString(1), rs.getString(2), rs.getString(3), rs.getString(4),
                                rs.getString(5)));
                    }
                }
            }
            return result;
        });
    }

    /**
     * The page of exercises a search of the index would give, with the same total, read from
     * the store: for searches while the index is not yet read. Every row is looked at.
     */
    public SearchIndex.Page searchExercises(String language, String text, Map<String, String> criteria, int pageSize,
            int pageNumber) throws SQLException {
        return search("exercises", "exercises INDEXED BY idx_exercises_served", new String[] {"term"},
                EXERCISE_FILTER_COLUMNS, EXERCISE_FILTERS, language, text, criteria, pageSize, pageNumber);
    }

    /** The same for lessons, the text looked for in the title and the description. */
    public SearchIndex.Page searchLessons(String language, String text, Map<String, String> criteria, int pageSize,
            int pageNumber) throws SQLException {
        return search("lessons", "lessons", new String[] {"title", "description"}, LESSON_FILTER_COLUMNS,
                LESSON_FILTERS, language, text, criteria, pageSize, pageNumber);
    }

    /** What trim() takes from the ends of an ASCII text as the index folds it (NUL aside: see ascii()). */
    private static final String ASCII_TRIMMED = "\u0001\u0002\u0003\u0004\u0005\u0006\u0007\u0008\u0009\n\u000b"
            + "\u000c\r\u000e\u000f\u0010\u0011\u0012\u0013\u0014\u0015\u0016\u0017\u0018\u0019\u001a\u001b"
            + "\u001c\u001d\u001e\u001f ";
    /** True for a text of ASCII characters only, none of them NUL: SQLite's own lower() and trim() fold it. */
    private static String ascii(String column) {
        return "length(" + column + ") = length(CAST(" + column + " AS BLOB))";
    }

    /**
     * Whether column folded is value (folded): at once when it is stored folded, else by SQLite's
     * own functions for ASCII and by the index's fold otherwise.
     */
    private static String foldedIs(String column, List<Object> values, String value) {
        values.add(value);
        values.add(ASCII_TRIMMED);
        values.add(value);
        values.add(value);
        return "(" + column + " = ? OR CASE WHEN " + ascii(column) + " THEN lower(trim(" + column + ", ?)) = ? "
                + "ELSE folded(" + column + ") = ? END)";
    }

    /**
     * Whether column folded holds needle (folded and trimmed, so the untrimmed text holds it as
     * well). An ASCII text is folded by SQLite's lower(). Another holds an ASCII needle only
     * when lower() of it does or it has one of the two characters whose folding gives ASCII ('İ'
     * and the Kelvin sign); only those are folded here. An ASCII text never holds a needle that
     * is not ASCII.
     */
    private static String foldedHolds(String column, List<Object> values, String needle) {
        if (!isAscii(needle)) {
            values.add(needle);
            return "(CASE WHEN " + ascii(column) + " THEN 0 ELSE holds(" + column + ", ?) END)";
        }
        values.add(needle);
        values.add(needle);
        return "((instr(lower(" + column + "), ?) > 0 OR instr(" + column + ", '\u0130') > 0 OR instr(" + column
                + ", '\u212a') > 0) AND (" + ascii(column) + " OR holds(" + column + ", ?)))";
    }

    private static boolean isAscii(String text) {
        for (int i = 0; i < text.length(); i++) {
            if (text.charAt(i) >= 0x80 || text.charAt(i) == 0) {
                return false;
            }
        }
        return true;
    }

    /**
     * Matches given out, in row order, which is the order the index holds them in; scanned is
     * the table or its index.
     */
    private SearchIndex.Page search(String table, String scanned, String[] textColumns, String[] filterColumns,
            String[] filterNames, String language, String text, Map<String, String> criteria, int pageSize,
            int pageNumber) throws SQLException {
        // Names below are fixed ones of this class, never input; every value is bound. The
        // condition a document is given out by is the one of the index scanned.
        StringBuilder where = new StringBuilder(GIVEN_OUT);
        List<Object> values = new ArrayList<>();
        String lang = SearchIndex.fold(language);
        if (!lang.isEmpty()) {
            where.append(" AND ").append(foldedIs("lang_id", values, lang));
        }
        for (int i = 0; i < filterColumns.length; i++) {
            String wanted = SearchIndex.fold(criteria.get(filterNames[i]));
            if (!wanted.isEmpty()) {
                where.append(" AND ").append(foldedIs(filterColumns[i], values, wanted));
            }
        }
        String needle = SearchIndex.fold(text);
        if (!needle.isEmpty()) {
            where.append(" AND (");
            for (int i = 0; i < textColumns.length; i++) {
                where.append(i == 0 ? "" : " OR ").append(foldedHolds(textColumns[i], values, needle));
            }
            where.append(")");
        }
        long offset = (long) (pageNumber - 1) * pageSize;
        // One pass: the page's rows with the count of all matches beside each.
        String page = "SELECT t.pmid, m.total FROM (SELECT rowid AS r, count(*) OVER () AS total FROM " + scanned
                + " WHERE " + where + " ORDER BY rowid LIMIT ? OFFSET ?) m JOIN " + table
                + " t ON t.rowid = m.r ORDER BY m.r";
        return read(c -> {
            List<String> ids = new ArrayList<>();
            int total = -1;
            try (PreparedStatement ps = c.prepareStatement(page)) {
                bind(ps, values.toArray());
                ps.setInt(values.size() + 1, pageSize);
                ps.setLong(values.size() + 2, offset);
                try (ResultSet rs = ps.executeQuery()) {
                    while (rs.next()) {
                        ids.add(rs.getString(1));
                        total = rs.getInt(2);
                    }
                }
            }
            if (total < 0) {
                // Past the last page: the matches counted alone.
                try (PreparedStatement ps = c.prepareStatement("SELECT count(*) FROM " + scanned + " WHERE " + where)) {
                    bind(ps, values.toArray());
                    try (ResultSet rs = ps.executeQuery()) {
                        total = rs.next() ? rs.getInt(1) : 0;
                    }
                }
            }
            return new SearchIndex.Page(total, ids);
        });
    }

    /** Fills the two search indexes from the stored content given out, in upload order. */
    public void loadIndexes(SearchIndex exercises, SearchIndex lessons) throws SQLException {
        loadIndexes(exercises, 0, lessons, 0, () -> false);
    }

    /**
     * Adds to the two search indexes the stored content given out after those row ids, in
     * upload order, until stop says so: true when all of it was added.
     */
    public synchronized boolean loadIndexes(SearchIndex exercises, long exercisesAfter, SearchIndex lessons,
            long lessonsAfter, BooleanSupplier stop) throws SQLException {
        StringBuilder cols = new StringBuilder();
        for (String c : EXERCISE_FILTER_COLUMNS) {
            cols.append(", ").append(c);
        }
        try (PreparedStatement ex = db.prepareStatement("SELECT pmid, lang_id, term" + cols
                + " FROM exercises WHERE rowid > ? AND " + GIVEN_OUT + " ORDER BY rowid");
                PreparedStatement le = db.prepareStatement("SELECT pmid, lang_id, title, description, "
                        + "learner_level_id FROM lessons WHERE rowid > ? AND " + GIVEN_OUT + " ORDER BY rowid")) {
            bind(ex, exercisesAfter);
            try (ResultSet rs = ex.executeQuery()) {
                while (rs.next()) {
                    if (stop.getAsBoolean()) {
                        return false;
                    }
                    String[] filters = new String[EXERCISE_FILTER_COLUMNS.length];
                    for (int i = 0; i < filters.length; i++) {
                        filters[i] = rs.getString(4 + i);
                    }
                    exercises.add(rs.getString(1), rs.getString(2), new String[] {rs.getString(3)}, filters);
                }
            }
            bind(le, lessonsAfter);
            try (ResultSet rs = le.executeQuery()) {
                while (rs.next()) {
                    if (stop.getAsBoolean()) {
                        return false;
                    }
                    lessons.add(rs.getString(1), rs.getString(2), new String[] {rs.getString(3), rs.getString(4)},
                            new String[] {rs.getString(2), rs.getString(5)});
                }
            }
            return true;
        } finally {
            db.commit();
        }
    }

    /** The row id of that id in "exercises" or "lessons": 0 for null, -1 when it is not stored. */
    public long rowidOf(String table, String pmid) throws SQLException {
        if (!table.equals("exercises") && !table.equals("lessons")) {
            throw new IllegalArgumentException(table);
        }
        if (pmid == null) {
            return 0;
        }
        return read(c -> {
            try (PreparedStatement ps = c.prepareStatement("SELECT rowid FROM " + table + " WHERE pmid = ?")) {
                bind(ps, pmid);
                try (ResultSet rs = ps.executeQuery()) {
                    return rs.next() ? rs.getLong(1) : -1L;
                }
            }
        });
    }

    private static final List<String> COUNTED = List.of("users", "fluencies", "feedback", "reminders",
            "one_time_passwords", "exercises", "lessons", "translations");

    /** Number of rows of one of the peer's tables. */
    public int count(String table) throws SQLException {
        return read(c -> {
            if (!COUNTED.contains(table)) {
                throw new IllegalArgumentException(table);
            }
            try (Statement s = c.createStatement(); ResultSet rs = s.executeQuery("SELECT count(*) FROM " + table)) {
                return rs.next() ? rs.getInt(1) : 0;
            }
        });
    }
}
