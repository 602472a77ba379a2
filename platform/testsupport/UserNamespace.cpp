/*
 * Enters a new user and mount namespace through unshare and maps the caller's own uid and gid onto
 * themselves one to one. It then makes every mount private, so later mounts stay out of the parent
 * namespace.
 */
#include "UserNamespace.h"

#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

bool writeFile(const char* path, const QByteArray& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return written;
}

} // namespace

UserNamespace::Maps UserNamespace::ofThisAccount()
{
    return {QByteArray::number(::getuid()) + ' ' + QByteArray::number(::getuid()) + " 1",
            QByteArray::number(::getgid()) + ' ' + QByteArray::number(::getgid()) + " 1"};
}

int UserNamespace::enter(const Maps& maps)
{
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return errno;
    // setgroups must be denied before an unprivileged gid_map write; a short write leaves errno 0,
    // which is reported as EIO.
    if (!writeFile("/proc/self/setgroups", "deny") || !writeFile("/proc/self/uid_map", maps.uid)
        || !writeFile("/proc/self/gid_map", maps.gid))
        return errno ? errno : EIO;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return errno;
    return 0;
}
