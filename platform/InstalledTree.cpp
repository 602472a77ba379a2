#include "InstalledTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool failWith(InstalledTree::Failure* failure, const QString& folder, int error)
{
    failure->folder = QDir::cleanPath(folder);
    failure->error = error;
    return false;
}

// Makes path and every missing folder above it; on failure the folder that
// could not be written to is the one above the first that could not be made.
bool makePath(const QString& path, InstalledTree::Failure* failure)
{
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(absolute).isDir())
        return true;
    QStringList missing;
    QString existing = absolute;
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
        missing.prepend(existing);
        existing = QFileInfo(existing).absolutePath();
    }
    for (const QString& folder : std::as_const(missing)) {
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
            return failWith(failure, QFileInfo(folder).absolutePath(), errno);
    }
    return QFileInfo(absolute).isDir() || failWith(failure, absolute, ENOTDIR);
}

// A folder of the owner's alone. One that is so already is not changed: a
// read-only file system refuses even a change to the same rights.
bool makeOwnerFolder(const QString& path, InstalledTree::Failure* failure)
{
    if (!makePath(path, failure))
        return false;
    const QByteArray name = QFile::encodeName(path);
    struct stat info = {};
    if (::stat(name.constData(), &info) != 0)
        return failWith(failure, path, errno);
    if ((info.st_mode & 077) == 0)
        return true;
    if (::chmod(name.constData(), 0700) != 0)
        return failWith(failure, path, errno);
    return true;
}

} // namespace

QString InstalledTree::Failure::text() const
{
    return QStringLiteral("%1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(error)));
}

bool InstalledTree::isInstalled(const QString& programDir)
{
    return QFileInfo(QDir(programDir).filePath(QLatin1String(MarkerFile))).isFile();
}

bool InstalledTree::prepare(const QString& programDir, const QString& dataDir, Failure* failure)
{
    Failure ignored;
    if (!failure)
        failure = &ignored;
    if (!makeOwnerFolder(dataDir, failure))
        return false;
    const QDir source(programDir);
    const QDir target(dataDir);
    const QString content = QStringLiteral("Content");
    const QStringList entries = source.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : entries) {
        if (name == QLatin1String(MarkerFile) || name == content)
            continue;
        const QString linkPath = target.filePath(name);
        const QString wanted = source.absoluteFilePath(name);
        const QFileInfo existing(linkPath);
        const QByteArray link = QFile::encodeName(linkPath);
        if (existing.isSymLink()) {
            if (existing.symLinkTarget() == wanted)
                continue;
            // An earlier install elsewhere.
            if (::unlink(link.constData()) != 0)
                return failWith(failure, dataDir, errno);
        } else if (existing.exists()) {
            continue; // the learner's own
        }
        if (::symlink(QFile::encodeName(wanted).constData(), link.constData()) != 0)
            return failWith(failure, dataDir, errno);
    }
    return makeOwnerFolder(target.filePath(content), failure);
}
