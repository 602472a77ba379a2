package com.vireda.xml;

/** Builds message texts: a declaration, then message/header/body. */
public final class Envelope {
    public static final String DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

    private Envelope() {
    }

    /** What closes every reply message, after its body's content. */
    public static final String REPLY_CLOSING = "</body></message>";

    /** A reply message; bodyContent is already XML. */
    public static String reply(String type, String status, String bodyContent) {
        String opening = replyOpening(type, status);
        return new StringBuilder(opening.length() + bodyContent.length() + REPLY_CLOSING.length()).append(opening)
                .append(bodyContent).append(REPLY_CLOSING).toString();
    }

    /** A reply message up to its body's content. */
    public static String replyOpening(String type, String status) {
        return DECLARATION + "<message><header>" + Xml.element("from", "peer") + Xml.element("to", "")
                + Xml.element("type", type) + Xml.element("status", status) + "</header><body>";
    }

    /** A reply whose body holds one element with an error description. */
    public static String error(String type, String replyElement, String status, String description) {
        return reply(type, status, "<" + replyElement + ">" + Xml.element("error_description", description)
                + "</" + replyElement + ">");
    }

    /** A request message with one body element holding text children. */
    public static String request(String type, String... namesAndValues) {
        StringBuilder body = new StringBuilder();
        body.append('<').append(type).append('>');
        for (int i = 0; i + 1 < namesAndValues.length; i += 2) {
            body.append(Xml.element(namesAndValues[i], namesAndValues[i + 1]));
        }
        body.append("</").append(type).append('>');
        return DECLARATION + "<message><header>" + Xml.element("from", "client") + Xml.element("to", "")
                + Xml.element("type", type) + "</header><body>" + body + "</body></message>";
    }
}
