/*
 * Builds exercise, lesson and translation objects from path maps of the peer's XML, and reads
 * translation-download replies. Exercises are filled from fixed paths, with language and country
 * ids turned into names through the lookup; found exercises also gain a field for each kvp whose
 * type is known. A translation download is read in two stages. readTranslations parses the text
 * and applies the row and length limits without touching the lookup, so it can run on another
 * thread. The second translations overload then builds the objects and pairs each translation with
 * one exercise. The overload that takes the text runs both stages in sequence.
 */
#include "ManifestReader.h"

#include "ContentGate.h"
#include "NetworkLog.h"
#include "PeerReply.h"
#include "ZoDbHelper.h"

#include <algorithm>

namespace {

// Children of a reply element: under "body.<reply>" when the map holds the
// whole message, else the map is the element itself.
QHash<QString, QString> replyElement(const XmlPathMap& map, const QString& prefix)
{
    // If the map has nothing under prefix it is used whole, so a map of the whole message and a
    // map of the bare element are read alike.
    const QHash<QString, QString> below = map.subtree(prefix);
    return below.isEmpty() ? map.entries() : below;
}

} // namespace

// Found exercises and downloaded translations name the voice at different paths, which are passed
// to exercise as voicePath.
const QString ManifestReader::FoundVoicePath = QStringLiteral("media.manifest.suppliedbyusername");
const QString ManifestReader::TranslationVoicePath = QStringLiteral("media.media_manifest.voice");

ZoExercise ManifestReader::exercise(const XmlPathMap& map, const ZoDbHelper& lookup, const QString& voicePath)
{
    auto v = [&](const char* path) { return map.valueOf(QLatin1String(path)); };
    // The fluency level stays an id, while language and country become names. Only the voice path
    // varies, so one builder serves both found exercises and translation downloads.
    return ZoExercise(QStringLiteral("0"), v("manifest.persistentmanifestid"), v("term.textual_manifest.manifestvalue"),
                      lookup.languageName(v("term.textual_manifest.langid")),
                      v("media.media_manifest.localedescriptor"), QStringLiteral("Content"),
                      v("media.media_manifest.mediamanifestfilename"),
                      lookup.countryName(v("media.media_manifest.countryid")), v("media.media_manifest.fluencylevelid"),
                      v("media.media_manifest.stateprov"), v("media.media_manifest.locality"), map.valueOf(voicePath),
                      QStringLiteral("0"), v("term.manifest.persistentmanifestid"), QStringLiteral("0"),
                      v("media.manifest.persistentmanifestid"), QString(), v("manifest.suppliedbyusername"),
                      v("manifest.suppliedbyuserid"), v("media.manifest.suppliedbyuserid"));
}

ZoExercise ManifestReader::exerciseWithFields(const XmlPathMap& map, const ZoDbHelper& lookup)
{
    qCDebug(lcNetwork).noquote() << "Voice is " + map.valueOf(FoundVoicePath);
    ZoExercise found = exercise(map, lookup, FoundVoicePath);
    // Each kvp carries its tag in the kvpTypeID attribute.
    const QString typePath = QStringLiteral("kvps.kvp.kvptypeid");
    // numberedPath(path, j, count) addresses the j-th kvp, so the type, value and language read
    // for one field all come from the same kvp.
    const int count = map.occurrences(typePath);
    qCDebug(lcNetwork).noquote() << QStringLiteral("Num kvps is %1").arg(count);
    for (int j = 0; j < count; ++j) {
        auto at = [&](const QString& path) { return map.valueOf(XmlPathMap::numberedPath(path, j, count)); };
        const QString tag = lookup.tagName(at(typePath));
        // A type the tag table does not name is logged and skipped, so the exercise can end up
        // with fewer fields than count.
        if (tag.isEmpty()) {
            qCDebug(lcNetwork).noquote() << "unknown kvp type " + at(typePath);
            continue;
        }
        found.addField(tag, {{QStringLiteral("Value"), at(QStringLiteral("kvps.kvp.kvpvalue"))},
                             {QStringLiteral("Language"), lookup.languageName(at(QStringLiteral("kvps.kvp.langid")))}});
    }
    return found;
}

ZoLesson ManifestReader::lesson(const XmlPathMap& map)
{
    const QHash<QString, QString> table = replyElement(map, QStringLiteral("body.uploadlesson.lesson"));
    // The lesson claims its number of members: it must be the number it holds.
    const QString member = QStringLiteral("exercises.exercise.persistentmanifestid");
    // A single member is stored without a suffix, and several as member#0, member#1 and so on.
    // Counting stops at the first gap or at MaxLessonMembers + 1, so an oversized list is not
    // walked to its end.
    int held = 0;
    if (table.contains(member))
        held = 1;
    else
        while (held <= ContentGate::MaxLessonMembers && table.contains(member + QStringLiteral("#%1").arg(held)))
            ++held;
    bool isNumber = false;
    // A missing numchildren reads as "0", which accepts a lesson holding no members; text that is
    // not a number refuses the lesson. For example, entries #0 to #2 with numchildren "3" are
    // accepted.
    const int claimed = table.value(QStringLiteral("numchildren"), QStringLiteral("0")).toInt(&isNumber);
    if (!isNumber || claimed != held || held > ContentGate::MaxLessonMembers) {
        qCDebug(lcNetwork).noquote() << QStringLiteral("refused lesson: it claims %1 exercises and holds %2")
                                            .arg(table.value(QStringLiteral("numchildren")))
                                            .arg(held);
        // The blank lesson is what callers receive on refusal.
        return ZoLesson();
    }
    return ZoLesson(table, true);
}

