/*
 * Drives the full-disk library through three functions found by name in the running process with
 * dlsym. When any of them is missing, the object stays invalid and does nothing. The constructor
 * sets the path, the sync error and the free bytes. The destructor of a valid object sets free
 * back to -1 and the sync error back to 0. preload sets LD_PRELOAD so that an agent's process
 * carries the library as well.
 */
#include "FullDisk.h"

#include "AgentProcess.h"
#include "TestTree.h"

#include <QDir>
#include <QFile>

#include <dlfcn.h>

namespace {

struct Library
{
    void (*setFree)(long long) = nullptr;
    void (*setPath)(const char*) = nullptr;
    void (*failSync)(int) = nullptr;
};

Library library()
{
    Library found;
    // RTLD_DEFAULT searches the objects already loaded, so a null here means the library is not in
    // this process.
    found.setFree = reinterpret_cast<void (*)(long long)>(dlsym(RTLD_DEFAULT, "vireda_full_disk_set_free"));
    found.setPath = reinterpret_cast<void (*)(const char*)>(dlsym(RTLD_DEFAULT, "vireda_full_disk_set_path"));
    found.failSync = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "vireda_full_disk_fail_sync"));
    return found;
}

} // namespace

FullDisk::FullDisk(const QString& folder, qint64 freeBytes, int syncError)
{
    const Library disk = library();
    if (!disk.setFree || !disk.setPath || !disk.failSync)
        return;
    // The library compares the paths the system reports for open files.
    const QString path = QDir(folder).canonicalPath();
    // A folder that does not exist has no canonical path, and the object stays invalid.
    if (path.isEmpty())
        return;
    disk.setPath(QFile::encodeName(path).constData());
    disk.failSync(syncError);
    disk.setFree(freeBytes);
    mValid = true;
}

FullDisk::~FullDisk()
{
    if (!mValid)
        return;
    // The functions are looked up again; mValid already shows that all three were found.
    const Library disk = library();
    disk.setFree(-1);
    disk.failSync(0);
}

bool FullDisk::available()
{
    const Library disk = library();
    return disk.setFree && disk.setPath && disk.failSync;
}

const char* FullDisk::notAvailable()
{
    return "the full-disk library is not in this process (vireda_full_disk_test in CMake)";
}

void FullDisk::preload(AgentProcess& agent)
{
    agent.setEnvironment(QStringLiteral("LD_PRELOAD"),
                         TestTree::testPluginPath() + QStringLiteral("/preload/libvireda_full_disk.so"));
    // Under AddressSanitizer its runtime need not come first: the library has no sanitizer of its own.
    const QString asan = qEnvironmentVariable("ASAN_OPTIONS");
    agent.setEnvironment(QStringLiteral("ASAN_OPTIONS"),
                         asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("verify_asan_link_order=0"));
}
