/*
 * Checks how the store behaves under faults. It runs SQLite EXPLAIN QUERY PLAN on the store's
 * generated SQL to catch full-table scans that are not allowed. It injects trigger failures into
 * each successive row write of an operation and checks that every failed attempt leaves the
 * database snapshot unchanged. It runs a separate writer process that either exits on its own or
 * is killed, then reopens the database file to check its integrity and cross-table counts.
 */
#include "tst_storekeeper.h"

#include "IDbManager.h"
#include "ZoDbConnection.h"
#include "ZoDbExercise.h"
#include "ZoDbLesson.h"
#include "ZoExercise.h"
#include "ZoLesson.h"
#include "ZoUser.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <functional>

namespace {

// Type name passed to insertExercise, overwrite and remove in the fault test.
const QString kExercise = QStringLiteral("Exercise");

// Returns the detail column (index 3) of each query plan row; a prepare or exec failure comes back
// as a one-item list starting with "error: ", which the caller detects through the first entry.
QStringList plan(QSqlDatabase db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql))
        return {QStringLiteral("error: ") + query.lastError().text()};
    // Binds "1" once for each '?' in the text, so the statement can be explained without real
    // arguments.
    for (int i = 0; i < sql.count(QLatin1Char('?')); ++i)
        query.addBindValue(QStringLiteral("1"));
    if (!query.exec())
        return {QStringLiteral("error: ") + query.lastError().text()};
    QStringList steps;
    while (query.next())
        steps.append(query.value(3).toString());
    return steps;
}

// Adds a Note field and a three-value Translation field to the fixture's German exercise; the
// fault test needs each operation to write at least two rows.
ZoExercise* richExercise(const QString& term)
{
    ZoExercise* e = StoreFixture::exercise(term, QStringLiteral("German"));
    e->addField(QStringLiteral("Note"), {{QStringLiteral("Value"), QStringLiteral("n")}});
    e->addField(QStringLiteral("Translation"), {{QStringLiteral("Value"), term + QStringLiteral(" en")},
                                                {QStringLiteral("Language"), QStringLiteral("English")},
                                                {QStringLiteral("Context"), QStringLiteral("c")}});
    return e;
}

// Id and username vary per call; calling it again with "u1" rebuilds the existing user's data for
// the update case.
QHash<QString, QString> userData(const QString& id, const QString& name)
{
    return {{QStringLiteral("Id"), id},
            {QStringLiteral("Username"), name},
            {QStringLiteral("Password"), QStringLiteral("pw")},
            {QStringLiteral("Country"), QStringLiteral("Italy")},
            {QStringLiteral("FLanguage1"), QStringLiteral("Italian")},
            {QStringLiteral("FNonSpeaking1"), QStringLiteral("1")},
            {QStringLiteral("FIsStudying1"), QStringLiteral("1")},
            {QStringLiteral("FLanguage2"), QStringLiteral("Spanish")},
            {QStringLiteral("FNonSpeaking2"), QStringLiteral("0")},
            {QStringLiteral("FIsStudying2"), QStringLiteral("0")}};
}

} // namespace

// An empty allowedScans list forbids every SCAN step, and an empty mustUse skips the index check;
// the type-ahead rows tolerate only the two SCAN forms in termScan.
void tst_Storekeeper::statementPlans_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("allowedScans");
    QTest::addColumn<QString>("mustUse");
    const QStringList termScan{QStringLiteral("SCAN tm"), QStringLiteral("SCAN t")};
    QTest::newRow("term look-up") << "term" << QStringList{} << "idx_tm_mv";
    QTest::newRow("type-ahead sorted by term") << "sorted" << termScan << "";
    QTest::newRow("type-ahead sorted by voice") << "voice" << termScan << "";
    QTest::newRow("type-ahead count") << "count" << termScan << "";
    QTest::newRow("type-ahead with language") << "language" << termScan << "";
    // The id list itself is read once; each id is found by key.
    const QStringList idList{QStringLiteral("SCAN json_each VIRTUAL TABLE INDEX 1:")};
    QTest::newRow("by id") << "id" << idList << "";
    QTest::newRow("by id list") << "idlist" << idList << "";
    // The two uploadable counts must each name the index given here somewhere in their plan.
    QTest::newRow("uploadable exercises") << "uploadable" << QStringList{} << "idx_m_upload";
    QTest::newRow("uploadable lessons") << "uploadableLessons" << QStringList{} << "idx_tm_tmttmtid";
}

