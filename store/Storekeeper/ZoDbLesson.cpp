/*
 * Handles lessons in the store through ZoDbBase's statement helpers: storing, searching, listing,
 * counting uploadable ones, rewriting and removing them. Member exercises travel in data hashes as
 * keys EId1, EId2, … and are read up to the first empty key. They are turned into local ids before
 * any write. Every write runs in one WriteTransaction that is committed only after each statement
 * has succeeded. filter builds the WHERE clause and bound values on the v_l view that search and
 * queryModel share. Member order lives in the sn column of crlt, which memberIds sorts by.
 */
#include "ZoDbLesson.h"

#include "IdList.h"
#include "LikePattern.h"
#include "StoreLog.h"
#include "StoreQueryModel.h"
#include "WriteTransaction.h"
#include "ZoDbCodes.h"
#include "ZoDbExercise.h"
#include "ZoDbHelper.h"
#include "ZoLesson.h"
#include "ZoUser.h"

#include <QCoreApplication>

namespace {

// Columns of v_l that the query model shows, in display order; the captions, the hidden and
// resized column numbers and the language and level columns in queryModel all index into this
// order, so reordering it means changing those too.
const char* const kModelColumns[] = {"mlmid", "mt", "md", "ec", "lclid", "llllid", "unm"};
// Must equal the number of entries in kModelColumns; it bounds both the sort column and the header
// loop.
constexpr int kModelColumnCount = 7;

QString translate(const char* text)
{
    return QCoreApplication::translate("ZoDbLesson", text);
}

// Key of the n-th lesson member in data hashes, counted from 1: memberKey(2) gives "EId2".
QString memberKey(int n)
{
    return QStringLiteral("EId%1").arg(n);
}

// Lessons none of whose members came from an unrecorded supplier.
const char* const kUploadable = " FROM v_l WHERE dnul = 0 AND dul = 0 AND ddl = 0 AND unm = ?"
                                " AND mlmid NOT IN (SELECT DISTINCT mprmid FROM crlt WHERE crtcrtid = 3"
                                " AND mchmid IN (SELECT lmid FROM m WHERE sbuid = '-1'))";

} // namespace

ZoDbLesson::ZoDbLesson(QSqlDatabase database, StatementCache* cache, ZoDbHelper* helper)
    : ZoDbBase(database, cache, helper)
{
}

ZoDbLesson::~ZoDbLesson() = default;

ZoLesson* ZoDbLesson::create(QHash<QString, QString> data)
{
    return new ZoLesson(data);
}

// With EId1="7", EId2="9" and no EId3 the result is ["7", "9"]; a gap ends the list, so an EId4
// after a missing EId3 is never read.
QStringList ZoDbLesson::memberTexts(const QHash<QString, QString>& data)
{
    QStringList texts;
    for (int n = 1;; ++n) {
        const QString member = data.value(memberKey(n));
        if (member.isEmpty())
            return texts;
        texts.append(member);
    }
}

// Stops without error at the first empty text, keeping the ids before it. On a text that is not a
// local id it returns false with the earlier ids already appended, and callers then store nothing.
bool ZoDbLesson::members(const QStringList& texts, QList<qint64>* ids)
{
    for (int n = 1; n <= texts.size(); ++n) {
        const QString& member = texts.at(n - 1);
        if (member.isEmpty())
            return true;
        qint64 id = 0;
        if (!IdList::toId(member, &id)) {
            qCWarning(lcStore).noquote().nospace()
                << "lesson member " << memberKey(n) << " is not a local id: " << member;
            return false;
        }
        ids->append(id);
    }
    return true;
}

// sn numbers the members 1, 2, 3 in list order, which memberIds sorts by; the first failing insert
// returns false, and callers then leave their transaction uncommitted.
bool ZoDbLesson::writeMembers(qint64 lessonId, const QList<qint64>& ids)
{
    for (int i = 0; i < ids.size(); ++i) {
        if (!run(QStringLiteral("INSERT INTO crlt (mprmid, mchmid, crtcrtid, sn) VALUES (?, ?, 3, ?)"),
                 {lessonId, ids.at(i), i + 1}))
            return false;
    }
    return true;
}

// Only a textual row of kind 3 makes an id a lesson, so the id of an exercise or other manifest
// gives false.
bool ZoDbLesson::isLesson(qint64 id)
{
    return fetchValue(QStringLiteral("SELECT mlmid FROM tm WHERE mlmid = ? AND tmttmtid = 3"), {id}).isValid();
}

// Turns the language and learner level names into ids through the helper, reads the members from
// EId1 onwards, and runs the full insert without the stored-only filter.
ZoLesson* ZoDbLesson::insert(QHash<QString, QString> data)
{
    return insert(data, mHelper->languageId(data.value(QStringLiteral("Language"))),
                  mHelper->learnerLevelId(data.value(QStringLiteral("LearnerLevel"))), memberTexts(data));
}

