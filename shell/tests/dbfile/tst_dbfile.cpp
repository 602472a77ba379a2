/*
 * Tests how the database file manager treats the file it finds at start-up, using the fixture
 * helpers from DbFileFixture, each test inside its own QTemporaryDir. The file can be missing,
 * empty, of an old or current version, or damaged. The tests cover what the manager does with
 * each: convert it, recreate it, set it aside or leave it alone. They check how backups get free
 * names, and that a stopped integrity check gives no verdict. They also check how scripts run line
 * by line, where every row of a small old file lands after conversion, and that a child process
 * killed at random moments mid-conversion leaves either the untouched file or a fully converted
 * one.
 */
#include "DatabaseCheck.h"
#include "DbFileFixture.h"
#include "ZoDbConnection.h"
#include "ZoDbFileManager.h"
#include "ZoDbSchema.h"

#include <sqlite3.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

using namespace DbFileFixture;
using Outcome = ZoDbFileManager::Outcome;

namespace {

// The kind of file laid down before a run; prepare() builds each one, and the three damaged kinds
// are the ones that no digest can read.
enum Setup {
    Missing,
    Empty,
    Version0,
    Version1,
    VersionNegative,
    Version2,
    Version2Wal,
    Version3,
    NotADatabase,
    DamagedHeader,
    DamagedPages
};
// The step made to fail. FaultyManager handles all but LockedByAnother, which decision() produces
// with a second connection holding a write transaction.
enum Fault { NoFault, BackupFails, ConversionFails, CreationFails, ConversionAndCreationFail, LockedByAnother };
// What the file must look like afterwards: the same as before, converted in place, or a fresh
// empty layout.
enum After { Unchanged, Converted, Fresh };

// Fails on purpose where the test asks: the backup without writing anything,
// the conversion or the creation at a statement after all of its own ran.
class FaultyManager : public ZoDbFileManager
{
public:
    FaultyManager(const QString& file, Fault fault)
        : ZoDbFileManager(file)
        , mFault(fault)
    {
    }

    // A 0 is the failure value, since a successful backup returns 1 in backupName(). Returning it
    // here skips the base class, so no file is written.
    int backupDatabase() override { return mFault == BackupFails ? 0 : ZoDbFileManager::backupDatabase(); }
    int runScript(const QString& script) override
    {
        // Matched by exact text, so a script that differs in any character from the manager's own
        // runs unchanged.
        const bool conversion = script == ZoDbFileManager::conversionText()
                                && (mFault == ConversionFails || mFault == ConversionAndCreationFail);
        const bool creation = script == ZoDbSchema::creationText()
                              && (mFault == CreationFails || mFault == ConversionAndCreationFail);
        // A statement against a missing table is added after the real ones. Every statement of the
        // script still runs and its effects stay, but the script as a whole reports failure, as
        // the runScript rows show.
        if (conversion || creation)
            return ZoDbFileManager::runScript(script + QStringLiteral("INSERT INTO no_such_table VALUES (1)\n"));
        return ZoDbFileManager::runScript(script);
    }

private:
    Fault mFault;
};

// vireda.db.bak, vireda.db.bak1, ...
QStringList backupsIn(const QString& dir)
{
    // Only a trailing run of digits is allowed, so a journal such as a -wal file beside a backup
    // is never counted as a backup.
    const QRegularExpression name(QStringLiteral("^vireda\\.db\\.bak\\d*$"));
    return QDir(dir).entryList(QDir::Files, QDir::Name).filter(name);
}

} // namespace

// QTest::addColumn and QFETCH need these types registered as metatypes.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(ZoDbFileManager::Outcome)
Q_DECLARE_METATYPE(After)
Q_DECLARE_METATYPE(ZoDbFileManager::Integrity)

class TestDbFile : public QObject
{
    Q_OBJECT

private:
    // Returns false when the fixture could not be made, and the caller's QVERIFY then ends the
    // row. Missing writes nothing at all.
    static bool prepare(Setup setup, const QString& file)
    {
        switch (setup) {
        case Missing:
            return true;
        case Empty: {
            QFile f(file);
            // Opening for writing creates a zero-byte file, which is closed when f leaves the
            // scope.
            return f.open(QIODevice::WriteOnly);
        }
        case Version0:
            return makeVersion0(file);
        case Version1:
            return makeVersioned(file, 1);
        case VersionNegative:
            return makeVersioned(file, -3);
        case Version2:
            return makeVersioned(file, 2);
        case Version2Wal:
            return makeVersioned(file, 2, true);
        case Version3:
            return makeVersioned(file, 3);
        case NotADatabase: {
            QFile f(file);
            // 3000 bytes with no SQLite header; true only when all of them were written.
            return f.open(QIODevice::WriteOnly) && f.write(QByteArray(3000, 'v')) == 3000;
        }
        case DamagedHeader:
            // The first 100 bytes of an SQLite file are its header, so the file is no longer
            // recognised as a database.
            return makeVersioned(file, 2) && scribble(file, 0, 100);
        case DamagedPages:
            // A length of -1 overwrites everything past the first 4096 bytes, so the header stays
            // readable while the table pages become garbage.
            return makeVersioned(file, 2) && scribble(file, 4096, -1);
        }
        return false;
    }

