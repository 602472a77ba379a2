/*
 * Implements the stop flag, and a watch that stores a connection's sqlite3 handle for request() to
 * interrupt, with each access to that handle under the mutex.
 */
#include "QueryStop.h"

#include "ZoDbConnection.h"

#include <sqlite3.h>

void QueryStop::request()
{
    // Set outside the lock, so requested() turns true even while a Watch holds the mutex.
    mRequested = true;
    const std::lock_guard<std::mutex> lock(mMutex);
    if (mHandle)
        sqlite3_interrupt(mHandle);
}

QueryStop::Watch::Watch(QueryStop* stop, const QSqlDatabase& database)
    : mStop(stop)
{
    if (!mStop)
        return;
    const std::lock_guard<std::mutex> lock(mStop->mMutex);
    mStop->mHandle = ZoDbConnection::handle(database);
}

QueryStop::Watch::~Watch()
{
    if (!mStop)
        return;
    const std::lock_guard<std::mutex> lock(mStop->mMutex);
    mStop->mHandle = nullptr;
}
