#include "ZoDbExercise.h"

#include "ExerciseIndex.h"
#include "ExerciseSnapshot.h"
#include "IdList.h"
#include "LikePattern.h"
#include "SnapshotQueryModel.h"
#include "StoreLog.h"
#include "StoreQueryModel.h"
#include "WriteTransaction.h"
#include "ZoDbCodes.h"
#include "ZoDbHelper.h"
#include "ZoExercise.h"
#include "ZoUser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>

#include <iterator>

namespace {

// The nine columns of an exercise row, qualified by the aliases of kJoin (e for the exercise's tm
// row, t for the term, mm for the recording). Their order fixes the column numbers that
// sortColumn, the captions, the hidden columns and the language and country columns of queryModel
// refer to.
const char* const kColumns[] = {"e.mlmid", "t.mv", "e.lclid", "mm.mmp", "mm.mmfn", "mm.cccid", "mm.sp", "mm.l", "mm.v"};
// Must equal the length of kColumns. rowQuery and queryModel use it to range-check sortColumn
// before indexing the array.
constexpr int kColumnCount = 9;

// The rows of the exercise view (exercises with their term and recording),
// written out so that the search starts from the term rows.
const char* const kJoin = " CROSS JOIN crlt ct CROSS JOIN tm e CROSS JOIN m CROSS JOIN crlt cm CROSS JOIN mm"
                          " WHERE ct.mchmid = t.mlmid AND e.mlmid = ct.mprmid AND e.tmttmtid = 2"
                          " AND m.lmid = e.mlmid AND cm.mprmid = e.mlmid AND mm.mlmid = cm.mchmid";

// Joins kColumns into "e.mlmid, t.mv, e.lclid, ..." for the SELECT list of a term search, which
// reads from the joined tables rather than from the view.
QString columnList()
{
    QStringList columns;
    for (const char* column : kColumns)
        columns.append(QString::fromLatin1(column));
    return columns.join(QLatin1String(", "));
}

// The same columns read from the view.
QString viewColumnList()
{
    // Must keep the names and order of kColumns, so that a row read from v_e lines up with a row
    // of the term search, column for column.
    return QStringLiteral("mlmid, mv, lclid, mmp, mmfn, cccid, sp, l, v");
}

// Looks the text up under the context "ZoDbExercise", so the captions and the upload type are
// translated with that context.
QString translate(const char* text)
{
    return QCoreApplication::translate("ZoDbExercise", text);
}

// Field names of the columns a complete exercise is read with; a search reads
// the first nine.
const char* const kExerciseFields[] = {
    "Id",       "Term",       "Language",          "MediaPath", "MediaName", "Country", "StateProv",
    "Locality", "Voice",      "LocaleDesc",        "PId",       "TermId",    "MediaId", "FluencyLevel",
    "Creator",  "CreatorUid", "PersistentMediaId", "VoiceUid"};
// The first nine fields (Id, Term, Language, MediaPath, MediaName, Country, StateProv, Locality,
// Voice) line up with the nine kColumns, which are all that a search row carries. The remaining
// fields match the extra columns that get reads after them.
constexpr int kSearchFieldCount = 9;
// Those of an exercise without a recording.
const char* const kTextOnlyFields[] = {"Id", "Term", "Language", "PId", "TermId", "Creator", "CreatorUid"};

} // namespace

// exerciseIndex may be null; queryModel then answers every query from the database.
ZoDbExercise::ZoDbExercise(QSqlDatabase database, StatementCache* cache, ZoDbHelper* helper,
                           ExerciseIndex* exerciseIndex)
    : ZoDbBase(database, cache, helper)
    , mExerciseIndex(exerciseIndex)
{
}

ZoDbExercise::~ZoDbExercise() = default;

// Builds the exercise from the given fields only; nothing is read or written, and this object
// keeps no pointer to the result.
ZoExercise* ZoDbExercise::create(QHash<QString, QString> data)
{
    return new ZoExercise(data);
}

// Every id that hasPersistentId rejects maps to 0 without a query, the same as an id that is not
// stored. Otherwise the lmid of the first m row with that pmid is returned; when no row matches,
// the invalid value converts to 0.
qint64 ZoDbExercise::localIdOf(const QString& persistentId)
{
    if (!hasPersistentId(persistentId))
        return 0;
    return fetchValue(QStringLiteral("SELECT lmid FROM m WHERE pmid = ? LIMIT 1"), {persistentId}).toLongLong();
}

