// File > Choose Language with many library rows selected: 100,000 stored
// exercises, 10,000 of them (a search) and then all of them (Show All)
// selected, and the interface switched to German and back as the main window
// does it (the tab's translators, then its texts, lists and data). For each
// switch: the window's longest silence, how often the selection changed and
// whether the same rows are selected afterwards. Goal: the window answering
// within 100 ms, one selection change, the selection kept.

#include "FindAheadBench.h"
#include "Heartbeat.h"
#include "LibraryTab.h"
#include "TestTree.h"
#include "Watchdog.h"
#include "ZoTableView.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QTranslator>

#include <memory>
#include <vector>

namespace {

// A switch still silent after this long is not waited for.
constexpr int kGiveUpSeconds = 120;

// The ids of the selected rows of the exercise table.
QSet<QString> selectedIds(QTableView* table)
{
    QSet<QString> ids;
    if (!table->selectionModel())
        return ids;
    for (const QItemSelectionRange& range : table->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            ids.insert(table->model()->index(row, 0).data().toString());
    }
    return ids;
}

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
    TestHost host;
    IForm* form = showLibraryTab(host, out);
    if (!form)
        return 2;
    QObject* root = PluginLocator::instance(QStringLiteral("plugins_dll/Forms/Bookshelf.dll"));
    QWidget* page = form->widget();
    auto* search = page->findChild<QLineEdit*>(QStringLiteral("lEditSearchField"));
    auto* exercises = page->findChild<ZoTableView*>(QStringLiteral("tblExercise"));
    if (!search || !exercises) {
        out << "the tab's widgets are missing\n";
        return 2;
    }
    if (!waitForListing(exercises, FindAheadBench::kExercises)) {
        out << "the library does not list the exercises\n";
        return 2;
    }

    // The German translators as the main window installs them for this tab.
    const QString folder = TestTree::distPath() + QStringLiteral("/Translations/Deutsch/");
    std::vector<std::unique_ptr<QTranslator>> german;
    for (const char* file : {"library-Deutsch.qm", "SharedDialogs-Deutsch.qm"}) {
        german.push_back(std::make_unique<QTranslator>());
        if (!german.back()->load(folder + QLatin1String(file))) {
            out << "no " << file << " in " << folder << "\n";
            return 2;
        }
    }
    // Changes that select rows: new results come with an empty selection.
    int selectionChanges = 0;
    QObject::connect(exercises, &ZoTableView::signalChanged, &app,
                     [&] { selectionChanges += exercises->selectionModel()->hasSelection() ? 1 : 0; });

    bool ok = true;
    const struct
    {
        const char* name;
        const char* text;
        int rows;
    } cases[] = {{"10,000 selected", "term01", 10000}, {"100,000 selected", "", FindAheadBench::kExercises}};
    for (const auto& c : cases) {
        {
            const QSignalBlocker blocker(search);
            search->setText(QString::fromLatin1(c.text));
        }
        QMetaObject::invokeMethod(root, "findAhead");
        exercises->setFocus();
        QTest::keyClick(exercises, Qt::Key_A, Qt::ControlModifier);
        const QSet<QString> before = selectedIds(exercises);
        if (exercises->model()->rowCount() != c.rows || before.size() != c.rows) {
            out << c.name << ": " << before.size() << " of " << exercises->model()->rowCount() << " rows selected\n";
            return 2;
        }
        for (bool toGerman : {true, false}) {
            for (auto& translator : german) {
                if (toGerman)
                    QCoreApplication::installTranslator(translator.get());
                else
                    QCoreApplication::removeTranslator(translator.get());
            }
            // The old code grew with the square of the selection.
            Watchdog giveUp(c.name, kGiveUpSeconds);
            Heartbeat gaps(1);
            QTimer::singleShot(5, &app, [&] {
                selectionChanges = 0;
                form->retranslateView();
                form->updateViewLists();
                form->refreshData();
            });
            gaps.runUntil(200);
            giveUp.done();
            const QSet<QString> after = selectedIds(exercises);
            const bool kept = after == before;
            const bool held = gaps.longest() < Heartbeat::GoalMs && selectionChanges <= 1 && kept;
            ok = ok && held;
            out << "  " << c.name << ", to " << (toGerman ? "German" : "English") << ": longest silence "
                << qRound(gaps.longest()) << " ms, " << selectionChanges << " selection change(s), "
                << (kept ? "selection kept" : "selection NOT kept") << (held ? "" : " MISSED") << "\n";
            out.flush();
        }
    }
    out << "goal: under " << Heartbeat::GoalMs
        << " ms, one selection change, the selection kept: " << Heartbeat::verdict(ok) << "\n";
    host.takeCentralWidget();
    delete root;
    return ok ? 0 : 1;
}
