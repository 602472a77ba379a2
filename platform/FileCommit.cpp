#include "FileCommit.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Writes what Qt buffers of file. A flush writes one block and stops at a
// write cut short without a cause: it is tried again while it gets on, and
// the system then names the cause.
bool flushBuffer(QFileDevice& file)
{
    for (;;) {
        const qint64 left = file.bytesToWrite();
        if (file.flush()) {
            if (file.bytesToWrite() == 0)
                return true;
        } else if (file.bytesToWrite() >= left) {
            return false;
        }
    }
}

} // namespace

bool FileCommit::writeAll(QIODevice& device, const QByteArray& bytes, QString* problem)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = device.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            if (problem)
                *problem = device.errorString();
            return false;
        }
        done += written;
    }
    return true;
}

bool FileCommit::flushToDisk(QFileDevice& file, QString* problem)
{
    QString ignored;
    if (!problem)
        problem = &ignored;
    // An earlier failure the writer did not look at counts too.
    if (!file.isOpen() || file.error() != QFileDevice::NoError || !flushBuffer(file)) {
        *problem = file.errorString();
        return false;
    }
#ifdef Q_OS_UNIX
    const int handle = file.handle();
    if (handle >= 0) {
        int result = 0;
        do {
            result = ::fsync(handle);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            *problem = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
    }
#endif
    return true;
}

bool FileCommit::commit(QSaveFile& file, QString* problem)
{
    QString ignored;
    if (!problem)
        problem = &ignored;
    if (!flushToDisk(file, problem)) {
        // Dropped with the object; the old file is not touched.
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *problem = file.errorString();
        return false;
    }
    return true;
}
