/*
 * A thread checks mDone every 100 ms and, if it is still unset after the given seconds, prints the
 * miss and exits at once with code 1; done() sets mDone and joins the thread.
 */
#include "Watchdog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

Watchdog::Watchdog(const char* what, int seconds)
{
    mThread = std::thread([this, what, seconds] {
        for (int tenths = 0; tenths < seconds * 10 && !mDone; ++tenths)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (mDone)
            return;
        std::printf("%s: not done after %d s: MISSED\n", what, seconds);
        std::fflush(stdout);
        std::_Exit(1);
    });
}

Watchdog::~Watchdog()
{
    done();
}

void Watchdog::done()
{
    mDone = true;
    if (mThread.joinable())
        mThread.join();
}
