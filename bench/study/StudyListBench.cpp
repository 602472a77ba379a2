// A long study list in the study tab, each size in a process of its own:
// the resident memory the list takes an entry; entering the tab, from its
// refresh to the list painted (median of 3 rounds); and "Remove From
// Studylist" of every entry of one exercise (one entry in a thousand holds
// it). Beside each, the longest time the window's thread went without
// running a 1 ms timer.
// Usage: StudyListBench [entries...]   (default 100000 250000 500000 1000000)
// Goals: under 1 KB an entry; 100,000 entries shown in under 1 s; the window
// answering within 100 ms throughout; twice the entries costing at most 2.2
// times the time to show.

#include "BenchMedian.h"
#include "Heartbeat.h"
#include "IForm.h"
#include "ProcessMemory.h"
#include "StudyFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>
#include <QTimer>

#include <cmath>

namespace {

constexpr double kEntryGoalBytes = 1024;
constexpr double kShowGoalMs = 1000;
constexpr double kGapGoalMs = 100;
constexpr double kGrowthGoal = 2.2;
// One entry in this many is of the exercise removed.
constexpr int kRepeatEvery = 1000;
const QString kRepeatedId = QStringLiteral("7");

struct Row
{
    int entries = 0;
    double bytesPerEntry = 0;
    double shownMs = 0;
    double shownGapMs = 0;
    double removeMs = 0;
    double removeGapMs = 0;
    int removed = 0;
};

// One entry the way the library puts a stored exercise on the list.
QHash<QString, QString> entry(int i, const QString& language, const QString& country)
{
    const QString n = i % kRepeatEvery == 0 ? kRepeatedId : QString::number(i);
    return {{QStringLiteral("Id"), n},
            {QStringLiteral("Term"), QStringLiteral("Wort %1 über").arg(i)},
            {QStringLiteral("Language"), language},
            {QStringLiteral("Country"), country},
            {QStringLiteral("StateProv"), QStringLiteral("Bayern")},
            {QStringLiteral("Locality"), QStringLiteral("Passau")},
            {QStringLiteral("MediaPath"), QStringLiteral("Content")},
            {QStringLiteral("MediaName"), QString::number(i) + QStringLiteral(".wav")},
            {QStringLiteral("Voice"), QStringLiteral("bench")}};
}

// Runs one size in this process and prints its figures as "row ...".
int runRow(int size)
{
    QTextStream out(stdout);
    StudyFixture fx;
    if (!fx.isValid() || !fx.signIn(QStringLiteral("learner"))) {
        out << "the fixture does not load\n";
        return 2;
    }
    TestHost host;
    IForm* tutor = fx.openForm(&host);
    if (!tutor) {
        out << "the study tab does not load\n";
        return 2;
    }
    auto* list = tutor->widget()->findChild<QAbstractItemView*>(QStringLiteral("tbl"));
    Row row;
    row.entries = size;
    fx.study()->clearList();
    const double beforeMb = ProcessMemory::residentMiB();
    for (int i = 0; i < size; ++i)
        fx.study()->appendExercise(entry(i + 1, fx.language(), fx.country()));
    row.bytesPerEntry = (ProcessMemory::residentMiB() - beforeMb) * 1024 * 1024 / size;

    // Beats from its first restart() on.
    Heartbeat gaps(1);
    gaps.stop();
    QList<double> shown;
    QList<double> silence;
    for (int round = 0; round < 3; ++round) {
        // Another tab in between, as a learner would come back.
        tutor->customLeave();
        gaps.restart();
        QElapsedTimer timer;
        timer.start();
        tutor->customRefresh();
        list->viewport()->repaint();
        QCoreApplication::processEvents();
        shown.append(double(timer.nsecsElapsed()) / 1e6);
        // Let the timer tick again so a silence at the end is counted too.
        QTest::qWait(30);
        gaps.stop();
        silence.append(gaps.longest());
    }
    row.shownMs = benchMedian(shown);
    row.shownGapMs = benchMedian(silence);

    // The current entry is one of the repeated exercise's, half-way down.
    list->setCurrentIndex(list->model()->index(size / 2 / kRepeatEvery * kRepeatEvery - 1, 1));
    if (fx.study()->idAt(list->currentIndex().row()) != kRepeatedId) {
        out << "the repeated exercise is not current\n";
        return 2;
    }
    const int before = fx.study()->count();
    gaps.restart();
    QElapsedTimer timer;
    timer.start();
    QMetaObject::invokeMethod(tutor->widget(), "removeExercise", Q_ARG(bool, true));
    list->viewport()->repaint();
    QCoreApplication::processEvents();
    row.removeMs = double(timer.nsecsElapsed()) / 1e6;
    QTest::qWait(30);
    gaps.stop();
    row.removeGapMs = gaps.longest();
    row.removed = before - fx.study()->count();
    if (fx.study()->indexOf(kRepeatedId) >= 0 || list->model()->rowCount() != fx.study()->count()) {
        out << "the exercise's entries are not all gone\n";
        return 2;
    }
    fx.study()->clearList();
    delete PluginLocator::instance(StudyFixture::formFile());
    out << QStringLiteral("row %1 %2 %3 %4 %5 %6 %7\n")
               .arg(row.entries)
               .arg(row.bytesPerEntry, 0, 'f', 0)
               .arg(row.shownMs, 0, 'f', 2)
               .arg(row.shownGapMs, 0, 'f', 0)
               .arg(row.removeMs, 0, 'f', 1)
               .arg(row.removeGapMs, 0, 'f', 0)
               .arg(row.removed);
    return 0;
}

bool runChild(const QString& program, int size, Row* row)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QStringLiteral("--row"), QString::number(size)});
    if (!child.waitForFinished(30 * 60 * 1000) || child.exitCode() != 0) {
        QTextStream(stdout) << child.readAllStandardOutput();
        return false;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 8 || parts.at(0) != "row")
            continue;
        row->entries = parts.at(1).toInt();
        row->bytesPerEntry = parts.at(2).toDouble();
        row->shownMs = parts.at(3).toDouble();
        row->shownGapMs = parts.at(4).toDouble();
        row->removeMs = parts.at(5).toDouble();
        row->removeGapMs = parts.at(6).toDouble();
        row->removed = parts.at(7).toInt();
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--row"))
        return runRow(args.at(2).toInt());

    QTextStream out(stdout);
    QList<int> sizes;
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i).toInt() > 0)
            sizes.append(args.at(i).toInt());
    }
    if (sizes.isEmpty())
        sizes = {100000, 250000, 500000, 1000000};
    std::sort(sizes.begin(), sizes.end());

    out << QStringLiteral("goals: under %1 bytes an entry; 100,000 entries shown in under %2 ms; the window answering "
                          "within %3 ms; 2x the entries at most %4x the time to show\n")
               .arg(kEntryGoalBytes, 0, 'f', 0)
               .arg(kShowGoalMs, 0, 'f', 0)
               .arg(kGapGoalMs, 0, 'f', 0)
               .arg(kGrowthGoal, 0, 'f', 1);
    out << "entries    bytes/entry  shown ms (longest wait)  removal of one exercise ms (longest wait, entries)\n";
    bool held = true;
    Row previous;
    for (const int size : std::as_const(sizes)) {
        Row row;
        if (!runChild(app.applicationFilePath(), size, &row)) {
            out << size << ": the row did not run\n";
            held = false;
            continue;
        }
        bool rowHeld = row.bytesPerEntry < kEntryGoalBytes && row.shownGapMs < kGapGoalMs
                       && row.removeGapMs < kGapGoalMs && (row.entries > 100000 || row.shownMs < kShowGoalMs);
        QString growth;
        if (previous.entries > 0 && previous.shownMs > 0) {
            // Time per doubling of the entries, from the ratio of sizes.
            const double doublings = std::log2(double(row.entries) / previous.entries);
            const double perDoubling = std::pow(row.shownMs / previous.shownMs, 1.0 / doublings);
            growth = QStringLiteral(", %1x per doubling").arg(perDoubling, 0, 'f', 2);
            rowHeld = rowHeld && perDoubling <= kGrowthGoal;
        }
        out << QStringLiteral("%1 %2 %3 (%4)%5 %6 (%7, %8) %9\n")
                   .arg(row.entries, -10)
                   .arg(row.bytesPerEntry, 12, 'f', 0)
                   .arg(row.shownMs, 9, 'f', 1)
                   .arg(row.shownGapMs, 0, 'f', 0)
                   .arg(growth)
                   .arg(row.removeMs, 9, 'f', 1)
                   .arg(row.removeGapMs, 0, 'f', 0)
                   .arg(row.removed)
                   .arg(rowHeld ? "held" : "MISSED");
        out.flush();
        held = held && rowHeld;
        previous = row;
    }
    out << (held ? "goal held\n" : "goal MISSED\n");
    return held ? 0 : 1;
}
