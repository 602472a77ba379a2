// The store's background jobs, each on a thread and a connection of its own:
// they read and write what the calls they stand for read and write.
#include "tst_storekeeper.h"

#include "IDbBackground.h"
#include "IDbManager.h"
#include "StoreWriteError.h"
#include "ZoExercise.h"
#include "ZoLesson.h"

#include <QDir>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

QHash<QString, QString> lessonData(const QString& title, const QStringList& members)
{
    QHash<QString, QString> data{{QStringLiteral("Title"), title},
                                 {QStringLiteral("Description"), title + QStringLiteral(" words")},
                                 {QStringLiteral("Language"), QStringLiteral("French")},
                                 {QStringLiteral("LearnerLevel"), QStringLiteral("Middle")},
                                 {QStringLiteral("Username"), QStringLiteral("alice")},
                                 {QStringLiteral("UserId"), QStringLiteral("u-alice")},
                                 {QStringLiteral("PId"), QStringLiteral("0")}};
    for (int i = 0; i < members.size(); ++i)
        data.insert(QStringLiteral("EId%1").arg(i + 1), members.at(i));
    return data;
}

// The stored lesson as the store's search gives it, without its own id.
QHash<QString, QString> storedLesson(IDbManager* store, const QString& id)
{
    const auto rows = store->search(QStringLiteral("Lesson"), {{QStringLiteral("Id"), id}});
    QHash<QString, QString> row = rows.value(0);
    row.remove(QStringLiteral("Id"));
    return row;
}

QStringList typeAhead(IDbManager* store)
{
    std::unique_ptr<QSqlQueryModel> model(
        store->queryModel(QStringLiteral("Exercise"),
                          {{QStringLiteral("Term"), QString()}, {QStringLiteral("SortColumn"), QStringLiteral("1")}},
                          nullptr, nullptr, nullptr, nullptr, nullptr));
    QStringList terms;
    for (int row = 0; model && row < model->rowCount(); ++row)
        terms << model->index(row, 1).data().toString();
    return terms;
}

// The exercise "Haus" of persistent id "E-1", with a field and, when asked
// for, two translations, one with a context.
ZoExercise* downloadedExercise(bool translations)
{
    ZoExercise* e = StoreFixture::exercise(QStringLiteral("Haus"), QStringLiteral("German"));
    e->setPId(QStringLiteral("E-1"));
    e->addField(QStringLiteral("Note"), {{QStringLiteral("Value"), QStringLiteral("das Haus")},
                                         {QStringLiteral("Language"), QStringLiteral("German")}});
    if (translations) {
        e->addField(QStringLiteral("Translation"), {{QStringLiteral("Value"), QStringLiteral("house")},
                                                    {QStringLiteral("Language"), QStringLiteral("English")},
                                                    {QStringLiteral("Context"), QStringLiteral("building")},
                                                    {QStringLiteral("Context_Language"), QStringLiteral("Italian")},
                                                    {QStringLiteral("PersistentTranslationId"), QStringLiteral("T-1")},
                                                    {QStringLiteral("PersistentTrExerciseId"), QStringLiteral("E-2")}});
        e->addField(QStringLiteral("Translation"), {{QStringLiteral("Value"), QStringLiteral("maison")},
                                                    {QStringLiteral("Language"), QStringLiteral("French")}});
    }
    return e;
}

// The exercise "house" of persistent id "E-3", whose translation brings
// "Haus" as E-1, without sound.
ZoExercise* houseTranslatedAsHaus()
{
    ZoExercise* e = StoreFixture::exercise(QStringLiteral("house"));
    e->setPId(QStringLiteral("E-3"));
    e->addField(QStringLiteral("Translation"), {{QStringLiteral("Value"), QStringLiteral("Haus")},
                                                {QStringLiteral("Language"), QStringLiteral("German")},
                                                {QStringLiteral("PersistentTranslationId"), QStringLiteral("T-3")},
                                                {QStringLiteral("PersistentTrExerciseId"), QStringLiteral("E-1")}});
    return e;
}

