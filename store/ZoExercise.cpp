/*
 * Holds one exercise's texts and turns its language, country and fluency-level names into ids
 * through ZoDbHelper, at construction and in the three matching setters. Fields are kept as
 * compact name and pair lists, filtered on the way in by addField and expanded into hashes only
 * when fields() is called. The XML methods ignore the in-memory texts: they read the stored
 * manifest rows for mId, mTermId and mMediaId through a fresh helper. So an exercise must be saved
 * before its upload documents reflect it.
 */
#include "ZoExercise.h"

#include "ManifestTemplate.h"
#include "StoreLog.h"
#include "ZoDbHelper.h"

#include <QDomDocument>

namespace {

// The common field names and value keys, shared by every field that uses
// them instead of a copy each.
QString sharedText(const QString& text)
{
    // Returning the matching entry of this static array, rather than the argument, makes the
    // caller's copy share that entry's implicitly shared data. For example, a "Value" key from a
    // parsed hash is swapped for known[0], so thousands of fields hold no private "Value" buffers.
    // Any text not listed is returned as it came.
    static const QString known[] = {
        QStringLiteral("Value"),      QStringLiteral("Language"),         QStringLiteral("LanguageID"),
        QStringLiteral("Context"),    QStringLiteral("Context_Language"), QStringLiteral("Context_LanguageID"),
        QStringLiteral("Translation")};
    // A linear scan over seven entries; it runs once per field name and key in addField.
    for (const QString& shared : known) {
        if (text == shared)
            return shared;
    }
    return text;
}

} // namespace

ZoExercise::ZoExercise()
    : QObject(nullptr)
{
}

// A missing key reads as an empty text through value(). "Status" is not read, so mStatus stays
// empty, and the "LanguageID" and "CountryID" keys that toHash writes are ignored in favour of
// fresh lookups. Fields are not carried, so a round trip through toHash drops status and fields.
ZoExercise::ZoExercise(QHash<QString, QString> data)
    : QObject(nullptr)
{
    // A helper built without a database queries the default connection; its lookups give an empty
    // text when the resource is missing.
    ZoDbHelper helper;
    mId = data.value(QStringLiteral("Id"));
    mPId = data.value(QStringLiteral("PId"));
    mTerm = data.value(QStringLiteral("Term"));
    mLanguage = data.value(QStringLiteral("Language"));
    mLanguageId = helper.languageId(mLanguage);
    mLocaleDesc = data.value(QStringLiteral("LocaleDesc"));
    mMediaPath = data.value(QStringLiteral("MediaPath"));
    mMediaName = data.value(QStringLiteral("MediaName"));
    mCountry = data.value(QStringLiteral("Country"));
    mCountryId = helper.countryId(mCountry);
    mFluencyLevel = data.value(QStringLiteral("FluencyLevel"));
    mFluencyLevelId = helper.fluencyLevelId(mFluencyLevel);
    mStateProv = data.value(QStringLiteral("StateProv"));
    mLocality = data.value(QStringLiteral("Locality"));
    mVoice = data.value(QStringLiteral("Voice"));
    mTermId = data.value(QStringLiteral("TermId"));
    mPersistentTermId = data.value(QStringLiteral("PersistentTermId"));
    mMediaId = data.value(QStringLiteral("MediaId"));
    mPersistentMediaId = data.value(QStringLiteral("PersistentMediaId"));
    mCreator = data.value(QStringLiteral("Creator"));
    mCreatorUid = data.value(QStringLiteral("CreatorUid"));
    mVoiceUid = data.value(QStringLiteral("VoiceUid"));
}

