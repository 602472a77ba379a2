package com.vireda.peer;

import java.io.IOException;
import java.net.InetAddress;
import java.nio.file.Files;
import java.nio.file.Path;
import java.sql.SQLException;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.Executor;
import java.util.concurrent.RejectedExecutionException;

import org.w3c.dom.Document;
import org.w3c.dom.Element;

import com.vireda.xml.Envelope;
import com.vireda.xml.Xml;

/** Reads one request message and answers it; bad input gets an error reply and changes nothing. */
public final class MessageHandler {
    private final AccountService accounts;
    private final ContentService content;
    private final Sessions sessions;
    private final RateLimit uploadsPerAccount;
    private final RateLimit uploadsPerAddress;

    public MessageHandler(AccountService accounts, ContentService content, Sessions sessions) {
        this(accounts, content, sessions, new PeerSettings());
    }

    public MessageHandler(AccountService accounts, ContentService content, Sessions sessions, PeerSettings settings) {
        this.accounts = accounts;
        this.content = content;
        this.sessions = sessions;
        uploadsPerAccount = new RateLimit(settings.uploadsPerAccount, settings.uploadWindowMillis, settings.clock);
        uploadsPerAddress = new RateLimit(settings.uploadsPerAddress, settings.uploadWindowMillis, settings.clock);
    }

    /** Counts an upload of a signed-in user; refused past the account's or the address's limit. */
    private void countUpload(SessionUser user, String address) throws Refusal {
        if (user == null) {
            return; // refused as not signed in
        }
        if (!uploadsPerAccount.allow(user.userId) || !uploadsPerAddress.allow(address == null ? "" : address)) {
            throw new Refusal(AccountService.TOO_MANY, "Too many uploads; please try again later");
        }
    }

    public static Reply badRequest(String description) {
        return new Reply(400, Envelope.error("error", "errorReply", "-1", description), null);
    }

    /**
     * Answers a message from the client at that address, whose limits are its address group's.
     * sound is a received sound file (only with uploadExercise); it is taken over on success
     * and deleted otherwise.
     */
    public Reply handle(String text, String sessionToken, Path sound, InetAddress from) {
        return handle(new Message(text), sessionToken, sound, AddressGroup.of(from));
    }

    /**
     * Answers a message as handle does: a search on one of the searching threads, in the order
     * searches came, anything else at once on the caller's thread.
     */
    public CompletableFuture<Reply> answer(String text, String sessionToken, InetAddress from, Executor searching) {
        String address = AddressGroup.of(from);
        Message message = new Message(text);
        if (!message.isSearch()) {
            return CompletableFuture.completedFuture(handle(message, sessionToken, null, address));
        }
        CompletableFuture<Reply> reply = new CompletableFuture<>();
        try {
            searching.execute(() -> {
                try {
                    reply.complete(handle(message, sessionToken, null, address));
                } finally {
                    reply.complete(couldNotHandle()); // nothing when answered already
                }
            });
        } catch (RejectedExecutionException e) {
            // the peer is stopping
            reply.complete(couldNotHandle());
        }
        return reply;
    }

    /** The answer to a request the peer failed on inside. */
    static Reply couldNotHandle() {
        return new Reply(500, Envelope.error("error", "errorReply", "-1", "The peer could not handle the request"),
                null);
    }

    static final String COULD_NOT_STORE = "The peer could not store the upload";
    /** The status of a registration the peer failed to store (a full disk, say). */
    static final String NOT_REGISTERED = "-7";

    /** The answer to an upload the peer could not keep (its disk is full, say). */
    static Reply couldNotStore() {
        return new Reply(500, Envelope.error("error", "errorReply", "-1", COULD_NOT_STORE), null);
    }

    /** A message's text, parsed once; whether the parse itself failed is kept for the answer. */
    private static final class Message {
        final Document doc;
        final boolean failed;

        Message(String text) {
            Document parsed = null;
            boolean failure = false;
            try {
                parsed = Xml.parse(text);
            } catch (RuntimeException | StackOverflowError | OutOfMemoryError e) {
                failure = true;
            }
            doc = parsed;
            failed = failure;
        }

