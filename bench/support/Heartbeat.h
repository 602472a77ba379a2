#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

// A timer on the window's thread that beats every few milliseconds while that
// thread's event loop runs: the longest gap between two beats is the longest
// time the window could not have answered the learner. Make it on the
// window's thread; it beats from construction on.
class Heartbeat : public QObject
{
public:
    // The most the window may stay silent for one learner action.
    static constexpr double GoalMs = 100.0;
    // A frame at 60 Hz.
    static constexpr double FrameMs = 16.0;

    explicit Heartbeat(int intervalMs = 5, QObject* parent = nullptr);

    // Counts anew from now (and beats again after stop()).
    void restart();
    // Takes a last beat and stops; what was counted stays.
    void stop();
    // Runs the window's loop until ms after the last restart(), then stops.
    void runUntil(double ms);

    // The longest gap since restart(), in ms; while beating, the stretch up
    // to now included.
    double longest() const;
    // Milliseconds since restart().
    double elapsed() const;
    int beats() const { return mBeats; }
    // Gaps longer than a frame.
    int framesMissed() const { return mFramesMissed; }
    // Called at each beat, before the gap is counted.
    void onBeat(std::function<void()> each) { mEach = std::move(each); }

    // "held" or "MISSED", as every benchmark prints its goals.
    static const char* verdict(bool held) { return held ? "held" : "MISSED"; }

private:
    void beat();

    QTimer mTimer;
    QElapsedTimer mClock;
    std::function<void()> mEach;
    double mLast = 0;
    double mLongest = 0;
    int mBeats = 0;
    int mFramesMissed = 0;
};
