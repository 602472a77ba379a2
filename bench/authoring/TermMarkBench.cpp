// Times keeping the mark of one recorded term of a 100,000-term list (each
// term with a translation) on the term-list page (the row marked, the term
// kept on disk), next to writing the whole list file, which each recorded
// term cost before; then the list closed with its marks folded into the list
// file. Then 5,000 terms of the list marked one after the other: the cost of
// a mark must not grow with the marks kept before it. Goals: a mark under
// 50 ms, every mark kept, the 5,000th mark costing under twice the first
// (median of 25 at each end), and the whole process's peak memory (the list
// built here and the page's own) under 1 GB.

#include "AuthoringTree.h"
#include "BenchMedian.h"
#include "CreateTemplate.h"
#include "Heartbeat.h"
#include "ProcessMemory.h"
#include "ZoExercise.h"
#include "ZoWordList.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>

namespace {

const int kTerms = 100000;
const int kRounds = 9;
const double kGoalMs = 50.0;
const double kMemoryGoalMb = 1024.0;
const int kGrowingMarks = 5000;
const int kEndMarks = 25;
const double kGrowthGoal = 2.0;

double msSince(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1.0e6;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    AuthoringTree fixture;
    if (!fixture.setUp() || !fixture.reset()) {
        out << "set-up failed\n";
        return 1;
    }
    const QString language = QStringLiteral("German, Standard");
    const QString name = QStringLiteral("Gross");
    ZoWordList list;
    list.setTitle(name);
    for (int i = 0; i < kTerms; ++i) {
        ZoExercise exercise;
        exercise.setTerm(QStringLiteral("Wort %1").arg(i));
        exercise.setLanguage(language);
        exercise.addField(QStringLiteral("Translation"), {{QStringLiteral("Value"), QStringLiteral("mot %1").arg(i)},
                                                          {QStringLiteral("Language"), QStringLiteral("French")}});
        list.appendExercise(exercise);
    }
    QElapsedTimer timer;
    timer.start();
    if (!ZoWordList::writeFile(ZoWordList::listDirectory(), list)) {
        out << "cannot write the list\n";
        return 1;
    }
    const double wholeWrite = msSince(timer);

    auto view = fixture.newEditor();
    CreateTemplate* page = view->templatePage();
    page->fillListCombo();
    const int index = page->cmbTemplateList->findText(name);
    page->cmbTemplateList->setCurrentIndex(index);
    timer.restart();
    emit page->cmbTemplateList->activated(index);
    const double opened = msSince(timer);
    if (!page->list() || page->list()->exerciseCount() != kTerms) {
        out << "the list was not shown\n";
        return 1;
    }
    // Only the mark is timed, not the editor opening the next term.
    page->cboxLoadNext->setChecked(false);

    QList<double> marks;
    for (int round = 0; round < kRounds; ++round) {
        const int row = 7 + round * (kTerms / kRounds);
        ZoExercise recorded;
        recorded.assign(*page->list()->exerciseAt(row));
        recorded.setId(QString::number(1000 + round));
        recorded.setVoice(AuthoringTree::userName());
        recorded.setMediaName(QStringLiteral("bench_%1.wav").arg(round));
        // The page hands the term to the editor, as a double click does.
        page->tblTemplate->selectRow(row);
        page->openExercise();
        if (page->rowUnderEdit() != row) {
            out << "the term was not opened\n";
            return 1;
        }
        timer.restart();
        page->exerciseSaved(&recorded);
        marks << msSince(timer);
    }

    timer.restart();
    page->canClose();
    const double closed = msSince(timer);
    int kept = 0;
    if (auto back = ZoWordList::readFile(ZoWordList::listDirectory(), name)) {
        for (int i = 0; i < back->exerciseCount(); ++i)
            kept += back->exerciseAt(i)->id().isEmpty() ? 0 : 1;
    }
    view.reset();

    // Marks one after the other beside one list, as a long session records them.
    list.setTitle(QStringLiteral("Wachsend"));
    QList<double> firstMarks;
    QList<double> lastMarks;
    int growingKept = 0;
    for (int row = 0; row < kGrowingMarks; ++row) {
        ZoExercise* exercise = list.exerciseAt(row);
        exercise->setId(QString::number(100000 + row));
        exercise->setVoice(AuthoringTree::userName());
        exercise->setMediaName(QStringLiteral("grow_%1.wav").arg(row));
        timer.restart();
        growingKept += ZoWordList::appendMark(ZoWordList::listDirectory(), list, row) ? 1 : 0;
        const double ms = msSince(timer);
        if (row < kEndMarks)
            firstMarks << ms;
        else if (row >= kGrowingMarks - kEndMarks)
            lastMarks << ms;
    }
    fixture.tearDown();

    const double peak = ProcessMemory::peakMiB();
    const bool marksHeld = benchMedian(marks) < kGoalMs;
    const bool keptHeld = kept == kRounds;
    const bool memoryHeld = peak > 0 && peak < kMemoryGoalMb;
    const double first = benchMedian(firstMarks);
    const double last = benchMedian(lastMarks);
    const bool growthHeld = growingKept == kGrowingMarks && last < kGrowthGoal * first;
    out << QStringLiteral("terms: %1 with a translation each; marks kept after closing: %2 of %3, goal all: %4\n")
               .arg(kTerms)
               .arg(kept)
               .arg(kRounds)
               .arg(Heartbeat::verdict(keptHeld));
    out << QStringLiteral("one recorded term marked and kept (median of %1): %2 ms, goal under %3 ms: %4\n")
               .arg(kRounds)
               .arg(benchMedian(marks), 0, 'f', 2)
               .arg(kGoalMs, 0, 'f', 0)
               .arg(Heartbeat::verdict(marksHeld));
    out << QStringLiteral("peak memory of the process: %1 MB, goal under %2 MB: %3\n")
               .arg(peak, 0, 'f', 0)
               .arg(kMemoryGoalMb, 0, 'f', 0)
               .arg(Heartbeat::verdict(memoryHeld));
    out << QStringLiteral("%1 marks one after the other: marks 1 to %2 %3 ms, marks %4 to %1 %5 ms (medians), %6 "
                          "kept; goal the last under %7 times the first, all kept: %8\n")
               .arg(kGrowingMarks)
               .arg(kEndMarks)
               .arg(first, 0, 'f', 3)
               .arg(kGrowingMarks - kEndMarks + 1)
               .arg(last, 0, 'f', 3)
               .arg(growingKept)
               .arg(kGrowthGoal, 0, 'f', 0)
               .arg(Heartbeat::verdict(growthHeld));
    out << QStringLiteral("the whole list file written (the former cost of each mark): %1 ms\n")
               .arg(wholeWrite, 0, 'f', 0);
    out << QStringLiteral("list chosen: %1 ms; closed, marks folded in: %2 ms\n")
               .arg(opened, 0, 'f', 0)
               .arg(closed, 0, 'f', 0);
    return keptHeld && marksHeld && memoryHeld && growthHeld ? 0 : 2;
}
