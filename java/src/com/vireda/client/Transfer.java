package com.vireda.client;

/** One upload or download, polled by handle. */
public final class Transfer {
    public enum Kind { UPLOAD, EXERCISE, LESSON }

    public final int handle;
    public final Kind kind;
    /** The status of a transfer refused for its content (a sound or reply past its limit, a bad name). */
    public static final int REFUSED = -2;
    /** The status of a transfer whose sound could not be written here because the disk is full. */
    public static final int DISK_FULL = -3;
    /** The status of a transfer whose sound could not be written here for another reason. */
    public static final int NOT_WRITTEN = -4;

    /** 0 to 100 while running and when done; -1 when it failed or was cancelled, REFUSED, DISK_FULL, NOT_WRITTEN. */
    private volatile int status;
    /** Why the transfer was refused or not written, in English; null otherwise. */
    private volatile String reason;
    /** Run once when the transfer is cancelled: stops its connection and removes its partial file. */
    private Runnable onCancel;
    private volatile boolean done;
    private volatile boolean cancelled;
    /** The peer's reply: the upload reply, or the downloaded document. */
    private volatile String reply;
    private volatile String translations;

    Transfer(int handle, Kind kind) {
        this.handle = handle;
        this.kind = kind;
    }

    public int status() {
        return status;
    }

    public boolean done() {
        return done;
    }

    public boolean cancelled() {
        return cancelled;
    }

    public String reply() {
        return reply;
    }

    public String translations() {
        return translations;
    }

    public String reason() {
        return reason;
    }

    public void progress(int value) {
        if (status >= 0 && !done) {
            status = Math.max(0, Math.min(99, value));
        }
    }

    public void setReply(String text) {
        reply = text;
    }

    public void setTranslations(String text) {
        translations = text;
    }

    public void finish() {
        if (cancelled) {
            fail();
            return;
        }
        status = 100;
        done = true;
    }

    /** Ends the transfer as failed unless it ended already for a reason of its own. */
    public void fail() {
        if (status >= 0) {
            status = -1;
        }
    }

    /** Ends the transfer for its content, saying why; the document got so far stays readable. */
    public void refuse(String why) {
        reason = why;
        status = REFUSED;
    }

    /** Ends the transfer because what arrived could not be written here, saying why. */
    public void notWritten(boolean diskFull, String why) {
        reason = why;
        status = diskFull ? DISK_FULL : NOT_WRITTEN;
    }

    public void cancel() {
        Runnable stop;
        synchronized (this) {
            cancelled = true;
            if (!done) {
                status = -1;
            }
            stop = onCancel;
            onCancel = null;
        }
        if (stop != null) {
            stop.run();
        }
    }

    /**
     * Sets what cancel runs (null: nothing); runs it at once when the transfer
     * is cancelled already. False in that case.
     */
    public boolean whenCancelled(Runnable stop) {
        synchronized (this) {
            if (!cancelled) {
                onCancel = stop;
                return true;
            }
        }
        if (stop != null) {
            stop.run();
        }
        return false;
    }
}
