/*
 * Answers the store's lookups: names and ids through resource plugin objects that every helper in
 * the process shares, and rows and a few updates through prepared statements on the connection
 * given at construction or else the default one. A helper built from an Answers map reaches no
 * resource objects; its id lookups return what answerAhead stored under answerKey keys, and its
 * lists come out empty. All statements go through run(), which prepares, binds positionally and
 * executes, and record reads go through rowByPosition(), which labels columns by a fixed key list
 * rather than by names the database reports. On failure each method falls back to an empty or
 * sentinel answer.
 */
#include "ZoDbHelper.h"

#include "IResource.h"
#include "PluginFiles.h"
#include "PluginLocator.h"
#include "ZoDbCodes.h"

#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

// Loaded in this order; each file's index is its slot in resourceRoots() and the Table value
// resource() uses.
const QLatin1String kResourceFiles[] = {
    PluginFiles::ZoLanguageResource,     PluginFiles::ZoSILResource,          PluginFiles::ZoCountryResource,
    PluginFiles::ZoFluencyLevelResource, PluginFiles::ZoLearnerLevelResource, PluginFiles::ZoTagResource,
    PluginFiles::ZoManifestResource,
};
constexpr int kResourceCount = int(sizeof(kResourceFiles) / sizeof(kResourceFiles[0]));

// Root instances shared by every helper of the process. Guarded pointers, so
// an instance that its owner deletes is loaded again instead of dangling.
QPointer<QObject>* resourceRoots()
{
    // A function-local static, created on first use and kept for the whole process.
    static QPointer<QObject> roots[kResourceCount];
    return roots;
}

// Asks only for empty slots, whether never filled or emptied by the instance's deletion; a slot
// the locator leaves null is asked for again by the next helper built.
void loadMissingResources()
{
    QPointer<QObject>* roots = resourceRoots();
    for (int i = 0; i < kResourceCount; ++i) {
        if (!roots[i])
            roots[i] = PluginLocator::instance(kResourceFiles[i]);
    }
}

// Null and empty both become an empty string, so callers cannot tell them apart.
QString text(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

// Pairs key i with column i and stops at the shorter of the two: extra columns are dropped, and
// extra keys never appear in the hash.
QHash<QString, QString> rowByPosition(const QSqlQuery& query, const QStringList& keys)
{
    QHash<QString, QString> row;
    const int columns = query.record().count();
    for (int i = 0; i < keys.size() && i < columns; ++i)
        row.insert(keys.at(i), text(query.value(i)));
    return row;
}

// A failed prepare returns at once, before any value is bound; values fill the ? placeholders in
// list order.
bool run(QSqlQuery& query, const QString& statement, const QVariantList& values)
{
    if (!query.prepare(statement))
        return false;
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query.exec();
}

// These key lists label SELECT * on m, tm, mm and k by position, so each must follow its table's
// column order; a reordered table gets mislabelled silently.
const QStringList& manifestColumns()
{
    static const QStringList columns = {QStringLiteral("lmid"), QStringLiteral("pmid"),  QStringLiteral("mtmtid"),
                                        QStringLiteral("r"),    QStringLiteral("sbuid"), QStringLiteral("sbun"),
                                        QStringLiteral("dc"),   QStringLiteral("ip"),    QStringLiteral("id"),
                                        QStringLiteral("ddl"),  QStringLiteral("dul"),   QStringLiteral("dnul")};
    return columns;
}

const QStringList& textualManifestColumns()
{
    static const QStringList columns = {QStringLiteral("mlmid"), QStringLiteral("tmttmtid"), QStringLiteral("mt"),
                                        QStringLiteral("mv"),    QStringLiteral("md"),       QStringLiteral("cccid"),
                                        QStringLiteral("lclid"), QStringLiteral("llllid"),   QStringLiteral("it"),
                                        QStringLiteral("ir"),    QStringLiteral("sr")};
    return columns;
}

const QStringList& mediaManifestColumns()
{
    static const QStringList columns = {QStringLiteral("mlmid"),  QStringLiteral("mmtmmtid"), QStringLiteral("mmfn"),
                                        QStringLiteral("mmf"),    QStringLiteral("mms"),      QStringLiteral("mmd"),
                                        QStringLiteral("mmh"),    QStringLiteral("mmp"),      QStringLiteral("v"),
                                        QStringLiteral("ssssid"), QStringLiteral("cccid"),    QStringLiteral("lclid"),
                                        QStringLiteral("sp"),     QStringLiteral("l"),        QStringLiteral("ld"),
                                        QStringLiteral("mmbr"),   QStringLiteral("flflid"),   QStringLiteral("mmsf"),
                                        QStringLiteral("nc")};
    return columns;
}

const QStringList& kvpColumns()
{
    static const QStringList columns = {QStringLiteral("kid"), QStringLiteral("ktktid"), QStringLiteral("mlmid"),
                                        QStringLiteral("kv"), QStringLiteral("lclid")};
    return columns;
}

} // namespace