// Returns 1 and sets the exercise's id to its local id on success. Returns 0 for a null exercise,
// when no write transaction opens, when the persistent id is already held by a complete or
// non-exercise manifest, or on any failed statement. In those cases the id is left unchanged.
int ZoDbExercise::insert(ZoExercise* exercise)
{
    if (!exercise)
        return 0;
    // What is stored already is looked at inside the write: another
    // connection may store the same exercise while this one waits for the lock.
    WriteTransaction transaction(mDatabase);
    if (!transaction.isActive())
        return 0;
    // The exercise's own id is reused only when it parses and an m row with that lmid still
    // exists; write then updates that manifest instead of adding one. For example, an id "17" with
    // no m row 17 falls back to 0 and a new manifest.
    qint64 existing = 0;
    IdList::toId(exercise->id(), &existing);
    if (existing > 0 && !fetchValue(QStringLiteral("SELECT lmid FROM m WHERE lmid = ?"), {existing}).isValid())
        existing = 0;
    // An exercise known only as the translation of another (no sound of its
    // own) is completed: the full exercise takes its id and its translations.
    qint64 translationOnly = 0;
    // The persistent id is held by another manifest. That manifest is rejected when it is a
    // complete exercise in v_e or has no textual exercise row; otherwise it is a translation-only
    // exercise that the full one replaces.
    if (existing == 0 && localIdOf(exercise->pId()) != 0) {
        const qint64 held = localIdOf(exercise->pId());
        const bool complete = fetchValue(QStringLiteral("SELECT 1 FROM v_e WHERE mlmid = ? LIMIT 1"), {held}).isValid();
        const bool textualExercise = fetchValue(QStringLiteral("SELECT 1 FROM tm WHERE mlmid = ? AND tmttmtid = ?"),
                                                {held, ZoDbCodes::TextualExercise})
                                         .isValid();
        if (complete || !textualExercise) {
            qCWarning(lcStore).noquote().nospace() << "exercise " << exercise->pId() << " is already stored";
            return 0;
        }
        translationOnly = held;
    }
    qint64 id = 0;
    // The held manifest gives up its persistent id before write runs, so the new manifest written
    // with the same pId is then the only one carrying it, and later localIdOf lookups find the new
    // one.
    if (translationOnly != 0 && !run(QStringLiteral("UPDATE m SET pmid = '0' WHERE lmid = ?"), {translationOnly}))
        return 0;
    if (!write(exercise, existing, &id))
        return 0;
    // After write has the new id, the translation-member links that pointed at the held manifest
    // are moved to it. Then the held manifest's own relations, textual rows and m row are deleted;
    // any failure returns before the commit.
    if (translationOnly != 0
        && (!run(QStringLiteral("UPDATE crlt SET mchmid = ? WHERE mchmid = ? AND crtcrtid = ?"),
                 {id, translationOnly, ZoDbCodes::RelationTranslationMember})
            || !run(QStringLiteral("DELETE FROM crlt WHERE mprmid = ?"), {translationOnly})
            || !run(QStringLiteral("DELETE FROM tm WHERE mlmid = ?"), {translationOnly})
            || !run(QStringLiteral("DELETE FROM m WHERE lmid = ?"), {translationOnly})))
        return 0;
    // A failed commit returns 0 with the exercise's id untouched, so the caller never sees the id
    // of rows that were not kept.
    if (!transaction.commit())
        return 0;
    exercise->setId(QString::number(id));
    return 1;
}

// Gathers into one Answers, through answerAhead, the names that writing this exercise involves:
// the empty language and learner level, and the exercise's language, country and fluency level.
// For each field it adds the field's language, plus the context language for a translation or the
// field name as a tag for any other field.
ZoDbHelper::Answers ZoDbExercise::namesOf(const ZoExercise& exercise, const ZoDbHelper& names)
{
    ZoDbHelper::Answers answers;
    const QString language = QStringLiteral("Language");
    // Rows written without a name of theirs (a translation group) look up the empty one.
    names.answerAhead(ZoDbHelper::LanguageIdOf, QString(), &answers);
    names.answerAhead(ZoDbHelper::LearnerLevelIdOf, QString(), &answers);
    names.answerAhead(ZoDbHelper::LanguageIdOf, exercise.language(), &answers);
    names.answerAhead(ZoDbHelper::CountryIdOf, exercise.country(), &answers);
    names.answerAhead(ZoDbHelper::FluencyLevelIdOf, exercise.fluencyLevel(), &answers);
    const ZoExercise::FieldMap fields = exercise.fields();
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        // For a "Translation" field the Language value is the translated term's language, which
        // insertTranslations passes to insertTerm; for any other field the key is the tag name
        // that insertField resolves with tagId.
        names.answerAhead(ZoDbHelper::LanguageIdOf, it.value().value(language), &answers);
        if (it.key() == QLatin1String("Translation"))
            names.answerAhead(ZoDbHelper::LanguageIdOf, it.value().value(QStringLiteral("Context_Language")), &answers);
        else
            names.answerAhead(ZoDbHelper::TagIdOf, it.key(), &answers);
    }
    return answers;
}

// Writes every row of one exercise inside the caller's transaction and returns false at the first
// failing step, leaving the earlier rows to be discarded by the caller not committing. A non-zero
// localId reuses that manifest; *id is set once the manifest is known.
bool ZoDbExercise::write(const ZoExercise* exercise, qint64 localId, qint64* id)
{
    const QString language = exercise->language();
    const int termId = insertTerm(exercise->persistentTermId(), exercise->term(), language, exercise->creator(),
                                  exercise->creatorUid());
    if (termId == 0)
        return false;

    // Recording rows are written only when there is a media path and mediaId fails
    // hasPersistentId. A recording already stored under persistentMediaId is reused; otherwise a
    // media manifest with the voice as supplier and its mm row are added. Without a media path
    // mediaId stays as given, so an empty one links child 0 below.
    QString mediaId = exercise->mediaId();
    if (!exercise->mediaPath().isEmpty() && !hasPersistentId(mediaId)) {
        const qint64 stored = localIdOf(exercise->persistentMediaId());
        if (stored != 0) {
            mediaId = QString::number(stored);
        } else {
            QHash<QString, QString> out;
            if (!insertManifest(&out, exercise->persistentMediaId(), ZoDbCodes::ManifestMedia, exercise->voice(),
                                exercise->voiceUid()))
                return false;
            mediaId = out.value(QStringLiteral("Id"));
            if (!insertMediaManifest(mediaId.toInt(), ZoDbCodes::MediaSound, exercise->mediaName(),
                                     QString::fromLatin1(ZoDbCodes::MediaSoundFormat), exercise->mediaPath(),
                                     exercise->voice(), exercise->country(), exercise->stateProv(),
                                     exercise->locality(), language, exercise->localeDesc(), exercise->fluencyLevel()))
                return false;
        }
    }

    if (localId != 0) {
        // Stored already: it becomes local content again.
        if (!run(QStringLiteral("UPDATE m SET pmid = '0', dul = 0 WHERE lmid = ?"), {localId}))
            return false;
        *id = localId;
    } else {
        QHash<QString, QString> out;
        if (!insertManifest(&out, exercise->pId(), ZoDbCodes::ManifestTextual, exercise->creator(),
                            exercise->creatorUid()))
            return false;
        *id = out.value(QStringLiteral("Id")).toLongLong();
    }
    const int exerciseId = int(*id);
    // The exercise's textual row carries only its language; the term text lives in the term's own
    // row, which the relation below links to.
    if (!insertTextualManifest(exerciseId, ZoDbCodes::TextualExercise, {{QStringLiteral("Language"), language}}))
        return false;
    // The recording link is written also without a recording (child 0).
    if (!insertRelation(exerciseId, termId, ZoDbCodes::RelationExercisePart, 0)
        || !insertRelation(exerciseId, mediaId.toInt(), ZoDbCodes::RelationExercisePart, 0))
        return false;

    // Fields are written in the map's order: the "Translation" key goes to insertTranslations,
    // whose 1 or 0 is taken as a bool, and every other key to insertField as a tag value.
    const ZoExercise::FieldMap fields = exercise->fields();
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        const bool ok = it.key() == QLatin1String("Translation") ? insertTranslations(exerciseId, exercise, it.value())
                                                                 : insertField(exerciseId, it.key(), it.value());
        if (!ok)
            return false;
    }
    return true;
}

