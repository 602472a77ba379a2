package com.vireda.peer;

import java.nio.charset.StandardCharsets;

/** A reply text with its HTTP status and, after a sign-in, the session to hand out. */
public final class Reply {
    public final int httpStatus;
    /** The session token to send back: null sends none, empty clears the client's. */
    public final String session;
    private final String text;
    private final byte[] utf8;

    public Reply(int httpStatus, String text, String session) {
        this.httpStatus = httpStatus;
        this.text = text;
        this.utf8 = null;
        this.session = session;
    }

    private Reply(byte[] utf8) {
        this.httpStatus = 200;
        this.text = null;
        this.utf8 = utf8;
        this.session = null;
    }

    public static Reply ok(String text) {
        return new Reply(200, text, null);
    }

    /** A reply already written as UTF-8, sent as it is; the array is not copied. */
    static Reply ok(byte[] utf8) {
        return new Reply(utf8);
    }

    public String text() {
        return text != null ? text : new String(utf8, StandardCharsets.UTF_8);
    }

    /** The text as UTF-8, as it is sent. */
    byte[] bytes() {
        return utf8 != null ? utf8 : text.getBytes(StandardCharsets.UTF_8);
    }
}
