#pragma once

#include "QueryStop.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

// A check of the local database file that runs on a thread of its own while
// the window goes on. Its owner hears checked() on the window's thread, acts
// on the verdict (it may ask the learner first) and then settles it: only
// then does what waited for the file run, told whether the file can be used.
class DatabaseCheck : public QObject
{
    Q_OBJECT

public:
    explicit DatabaseCheck(QObject* parent = nullptr);
    // Stops a check that still runs and waits for it to end; nothing is told.
    ~DatabaseCheck() override;

    // Runs check on a thread of its own; checked() follows with its result.
    // check hands stop to the connection it checks on (ZoDbFileManager::checkIntegrity).
    void start(std::function<bool(QueryStop& stop)> check);
    // From start() until settle().
    bool isPending() const { return mPending; }
    // Runs done from the window's loop once the verdict is settled (also when
    // it is already), unless context is gone by then.
    void whenSettled(QObject* context, std::function<void(bool usable)> done);
    // The owner's last word: whether the file can be used.
    void settle(bool usable);

signals:
    void checked(bool intact);

private:
    void finish();
    void runWaiting();

    std::unique_ptr<QThread> mThread;
    QueryStop mStop;
    std::atomic<bool> mIntact{false};
    bool mPending = false;
    bool mUsable = false;
    QList<QPair<QPointer<QObject>, std::function<void(bool)>>> mWaiting;
};
