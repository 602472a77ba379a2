#include "FileCommit.h"
#include "FullDisk.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

namespace {

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Bytes that differ from run to run of the same size: the old file cannot be
// taken for the new one.
QByteArray bytes(int size, char seed)
{
    QByteArray result(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        result[i] = char(seed + i % 61);
    return result;
}

} // namespace

class TestFileCommit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(FullDisk::available(), FullDisk::notAvailable()); }

    // A file replaced on a disk that cannot take it: the write is refused
    // with its cause, whatever the size (Qt keeps up to 16 KB in its buffer
    // until the end), and the old file stays byte for byte; with room the new
    // file takes its place.
    void replacingOnAFullDisk_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("room");
        QTest::addColumn<int>("syncError");
        QTest::addColumn<QString>("cause"); // empty: written
        const QString full = systemText(ENOSPC);
        for (int size : {1, 100, 16383, 16384, 16385, 100000}) {
            const QByteArray n = QByteArray::number(size);
            QTest::newRow(n + " bytes, no room") << size << "none" << 0 << full;
            QTest::newRow(n + " bytes, room for half") << size << "half" << 0 << full;
            QTest::newRow(n + " bytes, the sync fails") << size << "all" << EIO << systemText(EIO);
            QTest::newRow(n + " bytes, room enough") << size << "all" << 0 << QString();
        }
    }

    void replacingOnAFullDisk()
    {
        QFETCH(int, size);
        QFETCH(QString, room);
        QFETCH(int, syncError);
        QFETCH(QString, cause);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("list.xml"));
        const QByteArray old = bytes(size + 7, 'a');
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(old), old.size());
        }
        const QByteArray replacement = bytes(size, 'A');
        const qint64 free = room == QLatin1String("none") ? 0 : room == QLatin1String("half") ? size / 2 : size;
        bool committed = false;
        QString problem;
        {
            FullDisk disk(dir.path(), free, syncError);
            QVERIFY(disk.isValid());
            QSaveFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            committed = FileCommit::writeAll(file, replacement, &problem) && FileCommit::commit(file, &problem);
        }
        QCOMPARE(committed, cause.isEmpty());
        QCOMPARE(problem, cause);
        QCOMPARE(contentOf(path), cause.isEmpty() ? replacement : old);
        // Nothing of the refused write is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.xml"});
    }

    // A file written under another name and renamed into place once it is on
    // the disk: a failure to write what Qt buffers or to sync is told before
    // the rename.
    void flushedBeforeARename_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<qint64>("room");
        QTest::addColumn<int>("syncError");
        QTest::addColumn<QString>("cause"); // empty: on the disk
        QTest::newRow("buffered, no room") << 100 << qint64(0) << 0 << systemText(ENOSPC);
        QTest::newRow("buffered, the sync fails") << 100 << qint64(-1) << EIO << systemText(EIO);
        QTest::newRow("past the buffer, the sync fails") << 100000 << qint64(-1) << ENOSPC << systemText(ENOSPC);
        QTest::newRow("room enough") << 100 << qint64(-1) << 0 << QString();
    }

    void flushedBeforeARename()
    {
        QFETCH(int, size);
        QFETCH(qint64, room);
        QFETCH(int, syncError);
        QFETCH(QString, cause);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral(".partial")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        FullDisk disk(dir.path(), room, syncError);
        QVERIFY(disk.isValid());
        QString problem;
        QCOMPARE(FileCommit::writeAll(file, bytes(size, 'x'), &problem) && FileCommit::flushToDisk(file, &problem),
                 cause.isEmpty());
        QCOMPARE(problem, cause);
    }
};

QTEST_MAIN(TestFileCommit)
#include "tst_filecommit.moc"
