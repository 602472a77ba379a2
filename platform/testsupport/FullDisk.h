#pragma once

#include <QString>
#include <QtGlobal>

class AgentProcess;

// A full disk under one folder, for a test whose process carries the
// full-disk library (vireda_full_disk_test in CMake): while it lives, writes
// to files under the folder share freeBytes, as on a disk with that much room
// left, and a sync of such a file fails with syncError when that is not 0.
class FullDisk
{
public:
    FullDisk(const QString& folder, qint64 freeBytes, int syncError = 0);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // False when the library is not in the process.
    bool isValid() const { return mValid; }
    static bool available();
    // The reason a test gives when the library is not in the process.
    static const char* notAvailable();
    // The agent's process carries the library from its start (it counts
    // nothing until told to).
    static void preload(AgentProcess& agent);

private:
    bool mValid = false;
};