// Returns the local id of a term row with this trimmed text and language, reusing a stored one
// when it fits and creating one otherwise; returns 0 on any failure. A null language id is bound
// as NULL, so "+lclid IS ?" matches only rows whose language is NULL.
int ZoDbExercise::insertTerm(QString persistentTermId, QString term, QString language, QString creator,
                             QString creatorUid)
{
    term = term.trimmed();
    const QString languageId = mHelper->languageId(language);
    bool ok = false;
    const QVariant found = fetchValue(termLookupSql(), {term, languageId.isNull() ? QVariant() : QVariant(languageId)},
                                      &ok);
    // A failed lookup aborts with 0; a lookup that runs but finds nothing gives -1, meaning that a
    // new term is needed.
    if (!ok)
        return 0;
    qint64 termId = found.isValid() ? found.toLongLong() : -1;
    QString storedId = QString::fromLatin1(ZoDbCodes::NoPersistentId);
    // A found term is kept unless both it and the caller carry persistent ids and they differ. For
    // example, "dog" stored with persistent id A and asked for with B gives a second local "dog"
    // term.
    if (termId != -1) {
        storedId = text(fetchValue(QStringLiteral("SELECT pmid FROM m WHERE lmid = ?"), {termId}));
        if (hasPersistentId(persistentTermId) && hasPersistentId(storedId) && storedId != persistentTermId) {
            // Same text, but another term of the network.
            termId = -1;
            storedId = QString::fromLatin1(ZoDbCodes::NoPersistentId);
        }
    }
    if (termId == -1) {
        QHash<QString, QString> out;
        // A new term always starts without a persistent id; storedId stays NoPersistentId, so the
        // step below can still attach the caller's id.
        if (!insertManifest(&out, QString::fromLatin1(ZoDbCodes::NoPersistentId), ZoDbCodes::ManifestTextual, creator,
                            creatorUid))
            return 0;
        termId = out.value(QStringLiteral("Id")).toLongLong();
        if (!insertTextualManifest(int(termId), ZoDbCodes::TextualTerm,
                                   {{QStringLiteral("Value"), term}, {QStringLiteral("Language"), language}}))
            return 0;
    }
    // Reaching the else branch means that the stored id is persistent and, after the check above,
    // equal to persistentTermId, so there is nothing to change. ddl is set to the current Unix
    // time together with the id.
    if (hasPersistentId(persistentTermId)) {
        if (!hasPersistentId(storedId)) {
            // The persistent id goes to this term unless another manifest has it.
            if (localIdOf(persistentTermId) == 0
                && !run(QStringLiteral("UPDATE m SET pmid = ?, ddl = strftime('%s','now') WHERE lmid = ?"),
                        {persistentTermId, termId}))
                return 0;
        } else {
            qCDebug(lcStore, "term/pmid %s/%s already exists locally", term.toLatin1().constData(),
                    persistentTermId.toLatin1().constData());
        }
    }
    return int(termId);
}

// The statement binds the trimmed text, then the language id. LIMIT 1 takes the first of several
// matching rows.
QString ZoDbExercise::termLookupSql()
{
    // The unary plus keeps the planner on the term index.
    return QStringLiteral("SELECT mlmid FROM tm WHERE mv = ? AND +lclid IS ? AND +tmttmtid = 1 LIMIT 1");
}

