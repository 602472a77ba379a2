/*
 * Turns the peer's parsed answer to an upload into the flat string table that callers hand back.
 * manifest() handles lesson and translation uploads, and exercise() handles exercise uploads. Each
 * first asks accepted() whether the status is exactly "1". If it is, the persistent ids are read
 * through idAt(). If not, refused() builds an "Error" entry from the peer's error text. error(),
 * invalidKind() and timedOut() build tables without any reply, and no state is kept between calls.
 */
#include "UploadReply.h"

#include "NetworkLog.h"
#include "PeerReply.h"

namespace {

// The reply element of exercise uploads; manifest() also falls back to it when its own reply
// element holds no error text.
const QString kExerciseReply = QStringLiteral("uploadExerciseReply");

// Logs the reply's whole path dump at debug level before judging it, so a refused upload can still
// be inspected.
bool accepted(const PeerReply& reply)
{
    qCDebug(lcNetwork).noquote() << "Reply:\n" + reply.paths().dump() + "\n";
    // Only the exact text "1" is accepted, so "0", "-5" and an empty status all count as refused.
    return reply.status() == QLatin1String("1");
}

// Builds a dotted path: for example, replyName "uploadLessonReply" and element "lesson" read
// "body.uploadLessonReply.lesson.persistentmanifestid".
QString idAt(const PeerReply& reply, const QString& replyName, const QString& element)
{
    return reply.valueOf(QStringLiteral("body.") + replyName + QLatin1Char('.') + element
                         + QStringLiteral(".persistentmanifestid"));
}

} // namespace

const QString UploadReply::LessonKind = QStringLiteral("uploadLesson");
const QString UploadReply::TranslationKind = QStringLiteral("uploadTranslation");
const QString UploadReply::ExerciseKind = QStringLiteral("uploadExercise");
const QString UploadReply::NotSignedInStatus = QStringLiteral("-5");

QString UploadReply::bridgeKind(const QString& kind)
{
    if (kind == LessonKind)
        return QStringLiteral("lesson");
    if (kind == TranslationKind)
        return QStringLiteral("translation");
    // The exercise kind and any unknown kind get an empty name.
    return QString();
}

QHash<QString, QString> UploadReply::manifest(const PeerReply& reply, const QString& kind)
{
    // For example, "uploadTranslation" becomes "uploadTranslationReply", the element under which
    // both the id and the error text are looked up.
    const QString replyName = kind + QStringLiteral("Reply");
    if (accepted(reply))
        return {{QStringLiteral("PId"), idAt(reply, replyName, bridgeKind(kind))}};
    // The peer names the error under the reply of its kind or, as it long did, of an exercise.
    QString text = reply.errorDescription(replyName);
    if (text.isEmpty())
        text = reply.errorDescription(kExerciseReply);
    return refused(reply, text);
}

QHash<QString, QString> UploadReply::exercise(const PeerReply& reply, bool withSound)
{
    if (!accepted(reply))
        return refused(reply, reply.errorDescription(kExerciseReply));
    QHash<QString, QString> result{{QStringLiteral("PId"), idAt(reply, kExerciseReply, QStringLiteral("exercise"))},
                                   {QStringLiteral("PersistentTermId"),
                                    idAt(reply, kExerciseReply, QStringLiteral("term"))}};
    // The media id is read only when a sound was uploaded; otherwise the result holds two keys.
    if (withSound)
        result.insert(QStringLiteral("PersistentMediaId"), idAt(reply, kExerciseReply, QStringLiteral("media")));
    return result;
}

QHash<QString, QString> UploadReply::invalidKind(const QString& kind)
{
    return error(QStringLiteral("Invalid manifest type given: ") + kind);
}

QHash<QString, QString> UploadReply::error(const QString& text)
{
    return {{QStringLiteral("Error"), text}};
}

QHash<QString, QString> UploadReply::refused(const PeerReply& reply, const QString& text)
{
    QHash<QString, QString> result = error(text);
    // The session flag is added only for the exact status "-5"; any other refusal carries "Error"
    // alone.
    if (reply.status() == NotSignedInStatus)
        result.insert(QStringLiteral("sessionEnded"), QStringLiteral("yes"));
    return result;
}

QHash<QString, QString> UploadReply::timedOut()
{
    // Carries no "Error" key, so callers can tell a timeout apart from a refusal.
    return {{QStringLiteral("timedOut"), QStringLiteral("yes")}};
}