// The stored exercise as read back, field by field, and every row of the
// file, the times of writing left out.
QStringList storedState(StoreFixture* f, const QString& id)
{
    QStringList state;
    const std::unique_ptr<ZoExercise> read(id.isEmpty() ? nullptr
                                                        : f->store()->getExercise(QStringLiteral("Exercise"), id));
    if (read) {
        const QHash<QString, QString> data = read->toHash();
        for (auto it = data.cbegin(); it != data.cend(); ++it)
            state << QStringLiteral("exercise ") + it.key() + QLatin1Char('=') + it.value();
        const ZoExercise::FieldMap fields = read->fields();
        for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
            for (auto value = it.value().cbegin(); value != it.value().cend(); ++value)
                state << it.key() + QLatin1Char(' ') + value.key() + QLatin1Char('=') + value.value();
        }
        state.sort();
    }
    if (!f->exec(QStringLiteral("UPDATE m SET dc = 0, ddl = CASE WHEN ddl = 0 THEN 0 ELSE 1 END")))
        state << QStringLiteral("times not cleared");
    return state + f->snapshot();
}

} // namespace

void tst_Storekeeper::backgroundJobsAnswerAsTheirCalls_data()
{
    // Members by name: a, b and c are stored exercises ("c" in German), l a
    // lesson, the rest texts that name no exercise.
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("order and repeats") << QStringList{"c", "a", "b", "a"} << QStringList{"c", "a", "b", "a"};
    QTest::newRow("others dropped") << QStringList{"a", "999999", "x", "l", "", "b"} << QStringList{"a", "b"};
    QTest::newRow("none stored") << QStringList{"424242", "l"} << QStringList{};
    QTest::newRow("empty") << QStringList{} << QStringList{};
}

void tst_Storekeeper::backgroundJobsAnswerAsTheirCalls()
{
    QFETCH(QStringList, members);
    QFETCH(QStringList, stored);
    IDbManager* store = f->store();
    IDbBackground* jobs = dbBackgroundOf(store);
    QVERIFY(jobs);
    const QHash<QString, QString> ids{{QStringLiteral("a"), f->addExercise(QStringLiteral("A"))},
                                      {QStringLiteral("b"), f->addExercise(QStringLiteral("B"))},
                                      {QStringLiteral("c"),
                                       f->addExercise(QStringLiteral("C"), QStringLiteral("German"))}};
    const std::unique_ptr<QObject> other(store->insert(QStringLiteral("Lesson"), lessonData(QStringLiteral("L"), {})));
    auto* lesson = qobject_cast<ZoLesson*>(other.get());
    QVERIFY(lesson);
    auto idOf = [&](const QString& name) { return name == QLatin1String("l") ? lesson->id() : ids.value(name, name); };
    QStringList localIds;
    for (const QString& name : members)
        localIds << idOf(name);
    QStringList expected;
    for (const QString& name : stored)
        expected << idOf(name);

    QCOMPARE(resultOf(jobs->storedExercises(localIds)), expected);
    QCOMPARE(resultOf(jobs->exerciseLanguages(localIds)), store->languagesOf(localIds));

    // The lesson written in the background is the one insert writes.
    const QString written = resultOf(jobs->insertLesson(lessonData(QStringLiteral("Drill"), {}), expected)).id;
    QVERIFY(!written.isEmpty());
    QCOMPARE(resultOf(jobs->lessonMembers(written)), expected);
    const std::unique_ptr<QObject> direct(
        store->insert(QStringLiteral("Lesson"), lessonData(QStringLiteral("Drill"), expected)));
    auto* directLesson = qobject_cast<ZoLesson*>(direct.get());
    QVERIFY(directLesson);
    QCOMPARE(storedLesson(store, written), storedLesson(store, directLesson->id()));
    QCOMPARE(storedLesson(store, written).value(QStringLiteral("ExerciseCount")), QString::number(expected.size()));
    // Only lessons have members.
    QCOMPARE(resultOf(jobs->lessonMembers(ids.value(QStringLiteral("a")))), QStringList());
    QCOMPARE(resultOf(jobs->lessonMembers(QStringLiteral("x"))), QStringList());
}

