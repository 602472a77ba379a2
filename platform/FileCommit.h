#pragma once

#include <QByteArray>
#include <QString>

class QFileDevice;
class QIODevice;
class QSaveFile;

// The end of writing a whole file, checked to the disk. What Qt still buffers
// is written and checked, the data synced to the disk and checked, and only
// then does the new file take the old one's place: QSaveFile::commit() alone
// misses a failed flush of its buffer (a short file on a full disk then
// replaces the old one) and a failed sync.
class FileCommit
{
public:
    // Writes all of bytes to device; false when it could not, and *problem
    // names the cause. A write cut short is tried again for the rest, as the
    // system then tells why it stopped (a disk that just filled up).
    static bool writeAll(QIODevice& device, const QByteArray& bytes, QString* problem = nullptr);

    // Puts file in the place of the file it replaces; false when a step
    // failed: the old file stays as it was, the new one is dropped and
    // *problem names the cause.
    static bool commit(QSaveFile& file, QString* problem = nullptr);

    // For a file that a rename then puts in place: writes what Qt buffers of
    // file and syncs it to the disk; false when either failed, and *problem
    // names the cause.
    static bool flushToDisk(QFileDevice& file, QString* problem = nullptr);
};
