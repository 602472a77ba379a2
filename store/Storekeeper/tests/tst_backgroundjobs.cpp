// The store's background jobs, each on a thread and a connection of its own:
// they read and write what the calls they stand for read and write.
#include "tst_storekeeper.h"

#include "IDbBackground.h"
#include "IDbManager.h"
#include "StoreWriteError.h"
#include "ZoLesson.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QtTest>

#include <memory>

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
    const QString written = resultOf(jobs->insertLesson(lessonData(QStringLiteral("Drill"), {}), expected));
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

void tst_Storekeeper::backgroundLessonOnReadOnlyStore()
{
    IDbManager* store = f->store();
    const QString a = f->addExercise(QStringLiteral("A"));
    const QStringList before = f->snapshot();
    QVERIFY(f->exec(QStringLiteral("PRAGMA query_only = 1")));
    const QString written = resultOf(dbBackgroundOf(store)->insertLesson(lessonData(QStringLiteral("No"), {}), {a}));
    const StoreWriteError::Cause cause = StoreWriteError::last();
    QVERIFY(f->exec(QStringLiteral("PRAGMA query_only = 0")));
    QVERIFY(written.isEmpty());
    QCOMPARE(cause, StoreWriteError::ReadOnly);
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
    const QString written = resultOf(
        dbBackgroundOf(store)->insertLesson(lessonData(QStringLiteral("Drill"), {}), idsOf(members)));
    if (kept.isEmpty()) {
        QVERIFY(written.isEmpty());
        QCOMPARE(f->snapshot(), before);
        return;
    }
    QVERIFY(!written.isEmpty());
    QCOMPARE(resultOf(dbBackgroundOf(store)->lessonMembers(written)), idsOf(kept));
    QCOMPARE(storedLesson(store, written).value(QStringLiteral("ExerciseCount")), QString::number(kept.size()));
}

void tst_Storekeeper::rowsReadAgainAfterBackgroundWrite()
{
    IDbManager* store = f->store();
    auto* object = dynamic_cast<QObject*>(store);
    for (const char* term : {"Apple", "bread", "Cherry"})
        QVERIFY(!f->addExercise(QString::fromLatin1(term)).isEmpty());
    const QStringList terms = typeAhead(store);
    QCOMPARE(terms.size(), 3);
    QSignalSpy ready(object, SIGNAL(exerciseRowsReady()));
    const QString written = resultOf(dbBackgroundOf(store)->insertLesson(lessonData(QStringLiteral("L"), {}), {}));
    QVERIFY(!written.isEmpty());
    // The write was another connection's: the rows are read again, not on this thread.
    QVERIFY(object->property("exerciseRowsLoading").toBool() || ready.count() == 1);
    QVERIFY(ready.count() == 1 || ready.wait(10000));
    QVERIFY(!object->property("exerciseRowsLoading").toBool());
    QCOMPARE(typeAhead(store), terms);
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
    QVERIFY(!resultOf(jobs->insertLesson(lessonData(QStringLiteral("L"), {a}), {a})).isEmpty());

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

    // The store's own write is followed; another connection's is counted anew.
    f->addExercise(QStringLiteral("D"));
    count = jobs->uploadCount(QStringLiteral("alice"));
    QVERIFY(count.isFinished());
    QCOMPARE(count.result(), 4);
    QVERIFY(!resultOf(jobs->insertLesson(lessonData(QStringLiteral("M"), {}), {})).isEmpty());
    count = jobs->uploadCount(QStringLiteral("alice"));
    // A change while it is counted: what it found is not kept.
    QVERIFY(f->exec(QStringLiteral("UPDATE m SET dul = 1 WHERE lmid = %1").arg(a.toLongLong())));
    resultOf(count);
    QCOMPARE(resultOf(jobs->uploadCount(QStringLiteral("alice"))), 4);
    QCOMPARE(store->uploadableCount(QStringLiteral("alice")), 4);
}