// The initializer list runs in member declaration order, not parameter order; none of these
// initializers depends on another, so the order is harmless. The fields start empty.
ZoExercise::ZoExercise(QString id, QString pId, QString term, QString language, QString localeDesc, QString mediaPath,
                       QString mediaName, QString country, QString fluencyLevel, QString stateProv, QString locality,
                       QString voice, QString termId, QString persistentTermId, QString mediaId,
                       QString persistentMediaId, QString status, QString creator, QString creatorUid, QString voiceUid)
    : QObject(nullptr)
    , mId(id)
    , mPId(pId)
    , mTermId(termId)
    , mPersistentTermId(persistentTermId)
    , mTerm(term)
    , mLanguage(language)
    , mCreator(creator)
    , mCreatorUid(creatorUid)
    , mLocaleDesc(localeDesc)
    , mMediaPath(mediaPath)
    , mMediaName(mediaName)
    , mCountry(country)
    , mStateProv(stateProv)
    , mLocality(locality)
    , mVoice(voice)
    , mVoiceUid(voiceUid)
    , mFluencyLevel(fluencyLevel)
    , mMediaId(mediaId)
    , mPersistentMediaId(persistentMediaId)
    , mStatus(status)
{
    // The ids are looked up only in the body, after the names have been stored by the
    // initializers.
    ZoDbHelper helper;
    mLanguageId = helper.languageId(mLanguage);
    mCountryId = helper.countryId(mCountry);
    mFluencyLevelId = helper.fluencyLevelId(mFluencyLevel);
}

// QObject cannot be copied, so the copy is a new object with no parent, no connections and no
// object name. Only the exercise data is taken over, through assign.
ZoExercise::ZoExercise(const ZoExercise& other)
    : QObject(nullptr)
{
    // The qualified call always runs this class's assign. In operator= that means an override of
    // assign in a derived class is bypassed.
    ZoExercise::assign(other);
}

ZoExercise& ZoExercise::operator=(const ZoExercise& other)
{
    // Returns *this through assign, so the result chains like a normal assignment.
    return ZoExercise::assign(other);
}

ZoExercise::~ZoExercise() = default;

ZoExercise& ZoExercise::assign(const ZoExercise& other)
{
    // Self-assignment returns at once and changes nothing.
    if (&other == this)
        return *this;
    mId = other.mId;
    mPId = other.mPId;
    mTermId = other.mTermId;
    mPersistentTermId = other.mPersistentTermId;
    mTerm = other.mTerm;
    mLanguage = other.mLanguage;
    // The ids are copied as stored, not looked up again, so a copy keeps its source's ids even if
    // the resources have since changed.
    mLanguageId = other.mLanguageId;
    mCreator = other.mCreator;
    mCreatorUid = other.mCreatorUid;
    mLocaleDesc = other.mLocaleDesc;
    mMediaPath = other.mMediaPath;
    mMediaName = other.mMediaName;
    mCountry = other.mCountry;
    mCountryId = other.mCountryId;
    mStateProv = other.mStateProv;
    mLocality = other.mLocality;
    mVoice = other.mVoice;
    mVoiceUid = other.mVoiceUid;
    mFluencyLevel = other.mFluencyLevel;
    mFluencyLevelId = other.mFluencyLevelId;
    mMediaId = other.mMediaId;
    mPersistentMediaId = other.mPersistentMediaId;
    mStatus = other.mStatus;
    mFields = other.mFields;
    return *this;
}

QString ZoExercise::id() const
{
    return mId;
}
void ZoExercise::setId(QString id)
{
    mId = id;
}
QString ZoExercise::pId() const
{
    return mPId;
}
void ZoExercise::setPId(QString pId)
{
    mPId = pId;
}
QString ZoExercise::term() const
{
    return mTerm;
}
void ZoExercise::setTerm(QString term)
{
    mTerm = term;
}
QString ZoExercise::language() const
{
    return mLanguage;
}
QString ZoExercise::languageId() const
{
    return mLanguageId;
}

// The helpers below live for the whole process; a helper without a database
// holds no connection, so nothing of them outlives the application object.
void ZoExercise::setLanguage(QString language)
{
    // Initialized on the first call, which C++ makes thread-safe. The name is stored as given, so
    // when the helper gives an empty text the exercise keeps the name with an empty id.
    static ZoDbHelper helper;
    mLanguage = language;
    mLanguageId = helper.languageId(language);
}

QString ZoExercise::mediaPath() const
{
    return mMediaPath;
}
void ZoExercise::setMediaPath(QString mediaPath)
{
    mMediaPath = mediaPath;
}
QString ZoExercise::mediaName() const
{
    return mMediaName;
}
void ZoExercise::setMediaName(QString mediaName)
{
    mMediaName = mediaName;
}
QString ZoExercise::voice() const
{
    return mVoice;
}
void ZoExercise::setVoice(QString voice)
{
    mVoice = voice;
}
QString ZoExercise::country() const
{
    return mCountry;
}
QString ZoExercise::countryId() const
{
    return mCountryId;
}

