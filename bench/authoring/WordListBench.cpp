// Long term lists on the term-list page: a list imported through the import
// dialog, a few terms recorded, the list closed and chosen again; every term,
// translation and mark must come back byte for byte. Each row runs in a
// process of its own, so its peak resident memory is its own:
//   QT_QPA_PLATFORM=offscreen build/bin/WordListBench [dictionary...]
// Rows: synthetic lists of 10^4, 10^5 and 2*10^5 terms (one column), 10^5
// terms with a translation each (two columns), a file of 400,000 lines of
// 166 characters with a translation each (66.8 MB, as large as an import
// takes), then the first 10^4 and 10^5 words and the whole of each Debian
// word list named (default /usr/share/dict/ngerman, installed by
// scripts/setup).

#include "AuthoringTree.h"
#include "BenchMedian.h"
#include "CreateTemplate.h"
#include "Heartbeat.h"
#include "ImportSteps.h"
#include "ProcessMemory.h"
#include "ZoExercise.h"
#include "ZoWordList.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

#include <utility>

namespace {

const QString kGerman = QStringLiteral("German, Standard");
const QString kFrench = QStringLiteral("French");
const QString kSynthetic = QStringLiteral("synthetic");
const QString kTranslated = QStringLiteral("translated");
const QString kLongLines = QStringLiteral("long-lines");
const double kSmallGoalMs = 1000.0;
const double kLargeGoalMs = 5000.0;
const double kSilenceGoalMs = 100.0;
const double kMemoryGoalMb = 300.0;
const double kGrowthGoal = 2.2;
const int kMarks = 3;
// The long-lines file: as many lines as a list holds, 167 bytes each.
const int kLongLineCount = 400000;
const int kLongTermLength = 80;
const int kLongTranslationLength = 85;

double msSince(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1.0e6;
}

// The terms of a row, and their translations (none for one column).
struct Terms
{
    QStringList terms;
    QStringList translations;
};

// text filled with letters to length.
QString padded(const QString& text, int length)
{
    QString result = text;
    for (int i = 0; result.size() < length; ++i)
        result += QLatin1Char(char('a' + i % 26));
    return result;
}

// n synthetic terms (with translations), the long-lines file's, or the
// first n words of a dictionary (all when n is 0).
Terms termsOf(const QString& source, int n)
{
    Terms made;
    if (source == kSynthetic || source == kTranslated) {
        for (int i = 0; i < n; ++i) {
            made.terms << QStringLiteral("Wört %1 ß'é").arg(i);
            if (source == kTranslated)
                made.translations << QStringLiteral("mot %1 <à> & \"ç\"").arg(i);
        }
        return made;
    }
    if (source == kLongLines) {
        for (int i = 0; i < n; ++i) {
            made.terms << padded(QStringLiteral("Begriff %1 ").arg(i, 6, 10, QLatin1Char('0')), kLongTermLength);
            made.translations << padded(QStringLiteral("terme %1 ").arg(i, 6, 10, QLatin1Char('0')),
                                        kLongTranslationLength);
        }
        return made;
    }
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        return made;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString word = QString::fromUtf8(line).trimmed();
        if (!word.isEmpty())
            made.terms << word;
        if (n > 0 && made.terms.size() == n)
            break;
    }
    return made;
}

// The translation a term of a list holds.
QString translationOf(ZoExercise* exercise)
{
    return exercise->fields().value(QStringLiteral("Translation")).value(QStringLiteral("Value"));
}

