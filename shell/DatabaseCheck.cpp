#include "DatabaseCheck.h"

#include <QThread>

#include <utility>

DatabaseCheck::DatabaseCheck(QObject* parent)
    : QObject(parent)
{
}

DatabaseCheck::~DatabaseCheck()
{
    if (mThread)
        mThread->wait();
}

void DatabaseCheck::start(std::function<bool()> check)
{
    if (mThread)
        mThread->wait();
    mPending = true;
    mThread.reset(QThread::create([this, check = std::move(check)] { mIntact = check(); }));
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
