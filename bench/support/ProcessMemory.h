#pragma once

#include <QtGlobal>

// Resident memory of a process, read from /proc, in MiB; -1 when unknown.
class ProcessMemory
{
public:
    // Now, and the peak so far (of this process when pid is 0).
    static double residentMiB(qint64 pid = 0);
    static double peakMiB(qint64 pid = 0);
    // Makes this process's peak count from now on: the kernel forgets the
    // peak so far.
    static void resetPeak();

private:
    static double statusField(qint64 pid, const char* field);
};
