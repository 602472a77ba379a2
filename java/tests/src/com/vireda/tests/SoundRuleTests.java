package com.vireda.tests;

import com.vireda.ViredaClientNetwork;
import com.vireda.sound.WavRule;
import com.vireda.xml.Xml;
import java.io.ByteArrayOutputStream;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import org.w3c.dom.Element;

/** The sound rule of the client and the peer, tried on the cases the player's tests read too. */
final class SoundRuleTests {
    private SoundRuleTests() {
    }

    static byte[] chunk(String id, byte[] body, long size) {
        ByteBuffer b = ByteBuffer.allocate(8 + body.length + (body.length & 1)).order(ByteOrder.LITTLE_ENDIAN);
        b.put(id.getBytes(StandardCharsets.US_ASCII)).putInt((int) size).put(body);
        return b.array();
    }

    static byte[] chunk(String id, byte[] body) {
        return chunk(id, body, body.length);
    }

    static byte[] format(int tag, int channels, int rate, int bits, int blockAlign) {
        return ByteBuffer.allocate(16).order(ByteOrder.LITTLE_ENDIAN).putShort((short) tag).putShort((short) channels)
                .putInt(rate).putInt(rate * blockAlign).putShort((short) blockAlign).putShort((short) bits).array();
    }

    static byte[] format(int tag, int channels, int rate, int bits) {
        return format(tag, channels, rate, bits, channels * bits / 8);
    }

    static byte[] extensible(int subTag, int channels, int rate, int bits) {
        ByteBuffer b = ByteBuffer.allocate(40).order(ByteOrder.LITTLE_ENDIAN);
        b.put(format(0xFFFE, channels, rate, bits)).putShort((short) 22).putShort((short) bits).putInt(4)
                .putShort((short) subTag);
        b.put(new byte[] {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, (byte) 0x80, 0x00, 0x00, (byte) 0xAA, 0x00, 0x38,
            (byte) 0x9B, 0x71});
        return b.array();
    }

    static byte[] riff(byte[]... chunks) {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        int length = 4;
        for (byte[] c : chunks) {
            length += c.length;
        }
        ByteBuffer head = ByteBuffer.allocate(12).order(ByteOrder.LITTLE_ENDIAN);
        head.put("RIFF".getBytes(StandardCharsets.US_ASCII)).putInt(length).put("WAVE".getBytes(StandardCharsets.US_ASCII));
        out.writeBytes(head.array());
        for (byte[] c : chunks) {
            out.writeBytes(c);
        }
        return out.toByteArray();
    }

    static byte[] wav(int tag, int channels, int rate, int bits, byte[] samples) {
        return riff(chunk("fmt ", format(tag, channels, rate, bits)), chunk("data", samples));
    }

    static byte[] bytes(String s) {
        return s.getBytes(StandardCharsets.ISO_8859_1);
    }

    /** A number of the case table: decimal or 0x hexadecimal. */
    private static long number(String text) {
        return text.startsWith("0x") ? Long.parseLong(text.substring(2), 16) : Long.parseLong(text);
    }

    /** A chunk body of the case table: hex digits, N*HH, or "-". */
    private static byte[] body(String text) {
        if (text.equals("-")) {
            return new byte[0];
        }
        int star = text.indexOf('*');
        if (star >= 0) {
            byte[] b = new byte[Integer.parseInt(text.substring(0, star))];
            java.util.Arrays.fill(b, (byte) Integer.parseInt(text.substring(star + 1), 16));
            return b;
        }
        byte[] b = new byte[text.length() / 2];
        for (int i = 0; i < b.length; i++) {
            b[i] = (byte) Integer.parseInt(text.substring(2 * i, 2 * i + 2), 16);
        }
        return b;
    }

    /** The bytes of a raw part: "\xHH" one byte, any other character as it stands. */
    private static byte[] raw(String text) {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        for (int i = 0; i < text.length(); i++) {
            if (text.startsWith("\\x", i)) {
                out.write(Integer.parseInt(text.substring(i + 2, i + 4), 16));
                i += 3;
            } else {
                out.write(text.charAt(i));
            }
        }
        return out.toByteArray();
    }

    /** The file one line of the case table describes. */
    private static byte[] file(String parts) {
        ByteArrayOutputStream chunks = new ByteArrayOutputStream();
        byte[] raw = null;
        long length = -1;
        for (String part : parts.split(";")) {
            String[] w = part.trim().split(" +", 2);
            String[] a = w.length > 1 ? w[1].split(" +") : new String[0];
            switch (w[0]) {
            case "raw":
                raw = raw(w.length > 1 ? w[1] : "");
                break;
            case "length":
                length = number(a[0]);
                break;
            case "fmt":
                chunks.writeBytes(chunk("fmt ", format((int) number(a[0]), (int) number(a[1]), (int) number(a[2]),
                        (int) number(a[3]), a.length > 4 ? (int) number(a[4])
                                : (int) (number(a[1]) * number(a[3]) / 8))));
                break;
            case "ext":
                chunks.writeBytes(chunk("fmt ", extensible((int) number(a[0]), (int) number(a[1]), (int) number(a[2]),
                        (int) number(a[3]))));
                break;
            case "chunk":
                byte[] b = body(a[1]);
                chunks.writeBytes(chunk(a[0].replace('_', ' '), b, a.length > 2 ? number(a[2]) : b.length));
                break;
            default:
                throw new IllegalArgumentException("a part the case table does not know: " + part);
            }
        }
        byte[] made = raw != null ? raw : riff(chunks.toByteArray());
        return length < 0 ? made : java.util.Arrays.copyOf(made, Math.toIntExact(length));
    }