// Builds every candidate SQL string, explains the one named by the data row, rejects any SCAN step
// not listed in allowedScans, and requires mustUse as a substring of the joined plan.
void tst_Storekeeper::statementPlans()
{
    QFETCH(QString, statement);
    QFETCH(QStringList, allowedScans);
    QFETCH(QString, mustUse);
    ZoDbExercise exercises(f->database());
    const QHash<QString, QString> typeAhead{{QStringLiteral("Term"), QStringLiteral("ab")}};
    const QHash<QString, QString> withLanguage{{QStringLiteral("Term"), QStringLiteral("ab")},
                                               {QStringLiteral("Language"), QStringLiteral("German")}};
    const QHash<QString, QString> sqls{
        {QStringLiteral("term"), ZoDbExercise::termLookupSql()},
        {QStringLiteral("sorted"), exercises.rowQuery(typeAhead, 1, false).sql},
        {QStringLiteral("voice"), exercises.rowQuery(typeAhead, 8, true).sql},
        {QStringLiteral("count"), exercises.rowQuery(typeAhead, 1, false).countSql},
        {QStringLiteral("language"), exercises.rowQuery(withLanguage, 1, false).sql},
        {QStringLiteral("id"), exercises.rowQuery({{QStringLiteral("Id"), QStringLiteral("5")}}, 1, false).sql},
        {QStringLiteral("idlist"),
         exercises.rowQuery({{QStringLiteral("IdList"), QStringLiteral("5,6,")}}, 1, false).sql},
        {QStringLiteral("uploadable"), ZoDbExercise::uploadableCountSql()},
        {QStringLiteral("uploadableLessons"), ZoDbLesson::uploadableCountSql()}};
    const QString sql = sqls.value(statement);
    // The language filter must bind its value through the lclid placeholder; this is checked on
    // the SQL text before the plan is read.
    if (statement == QLatin1String("language"))
        QVERIFY(sql.contains(QLatin1String("lclid = ?")));
    const QStringList steps = plan(f->database(), sql);
    // An empty plan or an error entry from plan() fails here, printing the whole step list.
    QVERIFY2(!steps.isEmpty() && !steps.first().startsWith(QLatin1String("error")), qPrintable(steps.join('\n')));
    for (const QString& step : steps) {
        if (step.startsWith(QLatin1String("SCAN")))
            QVERIFY2(allowedScans.contains(step.trimmed()), qPrintable(sql + QLatin1Char('\n') + steps.join('\n')));
    }
    if (!mustUse.isEmpty())
        QVERIFY2(steps.join(' ').contains(mustUse), qPrintable(steps.join('\n')));
}

void tst_Storekeeper::failedWriteLeavesDatabaseUnchanged_data()
{
    QTest::addColumn<QString>("operation");
    for (const char* operation : {"exercise insert", "exercise overwrite", "exercise remove", "lesson insert",
                                  "lesson update", "lesson remove", "user insert", "user update"})
        QTest::newRow(operation) << QString::fromLatin1(operation);
}