    // Overwrites `length` bytes (to the end: -1) from `offset` with garbage.
    static bool scribble(const QString& file, qint64 offset, qint64 length)
    {
        QFile f(file);
        // Fails when the offset is at or past the end, so a damaged setup on a file too small for
        // it fails the fixture instead of writing nothing.
        if (!f.open(QIODevice::ReadWrite) || f.size() <= offset)
            return false;
        // For example, a size of 20480 and an offset of 4096 with length -1 give n = 16384.
        const qint64 n = length < 0 ? f.size() - offset : length;
        QByteArray garbage(n, '\0');
        for (qint64 i = 0; i < n; ++i)
            garbage[i] = char((i * 7919 + 13) % 251);
        return f.seek(offset) && f.write(garbage) == n;
    }

    // A database whose every table is empty and whose layout is the fresh one.
    static bool isFresh(const QString& file)
    {
        // The table names must be exactly these ten in this order. Any table left over, such as an
        // old_ copy from a conversion, makes the file not fresh.
        const auto counts = tableCounts(file);
        if (counts.keys() != QStringList({"crlt", "f", "i", "k", "m", "mm", "r", "tm", "u", "uf"}))
            return false;
        for (qint64 n : counts)
            if (n != 0)
                return false;
        // The fresh layout carries version 2, the same version a converted file ends with.
        return userVersion(file) == 2;
    }

private slots:
    // backups is the number of backup files expected in the folder; migrating tells whether the
    // callback must have received the migrating message exactly once.
    void decision_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<After>("after");
        QTest::addColumn<int>("backups");
        QTest::addColumn<bool>("migrating");

