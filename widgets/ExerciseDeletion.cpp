/*
 * Deletes exercises by id. It uses the store's background job when dbBackgroundOf finds one,
 * running events until the job's future ends. Otherwise it removes one id at a time on this
 * thread, adds each result into a running total and hands every single-id slice to the callback,
 * which can stop the loop.
 */
#include "ExerciseDeletion.h"

#include "BackgroundWait.h"
#include "IDbManager.h"

#include <QObject>

ExerciseRemoval ExerciseDeletion::run(IDbManager* store, const QStringList& ids, const SliceDone& sliceDone)
{
    if (!store || ids.isEmpty())
        return {};
    if (IDbBackground* jobs = dbBackgroundOf(store)) {
        // Lives until the job has ended: the job calls back through it.
        QObject receiver;
        const QFuture<ExerciseRemoval> removal = jobs->removeExercises(ids, &receiver, sliceDone);
        runEventsUntilDone(removal);
        // A future that ended without a result gives an empty removal instead of a call to
        // result().
        return removal.resultCount() > 0 ? removal.result() : ExerciseRemoval{};
    }
    ExerciseRemoval all;
    for (const QString& id : ids) {
        ExerciseRemoval slice;
        if (store->remove(QStringLiteral("Exercise"), {id}))
            slice.removed << id;
        else
            ++slice.failed;
        all.removed += slice.removed;
        all.failed += slice.failed;
        if (sliceDone && !sliceDone(slice))
            break;
    }
    return all;
}