// Sets up a referenced exercise (kept, used by the lesson), an unreferenced one (free), a lesson
// and user u1, then runs one operation repeatedly with the nth row write refused, until it
// succeeds.
void tst_Storekeeper::failedWriteLeavesDatabaseUnchanged()
{
    QFETCH(QString, operation);
    IDbManager* store = f->store();
    std::unique_ptr<ZoExercise> kept(richExercise(QStringLiteral("Haus")));
    QCOMPARE(store->insertExercise(kExercise, kept.get()), 1);
    std::unique_ptr<ZoExercise> free(richExercise(QStringLiteral("Maus")));
    QCOMPARE(store->insertExercise(kExercise, free.get()), 1);
    std::unique_ptr<QObject> lessonObject(
        store->insert(QStringLiteral("Lesson"), {{QStringLiteral("Title"), QStringLiteral("L")},
                                                 {QStringLiteral("Username"), QStringLiteral("alice")},
                                                 {QStringLiteral("EId1"), kept->id()}}));
    QVERIFY(lessonObject);
    const QString lessonId = qobject_cast<ZoLesson*>(lessonObject.get())->id();
    std::unique_ptr<QObject> user(
        store->insert(QStringLiteral("User"), userData(QStringLiteral("u1"), QStringLiteral("alice"))));
    QVERIFY(user);

    // Performs the selected operation once and reports whether it succeeded; a failed write must
    // surface as false or a null object.
    const std::function<bool()> run = [&]() -> bool {
        if (operation == QLatin1String("exercise insert")) {
            std::unique_ptr<ZoExercise> e(richExercise(QStringLiteral("Neu")));
            e->setMediaName(QStringLiteral("neu.wav"));
            const bool ok = store->insertExercise(kExercise, e.get()) == 1;
            // An insert also counts as failed if the exercise object received no id.
            return ok && !e->id().isEmpty();
        }
        if (operation == QLatin1String("exercise overwrite")) {
            std::unique_ptr<ZoExercise> source(richExercise(QStringLiteral("Haus2")));
            // Gives the new content kept's id, so it overwrites the existing row set rather than
            // creating another.
            source->setId(kept->id());
            return store->overwrite(kExercise, kept->id(), source.get());
        }
        if (operation == QLatin1String("exercise remove"))
            return store->remove(kExercise, {free->id()});
        if (operation == QLatin1String("lesson insert")) {
            std::unique_ptr<QObject> l(
                store->insert(QStringLiteral("Lesson"), {{QStringLiteral("Title"), QStringLiteral("M")},
                                                         {QStringLiteral("Language"), QStringLiteral("German")},
                                                         {QStringLiteral("EId1"), free->id()},
                                                         {QStringLiteral("EId2"), kept->id()}}));
            return l != nullptr;
        }
        if (operation == QLatin1String("lesson update"))
            return store->update(QStringLiteral("Lesson"), QString(),
                                 {{QStringLiteral("Id"), lessonId},
                                  {QStringLiteral("Title"), QStringLiteral("N")},
                                  {QStringLiteral("EId1"), free->id()},
                                  {QStringLiteral("EId2"), kept->id()}});
        if (operation == QLatin1String("lesson remove"))
            return store->remove(QStringLiteral("Lesson"), {lessonId});
        if (operation == QLatin1String("user insert")) {
            std::unique_ptr<QObject> u(
                store->insert(QStringLiteral("User"), userData(QStringLiteral("u2"), QStringLiteral("bob"))));
            return u != nullptr;
        }
        // Only "user update" is left at this point; it resends u1's data with an added FirstName.
        QHash<QString, QString> data = userData(QStringLiteral("u1"), QStringLiteral("alice"));
        data.insert(QStringLiteral("FirstName"), QStringLiteral("Changed"));
        return store->update(QStringLiteral("User"), QString(), data);
    };

    // Every row write counts; the nth one is refused.
    QVERIFY(f->exec(QStringLiteral("CREATE TEMP TABLE fault (n INTEGER, seen INTEGER)")));
    QVERIFY(f->exec(QStringLiteral("INSERT INTO fault VALUES (0, 0)")));
    // Creates one BEFORE trigger per table and event, 21 in all, each adding one to seen and
    // aborting the statement once seen reaches n.
    for (const char* table : {"m", "tm", "mm", "k", "crlt", "u", "uf"}) {
        for (const char* event : {"INSERT", "UPDATE", "DELETE"}) {
            QVERIFY(
                f->exec(QStringLiteral("CREATE TEMP TRIGGER fault_%1_%2 BEFORE %2 ON main.%1 BEGIN "
                                       "UPDATE fault SET seen = seen + 1; "
                                       "SELECT RAISE(ABORT, 'injected fault') WHERE (SELECT seen = n FROM fault); END")
                            .arg(QLatin1String(table), QLatin1String(event))));
        }
    }
    bool completed = false;
    int n = 1;
    for (; n <= 200 && !completed; ++n) {
        // seen restarts at 0 on every attempt, so attempt n refuses exactly the nth row write.
        QVERIFY(f->exec(QStringLiteral("UPDATE fault SET n = %1, seen = 0").arg(n)));
        const QStringList before = f->snapshot();
        // A success ends the loop before ++n runs, so n keeps the value of the successful attempt.
        if (run()) {
            completed = true;
            // On success, fewer than n writes happened, so no fault fired. Example: an operation
            // writing 3 rows fails at n = 1, 2 and 3, then succeeds at n = 4 with seen = 3.
            QVERIFY(f->count(QStringLiteral("SELECT seen FROM fault")) < n);
            break;
        }
        // A refused write must leave the snapshot exactly as it was before the attempt.
        QCOMPARE(f->snapshot(), before);
        // No transaction is left open on the connection.
        QVERIFY(f->database().transaction());
        QVERIFY(f->database().rollback());
    }
    // Reaching 200 attempts without success fails here.
    QVERIFY(completed);
    // n > 2 means attempts 1 and 2 both failed, so the operation wrote at least two rows.
    QVERIFY2(n > 2, "the operation wrote fewer than two rows");
}

