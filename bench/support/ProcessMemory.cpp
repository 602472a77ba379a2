/*
 * Reads VmRSS (now) or VmHWM (peak) in kB from a process's /proc status file and divides by 1024,
 * so 2048 kB gives 2.0; -1 when the file or the line is missing.
 */
#include "ProcessMemory.h"

#include <QByteArray>
#include <QFile>
#include <QString>

double ProcessMemory::residentMiB(qint64 pid)
{
    return statusField(pid, "VmRSS:");
}

double ProcessMemory::peakMiB(qint64 pid)
{
    return statusField(pid, "VmHWM:");
}

void ProcessMemory::resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 resets the kernel's peak to the current size, so VmHWM counts from now.
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

double ProcessMemory::statusField(qint64 pid, const char* field)
{
    QFile status(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray name(field);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}
