#pragma once

#include <QString>

#include <functional>

// A folder on a read-only disk, for tests, without privileges: a process
// enters a user and mount namespace of its own, keeping its account, in
// which the folder is bound onto itself read-only. Writing there then fails
// with EROFS, for root as for any other account; outside the process nothing
// changes.
class ReadOnlyMount
{
public:
    // Empty when this machine can make such a mount; otherwise why not.
    static QString unavailableReason();

    // For QProcess::setChildProcessModifier: the started program sees folder
    // read-only. A child that cannot make the mount ends with ExitNoMount.
    static std::function<void()> childModifier(const QString& folder);

    // Runs work in a child process that sees folder read-only; its result
    // (0 to 125), or -1 when the child could not make the mount or ended
    // otherwise. work must not use threads.
    static int runInside(const QString& folder, const std::function<int()>& work);

    static constexpr int ExitNoMount = 126;
};