// Statements use the default connection, looked up per query in newQuery().
ZoDbHelper::ZoDbHelper()
{
    loadMissingResources();
}

ZoDbHelper::ZoDbHelper(QSqlDatabase database)
    : mDatabase(database)
{
    loadMissingResources();
}

ZoDbHelper::ZoDbHelper(Answers answers)
    : mAnswers(std::move(answers))
{
}

ZoDbHelper::~ZoDbHelper() = default;

// Lookup number, a colon, then the name: lookup 2 and name French give 2:French. answerAhead and
// the lookups both build keys here, so the two agree.
QString ZoDbHelper::answerKey(int lookup, const QString& name)
{
    return QString::number(lookup) + QLatin1Char(':') + name;
}

// Resolves the name through this helper's own lookup and stores the result under its key, an empty
// id included, so a miss is remembered too; keys already present are not looked up again.
void ZoDbHelper::answerAhead(Lookup lookup, const QString& name, Answers* answers) const
{
    const QString key = answerKey(lookup, name);
    if (answers->contains(key))
        return;
    QString id;
    switch (lookup) {
    case LanguageIdOf:
        id = languageId(name);
        break;
    case CountryIdOf:
        id = countryId(name);
        break;
    case FluencyLevelIdOf:
        id = fluencyLevelId(name);
        break;
    case LearnerLevelIdOf:
        id = learnerLevelId(name);
        break;
    case TagIdOf:
        id = tagId(name);
        break;
    }
    answers->insert(key, id);
}

IResource* ZoDbHelper::resource(Table table) const
{
    // Sil is never handed out, though its root is loaded; the table value indexes the roots array
    // directly, so it must stay in step with kResourceFiles.
    if (table == Sil || mAnswers)
        return nullptr;
    QObject* root = resourceRoots()[table];
    return root ? qobject_cast<IResource*>(root) : nullptr;
}

QSqlQuery ZoDbHelper::newQuery() const
{
    // QSqlDatabase::database() opens the default connection if needed, on each query.
    if (mDatabase)
        return QSqlQuery(*mDatabase);
    return QSqlQuery(QSqlDatabase::database());
}

// An answering helper knows its answers to name-to-id lookups alone (-1: none).
#define ZO_LOOKUP(function, table, operation, ahead)                                                                   \
    QString ZoDbHelper::function(QString value) const                                                                  \
    {                                                                                                                  \
        if (mAnswers)                                                                                                  \
            return mAnswers->value(answerKey(ahead, value));                                                           \
        IResource* r = resource(table);                                                                                \
        return r ? r->operation(value) : QString();                                                                    \
    }

// Name lookups build their keys with -1; a key the map lacks gives an empty string.
ZO_LOOKUP(languageId, Language, idOf, LanguageIdOf)
ZO_LOOKUP(countryId, Country, idOf, CountryIdOf)
ZO_LOOKUP(fluencyLevelId, FluencyLevel, idOf, FluencyLevelIdOf)
ZO_LOOKUP(learnerLevelId, LearnerLevel, idOf, LearnerLevelIdOf)
ZO_LOOKUP(tagId, Tag, idOf, TagIdOf)
ZO_LOOKUP(languageName, Language, nameOf, -1)
ZO_LOOKUP(countryName, Country, nameOf, -1)
ZO_LOOKUP(fluencyLevelName, FluencyLevel, nameOf, -1)
ZO_LOOKUP(learnerLevelName, LearnerLevel, nameOf, -1)
ZO_LOOKUP(tagName, Tag, nameOf, -1)
ZO_LOOKUP(manifestName, Manifest, nameOf, -1)
#undef ZO_LOOKUP

bool ZoDbHelper::isLanguageCode(const QString& text)
{
    // Exactly three ASCII lowercase letters: abc passes, Abc and ab fail.
    if (text.size() != 3)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('a') || c > QLatin1Char('z'))
            return false;
    }
    return true;
}

QString ZoDbHelper::languageNameOrCode(QString id) const
{
    // Falls back to the id itself when no name is known and the id looks like a code: an unknown
    // xyz comes back as xyz, an unknown 12 as an empty string.
    const QString name = languageName(id);
    return name.isEmpty() && isLanguageCode(id) ? id : name;
}

