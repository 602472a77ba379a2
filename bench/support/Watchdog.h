#pragma once

#include <atomic>
#include <thread>

// Ends the process with a line saying the goal was MISSED when it is still
// alive after the given time: a measured action that holds the window's
// thread for minutes is not waited for. Gone (or done()), it ends nothing.
class Watchdog
{
public:
    Watchdog(const char* what, int seconds);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void done();

private:
    std::atomic<bool> mDone{false};
    std::thread mThread;
};