// A lesson written in the background on a store that may not write: the job
// hands on its own cause, whatever this thread's writes meet before it is
// looked at (a save begun after it, another save failing on a full disk).
void tst_Storekeeper::backgroundWriteKeepsItsCause_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<int>("causeHere"); // this thread's cause afterwards
    QTest::newRow("nothing") << "" << int(StoreWriteError::None);
    QTest::newRow("another save begins") << "clear" << int(StoreWriteError::None);
    QTest::newRow("another save fails on a full disk") << "full" << int(StoreWriteError::DiskFull);
}

void tst_Storekeeper::backgroundWriteKeepsItsCause()
{
    QFETCH(QString, meanwhile);
    QFETCH(int, causeHere);
    IDbManager* store = f->store();
    const QString a = f->addExercise(QStringLiteral("A"));
    const QStringList before = f->snapshot();
    StoreWriteError::clear();
    QVERIFY(f->exec(QStringLiteral("PRAGMA query_only = 1")));
    const QFuture<IDbBackground::Written> job = dbBackgroundOf(store)->insertLesson(lessonData(QStringLiteral("No"),
                                                                                               {}),
                                                                                    {a});
    QVERIFY(f->exec(QStringLiteral("PRAGMA query_only = 0")));
    QTRY_VERIFY(job.isFinished());
    if (meanwhile == QLatin1String("clear")) {
        StoreWriteError::clear();
    } else if (meanwhile == QLatin1String("full")) {
        // The file may not grow by a page: a long term does not fit.
        QVERIFY(
            f->exec(QStringLiteral("PRAGMA max_page_count = %1").arg(f->count(QStringLiteral("PRAGMA page_count")))));
        std::unique_ptr<ZoExercise> e(StoreFixture::exercise(QStringLiteral("long ").repeated(20000)));
        QCOMPARE(store->insertExercise(QStringLiteral("Exercise"), e.get()), 0);
        QVERIFY(f->exec(QStringLiteral("PRAGMA max_page_count = 1073741823")));
    }
    const IDbBackground::Written written = resultOf(job);
    QVERIFY(written.id.isEmpty());
    QCOMPARE(StoreWriteError::Cause(written.cause), StoreWriteError::ReadOnly);
    QCOMPARE(int(StoreWriteError::last()), causeHere);
    QCOMPARE(f->snapshot(), before);
}

// Exercises deleted after the members were read (another tab deleted them
// while the learner named the lesson) are not written as members; when none
// is left, nothing is stored.
void tst_Storekeeper::backgroundLessonKeepsStoredMembers_data()
{
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QStringList>("deleted");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("none deleted") << QStringList{"a", "b", "a"} << QStringList{} << QStringList{"a", "b", "a"};
    QTest::newRow("one deleted") << QStringList{"a", "b", "a", "c"} << QStringList{"b"} << QStringList{"a", "a", "c"};
    QTest::newRow("all deleted") << QStringList{"b", "c"} << QStringList{"b", "c"} << QStringList{};
}

