// "Save as Lesson" of a study list of 100,000 stored exercises in the study
// tab, then that lesson added back to the emptied study list with the
// library tab's Add: wall time of each, from the click to the list or the
// lesson complete (the lesson dialog answered as soon as it shows, boxes
// logged), the longest the window's loop went without a turn meanwhile, and
// the resident memory. Goal: every entry in the lesson and back on the list,
// the window answering within 100 ms throughout.
// Usage: StudyLessonBench [entries]   (default 100000)

#include "Heartbeat.h"
#include "IForm.h"
#include "LibraryTab.h"
#include "ProcessMemory.h"
#include "QueryTableFixture.h"
#include "StudyFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace {

QTextStream out(stdout);
constexpr qint64 kLongestGapGoalMs = 100;
QElapsedTimer gClick;
qint64 gDialogMs = -1;

// Answers the lesson dialog as soon as it is the modal window.
void acceptLessonDialog(const QString& title)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, title] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* field = top->isVisible() ? top->findChild<QLineEdit*>(QStringLiteral("lEditTitle")) : nullptr;
            auto* ok = field ? top->findChild<QPushButton*>(QStringLiteral("btnOk")) : nullptr;
            if (ok) {
                gDialogMs = gClick.elapsed();
                poll->stop();
                poll->deleteLater();
                field->setText(title);
                // The exercises are in several languages: the first is the lesson's.
                if (auto* languages = top->findChild<QComboBox*>(QStringLiteral("cmbLanguages")))
                    languages->setCurrentIndex(languages->count() > 1 ? 1 : 0);
                ok->click();
                return;
            }
        }
    });
    poll->start(1);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int entries = argc > 1 && QByteArray(argv[1]).toInt() > 0 ? QByteArray(argv[1]).toInt() : 100000;

    StudyFixture fx;
    if (!fx.isValid() || !fx.signIn(QStringLiteral("learner"))) {
        out << "the fixture does not load\n";
        return 2;
    }
    if (!QueryTableFixture::addManyExercises(fx.tree().tree().filePath(QStringLiteral("vireda.db")), entries)) {
        out << "cannot store the exercises\n";
        return 2;
    }
    QString idList;
    {
        QSqlQuery ids(QSqlDatabase::database());
        ids.setForwardOnly(true);
        ids.exec(QStringLiteral("SELECT mlmid FROM tm WHERE tmttmtid = 2 ORDER BY mlmid"));
        while (ids.next())
            idList += ids.value(0).toString() + QLatin1Char(',');
    }
    for (const auto& row : fx.store()->search(QStringLiteral("Exercise"), {{QStringLiteral("IdList"), idList}}))
        fx.study()->appendExercise(row);
    out << "study list: " << fx.study()->count() << " entries\n";

    TestHost studyHost;
    QElapsedTimer timer;
    timer.start();
    IForm* tutor = fx.openForm(&studyHost);
    if (!tutor) {
        out << "the study tab does not load\n";
        return 2;
    }
    out << "study tab shown with the list: " << timer.elapsed() << " ms\n";

    const int lessonsBefore = fx.lessons().size();
    acceptLessonDialog(QStringLiteral("Bench"));
    auto* save = tutor->widget()->findChild<QAbstractButton*>(QStringLiteral("btnCreateLesson"));
    // Beats from its first restart() on.
    Heartbeat gaps(1);
    gaps.stop();
    const int mark = int(fx.tree().boxes().size());
    const double saveBeforeMb = ProcessMemory::residentMiB();
    ProcessMemory::resetPeak();
    gClick.start();
    gaps.restart();
    save->click();
    // The work may go on after the click has returned: until the box says so.
    while (fx.tree().boxesSince(mark).isEmpty() && gClick.elapsed() < 600000)
        QTest::qWait(5);
    const qint64 saveMs = gClick.elapsed();
    gaps.stop();
    const qint64 saveGapMs = qint64(gaps.longest());
    const double savePeakMb = ProcessMemory::peakMiB() - saveBeforeMb;
    QString members;
    for (const auto& lesson : fx.lessons()) {
        if (lesson.value(QStringLiteral("Title")) == QLatin1String("Bench"))
            members = lesson.value(QStringLiteral("ExerciseCount"));
    }
    out << "Save as Lesson: " << saveMs << " ms (the lesson dialog after " << gDialogMs << " ms; " << members
        << " members, " << fx.lessons().size() - lessonsBefore << " lesson stored, "
        << fx.tree().boxesSince(mark).join(' ') << "), the window's longest wait " << saveGapMs << " ms, peak memory "
        << qRound(savePeakMb) << " MB above the " << qRound(saveBeforeMb) << " MB before\n";
    out.flush();

    fx.study()->clearList();
    TestHost libraryHost;
    IForm* library = showLibraryTab(libraryHost, out);
    if (!library)
        return 2;
    QWidget* page = library->widget();
    auto* tree = page->findChild<QTreeWidget*>(QStringLiteral("trWidgetResults"));
    auto* lessons = page->findChild<QTableView*>(QStringLiteral("tblLesson"));
    tree->setCurrentItem(tree->topLevelItem(1));
    lessons->selectRow(0);
    const double addBeforeMb = ProcessMemory::residentMiB();
    ProcessMemory::resetPeak();
    timer.restart();
    gaps.restart();
    QMetaObject::invokeMethod(page, "slotAdd");
    const qint64 addMs = timer.elapsed();
    gaps.stop();
    const qint64 addGapMs = qint64(gaps.longest());
    const double addPeakMb = ProcessMemory::peakMiB() - addBeforeMb;
    const int back = fx.study()->count();
    out << "adding the lesson back (library, Add): " << addMs << " ms (" << back
        << " entries on the study list), the window's longest wait " << addGapMs << " ms, peak memory "
        << qRound(addPeakMb) << " MB above the " << qRound(addBeforeMb) << " MB before\n";
    // Judged before the tabs go: the study tab empties the list when it is deleted.
    const bool counts = back == entries && members == QString::number(entries);
    const bool answering = saveGapMs < kLongestGapGoalMs && addGapMs < kLongestGapGoalMs;
    out << "goal: all " << entries << " entries in the lesson and back on the list: " << (counts ? "held" : "MISSED")
        << "; the window answering within " << kLongestGapGoalMs << " ms: " << (answering ? "held" : "MISSED") << "\n";
    out.flush();
    libraryHost.takeCentralWidget();
    delete PluginLocator::instance(QStringLiteral("plugins_dll/Forms/Bookshelf.dll"));
    delete PluginLocator::instance(StudyFixture::formFile());
    return counts && answering ? 0 : 1;
}
