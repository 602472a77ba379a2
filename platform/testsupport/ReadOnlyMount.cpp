#include "ReadOnlyMount.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What the child needs, made before the fork: it then only makes system calls.
struct Plan
{
    QByteArray folder;
    QByteArray uidMap;
    QByteArray gidMap;
};

Plan planFor(const QString& folder)
{
    return {QFile::encodeName(folder), QByteArray::number(::getuid()) + ' ' + QByteArray::number(::getuid()) + " 1",
            QByteArray::number(::getgid()) + ' ' + QByteArray::number(::getgid()) + " 1"};
}

bool writeFile(const char* path, const QByteArray& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return written;
}

// The flags a mount of a namespace of lesser rights inherits locked: a
// remount has to keep them.
unsigned long lockedFlags(const char* folder)
{
    struct statvfs info = {};
    if (::statvfs(folder, &info) != 0)
        return 0;
    unsigned long flags = 0;
    const std::pair<unsigned long, unsigned long> pairs[] = {
        {ST_NOSUID, MS_NOSUID},   {ST_NODEV, MS_NODEV},           {ST_NOEXEC, MS_NOEXEC},
        {ST_NOATIME, MS_NOATIME}, {ST_NODIRATIME, MS_NODIRATIME}, {ST_RELATIME, MS_RELATIME}};
    for (const auto& [statFlag, mountFlag] : pairs) {
        if (info.f_flag & statFlag)
            flags |= mountFlag;
    }
    return flags;
}

// In the child, after the fork: 0, or the errno of the step that failed.
int enter(const Plan& plan)
{
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return errno;
    if (!writeFile("/proc/self/setgroups", "deny") || !writeFile("/proc/self/uid_map", plan.uidMap)
        || !writeFile("/proc/self/gid_map", plan.gidMap))
        return errno ? errno : EIO;
    const char* folder = plan.folder.constData();
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount(folder, folder, nullptr, MS_BIND | MS_REC, nullptr) != 0
        || ::mount(nullptr, folder, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY | lockedFlags(folder), nullptr) != 0)
        return errno;
    return 0;
}

} // namespace

QString ReadOnlyMount::unavailableReason()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return QStringLiteral("no temporary folder");
    const QString probe = dir.filePath(QStringLiteral("probe"));
    const int result = runInside(dir.path(), [&probe] {
        QFile file(probe);
        return !file.open(QIODevice::WriteOnly) && errno == EROFS ? 0 : 1;
    });
    if (result == 0)
        return QString();
    return result < 0 ? QStringLiteral("no user and mount namespace with a read-only bind mount can be made here")
                      : QStringLiteral("a read-only bind mount still takes writes here");
}

std::function<void()> ReadOnlyMount::childModifier(const QString& folder)
{
    const Plan plan = planFor(folder);
    return [plan] {
        if (enter(plan) != 0) {
            static const char message[] = "ReadOnlyMount: no read-only mount for the program\n";
            [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
            ::_exit(ExitNoMount);
        }
    };
}

int ReadOnlyMount::runInside(const QString& folder, const std::function<int()>& work)
{
    const Plan plan = planFor(folder);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (enter(plan) != 0)
            ::_exit(ExitNoMount);
        ::_exit(work() & 0x7f);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == ExitNoMount)
        return -1;
    return WEXITSTATUS(status);
}
