#include "SmallDisk.h"

#include "UserNamespace.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What the child needs, made before the fork: it then only makes system calls.
struct Plan
{
    QByteArray folder;
    QByteArray options;
    UserNamespace::Maps maps;
};

Plan planFor(const QString& folder, qint64 bytes)
{
    return {QFile::encodeName(folder), "size=" + QByteArray::number(bytes), UserNamespace::ofThisAccount()};
}

// In the child, after the fork: 0, or the errno of the step that failed.
int enter(const Plan& plan)
{
    if (const int failed = UserNamespace::enter(plan.maps))
        return failed;
    if (::mount("tmpfs", plan.folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV, plan.options.constData()) != 0)
        return errno;
    return 0;
}

} // namespace

QString SmallDisk::unavailableReason()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return QStringLiteral("no temporary folder");
    const Plan plan = planFor(dir.path(), 1 << 20);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return QStringLiteral("no child process");
    if (child == 0)
        ::_exit(enter(plan) == 0 ? 0 : ExitNoMount);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("no user and mount namespace with a file system of its own can be made here");
    return QString();
}

std::function<void()> SmallDisk::childModifier(const QString& folder, qint64 bytes)
{
    const Plan plan = planFor(folder, bytes);
    return [plan] {
        if (enter(plan) != 0) {
            static const char message[] = "SmallDisk: no disk of its own for the program\n";
            [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
            ::_exit(ExitNoMount);
        }
    };
}

QString SmallDisk::seenFrom(qint64 pid, const QString& folder)
{
    return QStringLiteral("/proc/%1/root").arg(pid) + QDir(folder).absolutePath();
}

QString SmallDisk::fill(const QString& folder, qint64 room)
{
    // A file of its own beside those of earlier calls.
    QString path;
    for (int n = 1; path.isEmpty() || QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(QStringLiteral("filler-%1").arg(n));
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return QString();
    const QByteArray chunk(64 * 1024, 'f');
    while (filler.write(chunk) == chunk.size() && filler.flush()) {
    }
    // What the last write could not place is gone; room is given back.
    filler.close();
    if (room > 0 && !QFile::resize(path, qMax<qint64>(0, QFileInfo(path).size() - room)))
        return QString();
    return path;
}
