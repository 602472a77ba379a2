// The first type-ahead of a session, measured from sign-in: the count the
// window asks for at sign-in starts the store's read of the exercise rows on
// a thread of its own, while a timer on the window's thread keeps firing.
// Usage: store_sign_in_bench [--smoke] [sizes...]   (default 100000 1000000;
// the file is filled through the store with up to 20,000 exercises, the rest
// are copies of those made in SQL, each with ids of its own)
// Goal at every size: from sign-in the window is never silent 100 ms, and the
// sign-in's count and the first type-ahead once the rows are taken up answer
// within 100 ms; the count for the owner of every exercise, made in the
// background, never keeps the window silent 100 ms; with a job of the store
// writing during the read and two writing back to back after it, the first
// type-ahead after them within 10 ms of the next one (no write between); a
// learner whose lesson holds up to 100,000 of the exercises signing in again
// with the window never silent 100 ms; exit status 0 when held.
#include "BenchExercises.h"
#include "BenchStoreFile.h"
#include "Heartbeat.h"
#include "IDbBackground.h"
#include "IDbManager.h"
#include "MallocTuning.h"
#include "PluginLocator.h"
#include "TestTree.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

QTextStream out(stdout);
const QString kPlugin = QStringLiteral("plugins_dll/Managers/Storekeeper.dll");
// The exercises' owner, and the learner who signs in (owning none of them).
const QString kUser = QStringLiteral("bench");
const QString kLearner = QStringLiteral("learner");

// Count and first screen of a type-ahead, in ms.
double typeAhead(IDbManager* store, const QString& fragment, int* count)
{
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QSqlQueryModel> model(store->queryModel(QStringLiteral("Exercise"),
                                                            {{QStringLiteral("Term"), fragment},
                                                             {QStringLiteral("SortColumn"), QStringLiteral("1")},
                                                             {QStringLiteral("SortOrder"), QStringLiteral("0")}},
                                                            nullptr, nullptr, nullptr, nullptr, nullptr));
    *count = model->rowCount();
    for (int row = 0; row < std::min(*count, 30); ++row) {
        for (int column = 0; column < model->columnCount(); ++column)
            model->data(model->index(row, column));
    }
    return timer.nsecsElapsed() / 1e6;
}

