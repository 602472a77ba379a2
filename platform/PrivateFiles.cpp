/*
 * Keeps the learner's files owner-only and clears what interrupted writes leave. restrictNewFiles
 * sets the process umask, tighten strips group and other rights from the database files and
 * everything under "Content", and removeStaleTemporaries deletes temporaries and lone download
 * partials there; both walks skip symbolic links and return paths relative to home.
 */
#include "PrivateFiles.h"

#include "DownloadedSounds.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <sys/types.h>

namespace {

const char* const kDatabase = "vireda.db";
const char* const kContent = "Content";

const QFileDevice::Permissions kGroupOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                             | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// True only when a change was needed and made: an entry already without group and other rights
// reports false, so it is not listed as changed.
bool makeOwnerOnly(const QFileInfo& info)
{
    const QFileDevice::Permissions now = info.permissions();
    if (!(now & kGroupOther))
        return false;
    return QFile::setPermissions(info.absoluteFilePath(), now & ~kGroupOther);
}

// A download's partial file through which no sound was placed: nothing else
// names the file.
bool isLonePartial(const QString& path, const QString& name)
{
    // lstat reads the entry's own link count; a count of 1 means no sound was placed through the
    // partial file as a second name.
    struct stat info = {};
    return DownloadedSounds::isPartialName(name) && ::lstat(QFile::encodeName(path).constData(), &info) == 0
           && info.st_nlink == 1;
}

} // namespace

void PrivateFiles::restrictNewFiles()
{
    ::umask(077);
}

bool PrivateFiles::isDatabaseFile(const QString& name)
{
    // Example: "vireda.db", "vireda.db-wal" and "vireda.db.damaged3-shm" match; "vireda.db.old"
    // does not.
    static const QRegularExpression pattern(
        QStringLiteral("^vireda\\.db(\\.bak\\d*|\\.damaged\\d*)?(-wal|-shm|-journal)?$"));
    return pattern.match(name).hasMatch();
}

QStringList PrivateFiles::tighten(const QDir& home)
{
    QStringList changed;
    // The wildcard only narrows the listing: "vireda.dbx" is listed too, but isDatabaseFile leaves
    // it untouched.
    const QFileInfoList entries = home.entryInfoList({QString::fromLatin1(kDatabase) + QLatin1Char('*')},
                                                     QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& info : entries)
        if (isDatabaseFile(info.fileName()) && makeOwnerOnly(info))
            changed << info.fileName();

    const QFileInfo content(home.filePath(QLatin1String(kContent)));
    // A "Content" that is a link is left alone, its target's rights unchanged, and nothing is
    // walked.
    if (!content.isDir() || content.isSymLink())
        return changed;
    if (makeOwnerOnly(content))
        changed << QLatin1String(kContent);
    QDirIterator it(content.absoluteFilePath(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!info.isSymLink() && makeOwnerOnly(info))
            changed << home.relativeFilePath(info.absoluteFilePath());
    }
    return changed;
}

QStringList PrivateFiles::removeStaleTemporaries(const QDir& home)
{
    static const QRegularExpression recording(QStringLiteral("^\\.store-[A-Za-z0-9]{6}$"));
    static const QRegularExpression list(QStringLiteral("^.+\\.xml\\.[A-Za-z0-9]{6}$"));
    QStringList removed;
    const QFileInfo content(home.filePath(QLatin1String(kContent)));
    if (!content.isDir() || content.isSymLink())
        return removed;
    QDirIterator it(content.absoluteFilePath(), QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if ((recording.match(name).hasMatch() || list.match(name).hasMatch() || isLonePartial(it.filePath(), name))
            && QFile::remove(it.filePath()))
            removed << home.relativeFilePath(it.filePath());
    }
    return removed;
}