// Writes one translation of the exercise: the translated term, a translated exercise (reused when
// its persistent id is stored), and a group linking both exercises, with an optional context. Keys
// missing from translation default to empty text, the exercise's creator and "0" persistent ids.
// Returns 1 or 0.
int ZoDbExercise::insertTranslations(int exerciseId, const ZoExercise* exercise, QHash<QString, QString> translation)
{
    QHash<QString, QString> values{{QStringLiteral("Value"), QString()},
                                   {QStringLiteral("Language"), QString()},
                                   {QStringLiteral("Context"), QString()},
                                   {QStringLiteral("Context_Language"), QString()},
                                   {QStringLiteral("Creator"), exercise->creator()},
                                   {QStringLiteral("CreatorUid"), exercise->creatorUid()},
                                   {QStringLiteral("PersistentTranslationId"), QStringLiteral("0")},
                                   {QStringLiteral("PersistentTrExerciseId"), QStringLiteral("0")},
                                   {QStringLiteral("PersistentTrTermId"), QStringLiteral("0")}};
    for (auto it = translation.cbegin(); it != translation.cend(); ++it)
        values.insert(it.key(), it.value());
    const QString language = values.value(QStringLiteral("Language"));
    const QString creator = values.value(QStringLiteral("Creator"));
    const QString creatorUid = values.value(QStringLiteral("CreatorUid"));

    const int termId = insertTerm(values.value(QStringLiteral("PersistentTrTermId")),
                                  values.value(QStringLiteral("Value")), language, creator, creatorUid);
    if (termId == 0)
        return 0;

    const QString trExercisePid = values.value(QStringLiteral("PersistentTrExerciseId"));
    // A new translated exercise gets its textual row and a link to its term but no recording link,
    // unlike the exercises that write stores.
    qint64 trExerciseId = localIdOf(trExercisePid);
    if (trExerciseId == 0) {
        QHash<QString, QString> out;
        if (!insertManifest(&out, trExercisePid, ZoDbCodes::ManifestTextual, creator, creatorUid))
            return 0;
        trExerciseId = out.value(QStringLiteral("Id")).toLongLong();
        if (!insertTextualManifest(int(trExerciseId), ZoDbCodes::TextualExercise,
                                   {{QStringLiteral("Language"), language}})
            || !insertRelation(int(trExerciseId), termId, ZoDbCodes::RelationExercisePart, 0))
            return 0;
    }

    // When the group's persistent id is already stored, no group rows are written here and the
    // existing group is left as it is.
    const QString groupPid = values.value(QStringLiteral("PersistentTranslationId"));
    if (localIdOf(groupPid) != 0)
        return 1; // the group is stored already, with its members and context
    QHash<QString, QString> out;
    if (!insertManifest(&out, groupPid, ZoDbCodes::ManifestTextual, creator, creatorUid))
        return 0;
    const int groupId = out.value(QStringLiteral("Id")).toInt();
    // The group has an empty textual row and two member links, this exercise first. get finds
    // groups through such member links of the exercise.
    if (!insertTextualManifest(groupId, ZoDbCodes::TextualTranslation, {})
        || !insertRelation(groupId, exerciseId, ZoDbCodes::RelationTranslationMember, 0)
        || !insertRelation(groupId, int(trExerciseId), ZoDbCodes::RelationTranslationMember, 0))
        return 0;
    const QString context = values.value(QStringLiteral("Context"));
    // An empty context writes no kvp. A context is stored on the group with its own language, and
    // get reads back the group's first kvp of its context tag code.
    if (!context.isEmpty()
        && !insertKvp(groupId, ZoDbCodes::TagTranslationContext,
                      {{QStringLiteral("Value"), context},
                       {QStringLiteral("Language"), values.value(QStringLiteral("Context_Language"))}}))
        return 0;
    return 1;
}

// The tag id comes from the helper as text; a non-numeric or empty one converts to 0.
int ZoDbExercise::insertField(int exerciseId, QString name, QHash<QString, QString> values)
{
    return insertKvp(exerciseId, mHelper->tagId(name).toInt(), values);
}

// Returns a new exercise or nullptr. A complete exercise is read from v_e together with its own
// manifest (creator) and its recording's manifest (persistent id, voice uid). Failing that, a
// text-only exercise is read from v_te. A non-numeric localId leaves id at 0, so neither query
// runs and nullptr is returned.
ZoExercise* ZoDbExercise::get(QString localId)
{
    qint64 id = 0;
    QList<QVariantList> rows;
    if (IdList::toId(localId, &id)) {
        rows = fetch(QStringLiteral("SELECT v_e.mlmid, v_e.mv, v_e.lclid, v_e.mmp, v_e.mmfn, v_e.cccid, v_e.sp, "
                                    "v_e.l, v_e.v, v_e.ld, v_e.pmid, v_e.tmid, v_e.mmid, v_e.flflid, m.sbun, "
                                    "m.sbuid, media.pmid, media.sbuid FROM v_e, m, m AS media "
                                    "WHERE v_e.mlmid = ? AND m.lmid = v_e.mlmid AND media.lmid = v_e.mmid LIMIT 1"),
                     {id});
    }
    QHash<QString, QString> data;
    if (!rows.isEmpty()) {
        data = fieldsOf(rows.first(), kExerciseFields, int(std::size(kExerciseFields)));
    } else {
        if (id != 0) {
            rows = fetch(QStringLiteral("SELECT v_te.mlmid, v_te.mv, v_te.lclid, v_te.pmid, v_te.tmid, m.sbun, "
                                        "m.sbuid FROM v_te, m WHERE v_te.mlmid = ? AND m.lmid = v_te.mlmid LIMIT 1"),
                         {id});
        }
        if (rows.isEmpty()) {
            qCDebug(lcStore, "complete exercise or translation with local manifest ID %s does not exist!",
                    localId.toLatin1().constData());
            return nullptr;
        }
        data = fieldsOf(rows.first(), kTextOnlyFields, int(std::size(kTextOnlyFields)));
    }
    // The term's persistent id is read from the term's manifest. A missing TermId converts to 0,
    // which no m row is expected to match.
    data.insert(QStringLiteral("PersistentTermId"),
                text(fetchValue(QStringLiteral("SELECT pmid FROM m WHERE lmid = ?"),
                                {data.value(QStringLiteral("TermId")).toLongLong()})));

    auto* exercise = new ZoExercise(data);

    // Kvps come in kid order. Each is added under its tag's name, and its "Id" holds the tag code
    // ktktid, not the kvp's row id.
    const QList<QVariantList> kvps =
        fetch(QStringLiteral("SELECT ktktid, kv, lclid FROM k WHERE mlmid = ? ORDER BY kid"), {id});
    for (const QVariantList& row : kvps) {
        exercise->addField(mHelper->tagName(text(row.at(0))),
                           {{QStringLiteral("Id"), text(row.at(0))},
                            {QStringLiteral("Value"), text(row.at(1))},
                            {QStringLiteral("Language"), mHelper->languageName(text(row.at(2)))}});
    }

    // The field name falls back to "Translation", the key that write sends to insertTranslations,
    // so an exercise read here can be written back.
    QString translationName = mHelper->manifestName(QString::number(ZoDbCodes::TextualTranslation));
    if (translationName.isEmpty())
        translationName = QStringLiteral("Translation");
    // Groups are those this exercise is a member of. For each one, the first other member gives
    // the translated term text and its language, and the group's first context kvp gives the
    // context; a group with neither still adds an empty field.
    const QList<QVariantList> groups =
        fetch(QStringLiteral("SELECT mprmid FROM crlt WHERE crtcrtid = 7 AND mchmid = ? ORDER BY crid"), {id});
    for (const QVariantList& group : groups) {
        const qint64 groupId = group.at(0).toLongLong();
        QHash<QString, QString> values;
        const QList<QVariantList> members =
            fetch(QStringLiteral("SELECT v_tmcrlt.mv, tm.lclid FROM crlt, tm, v_tmcrlt "
                                 "WHERE crlt.mprmid = ? AND crlt.crtcrtid = 7 AND crlt.mchmid <> ? "
                                 "AND tm.mlmid = crlt.mchmid AND v_tmcrlt.mprmid = tm.mlmid LIMIT 1"),
                  {groupId, id});
        if (!members.isEmpty()) {
            values.insert(QStringLiteral("Id"), QString::number(groupId));
            values.insert(QStringLiteral("PId"), QStringLiteral("0"));
            values.insert(QStringLiteral("Value"), text(members.first().at(0)));
            values.insert(QStringLiteral("Language"), mHelper->languageName(text(members.first().at(1))));
        }
        const QList<QVariantList> context = fetch(
            QStringLiteral("SELECT kv, lclid FROM k WHERE ktktid = 2 AND mlmid = ? ORDER BY kid LIMIT 1"), {groupId});
        if (!context.isEmpty()) {
            values.insert(QStringLiteral("Context"), text(context.first().at(0)));
            values.insert(QStringLiteral("Context_Language"), mHelper->languageName(text(context.first().at(1))));
        }
        exercise->addField(translationName, values);
    }
    return exercise;
}