QString ZoDbHelper::languageIdOrCode(QString name) const
{
    // The same fallback, from name to id.
    const QString id = languageId(name);
    return id.isEmpty() && isLanguageCode(name) ? name : id;
}

#define ZO_LIST(function, table)                                                                                       \
    QStringList ZoDbHelper::function() const                                                                           \
    {                                                                                                                  \
        IResource* r = resource(table);                                                                                \
        return r ? r->listAll() : QStringList();                                                                       \
    }

// An answering helper gets empty lists, since resource() yields null for it.
ZO_LIST(languageList, Language)
ZO_LIST(countryList, Country)
ZO_LIST(fluencyLevelList, FluencyLevel)
ZO_LIST(learnerLevelList, LearnerLevel)
ZO_LIST(tagList, Tag)
#undef ZO_LIST

void ZoDbHelper::releaseResources()
{
    // Four tables only; Tag, Manifest and Sil are not released here, and an answering helper
    // releases nothing.
    for (Table table : {Language, Country, FluencyLevel, LearnerLevel}) {
        if (IResource* r = resource(table))
            r->release();
    }
}

int ZoDbHelper::findTermId(QString value, QString languageName) const
{
    // -1 when no term matches or the statement fails; an unknown language name binds an empty
    // lclid. Without ORDER BY, LIMIT 1 takes whichever matching row SQLite returns first.
    QSqlQuery query = newQuery();
    if (!run(query, QStringLiteral("SELECT mlmid FROM tm WHERE mv = ? AND lclid = ? AND tmttmtid = ? LIMIT 1"),
             {value, languageId(languageName), ZoDbCodes::TextualTerm})
        || !query.next())
        return -1;
    return query.value(0).toInt();
}

QString ZoDbHelper::userVersion() const
{
    QSqlQuery query = newQuery();
    if (!run(query, QStringLiteral("pragma user_version"), {}) || !query.next())
        return QStringLiteral("0");
    return text(query.value(0));
}

void ZoDbHelper::legacyMediaPath(QString out[2], QString manifestId) const
{
    // out[0] receives the path and out[1] the filename; both are cleared first, so every early
    // return leaves them empty, a null or -1 media_manifest_id included.
    out[0].clear();
    out[1].clear();
    QSqlQuery query = newQuery();
    if (!run(query, QStringLiteral("SELECT media_manifest_id FROM exercise_lt WHERE manifests_id = ? LIMIT 1"),
             {manifestId})
        || !query.next())
        return;
    const QVariant mediaId = query.value(0);
    if (mediaId.isNull() || mediaId.toString() == QLatin1String("-1"))
        return;
    QSqlQuery media = newQuery();
    if (!run(media, QStringLiteral("SELECT path, filename FROM media_manifests WHERE id = ? LIMIT 1"), {mediaId})
        || !media.next())
        return;
    out[0] = text(media.value(0));
    out[1] = text(media.value(1));
}

int ZoDbHelper::countByPersistentId(QString persistentId) const
{
    // The NoPersistentId value answers 0 without a query; a failed statement also counts 0.
    if (persistentId == QLatin1String(ZoDbCodes::NoPersistentId))
        return 0;
    QSqlQuery query = newQuery();
    if (!run(query, QStringLiteral("SELECT COUNT(*) FROM m WHERE pmid = ?"), {persistentId}) || !query.next())
        return 0;
    return query.value(0).toInt();
}

bool ZoDbHelper::isExerciseStored(QString persistentId) const
{
    if (persistentId == QLatin1String(ZoDbCodes::NoPersistentId))
        return false;
    QSqlQuery query = newQuery();
    return run(query, QStringLiteral("SELECT 1 FROM v_e WHERE pmid = ? LIMIT 1"), {persistentId}) && query.next();
}

bool ZoDbHelper::isSoundFileStored(QString fileName) const
{
    QSqlQuery query = newQuery();
    // True when a row has that file name and also when the statement fails; false only when it ran
    // and found none.
    return !run(query, QStringLiteral("SELECT 1 FROM mm WHERE mmfn = ? LIMIT 1"), {fileName}) || query.next();
}

int ZoDbHelper::localIdOf(QString persistentId) const
{
    // 0 when none is found; if several rows share the pmid, the first one returned is used.
    QSqlQuery query = newQuery();
    if (!run(query, QStringLiteral("SELECT lmid FROM m WHERE pmid = ?"), {persistentId}) || !query.next())
        return 0;
    return query.value(0).toInt();
}