// One row, in this process: prints "row <terms> <import ms> <import silence>
// <close ms> <close silence> <reopen ms> <reopen silence> <peak MB> <whole>".
int runRow(const QString& source, int n)
{
    QTextStream out(stdout);
    AuthoringTree fixture;
    if (!fixture.setUp() || !fixture.reset()) {
        out << "set-up failed\n";
        return 1;
    }
    Terms made = termsOf(source, n);
    const bool translated = !made.translations.isEmpty();
    const QString path = fixture.tree().tree().filePath(QStringLiteral("terms.txt"));
    {
        QFile file(path);
        if (made.terms.isEmpty() || !file.open(QIODevice::WriteOnly)) {
            out << "cannot write " << path << "\n";
            return 1;
        }
        QByteArray text("\xEF\xBB\xBF");
        for (int i = 0; i < made.terms.size(); ++i) {
            text += made.terms.at(i).toUtf8();
            if (translated)
                text += '\t' + made.translations.at(i).toUtf8();
            text += '\n';
            // Written in pieces: the long-lines file is as large as an import takes.
            if (text.size() >= 1024 * 1024 && file.write(std::exchange(text, QByteArray())) < 0)
                break;
        }
        if (file.write(text) != text.size() || !file.flush()) {
            out << "cannot write " << path << "\n";
            return 1;
        }
    }

    const QString name = QStringLiteral("Bench");
    Heartbeat silence;
    auto view = fixture.newEditor();
    CreateTemplate* page = view->templatePage();
    // On screen and drawn once, as the learner's window is before an import.
    view->show();
    QCoreApplication::processEvents();
    if (translated)
        ImportSteps::answerImportWhenShown({{QStringLiteral("Study Term"), kGerman},
                                            {QStringLiteral("Translation"), kFrench}},
                                           name);
    else
        ImportSteps::answerImportWhenShown({{QString(), kGerman}}, name);
    QElapsedTimer timer;
    timer.start();
    silence.restart();
    page->importFile(path);
    const double importMs = msSince(timer);
    const double importSilence = silence.longest();
    bool whole = page->list() && page->list()->exerciseCount() == made.terms.size()
                 && page->tblTemplate->model()->rowCount() == made.terms.size();

    // Terms recorded, as the editor hands them back.
    page->cboxLoadNext->setChecked(false);
    QList<int> marked;
    for (int k = 0; whole && k < kMarks; ++k) {
        const int row = int(qint64(made.terms.size() - 1) * k / (kMarks - 1));
        ZoExercise recorded;
        recorded.assign(*page->list()->exerciseAt(row));
        recorded.setId(QString::number(1000 + k));
        recorded.setVoice(AuthoringTree::userName());
        recorded.setMediaName(QStringLiteral("bench_%1.wav").arg(k));
        page->tblTemplate->selectRow(row);
        page->openExercise();
        page->exerciseSaved(&recorded);
        marked << row;
    }
    // Closed, then chosen again.
    page->cmbTemplateList->setCurrentIndex(0);
    timer.restart();
    silence.restart();
    emit page->cmbTemplateList->activated(0);
    const double closeMs = msSince(timer);
    const double closeSilence = silence.longest();
    const int index = page->cmbTemplateList->findText(name);
    page->cmbTemplateList->setCurrentIndex(index);
    timer.restart();
    silence.restart();
    emit page->cmbTemplateList->activated(index);
    const double reopenMs = msSince(timer);
    const double reopenSilence = silence.longest();
    whole = whole && page->list() && page->tblTemplate->model()->rowCount() == made.terms.size();
    view.reset();

    // Every term, translation and mark as it was.
    std::unique_ptr<ZoWordList> back = ZoWordList::readFile(ZoWordList::listDirectory(), name);
    whole = whole && back && back->exerciseCount() == made.terms.size();
    for (int i = 0; whole && i < made.terms.size(); ++i) {
        ZoExercise* exercise = back->exerciseAt(i);
        const int k = int(marked.indexOf(i));
        whole = exercise->term().toUtf8() == made.terms.at(i).toUtf8()
                && (!translated || translationOf(exercise).toUtf8() == made.translations.at(i).toUtf8())
                && exercise->id() == (k < 0 ? QString() : QString::number(1000 + k))
                && exercise->mediaName() == (k < 0 ? QString() : QStringLiteral("bench_%1.wav").arg(k));
    }
    back.reset();
    fixture.tearDown();
    out << QStringLiteral("row %1 %2 %3 %4 %5 %6 %7 %8 %9\n")
               .arg(made.terms.size())
               .arg(importMs, 0, 'f', 0)
               .arg(importSilence, 0, 'f', 0)
               .arg(closeMs, 0, 'f', 0)
               .arg(closeSilence, 0, 'f', 0)
               .arg(reopenMs, 0, 'f', 0)
               .arg(reopenSilence, 0, 'f', 0)
               .arg(ProcessMemory::peakMiB(), 0, 'f', 0)
               .arg(whole ? 1 : 0);
    return 0;
}

struct Row
{
    QString label;
    int terms = 0;
    double importMs = 0;
    double importSilence = 0;
    double closeMs = 0;
    double closeSilence = 0;
    double reopenMs = 0;
    double reopenSilence = 0;
    double peakMb = 0;
    bool whole = false;
};