// Commits only when removeRows succeeds; false also when no write transaction opens or the commit
// fails.
bool ZoDbExercise::removeOne(qint64 id, bool* inLesson)
{
    WriteTransaction transaction(mDatabase);
    return transaction.isActive() && removeRows(id, inLesson) && transaction.commit();
}

// Deletes the exercise's manifest, rows and relations and those of every group it belongs to, and
// returns false on any failure. inLesson must point to a flag; it is set only when a relation of
// code 3 has the exercise as child, and then nothing is deleted.
bool ZoDbExercise::removeRows(qint64 id, bool* inLesson)
{
    // Looked at inside the write: a lesson another connection stored before
    // the write lock came holds it now.
    bool ok = false;
    const QVariant lesson =
        fetchValue(QStringLiteral("SELECT mprmid FROM crlt WHERE mchmid = ? AND crtcrtid = 3 LIMIT 1"), {id}, &ok);
    if (!ok)
        return false;
    if (lesson.isValid()) {
        *inLesson = true;
        qCWarning(lcStore).noquote().nospace()
            << "exercise " << id << " belongs to lesson " << lesson.toString() << " and stays stored";
        return false;
    }
    const QList<QVariantList> groups =
        fetch(QStringLiteral("SELECT mprmid FROM crlt WHERE mchmid = ? AND crtcrtid = 7"), {id}, &ok);
    if (!ok)
        return false;
    // When the exercise is linked into the same group twice, the group's second pass deletes no
    // rows, and those statements still succeed.
    QList<qint64> manifests{id};
    for (const QVariantList& group : groups)
        manifests.append(group.at(0).toLongLong());
    // The trigger on m removes the parts as well; the explicit deletes keep
    // the removal whole without it. Term, recording and translation stay.
    for (qint64 manifest : manifests) {
        if (!run(QStringLiteral("DELETE FROM m WHERE lmid = ?"), {manifest})
            || !run(QStringLiteral("DELETE FROM tm WHERE mlmid = ?"), {manifest})
            || !run(QStringLiteral("DELETE FROM k WHERE mlmid = ?"), {manifest})
            || !run(QStringLiteral("DELETE FROM crlt WHERE mprmid = ?"), {manifest}))
            return false;
    }
    return true;
}

// Removes exercises from localIds starting at *next and advances *next past each attempted id,
// stopping at the end of the list or once budgetMs has elapsed. The do-while tries at least one id
// per call, so *next must be below localIds.size(). For example, 1000 ids at 50 ms may take
// several calls until *next reaches 1000.
ExerciseRemoval ZoDbExercise::removeSlice(const QStringList& localIds, qsizetype* next, int budgetMs)
{
    ExerciseRemoval slice;
    WriteTransaction transaction(mDatabase);
    if (!transaction.isActive()) {
        // No write now (a read-only file, another write that does not end):
        // none of the rest is removed.
        slice.failed = int(localIds.size() - *next);
        *next = localIds.size();
        return slice;
    }
    QElapsedTimer clock;
    clock.start();
    QStringList removed;
    do {
        const QString& localId = localIds.at((*next)++);
        qint64 id = 0;
        bool inLesson = false;
        // Each exercise whole or not at all; the others of the slice stay as they are.
        if (!IdList::toId(localId, &id) || !run(QStringLiteral("SAVEPOINT exercise"))) {
            // A non-numeric id or a savepoint that cannot open counts as failed without touching
            // any rows.
            ++slice.failed;
        } else if (removeRows(id, &inLesson)) {
            if (run(QStringLiteral("RELEASE exercise")))
                removed << localId;
            else
                ++slice.failed;
        } else {
            // Rolling back to the savepoint discards this exercise's partial deletes. Releasing it
            // ends the savepoint, so the next id can open one of the same name. A refusal because
            // of a lesson is counted apart from other failures.
            run(QStringLiteral("ROLLBACK TO exercise"));
            run(QStringLiteral("RELEASE exercise"));
            ++(inLesson ? slice.inLessons : slice.failed);
        }
    } while (*next < localIds.size() && clock.elapsed() < budgetMs);
    // Released savepoints only take effect with the commit; when it fails, every exercise listed
    // as removed is counted as failed and slice.removed stays empty.
    if (transaction.commit()) {
        slice.removed = removed;
    } else {
        qCWarning(lcStore).noquote().nospace() << removed.size() << " exercises could not be removed";
        slice.failed += int(removed.size());
    }
    return slice;
}