void tst_Storekeeper::backgroundLessonKeepsStoredMembers()
{
    QFETCH(QStringList, members);
    QFETCH(QStringList, deleted);
    QFETCH(QStringList, kept);
    IDbManager* store = f->store();
    const QHash<QString, QString> ids{{QStringLiteral("a"), f->addExercise(QStringLiteral("A"))},
                                      {QStringLiteral("b"), f->addExercise(QStringLiteral("B"))},
                                      {QStringLiteral("c"), f->addExercise(QStringLiteral("C"))}};
    auto idsOf = [&ids](const QStringList& names) {
        QStringList result;
        for (const QString& name : names)
            result << ids.value(name);
        return result;
    };
    if (!deleted.isEmpty())
        QVERIFY(store->remove(QStringLiteral("Exercise"), idsOf(deleted)));
    const QStringList before = f->snapshot();
    const QString written =
        resultOf(dbBackgroundOf(store)->insertLesson(lessonData(QStringLiteral("Drill"), {}), idsOf(members))).id;
    if (kept.isEmpty()) {
        QVERIFY(written.isEmpty());
        QCOMPARE(f->snapshot(), before);
        return;
    }
    QVERIFY(!written.isEmpty());
    QCOMPARE(resultOf(dbBackgroundOf(store)->lessonMembers(written)), idsOf(kept));
    QCOMPARE(storedLesson(store, written).value(QStringLiteral("ExerciseCount")), QString::number(kept.size()));
}

// The rows a search answers from follow the store's background jobs: a job
// writing while the rows are read after sign-in, then two writing back to
// back, are read into them. The rows are said to be in once they are held,
// and no search reads every row on this thread.
void tst_Storekeeper::rowsFollowBackgroundWrites()
{
    IDbManager* store = f->store();
    auto* object = dynamic_cast<QObject*>(store);
    IDbBackground* jobs = dbBackgroundOf(store);
    QVERIFY(object && jobs);
    QStringList terms{QStringLiteral("Apple"), QStringLiteral("bread"), QStringLiteral("Cherry")};
    for (const QString& term : terms)
        QVERIFY(!f->addExercise(term).isEmpty());
    QSignalSpy ready(object, SIGNAL(exerciseRowsReady()));
    // Signed in: the count starts the read, and a job writes meanwhile.
    const QFuture<int> count = jobs->uploadCount(QStringLiteral("alice"));
    QVERIFY(object->property("exerciseRowsLoading").toBool());
    const std::unique_ptr<ZoExercise> during(StoreFixture::exercise(QStringLiteral("Damson")));
    const QString damson = resultOf(jobs->insertExercise(*during)).id;
    QVERIFY(!damson.isEmpty());
    QVERIFY(resultOf(count) >= 3);
    QTRY_VERIFY_WITH_TIMEOUT(!object->property("exerciseRowsLoading").toBool(), 10000);
    QVERIFY(ready.count() >= 1);
    terms << QStringLiteral("Damson");
    QCOMPARE(typeAhead(store), terms);

    const std::unique_ptr<ZoExercise> next(StoreFixture::exercise(QStringLiteral("Elder")));
    const QFuture<IDbBackground::Written> first = jobs->insertExercise(*next);
    const QFuture<IDbBackground::Written> second = jobs->insertLesson(lessonData(QStringLiteral("L"), {}), {damson});
    QVERIFY(!resultOf(first).id.isEmpty());
    QVERIFY(!resultOf(second).id.isEmpty());
    // Read into a copy of the rows off this thread, then taken up.
    QTRY_VERIFY_WITH_TIMEOUT(!object->property("exerciseRowsLoading").toBool(), 10000);
    terms << QStringLiteral("Elder");
    QCOMPARE(typeAhead(store), terms);
    QCOMPARE(object->property("exerciseWholeReads").toInt(), 0);
}

