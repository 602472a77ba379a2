/*
 * Checks documents a peer sends and writes exercises and lessons through an IDbManager, with the
 * ZoDbHelper member answering lookups by persistent id and turning codes into names. The static
 * checks are used in order on an arriving document: glance reads it as a stream, exerciseElement
 * parses it, and refusalOf, persistentIdOf and termOf inspect the parsed element, while
 * soundRefusal looks at the sound file on disk. Exercise writes go through prepare first;
 * StoreWriteError is cleared before a write and read after it, so the cause it reports belongs to
 * that write. With a null store, storeExercise, storeLesson and takeStoredCopy store or find
 * nothing.
 */
#include "DownloadStore.h"

#include "BoundedXml.h"
#include "ContentGate.h"
#include "IDbBackground.h"
#include "IDbManager.h"
#include "StoreWriteError.h"
#include "WavReader.h"
#include "XmlPathMap.h"
#include "ZoExercise.h"
#include "ZoLesson.h"
#include "ZoTranslation.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

#include <memory>

namespace {

// Attribute names are compared without regard to case; an element without attributes gives false.
bool hasAttributeNamed(const QDomElement& element, const QString& name)
{
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        if (attributes.item(i).nodeName().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

DownloadStore::DownloadStore(IDbManager* store)
    : mStore(store)
{
}

// Counts from index 0 up to the first null id, so ids at 0 and 1 and none at 2 give 2; an empty
// but non-null id still counts as a member.
int DownloadStore::memberCount(const ZoLesson& lesson)
{
    int n = 0;
    while (!lesson.persistentExerciseId(n).isNull())
        ++n;
    return n;
}

// The count is checked first, so the self-reference scan only runs over at most MaxLessonMembers
// ids; a member whose persistent id equals the lesson's own gives ListsItself.
DownloadFailure DownloadStore::refusalOfLesson(const ZoLesson& lesson)
{
    const int n = memberCount(lesson);
    if (n > ContentGate::MaxLessonMembers)
        return DownloadFailure::TooManyMembers;
    for (int i = 0; i < n; ++i) {
        if (lesson.persistentExerciseId(i) == lesson.pId())
            return DownloadFailure::ListsItself;
    }
    return DownloadFailure::None;
}

// Each level must have exactly one child of its name: one media, one media_manifest in it and one
// mediaManifestFileName in that; zero or two at any level leave an empty list and end in
// NotOneSound.
DownloadFailure DownloadStore::refusalOf(const QDomElement& exercise, QString* mediaName)
{
    const QString fileNameTag = QStringLiteral("mediaManifestFileName");
    const QList<QDomElement> media = XmlPathMap::childrenNamed(exercise, QStringLiteral("media"));
    const QList<QDomElement> manifests = media.size() == 1 ? XmlPathMap::childrenNamed(media.first(),
                                                                                       QStringLiteral("media_manifest"))
                                                           : QList<QDomElement>();
    const QList<QDomElement> names = manifests.size() == 1 ? XmlPathMap::childrenNamed(manifests.first(), fileNameTag)
                                                           : QList<QDomElement>();
    // The manifest may not also carry a mediaManifestFileName attribute (any case), and the name
    // element may hold no child element, so the name can come from element text only.
    if (names.size() != 1 || hasAttributeNamed(manifests.first(), fileNameTag)
        || !names.first().firstChildElement().isNull())
        return DownloadFailure::NotOneSound;
    const QString name = names.first().text().trimmed();
    if (!ContentGate::isPlainFileName(name))
        return DownloadFailure::SoundNameNotPlain;
    // Fields are kvp elements summed over every kvps child: kvps holding 3 and 4 kvp give 7,
    // compared with MaxFieldsPerExercise.
    int fields = 0;
    for (const QDomElement& kvps : XmlPathMap::childrenNamed(exercise, QStringLiteral("kvps")))
        fields += int(XmlPathMap::childrenNamed(kvps, QStringLiteral("kvp")).size());
    if (fields > ContentGate::MaxFieldsPerExercise)
        return DownloadFailure::TooManyFields;
    // The name is written only when every check passed, so a refused element leaves the caller's
    // string as it was.
    if (mediaName)
        *mediaName = name;
    return DownloadFailure::None;
}

DownloadFailure DownloadStore::glance(const QString& text, QString* mediaName)
{
    // The open elements from the exercise down (the first element named
    // "exercise", as exerciseElement finds it); empty before it.
    QStringList open;
    const QStringList kvp{QStringLiteral("kvps"), QStringLiteral("kvp")};
    const QStringList name{QStringLiteral("media"), QStringLiteral("media_manifest"),
                           QStringLiteral("mediaManifestFileName")};
    // True only when the open path exactly matches the exercise followed by below, ignoring case:
    // for kvp the list must be exercise, kvps, kvp (size 3 = 2 + 1); a kvp nested deeper is not
    // counted.
    auto at = [&open](const QStringList& below) {
        if (open.size() != below.size() + 1)
            return false;
        for (qsizetype i = 0; i < below.size(); ++i) {
            if (open.at(i + 1).compare(below.at(i), Qt::CaseInsensitive) != 0)
                return false;
        }
        return true;
    };
    int fields = 0;
    bool named = false;
    QString nameText;
    auto visit = [&](const QXmlStreamReader& reader) {
        switch (reader.tokenType()) {
        case QXmlStreamReader::StartElement:
            // Elements before the exercise are skipped; this match is exact and case-sensitive,
            // while everything below it is compared without case.
            if (open.isEmpty() && reader.qualifiedName() != QLatin1String("exercise"))
                return true;
            open.append(reader.qualifiedName().toString());
            // The visitor turns false on the kvp that passes the limit, leaving fields above
            // MaxFieldsPerExercise, which the final return reports as TooManyFields.
            if (at(kvp))
                return ++fields <= ContentGate::MaxFieldsPerExercise;
            return true;
        case QXmlStreamReader::Characters:
            // Text is gathered only inside the first mediaManifestFileName under
            // exercise/media/media_manifest; later ones are ignored once named is set.
            if (!named && at(name))
                nameText += reader.text();
            return true;
        case QXmlStreamReader::EndElement:
            if (open.isEmpty())
                return true;
            // Checked before removeLast, so the path still includes the closing name element.
            if (!named && at(name))
                named = true;
            open.removeLast();
            // The exercise is all there is to look at.
            return !open.isEmpty();
        default:
            return true;
        }
    };
    // The result of read is not looked at: the answer rests only on what the visitor counted and
    // gathered.
    BoundedXml::Limits limits;
    BoundedXml::read(text, limits, nullptr, visit);
    // The name is handed out only when its element closed, trimmed of surrounding white space.
    if (mediaName && named)
        *mediaName = nameText.trimmed();
    return fields > ContentGate::MaxFieldsPerExercise ? DownloadFailure::TooManyFields : DownloadFailure::None;
}

// Needs exactly one manifest child; its persistentManifestID attribute, matched without case,
// gives the trimmed id, otherwise the result is empty.
QString DownloadStore::persistentIdOf(const QDomElement& exercise)
{
    const QList<QDomElement> manifests = XmlPathMap::childrenNamed(exercise, QStringLiteral("manifest"));
    if (manifests.size() != 1)
        return QString();
    const QDomNamedNodeMap attributes = manifests.first().attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        if (attributes.item(i).nodeName().compare(QLatin1String("persistentManifestID"), Qt::CaseInsensitive) == 0)
            return attributes.item(i).nodeValue().trimmed();
    }
    return QString();
}

// The element is the first node named exercise anywhere in document order and lives in *document,
// so the caller must keep that document while using it; document must not be null.
QDomElement DownloadStore::exerciseElement(const QString& text, QDomDocument* document)
{
    BoundedXml::Error error;
    const QDomElement element = BoundedXml::parse(text, document, &error)
                                    ? document->elementsByTagName(QStringLiteral("exercise")).item(0).toElement()
                                    : QDomElement();
    // Reported both when the parse fails and when a parsed document holds no exercise element.
    if (element.isNull())
        BoundedXml::report(error);
    return element;
}

// Follows term, textual_manifest and manifestValue, each required exactly once, and returns the
// last one's trimmed text.
QString DownloadStore::termOf(const QDomElement& exercise)
{
    const QList<QDomElement> terms = XmlPathMap::childrenNamed(exercise, QStringLiteral("term"));
    const QList<QDomElement> texts = terms.size() == 1
                                         ? XmlPathMap::childrenNamed(terms.first(), QStringLiteral("textual_manifest"))
                                         : QList<QDomElement>();
    const QList<QDomElement> values = texts.size() == 1
                                          ? XmlPathMap::childrenNamed(texts.first(), QStringLiteral("manifestValue"))
                                          : QList<QDomElement>();
    return values.size() == 1 ? values.first().text().trimmed() : QString();
}

DownloadFailure DownloadStore::soundRefusal(const ZoExercise& exercise, QString* why)
{
    const QString path = ContentGate::filePathIn(exercise.mediaPath(), exercise.mediaName());
    // A sound file that is absent is not a refusal here.
    if (!QFileInfo::exists(path))
        return DownloadFailure::None;
    const WavReader::Sound sound = WavReader::readFile(path);
    if (sound.isPlayable())
        return DownloadFailure::None;
    // why is written only when the sound is refused.
    if (why)
        *why = sound.localReason();
    return DownloadFailure::SoundRefused;
}

bool DownloadStore::isExerciseStored(const QString& persistentId) const
{
    return mHelper.isExerciseStored(persistentId);
}

bool DownloadStore::isLessonStored(const QString& persistentId) const
{
    // Any nonzero count of records with that persistent id counts as stored.
    return mHelper.countByPersistentId(persistentId) != 0;
}

int DownloadStore::localIdOf(const QString& persistentId) const
{
    return mHelper.localIdOf(persistentId);
}

void DownloadStore::addTranslations(const QList<ZoTranslation>& translations, const QList<ZoExercise>& terms,
                                    ZoExercise* target) const
{
    // Translations and terms are paired by index; entries past the shorter list are ignored.
    const int count = int(qMin(translations.size(), terms.size()));
    // A translation the peer sent again (the same apart from its own id) adds nothing.
    auto sameness = [](QHash<QString, QString> field) {
        field.remove(QStringLiteral("PersistentTranslationId"));
        QStringList keys = field.keys();
        keys.sort();
        QString text;
        for (const QString& key : std::as_const(keys))
            text += key + QLatin1Char('\0') + field.value(key) + QLatin1Char('\0');
        return text;
    };
    QSet<QString> added;
    // Seeded with the target's existing Translation fields, so adding the same translations again
    // adds nothing.
    for (const auto& field : target->fields().values(QStringLiteral("Translation")))
        added.insert(sameness(field));
    for (int i = 0; i < count; ++i) {
        const ZoTranslation& translation = translations.at(i);
        const ZoExercise& term = terms.at(i);
        QHash<QString, QString> field{{QStringLiteral("Value"), term.term()},
                                      {QStringLiteral("Language"), term.language()},
                                      {QStringLiteral("PersistentTranslationId"), translation.pId()},
                                      {QStringLiteral("PersistentTrExerciseId"), term.pId()},
                                      {QStringLiteral("PersistentTrTermId"), term.persistentTermId()},
                                      {QStringLiteral("Username"), translation.username()},
                                      {QStringLiteral("UserId"), translation.userId()}};
        // insert replaces, so with several kvps only the last one's context and language name
        // remain.
        for (const ZoTranslation::Kvp& kvp : translation.kvps()) {
            field.insert(QStringLiteral("Context"), kvp.value(QStringLiteral("value")));
            field.insert(QStringLiteral("Context_Language"), mHelper.languageName(kvp.value(QStringLiteral("langID"))));
        }
        if (!added.contains(sameness(field))) {
            added.insert(sameness(field));
            target->addField(QStringLiteral("Translation"), field);
        }
    }
}

void DownloadStore::prepare(ZoExercise* exercise) const
{
    // The level is replaced in place by its name; each path of beginStoring calls prepare exactly
    // once, since a second call would look up a name as a code.
    exercise->setFluencyLevel(mHelper.fluencyLevelName(exercise->fluencyLevel()));
    exercise->dump();
}

int DownloadStore::storeExercise(ZoExercise* exercise)
{
    prepare(exercise);
    // prepare has already run even when there is no store.
    if (!mStore)
        return 0;
    mStore->insertExercise(QStringLiteral("Exercise"), exercise);
    // The local id is read back from the store by persistent id rather than taken from the insert.
    return storedIdOf(*exercise);
}

QFuture<IDbBackground::Written> DownloadStore::beginStoring(ZoExercise* exercise)
{
    // With background jobs the write runs there and its own future is returned.
    IDbBackground* jobs = dbBackgroundOf(mStore);
    if (jobs) {
        prepare(exercise);
        return jobs->insertExercise(*exercise);
    }
    // Otherwise the write happens now on this thread and a ready future carries either the id in
    // decimal or the cause StoreWriteError recorded since the clear.
    StoreWriteError::clear();
    IDbBackground::Written written;
    const int id = storeExercise(exercise);
    if (id > 0)
        written.id = QString::number(id);
    else
        written.cause = StoreWriteError::last();
    return QtFuture::makeReadyFuture(written);
}

DownloadFailure DownloadStore::failureOf(int cause)
{
    // Every cause other than DiskFull, including 0, becomes NotStored.
    return cause == StoreWriteError::DiskFull ? DownloadFailure::DiskFull : DownloadFailure::NotStored;
}

int DownloadStore::storedIdOf(const ZoExercise& exercise) const
{
    return mHelper.localIdOf(exercise.pId());
}

DownloadFailure DownloadStore::storeLesson(ZoLesson* lesson)
{
    // Language and learner level codes become names before the lesson is turned into a hash.
    lesson->setLanguage(mHelper.languageName(lesson->language()));
    lesson->setLearnerLevel(mHelper.learnerLevelName(lesson->learnerLevel()));
    lesson->dump();
    StoreWriteError::clear();
    // The unique_ptr owns the returned object and deletes it when the method ends.
    const std::unique_ptr<QObject> stored(mStore ? mStore->insert(QStringLiteral("Lesson"), lesson->toHash())
                                                 : nullptr);
    // Success needs both a returned object and the lesson found by its persistent id afterwards.
    if (!stored || !isLessonStored(lesson->pId()))
        return failureOf(StoreWriteError::last());
    return DownloadFailure::None;
}

void DownloadStore::takeStoredMembers(ZoLesson* lesson) const
{
    // Rebuilt from scratch with only the members that have a local id: members A, B, C with B not
    // stored give the ids of A and C.
    lesson->setExerciseIds({});
    for (int i = 0; !lesson->persistentExerciseId(i).isNull(); ++i) {
        const int localId = mHelper.localIdOf(lesson->persistentExerciseId(i));
        if (localId > 0)
            lesson->addExerciseId(QString::number(localId));
    }
}

bool DownloadStore::takeStoredCopy(ZoExercise* exercise) const
{
    // An unstored exercise has local id 0, so the store is asked for "0".
    const std::unique_ptr<ZoExercise> stored(
        mStore ? mStore->getExercise(QStringLiteral("Exercise"), QString::number(mHelper.localIdOf(exercise->pId())))
               : nullptr);
    // On false the exercise is left unchanged.
    if (!stored)
        return false;
    exercise->assign(*stored);
    exercise->dump();
    return true;
}

QString DownloadStore::storedSoundOf(const ZoExercise& exercise) const
{
    // Works on a copy, so the caller's exercise is not replaced.
    ZoExercise stored(exercise);
    return takeStoredCopy(&stored) ? stored.mediaName() : QString();
}

ZoDbHelper* DownloadStore::lookup()
{
    // The pointer stays valid as long as this object does.
    return &mHelper;
}
