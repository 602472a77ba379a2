// Times a 10,000-line term list on the term-list page: the import (dialog,
// reading, the list written, the table filled, the first term in the editor)
// and choosing the stored list again (reading its file and the table).

#include "AuthoringTree.h"
#include "BenchMedian.h"
#include "CreateTemplate.h"
#include "Heartbeat.h"
#include "ImportSteps.h"
#include "ZoWordList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <algorithm>

namespace {

// The number of tab-separated lines written to the term file, and the row count the table must
// show after both the import and the reopen.
const int kLines = 10000;
const int kRounds = 5;
// The import goal applies to the median of the kRounds import times, not to each round.
const double kGoalMs = 1000.0;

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
    // The file starts with the UTF-8 byte order mark, then one line per term with a tab before its
    // translation, e.g. "Wort 7\tmot 7".
    QByteArray text("\xEF\xBB\xBF");
    for (int i = 0; i < kLines; ++i)
        text += QStringLiteral("Wort %1\tmot %1\n").arg(i).toUtf8();
    const QString path = fixture.tree().tree().filePath(QStringLiteral("terms.txt"));
    QFile file(path);
    // A short write counts as failure, so no round runs on a partial file.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        out << "cannot write " << path << "\n";
        return 1;
    }
    file.close();

    QList<double> imports;
    QList<double> reopens;
    QList<double> reads;
    int rows = 0;
    for (int round = 0; round < kRounds; ++round) {
        auto view = fixture.newEditor();
        CreateTemplate* page = view->templatePage();
        // The answers are set up before importFile opens the dialog. Each round names its list
        // Bench<round>, so every round stores a list of its own that findText can find below.
        ImportSteps::answerImportWhenShown({{QStringLiteral("Study Term"), QStringLiteral("German, Standard")},
                                            {QStringLiteral("Translation"), QStringLiteral("French")}},
                                           QStringLiteral("Bench%1").arg(round));
        QElapsedTimer timer;
        timer.start();
        page->importFile(path);
        // Nanoseconds over 1e6 keep fractions of a millisecond, e.g. 1,234,567 ns gives 1.234567
        // ms.
        imports << timer.nsecsElapsed() / 1.0e6;
        rows = page->tblTemplate->model()->rowCount();

        // Entry 0 is chosen first, by emitting activated as a user's choice does, so that the
        // timed choice below is a real change of list.
        page->cmbTemplateList->setCurrentIndex(0);
        emit page->cmbTemplateList->activated(0);
        const int index = page->cmbTemplateList->findText(QStringLiteral("Bench%1").arg(round));
        page->cmbTemplateList->setCurrentIndex(index);
        timer.restart();
        // Only this choice is timed: the page reads the stored file and fills the table again.
        emit page->cmbTemplateList->activated(index);
        reopens << timer.nsecsElapsed() / 1.0e6;
        timer.restart();
        // The file is read without the page, as a baseline beside the reopen; the list read is
        // discarded.
        ZoWordList::readFile(ZoWordList::listDirectory(), QStringLiteral("Bench%1").arg(round));
        reads << timer.nsecsElapsed() / 1.0e6;
        // After a reopen that lost rows, its count replaces the import's, so a loss at either step
        // fails the goal.
        if (page->tblTemplate->model()->rowCount() != kLines)
            rows = page->tblTemplate->model()->rowCount();
    }
    fixture.tearDown();

    const bool rowsHeld = rows == kLines;
    const bool importHeld = benchMedian(imports) < kGoalMs;
    out << QStringLiteral("rows shown: %1 of %2, goal all: %3\n")
               .arg(rows)
               .arg(kLines)
               .arg(Heartbeat::verdict(rowsHeld));
    out << QStringLiteral("import to the table (median of %1): %2 ms, goal under %3 ms: %4\n")
               .arg(kRounds)
               .arg(benchMedian(imports), 0, 'f', 0)
               .arg(kGoalMs, 0, 'f', 0)
               .arg(Heartbeat::verdict(importHeld));
    out << QStringLiteral("stored list chosen again (median of %1): %2 ms\n")
               .arg(kRounds)
               .arg(benchMedian(reopens), 0, 'f', 0);
    out << QStringLiteral("the list file read alone: %1 ms\n").arg(benchMedian(reads), 0, 'f', 0);
    // Exit 0 only when both goals held, 2 for a missed goal, 1 for a failed set-up.
    return rowsHeld && importHeld ? 0 : 2;
}