// A write while another connection (a background job) writes waits for
// that one's commit, within the busy time-out, instead of failing because
// what it read first is no longer the newest.
void tst_Storekeeper::writeWaitsForAnotherWriter()
{
    IDbManager* store = f->store();
    f->addExercise(QStringLiteral("Before"));
    const QString file = QDir(f->treePath()).absoluteFilePath(QStringLiteral("vireda.db"));
    std::atomic<bool> holding{false};
    std::atomic<bool> committed{false};
    std::thread other([&] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("otherWriter"));
            db.setDatabaseName(file);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
            if (db.open()) {
                QSqlQuery query(db);
                if (query.exec(QStringLiteral("BEGIN IMMEDIATE"))
                    && query.exec(QStringLiteral("CREATE TABLE held_by_another(x)"))) {
                    holding = true;
                    // Long enough for the store to read before it writes.
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    committed = query.exec(QStringLiteral("COMMIT"));
                }
            }
            holding = true;
        }
        QSqlDatabase::removeDatabase(QStringLiteral("otherWriter"));
    });
    while (!holding)
        std::this_thread::yield();
    std::unique_ptr<ZoExercise> e(StoreFixture::exercise(QStringLiteral("During")));
    const int stored = store->insertExercise(QStringLiteral("Exercise"), e.get());
    other.join();
    QVERIFY(committed);
    QCOMPARE(stored, 1);
    QCOMPARE(f->count(QStringLiteral("SELECT count(*) FROM tm WHERE mv = 'During'")), 1);
}

// The count the window shows is made on a connection of its own, then kept
// as the store's own count is: asked again with the file unchanged, it is
// there at once; a change by another connection makes it counted anew.
void tst_Storekeeper::uploadCountInBackground()
{
    IDbManager* store = f->store();
    IDbBackground* jobs = dbBackgroundOf(store);
    QVERIFY(jobs);
    const QString a = f->addExercise(QStringLiteral("A"));
    f->addExercise(QStringLiteral("B"));
    f->addExercise(QStringLiteral("C"), QStringLiteral("English"), QStringLiteral("bob"));
    QVERIFY(!resultOf(jobs->insertLesson(lessonData(QStringLiteral("L"), {a}), {a})).id.isEmpty());

    // Another connection wrote last: nothing is known yet. (A job that has
    // ended before its future is taken up may finish at once.)
    QFuture<int> count = jobs->uploadCount(QStringLiteral("alice"));
    QCOMPARE(resultOf(count), 3);
    count = jobs->uploadCount(QStringLiteral("alice"));
    QVERIFY(count.isFinished());
    QCOMPARE(count.result(), 3);
    QCOMPARE(store->uploadableCount(QStringLiteral("alice")), 3);
    QCOMPARE(resultOf(jobs->uploadCount(QStringLiteral("bob"))), 1);
    QCOMPARE(resultOf(jobs->uploadCount(QStringLiteral("nobody"))), 0);

    // The store's own write is followed for the exercises; the lessons are
    // counted again, not on this thread, then known.
    f->addExercise(QStringLiteral("D"));
    count = jobs->uploadCount(QStringLiteral("alice"));
    QVERIFY(!count.isFinished());
    QCOMPARE(resultOf(count), 4);
    count = jobs->uploadCount(QStringLiteral("alice"));
    QVERIFY(count.isFinished());
    QCOMPARE(count.result(), 4);
    // Another connection's write makes both counted anew.
    QVERIFY(!resultOf(jobs->insertLesson(lessonData(QStringLiteral("M"), {}), {})).id.isEmpty());
    count = jobs->uploadCount(QStringLiteral("alice"));
    // A change while it is counted: what it found is not kept.
    QVERIFY(f->exec(QStringLiteral("UPDATE m SET dul = 1 WHERE lmid = %1").arg(a.toLongLong())));
    resultOf(count);
    QCOMPARE(resultOf(jobs->uploadCount(QStringLiteral("alice"))), 4);
    QCOMPARE(store->uploadableCount(QStringLiteral("alice")), 4);
}

// The same exercise written twice, each write begun while another
// connection held the write lock (a download cancelled during its write,
// then downloaded again): the second finds the first inside its own
// transaction and stores nothing, so the file holds what one write gives.
void tst_Storekeeper::sameExerciseStoredOnce_data()
{
    QTest::addColumn<bool>("translationOnly"); // known before only as another exercise's translation
    QTest::newRow("new exercise") << false;
    QTest::newRow("known as a translation") << true;
}