// Each id gets its own transaction, so a failure keeps the earlier removals. Non-numeric ids are
// skipped and do not change the result. Returns 0 when any valid id was not removed, including one
// kept for its lesson (which gets no warning here); an empty list gives 1.
int ZoDbExercise::remove(QStringList localIds)
{
    int result = 1;
    for (const QString& localId : localIds) {
        qint64 id = 0;
        if (!IdList::toId(localId, &id)) {
            qCDebug(lcStore) << "not an exercise id:" << localId;
            continue;
        }
        bool inLesson = false;
        if (!removeOne(id, &inLesson)) {
            if (!inLesson)
                qCWarning(lcStore).noquote().nospace() << "exercise " << id << " could not be removed";
            result = 0;
        }
    }
    return result;
}

QList<ZoUser*> ZoDbExercise::select(QHash<QString, QString>)
{
    return {};
}

// Builds the statement, its count and its bound values. An Id or IdList looks ids up in v_e; any
// other criteria search by term. An empty sql means that nothing can match, such as a non-numeric
// Id (byId is then still set) or an IdList with no id.
ZoDbExercise::RowQuery ZoDbExercise::rowQuery(const QHash<QString, QString>& criteria, int sortColumn, bool descending)
{
    RowQuery query;
    const bool sorted = sortColumn >= 0 && sortColumn < kColumnCount;
    const QString direction = descending ? QStringLiteral(" DESC") : QString();
    const QString id = criteria.value(QStringLiteral("Id"));
    if (!id.isEmpty() || criteria.contains(QStringLiteral("IdList"))) {
        QList<qint64> ids;
        if (!id.isEmpty()) {
            qint64 one = 0;
            if (IdList::toId(id, &one))
                ids.append(one);
            query.byId = true;
        } else {
            ids = IdList::parse(criteria.value(QStringLiteral("IdList")));
        }
        // An empty list asks for no exercise: it gives none, not every
        // exercise as a term search would (callers pass the ids they hold).
        if (ids.isEmpty())
            return query;
        // One bound value for the whole list: binding each id grows with the square of the list.
        query.sql = QStringLiteral("SELECT %1 FROM v_e WHERE mlmid IN (%2)").arg(viewColumnList(), IdList::inBound());
        if (sorted) {
            // The view's columns are unqualified, so the alias is cut off ("mm.cccid" gives
            // "cccid"). lower() makes the order ignore case, for example "ORDER BY lower(cccid)
            // DESC".
            const QString column = QString::fromLatin1(kColumns[sortColumn]).section(QLatin1Char('.'), 1);
            query.sql += QStringLiteral(" ORDER BY lower(%1)%2").arg(column, direction);
        }
        // A single id needs no count; queryModel skips countSql when byId is set.
        if (query.byId)
            query.sql += QStringLiteral(" LIMIT 1");
        query.countSql = QStringLiteral("SELECT count(*) FROM v_e WHERE mlmid IN (%1)").arg(IdList::inBound());
        // The whole list goes in as one value from IdList::bound, matching the single placeholder
        // that inBound puts in both statements.
        query.values.append(IdList::bound(ids));
        return query;
    }

    // The bound values follow the placeholders in text order: first the pattern for the LIKE of
    // the term subquery, then the language id of the filter, when there is one.
    query.byTerm = true;
    query.term = criteria.value(QStringLiteral("Term"));
    query.values.append(LikePattern::contains(query.term));
    const QString languageId = mHelper->languageId(criteria.value(QStringLiteral("Language")));
    query.languageId = languageId;
    QString filter = QString::fromLatin1(kJoin);
    // An empty language id adds no filter, so terms of every language match.
    if (!languageId.isEmpty()) {
        filter += QStringLiteral(" AND e.lclid = ?");
        query.values.append(languageId);
    }
    const QString terms = QStringLiteral("SELECT mlmid, mv FROM tm WHERE mv LIKE ? ESCAPE '\\' AND +tmttmtid = 1");
    // In SQLite, LIMIT -1 means no limit; here it keeps the subquery, with its ORDER BY, in force
    // instead of being merged into the outer query.
    if (sortColumn == 1) {
        // Only the terms are sorted; their exercises follow in that order.
        query.sql = QStringLiteral("SELECT %1 FROM (%2 ORDER BY lower(mv)%3 LIMIT -1) AS t%4")
                        .arg(columnList(), terms, direction, filter);
    } else {
        query.sql = QStringLiteral("SELECT %1 FROM (%2) AS t%3").arg(columnList(), terms, filter);
        // Other columns are sorted in the outer query by their qualified names, for example "ORDER
        // BY lower(mm.cccid)".
        if (sorted)
            query.sql +=
                QStringLiteral(" ORDER BY lower(%1)%2").arg(QString::fromLatin1(kColumns[sortColumn]), direction);
    }
    // The count uses the same bound values in the same order and leaves out any ORDER BY.
    query.countSql = QStringLiteral("SELECT count(*) FROM (%1) AS t%2").arg(terms, filter);
    return query;
}

