/*
 * Keeps per-user counts of uploadable exercise rows valid across calls by tagging them with two
 * marks: the file's data_version and the connection's total_changes(). settle() drops every count
 * as soon as either mark has moved, and count() fills in a missing user with one statement.
 * known() and remember() let a count made on another connection be kept only if the marks have not
 * moved since. beforeWrite() and afterWrite() bracket one of the store's own writes so the counts
 * can be adjusted by difference instead of counted again, and any failure along the way clears
 * everything.
 */
#include "UploadCounter.h"

#include "ZoDbExercise.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace {

// Per owner, the uploadable rows of the manifests this filter picks.
QString byOwner(const QString& manifests)
{
    // Grouping by m.sbun gives one row per owner name, holding that owner's number of uploadable
    // rows among the manifests the filter picks.
    return ZoDbExercise::uploadableRowsSql(QStringLiteral("m.sbun, COUNT(*)"), manifests)
           + QStringLiteral(" GROUP BY m.sbun");
}

// Adds into perUser instead of replacing, so running it once per id sums across ids: ids 5 and 9
// owned by "a" with 2 and 1 rows give "a" 3.
bool addRows(QSqlQuery& query, QHash<QString, int>* perUser)
{
    if (!query.exec())
        return false;
    while (query.next())
        (*perUser)[query.value(0).toString()] += query.value(1).toInt();
    return true;
}

} // namespace

// data_version moves when another connection commits to the file, and total_changes() moves with
// writes on this connection, so together they catch either kind of change.
bool UploadCounter::readMarks(QSqlDatabase database, Marks* marks)
{
    QSqlQuery query(database);
    if (!query.exec(QStringLiteral("PRAGMA data_version")) || !query.next())
        return false;
    marks->dataVersion = query.value(0).toLongLong();
    if (!query.exec(QStringLiteral("SELECT total_changes()")) || !query.next())
        return false;
    marks->changes = query.value(0).toLongLong();
    return true;
}

bool UploadCounter::contributions(QSqlDatabase database, const QList<qint64>& ids, qint64 newerThan,
                                  QHash<QString, int>* perUser)
{
    QSqlQuery one(database);
    if (!ids.isEmpty() && !one.prepare(byOwner(QStringLiteral("m.lmid = ?"))))
        return false;
    for (qint64 id : ids) {
        one.bindValue(0, id);
        if (!addRows(one, perUser))
            return false;
    }
    // beforeWrite passes a negative value to ask for the listed ids only, since the manifests the
    // write adds do not exist yet.
    if (newerThan < 0)
        return true;
    QSqlQuery newer(database);
    if (!newer.prepare(byOwner(QStringLiteral("m.lmid > ?"))))
        return false;
    newer.bindValue(0, newerThan);
    return addRows(newer, perUser);
}

bool UploadCounter::settle(QSqlDatabase database)
{
    Marks now;
    if (!readMarks(database, &now)) {
        clear();
        return false;
    }
    if (now != mMarks) {
        mCounts.clear();
        mMarks = now;
    }
    return true;
}

bool UploadCounter::known(QSqlDatabase database, const QString& userName, int* n, Marks* then)
{
    *then = Marks();
    // When settle fails, *then is left as the default Marks with dataVersion -1, which remember()
    // refuses.
    if (!settle(database))
        return false;
    *then = mMarks;
    const auto found = mCounts.constFind(userName);
    if (found == mCounts.constEnd())
        return false;
    *n = *found;
    return true;
}

// Because settle clears the counts whenever the marks have moved, a `then` taken before another
// write no longer equals mMarks, so the stale count is dropped.
void UploadCounter::remember(QSqlDatabase database, const QString& userName, int n, const Marks& then)
{
    // Marks that could not be read match nothing.
    if (n < 0 || then.dataVersion < 0 || !settle(database) || mMarks != then)
        return;
    mCounts.insert(userName, n);
}

int UploadCounter::count(QSqlDatabase database, const QString& userName)
{
    if (!settle(database))
        return -1;
    const auto known = mCounts.constFind(userName);
    if (known != mCounts.constEnd())
        return *known;
    QSqlQuery query(database);
    if (!query.prepare(ZoDbExercise::uploadableCountSql()))
        return -1;
    query.addBindValue(userName);
    if (!query.exec() || !query.next())
        return -1;
    const int n = query.value(0).toInt();
    mCounts.insert(userName, n);
    return n;
}

void UploadCounter::beforeWrite(QSqlDatabase database, const QList<qint64>& exerciseIds)
{
    mTracking = false;
    mBefore.clear();
    Marks now;
    QList<qint64> ids = exerciseIds;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // Adjusting only pays when there are counts and they still match the file; clearing makes the
    // next count() query afresh.
    if (mCounts.isEmpty() || !readMarks(database, &now) || now != mMarks) {
        clear();
        return;
    }
    QSqlQuery last(database);
    if (!last.exec(QStringLiteral("SELECT COALESCE(MAX(lmid), 0) FROM m")) || !last.next()
        || !contributions(database, ids, -1, &mBefore)) {
        clear();
        return;
    }
    // Every manifest the write adds gets an lmid above this, which afterWrite passes as newerThan
    // to pick them up.
    mLastId = last.value(0).toLongLong();
    // An id listed twice still changes once.
    mIds = ids;
    mTracking = true;
}

void UploadCounter::afterWrite(QSqlDatabase database)
{
    if (!mTracking)
        return;
    mTracking = false;
    Marks now;
    QHash<QString, int> after;
    // Another connection's commit in between leaves nothing to go by.
    if (!readMarks(database, &now) || now.dataVersion != mMarks.dataVersion
        || !contributions(database, mIds, mLastId, &after)) {
        clear();
        return;
    }
    // Only users already counted are adjusted. For example, 10 rows with before 3 and after 1 (two
    // rows removed) become 10 + 1 - 3 = 8.
    for (auto it = mCounts.begin(); it != mCounts.end(); ++it)
        it.value() += after.value(it.key()) - mBefore.value(it.key());
    // Taking the new marks, including this connection's raised total_changes, keeps the adjusted
    // counts valid for the next settle().
    mMarks = now;
}

void UploadCounter::clear()
{
    mCounts.clear();
    mMarks = Marks();
    mTracking = false;
}