ZoLesson* ZoDbLesson::insert(const QHash<QString, QString>& data, const QString& languageId,
                             const QString& learnerLevelId, const QStringList& members, bool storedOnly)
{
    const QString title = data.value(QStringLiteral("Title"));
    const QString description = data.value(QStringLiteral("Description"));
    const QString language = data.value(QStringLiteral("Language"));
    const QString learnerLevel = data.value(QStringLiteral("LearnerLevel"));
    const QString username = data.value(QStringLiteral("Username"));
    const QString userId = data.value(QStringLiteral("UserId"));
    const QString pId = data.value(QStringLiteral("PId"));
    QList<qint64> ids;
    // Members are checked before the transaction opens, so a bad member returns null with no row
    // written.
    if (!this->members(members, &ids))
        return nullptr;

    WriteTransaction transaction(mDatabase);
    if (!transaction.isActive())
        return nullptr;
    QHash<QString, QString> out;
    if (!insertManifest(&out, pId, ZoDbCodes::ManifestTextual, username, userId))
        return nullptr;
    // The new manifest's local id, which the textual row and every member relation point at.
    const qint64 lessonId = out.value(QStringLiteral("Id")).toLongLong();
    // After the first write: no other connection deletes an exercise from
    // here to the commit.
    if (storedOnly && !ids.isEmpty()) {
        // Given 4, 8 and 5 with 8 deleted, storedIds gives 4 and 5 and the lesson is stored with
        // two members; if all three were deleted, null is returned before the commit.
        QStringList given;
        given.reserve(ids.size());
        for (qint64 id : std::as_const(ids))
            given << QString::number(id);
        ids.clear();
        for (const QString& id : ZoDbExercise(mDatabase, nullptr, mHelper).storedIds(given))
            ids << id.toLongLong();
        if (ids.isEmpty())
            return nullptr;
    }
    if (!insertTextualRow(int(lessonId), ZoDbCodes::TextualLesson,
                          {{QStringLiteral("Title"), title}, {QStringLiteral("Description"), description}}, languageId,
                          learnerLevelId)
        || !writeMembers(lessonId, ids) || !transaction.commit())
        return nullptr;

    // Keys are numbered from the list actually stored, so the example above yields EId1=4 and
    // EId2=5. The returned lesson carries the language and level names from data, not their ids.
    QHash<QString, QString> exerciseIds;
    for (int i = 0; i < ids.size(); ++i)
        exerciseIds.insert(memberKey(i + 1), QString::number(ids.at(i)));
    return new ZoLesson(QString::number(lessonId), pId, title, description, username, userId, language, learnerLevel,
                        exerciseIds);
}

// Each lesson gets its own transaction, so a failure leaves earlier removals committed and the
// loop goes on with the next id. Ids that are no local id or no lesson are skipped with a warning
// and leave the result at 1.
int ZoDbLesson::remove(QStringList localIds)
{
    int result = 1;
    for (const QString& localId : localIds) {
        qint64 id = 0;
        if (!IdList::toId(localId, &id) || !isLesson(id)) {
            qCWarning(lcStore).noquote().nospace() << "not a lesson: " << localId;
            continue;
        }
        WriteTransaction transaction(mDatabase);
        // Deletes the manifest, the textual row of kind 3, every relation with the lesson as
        // parent and the lesson's rows in k, stopping at the first failing statement.
        const bool ok = transaction.isActive() && run(QStringLiteral("DELETE FROM m WHERE lmid = ?"), {id})
                        && run(QStringLiteral("DELETE FROM tm WHERE mlmid = ? AND tmttmtid = 3"), {id})
                        && run(QStringLiteral("DELETE FROM crlt WHERE mprmid = ?"), {id})
                        && run(QStringLiteral("DELETE FROM k WHERE mlmid = ?"), {id}) && transaction.commit();
        if (!ok) {
            qCWarning(lcStore).noquote().nospace() << "lesson " << id << " could not be removed";
            result = 0;
        }
    }
    return result;
}

QList<ZoUser*> ZoDbLesson::select(QHash<QString, QString>)
{
    return {};
}