QString ZoDbHelper::persistentIdOf(QString localId) const
{
    // NoPersistentId when the row is missing, the statement fails, or pmid is null or empty.
    QSqlQuery query = newQuery();
    if (!run(query, QStringLiteral("SELECT pmid FROM m WHERE lmid = ?"), {localId}) || !query.next())
        return QString::fromLatin1(ZoDbCodes::NoPersistentId);
    const QString value = text(query.value(0));
    return value.isEmpty() ? QString::fromLatin1(ZoDbCodes::NoPersistentId) : value;
}

// Returns 0 when refused or when no row took the id, 1 when id and stamp are written, and 2 when
// the id was written but the stamp failed; the two updates are separate statements, so that id
// stays.
int ZoDbHelper::assignPersistentId(QString localId, QString persistentId, bool downloaded)
{
    // Only another manifest holding the id refuses it: the same manifest given
    // its own id again is stamped again; an unknown manifest answers 0 below.
    if (persistentId != QLatin1String(ZoDbCodes::NoPersistentId)) {
        QSqlQuery taken = newQuery();
        if (!run(taken, QStringLiteral("SELECT COUNT(*) FROM m WHERE pmid = ? AND lmid <> ?"), {persistentId, localId})
            || !taken.next() || taken.value(0).toInt() != 0)
            return 0;
    }
    QSqlQuery update = newQuery();
    if (!run(update, QStringLiteral("UPDATE m SET pmid = ? WHERE lmid = ?"), {persistentId, localId})
        || update.numRowsAffected() < 1)
        return 0;
    QSqlQuery stamp = newQuery();
    // strftime('%s','now') stores the current Unix time in seconds, in ddl for a download and in
    // dul otherwise.
    const QString statement = downloaded ? QStringLiteral("UPDATE m SET ddl = strftime('%s','now') WHERE lmid = ?")
                                         : QStringLiteral("UPDATE m SET dul = strftime('%s','now') WHERE lmid = ?");
    return run(stamp, statement, {localId}) ? 1 : 2;
}

int ZoDbHelper::clearPersistentId(QString localId)
{
    QSqlQuery query = newQuery();
    // pmid goes back to NoPersistentId and dul to 0, while ddl is left as it is; 0 when no row
    // matched.
    if (!run(query, QStringLiteral("UPDATE m SET pmid = ?, dul = 0 WHERE lmid = ?"),
             {QString::fromLatin1(ZoDbCodes::NoPersistentId), localId})
        || query.numRowsAffected() < 1)
        return 0;
    return 1;
}

QStringList ZoDbHelper::translationRelatives(QString localId) const
{
    // One entry per translation parent of localId: the parent id, then its other children, comma
    // separated. Child 5 under parent 9, whose children are 5, 6 and 7, gives 9,6,7; sibling order
    // is whatever SQLite returns.
    QStringList result;
    QSqlQuery parents = newQuery();
    if (!run(parents, QStringLiteral("SELECT mprmid FROM crlt WHERE mchmid = ? AND crtcrtid = ?"),
             {localId, ZoDbCodes::RelationTranslationMember}))
        return result;
    QStringList parentIds;
    while (parents.next())
        parentIds.append(text(parents.value(0)));
    for (const QString& parent : parentIds) {
        QString entry = parent;
        QSqlQuery children = newQuery();
        if (run(children, QStringLiteral("SELECT mchmid FROM crlt WHERE crtcrtid = ? AND mprmid = ? AND mchmid <> ?"),
                {ZoDbCodes::RelationTranslationMember, parent, localId})) {
            while (children.next())
                entry += QLatin1Char(',') + text(children.value(0));
        }
        result.append(entry);
    }
    return result;
}

QHash<QString, QString> ZoDbHelper::manifestRecord(QString localId) const
{
    // Reads the first matching row only; an empty hash when none is found or the statement fails,
    // as in the two readers below.
    QSqlQuery query = newQuery();
    if (!run(query, QStringLiteral("SELECT * FROM m WHERE lmid = ?"), {localId}) || !query.next())
        return {};
    return rowByPosition(query, manifestColumns());
}

QHash<QString, QString> ZoDbHelper::textualManifestRecord(QString localId) const
{
    QSqlQuery query = newQuery();
    if (!run(query, QStringLiteral("SELECT * FROM tm WHERE mlmid = ?"), {localId}) || !query.next())
        return {};
    return rowByPosition(query, textualManifestColumns());
}

