#pragma once

#include <QString>

#include <functional>

// A small disk of its own for a program under test, without privileges: the
// program enters a user and mount namespace of its own, keeping its account,
// in which a memory file system of a given size is mounted on a folder. Only
// that program and its children see it there; others reach it through the
// program's /proc/<pid>/root while it runs, and it is gone when it ends.
class SmallDisk
{
public:
    // Empty when this machine can make such a disk; otherwise why not.
    static QString unavailableReason();

    // For QProcess::setChildProcessModifier: the started program has a disk
    // of that many bytes on folder. A child that cannot make it ends with
    // ExitNoMount.
    static std::function<void()> childModifier(const QString& folder, qint64 bytes);

    // Where the folder of the running process pid is seen from here.
    static QString seenFrom(qint64 pid, const QString& folder);

    // Fills the disk folder lies on with a new file there until no more than
    // room bytes are left; the file's path, empty when it could not be made.
    static QString fill(const QString& folder, qint64 room = 0);

    static constexpr int ExitNoMount = 126;
};
