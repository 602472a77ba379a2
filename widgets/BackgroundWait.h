#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>

// Runs the window's events until the work behind the future has ended: the
// window answers meanwhile, and the caller goes on with the result. The
// caller's form may be gone by then: it checks before it goes on.
template <class T>
void runEventsUntilDone(const QFuture<T>& future)
{
    QEventLoop loop;
    QFutureWatcher<T> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    // A future finished already is announced too, through the loop.
    loop.exec();
    // The loop also ends when the application quits: the work still ends
    // before the caller frees what it reads. Its last step may run on this
    // thread (a continuation), so this thread's events run, not the learner's.
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
}
