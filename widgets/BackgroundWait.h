#pragma once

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
}
