#pragma once

#include <QLockFile>
#include <QString>

// A lock that lets one process at a time run from a ready-to-run tree. It is
// stale only when its owner died, and it is held until the process ends.
class SingleInstanceLock
{
public:
    static constexpr const char* Name = "Unique Vireda Mutex String";

    explicit SingleInstanceLock(const QString& directory);

    // True when this process now holds the lock (or already did).
    bool tryLock();
    // After a failed tryLock(): true when another process holds the lock,
    // false when the folder cannot be written to (no lock file can be made
    // there, nor one left behind be taken over).
    bool heldByAnother() const;
    // Why no file can be made in the lock's folder: the system's error
    // number of a trial file, 0 when one could be made after all.
    int writeError() const;

    QString fileName() const;

private:
    QLockFile mLock;
};
