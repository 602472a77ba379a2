// "Add All" of 100,000 stored exercises to an empty study list in the library
// tab: from the click to every entry on the study list and in its table, the
// longest the window's thread went without running a 1 ms timer meanwhile,
// and the resident memory: the peak during the action above what the process
// held before it. Goals: under 5 s, the window answering within 100 ms, under
// 300 MB above what the process held before.

#include "FindAheadBench.h"
#include "Heartbeat.h"
#include "IStudyResource.h"
#include "LibraryTab.h"
#include "ProcessMemory.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

namespace {
constexpr qint64 kTimeGoalMs = 5000;
constexpr qint64 kGapGoalMs = 100;
constexpr double kMemoryGoalMb = 300;
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);

    QueryTableFixture fixture;
    if (FindAheadBench::prepare(fixture, out).isEmpty())
        return 2;
    auto* study = PluginLocator::load<IStudyResource>(QStringLiteral("plugins_dll/Resources/ZoStudyResource.dll"));
    TestHost host;
    IForm* form = showLibraryTab(host, out);
    if (!form || !study)
        return 2;
    QObject* root = PluginLocator::instance(QStringLiteral("plugins_dll/Forms/Bookshelf.dll"));
    QWidget* page = form->widget();
    auto* exercises = page->findChild<QTableView*>(QStringLiteral("tblExercise"));
    auto* list = page->findChild<QTableView*>(QStringLiteral("tblStudyList"));
    auto* addAll = page->findChild<QAbstractButton*>(QStringLiteral("btnAddAll"));
    // The exercises are listed once the store has read its rows.
    QElapsedTimer listed;
    listed.start();
    while (exercises->model()->rowCount() < FindAheadBench::kExercises && listed.elapsed() < 60000)
        QTest::qWait(10);
    const int rows = exercises->model()->rowCount();
    if (!addAll || !list || rows != FindAheadBench::kExercises || !addAll->isEnabled()) {
        out << "the library lists " << rows << " exercises\n";
        return 2;
    }
    QTest::qWait(100);

    // Beats from its first restart() on.
    Heartbeat gaps(1);
    gaps.stop();
    const double beforeMb = ProcessMemory::residentMiB();
    ProcessMemory::resetPeak();
    QElapsedTimer timer;
    timer.start();
    gaps.restart();
    QTest::mouseClick(addAll, Qt::LeftButton);
    // The work may go on after the click has returned.
    while ((study->count() < rows || list->model()->rowCount() < rows) && timer.elapsed() < 600000)
        QTest::qWait(5);
    const qint64 ms = timer.elapsed();
    gaps.stop();
    const qint64 gapMs = qint64(gaps.longest());
    const double aboveMb = ProcessMemory::peakMiB() - beforeMb;
    const double afterMb = ProcessMemory::residentMiB();

    // Every row on the list in the table's order.
    bool whole = study->count() == rows && list->model()->rowCount() == rows;
    for (int row = 0; whole && row < rows; row += 997)
        whole = study->idAt(row) == exercises->model()->index(row, 0).data().toString();
    whole = whole && study->idAt(rows - 1) == exercises->model()->index(rows - 1, 0).data().toString();
    const bool held = whole && ms < kTimeGoalMs && gapMs < kGapGoalMs && aboveMb < kMemoryGoalMb;
    out << "Add All of " << rows << " exercises: " << ms << " ms, the window's longest wait " << gapMs
        << " ms, peak memory " << qRound(aboveMb) << " MB above the " << qRound(beforeMb) << " MB before ("
        << qRound(afterMb) << " MB after), " << study->count() << " entries"
        << (whole ? ", in the table's order" : ", NOT as listed") << "\n";
    out << "goal: under " << kTimeGoalMs << " ms, the window answering within " << kGapGoalMs << " ms, under "
        << kMemoryGoalMb << " MB above before: " << (held ? "held" : "MISSED") << "\n";
    out.flush();
    study->clearList();
    host.takeCentralWidget();
    delete root;
    return held ? 0 : 1;
}