void tst_Storekeeper::sameExerciseStoredOnce()
{
    QFETCH(bool, translationOnly);
    QStringList states[2];
    for (const int writes : {1, 2}) {
        f.reset();
        f = std::make_unique<StoreFixture>();
        QVERIFY(f->isValid());
        IDbManager* store = f->store();
        if (translationOnly) {
            const std::unique_ptr<ZoExercise> other(houseTranslatedAsHaus());
            QCOMPARE(store->insertExercise(QStringLiteral("Exercise"), other.get()), 1);
        }
        QStringList ids;
        {
            QSqlDatabase lock = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lock"));
            lock.setDatabaseName(QDir(f->treePath()).absoluteFilePath(QStringLiteral("vireda.db")));
            QVERIFY(lock.open());
            QVERIFY(QSqlQuery(lock).exec(QStringLiteral("BEGIN IMMEDIATE")));
            const std::unique_ptr<ZoExercise> e(downloadedExercise(true));
            QList<QFuture<IDbBackground::Written>> jobs;
            for (int i = 0; i < writes; ++i)
                jobs << dbBackgroundOf(store)->insertExercise(*e);
            // Each job has begun by now and waits for the lock.
            QTest::qWait(300);
            for (const QFuture<IDbBackground::Written>& job : jobs)
                QVERIFY(!job.isFinished());
            QVERIFY(QSqlQuery(lock).exec(QStringLiteral("COMMIT")));
            lock.close();
            for (const QFuture<IDbBackground::Written>& job : jobs)
                ids << resultOf(job).id;
        }
        QSqlDatabase::removeDatabase(QStringLiteral("lock"));
        ids.removeAll(QString());
        QCOMPARE(ids.size(), 1);
        QCOMPARE(f->count(QStringLiteral("SELECT count(*) FROM m WHERE pmid = 'E-1'")), 1);
        states[writes - 1] = storedState(f.get(), ids.first());
    }
    QCOMPARE(states[1], states[0]);
}

// The exercise written in the background is the one the store's own insert
// writes: the same rows, the same answer, the same exercise read back.
void tst_Storekeeper::backgroundExerciseAsInsert_data()
{
    QTest::addColumn<QString>("before"); // what the file holds of it
    QTest::addColumn<bool>("translations");
    QTest::addColumn<bool>("stored");
    QTest::newRow("without translations") << "nothing" << false << true;
    QTest::newRow("with translations") << "nothing" << true << true;
    QTest::newRow("translation only, completed") << "translation" << true << true;
    QTest::newRow("stored already, refused") << "exercise" << true << false;
}

void tst_Storekeeper::backgroundExerciseAsInsert()
{
    QFETCH(QString, before);
    QFETCH(bool, translations);
    QFETCH(bool, stored);
    QStringList states[2];
    for (const bool background : {false, true}) {
        f.reset();
        f = std::make_unique<StoreFixture>();
        QVERIFY(f->isValid());
        IDbManager* store = f->store();
        if (before == QLatin1String("translation")) {
            const std::unique_ptr<ZoExercise> other(houseTranslatedAsHaus());
            QCOMPARE(store->insertExercise(QStringLiteral("Exercise"), other.get()), 1);
        } else if (before == QLatin1String("exercise")) {
            std::unique_ptr<ZoExercise> first(downloadedExercise(false));
            QCOMPARE(store->insertExercise(QStringLiteral("Exercise"), first.get()), 1);
        }
        const std::unique_ptr<ZoExercise> e(downloadedExercise(translations));
        QString id;
        if (background)
            id = resultOf(dbBackgroundOf(store)->insertExercise(*e)).id;
        else if (store->insertExercise(QStringLiteral("Exercise"), e.get()) == 1)
            id = e->id();
        QCOMPARE(!id.isEmpty(), stored);
        states[background ? 1 : 0] = storedState(f.get(), id);
    }
    QCOMPARE(states[1], states[0]);
    QVERIFY(states[0].contains(QStringLiteral("Translation Context_Language=Italian")) == (stored && translations));
}
