#include "ReadOnlyMount.h"
#include "SingleInstanceLock.h"
#include "TestTree.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    // A refused lock tells a running copy from a folder the lock cannot be made in.
    void refusal_data()
    {
        QTest::addColumn<bool>("heldElsewhere"); // another holder in the folder
        QTest::addColumn<bool>("folderMissing"); // no folder to write the lock into
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("heldByAnother");
        QTest::newRow("free") << false << false << true << false;
        QTest::newRow("held") << true << false << false << true;
        QTest::newRow("folder missing") << false << true << false << false;
    }

    void refusal()
    {
        QFETCH(bool, heldElsewhere);
        QFETCH(bool, folderMissing);
        QTemporaryDir dir;
        const QString folder = folderMissing ? dir.filePath(QStringLiteral("gone")) : dir.path();
        SingleInstanceLock first(folder);
        if (heldElsewhere)
            QVERIFY(first.tryLock());
        SingleInstanceLock second(folder);
        QTEST(second.tryLock(), "locked");
        if (!second.tryLock())
            QTEST(second.heldByAnother(), "heldByAnother");
    }

    // A lock its owner left behind is taken over where the folder can be
    // written to; on a read-only disk the folder's trouble is told, not a
    // running copy, as without the lock.
    void leftBehind_data()
    {
        QTest::addColumn<QString>("owner"); // "gone", "running" or "none"
        QTest::addColumn<bool>("readOnly");
        // 0 locked, 1 held by another, 2 the folder cannot be written to (EROFS)
        QTest::addColumn<int>("outcome");
        QTest::newRow("owner gone") << "gone" << false << 0;
        QTest::newRow("owner gone, read-only") << "gone" << true << 2;
        QTest::newRow("owner running") << "running" << false << 1;
        QTest::newRow("owner running, read-only") << "running" << true << 2;
        QTest::newRow("no lock, read-only") << "none" << true << 2;
    }

    void leftBehind()
    {
        QFETCH(QString, owner);
        QFETCH(bool, readOnly);
        QFETCH(int, outcome);
        if (readOnly) {
            const QString unavailable = ReadOnlyMount::unavailableReason();
            if (!unavailable.isEmpty())
                QSKIP(qPrintable(unavailable));
        }
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        SingleInstanceLock running(dir.path());
        if (owner == QLatin1String("gone"))
            QVERIFY(TestTree::leaveStaleLock(dir.path()));
        else if (owner == QLatin1String("running"))
            QVERIFY(running.tryLock());
        const auto attempt = [&dir] {
            SingleInstanceLock lock(dir.path());
            if (lock.tryLock())
                return 0;
            if (lock.heldByAnother())
                return 1;
            return lock.writeError() == EROFS ? 2 : 3;
        };
        QCOMPARE(readOnly ? ReadOnlyMount::runInside(dir.path(), attempt) : attempt(), outcome);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