// Runs the query unsorted and maps each row to the nine search fields, with the language and
// country ids turned into names. A query that can match nothing gives an empty list.
QList<QHash<QString, QString>> ZoDbExercise::search(QHash<QString, QString> criteria)
{
    const RowQuery query = rowQuery(criteria, -1, false);
    QList<QHash<QString, QString>> found;
    if (query.sql.isEmpty())
        return found;
    const QList<QVariantList> rows = fetch(query.sql, query.values, nullptr, false);
    for (const QVariantList& row : rows)
        found.append(fieldsOf(row, kExerciseFields, kSearchFieldCount));
    return found;
}

// Returns those of the given ids that are complete exercises in v_e, in input order and as
// written. Matching is by the text of the stored mlmid, and duplicates in the input are kept. For
// example, ["5", "9", "x"] with only 5 in v_e gives ["5"].
QStringList ZoDbExercise::storedIds(const QStringList& localIds)
{
    QStringList stored;
    const QList<qint64> ids = IdList::parse(localIds);
    if (ids.isEmpty())
        return stored;
    const QList<QVariantList> rows =
        fetch(QStringLiteral("SELECT mlmid FROM v_e WHERE mlmid IN (%1)").arg(IdList::inBound()), {IdList::bound(ids)},
              nullptr, false);
    QSet<QString> found;
    found.reserve(rows.size());
    for (const QVariantList& row : rows)
        found.insert(text(row.at(0)));
    for (const QString& id : localIds) {
        if (found.contains(id))
            stored.append(id);
    }
    return stored;
}

// Returns a new model of the exercises that match. A missing SortColumn converts to 0, which sorts
// by local id, and SortOrder "1" sorts descending. Every output pointer may be null.
QSqlQueryModel* ZoDbExercise::queryModel(QHash<QString, QString> criteria, QList<int>* hiddenColumns,
                                         QList<int>* resizedColumns, int* languageColumn, int* countryColumn,
                                         int* learnerLevelColumn)
{
    const int sortColumn = criteria.value(QStringLiteral("SortColumn")).toInt();
    const bool descending = criteria.value(QStringLiteral("SortOrder")).toInt() == 1;
    RowQuery query = rowQuery(criteria, sortColumn, descending);
    // "WHERE 0" yields the view's column names with no rows, so headers can still be set.
    if (query.sql.isEmpty()) {
        // Nothing can match: the columns without rows.
        query.sql = QStringLiteral("SELECT %1 FROM v_e WHERE 0").arg(viewColumnList());
    }

    std::shared_ptr<const ExerciseSnapshot> snapshot;
    // Only term searches use a snapshot, and only when an index is given and current returns one;
    // otherwise the statement is run against the database.
    if (query.byTerm && mExerciseIndex)
        snapshot = mExerciseIndex->current(mDatabase);
    QSqlQueryModel* model = nullptr;
    if (snapshot) {
        // Filtered and ordered in memory; the statement only names the columns.
        auto* rows = new SnapshotQueryModel(
            snapshot, snapshot->select(query.term, query.languageId,
                                       sortColumn >= 0 && sortColumn < kColumnCount ? sortColumn : -1, descending));
        rows->setColumns(mDatabase, QStringLiteral("SELECT %1 FROM v_e WHERE 0").arg(viewColumnList()));
        model = rows;
    } else {
        // The count runs only for queries that are not by id, and it stays -1 when it fails. For
        // example, 300 matches become -1 and are read at once, while 5000 are passed on to be read
        // as shown.
        int total = -1;
        if (!query.byId && !query.countSql.isEmpty()) {
            bool ok = false;
            const QVariant count = fetchValue(query.countSql, query.values, &ok,
                                              !query.sql.contains(QLatin1String(" IN (")));
            if (ok && count.isValid())
                total = count.toInt();
        }
        // Small results are read at once; large ones as they are shown.
        if (total >= 0 && total <= 512)
            total = -1;
        auto* rows = new StoreQueryModel;
        rows->run(mDatabase, query.sql, query.values, total);
        model = rows;
    }

    // The captions follow kColumns, and column 0 (the local id) gets no caption. The hidden
    // columns 0, 3, 4 and 6 are the id, the media path, the media name and the state or province.
    const char* const captions[] = {"",        "Study Term",     "Language", "MediaPath", "MediaName",
                                    "Country", "State/Province", "Locality", "Voice"};
    for (int c = 0; c < kColumnCount; ++c) {
        model->setHeaderData(c, Qt::Horizontal, c == 0 ? QString() : translate(captions[c]), Qt::EditRole);
        // The caption as written, which names the column whatever the language.
        model->setHeaderData(c, Qt::Horizontal, QString::fromLatin1(captions[c]), Qt::UserRole);
    }
    if (hiddenColumns)
        hiddenColumns->append({0, 3, 4, 6});
    if (resizedColumns)
        resizedColumns->append(1);
    if (languageColumn)
        *languageColumn = 2;
    if (countryColumn)
        *countryColumn = 5;
    if (learnerLevelColumn)
        *learnerLevelColumn = -1;
    return model;
}

// Lists the user's complete exercises that are not flagged dnul and whose dul and ddl are still 0,
// in local id order. Each row of local id, term and language becomes an item of type "Exercise"
// (translated for display).
QList<QHash<QString, QString>> ZoDbExercise::uploadableItems(QString userName)
{
    const QList<QVariantList> rows =
        fetch(QStringLiteral("SELECT v_e.mlmid, v_e.mv, v_e.lclid FROM v_e, m WHERE v_e.mlmid = m.lmid "
                             "AND m.dnul = 0 AND m.dul = 0 AND m.ddl = 0 AND m.sbun = ? ORDER BY v_e.mlmid"),
              {userName});
    return uploadItems(rows, translate("Exercise"), QStringLiteral("Exercise"));
}