// Id takes precedence over IdList and sets *byId even when it is not a local id; the id list is
// then empty, and the empty filter tells callers that nothing matches. Without ids the title is
// matched with a LikePattern::contains pattern and backslash as the LIKE escape. The learner level
// is applied only when the language resolves to an id, so an unknown language filters by title
// alone.
QString ZoDbLesson::filter(const QHash<QString, QString>& criteria, QVariantList* values, bool* byId)
{
    *byId = false;
    const QString id = criteria.value(QStringLiteral("Id"));
    if (!id.isEmpty() || criteria.contains(QStringLiteral("IdList"))) {
        QList<qint64> ids;
        if (!id.isEmpty()) {
            *byId = true;
            qint64 one = 0;
            if (IdList::toId(id, &one))
                ids.append(one);
        } else {
            ids = IdList::parse(criteria.value(QStringLiteral("IdList")));
        }
        if (ids.isEmpty())
            return QString();
        values->append(IdList::bound(ids));
        return QStringLiteral(" WHERE mlmid IN (%1)").arg(IdList::inBound());
    }
    QString where = QStringLiteral(" WHERE mt LIKE ? ESCAPE '\\'");
    values->append(LikePattern::contains(criteria.value(QStringLiteral("Title"))));
    const QString language = criteria.value(QStringLiteral("Language"));
    const QString languageId = language.isEmpty() ? QString() : mHelper->languageId(language);
    if (!languageId.isEmpty()) {
        where += QStringLiteral(" AND lclid = ?");
        values->append(languageId);
        const QString level = criteria.value(QStringLiteral("LearnerLevel"));
        const QString levelId = level.isEmpty() ? QString() : mHelper->learnerLevelId(level);
        if (!levelId.isEmpty()) {
            where += QStringLiteral(" AND llllid = ?");
            values->append(levelId);
        }
    }
    return where;
}

// An Id search stops after one row. Each found lesson costs one more query for its members, which
// become EId1… in sn order with ExerciseCount set to their number; language and level ids are
// turned back into names.
QList<QHash<QString, QString>> ZoDbLesson::search(QHash<QString, QString> criteria)
{
    QVariantList values;
    bool byId = false;
    const QString where = filter(criteria, &values, &byId);
    QList<QHash<QString, QString>> found;
    if (where.isEmpty())
        return found;
    const QList<QVariantList> rows = fetch(QStringLiteral("SELECT mlmid, mt, md, unm, lclid, llllid FROM v_l%1%2")
                                               .arg(where, byId ? QStringLiteral(" LIMIT 1") : QString()),
                                           values, nullptr, !where.contains(QLatin1String(" IN (")));
    for (const QVariantList& row : rows) {
        QHash<QString, QString> lesson{{QStringLiteral("Id"), text(row.at(0))},
                                       {QStringLiteral("Title"), text(row.at(1))},
                                       {QStringLiteral("Description"), text(row.at(2))},
                                       {QStringLiteral("Username"), text(row.at(3))},
                                       {QStringLiteral("Language"), mHelper->languageName(text(row.at(4)))},
                                       {QStringLiteral("LearnerLevel"), mHelper->learnerLevelName(text(row.at(5)))}};
        const QStringList children = memberIds(text(row.at(0)));
        for (int i = 0; i < children.size(); ++i)
            lesson.insert(memberKey(i + 1), children.at(i));
        lesson.insert(QStringLiteral("ExerciseCount"), QString::number(children.size()));
        found.append(lesson);
    }
    return found;
}

// Empty for a lesson id that is not a local id; otherwise the child ids of the lesson's kind-3
// relations, as text, in sn order.
QStringList ZoDbLesson::memberIds(const QString& lessonId)
{
    QStringList ids;
    qint64 id = 0;
    if (!IdList::toId(lessonId, &id))
        return ids;
    const QList<QVariantList> rows =
        fetch(QStringLiteral("SELECT mchmid FROM crlt WHERE mprmid = ? AND crtcrtid = 3 ORDER BY sn"), {id});
    ids.reserve(rows.size());
    for (const QVariantList& row : rows)
        ids.append(text(row.at(0)));
    return ids;
}

// The user's lessons that pass kUploadable's filter, in ascending local id, each labelled with the
// translated and the untranslated word Lesson.
QList<QHash<QString, QString>> ZoDbLesson::uploadableItems(QString userName)
{
    const QList<QVariantList> rows = fetch(QStringLiteral("SELECT mlmid, mt, lclid") + QLatin1String(kUploadable)
                                               + QStringLiteral(" ORDER BY mlmid"),
                                           {userName});
    return uploadItems(rows, translate("Lesson"), QStringLiteral("Lesson"));
}

// Tests the three flags and the user name on m itself, and drops a lesson when any of its kind-3
// member relations leads to a manifest whose sbuid is '-1', the exclusion kUploadable makes
// through v_l.
QString ZoDbLesson::uploadableCountSql()
{
    return QStringLiteral("SELECT COUNT(*) FROM tm CROSS JOIN m WHERE tm.tmttmtid = 3 AND m.lmid = tm.mlmid "
                          "AND m.sbun = ? AND m.ddl = 0 AND m.dul = 0 AND m.dnul = 0 "
                          "AND NOT EXISTS (SELECT 1 FROM crlt CROSS JOIN m AS member WHERE crlt.mprmid = tm.mlmid "
                          "AND crlt.crtcrtid = 3 AND member.lmid = crlt.mchmid AND member.sbuid = '-1')");
}