bool runChild(const QString& program, const QString& source, int n, Row* row)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QStringLiteral("--row"), source, QString::number(n)});
    if (!child.waitForFinished(60 * 60 * 1000) || child.exitCode() != 0)
        return false;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 10 || parts.at(0) != "row")
            continue;
        row->terms = parts.at(1).toInt();
        row->importMs = parts.at(2).toDouble();
        row->importSilence = parts.at(3).toDouble();
        row->closeMs = parts.at(4).toDouble();
        row->closeSilence = parts.at(5).toDouble();
        row->reopenMs = parts.at(6).toDouble();
        row->reopenSilence = parts.at(7).toDouble();
        row->peakMb = parts.at(8).toDouble();
        row->whole = parts.at(9) == "1";
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--row"))
        return runRow(args.at(2), args.at(3).toInt());

    QTextStream out(stdout);
    QStringList dictionaries = args.mid(1);
    if (dictionaries.isEmpty())
        dictionaries << QStringLiteral("/usr/share/dict/ngerman");
    struct Plan
    {
        QString source;
        int terms;
    };
    QList<Plan> plans{{kSynthetic, 10000},
                      {kSynthetic, 100000},
                      {kSynthetic, 200000},
                      {kTranslated, 100000},
                      {kLongLines, kLongLineCount}};
    for (const QString& dictionary : dictionaries) {
        if (!QFileInfo::exists(dictionary)) {
            out << dictionary << " is missing (scripts/setup installs it)\n";
            return 1;
        }
        plans << Plan{dictionary, 10000} << Plan{dictionary, 100000} << Plan{dictionary, 0};
    }
    bool held = true;
    double oneColumn = -1;
    double twiceAsMany = -1;
    out << "terms      source                   import ms (silence)  close ms (silence)  reopen ms (silence)  "
           "peak MB  whole\n";
    for (const Plan& plan : plans) {
        Row row;
        row.label = plan.source.startsWith(QLatin1Char('/')) ? QFileInfo(plan.source).fileName() : plan.source;
        if (!runChild(app.applicationFilePath(), plan.source, plan.terms, &row)) {
            out << row.label << " " << plan.terms << ": the row did not run\n";
            held = false;
            continue;
        }
        const double timeGoal = row.terms <= 10000 ? kSmallGoalMs : (row.terms <= 100000 ? kLargeGoalMs : -1);
        bool rowHeld = row.whole && row.importSilence < kSilenceGoalMs && row.closeSilence < kSilenceGoalMs
                       && row.reopenSilence < kSilenceGoalMs;
        if (timeGoal > 0)
            rowHeld = rowHeld && row.importMs < timeGoal && row.reopenMs < timeGoal;
        if (row.terms == 100000)
            rowHeld = rowHeld && row.peakMb < kMemoryGoalMb;
        if (plan.source == kSynthetic && plan.terms == 100000)
            oneColumn = row.peakMb;
        if (plan.source == kSynthetic && plan.terms == 200000)
            twiceAsMany = row.peakMb;
        held = held && rowHeld;
        out << QStringLiteral("%1 %2 %3 (%4) %5 (%6) %7 (%8) %9 %10  %11\n")
                   .arg(row.terms, -10)
                   .arg(row.label, -24)
                   .arg(row.importMs, 9, 'f', 0)
                   .arg(row.importSilence, 4, 'f', 0)
                   .arg(row.closeMs, 12, 'f', 0)
                   .arg(row.closeSilence, 4, 'f', 0)
                   .arg(row.reopenMs, 13, 'f', 0)
                   .arg(row.reopenSilence, 4, 'f', 0)
                   .arg(row.peakMb, 8, 'f', 0)
                   .arg(row.whole ? "yes" : "NO", 5)
                   .arg(Heartbeat::verdict(rowHeld));
        out.flush();
    }
    // Twice the synthetic terms take at most 2.2 times the peak memory of
    // the 10^5 row (the process's own share included).
    const double growth = oneColumn > 0 && twiceAsMany > 0 ? twiceAsMany / oneColumn : -1;
    const bool growthHeld = growth > 0 && growth <= kGrowthGoal;
    held = held && growthHeld;
    out << QStringLiteral("peak memory of 2*10^5 synthetic terms: %1 times that of 10^5, goal at most %2: %3\n")
               .arg(growth, 0, 'f', 2)
               .arg(kGrowthGoal, 0, 'f', 1)
               .arg(Heartbeat::verdict(growthHeld));
    out << QStringLiteral("goals per row: import and reopen under %1 ms at 10^4 terms and under %2 ms at 10^5; the "
                          "window's thread never silent %3 ms or more while a list is imported, closed or chosen; "
                          "peak memory under %4 MB at 10^5 terms, one column or two; every term, translation and "
                          "mark back byte for byte\n")
               .arg(kSmallGoalMs, 0, 'f', 0)
               .arg(kLargeGoalMs, 0, 'f', 0)
               .arg(kSilenceGoalMs, 0, 'f', 0)
               .arg(kMemoryGoalMb, 0, 'f', 0);
    out << (held ? "all goals held\n" : "a goal was MISSED\n");
    return held ? 0 : 2;
}