// %1 is the column list and %2 the condition on m that picks the manifests; the caller binds that
// condition's values. The pending conditions are those of uploadableItems, applied to the view's
// tables directly.
QString ZoDbExercise::uploadableRowsSql(const QString& columns, const QString& manifests)
{
    // The joins of the exercise view, in this order, so that only the chosen
    // pending manifests are visited (idx_m_upload, idx_crlt_link).
    return QStringLiteral("SELECT %1 FROM m CROSS JOIN tm AS e CROSS JOIN crlt AS media_link CROSS JOIN mm "
                          "CROSS JOIN crlt AS term_link CROSS JOIN tm AS t "
                          "WHERE %2 AND m.ddl = 0 AND m.dul = 0 AND m.dnul = 0 "
                          "AND e.mlmid = m.lmid AND e.tmttmtid = 2 "
                          "AND media_link.mprmid = e.mlmid AND mm.mlmid = media_link.mchmid "
                          "AND term_link.mprmid = e.mlmid AND t.mlmid = term_link.mchmid AND t.tmttmtid = 1")
        .arg(columns, manifests);
}

QString ZoDbExercise::uploadableCountSql()
{
    return uploadableRowsSql(QStringLiteral("COUNT(*)"), QStringLiteral("m.sbun = ?"));
}

// -1 when the count cannot be read, so a failure is not taken for zero pending exercises.
int ZoDbExercise::uploadableCount(QString userName)
{
    const QVariant count = fetchValue(uploadableCountSql(), {userName});
    return count.isValid() ? count.toInt() : -1;
}

int ZoDbExercise::update(QString, QHash<QString, QString>)
{
    return 1;
}

// Replaces a stored exercise's content with the source's while keeping its local id. The exercise
// must have a tm row of code 2. Its relations of code 2, textual rows and kvps go, and so do the
// translation groups it belongs to. The manifest becomes local content of the source's creator,
// and write then adds rows from the source.
int ZoDbExercise::overwrite(QString localId, ZoExercise* source)
{
    qint64 id = 0;
    if (!source || !IdList::toId(localId, &id))
        return 0;
    if (!fetchValue(QStringLiteral("SELECT mlmid FROM tm WHERE mlmid = ? AND tmttmtid = 2"), {id}).isValid()) {
        qCWarning(lcStore).noquote().nospace() << "exercise " << localId << " is not stored";
        return 0;
    }
    bool ok = false;
    // The groups are read before the transaction opens, because the member links that name them
    // are not part of what the deletes below remove.
    const QList<QVariantList> groups =
        fetch(QStringLiteral("SELECT mprmid FROM crlt WHERE mchmid = ? AND crtcrtid = 7"), {id}, &ok);
    if (!ok)
        return 0;
    WriteTransaction transaction(mDatabase);
    if (!transaction.isActive())
        return 0;
    // The stored exercise keeps its manifest and becomes a new local one of
    // the source's creator; its own rows are written again from the source.
    if (!run(QStringLiteral("DELETE FROM crlt WHERE mprmid = ? AND crtcrtid = 2"), {id})
        || !run(QStringLiteral("UPDATE m SET pmid = '0', ddl = 0, dul = 0, dnul = 0, sbuid = ?, sbun = ?, "
                               "dc = strftime('%s','now') WHERE lmid = ?"),
                {notNull(source->creatorUid()), source->creator(), id})
        || !run(QStringLiteral("DELETE FROM tm WHERE mlmid = ?"), {id})
        || !run(QStringLiteral("DELETE FROM k WHERE mlmid = ?"), {id}))
        return 0;
    for (const QVariantList& group : groups) {
        const qint64 groupId = group.at(0).toLongLong();
        if (!run(QStringLiteral("DELETE FROM m WHERE lmid = ?"), {groupId})
            || !run(QStringLiteral("DELETE FROM tm WHERE mlmid = ?"), {groupId})
            || !run(QStringLiteral("DELETE FROM k WHERE mlmid = ?"), {groupId})
            || !run(QStringLiteral("DELETE FROM crlt WHERE mprmid = ?"), {groupId}))
            return 0;
    }
    qint64 written = 0;
    if (!write(source, id, &written) || !transaction.commit())
        return 0;
    return 1;
}

// "up" sets dul and "down" sets ddl to the current Unix time. Any other direction or a non-numeric
// id gives 0. An id with no m row still gives 1, since the UPDATE runs. Once dul is set,
// uploadableItems and uploadableCount leave the exercise out.
int ZoDbExercise::markTransferred(QString localId, QString direction)
{
    QString sql;
    if (direction == QLatin1String("up"))
        sql = QStringLiteral("UPDATE m SET dul = strftime('%s','now') WHERE lmid = ?");
    else if (direction == QLatin1String("down"))
        sql = QStringLiteral("UPDATE m SET ddl = strftime('%s','now') WHERE lmid = ?");
    qint64 id = 0;
    if (sql.isEmpty() || !IdList::toId(localId, &id))
        return 0;
    return run(sql, {id}) ? 1 : 0;
}

// Maps the first count columns of the row to the given names, turning language, country and
// fluency level ids into names through the helper. QList::value returns an invalid QVariant for a
// column past the row's end instead of reading out of range.
QHash<QString, QString> ZoDbExercise::fieldsOf(const QVariantList& row, const char* const* names, int count) const
{
    QHash<QString, QString> fields;
    for (int c = 0; c < count; ++c) {
        const QString name = QLatin1String(names[c]);
        QString value = text(row.value(c));
        if (name == QLatin1String("Language"))
            value = mHelper->languageName(value);
        else if (name == QLatin1String("Country"))
            value = mHelper->countryName(value);
        else if (name == QLatin1String("FluencyLevel"))
            value = mHelper->fluencyLevelName(value);
        fields.insert(name, value);
    }
    return fields;
}
