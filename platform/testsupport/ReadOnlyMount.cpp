/*
 * Lets a process see one folder read-only. planFor prepares the encoded path and the account's
 * maps before any fork. In the child, enter joins a private user and mount namespace, binds the
 * folder onto itself and remounts that bind read-only. childModifier hands this step to a program
 * that QProcess starts; runInside forks on its own and returns the child's result;
 * unavailableReason tries runInside on a temporary folder.
 */
#include "ReadOnlyMount.h"

#include "UserNamespace.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What the child needs, made before the fork: it then only makes system calls.
struct Plan
{
    QByteArray folder;
    UserNamespace::Maps maps;
};

Plan planFor(const QString& folder)
{
    return {QFile::encodeName(folder), UserNamespace::ofThisAccount()};
}

// The flags a mount of a namespace of lesser rights inherits locked: a
// remount has to keep them.
unsigned long lockedFlags(const char* folder)
{
    // When statvfs fails, no flags are kept. For example, a folder on a nosuid,nodev mount gives
    // MS_NOSUID | MS_NODEV, which is added to the remount so it does not drop them.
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
    if (const int failed = UserNamespace::enter(plan.maps))
        return failed;
    const char* folder = plan.folder.constData();
    // The read-only flag takes effect only on a remount of an existing bind, so the bind comes
    // first; MS_REC takes the mounts below the folder along with it.
    if (::mount(folder, folder, nullptr, MS_BIND | MS_REC, nullptr) != 0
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
        // 0 only when opening for writing fails with EROFS; a file that opens, or any other error,
        // gives 1.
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
        // In the child that QProcess started, only write and _exit run here, with a static
        // message.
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
    // The child masks work's result to 0..127: 130 comes back as 2, while 126 reads as ExitNoMount
    // and has already given -1 above.
    return WEXITSTATUS(status);
}
