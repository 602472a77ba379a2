#include "StoredExercises.h"

#include "IDbBackground.h"
#include "IDbManager.h"
#include "WorkProgress.h"

#include <QCoreApplication>
#include <QSet>

bool StoredExercises::byId(IDbManager* store, const QStringList& ids, QHash<QString, Record>* found,
                           WorkProgress* progress, int offset)
{
    if (!store || !found)
        return true;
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
            if (progress && !progress->step(offset + i + 1))
                return false;
            QCoreApplication::processEvents();
        }
    }
    search();
    return !progress || progress->step(offset + int(ids.size()));
}

QFuture<QStringList> StoredExercises::storedIds(IDbManager* store, const QStringList& ids)
{
    if (IDbBackground* jobs = dbBackgroundOf(store))
        return jobs->storedExercises(ids);
    QHash<QString, Record> found;
    byId(store, ids, &found);
    QStringList stored;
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