    /**
     * The shared table of sound cases (its path the system property "vireda.soundRuleCases"):
     * name, file, why it is refused (null: it plays).
     */
    static List<Object[]> cases() throws java.io.IOException {
        String table = System.getProperty("vireda.soundRuleCases");
        Check.isTrue(table != null, "the case table is named");
        List<Object[]> cases = new ArrayList<>();
        for (String line : Files.readAllLines(Path.of(table), StandardCharsets.UTF_8)) {
            if (line.isBlank() || line.startsWith("#")) {
                continue;
            }
            String[] f = line.split("\\|", -1);
            Check.equal(3, f.length, "a case of three fields: " + line);
            cases.add(new Object[] {f[0].trim(), file(f[1]), f[2].trim().isEmpty() ? null : f[2].trim()});
        }
        Check.isTrue(cases.size() >= 40, "cases read: " + cases.size());
        return cases;
    }

    /** Each case of the shared table is kept or refused with its reason, as a file and as bytes. */
    static void rulesMatchThePlayer() throws Exception {
        Path dir = Files.createTempDirectory("vireda-sound");
        try {
            Path file = dir.resolve("a.wav");
            for (Object[] r : cases()) {
                byte[] bytes = (byte[]) r[1];
                Files.write(file, bytes);
                Check.equal(r[2], WavRule.refusal(file), r[0] + " (file)");
                Check.equal(r[2], WavRule.refusal(bytes, bytes.length), r[0] + " (bytes)");
            }
            Check.equal("it is not a readable file", WavRule.refusal(dir), "a folder");
            Check.equal("it is not a readable file", WavRule.refusal(dir.resolve("missing.wav")), "no file");
        } finally {
            PeerFixture.deleteTree(dir);
        }
    }

    /** The peer keeps a sound that plays and refuses every other upload, saying why. */
    static void peerKeepsOnlySounds() throws Exception {
        Path dir = Files.createTempDirectory("vireda-client");
        try {
            ViredaClientNetwork c = ClientTests.startIn(dir, null, 1);
            c.sendMessage(PeerFixture.message("register", "<general><username>ann_lee</username><password>pw</password>"
                    + "</general>"));
            Element login = ClientTests.reply(c.sendMessage(PeerFixture.message("login",
                    "<username>ann_lee</username><password>pw</password>")));
            Check.equal("1", Xml.text(login, "header", "status"), "login");
            byte[] random = new byte[4096];
            new java.util.Random(7).nextBytes(random);
            Object[][] uploads = {
                {"a sound", wav(1, 1, 16000, 24, new byte[300]), null},
                {"a program", bytes("MZ\u0090\u0000\u0003\u0000\u0000\u0000\u0004\u0000program"), "it is not a WAV sound"},
                {"random bytes", random, "it is not a WAV sound"},
                {"RIFF/WAVE and junk", bytes("RIFF\u0028\u0000\u0000\u0000WAVEthis is no sound at all, really"),
                    "it has no format chunk"},
            };
            for (Object[] u : uploads) {
                Files.write(dir.resolve("Content/up.wav"), (byte[]) u[1]);
                int up = c.upload(PeerFixture.message("uploadExercise", PeerFixture.exercise("perro", "spa", "Ann",
                        null)), new String[] {"up.wav"});
                Check.isTrue(ClientTests.waitFor(() -> c.isUploadXMLDone(up), 1), u[0] + ": upload done");
                Element reply = ClientTests.reply(c.getUploadReply(up));
                String why = Xml.text(reply, "body", "uploadExerciseReply", "error_description");
                Check.equal(u[2] == null ? "1" : "-1", Xml.text(reply, "header", "status"), u[0] + ": status");
                Check.equal(u[2] == null ? "" : "The sound is refused: " + u[2], why, (String) u[0]);
            }
            // Nothing of the refused ones stays in the peer's media folder: one sound was kept.
            try (java.util.stream.Stream<Path> media = Files.list(dir.resolve("PeerData").resolve("media"))) {
                Check.equal(1L, media.filter(p -> !p.getFileName().toString().startsWith(".")).count(), "kept sounds");
            }
        } finally {
            PeerFixture.deleteTree(dir);
        }
    }
}