// Runs the window's loop until done() or limitMs.
void runLoopUntil(const std::function<bool()>& done, double limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

template <class T>
bool allFinished(const QList<QFuture<T>>& futures)
{
    for (const QFuture<T>& future : futures) {
        if (!future.isFinished())
            return false;
    }
    return true;
}

bool runSize(int size, bool* held)
{
    TestTree tree(TestTree::RealPlugins);
    if (!tree.isValid()
        || !tree.addPlugin(TestTree::distPath() + QStringLiteral("/Plugins_dll/Managers/Storekeeper.so"),
                           QStringLiteral("Managers")))
        return false;
    tree.enter();
    QString sample;
    QString error;
    QElapsedTimer fill;
    fill.start();
    if (!BenchStoreFile::fill(size, &sample, &error)) {
        out << error << Qt::endl;
        return false;
    }
    const QString fragment = sample.mid(1, 2);
    out << QStringLiteral("%1 exercises (filled in %2 s); type-ahead \"%3\", sorted by term, count and first screen")
               .arg(size)
               .arg(fill.nsecsElapsed() / 1e9, 0, 'f', 0)
               .arg(fragment)
        << Qt::endl;

    // Each session a store of its own: nothing of the rows in memory yet.
    auto session = [&](const std::function<void(IDbManager*)>& run) {
        QObject* instance = PluginLocator::instance(kPlugin);
        IDbManager* sessionStore = qobject_cast<IDbManager*>(instance);
        if (sessionStore)
            run(sessionStore);
        delete instance;
        return sessionStore != nullptr;
    };
    int count = 0;
    double whole = 0;
    double atOnce = 0;
    double signInCall = 0;
    bool ok = session([&](IDbManager* s) { whole = typeAhead(s, fragment, &count); });
    out << QStringLiteral("  without a read at sign-in, the first type-ahead reads every row: %1 ms (%2 rows)")
               .arg(whole, 0, 'f', 1)
               .arg(count)
        << Qt::endl;
    ok = ok && session([&](IDbManager* s) {
             QElapsedTimer timer;
             timer.start();
             s->uploadableCount(kLearner);
             signInCall = timer.nsecsElapsed() / 1e6;
             typeAhead(s, fragment, &count);
             atOnce = timer.nsecsElapsed() / 1e6;
         });
    out << QStringLiteral("  a type-ahead at once after sign-in waits for the read: %1 ms from sign-in "
                          "(the sign-in's count %2 ms)")
               .arg(atOnce, 0, 'f', 1)
               .arg(signInCall, 0, 'f', 1)
        << Qt::endl;
    // The window idles while the read runs, then the learner types.
    const double idle = std::max(500.0, 2 * atOnce + 200);
    ok = ok && session([&](IDbManager* s) {
             Heartbeat watch(1);
             QElapsedTimer timer;
             timer.start();
             // The first turn of the loop after the store took its rows up, which is
             // when the library tab lists.
             double ready = -1;
             auto* object = dynamic_cast<QObject*>(s);
             watch.onBeat([&] {
                 if (ready < 0 && object && !object->property("exerciseRowsLoading").toBool())
                     ready = timer.nsecsElapsed() / 1e6;
             });
             s->uploadableCount(kLearner);
             signInCall = timer.nsecsElapsed() / 1e6;
             watch.runUntil(idle);
             out << QStringLiteral("  the rows taken up, seen from the window's loop, %1 ms after sign-in")
                        .arg(ready, 0, 'f', 1)
                 << Qt::endl;
             const double first = typeAhead(s, fragment, &count);
             const double second = typeAhead(s, fragment, &count);
             out << QStringLiteral(
                        "  from sign-in: %1 ms of the window's loop, a 1 ms timer fired %2 times, longest gap "
                        "%3 ms, %8 gaps over 16 ms (the sign-in's count %4 ms); then the first type-ahead "
                        "%5 ms, the second %6 ms (%7 rows)")
                        .arg(idle, 0, 'f', 0)
                        .arg(watch.beats())
                        .arg(watch.longest(), 0, 'f', 1)
                        .arg(signInCall, 0, 'f', 1)
                        .arg(first, 0, 'f', 1)
                        .arg(second, 0, 'f', 1)
                        .arg(count)
                        .arg(watch.framesMissed())
                 << Qt::endl;
             const bool quiet = watch.longest() < Heartbeat::GoalMs && signInCall < Heartbeat::GoalMs
                                && first < Heartbeat::GoalMs;
             *held = *held && quiet;
             out << QStringLiteral("  goal: from sign-in never silent %1 ms, the sign-in's count and the first "
                                   "type-ahead within it: %2")
                        .arg(Heartbeat::GoalMs, 0, 'f', 0)
                        .arg(QLatin1String(Heartbeat::verdict(quiet)))
                 << Qt::endl;
         });
    // The same loop with nothing read: what the machine itself adds.
    Heartbeat idleWatch(1);
    idleWatch.runUntil(idle);
    out << QStringLiteral("  the same loop without a sign-in: longest gap %1 ms, %2 gaps over 16 ms")
               .arg(idleWatch.longest(), 0, 'f', 1)
               .arg(idleWatch.framesMissed())
        << Qt::endl;
    // The owner's count reads every row of the owner's: the window asks the
    // store's background jobs for it and answers until it is in.
    double ownerCall = 0;
    double ownerArrived = -1;
    double ownerSilence = 0;
    ok = ok && session([&](IDbManager* s) {
             IDbBackground* jobs = dbBackgroundOf(s);
             if (!jobs) {
                 count = -1;
                 return;
             }
             Heartbeat watch(1);
             QElapsedTimer timer;
             timer.start();
             const QFuture<int> future = jobs->uploadCount(kUser);
             ownerCall = timer.nsecsElapsed() / 1e6;
             QEventLoop loop;
             QFutureWatcher<int> arrival;
             QObject::connect(&arrival, &QFutureWatcherBase::finished, &loop, [&] {
                 ownerArrived = timer.nsecsElapsed() / 1e6;
                 loop.quit();
             });
             arrival.setFuture(future);
             QTimer::singleShot(60000, &loop, &QEventLoop::quit);
             loop.exec();
             watch.stop();
             ownerSilence = watch.longest();
             count = future.isFinished() && future.resultCount() > 0 ? future.result() : -1;
         });
    const bool ownerHeld = ownerArrived >= 0 && ownerCall < Heartbeat::GoalMs && ownerSilence < Heartbeat::GoalMs;
    *held = *held && ownerHeld;
    out << QStringLiteral("  the sign-in's count for the owner of every exercise: in after %1 ms (%2), the call "
                          "%3 ms, the window's longest silence meanwhile %4 ms; goal: the call and every silence "
                          "within %5 ms: %6")
               .arg(ownerArrived, 0, 'f', 1)
               .arg(count)
               .arg(ownerCall, 0, 'f', 1)
               .arg(ownerSilence, 0, 'f', 1)
               .arg(Heartbeat::GoalMs, 0, 'f', 0)
               .arg(QLatin1String(Heartbeat::verdict(ownerHeld)))
        << Qt::endl;

    // A job of the store writes while the rows are read at sign-in (a
    // download stored), two write back to back once they are in (another
    // download and a lesson): the rows follow them, so the first type-ahead
    // after them costs what the next one does.
    double afterJobs = -1;
    double noWrite = -1;
    double jobsSilence = 0;
    int wholeReads = -1;
    ok = ok && session([&](IDbManager* s) {
             IDbBackground* jobs = dbBackgroundOf(s);
             auto* object = dynamic_cast<QObject*>(s);
             if (!jobs || !object)
                 return;
             Heartbeat watch(1);
             s->uploadableCount(kLearner);
             QList<QFuture<IDbBackground::Written>> written{jobs->insertExercise(
                 BenchExercises::exercise(QStringLiteral("during"), QStringLiteral("English"), -1))};
             auto loading = [object] { return object->property("exerciseRowsLoading").toBool(); };
             runLoopUntil([&] { return allFinished(written) && !loading(); }, 120000);
             written = {jobs->insertExercise(
                            BenchExercises::exercise(QStringLiteral("after"), QStringLiteral("English"), -2)),
                        jobs->insertLesson({{QStringLiteral("Title"), QStringLiteral("after")},
                                            {QStringLiteral("Username"), kUser}},
                                           {})};
             runLoopUntil([&] { return allFinished(written) && !loading(); }, 120000);
             watch.stop();
             jobsSilence = watch.longest();
             afterJobs = typeAhead(s, fragment, &count);
             noWrite = typeAhead(s, fragment, &count);
             wholeReads = object->property("exerciseWholeReads").toInt();
         });
    const bool jobsHeld = afterJobs >= 0 && afterJobs - noWrite <= 10 && wholeReads == 0;
    *held = *held && jobsHeld;
    out << QStringLiteral("  a job writing during the read, two back to back after it: the first type-ahead after "
                          "them %1 ms, the next %2 ms (%3 rows), %4 whole reads on the window's thread, the "
                          "window's longest silence meanwhile %5 ms; goal: the first within 10 ms of the next: %6")
               .arg(afterJobs, 0, 'f', 1)
               .arg(noWrite, 0, 'f', 1)
               .arg(count)
               .arg(wholeReads)
               .arg(jobsSilence, 0, 'f', 1)
               .arg(QLatin1String(Heartbeat::verdict(jobsHeld)))
        << Qt::endl;

    // The learner signs in, out and in again, owning a lesson of up to
    // 100,000 of the exercises; the second time also after a write of the
    // store's own between.
    const int members = std::min(size, 100000);
    double againCall = -1;
    double againSilence = -1;
    double againArrived = -1;
    double changedCall = -1;
    double changedSilence = -1;
    ok = ok && session([&](IDbManager* s) {
             IDbBackground* jobs = dbBackgroundOf(s);
             if (!jobs)
                 return;
             QHash<QString, QString> lesson{{QStringLiteral("Title"), QStringLiteral("every word")},
                                            {QStringLiteral("Username"), kLearner}};
             QSqlQuery ids(QSqlDatabase::database());
             ids.exec(QStringLiteral("SELECT mlmid FROM tm WHERE tmttmtid = 2 ORDER BY mlmid LIMIT %1").arg(members));
             for (int n = 1; ids.next(); ++n)
                 lesson.insert(QStringLiteral("EId%1").arg(n), ids.value(0).toString());
             const std::unique_ptr<QObject> stored(s->insert(QStringLiteral("Lesson"), lesson));
             if (!stored)
                 return;
             auto signIn = [&](double* call, double* silence, double* arrived) {
                 Heartbeat watch(1);
                 QElapsedTimer timer;
                 timer.start();
                 const QFuture<int> future = jobs->uploadCount(kLearner);
                 *call = timer.nsecsElapsed() / 1e6;
                 runLoopUntil([&] { return future.isFinished(); }, 60000);
                 if (arrived)
                     *arrived = timer.nsecsElapsed() / 1e6;
                 watch.stop();
                 *silence = std::max(*call, watch.longest());
             };
             double first = 0;
             double firstSilence = 0;
             signIn(&first, &firstSilence, nullptr);
             signIn(&againCall, &againSilence, &againArrived);
             ZoExercise own = BenchExercises::exercise(QStringLiteral("between"), QStringLiteral("English"), -3);
             s->insertExercise(QStringLiteral("Exercise"), &own);
             signIn(&changedCall, &changedSilence, nullptr);
         });
    const bool againHeld = againCall >= 0 && againSilence < Heartbeat::GoalMs && changedSilence < Heartbeat::GoalMs;
    *held = *held && againHeld;
    out << QStringLiteral("  signing in again, a lesson of %1 exercises: the count's call %2 ms, in after %3 ms, the "
                          "window's longest silence %4 ms; after a write between: the call %5 ms, the longest "
                          "silence %6 ms; goal: never silent %7 ms: %8")
               .arg(members)
               .arg(againCall, 0, 'f', 1)
               .arg(againArrived, 0, 'f', 1)
               .arg(againSilence, 0, 'f', 1)
               .arg(changedCall, 0, 'f', 1)
               .arg(changedSilence, 0, 'f', 1)
               .arg(Heartbeat::GoalMs, 0, 'f', 0)
               .arg(QLatin1String(Heartbeat::verdict(againHeld)))
        << Qt::endl;
    tree.restore();
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    MallocTuning::apply();
    QApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--smoke")
            sizes.append(1000);
        else if (arg.toInt() > 0)
            sizes.append(arg.toInt());
    }
    if (sizes.isEmpty())
        sizes = {100000, 1000000};
    bool held = true;
    for (int size : sizes) {
        if (!runSize(size, &held)) {
            out << "benchmark failed at size " << size << Qt::endl;
            return 1;
        }
    }
    out << (held ? "every goal held" : "a goal was MISSED") << Qt::endl;
    return held ? 0 : 1;
}
