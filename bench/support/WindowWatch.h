#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <algorithm>

// What the benchmarks of the window's actions share: the longest time the
// window's thread went without running a 1 ms timer while an action ran, and
// the resident memory of the process.
namespace WindowWatch {

class Gaps
{
public:
    Gaps()
    {
        mTick.setInterval(1);
        QObject::connect(&mTick, &QTimer::timeout, [this] { mLongest = std::max(mLongest, mSince.restart()); });
    }
    void start()
    {
        mLongest = 0;
        mSince.start();
        mTick.start();
    }
    // Stops, counting the time since the last turn too; in ms.
    qint64 stop()
    {
        mTick.stop();
        return std::max(mLongest, mSince.elapsed());
    }

private:
    QTimer mTick;
    QElapsedTimer mSince;
    qint64 mLongest = 0;
};

// A line of /proc/self/status in MB ("VmRSS", "VmHWM"); -1 when unknown.
inline double statusMb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

inline double residentMb()
{
    return statusMb("VmRSS");
}

// The peak from now on: the kernel forgets the peak so far.
inline void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

inline double peakMb()
{
    return statusMb("VmHWM");
}

} // namespace WindowWatch
