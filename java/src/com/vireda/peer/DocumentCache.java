package com.vireda.peer;

import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.atomic.AtomicLong;

/**
 * Documents read lately, by id, in two generations of up to a number of bytes each:
 * when the newer one is full it becomes the older and the older is dropped; a document
 * found in the older one moves to the newer. Only for documents that never change.
 */
final class DocumentCache {
    private final long generationBytes;
    private volatile ConcurrentHashMap<String, byte[]> newer = new ConcurrentHashMap<>();
    private volatile ConcurrentHashMap<String, byte[]> older = new ConcurrentHashMap<>();
    private final AtomicLong newerBytes = new AtomicLong();

    DocumentCache(long generationBytes) {
        this.generationBytes = generationBytes;
    }

    /** The document, or null when it was not read lately. */
    byte[] get(String id) {
        byte[] doc = newer.get(id);
        if (doc == null) {
            doc = older.get(id);
            if (doc != null) {
                put(id, doc);
            }
        }
        return doc;
    }

    void put(String id, byte[] doc) {
        if (doc.length > generationBytes || newer.putIfAbsent(id, doc) != null) {
            return;
        }
        if (newerBytes.addAndGet(doc.length) > generationBytes) {
            synchronized (this) {
                if (newerBytes.get() > generationBytes) {
                    older = newer;
                    newer = new ConcurrentHashMap<>();
                    newerBytes.set(0);
                }
            }
        }
    }
}