ZoTranslation ManifestReader::translation(const XmlPathMap& map)
{
    return ZoTranslation(replyElement(map, QStringLiteral("body.translation")));
}

QString ManifestReader::translations(const QString& xml, const ZoDbHelper& lookup, QList<ZoTranslation>* translations,
                                     QList<ZoExercise>* exercises)
{
    return ManifestReader::translations(readTranslations(xml), lookup, translations, exercises);
}

ManifestReader::TranslationReply ManifestReader::readTranslations(const QString& xml)
{
    TranslationReply read;
    const PeerReply reply(xml);
    if (!reply.isRead()) {
        // "setContent failed" is the result both for unreadable text and, further down, for any
        // limit that is passed.
        read.result = QStringLiteral("setContent failed");
        return read;
    }
    if (reply.firstText({QStringLiteral("header"), QStringLiteral("status")}) == QLatin1String("-1")) {
        // The description is taken from the first error_description under any child of body.
        qCDebug(lcNetwork).noquote() << reply.firstText(
            {QStringLiteral("body"), QStringLiteral("*"), QStringLiteral("error_description")});
        read.result = QStringLiteral("ExerciseHasNoTranslations");
        return read;
    }
    const QStringList replyPath{QStringLiteral("body"), QStringLiteral("downloadTranslation")};
    const QList<QDomElement> exerciseElements = reply.elements(replyPath, QStringLiteral("exercise"));
    const QList<QDomElement> translationElements = reply.elements(replyPath, QStringLiteral("translation"));
    // The row limit is checked before any element is mapped, so an oversized reply is refused
    // without building its maps.
    if (exerciseElements.size() > ContentGate::MaxResultRows
        || translationElements.size() > ContentGate::MaxResultRows) {
        qCDebug(lcNetwork).noquote() << QStringLiteral("refused translations: %1 exercises, %2 translations")
                                            .arg(exerciseElements.size())
                                            .arg(translationElements.size());
        read.result = QStringLiteral("setContent failed");
        return read;
    }
    for (const QDomElement& element : exerciseElements)
        read.exercises.append(PeerReply::mapOf(element));
    for (const QDomElement& element : translationElements)
        read.translations.append(PeerReply::mapOf(element).entries());
    // Its texts become fields of the downloaded exercise: none may be longer
    // than a term, or nothing of the reply is used.
    const auto tooLong = [](const QHash<QString, QString>& entries) {
        return std::any_of(entries.cbegin(), entries.cend(),
                           [](const QString& text) { return text.size() > ContentGate::MaxTermLength; });
    };
    const bool refused = std::any_of(read.exercises.cbegin(), read.exercises.cend(),
                                     [&tooLong](const XmlPathMap& map) { return tooLong(map.entries()); })
                         || std::any_of(read.translations.cbegin(), read.translations.cend(), tooLong);
    if (refused) {
        qCDebug(lcNetwork).noquote()
            << QStringLiteral("refused translations: a text longer than %1 characters").arg(ContentGate::MaxTermLength);
        // A fresh reply is returned so that none of the rows already read leave with the refusal.
        return TranslationReply{QStringLiteral("setContent failed"), {}, {}};
    }
    read.result = QStringLiteral("OK");
    return read;
}

QString ManifestReader::translations(const TranslationReply& reply, const ZoDbHelper& lookup,
                                     QList<ZoTranslation>* translations, QList<ZoExercise>* exercises)
{
    if (reply.result != QLatin1String("OK"))
        return reply.result;
    QList<ZoExercise> foundExercises;
    // The reply's exercises by persistent id, each id's in document order.
    QHash<QString, QList<qsizetype>> byId;
    for (const XmlPathMap& map : reply.exercises) {
        foundExercises.append(exercise(map, lookup, TranslationVoicePath));
        const QString id = foundExercises.last().pId();
        // An exercise with an empty id is never indexed, so no translation can match it.
        if (!id.isEmpty())
            byId[id].append(foundExercises.size() - 1);
    }
    qCDebug(lcNetwork).noquote() << QStringLiteral("returnExerciseList size is %1").arg(foundExercises.size());
    // A translation goes out with the first exercise of the reply it names, each
    // exercise at most once; a translation naming none of them is dropped. The
    // exercises of an id are taken in order, so each id keeps where it stands.
    QHash<QString, qsizetype> nextOfId;
    for (const QHash<QString, QString>& entries : reply.translations) {
        const ZoTranslation found(entries);
        qsizetype match = -1;
        QString matchedId;
        for (const QString& id : found.persistentExerciseIds()) {
            const auto indices = byId.constFind(id);
            if (id.isEmpty() || indices == byId.constEnd())
                continue;
            const qsizetype next = nextOfId.value(id, 0);
            // With exercise ids A, B, A, byId holds A→[0,2] and B→[1]. A translation naming B and
            // A takes index 0, the earliest candidate, through A. A second translation naming A
            // takes index 2, and a third naming only A is dropped because A's two exercises are
            // used up.
            if (next < indices->size() && (match < 0 || indices->at(next) < match)) {
                match = indices->at(next);
                matchedId = id;
            }
        }
        if (match < 0) {
            qCDebug(lcNetwork).noquote() << "translation " + found.pId() + " names no exercise of the reply";
            continue;
        }
        nextOfId[matchedId] = nextOfId.value(matchedId, 0) + 1;
        // Exercises and translations are appended in step, so when both lists are given, the same
        // index pairs a translation with its exercise.
        if (exercises)
            exercises->append(foundExercises.at(match));
        if (translations) {
            translations->append(found);
            // The copy keeps who made the translation.
            translations->last().setUserId(found.userId());
        }
    }
    return reply.result;
}
