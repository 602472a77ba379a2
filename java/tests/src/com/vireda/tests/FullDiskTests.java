package com.vireda.tests;

import java.io.IOException;
import java.io.OutputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.TreeSet;

import com.vireda.xml.Xml;

/**
 * The peer with its data on a small disk of its own (the folder named by vireda.smallDisk, a
 * file system that only this process sees), filled up and freed again: what it answers is what
 * it keeps.
 */
final class FullDiskTests {
    private FullDiskTests() {
    }

    static Object[][] cases() {
        return new Object[][] {
            {"answersMatchWhatIsKept", (PeerTests.Case) FullDiskTests::answersMatchWhatIsKept},
            {"aFullDiskIsToldAsSuch", (PeerTests.Case) FullDiskTests::aFullDiskIsToldAsSuch},
        };
    }

    static final String COULD_NOT_STORE = "The peer could not store the upload";

    static Path disk() {
        String named = System.getProperty("vireda.smallDisk");
        Check.isTrue(named != null, "the small disk is named (vireda.smallDisk)");
        return Path.of(named);
    }

    /** Fills the disk with one file until nothing more fits; the file. */
    static Path fill(Path disk) throws IOException {
        Path filler = disk.resolve("filler");
        byte[] chunk = new byte[64 * 1024];
        try (OutputStream out = Files.newOutputStream(filler)) {
            while (true) {
                out.write(chunk);
            }
        } catch (IOException full) {
            // the disk is full
        }
        return filler;
    }

    /** An upload's answer: stored ("1") or not, and the exercise's id when stored. */
    static String storedId(PeerFixture.Answer a) {
        return a.status().equals("1")
                ? Xml.attr(a.element("body", "uploadExerciseReply", "exercise"), "persistentManifestID")
                : null;
    }

    /**
     * Registrations and uploads (with and without a sound) while the disk is full and after it
     * was freed, then the uploads refused sent again: a registration answered as stored can sign
     * in and one refused cannot; the exercises kept are those answered as stored, once each, each
     * with its sound, and no sound is kept without its exercise.
     */
    static void answersMatchWhatIsKept() throws Exception {
        Path disk = disk();
        try (PeerFixture f = new PeerFixture(null, disk)) {
            f.register("ann_lee", "pw", "");
            f.login("ann_lee", "pw");
            byte[] sound = SoundRuleTests.wav(1, 1, 16000, 16, new byte[6000]);
            Map<String, Boolean> registered = new LinkedHashMap<>();
            Map<String, byte[]> refused = new LinkedHashMap<>();
            Set<String> answeredStored = new TreeSet<>();
            Path filler = null;
            for (String phase : new String[] {"full", "freed"}) {
                if (phase.equals("full")) {
                    filler = fill(disk);
                } else {
                    Files.delete(filler);
                }
                for (int i = 0; i < 4; i++) {
                    String name = phase + "_user_" + i;
                    PeerFixture.Answer registration = f.register(name, "pw", "");
                    registered.put(name, registration.status().equals("1"));
                    // -1 tells the learner the name is taken.
                    Check.isTrue(!registration.status().equals("-1"),
                            name + " refused as a name already taken: " + registration.text);
                    String doc = PeerFixture.exercise(phase + " " + i, "spa", "Ann", null);
                    byte[] itsSound = i % 2 == 0 ? sound : null;
                    String id = storedId(f.upload("ann_lee", doc, itsSound));
                    if (id != null) {
                        answeredStored.add(id);
                    } else {
                        refused.put(doc, itsSound);
                    }
                }
            }
            Check.isTrue(!refused.isEmpty(), "uploads refused while the disk was full");
            Check.isTrue(registered.containsValue(false), "registrations refused while the disk was full");
            // The learner sends again what was refused.
            for (Map.Entry<String, byte[]> r : refused.entrySet()) {
                PeerFixture.Answer again = f.upload("ann_lee", r.getKey(), r.getValue());
                Check.equal("1", again.status(), "sent again once there is room: " + again.text);
                answeredStored.add(storedId(again));
            }
            for (Map.Entry<String, Boolean> r : registered.entrySet()) {
                Check.equal(r.getValue(), f.login(r.getKey(), "pw").status().equals("1"),
                        r.getKey() + " signs in as its registration was answered");
            }
            Set<String> kept = new TreeSet<>();
            List<String> terms = new ArrayList<>();
            for (List<String> row : f.rows("SELECT pmid, term FROM exercises")) {
                kept.add(row.get(0));
                terms.add(row.get(1));
            }
            Check.equal(answeredStored, kept, "exercises kept");
            Check.equal(8, terms.size(), "each exercise once: " + terms);
            Path data = f.dir.resolve("data");
            Check.equal(PeerFixture.namedSounds(data), PeerFixture.mediaFiles(data), "sounds kept with their rows");
            Check.equal(4, PeerFixture.namedSounds(data).size(), "sounds kept");
        }
    }

    /**
     * An upload while the disk is full is refused as one the peer could not store, with or
     * without its sound; once there is room again the same upload is stored.
     */
    static void aFullDiskIsToldAsSuch() throws Exception {
        Path disk = disk();
        try (PeerFixture f = new PeerFixture(null, disk)) {
            f.register("ann_lee", "pw", "");
            f.login("ann_lee", "pw");
            byte[] sound = SoundRuleTests.wav(1, 1, 16000, 16, new byte[200_000]);
            // what, its sound
            Object[][] rows = {{"with its sound", sound}, {"without a sound", null}};
            for (Object[] r : rows) {
                String doc = PeerFixture.exercise("casa " + r[0], "spa", "Ann", null);
                Path filler = fill(disk);
                PeerFixture.Answer a = f.upload("ann_lee", doc, (byte[]) r[1]);
                Files.delete(filler);
                Check.equal("-1", a.status(), r[0] + ": refused " + a.text);
                Check.isTrue(a.code != 408, r[0] + ": not told it came too late");
                String why = a.at("body", "uploadExerciseReply", "error_description")
                        + a.at("body", "errorReply", "error_description");
                Check.equal(COULD_NOT_STORE, why, r[0] + ": why");
                Check.equal("1", f.upload("ann_lee", doc, (byte[]) r[1]).status(), r[0] + ": stored with room");
            }
            Check.equal(2, f.counts().get("exercises"), "exercises kept");
        }
    }
}