QHash<QString, QString> ZoDbHelper::mediaManifestRecord(QString localId) const
{
    QSqlQuery query = newQuery();
    if (!run(query, QStringLiteral("SELECT * FROM mm WHERE mlmid = ?"), {localId}) || !query.next())
        return {};
    return rowByPosition(query, mediaManifestColumns());
}

QList<QHash<QString, QString>> ZoDbHelper::kvpRecords(QString localId) const
{
    // Every matching row, each labelled with kvpColumns(); an empty list on failure.
    QList<QHash<QString, QString>> rows;
    QSqlQuery query = newQuery();
    if (!run(query, QStringLiteral("SELECT * FROM k WHERE mlmid = ?"), {localId}))
        return rows;
    while (query.next())
        rows.append(rowByPosition(query, kvpColumns()));
    return rows;
}

QStringList ZoDbHelper::languagesOf(QStringList localIds) const
{
    // DISTINCT works on ids; an id with no known name adds an empty string.
    QStringList names;
    for (const QString& id : languageIdsOf(mDatabase ? *mDatabase : QSqlDatabase::database(), localIds))
        names.append(languageName(id));
    return names;
}

QStringList ZoDbHelper::languageIdsOf(QSqlDatabase database, const QStringList& localIds)
{
    // Static, so it runs on whatever connection is passed in. Ids are trimmed and non-numeric ones
    // skipped: 12, x and 7 give [12,7]; with none numeric the array is [] and no rows come back.
    QStringList ids;
    if (localIds.isEmpty())
        return ids;
    // The ids as one bound JSON array: binding each id grows with the square of the list.
    QString array(QLatin1Char('['));
    for (const QString& id : localIds) {
        bool ok = false;
        const qint64 value = id.trimmed().toLongLong(&ok);
        if (!ok)
            continue; // matches no row
        // A comma only once something follows the opening bracket.
        if (array.size() > 1)
            array += QLatin1Char(',');
        array += QString::number(value);
    }
    array += QLatin1Char(']');
    QSqlQuery query(database);
    if (!run(query, QStringLiteral("SELECT DISTINCT lclid FROM tm WHERE mlmid IN (SELECT value FROM json_each(?))"),
             {array}))
        return ids;
    while (query.next())
        ids.append(text(query.value(0)));
    return ids;
}

QString ZoDbHelper::userIdOf(QString userName) const
{
    QSqlQuery query = newQuery();
    // A name in any letter case (see INetManager.h), the exact spelling first.
    if (!run(query,
             QStringLiteral("SELECT uid FROM u WHERE unm = ? COLLATE NOCASE ORDER BY unm = ? DESC, rowid LIMIT 1"),
             {userName, userName})
        || !query.next())
        return QStringLiteral("-1");
    return text(query.value(0));
}

QString ZoDbHelper::userNameOf(QString userId) const
{
    QSqlQuery query = newQuery();
    // Empty when no user has that id.
    if (!run(query, QStringLiteral("SELECT unm FROM u WHERE uid = ?"), {userId}) || !query.next())
        return QString();
    return text(query.value(0));
}

QList<QHash<QString, QString>> ZoDbHelper::lessonExercises(QString localId) const
{
    QList<QHash<QString, QString>> rows;
    QSqlQuery query = newQuery();
    // Ordered by sn; the join with m drops members whose m row is gone, so the sn values returned
    // may skip numbers.
    if (!run(query,
             QStringLiteral("SELECT crlt.mchmid, m.pmid, crlt.sn FROM m, crlt WHERE m.lmid = crlt.mchmid "
                            "AND crlt.crtcrtid = ? AND crlt.mprmid = ? ORDER BY crlt.sn"),
             {ZoDbCodes::RelationLessonMember, localId}))
        return rows;
    while (query.next())
        rows.append(rowByPosition(query, {QStringLiteral("lmid"), QStringLiteral("pmid"), QStringLiteral("sn")}));
    return rows;
}

QList<QHash<QString, QString>> ZoDbHelper::translationExercises(QString localId) const
{
    QList<QHash<QString, QString>> rows;
    QSqlQuery query = newQuery();
    // No ORDER BY, so rows come in whatever order SQLite returns; the join with m drops members
    // without an m row.
    if (!run(query,
             QStringLiteral("SELECT crlt.mchmid, m.pmid FROM m, crlt WHERE m.lmid = crlt.mchmid "
                            "AND crlt.crtcrtid = ? AND crlt.mprmid = ?"),
             {ZoDbCodes::RelationTranslationMember, localId}))
        return rows;
    while (query.next())
        rows.append(rowByPosition(query, {QStringLiteral("lmid"), QStringLiteral("pmid")}));
    return rows;
}