void ZoExercise::setCountry(QString country)
{
    // As with setLanguage, an empty answer leaves a country name with an empty mCountryId.
    static ZoDbHelper helper;
    mCountry = country;
    mCountryId = helper.countryId(country);
}

QString ZoExercise::fluencyLevel() const
{
    return mFluencyLevel;
}
QString ZoExercise::fluencyLevelId() const
{
    return mFluencyLevelId;
}

void ZoExercise::setFluencyLevel(QString fluencyLevel)
{
    // As with setLanguage, an empty answer leaves the fluency level with an empty id.
    static ZoDbHelper helper;
    mFluencyLevel = fluencyLevel;
    mFluencyLevelId = helper.fluencyLevelId(fluencyLevel);
}

QString ZoExercise::stateProv() const
{
    return mStateProv;
}
void ZoExercise::setStateProv(QString stateProv)
{
    mStateProv = stateProv;
}
QString ZoExercise::locality() const
{
    return mLocality;
}
void ZoExercise::setLocality(QString locality)
{
    mLocality = locality;
}
QString ZoExercise::localeDesc() const
{
    return mLocaleDesc;
}
void ZoExercise::setLocaleDesc(QString localeDesc)
{
    mLocaleDesc = localeDesc;
}
QString ZoExercise::termId() const
{
    return mTermId;
}
void ZoExercise::setTermId(QString termId)
{
    mTermId = termId;
}
QString ZoExercise::persistentTermId() const
{
    return mPersistentTermId;
}
void ZoExercise::setPersistentTermId(QString persistentTermId)
{
    mPersistentTermId = persistentTermId;
}
QString ZoExercise::mediaId() const
{
    return mMediaId;
}
void ZoExercise::setMediaId(QString mediaId)
{
    mMediaId = mediaId;
}
QString ZoExercise::persistentMediaId() const
{
    return mPersistentMediaId;
}
void ZoExercise::setPersistentMediaId(QString persistentMediaId)
{
    mPersistentMediaId = persistentMediaId;
}
QString ZoExercise::status() const
{
    return mStatus;
}
void ZoExercise::setStatus(QString status)
{
    mStatus = status;
}
QString ZoExercise::creator() const
{
    return mCreator;
}
void ZoExercise::setCreator(QString creator)
{
    mCreator = creator;
}
QString ZoExercise::creatorUid() const
{
    return mCreatorUid;
}
void ZoExercise::setCreatorUid(QString creatorUid)
{
    mCreatorUid = creatorUid;
}
QString ZoExercise::voiceUid() const
{
    return mVoiceUid;
}
void ZoExercise::setVoiceUid(QString voiceUid)
{
    mVoiceUid = voiceUid;
}
// QMultiHash::insert adds an entry even when the name is already present. Two "Translation" fields
// therefore give two values under "Translation", though the hash does not keep the order in which
// they were added; fieldList() does.
ZoExercise::FieldMap ZoExercise::fields() const
{
    FieldMap map;
    for (const Field& field : mFields) {
        QHash<QString, QString> values;
        values.reserve(field.values.size());
        // Keys within one field are unique, because addField took them from a QHash, so no insert
        // here overwrites another.
        for (const auto& [key, value] : field.values)
            values.insert(key, value);
        map.insert(field.name, values);
    }
    return map;
}

// A missing "Value" counts as empty. tr() compares against the placeholder in the current
// interface language. A missing "Language" reads as empty, which is not the placeholder, so
// {"Value":"hola"} is accepted while {"Value":""} is logged and dropped.
void ZoExercise::addField(QString name, QHash<QString, QString> values)
{
    if (values.value(QStringLiteral("Value")).isEmpty()
        || values.value(QStringLiteral("Language")) == tr("Select Language")) {
        qCDebug(lcStore) << "missing field data;no insertion made\n";
        return;
    }
    // The pairs follow the QHash's iteration order, not the order the caller built the values in.
    Field field{sharedText(name), {}};
    field.values.reserve(values.size());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        field.values.append({sharedText(it.key()), it.value()});
    mFields.append(field);
}

