/*
 * A QTimer calls beat(), which records the gap since the previous beat on the clock that restart()
 * zeroes with every count; stop() beats once more so the stretch up to it counts.
 */
#include "Heartbeat.h"

#include <QEventLoop>

#include <algorithm>

Heartbeat::Heartbeat(int intervalMs, QObject* parent)
    : QObject(parent)
{
    // A short beat is kept to the millisecond; a coarse timer may fire 5 % late.
    mTimer.setTimerType(intervalMs < 20 ? Qt::PreciseTimer : Qt::CoarseTimer);
    mTimer.setInterval(intervalMs);
    connect(&mTimer, &QTimer::timeout, this, &Heartbeat::beat);
    restart();
}

void Heartbeat::restart()
{
    mLongest = 0;
    mBeats = 0;
    mFramesMissed = 0;
    mLast = 0;
    mClock.start();
    mTimer.start();
}

void Heartbeat::stop()
{
    if (!mTimer.isActive())
        return;
    beat();
    mTimer.stop();
}

void Heartbeat::runUntil(double ms)
{
    QEventLoop loop;
    // Waits only what is left of ms since restart(); if that time has already passed, the loop
    // quits at its first turn.
    QTimer::singleShot(int(std::max(0.0, ms - elapsed())), &loop, &QEventLoop::quit);
    loop.exec();
    stop();
}

double Heartbeat::elapsed() const
{
    return mClock.nsecsElapsed() / 1e6;
}

double Heartbeat::longest() const
{
    return mTimer.isActive() ? std::max(mLongest, elapsed() - mLast) : mLongest;
}

void Heartbeat::beat()
{
    if (mEach)
        mEach();
    const double now = elapsed();
    const double gap = now - mLast;
    mLongest = std::max(mLongest, gap);
    // A 20 ms gap counts one missed frame; a 16 ms gap counts none.
    mFramesMissed += gap > FrameMs ? 1 : 0;
    mLast = now;
    ++mBeats;
}
