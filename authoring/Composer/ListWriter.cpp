/*
 * Runs list writes and frees on the global thread pool while the window's thread stays responsive.
 * Each public call goes through run, which starts the work, shares a semaphore with it that the
 * worker releases once the work ends, and spins a local event loop that steps a progress dialog
 * until the future finishes. The destructor, waitForWork and freeLater all wait on the semaphore
 * of the latest run, so a list the work reads outlives that work.
 */
#include "ListWriter.h"

#include "WorkProgress.h"
#include "ZoWordList.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QPromise>
#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent>

namespace {

// Steps of a write's progress.
constexpr int kSteps = 1000;

// Writes list on the worker's thread.
ListWriter::Outcome writeOff(const QDir& listDir, ZoWordList* list, const std::function<void(int)>& step)
{
    ListWriter::Outcome outcome;
    outcome.written = ZoWordList::writeFile(
        listDir, *list,
        [&step](qint64 done, qint64 total) {
            // Scales bytes to the kSteps range: 250 of 1000 bytes gives step 250, and a total of 0
            // gives 0. Returning true never stops the write.
            step(total > 0 ? int(done * kSteps / total) : 0);
            return true;
        },
        &outcome.problem);
    return outcome;
}

// Waits until ended is released, and leaves it so for the next look.
void waitUntilEnded(QSemaphore& ended)
{
    // Acquiring blocks until the worker's release; releasing again keeps the count at one, so run
    // and a later waitForWork both pass.
    ended.acquire();
    ended.release();
}

} // namespace

ListWriter::~ListWriter()
{
    waitForWork();
}

void ListWriter::waitForWork()
{
    if (mEnded)
        waitUntilEnded(*mEnded);
}

ListWriter::Outcome ListWriter::run(QWidget* parent, const QString& title, const QString& label,
                                    const std::function<Outcome(const std::function<void(int)>& step)>& work)
{
    // Shared with the worker, so it stays valid even when this object is destroyed before the work
    // ends.
    const auto ended = std::make_shared<QSemaphore>();
    QFuture<Outcome> future = QtConcurrent::run([work, ended](QPromise<Outcome>& promise) {
        promise.setProgressRange(0, kSteps);
        promise.addResult(work([&promise](int step) { promise.setProgressValue(step); }));
        ended->release();
    });
    // Later waits by waitForWork and the destructor wait on this run's work only.
    mEnded = ended;
    WorkProgress progress(parent, title, label, kSteps);
    QFutureWatcher<Outcome> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    QObject::connect(&watcher, &QFutureWatcherBase::progressValueChanged, &loop,
                     [&progress](int step) { progress.step(step); });
    watcher.setFuture(future);
    // The window answers meanwhile; this object may be gone when the loop
    // ends (its owner waited for the work then).
    if (!future.isFinished())
        loop.exec();
    // Not through this object: it may be gone.
    waitUntilEnded(*ended);
    // A future with no result yields a default Outcome, so written is false.
    return future.resultCount() > 0 ? future.result() : Outcome();
}

bool ListWriter::write(QWidget* parent, const QString& title, const QString& label, const QDir& listDir,
                       ZoWordList* list, QString* problem)
{
    const Outcome outcome = run(parent, title, label, [listDir, list](const std::function<void(int)>& step) {
        return writeOff(listDir, list, step);
    });
    if (problem)
        *problem = outcome.problem;
    return outcome.written;
}

bool ListWriter::writeAndFree(QWidget* parent, const QString& title, const QString& label, const QDir& listDir,
                              std::unique_ptr<ZoWordList>& list, QString* problem)
{
    ZoWordList* written = list.get();
    const Outcome outcome = run(parent, title, label, [listDir, written](const std::function<void(int)>& step) {
        const Outcome result = writeOff(listDir, written, step);
        // The list is freed only after a good write; on failure the caller's unique_ptr still owns
        // it.
        if (result.written)
            delete written;
        return result;
    });
    // The worker freed it.
    if (outcome.written)
        (void)list.release();
    if (problem)
        *problem = outcome.problem;
    return outcome.written;
}

void ListWriter::free(QWidget* parent, const QString& title, const QString& label, std::unique_ptr<ZoWordList> list)
{
    if (!list)
        return;
    ZoWordList* freed = list.release();
    run(parent, title, label, [freed](const std::function<void(int)>&) {
        delete freed;
        // Freeing counts as written, with no problem text.
        return Outcome{true, QString()};
    });
}

void ListWriter::freeLater(std::unique_ptr<ZoWordList> list)
{
    // The work running may read the list.
    waitForWork();
    if (!list)
        return;
    ZoWordList* freed = list.release();
    // Deleted on a pool thread without waiting, after any running work has ended.
    QThreadPool::globalInstance()->start([freed] { delete freed; });
}