// The keys mostly match those the hash constructor reads, so a fresh exercise can be built from
// this hash. That constructor re-derives the ids and skips "Status".
QHash<QString, QString> ZoExercise::toHash() const
{
    QHash<QString, QString> hash;
    hash.insert(QStringLiteral("Id"), mId);
    hash.insert(QStringLiteral("PId"), mPId);
    hash.insert(QStringLiteral("Term"), mTerm);
    hash.insert(QStringLiteral("Language"), mLanguage);
    hash.insert(QStringLiteral("LanguageID"), mLanguageId);
    hash.insert(QStringLiteral("LocaleDesc"), mLocaleDesc);
    hash.insert(QStringLiteral("MediaPath"), mMediaPath);
    hash.insert(QStringLiteral("MediaName"), mMediaName);
    hash.insert(QStringLiteral("Country"), mCountry);
    hash.insert(QStringLiteral("CountryID"), mCountryId);
    hash.insert(QStringLiteral("StateProv"), mStateProv);
    hash.insert(QStringLiteral("Locality"), mLocality);
    hash.insert(QStringLiteral("Voice"), mVoice);
    hash.insert(QStringLiteral("FluencyLevel"), mFluencyLevel);
    hash.insert(QStringLiteral("Status"), mStatus);
    hash.insert(QStringLiteral("MediaId"), mMediaId);
    hash.insert(QStringLiteral("TermId"), mTermId);
    hash.insert(QStringLiteral("PersistentMediaId"), mPersistentMediaId);
    hash.insert(QStringLiteral("PersistentTermId"), mPersistentTermId);
    hash.insert(QStringLiteral("Creator"), mCreator);
    hash.insert(QStringLiteral("CreatorUid"), mCreatorUid);
    hash.insert(QStringLiteral("VoiceUid"), mVoiceUid);
    return hash;
}

QString ZoExercise::type() const
{
    return QStringLiteral("Exercise");
}

// Each record call is a separate query on the default connection. The layout is the exercise's own
// manifest and textual manifest, then a term element from mTermId's rows, then a media element
// from mMediaId's rows, and finally the key-value pairs of mId.
QString ZoExercise::manifestXml() const
{
    ZoDbHelper helper;
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("exercise"));
    document.appendChild(root);
    root.appendChild(ManifestTemplate::manifestElement(document, QStringLiteral("manifest"), ManifestTemplate::Manifest,
                                                       helper.manifestRecord(mId)));
    root.appendChild(ManifestTemplate::manifestElement(document, QStringLiteral("textual_manifest"),
                                                       ManifestTemplate::TextualManifest,
                                                       helper.textualManifestRecord(mId)));
    QDomElement term = document.createElement(QStringLiteral("term"));
    term.appendChild(ManifestTemplate::manifestElement(document, QStringLiteral("manifest"), ManifestTemplate::Manifest,
                                                       helper.manifestRecord(mTermId)));
    term.appendChild(ManifestTemplate::manifestElement(document, QStringLiteral("textual_manifest"),
                                                       ManifestTemplate::TextualManifest,
                                                       helper.textualManifestRecord(mTermId)));
    root.appendChild(term);
    QDomElement media = document.createElement(QStringLiteral("media"));
    media.appendChild(ManifestTemplate::manifestElement(document, QStringLiteral("manifest"),
                                                        ManifestTemplate::Manifest, helper.manifestRecord(mMediaId)));
    media.appendChild(ManifestTemplate::manifestElement(document, QStringLiteral("media_manifest"),
                                                        ManifestTemplate::MediaManifest,
                                                        helper.mediaManifestRecord(mMediaId)));
    root.appendChild(media);
    // The key-value pairs belong to the exercise's own manifest, not to its term or media.
    root.appendChild(ManifestTemplate::kvpsElement(document, helper, mId));
    return ManifestTemplate::documentText(document);
}

