/*
 * Tracks sounds placed in a content folder as hard links to hidden partial download files named
 * ".download-<digits>.part". A sound that still shares its device and inode with such a partial
 * file is unsettled. keep removes the partial names so the sound stands alone, and discard removes
 * the sound together with them. settle sweeps the folder: it removes lone partial files, removes
 * the other names of linked ones unless isKept accepts them, and then removes the partial files.
 */
#include "DownloadedSounds.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file by its device and number: the names of one file share them.
struct FileId
{
    dev_t device = 0;
    ino_t number = 0;
    // Hard-link count at lstat time; below 2 the file has no name but this one.
    nlink_t links = 0;
};

bool fileIdOf(const QDir& content, const QString& name, FileId* id)
{
    struct stat info = {};
    // lstat does not follow symbolic links, so a link, or anything that is not a regular file, is
    // never taken as a sound or a partial file.
    if (::lstat(QFile::encodeName(content.filePath(name)).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    *id = {info.st_dev, info.st_ino, info.st_nlink};
    return true;
}

bool sameFile(const FileId& a, const FileId& b)
{
    // Link counts are left out: they change as names are removed, while device and inode identify
    // the file.
    return a.device == b.device && a.number == b.number;
}

QStringList partialFiles(const QDir& content)
{
    QStringList names;
    // The glob only narrows the listing; isPartialName then demands digits between the dashes and
    // dot.
    const QStringList candidates = content.entryList({QStringLiteral(".download-*.part")},
                                                     QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : candidates) {
        if (DownloadedSounds::isPartialName(name))
            names << name;
    }
    return names;
}

bool removeIn(const QDir& content, const QString& name)
{
    // unlink drops only this name; the data stays while another name still links to it.
    return ::unlink(QFile::encodeName(content.filePath(name)).constData()) == 0;
}

} // namespace

bool DownloadedSounds::isPartialName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.download-\\d+\\.part$"));
    return pattern.match(name).hasMatch();
}

QStringList DownloadedSounds::partialNamesOf(const QDir& content, const QString& name)
{
    FileId sound;
    // A partial name, or a sound with a single link, yields an empty list, so discard returns
    // false and removes nothing.
    if (isPartialName(name) || !fileIdOf(content, name, &sound) || sound.links < 2)
        return {};
    QStringList names;
    for (const QString& partial : partialFiles(content)) {
        FileId id;
        if (fileIdOf(content, partial, &id) && sameFile(id, sound))
            names << partial;
    }
    return names;
}

void DownloadedSounds::keep(const QDir& content, const QString& name)
{
    for (const QString& partial : partialNamesOf(content, name))
        removeIn(content, partial);
}

bool DownloadedSounds::discard(const QDir& content, const QString& name)
{
    const QStringList partials = partialNamesOf(content, name);
    if (partials.isEmpty())
        return false;
    removeIn(content, name);
    for (const QString& partial : partials)
        removeIn(content, partial);
    return true;
}

QStringList DownloadedSounds::settle(const QDir& content, const std::function<bool(const QString&)>& isKept)
{
    QStringList removed;
    QList<QPair<QString, FileId>> placed;
    for (const QString& partial : partialFiles(content)) {
        FileId id;
        if (!fileIdOf(content, partial, &id))
            continue;
        // A partial file with one link was never placed as a sound, so it is removed outright.
        if (id.links > 1)
            placed.append({partial, id});
        else if (removeIn(content, partial))
            removed << partial;
    }
    if (placed.isEmpty())
        return removed;
    // The other names of the partial files: the sounds placed through them.
    const QStringList names = content.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        FileId id;
        if (isPartialName(name) || !fileIdOf(content, name, &id) || id.links < 2)
            continue;
        for (const auto& [partial, partialId] : std::as_const(placed)) {
            if (sameFile(id, partialId) && !isKept(name) && removeIn(content, name)) {
                removed << name;
                // Stops after the first match, so a name shared by several partial files is listed
                // once.
                break;
            }
        }
    }
    for (const auto& [partial, id] : std::as_const(placed)) {
        if (removeIn(content, partial))
            removed << partial;
    }
    return removed;
}