// -1 when fetchValue gives no valid value; a user with no uploadable lessons gets 0.
int ZoDbLesson::uploadableCount(QString userName)
{
    const QVariant count = fetchValue(uploadableCountSql(), {userName});
    return count.isValid() ? count.toInt() : -1;
}

// An empty filter becomes WHERE 0, so the model still gets its seven columns but no rows.
QSqlQueryModel* ZoDbLesson::queryModel(QHash<QString, QString> criteria, QList<int>* hiddenColumns,
                                       QList<int>* resizedColumns, int* languageColumn, int* countryColumn,
                                       int* learnerLevelColumn)
{
    QStringList columns;
    for (const char* column : kModelColumns)
        columns.append(QString::fromLatin1(column));
    QVariantList values;
    bool byId = false;
    QString where = filter(criteria, &values, &byId);
    if (where.isEmpty())
        where = QStringLiteral(" WHERE 0");
    QString sql = QStringLiteral("SELECT %1 FROM v_l%2").arg(columns.join(QLatin1String(", ")), where);
    // A missing SortColumn reads as 0 and sorts by lower(mlmid); -1 or any value from 7 up leaves
    // the rows unordered. SortOrder 1 reverses the order.
    const int sortColumn = criteria.value(QStringLiteral("SortColumn")).toInt();
    if (sortColumn >= 0 && sortColumn < kModelColumnCount) {
        // The member count sorts as a number.
        sql += sortColumn == 3 ? QStringLiteral(" ORDER BY ec")
                               : QStringLiteral(" ORDER BY lower(%1)").arg(columns.at(sortColumn));
        if (criteria.value(QStringLiteral("SortOrder")).toInt() == 1)
            sql += QStringLiteral(" DESC");
    }
    if (byId)
        sql += QStringLiteral(" LIMIT 1");

    auto* model = new StoreQueryModel;
    model->run(mDatabase, sql, values, -1);
    // Indexed like kModelColumns; column 0, the id, gets no displayed caption and is reported as
    // hidden.
    const char* const captions[] = {"",         "Lesson Title",  "Description", "Exercises",
                                    "Language", "Learner Level", "Username"};
    for (int c = 0; c < kModelColumnCount; ++c) {
        model->setHeaderData(c, Qt::Horizontal, c == 0 ? QString() : translate(captions[c]), Qt::EditRole);
        // The caption as written, which names the column whatever the language.
        model->setHeaderData(c, Qt::Horizontal, QString::fromLatin1(captions[c]), Qt::UserRole);
    }
    if (hiddenColumns)
        hiddenColumns->append(0);
    if (resizedColumns)
        resizedColumns->append({1, 2});
    // Columns 4 and 5 hold the language and learner level ids. v_l gives the model no country
    // column, hence -1.
    if (languageColumn)
        *languageColumn = 4;
    if (countryColumn)
        *countryColumn = -1;
    if (learnerLevelColumn)
        *learnerLevelColumn = 5;
    return model;
}

// The first argument is ignored, and the lesson comes from data["Id"]. Members are parsed and the
// id is checked as a lesson before any write. Relations of every kind that have the lesson as
// parent are deleted, and kind-3 relations are then written afresh, numbered from 1.
int ZoDbLesson::update(QString, QHash<QString, QString> data)
{
    qint64 id = 0;
    QList<qint64> ids;
    if (!IdList::toId(data.value(QStringLiteral("Id")), &id) || !members(memberTexts(data), &ids))
        return 0;
    if (!isLesson(id)) {
        qCWarning(lcStore).noquote().nospace() << "not a lesson: " << id;
        return 0;
    }
    const QString languageId = mHelper->languageId(data.value(QStringLiteral("Language")));
    const QString levelId = mHelper->learnerLevelId(data.value(QStringLiteral("LearnerLevel")));
    WriteTransaction transaction(mDatabase);
    const bool ok = transaction.isActive()
                    && run(QStringLiteral("UPDATE tm SET mt = ?, md = ?, lclid = ?, llllid = ? "
                                          "WHERE mlmid = ? AND tmttmtid = 3"),
                           {data.value(QStringLiteral("Title")), data.value(QStringLiteral("Description")), languageId,
                            levelId, id})
                    && run(QStringLiteral("DELETE FROM crlt WHERE mprmid = ?"), {id}) && writeMembers(id, ids)
                    && transaction.commit();
    return ok ? 1 : 0;
}

int ZoDbLesson::overwrite()
{
    return 1;
}