QStringList ZoExercise::translationManifestsXml() const
{
    ZoDbHelper helper;
    QStringList documents;
    // Each group comes as "group,member,...". For example "12,40,41" gives parent 12, with 40 and
    // 41 written as Exercise references.
    const QStringList groups = helper.translationRelatives(mId);
    for (const QString& group : groups) {
        const QStringList ids = group.split(QLatin1Char(','));
        // split always yields at least one element, so first() has something to return even for a
        // group with no members.
        const QString parent = ids.first();
        QDomDocument document;
        QDomElement root = document.createElement(QStringLiteral("Translation"));
        document.appendChild(root);
        root.appendChild(ManifestTemplate::manifestElement(document, QStringLiteral("manifest"),
                                                           ManifestTemplate::ManifestShort,
                                                           helper.manifestRecord(parent)));
        root.appendChild(ManifestTemplate::manifestElement(document, QStringLiteral("textual_manifest"),
                                                           ManifestTemplate::TextualManifest,
                                                           helper.textualManifestRecord(parent)));
        // The loop starts at 1 to skip the parent. A group with only its own id gets no Exercise
        // elements.
        for (int i = 1; i < ids.size(); ++i)
            root.appendChild(ManifestTemplate::manifestElement(document, QStringLiteral("Exercise"),
                                                               ManifestTemplate::MemberReference,
                                                               helper.manifestRecord(ids.at(i))));
        // Here the key-value pairs are the group manifest's, not this exercise's.
        root.appendChild(ManifestTemplate::kvpsElement(document, helper, parent));
        const QString text = ManifestTemplate::documentText(document);
        documents.append(text);
        // Every document is written to the store log at debug level, framed by marker lines.
        qCDebug(lcStore) << "*** Translation record ***";
        qCDebug(lcStore).noquote() << text;
        qCDebug(lcStore) << QStringLiteral("*").repeated(26);
    }
    return documents;
}

// Logs every text member, then each field in the order it was added, with its values in stored
// pair order.
void ZoExercise::dump() const
{
    qCDebug(lcStore).noquote() << "Manifest is " + mId;
    qCDebug(lcStore).noquote() << "PID is " + mPId;
    qCDebug(lcStore).noquote() << "Term is " + mTerm;
    qCDebug(lcStore).noquote() << "Language is " + mLanguage;
    qCDebug(lcStore).noquote() << "LanguageID is " + mLanguageId;
    qCDebug(lcStore).noquote() << "LocaleDesc is " + mLocaleDesc;
    qCDebug(lcStore).noquote() << "MediaPath is " + mMediaPath;
    qCDebug(lcStore).noquote() << "MediaName is " + mMediaName;
    qCDebug(lcStore).noquote() << "Country is " + mCountry;
    qCDebug(lcStore).noquote() << "CountryID is " + mCountryId;
    qCDebug(lcStore).noquote() << "StateProv is " + mStateProv;
    qCDebug(lcStore).noquote() << "FluencyLevel is " + mFluencyLevel;
    qCDebug(lcStore).noquote() << "FluencyLevelID is " + mFluencyLevelId;
    qCDebug(lcStore).noquote() << "Locality is " + mLocality;
    qCDebug(lcStore).noquote() << "Voice is " + mVoice;
    qCDebug(lcStore).noquote() << "VoiceUid is" + mVoiceUid;
    qCDebug(lcStore).noquote() << "TermID is " + mTermId;
    qCDebug(lcStore).noquote() << "TermPersistentID is " + mPersistentTermId;
    qCDebug(lcStore).noquote() << "MediaID is " + mMediaId;
    qCDebug(lcStore).noquote() << "MediaPersistentID is " + mPersistentMediaId;
    qCDebug(lcStore).noquote() << "Status is " + mStatus;
    qCDebug(lcStore).noquote() << "Creator is " + mCreator;
    qCDebug(lcStore).noquote() << "CreatorUid is " + mCreatorUid;
    // This reads mFields directly, not fields(), so repeated names and their order show exactly as
    // kept.
    for (const Field& field : mFields) {
        qCDebug(lcStore).noquote() << "\n" + field.name + "\n" + QString(42, QLatin1Char('-')) + "\n";
        for (const auto& [key, value] : field.values)
            qCDebug(lcStore).noquote() << key + ": " + value;
    }
}
