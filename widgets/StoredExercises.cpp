/*
 * Finds which exercise ids the store holds, sending at most PartSize distinct ids per search as
 * one comma-separated list and letting window events run between parts. The two future-returning
 * calls use the store's background jobs when it has them; otherwise they work here and return a
 * ready future.
 */
#include "StoredExercises.h"

#include "IDbBackground.h"
#include "IDbManager.h"

#include <QCoreApplication>
#include <QSet>

void StoredExercises::byId(IDbManager* store, const QStringList& ids, QHash<QString, Record>* found)
{
    if (!store || !found)
        return;
    // asked drops repeats and empty ids, so each id is searched once; 1,001 distinct ids are
    // searched as 500, 500 and 1.
    QSet<QString> asked;
    QString idList;
    int inPart = 0;
    auto search = [&] {
        if (inPart == 0)
            return;
        for (const Record& row : store->search(QStringLiteral("Exercise"), {{QStringLiteral("IdList"), idList}}))
            found->insert(row.value(QStringLiteral("Id")), row);
        idList.clear();
        inPart = 0;
    };
    for (int i = 0; i < ids.size(); ++i) {
        const QString& id = ids.at(i);
        if (!id.isEmpty() && !asked.contains(id)) {
            asked.insert(id);
            idList += id + QLatin1Char(',');
            ++inPart;
        }
        // The window's events run between parts, not after the last.
        if (inPart == PartSize && i + 1 < ids.size()) {
            search();
            QCoreApplication::processEvents();
        }
    }
    // Sends the last, possibly partial, part; an empty part sends nothing.
    search();
}

QFuture<QStringList> StoredExercises::storedIds(IDbManager* store, const QStringList& ids)
{
    if (IDbBackground* jobs = dbBackgroundOf(store))
        return jobs->storedExercises(ids);
    QHash<QString, Record> found;
    byId(store, ids, &found);
    QStringList stored;
    // Walks the input, not found, so the ids keep their order and repeats.
    for (const QString& id : ids) {
        if (found.contains(id))
            stored.append(id);
    }
    return QtFuture::makeReadyFuture(stored);
}

QFuture<QStringList> StoredExercises::languagesOf(IDbManager* store, const QStringList& ids)
{
    if (IDbBackground* jobs = dbBackgroundOf(store))
        return jobs->exerciseLanguages(ids);
    return QtFuture::makeReadyFuture(store && !ids.isEmpty() ? store->languagesOf(ids) : QStringList());
}
