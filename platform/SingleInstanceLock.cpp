#include "SingleInstanceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

SingleInstanceLock::SingleInstanceLock(const QString& directory)
    : mLock(QDir(directory).absoluteFilePath(QString::fromLatin1(Name) + QLatin1String(".lock")))
{
    // Never stale by age: only a dead owner frees it.
    mLock.setStaleLockTime(0);
}

bool SingleInstanceLock::tryLock()
{
    if (mLock.isLocked())
        return true;
    return mLock.tryLock(0);
}

bool SingleInstanceLock::heldByAnother() const
{
    // A lock whose owner is gone is taken over, unless the folder cannot be
    // written to (a disk mounted read-only after a crash): then it stays,
    // and the folder's trouble is the one to tell.
    return mLock.error() == QLockFile::LockFailedError && writeError() == 0;
}

QString SingleInstanceLock::fileName() const
{
    return mLock.fileName();
}

int SingleInstanceLock::writeError() const
{
    const QByteArray name = QFile::encodeName(QFileInfo(mLock.fileName()).absolutePath()
                                              + QStringLiteral("/.write-trial-%1").arg(::getpid()));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    ::close(fd);
    ::unlink(name.constData());
    return 0;
}