// A library may end the process by exit() with the application object still
// there (Qt does when the display goes away): the store closes before Qt SQL's
// registry goes, and the process ends without a crash, every exercise kept.
void tst_Storekeeper::exitWithTheStoreOpen()
{
    QProcess writer;
    writer.setProgram(QStringLiteral(STORE_CRASH_WRITER));
    // With the count argument 3, the writer is expected to store three exercises, print "stored 3"
    // and exit on its own within the 60-second wait.
    writer.setArguments({f->treePath(), QStringLiteral("3")});
    writer.setWorkingDirectory(f->treePath());
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start();
    QVERIFY(writer.waitForFinished(60000));
    QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(writer.exitCode(), 0);
    QVERIFY(writer.readAllStandardOutput().contains("stored 3"));
    // Reopens the file under a separate connection name to read what the writer left behind.
    QSqlDatabase db = ZoDbConnection::open(f->treePath() + QStringLiteral("/vireda.db"), QStringLiteral("afterExit"));
    QVERIFY(db.isOpen());
    {
        QSqlQuery query(db);
        // The three stored exercises must all be present as tm rows with tmttmtid 2.
        QVERIFY(query.exec(QStringLiteral("SELECT count(*) FROM tm WHERE tmttmtid = 2")) && query.next());
        QCOMPARE(query.value(0).toInt(), 3);
    }
    // The query goes out of scope above and the last handle is dropped here before removeDatabase,
    // so the connection is no longer in use when it is removed.
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("afterExit"));
}

void tst_Storekeeper::killedWriterLeavesCompleteExercises()
{
    QProcess writer;
    writer.setProgram(QStringLiteral(STORE_CRASH_WRITER));
    // Without a count, the writer must still be running when the test has read 60 reported stores.
    writer.setArguments({f->treePath()});
    writer.setWorkingDirectory(f->treePath());
    writer.setProcessChannelMode(QProcess::SeparateChannels);
    writer.start();
    QVERIFY(writer.waitForStarted());
    QByteArray output;
    int stored = 0;
    QDeadlineTimer deadline(120000);
    // Polls stdout for up to 120 seconds and keeps the number after the last "stored ". Example:
    // "stored 41\nstored 42\n" yields mid(at + 7) = "42\n", whose first line parses to 42.
    while (stored < 60 && !deadline.hasExpired() && writer.state() == QProcess::Running) {
        writer.waitForReadyRead(1000);
        output += writer.readAllStandardOutput();
        const int at = output.lastIndexOf("stored ");
        if (at >= 0)
            stored = output.mid(at + 7).split('\n').first().trimmed().toInt();
    }
    QVERIFY2(stored >= 60, output.right(400).constData());
    // kill() ends the writer abruptly, so it must finish with CrashExit rather than a normal exit.
    writer.kill();
    QVERIFY(writer.waitForFinished());
    QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

    QSqlDatabase db = ZoDbConnection::open(f->treePath() + QStringLiteral("/vireda.db"), QStringLiteral("afterCrash"));
    QVERIFY(db.isOpen());
    {
        QSqlQuery query(db);
        auto value = [&](const QString& sql) {
            if (!query.exec(sql) || !query.next())
                return QStringLiteral("error: ") + query.lastError().text();
            return query.value(0).toString();
        };
        QCOMPARE(value(QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
        const int exercises = value(QStringLiteral("SELECT count(*) FROM tm WHERE tmttmtid = 2")).toInt();
        // Writes committed after the last report may also survive, so the count may exceed the
        // reported number but not fall short of it.
        QVERIFY(exercises >= stored);
        // Each such tm row must appear in v_e under its own mlmid.
        QCOMPARE(value(QStringLiteral("SELECT count(DISTINCT mlmid) FROM v_e")).toInt(), exercises);
        // Every tm row with tmttmtid 2 must have exactly one k row with the same mlmid.
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM tm e WHERE e.tmttmtid = 2 AND "
                                      "(SELECT count(*) FROM k WHERE k.mlmid = e.mlmid) <> 1")),
                 QStringLiteral("0"));
        // No m row may be left without a tm or mm row referring to its lmid.
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM m WHERE lmid NOT IN (SELECT mlmid FROM tm UNION "
                                      "SELECT mlmid FROM mm)")),
                 QStringLiteral("0"));
        // crlt rows with crtcrtid 2 must point only at m rows that still exist.
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM crlt WHERE crtcrtid = 2 AND mchmid NOT IN "
                                      "(SELECT lmid FROM m)")),
                 QStringLiteral("0"));
    }
    // Same teardown order as above: close, drop the handle, then remove the named connection.
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("afterCrash"));
}