        const Outcome ready = ZoDbFileManager::Ready;
        const Outcome damaged = ZoDbFileManager::Damaged;
        const Outcome notChanged = ZoDbFileManager::NotChanged;
        // A missing or empty file still gets one backup. The backup is checked further down to
        // hold no tables.
        QTest::newRow("missing") << Missing << NoFault << ready << Fresh << 1 << true;
        QTest::newRow("empty") << Empty << NoFault << ready << Fresh << 1 << true;
        // Version 2 and above count as current: no backup, no message, and the bytes stay
        // identical.
        QTest::newRow("version 2") << Version2 << NoFault << ready << Unchanged << 0 << false;
        QTest::newRow("version 2, WAL") << Version2Wal << NoFault << ready << Unchanged << 0 << false;
        QTest::newRow("version 3") << Version3 << NoFault << ready << Unchanged << 0 << false;
        // A damaged file is only reported. It is neither backed up nor touched, and setting it
        // aside is left to setAside().
        QTest::newRow("not a database") << NotADatabase << NoFault << damaged << Unchanged << 0 << false;
        QTest::newRow("garbage in the header") << DamagedHeader << NoFault << damaged << Unchanged << 0 << false;
        QTest::newRow("garbage in the table pages") << DamagedPages << NoFault << damaged << Unchanged << 0 << false;
        QTest::newRow("version 0") << Version0 << NoFault << ready << Converted << 1 << true;
        // Version 1 and negative versions are not converted: after a backup they are replaced by
        // the fresh layout.
        QTest::newRow("version 1") << Version1 << NoFault << ready << Fresh << 1 << true;
        QTest::newRow("negative version") << VersionNegative << NoFault << ready << Fresh << 1 << true;
        // When the backup fails nothing is changed, yet the migrating message has already been
        // given.
        QTest::newRow("version 0, backup fails") << Version0 << BackupFails << notChanged << Unchanged << 0 << true;
        QTest::newRow("version 1, backup fails") << Version1 << BackupFails << notChanged << Unchanged << 0 << true;
        // A failed conversion falls back to creating the fresh layout, keeping the single backup
        // taken before it.
        QTest::newRow("version 0, conversion fails") << Version0 << ConversionFails << ready << Fresh << 1 << true;
        QTest::newRow("version 0, conversion and creation fail")
            << Version0 << ConversionAndCreationFail << Outcome(ZoDbFileManager::Failed) << Unchanged << 1 << true;
        QTest::newRow("version 1, creation fails")
            << Version1 << CreationFails << Outcome(ZoDbFileManager::Failed) << Unchanged << 1 << true;
        // With another writer holding the lock the result is Busy, although the backup has already
        // been made.
        QTest::newRow("version 0, locked by another writer")
            << Version0 << LockedByAnother << Outcome(ZoDbFileManager::Busy) << Unchanged << 1 << true;
    }

    void decision()
    {
        QFETCH(Setup, setup);
        QFETCH(Fault, fault);
        QFETCH(Outcome, outcome);
        QFETCH(After, after);
        QFETCH(int, backups);
        QFETCH(bool, migrating);

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("vireda.db"));
        QVERIFY(prepare(setup, file));
        const QByteArray bytes = fileBytes(file);
        // A digest opens the file as a database, which only the readable setups allow, so the
        // damaged ones compare raw bytes instead.
        const bool readable = setup != NotADatabase && setup != DamagedHeader && setup != DamagedPages;
        const QByteArray content = readable ? contentDigest(file) : QByteArray();

        QStringList messages;
        auto callback = [&](const QString& text) { messages << text; };
        Outcome result;
        if (fault == NoFault) {
            // Without a fault the static entry point is used; faults go through a FaultyManager
            // and run().
            result = ZoDbFileManager::ensureDatabase(file, callback);
        } else if (fault == LockedByAnother) {
            // BEGIN IMMEDIATE on a separate connection takes the write lock and holds it for the
            // whole ensureDatabase call. The lock is dropped with ROLLBACK afterwards.
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName(file);
            QVERIFY(other.open());
            QSqlQuery lock(other);
            QVERIFY(lock.exec("BEGIN IMMEDIATE"));
            result = ZoDbFileManager::ensureDatabase(file, callback);
            QVERIFY(lock.exec("ROLLBACK"));
            // The query and the handle are cleared before removeDatabase, because Qt warns about,
            // and keeps, a connection still referenced by a live QSqlDatabase or query.
            lock = QSqlQuery();
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase("other");
        } else {
            FaultyManager manager(file, fault);
            result = manager.run(callback);
        }
        QCOMPARE(result, outcome);
        // Every path, failing ones included, must have removed the manager's own connection.
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("dbForMigration")));
        // The message list must match exactly, so a second message or a missing one both fail.
        QCOMPARE(messages, migrating ? QStringList{ZoDbFileManager::migratingMessage()} : QStringList());

        switch (after) {
        case Unchanged:
            // Files that must not be touched are compared byte for byte. The old-version files on
            // failing paths are compared by content digest only.
            if (setup == Version2 || setup == Version2Wal || setup == Version3 || !readable)
                QCOMPARE(fileBytes(file), bytes);
            else
                QCOMPARE(contentDigest(file), content);
            break;
        case Converted:
            QCOMPARE(userVersion(file), 2);
            // The fixture's conversion yields 14 rows in m and keeps the previous table under the
            // old_ name.
            QCOMPARE(tableCounts(file).value("m"), 14);
            QVERIFY(tableCounts(file).contains("old_m"));
            break;
        case Fresh:
            QVERIFY(isFresh(file));
            break;
        }

        // Every backup is a complete copy of the file as it was.
        const QStringList names = backupsIn(dir.path());
        QCOMPARE(names.size(), backups);
        for (const QString& name : names) {
            const QString copy = dir.filePath(name);
            // Each backup must pass quick_check as a database of its own, not only exist.
            QCOMPARE(scalar(copy, "pragma quick_check"), QStringLiteral("ok"));
            // Backups of a missing or empty file are databases without tables; every other backup
            // holds exactly the rows the file held before.
            if (setup == Missing || setup == Empty)
                QVERIFY(tableCounts(copy).isEmpty());
            else
                QCOMPARE(contentDigest(copy), content);
        }

        // Nothing else is left behind: no journals, no half-written files.
        QStringList expected = QStringList{"vireda.db"} + names;
        expected.sort();
        // The expected list is sorted before comparing, so files() must return names in sorted
        // order. Any -wal, -shm or other leftover fails here.
        QCOMPARE(files(dir.path()), expected);
    }

    // A verified backup is taken before a file with content is replaced.
    void recreateOnItsOwnKeepsACopy()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("vireda.db");
        QVERIFY(makeVersioned(file, 1));
        const QByteArray content = contentDigest(file);
        {
            ZoDbFileManager manager(file);
            // recreate() returns 1 and leaves the old content under the first backup name.
            QCOMPARE(manager.recreate(), 1);
            QCOMPARE(manager.lastBackup(), file + ".bak");
            QCOMPARE(manager.checkVersion(), 1);
        }
        QVERIFY(isFresh(file));
        QCOMPARE(contentDigest(file + ".bak"), content);
    }

    // A damaged file set aside keeps every byte under the first free name,
    // and a fresh file takes its place.
    void setAside_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("expected");
        // Each present file is written with its own name as content, so the test can tell
        // afterwards that none of them was touched.
        QTest::newRow("garbage in the header") << DamagedHeader << QStringList{} << "vireda.db.damaged";
        QTest::newRow("garbage in the pages") << DamagedPages << QStringList{} << "vireda.db.damaged";
        QTest::newRow("one set aside before")
            << DamagedHeader << QStringList{"vireda.db.damaged"} << "vireda.db.damaged1";
        // A journal carrying the damaged name's prefix is enough to make that name taken, so the
        // next free number is used.
        QTest::newRow("only a journal of an earlier one")
            << DamagedPages << QStringList{"vireda.db.damaged-wal"} << "vireda.db.damaged1";
    }

    void setAside()
    {
        QFETCH(Setup, setup);
        QFETCH(QStringList, present);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString file = dir.filePath("vireda.db");
        QVERIFY(prepare(setup, file));
        QMap<QString, QByteArray> before{{"vireda.db", fileBytes(file)}};
        for (const QString& name : present) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(name.toUtf8());
            before.insert(name, name.toUtf8());
        }

        ZoDbFileManager manager(file);
        // The order matters. run() first reports the damage, asideName() predicts the name, and
        // setAside() must move the file to that same name. A second run() then builds the fresh
        // file.
        QCOMPARE(manager.run(), ZoDbFileManager::Damaged);
        QCOMPARE(manager.asideName(), dir.filePath(expected));
        QCOMPARE(manager.setAside(), dir.filePath(expected));
        QCOMPARE(manager.checkVersion(), 1);
        QCOMPARE(manager.run(), ZoDbFileManager::Ready);

        QVERIFY(isFresh(file));
        // The file set aside is byte-identical to the damaged file as prepared.
        QCOMPARE(fileBytes(dir.filePath(expected)), before.value("vireda.db"));
        for (const QString& name : present)
            QCOMPARE(fileBytes(dir.filePath(name)), before.value(name));
        // Setting aside is not a backup: no .bak file may appear.
        QVERIFY(backupsIn(dir.path()).isEmpty());
    }

    // A file of one table whose one row holds that many bytes; damaged: garbage
    // over pages in its middle.
    static bool makeBulk(const QString& file, qint64 bytes, bool damaged)
    {
        {
            // The inner block lets db and query go out of scope before removeDatabase below.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bulk");
            db.setDatabaseName(file);
            QSqlQuery query(db);
            // zeroblob with a bound size stores a blob of that many zero bytes without building it
            // in the test's memory.
            bool ok = db.open() && query.exec("CREATE TABLE bulk (x BLOB)")
                      && query.prepare("INSERT INTO bulk VALUES (zeroblob(?))");
            query.addBindValue(bytes);
            ok = ok && query.exec();
            query = QSqlQuery();
            db.close();
            if (!ok)
                return false;
        }
        QSqlDatabase::removeDatabase("bulk");
        const qint64 size = QFileInfo(file).size();
        // The damage starts at half the file size rounded down to a multiple of 4096 and covers
        // 16384 bytes. For example, a size of 8400896 gives an offset of 4198400. A file smaller
        // than the requested blob fails the fixture.
        return size >= bytes && (!damaged || scribble(file, size / 2 / 4096 * 4096, 16384));
    }

    // A check that is stopped soon after it began reading a large file ends
    // at once, without a verdict, having read a small part of the file, and
    // tells nothing; one left to run reads it all and tells its verdict. The
    // file is large enough that its whole check takes far longer than the
    // stop takes to come.
    void stoppedCheckGivesNoVerdict_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<ZoDbFileManager::Integrity>("integrity");
        QTest::newRow("intact, stopped") << false << true << ZoDbFileManager::Integrity::Stopped;
        QTest::newRow("damaged, stopped") << true << true << ZoDbFileManager::Integrity::Stopped;
        QTest::newRow("intact, to its end") << false << false << ZoDbFileManager::Integrity::Intact;
        QTest::newRow("damaged, to its end") << true << false << ZoDbFileManager::Integrity::Damaged;
    }

    void stoppedCheckGivesNoVerdict()
    {
        QFETCH(bool, damaged);
        QFETCH(bool, stopped);
        QFETCH(ZoDbFileManager::Integrity, integrity);
        QTemporaryDir dir;
        const QString file = dir.filePath("vireda.db");
        // A shift by 20 gives MiB: 256 MiB for the stopped rows, so the stop arrives long before
        // the end, and 8 MiB for the rows run to completion.
        QVERIFY(makeBulk(file, stopped ? qint64(256) << 20 : qint64(8) << 20, damaged));
        // The page count assumes 4096-byte pages, the same size the damage in makeBulk is aligned
        // to.
        const qint64 pages = QFileInfo(file).size() / 4096;
        // Atomics because the check body runs on another thread. The -1 start values show a
        // measurement that never happened.
        std::atomic<int> found{-1};
        std::atomic<int> pagesRead{-1};
        // The check's page cache, and the connection's cache size before and after it.
        std::atomic<int> cacheBytes{-1};
        // Before and after start unequal, so the cache-size comparison below only passes when both
        // measurements were written.
        std::atomic<qint64> cacheSizeBefore{0};
        std::atomic<qint64> cacheSizeAfter{1};
        // Released by the check body after its first measurement, so the main thread knows the
        // check is about to begin before it leaves the block.
        QSemaphore begun;
        int told = 0;
        {
            DatabaseCheck check;
            // Counts verdicts delivered to this thread and checks that each one matches the row's
            // damage.
            connect(&check, &DatabaseCheck::checked, this, [&told, damaged](bool intact) {
                QCOMPARE(intact, !damaged);
                ++told;
            });
            check.start([&](QueryStop& stop) {
                ZoDbFileManager checker(file);
                // The connection the checker opened, looked up by its name; false asks Qt not to
                // open it if it is closed.
                const QSqlDatabase db = QSqlDatabase::database(QLatin1String(ZoDbFileManager::ConnectionName), false);
                const auto cacheSize = [&db] {
                    QSqlQuery query(db);
                    return query.exec(QStringLiteral("pragma cache_size")) && query.next() ? query.value(0).toLongLong()
                                                                                           : qint64(0);
                };
                cacheSizeBefore = cacheSize();
                begun.release();
                const ZoDbFileManager::Integrity result = checker.checkIntegrity(&stop);
                found = int(result);
                int misses = -1;
                int highest = 0;
                // With the reset flag 0 the cache-miss counter is read without resetting it. Its
                // value is taken as the number of pages read from the file.
                sqlite3_db_status(ZoDbConnection::handle(db), SQLITE_DBSTATUS_CACHE_MISS, &misses, &highest, 0);
                pagesRead = misses;
                int used = -1;
                sqlite3_db_status(ZoDbConnection::handle(db), SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
                cacheBytes = used;
                cacheSizeAfter = cacheSize();
                // The body returns false only for a Damaged verdict; a stopped or intact check
                // returns true.
                return result != ZoDbFileManager::Integrity::Damaged;
            });
            begun.acquire();
            // In the stopped rows nothing waits, so the block ends right after the check began and
            // the DatabaseCheck is destroyed while its check runs. In the other rows QTRY_COMPARE
            // turns the event loop until the verdict has come.
            if (!stopped)
                QTRY_COMPARE(told, 1);
        }
        QCOMPARE(found.load(), int(integrity));
        QVERIFY(pagesRead.load() >= 0);
        // A stopped check must have read fewer than half the pages, and a full check of an intact
        // file more than half.
        if (stopped)
            QVERIFY2(pagesRead.load() < pages / 2, qPrintable(QStringLiteral("%1 of %2").arg(pagesRead).arg(pages)));
        else if (!damaged)
            QVERIFY2(pagesRead.load() > pages / 2, qPrintable(QStringLiteral("%1 of %2").arg(pagesRead).arg(pages)));
        // Every page read, yet the cache stays far below the file's first 2 MB;
        // the connection keeps its own cache size for what follows.
        if (!stopped && !damaged)
            QVERIFY2(cacheBytes.load() >= 0 && cacheBytes.load() < 1024 * 1024,
                     qPrintable(QString::number(cacheBytes)));
        // The comparison is skipped for damaged files; for intact ones the check must leave the
        // connection's cache size as it found it.
        if (!damaged)
            QCOMPARE(cacheSizeAfter.load(), cacheSizeBefore.load());
        // Pending events are delivered so that a late verdict from a stopped check would be
        // counted and fail the row.
        QCoreApplication::processEvents();
        QCOMPARE(told, stopped ? 0 : 1);
    }

    // The backup takes the first free name, not the one after the highest taken. The gap row shows
    // it: .bak is chosen while .bak1 exists.
    void backupName_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QStringList() << "vireda.db.bak";
        QTest::newRow("bak") << QStringList{"vireda.db.bak"} << "vireda.db.bak1";
        QTest::newRow("bak, bak1") << QStringList{"vireda.db.bak", "vireda.db.bak1"} << "vireda.db.bak2";
        // A -wal journal of bak1 makes bak1 count as taken.
        QTest::newRow("journal of bak1") << QStringList{"vireda.db.bak", "vireda.db.bak1-wal"} << "vireda.db.bak2";
        QTest::newRow("gap") << QStringList{"vireda.db.bak1"} << "vireda.db.bak";
    }
    void backupName()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString file = dir.filePath("vireda.db");
        QVERIFY(makeVersioned(file, 2));
        for (const QString& name : present) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("occupied");
        }
        ZoDbFileManager manager(file);
        // Taking the backup must leave every file that occupied a name untouched.
        QCOMPARE(manager.backupDatabase(), 1);
        QCOMPARE(manager.lastBackup(), dir.filePath(expected));
        QCOMPARE(contentDigest(dir.filePath(expected)), contentDigest(file));
        for (const QString& name : present)
            QCOMPARE(fileBytes(dir.filePath(name)), QByteArray("occupied"));
    }

    // Statements are one per line, and empty lines are skipped. The result is 1 only when at least
    // one statement ran and all succeeded. A failed statement does not stop the rest, and rows
    // counts what reached table t.
    void runScript_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("rows");
        QTest::newRow("no statements") << "" << 0 << 0;
        QTest::newRow("blank lines only") << "\n\n\n" << 0 << 0;
        QTest::newRow("all succeed, trailing newline") << "insert into t values (1)\ninsert into t values (2)\n"
                                                       << 1 << 2;
        QTest::newRow("one fails, the rest still run")
            << "insert into t values (1)\ninsert into nowhere values (2)\ninsert into t values (3)\n"
            << 0 << 2;
        // The raising insert adds no row. Its error, with exactly this text, is not counted as a
        // failure, so the result stays 1.
        QTest::newRow("the ignored error text")
            << "insert into t values (1)\ninsert into t values ('SQL logic error or missing database')\n"
               "insert into t values (3)\n"
            << 1 << 2;
        // A text that only begins like the ignored one is counted as an error, so the result is 0.
        QTest::newRow("a near text is counted")
            << "insert into t values ('SQL logic error')\ninsert into t values (3)\n"
            << 0 << 1;
    }
    // A trigger raises its value as the error text, so any text can be injected.
    void runScript()
    {
        QFETCH(QString, script);
        QFETCH(int, result);
        QFETCH(int, rows);
        QTemporaryDir dir;
        const QString file = dir.filePath("vireda.db");
        // The fixture script lays down table t and a trigger that raises the inserted value as its
        // error.
        QVERIFY(runSqlFile(file, "raise_fixture.sql"));
        {
            ZoDbFileManager manager(file);
            QCOMPARE(manager.runScript(script), result);
        }
        QCOMPARE(scalar(file, "select count(*) from t").toInt(), rows);
    }

    void conversionText()
    {
        const QString text = ZoDbFileManager::conversionText();
        // The text must end in a newline and has 99 non-empty lines. Only the first line starts at
        // the margin; every later one is indented.
        QVERIFY(text.endsWith('\n'));
        const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 99);
        QVERIFY(!lines.first().startsWith(' '));
        for (int i = 1; i < lines.size(); ++i)
            QVERIFY(lines.at(i).startsWith(' '));
        // the creation text stands unchanged in the middle
        QCOMPARE(lines.mid(26, 40), ZoDbSchema::creationStatements());
    }

    // Every row of the small version-0 file lands where the conversion puts it.
    void conversionOfTheFixture()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("vireda.db");
        QVERIFY(makeVersion0(file));
        // The version-0 fixture is converted through the same static entry point the program uses,
        // here without a callback.
        QCOMPARE(ZoDbFileManager::ensureDatabase(file), ZoDbFileManager::Ready);
        auto q = [&](const QString& sql) { return scalar(file, sql); };

        QCOMPARE(q("pragma integrity_check"), QStringLiteral("ok"));
        QCOMPARE(userVersion(file), 2);
        // The conversion keeps the previous tables under old_ names, along with a tmp table.
        for (const char* t : {"old_crlt", "old_m", "old_mm", "old_pm", "old_t", "old_tm", "old_u", "old_uf", "tmp"})
            QVERIFY2(tableCounts(file).contains(t), t);

        // nothing orphaned
        QCOMPARE(q("select count(*) from crlt where mprmid not in (select lmid from m) "
                   "or mchmid not in (select lmid from m)"),
                 QStringLiteral("0"));
        for (const char* t : {"tm", "mm", "k"})
            QCOMPARE(q(QString("select count(*) from %1 where mlmid not in (select lmid from m)").arg(t)),
                     QStringLiteral("0"));

        // manifests
        QCOMPARE(q("select count(*) from m"), QStringLiteral("14"));
        // The first twelve rows of m keep their ids; the rows beyond them are the ones made for
        // the translation members.
        QCOMPARE(q("select group_concat(lmid || ':' || sbuid || ':' || sbun, ' ') from m where lmid <= 12"),
                 QStringLiteral("1:U-1:anna 2:U-1:anna 3:U-1:anna 4:U-2:ben 5:U-2:ben 6:U-2:ben 7:U-1:anna "
                                "8:U-1:anna 9:U-3:carla 10:U-3:carla 11:U-2:ben 12:-1:dieter"));
        QCOMPARE(q("select count(*) from m where lmid <= 12 and dc = 1162400000 and pmid = '0'"), QStringLiteral("12"));
        QCOMPARE(q("select group_concat(lmid) from m where dnul = 1"), QStringLiteral("7"));
        QCOMPARE(q("select group_concat(lmid) from m where ddl = 1162400000"), QStringLiteral("4,5,6"));
        QCOMPARE(q("select r || ip || id from m where lmid = 7"), QStringLiteral("none01"));

        // translation members became exercises with terms of their own
        QCOMPARE(q("select group_concat(e.mlmid || ':' || e.tmttmtid || ':' || ifnull(e.mv, '-') || '>' || "
                   "t.tmttmtid || ':' || t.mv || ':' || t.lclid || ':' || ifnull(c.sn, 'null') || ':' || m.sbuid, ' ') "
                   "from tm e, crlt c, tm t, m where e.mlmid in (9, 11) and c.mprmid = e.mlmid "
                   "and c.crtcrtid = 2 and t.mlmid = c.mchmid and m.lmid = t.mlmid and t.mlmid > 12 order by e.mlmid"),
                 QStringLiteral("9:2:->1:maison:fra:null:U-3 11:2:->1:casa:spa:null:U-2"));
        QCOMPARE(q("select group_concat(mlmid || ':' || ifnull(mv, '-') || ':' || ifnull(lclid, '-'), ' ') "
                   "from tm where tmttmtid = 7"),
                 QStringLiteral("8:-:- 10:-:-"));
        // group links turned round, same ids
        QCOMPARE(q("select group_concat(crid || ':' || mprmid || '>' || mchmid || ':' || crtcrtid, ' ') "
                   "from crlt where crtcrtid = 7 order by crid"),
                 QStringLiteral("7:8>3:7 8:8>6:7 9:10>9:7 10:10>11:7"));
        QCOMPARE(q("select count(*) from crlt"), QStringLiteral("12"));

        // media rows: voice, language and region of the speaker
        QCOMPARE(
            q("select group_concat(mlmid || ':' || v || ':' || lclid || ':' || cccid || ':' || sp || ':' || ld || ':' || mmp, ' ') from mm"),
            QStringLiteral("2:anna:eng:us:Texas:southern:Content 5:ben:deu:de:Bayern:bairisch:Content"));
        QCOMPARE(q("select group_concat(kid || ':' || ktktid || ':' || mlmid || ':' || kv || ':' || lclid, ' ') from k"),
                 QStringLiteral("1:5:3:a building:eng 2:2:8:context:eng 3:4:6:ein Gebäude:deu 4:2:10:ctx:fra"));
        QCOMPARE(
            q("select group_concat(uid || ':' || unm || ':' || p || ':' || cccid || ':' || sp || ':' || l, ' ') from u"),
            QStringLiteral("U-1:anna:pw1:us:TX:Austin U-2:ben:pw2:de:BY:Munich U-3:carla:pw3:ca:QC:Montreal"));
        QCOMPARE(q("select group_concat(uuid || ':' || lclid || ':' || flflid || ':' || ns, ' ') from uf"),
                 QStringLiteral("U-1:eng:5:0 U-1:deu:3:1 U-2:deu:5:0 U-2:fra:2:1 U-3:fra:5:0"));
        QCOMPARE(
            q("select group_concat(mt || ':' || md || ':' || lclid || ':' || llllid || ':' || it || ':' || sr) from tm where mlmid = 7"),
            QStringLiteral("Basics:first lesson:eng:2:1:share"));

        // the views of the new layout read the converted rows
        QCOMPARE(q("select group_concat(mlmid || ':' || mv || ':' || mmfn, ' ') from v_e"),
                 QStringLiteral("3:house:house.wav 6:Haus:haus.wav"));
        // The views of the new layout must read the converted rows, not only the tables
        // themselves.
        QCOMPARE(q("select unm || ':' || ec from v_l"), QStringLiteral("anna:2"));
        QCOMPARE(q("select mv from v_te where mlmid = 9"), QStringLiteral("maison"));
    }

    // A child converting a larger file is killed at random moments: the file is
    // then either as it was or fully converted, and every backup is complete.
    void killedConversion()
    {
        QTemporaryDir dir;
        const QString original = dir.filePath("original.db");
        // The large version-0 file is the master copy; each round works on a fresh copy in the run
        // folder.
        QVERIFY(makeLargeVersion0(original, 2000));
        const QByteArray originalContent = contentDigest(original);

        const QString work = dir.filePath("run");
        QVERIFY(QDir().mkpath(work));
        const QString file = work + "/vireda.db";
        QStringList checked; // backups already compared in this round
        // Empties the run folder and copies the master back. checked is cleared too, so each
        // backup is compared once per round.
        auto reset = [&] {
            checked.clear();
            for (const QString& f : files(work))
                QFile::remove(work + '/' + f);
            return QFile::copy(original, file);
        };
        // Returns the exit code of a run that ended on its own, -2 when the child was killed, and
        // -1 when it did not start or ended abnormally. A negative delay lets it run to its end.
        auto runChild = [&](int killAfterMs) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.setStandardOutputFile(QProcess::nullDevice());
            child.start(QStringLiteral(DBFILE_CRASH_CHILD), {file});
            if (!child.waitForStarted())
                return -1;
            // waitForFinished returns true when the child ends before the delay, and then no kill
            // happens.
            if (killAfterMs >= 0 && !child.waitForFinished(killAfterMs)) {
                child.kill();
                child.waitForFinished();
                return -2;
            }
            child.waitForFinished(60000);
            return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
        };
        // With required set at least one backup must exist. Each new backup must hold exactly the
        // master's content.
        auto checkBackups = [&](bool required) {
            const QStringList names = backupsIn(work);
            if (required)
                QVERIFY(!names.isEmpty());
            for (const QString& name : names) {
                if (checked.contains(name))
                    continue;
                QCOMPARE(contentDigest(work + '/' + name), originalContent);
                checked << name;
            }
        };

        // A full run gives the reference and the time a conversion takes.
        QVERIFY(reset());
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(runChild(-1), 0);
        // The length of the full run sets the window in which the later kills are placed.
        const int fullMs = int(timer.elapsed());
        const auto converted = tableCounts(file);
        QCOMPARE(userVersion(file), 2);
        QVERIFY(converted.contains("old_m"));
        QVERIFY(converted.value("m") > tableCounts(original).value("m"));
        checkBackups(true);

        // The seed is logged so that a failing sequence of kill times can be replayed.
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("seed %u, full run %d ms", seed, fullMs);
        QRandomGenerator random(seed);
        int untouched = 0;
        const int rounds = 10;
        for (int round = 0; round < rounds; ++round) {
            QVERIFY(reset());
            // every other kill late, near the commit; now and then past the end
            const int from = round % 2 ? fullMs * 7 / 10 : 0;
            const int at = from + random.bounded(fullMs + fullMs / 10 + 1 - from);
            runChild(at);
            const int version = userVersion(file);
            // A killed run must leave either version 0 with the master's content or version 2 with
            // the reference table counts, never anything in between.
            if (version == 0) {
                QCOMPARE(contentDigest(file), originalContent);
                ++untouched;
            } else {
                QCOMPARE(version, 2);
                QCOMPARE(tableCounts(file), converted);
                QCOMPARE(scalar(file, "pragma quick_check"), QStringLiteral("ok"));
            }
            // A backup is required only when the file was converted; a kill before the backup may
            // leave none.
            checkBackups(version == 2);

            // The next start finishes the work.
            QCOMPARE(runChild(-1), 0);
            QCOMPARE(tableCounts(file), converted);
            checkBackups(true);
            QCOMPARE(files(work), QStringList{"vireda.db"} + backupsIn(work));
        }
        qInfo("%d of %d runs left the file untouched", untouched, rounds);
    }
};

// Runs the tests with a QCoreApplication and no GUI; the moc include is needed because the QObject
// class is defined in this file.
QTEST_GUILESS_MAIN(TestDbFile)
#include "tst_dbfile.moc"
