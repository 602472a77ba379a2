#include "DatabaseCheck.h"

#include <QDeadlineTimer>
#include <QThread>

#include <utility>

namespace {

constexpr int kStopAgainMs = 20;

} // namespace

DatabaseCheck::DatabaseCheck(QObject* parent)
    : QObject(parent)
{
}

DatabaseCheck::~DatabaseCheck()
{
    if (!mThread)
        return;
    // Asked again while it runs: a statement that started just as it was
    // asked the first time has not heard it.
    mStop.request();
    while (!mThread->wait(QDeadlineTimer(kStopAgainMs)))
        mStop.request();
}

void DatabaseCheck::start(std::function<bool(QueryStop& stop)> check)
{
    if (mThread)
        mThread->wait();
    mPending = true;
    mThread.reset(QThread::create([this, check = std::move(check)] { mIntact = check(mStop); }));
    // Heard on this object's thread, after the check has ended.
    connect(mThread.get(), &QThread::finished, this, &DatabaseCheck::finish);
    mThread->start();
}

void DatabaseCheck::finish()
{
    emit checked(mIntact);
}

void DatabaseCheck::whenSettled(QObject* context, std::function<void(bool usable)> done)
{
    mWaiting.append({QPointer<QObject>(context), std::move(done)});
    if (!mPending)
        QMetaObject::invokeMethod(this, &DatabaseCheck::runWaiting, Qt::QueuedConnection);
}

void DatabaseCheck::settle(bool usable)
{
    mUsable = usable;
    mPending = false;
    runWaiting();
}

void DatabaseCheck::runWaiting()
{
    const QList<QPair<QPointer<QObject>, std::function<void(bool)>>> waiting = std::exchange(mWaiting, {});
    for (const auto& [context, done] : waiting) {
        if (context)
            done(mUsable);
    }
}