        boolean isSearch() {
            if (doc == null || !doc.getDocumentElement().getNodeName().equals("message")) {
                return false;
            }
            String type = Xml.text(doc.getDocumentElement(), "header", "type");
            return type.equals("exerciseQuery") || type.equals("lessonQuery");
        }
    }

    private Reply handle(Message message, String sessionToken, Path sound, String address) {
        try {
            if (message.failed) {
                return couldNotHandle();
            }
            return dispatch(message.doc, sessionToken, sound, address);
        } catch (RuntimeException | StackOverflowError | OutOfMemoryError e) {
            // Every request is answered, whatever went wrong inside.
            return couldNotHandle();
        } finally {
            if (sound != null) {
                try {
                    Files.deleteIfExists(sound);
                } catch (IOException ignored) {
                    // a left-over temporary file is swept at the next start
                }
            }
        }
    }

    private Reply dispatch(Document doc, String sessionToken, Path sound, String address) {
        if (doc == null) {
            return badRequest("The message is not well-formed XML");
        }
        Element root = doc.getDocumentElement();
        if (!root.getNodeName().equals("message")) {
            return badRequest("The document is not a message");
        }
        String type = Xml.text(root, "header", "type");
        Element request = type.isEmpty() ? null : Xml.child(Xml.child(root, "body"), type);
        if (request == null) {
            return badRequest("The message body does not hold a request of its type");
        }
        if (sound != null && !type.equals("uploadExercise")) {
            return badRequest("Only an exercise upload carries a sound file");
        }
        SessionUser user = sessions.find(sessionToken);
        String replyType = type + "Reply";
        try {
            switch (type) {
            case "register":
                return accounts.register(request, address);
            case "login":
                return accounts.login(request, address, sessionToken);
            case "logout":
                sessions.close(sessionToken);
                // An empty session header clears the client's token.
                return new Reply(200, Envelope.reply(replyType, "1",
                        "<" + replyType + "><error_description/></" + replyType + ">"), "");
            case "passwordReminder":
                return accounts.passwordReminder(request, address);
            case "updateFluency":
                return accounts.updateFluency(request, user);
            case "feedback":
                return accounts.feedback(request, user, Xml.text(root, "header", "from"), address);
            case "exerciseQuery":
                return content.exerciseQuery(request);
            case "lessonQuery":
                return content.lessonQuery(request);
            case "uploadExercise":
                countUpload(user, address);
                UploadedSound.check(sound);
                return content.uploadExercise(manifest(request, "exercise"), user, sound);
            case "uploadLesson":
                countUpload(user, address);
                return content.uploadLesson(manifest(request, "lesson"), user);
            case "uploadTranslation":
                countUpload(user, address);
                return content.uploadTranslation(manifest(request, "translation"), user);
            case "downloadExercise":
                return content.downloadExercise(request);
            case "downloadLesson":
                return content.downloadLesson(request);
            case "downloadTranslation":
                return content.downloadTranslation(request);
            default:
                return badRequest("Unknown message type: " + type);
            }
        } catch (Refusal r) {
            return Reply.ok(refusal(type, replyType, r.status(), r.getMessage()));
        } catch (SQLException | IOException | RuntimeException | StackOverflowError e) {
            boolean upload = type.startsWith("upload") && !(e instanceof RuntimeException || e instanceof Error);
            // A registration's -1 says its name is taken.
            String status = type.equals("register") ? NOT_REGISTERED : "-1";
            return new Reply(500, refusal(type, replyType, status,
                    upload ? COULD_NOT_STORE : "The peer could not handle the request"), null);
        }
    }

    /** The manifest an upload carries as its request element's child. */
    private static Element manifest(Element request, String name) throws Refusal {
        Element manifest = Xml.child(request, name);
        if (manifest == null) {
            throw new Refusal("The upload holds no " + name);
        }
        return manifest;
    }

    /** Upload refusals are also given under uploadExerciseReply, where every upload's error is read. */
    private static String refusal(String type, String replyType, String status, String description) {
        String element = "<" + replyType + ">" + Xml.element("error_description", description) + "</" + replyType + ">";
        if (type.equals("uploadLesson") || type.equals("uploadTranslation")) {
            element += "<uploadExerciseReply>" + Xml.element("error_description", description)
                    + "</uploadExerciseReply>";
        }
        return Envelope.reply(replyType, status, element);
    }
}
