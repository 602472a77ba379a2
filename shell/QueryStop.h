#pragma once

#include <atomic>
#include <mutex>

class QSqlDatabase;
struct sqlite3;

// Stops the statements one thread runs on a connection of its own from
// another thread. The thread that runs them watches its connection while
// they run; request() interrupts the statement running then, and each
// statement asks requested() before it starts.
class QueryStop
{
public:
    QueryStop() = default;
    QueryStop(const QueryStop&) = delete;
    QueryStop& operator=(const QueryStop&) = delete;

    bool requested() const { return mRequested.load(); }
    // From any thread. A statement that starts at the very moment may miss
    // the interrupt: whoever waits for the statement asks again meanwhile.
    void request();

    // Lets request() interrupt the statements of a connection for as long as
    // it lives; made and destroyed on the connection's own thread, before
    // the connection closes. A null stop watches nothing.
    class Watch
    {
    public:
        Watch(QueryStop* stop, const QSqlDatabase& database);
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

    private:
        QueryStop* mStop;
    };

private:
    std::atomic<bool> mRequested{false};
    std::mutex mMutex;
    sqlite3* mHandle = nullptr;
};
