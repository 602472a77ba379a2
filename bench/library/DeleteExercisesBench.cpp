// Deleting many exercises in the library tab: 100,000 stored, 10,000 of them
// (a search, all selected, also on the study list) deleted with Yes to the
// question; then 10,000 others that lessons hold (a lesson of 500 each), which
// the store keeps. From the key press to the end (the tab lists what is
// left, or the message about lessons is shown): the time, the window's
// longest silence, and whether the store and the study list agree with what
// was said. Goals: under 10 s, the window answering within 100 ms.

#include "FindAheadBench.h"
#include "Heartbeat.h"
#include "IDbManager.h"
#include "IStudyResource.h"
#include "LibraryTab.h"
#include "Watchdog.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr qint64 kTimeGoalMs = 10000;
constexpr int kDeleted = 10000;
constexpr int kLessonSize = 500;
// A run still going after this long is not waited for.
constexpr int kGiveUpSeconds = 300;

QStringList lines(const QString& file)
{
    QFile log(file);
    if (!log.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int storedCount(IDbManager* store, const QString& term)
{
    return int(store->search(QStringLiteral("Exercise"), {{QStringLiteral("Term"), term}}).size());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir boxes;
    const QString boxLog = boxes.filePath(QStringLiteral("boxes.log"));
    // Yes to each question; the one message after it is logged.
    qputenv("VIREDA_MSGBOX_LOG", boxLog.toLocal8Bit());
    qputenv("VIREDA_MSGBOX_ANSWERS", "0,0,0,0");
    QApplication app(argc, argv);
    QTextStream out(stdout);

    QueryTableFixture fixture;
    if (FindAheadBench::prepare(fixture, out).isEmpty())
        return 2;
    IDbManager* store = fixture.store();
    // The exercises "term02...." go into lessons of 500.
    QStringList held;
    for (const auto& row :
         store->search(QStringLiteral("Exercise"), {{QStringLiteral("Term"), QStringLiteral("term02")}}))
        held << row.value(QStringLiteral("Id"));
    for (int first = 0; first < held.size(); first += kLessonSize) {
        if (QueryTableFixture::addLesson(store,
                                         {{QStringLiteral("Title"), QStringLiteral("L%1").arg(first)},
                                          {QStringLiteral("Language"), QStringLiteral("English")}},
                                         held.mid(first, kLessonSize))
                .isEmpty()) {
            out << "cannot store the lessons\n";
            return 2;
        }
    }
    auto* study = PluginLocator::load<IStudyResource>(QStringLiteral("plugins_dll/Resources/ZoStudyResource.dll"));
    TestHost host;
    IForm* form = showLibraryTab(host, out);
    if (!form || !study)
        return 2;
    QObject* root = PluginLocator::instance(QStringLiteral("plugins_dll/Forms/Bookshelf.dll"));
    QWidget* page = form->widget();
    auto* search = page->findChild<QLineEdit*>(QStringLiteral("lEditSearchField"));
    auto* exercises = page->findChild<QTableView*>(QStringLiteral("tblExercise"));
    auto* add = page->findChild<QPushButton*>(QStringLiteral("btnAdd"));
    if (!search || !exercises || !add) {
        out << "the tab's widgets are missing\n";
        return 2;
    }
    auto listedRows = [&] { return exercises->model() ? exercises->model()->rowCount() : 0; };

    bool ok = true;
    const struct
    {
        const char* name;
        const char* text;
        bool inLessons;
    } cases[] = {{"10,000 exercises", "term01", false}, {"10,000 exercises held by lessons", "term02", true}};
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        search->setText(text);
        QMetaObject::invokeMethod(root, "findAhead");
        // Listed once the store has read its rows.
        waitForListing(exercises, kDeleted);
        exercises->setFocus();
        QTest::keyClick(exercises, Qt::Key_A, Qt::ControlModifier);
        study->clearList();
        QMetaObject::invokeMethod(root, "slotAdd");
        QTest::qWait(100);
        if (listedRows() != kDeleted || study->count() != kDeleted) {
            out << c.name << ": " << listedRows() << " listed, " << study->count() << " on the study list\n";
            return 2;
        }
        QFile::remove(boxLog);

        Watchdog giveUp(c.name, kGiveUpSeconds);
        Heartbeat gaps(1);
        QElapsedTimer timer;
        timer.start();
        QTimer::singleShot(5, exercises, [exercises] { QTest::keyClick(exercises, Qt::Key_Delete); });
        // Ends once the question and the outcome are in: the tab lists what
        // is left (none of the searched), or the message about lessons came.
        auto ended = [&] {
            const int boxCount = int(lines(boxLog).size());
            if (page->findChild<QProgressDialog*>() && page->findChild<QProgressDialog*>()->isVisible())
                return false;
            return c.inLessons ? boxCount >= 2 : (boxCount >= 1 && listedRows() == 0);
        };
        while (!ended() && timer.elapsed() < kGiveUpSeconds * 1000)
            QTest::qWait(5);
        const qint64 ms = timer.elapsed() - 5;
        gaps.stop();
        giveUp.done();

        const QStringList shown = lines(boxLog);
        const int left = storedCount(store, text);
        const bool told = c.inLessons
                              ? shown.size() == 2 && shown.at(1).contains(QLatin1String("found in one or more Lessons"))
                              : shown.size() == 1;
        const bool consistent = left == (c.inLessons ? kDeleted : 0) && study->count() == left;
        const bool held = told && consistent && ms < kTimeGoalMs && gaps.longest() < Heartbeat::GoalMs;
        ok = ok && held;
        out << "  " << c.name << ": " << ms << " ms, the window's longest silence " << qRound(gaps.longest()) << " ms; "
            << left << " of them stored afterwards, " << study->count() << " on the study list, " << shown.size()
            << " box(es)" << (told && consistent ? "" : " NOT as expected") << (held ? "" : " MISSED") << "\n";
        out.flush();
    }
    out << "goal: under " << kTimeGoalMs << " ms, the window answering within " << Heartbeat::GoalMs
        << " ms: " << Heartbeat::verdict(ok) << "\n";
    study->clearList();
    host.takeCentralWidget();
    delete root;
    return ok ? 0 : 1;
}
