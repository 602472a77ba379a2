/*
 * Drives a CreateLessonView through real clicks, key presses and queued dialog and menu answers,
 * against an AuthoringTree fixture that holds stored exercises and lessons. Each test stores
 * exercises under run-unique terms, builds a view with newView and searches them. It then adds
 * rows from the result table by icon, double click or context menu. The checks cover lessonIds,
 * isModified, the message boxes the fixture's tree recorded and the members stored under the
 * lesson's title. Modal dialogs and popup menus block the calling code, so the helpers queue
 * zero-delay single shots that run inside those local event loops and answer them. init resets the
 * fixture, trigger, tab-refresh record and audio property before every test, and cleanup stops any
 * sound still playing.
 */
#include "AuthoringTree.h"
#include "ComboSteps.h"
#include "CreateLessonView.h"
#include "SignedInUser.h"
#include "StoredContent.h"
#include "ZoLesson.h"
#include "ZoQueryTable.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>

using namespace StoredContent;

namespace {

// Language names exactly as the view shows them; the first test fixes their combo order as All
// Languages, German, French, then Add Language....
const QString kGerman = QStringLiteral("German, Standard");
const QString kFrench = QStringLiteral("French");
// Info text shown when a lesson with no rows is saved; it is compared exactly, so the double space
// matters.
const QString kEmptyLesson = QStringLiteral("A Lesson must contain at least one Exercise.  Lesson could not be saved.");
// Question shown by maybeSave and canClose, with Yes, No and Cancel answered by index 0, 1 and 2
// through answerBoxes.
const QString kSaveQuestion = QStringLiteral("Do you want to save the existing lesson?");

// Terms are unique within the run: the fixture finds an exercise by its term.
QString uniqueTerm(const QString& stem)
{
    // One counter for the whole run, so every call gives a new suffix even across tests and data
    // rows.
    static int n = 0;
    // Zero-padded to at least three digits: the first call with "route" gives "route001", the next
    // "route002"; past 999 the number simply gets wider.
    return QStringLiteral("%1%2").arg(stem).arg(++n, 3, 10, QLatin1Char('0'));
}

// Answers the next CreateNew dialog with OK after giving it this title.
// afterwards runs at the next turn of the window's events after the dialog.
void acceptNextLessonDialog(const QString& title, const std::function<void()>& afterwards = {})
{
    // Queued before the caller opens the dialog; exec's local event loop runs it while the dialog
    // is the active modal widget. If no modal dialog is active when it runs, it does nothing and
    // nothing is answered.
    QTimer::singleShot(0, [title, afterwards] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The title field is found by object name; without it, OK is pressed with the title the
        // dialog already holds.
        if (auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("lEditTitle")))
            field->setText(title);
        // Calls the dialog's slot through the meta-object, as the OK button would; the return
        // value is not checked.
        QMetaObject::invokeMethod(dialog, "btnOkClicked");
        if (afterwards)
            QTimer::singleShot(0, afterwards);
    });
}

// Cancels the next modal dialog through reject, so its exec returns Rejected; like the accept
// helper, it does nothing if no dialog is active when the queued call runs.
void rejectNextDialog()
{
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
}

// Chooses the entry of the next context menu with this text.
void chooseNextMenuEntry(const QString& text, QStringList* enabled = nullptr)
{
    // Must be queued before the right click that opens the menu; the call runs inside the menu's
    // popup loop.
    QTimer::singleShot(0, [text, enabled] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction* wanted = nullptr;
        for (QAction* action : menu->actions()) {
            // Collects every enabled, non-separator entry in menu order before choosing, so the
            // caller sees what was offered even when its entry is missing or disabled.
            if (enabled && !action->isSeparator() && action->isEnabled())
                *enabled << action->text();
            // With two entries of the same text, the later one is chosen.
            if (action->text() == text)
                wanted = action;
        }
        // A missing or disabled entry only closes the menu, so the click triggers nothing and the
        // caller's checks show the difference.
        if (!wanted || !wanted->isEnabled()) {
            menu->close();
            return;
        }
        // Triggers the entry through the keyboard path, making it current and pressing Return, as
        // a user would.
        menu->setActiveAction(wanted);
        QTest::keyClick(menu, Qt::Key_Return);
    });
}

} // namespace

// Qt Test object whose private slots run in declaration order, each between init and cleanup; all
// share one AuthoringTree fixture, set up once in initTestCase and torn down in cleanupTestCase,
// and the data functions make some slots run once per row.
class TestLessonEditor : public QObject
{
    Q_OBJECT

    AuthoringTree mFixture;

    // Builds a parentless view and runs the setup sequence on it: main window link, texts,
    // language lists, data, then customRefresh. Returns null if the window is not exposed, so
    // callers fail on QVERIFY(view) rather than clicking an unshown widget.
    std::unique_ptr<CreateLessonView> newView()
    {
        auto view = std::make_unique<CreateLessonView>(nullptr);
        view->setMainWindow(mFixture.host());
        view->retranslateView();
        view->updateViewLists();
        view->refreshData();
        view->customRefresh();
        // A fixed size gives both tables room and keeps the clicked cell positions the same from
        // run to run.
        view->resize(800, 700);
        view->show();
        // QTest mouse and key events need a shown, exposed window to land on.
        if (!QTest::qWaitForWindowExposed(view.get()))
            return nullptr;
        return view;
    }

    // A new view showing the stored exercises whose terms hold stem.
    std::unique_ptr<CreateLessonView> viewSearching(const QString& stem)
    {
        // A null view is handed back as is, without a search.
        auto view = newView();
        if (view)
            search(*view, stem);
        return view;
    }

    // The result rows' ids in the shown order.
    static QStringList resultIds(const CreateLessonView& view)
    {
        // Takes the ids from queryTable's row data by row number, so it relies on that data lining
        // up with the table model's rows; with no model the list is empty.
        QStringList ids;
        QAbstractItemModel* model = view.tblSearch->model();
        for (int row = 0; model && row < model->rowCount(); ++row)
            ids << view.queryTable()->rowData(row).value(QStringLiteral("Id"));
        return ids;
    }

    // Returns -1 when the id is not among the results, and the first row when it appears more than
    // once.
    static int resultRowOf(const CreateLessonView& view, const QString& id) { return int(resultIds(view).indexOf(id)); }

    // Scrolls the cell into view first, because visualRect of an off-screen index falls outside
    // the viewport and a click there would miss; the point is the cell centre in viewport
    // coordinates.
    static QPoint resultCell(const CreateLessonView& view, int row, int column)
    {
        const QModelIndex index = view.tblSearch->model()->index(row, column);
        view.tblSearch->scrollTo(index);
        return view.tblSearch->visualRect(index).center();
    }

    // x is given in pixels rather than by column because the minus icon is hit by position: the
    // data rows show x 3 and 14 remove a row, 15 does not. The y is the middle of the row.
    static QPoint lessonCellAt(const CreateLessonView& view, int row, int x)
    {
        return QPoint(x, view.tblList->rowViewportPosition(row) + view.tblList->rowHeight(row) / 2);
    }

    // A real double click: the first click, then the second one.
    static void doubleClick(QWidget* viewport, const QPoint& at)
    {
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    }

    static void selectResult(CreateLessonView& view, int row)
    {
        // Column 2 is clicked because column 0 holds the plus icon that adds and column 1 the term
        // whose double click adds, so this only selects the row.
        QTest::mouseClick(view.tblSearch->viewport(), Qt::LeftButton, {}, resultCell(view, row, 2));
    }

    // Shows only the exercises whose terms start with stem.
    static void search(CreateLessonView& view, const QString& stem)
    {
        // Setting the text alone would start the find-ahead timer; calling findAhead at once
        // replaces the results before the method returns.
        view.lEditSearchField->setText(stem);
        QMetaObject::invokeMethod(&view, "findAhead");
    }

    // The message boxes the fixture's tree has recorded, compared against strings built by
    // WizardTestTree::box and info.
    QStringList boxes() const { return mFixture.tree().boxes(); }

private slots:
    void initTestCase() { QVERIFY(mFixture.setUp()); }
    void cleanupTestCase() { mFixture.tearDown(); }

    void init()
    {
        // Every test starts from a reset fixture, so ids and boxes from earlier tests do not leak
        // in.
        QVERIFY(mFixture.reset());
        // Dropped in case a refusing test left its trigger behind, which would make every later
        // save fail.
        QVERIFY(runSql(mFixture, QStringLiteral("DROP TRIGGER IF EXISTS refuse_members")));
        // Cleared so tests can compare the exact list of tab refreshes their own actions caused.
        mFixture.host()->tabRefreshes.clear();
        // Resets the audio object's playMs property to 300, since one test changes it and stores a
        // call list.
        AuthoringTree::audioObject()->setProperty("playMs", 300);
    }

    void cleanup()
    {
        // A sound still playing is stopped so it cannot finish and change button states during the
        // next test.
        if (AuthoringTree::audio()->isPlaying())
            AuthoringTree::audio()->stop();
    }

    void aNewViewStartsAnEmptyLesson()
    {
        auto view = newView();
        QVERIFY(view);
        QCOMPARE(view->lEditLessonName->text(), QStringLiteral("New Lesson"));
        // The whole default name starts selected, so the first typed key replaces it.
        QCOMPARE(view->lEditLessonName->selectedText(), QStringLiteral("New Lesson"));
        QCOMPARE(view->tblList->rowCount(), 0);
        QVERIFY(!view->btnSave->isEnabled());
        QVERIFY(view->btnChange->isHidden());
        QVERIFY(view->btnClearLesson->isHidden());
        // isModified answers with an int, 0 for unchanged and 1 for changed.
        QCOMPARE(view->isModified(), 0);
        QCOMPARE(view->type(), QStringLiteral("Lesson"));
        QCOMPARE(ComboSteps::items(view->cmbLanguagesSearch),
                 (QStringList{"All Languages", kGerman, kFrench, "Add Language..."}));
        // Leaving an untouched lesson asks nothing.
        QCOMPARE(view->maybeSave(), 1);
        // No question box was shown.
        QVERIFY(boxes().isEmpty());
    }

    void germanTextsAreShipped()
    {
        // The German catalogue is installed only while the view is built: texts set then come out
        // German and stay so after the translator is removed.
        QTranslator german;
        QVERIFY(german.load(TestTree::distPath() + QStringLiteral("/Translations/Deutsch/create-Deutsch.qm")));
        QCoreApplication::installTranslator(&german);
        auto view = newView();
        QCoreApplication::removeTranslator(&german);
        QVERIFY(view);
        QCOMPARE(view->btnFindAll->text(), QStringLiteral("Alle anzeigen"));
        QCOMPARE(view->label->text(), QStringLiteral("Übungen finden:"));
        QCOMPARE(view->tblList->horizontalHeaderItem(CreateLessonView::ColTerm)->text(),
                 QStringLiteral("Lernbegriffe der Lektion"));
        QCOMPARE(view->lEditLessonName->text(), QStringLiteral("Neue Lektion"));
    }

    // The two menu routes use the entry's text as the row value, which is passed on to
    // chooseNextMenuEntry.
    void eachRouteAddsTheResult_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("plus icon") << "icon";
        QTest::newRow("double click on the term") << "double";
        QTest::newRow("context menu Add") << "Add";
        QTest::newRow("context menu Add All") << "Add All";
    }

    void eachRouteAddsTheResult()
    {
        QFETCH(QString, route);
        const QString stem = uniqueTerm(QStringLiteral("route"));
        // One French and one German exercise; their terms end in a and b after the same stem.
        const QString first = addExercise(mFixture, stem + QStringLiteral("a"), kFrench);
        const QString second = addExercise(mFixture, stem + QStringLiteral("b"), kGerman);
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        auto view = viewSearching(stem);
        QVERIFY(view);
        // Results are listed in term order, the French one first.
        QCOMPARE(resultIds(*view), (QStringList{first, second}));
        QSignalSpy modified(view.get(), SIGNAL(modified()));

        // The second result is used, so Add All shows itself by adding both rows while the other
        // routes add only this one.
        const int row = resultRowOf(*view, second);
        if (route == QLatin1String("icon")) {
            QTest::mouseClick(view->tblSearch->viewport(), Qt::LeftButton, {}, resultCell(*view, row, 0));
        } else if (route == QLatin1String("double")) {
            doubleClick(view->tblSearch->viewport(), resultCell(*view, row, 1));
        } else {
            // The row is selected first so the menu opens on a current result, then the right
            // click on the term opens it.
            selectResult(*view, row);
            QStringList enabled;
            // Queued before the right click, whose popup loop runs it.
            chooseNextMenuEntry(route, &enabled);
            QTest::mouseClick(view->tblSearch->viewport(), Qt::RightButton, {}, resultCell(*view, row, 1));
            // The menu offered exactly these enabled entries, in this order.
            QCOMPARE(enabled, (QStringList{"Play", "Add", "Add All"}));
        }

        // Add All adds every shown result in shown order, so in every route the last lesson row
        // holds the second exercise.
        const QStringList expected = route == QLatin1String("Add All") ? QStringList{first, second}
                                                                       : QStringList{second};
        QCOMPARE(view->lessonIds(), expected);
        const int last = view->tblList->rowCount() - 1;
        QCOMPARE(view->tblList->text(last, CreateLessonView::ColTerm), stem + QStringLiteral("b"));
        QCOMPARE(view->tblList->text(last, CreateLessonView::ColLanguage), kGerman);
        // The country reads France though the language is German, so the country column does not
        // follow the language.
        QCOMPARE(view->tblList->text(last, CreateLessonView::ColCountry), QStringLiteral("France"));
        QCOMPARE(view->tblList->text(last, CreateLessonView::ColMediaName), stem + QStringLiteral("b.wav"));
        QVERIFY(!view->tblList->pixmap(last, CreateLessonView::ColTerm).isNull());
        QVERIFY(!view->tblList->isCellEditable(last, CreateLessonView::ColTerm));
        // Every addition counts as a change, so closing asks.
        QCOMPARE(view->isModified(), 1);
        // At least one signal; an addition of several rows may emit more than once.
        QVERIFY(modified.count() >= 1);
        QVERIFY(view->btnSave->isEnabled());
    }

    void theSameExerciseCanBeAddedTwice()
    {
        const QString term = uniqueTerm(QStringLiteral("twice"));
        // One stored exercise clicked twice by its plus icon below; the lesson keeps both copies.
        const QString id = addExercise(mFixture, term, kFrench);
        auto view = viewSearching(term);
        QVERIFY(view);
        const int row = resultRowOf(*view, id);
        QVERIFY(row >= 0);
        for (int i = 0; i < 2; ++i)
            QTest::mouseClick(view->tblSearch->viewport(), Qt::LeftButton, {}, resultCell(*view, row, 0));
        QCOMPARE(view->lessonIds(), (QStringList{id, id}));
    }

    void minusIconRemovesTheRow_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("removed");
        // x values around the icon's edge: 14 still removes, 15 does not; a right click on the
        // icon never removes.
        QTest::newRow("on the icon") << 3 << int(Qt::LeftButton) << true;
        QTest::newRow("14 pixels in") << 14 << int(Qt::LeftButton) << true;
        QTest::newRow("15 pixels in") << 15 << int(Qt::LeftButton) << false;
        QTest::newRow("on the term's text") << 120 << int(Qt::LeftButton) << false;
        QTest::newRow("right button on the icon") << 3 << int(Qt::RightButton) << false;
    }

    void minusIconRemovesTheRow()
    {
        QFETCH(int, x);
        QFETCH(int, button);
        QFETCH(bool, removed);
        const QString stem = uniqueTerm(QStringLiteral("minus"));
        const QStringList ids{addExercise(mFixture, stem + QStringLiteral("a"), kFrench),
                              addExercise(mFixture, stem + QStringLiteral("b"), kFrench),
                              addExercise(mFixture, stem + QStringLiteral("c"), kFrench)};
        auto view = newView();
        QVERIFY(view);
        // An opened lesson starts with its three rows unchanged; the middle row is the one
        // clicked.
        QVERIFY(view->openSession(lessonOf(stem, ids).get()));
        QCOMPARE(view->lessonIds(), ids);
        QCOMPARE(view->isModified(), 0);

        // The button is kept as an int in the data table and cast back here.
        QTest::mouseClick(view->tblList->viewport(), Qt::MouseButton(button), {}, lessonCellAt(*view, 1, x));
        QCOMPARE(view->lessonIds(), removed ? (QStringList{ids.at(0), ids.at(2)}) : ids);
        QCOMPARE(view->isModified(), removed ? 1 : 0);
    }

    void addingTakesTheRecordsBeforeEventsRun_data()
    {
        QTest::addColumn<QString>("during");
        QTest::addColumn<int>("expected");
        // A find-ahead during Add All does not change what is added: all ten original results go
        // in. Aborting after three rows keeps those three.
        QTest::newRow("a find-ahead replaces the results") << "search" << 10;
        QTest::newRow("Abort after three rows") << "abort" << 3;
    }

    void addingTakesTheRecordsBeforeEventsRun()
    {
        QFETCH(QString, during);
        QFETCH(int, expected);
        const QString stem = uniqueTerm(QStringLiteral("bulk"));
        QStringList ids;
        for (int i = 0; i < 10; ++i)
            ids << addExercise(mFixture, stem + QStringLiteral("_%1").arg(i), kFrench, false);
        addExercise(mFixture, uniqueTerm(QStringLiteral("other")), kFrench, false);
        auto view = viewSearching(stem);
        QVERIFY(view);
        QCOMPARE(resultIds(*view).size(), 10);
        const QStringList shown = resultIds(*view);

        // Runs while the rows are added, as the events processed after each row would.
        QAbstractItemModel* lessonModel = view->tblList->model();
        // rowsInserted fires for each added row, so the lambda acts at the second or third row as
        // events processed between rows would.
        auto connection = connect(lessonModel, &QAbstractItemModel::rowsInserted, view.get(), [&] {
            const int rows = view->tblList->rowCount();
            if (during == QLatin1String("search") && rows == 2)
                search(*view, QStringLiteral("other"));
            if (during == QLatin1String("abort") && rows == 3) {
                // The Add All progress dialog is a child of the view while rows are being added.
                auto* progress = view->findChild<QProgressDialog*>();
                QVERIFY(progress);
                progress->cancel();
            }
        });
        chooseNextMenuEntry(QStringLiteral("Add All"));
        // The right click runs the menu and, through it, Add All before returning; the checks
        // below follow without waiting.
        QTest::mouseClick(view->tblSearch->viewport(), Qt::RightButton, {}, resultCell(*view, 0, 1));
        // Disconnected so later row insertions do not run the lambda again.
        disconnect(connection);

        // Compared against the results as shown before any mid-add search: the first ten or the
        // first three.
        QCOMPARE(view->lessonIds(), shown.mid(0, expected));
        QCOMPARE(view->isModified(), 1);
        // Retried, since the progress dialog may be removed only after control returns to the
        // event loop.
        QTRY_VERIFY(!view->findChild<QProgressDialog*>());
    }

    // While Add All adds rows the learner presses Save, New or Add: the view
    // takes none of them; the whole result is added, nothing is stored and
    // nothing is said saved, and a save afterwards stores every row.
    void actionsWhileAddingWait_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("Save button") << "button";
        QTest::newRow("save through the leave question") << "maybeSave";
        QTest::newRow("New") << "new";
        QTest::newRow("Add of a result") << "add";
        QTest::newRow("Add All again") << "addAll";
    }

    void actionsWhileAddingWait()
    {
        QFETCH(QString, action);
        const QString stem = uniqueTerm(QStringLiteral("during"));
        for (int i = 0; i < 10; ++i)
            addExercise(mFixture, stem + QStringLiteral("_%1").arg(i), kFrench, false);
        auto view = viewSearching(stem);
        QVERIFY(view);
        const QStringList shown = resultIds(*view);
        QCOMPARE(shown.size(), 10);
        // A lesson under way: one row added with its plus icon.
        QTest::mouseClick(view->tblSearch->viewport(), Qt::LeftButton, {}, resultCell(*view, 0, 0));
        // Expected rows: the first result, then all ten results from Add All, eleven in all.
        const QStringList expected = QStringList{shown.first()} + shown;

        bool acted = false;
        QAbstractItemModel* lessonModel = view->tblList->model();
        auto connection = connect(lessonModel, &QAbstractItemModel::rowsInserted, view.get(), [&] {
            // Acts once, when the fourth row is in, that is, while Add All is still adding rows.
            if (acted || view->tblList->rowCount() != 4)
                return;
            acted = true;
            // At the next turn of the window's events, as a click would come.
            QTimer::singleShot(0, view.get(), [&] {
                if (action == QLatin1String("button")) {
                    // A title answer is queued in case a save dialog opens; the checks below show
                    // the save was not taken.
                    acceptNextLessonDialog(stem);
                    QTest::mouseClick(view->btnSave, Qt::LeftButton);
                } else if (action == QLatin1String("maybeSave")) {
                    // Answer 0 is Yes to the save question that maybeSave asks.
                    mFixture.tree().answerBoxes({0});
                    acceptNextLessonDialog(stem);
                    view->maybeSave();
                } else if (action == QLatin1String("new")) {
                    // As the form's New does it, the lesson not kept.
                    mFixture.tree().answerBoxes({1});
                    // newSession runs only if maybeSave allows leaving.
                    if (view->maybeSave())
                        view->newSession();
                } else if (action == QLatin1String("add")) {
                    selectResult(*view, 0);
                    // Calls the slot by name, as the menu's Add would, with the first result
                    // selected.
                    QMetaObject::invokeMethod(view.get(), "slotAdd");
                } else {
                    QMetaObject::invokeMethod(view.get(), "slotAddAll");
                }
            });
        });
        chooseNextMenuEntry(QStringLiteral("Add All"));
        QTest::mouseClick(view->tblSearch->viewport(), Qt::RightButton, {}, resultCell(*view, 0, 1));
        disconnect(connection);
        QVERIFY(acted);

        // Only the Add All rows went in: the mid-add action added nothing and cleared nothing.
        QCOMPARE(view->lessonIds(), expected);
        QCOMPARE(view->isModified(), 1);
        // Nothing was stored under this title, and no save was reported.
        QVERIFY(lessonMembers(stem).isEmpty());
        QVERIFY(!boxes().contains(WizardTestTree::info(QStringLiteral("Lesson Saved."))));
        QTRY_VERIFY(!view->findChild<QProgressDialog*>());

        acceptNextLessonDialog(stem);
        // A save after Add All has ended stores all eleven rows in table order.
        QCOMPARE(view->saveSession(), 1);
        QCOMPARE(lessonMembers(stem), QList<QStringList>{expected});
    }

    void emptyLessonIsRefused()
    {
        const QString stem = uniqueTerm(QStringLiteral("empty"));
        const QString id = addExercise(mFixture, stem, kFrench);
        // A stored lesson with one member, so opening it gives one row and the question on
        // leaving.
        const QString lessonId = addLesson(stem, kFrench, {id});
        auto view = newView();
        QVERIFY(view);
        QVERIFY(view->openSession(storedLesson(lessonId).get()));
        // x 5 lies on the minus icon, removing the only row.
        QTest::mouseClick(view->tblList->viewport(), Qt::LeftButton, {}, lessonCellAt(*view, 0, 5));
        QCOMPARE(view->tblList->rowCount(), 0);

        // Closing asks to save the opened lesson; Yes meets the empty table.
        mFixture.tree().answerBoxes({0});
        // 0 stops leaving: the save was refused because the table is empty.
        QCOMPARE(view->maybeSave(), 0);
        QCOMPARE(boxes(),
                 (QStringList{WizardTestTree::box(MessageBoxHelper::Question, kSaveQuestion, {"Yes", "No", "Cancel"}),
                              WizardTestTree::info(kEmptyLesson)}));
        // The stored lesson keeps its one member.
        QCOMPARE(lessonMembers(stem), (QList<QStringList>{{id}}));
        // Exactly one tab refresh was recorded, the same entry the closing-question test sees.
        QCOMPARE(mFixture.host()->tabRefreshes, QList<int>{2});
    }

    void savedLessonKeepsTableOrderAndDuplicates()
    {
        const QString stem = uniqueTerm(QStringLiteral("order"));
        const QString a = addExercise(mFixture, stem + QStringLiteral("a"), kFrench);
        const QString b = addExercise(mFixture, stem + QStringLiteral("b"), kFrench);
        const QString c = addExercise(mFixture, stem + QStringLiteral("c"), kFrench);
        auto view = viewSearching(stem);
        QVERIFY(view);
        // Clicks in the order c, a, c, b; the stored lesson must keep both this order and the
        // repeated c.
        for (const QString& id : {c, a, c, b}) {
            QTest::mouseClick(view->tblSearch->viewport(), Qt::LeftButton, {},
                              resultCell(*view, resultRowOf(*view, id), 0));
        }
        // Upload count before the save; a successful save raises it by one.
        const int uploads = mFixture.host()->uploadCountUpdates;
        QSignalSpy notModified(view.get(), SIGNAL(notModified()));
        // The title dialog gets the stem, and lessonMembers looks lessons up by that title.
        acceptNextLessonDialog(stem);
        QCOMPARE(view->saveSession(), 1);
        QCOMPARE(boxes(), QStringList{WizardTestTree::info(QStringLiteral("Lesson Saved."))});
        QCOMPARE(lessonMembers(stem), (QList<QStringList>{{c, a, c, b}}));
        QCOMPARE(mFixture.host()->uploadCountUpdates, uploads + 1);
        // A new lesson follows.
        QCOMPARE(view->tblList->rowCount(), 0);
        QCOMPARE(view->lEditLessonName->text(), QStringLiteral("New Lesson"));
        QCOMPARE(view->isModified(), 0);
        QVERIFY(notModified.count() >= 1);
    }

    // The lesson is written off the window's thread: the window answers
    // meanwhile, but the view takes no action; a second save and a close
    // wait, and one lesson is stored.
    void actionsWhileTheLessonIsWrittenWait()
    {
        const QString stem = uniqueTerm(QStringLiteral("meanwhile"));
        const QString id = addExercise(mFixture, stem, kFrench);
        auto view = viewSearching(stem);
        QVERIFY(view);
        QTest::mouseClick(view->tblSearch->viewport(), Qt::LeftButton, {}, resultCell(*view, 0, 0));
        bool acted = false;
        bool enabled = true;
        int second = -1;
        int closing = -1;
        // afterwards runs once OK has returned, while the lesson is still being written: it
        // records whether the view is enabled, what a second save answers and whether the view may
        // close.
        acceptNextLessonDialog(stem, [&] {
            acted = true;
            enabled = view->isEnabled();
            second = view->saveSession();
            closing = view->canClose();
        });
        // saveSession keeps the event loop running until the write ends, so afterwards has already
        // run when it returns 1.
        QCOMPARE(view->saveSession(), 1);
        QVERIFY(acted);
        // The view is disabled while the write is under way.
        QVERIFY(!enabled);
        // A second save and a close request are both turned down with 0 during the write.
        QCOMPARE(second, 0);
        QCOMPARE(closing, 0);
        // The view is enabled again once the write has ended.
        QVERIFY(view->isEnabled());
        QCOMPARE(lessonMembers(stem), (QList<QStringList>{{id}}));
        QCOMPARE(boxes(), QStringList{WizardTestTree::info(QStringLiteral("Lesson Saved."))});
    }

    void saveCancelledOrRefusedKeepsTheRows_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("dialog cancelled") << false;
        QTest::newRow("store refuses") << true;
    }

    void saveCancelledOrRefusedKeepsTheRows()
    {
        QFETCH(bool, refused);
        const QString stem = uniqueTerm(QStringLiteral("keep"));
        const QString id = addExercise(mFixture, stem, kFrench);
        auto view = viewSearching(stem);
        QVERIFY(view);
        QTest::mouseClick(view->tblSearch->viewport(), Qt::LeftButton, {}, resultCell(*view, 0, 0));
        if (refused) {
            // The trigger aborts every insert into the members table, so storing any lesson member
            // fails.
            QVERIFY(runSql(mFixture, QStringLiteral("CREATE TRIGGER refuse_members BEFORE INSERT ON crlt "
                                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
            acceptNextLessonDialog(stem);
        } else {
            // Rejecting the title dialog stops the save before anything is written.
            rejectNextDialog();
        }
        // Both a cancelled and a refused save return 0 and leave the rows and the changed state as
        // they were.
        QCOMPARE(view->saveSession(), 0);
        QCOMPARE(view->lessonIds(), QStringList{id});
        QCOMPARE(view->isModified(), 1);
        // Only a refused save shows a box; a cancelled dialog shows none.
        QCOMPARE(boxes(),
                 refused
                     ? QStringList{WizardTestTree::info(QStringLiteral("Unknown error.  Lesson could not be saved."))}
                     : QStringList{});
        QVERIFY(lessonMembers(stem).isEmpty());
    }

    // The failure comes in the interface language from the shared store library.
    void refusedSaveSaysSoInGerman()
    {
        const QString stem = uniqueTerm(QStringLiteral("deutsch"));
        const QString id = addExercise(mFixture, stem, kFrench);
        auto view = viewSearching(stem);
        QVERIFY(view);
        QTest::mouseClick(view->tblSearch->viewport(), Qt::LeftButton, {}, resultCell(*view, 0, 0));
        QCOMPARE(view->lessonIds(), QStringList{id});
        QVERIFY(runSql(mFixture, QStringLiteral("CREATE TRIGGER refuse_members BEFORE INSERT ON crlt "
                                                "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        QTranslator german;
        // The store library's German catalogue is installed only around the save, since that
        // library produces the failure text.
        QVERIFY(german.load(TestTree::distPath() + QStringLiteral("/Translations/Deutsch/store-Deutsch.qm")));
        QCoreApplication::installTranslator(&german);
        acceptNextLessonDialog(stem);
        const int result = view->saveSession();
        QCoreApplication::removeTranslator(&german);
        QCOMPARE(result, 0);
        QCOMPARE(boxes(), QStringList{WizardTestTree::info(
                              QStringLiteral("Unbekannter Fehler.  Die Lektion konnte nicht gespeichert werden."))});
        QVERIFY(lessonMembers(stem).isEmpty());
    }

    void savingAnOpenedLessonStoresAnother()
    {
        const QString stem = uniqueTerm(QStringLiteral("again"));
        const QString a = addExercise(mFixture, stem + QStringLiteral("a"), kFrench);
        const QString b = addExercise(mFixture, stem + QStringLiteral("b"), kFrench);
        const QString lessonId = addLesson(stem, kFrench, {a, b});
        auto view = newView();
        QVERIFY(view);
        {
            // The view keeps its own copy: the caller deletes the object at once.
            std::unique_ptr<QObject> lesson = storedLesson(lessonId);
            QVERIFY(view->openSession(lesson.get()));
        }
        QCOMPARE(view->lEditLessonName->text(), stem);
        QVERIFY(view->lessonShown());
        // refreshData keeps the rows of an opened lesson.
        view->refreshData();
        QCOMPARE(view->lessonIds(), (QStringList{a, b}));
        search(*view, stem);
        // Adds a once more, making the table a, b, a.
        QTest::mouseClick(view->tblSearch->viewport(), Qt::LeftButton, {}, resultCell(*view, resultRowOf(*view, a), 0));
        acceptNextLessonDialog(stem);
        QCOMPARE(view->saveSession(), 1);
        // The save stores a second lesson under the same title; the first stays as it was.
        QCOMPARE(lessonMembers(stem), (QList<QStringList>{{a, b}, {a, b, a}}));
    }

    void closingAsksAboutChanges_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("result");
        // answer indexes Yes, No, Cancel; -1 is the box closed without an answer. No allows
        // closing (1); Cancel and closing the box stop it (0).
        QTest::newRow("No") << 1 << 1;
        QTest::newRow("Cancel") << 2 << 0;
        QTest::newRow("closed") << -1 << 0;
    }

    void closingAsksAboutChanges()
    {
        QFETCH(int, answer);
        QFETCH(int, result);
        const QString stem = uniqueTerm(QStringLiteral("ask"));
        const QString id = addExercise(mFixture, stem, kFrench);
        auto view = viewSearching(stem);
        QVERIFY(view);
        // A double click on the term adds the row, marking the lesson changed.
        doubleClick(view->tblSearch->viewport(), resultCell(*view, 0, 1));
        // Leaving the tab keeps the lesson without asking.
        QCOMPARE(view->customLeave(), 1);
        QVERIFY(boxes().isEmpty());

        mFixture.tree().answerBoxes({answer});
        // canClose asks the save question and returns the answer's effect.
        QCOMPARE(view->canClose(), result);
        QCOMPARE(boxes(),
                 QStringList{WizardTestTree::box(MessageBoxHelper::Question, kSaveQuestion, {"Yes", "No", "Cancel"})});
        // The rows stay whatever the answer, since no answer here saves or clears them.
        QCOMPARE(view->lessonIds(), QStringList{id});
        QCOMPARE(mFixture.host()->tabRefreshes, QList<int>{2});
    }

    void vanishedExercisesLeaveOnEntering()
    {
        const QString stem = uniqueTerm(QStringLiteral("gone"));
        QStringList ids;
        // Four exercises without sound files, opened as a lesson in this order.
        for (const char* suffix : {"a", "b", "c", "d"})
            ids << addExercise(mFixture, stem + QLatin1String(suffix), kFrench, false);
        auto view = newView();
        QVERIFY(view);
        QVERIFY(view->openSession(lessonOf(stem, ids).get()));
        // Adding one twice: both copies go with it.
        search(*view, stem);
        QTest::mouseClick(view->tblSearch->viewport(), Qt::LeftButton, {},
                          resultCell(*view, resultRowOf(*view, ids.at(2)), 0));
        // The third exercise is added again at the end, giving two copies.
        QCOMPARE(view->lessonIds(), (QStringList{ids.at(0), ids.at(1), ids.at(2), ids.at(3), ids.at(2)}));

        // Removing b and c from the store: customRefresh then drops every row of a removed
        // exercise, both copies of c included.
        QVERIFY(AuthoringTree::store()->remove(QStringLiteral("Exercise"), {ids.at(1), ids.at(2)}));
        view->customRefresh();
        QCOMPARE(view->lessonIds(), (QStringList{ids.at(0), ids.at(3)}));
        QVERIFY(view->lessonShown());

        // Removing the rest empties the table, and the view goes back to a new lesson.
        QVERIFY(AuthoringTree::store()->remove(QStringLiteral("Exercise"), {ids.at(0), ids.at(3)}));
        view->customRefresh();
        QCOMPARE(view->tblList->rowCount(), 0);
        QVERIFY(!view->lessonShown());
        QCOMPARE(view->lEditLessonName->text(), QStringLiteral("New Lesson"));
    }

    void findAheadSearchesAfterTheLastKey()
    {
        const QString stem = uniqueTerm(QStringLiteral("fa"));
        const QString hit = addExercise(mFixture, stem + QStringLiteral("xyz"), kFrench, false);
        addExercise(mFixture, stem + QStringLiteral("xq"), kFrench, false);
        auto view = newView();
        QVERIFY(view);
        // Setting the text without calling findAhead starts the timer; the results come only after
        // it fires.
        view->lEditSearchField->setText(stem);
        QTRY_COMPARE(resultIds(*view).size(), 2);
        const QAbstractItemModel* before = view->tblSearch->model();
        auto* timer = view->findChild<QTimer*>(QStringLiteral("findAheadTimer"));
        QVERIFY(timer);
        // Each key restarts the timer with the find-ahead interval, and the results stay unchanged
        // until it fires.
        for (const char* key : {"x", "y", "z"}) {
            QTest::keyClicks(view->lEditSearchField, QLatin1String(key));
            QVERIFY(timer->isActive());
            QCOMPARE(timer->interval(), CreateLessonView::kFindAheadMs);
            QCOMPARE(view->tblSearch->model(), before);
        }
        // After the last key the search runs once; only the term ending in xyz starts with the
        // typed text.
        QTRY_COMPARE(resultIds(*view), QStringList{hit});
        QVERIFY(!timer->isActive());

        // "Show All" empties the field and searches at once.
        QTest::mouseClick(view->btnFindAll, Qt::LeftButton);
        QVERIFY(view->lEditSearchField->text().isEmpty());
        QVERIFY(!timer->isActive());
        // Show All lists every stored exercise, which in this run is more than the two here.
        QVERIFY(resultIds(*view).size() > 2);
    }

    void languageFilterNarrowsTheResults_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("terms");
        QTest::newRow("All Languages") << "All Languages" << QStringList{"a", "b"};
        QTest::newRow("French") << kFrench << QStringList{"a"};
        QTest::newRow("German") << kGerman << QStringList{"b"};
    }

    void languageFilterNarrowsTheResults()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, terms);
        const QString stem = uniqueTerm(QStringLiteral("lang"));
        addExercise(mFixture, stem + QStringLiteral("a"), kFrench, false);
        addExercise(mFixture, stem + QStringLiteral("b"), kGerman, false);
        auto view = viewSearching(stem);
        QVERIFY(view);
        // German is chosen first so the second call is a real change for All Languages; for the
        // German row the first call already applied it and the second changes nothing.
        view->cmbLanguagesSearch->setCurrentIndex(view->cmbLanguagesSearch->findText(kGerman));
        view->cmbLanguagesSearch->setCurrentIndex(view->cmbLanguagesSearch->findText(language));
        QStringList shown;
        for (int row = 0; row < view->tblSearch->model()->rowCount(); ++row)
            shown << view->queryTable()->rowData(row).value("Term").mid(stem.size());
        QCOMPARE(shown, terms);
        // The choice is the authoring language of this user from now on.
        const QString stored = QSettings().value("users/maria/CreateLanguage").toString();
        QCOMPARE(stored,
                 language == QLatin1String("All Languages") ? QString() : ComboSteps::languages()->idOf(language));
    }

    void signInAgainKeepsOrResetsTheRows_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("kept");
        // Signing in again as the same user stands in for a change of interface language.
        QTest::newRow("same user (interface language changed)") << AuthoringTree::userName() << true;
        QTest::newRow("another user") << "jonas" << false;
    }

    void signInAgainKeepsOrResetsTheRows()
    {
        QFETCH(QString, user);
        QFETCH(bool, kept);
        const QString stem = uniqueTerm(QStringLiteral("keep"));
        const QString id = addExercise(mFixture, stem, kFrench, false);
        auto view = viewSearching(stem);
        QVERIFY(view);
        QTest::mouseClick(view->tblSearch->viewport(), Qt::LeftButton, {}, resultCell(*view, 0, 0));
        view->lEditLessonName->setText(stem);
        if (user != AuthoringTree::userName())
            QVERIFY(SignedInUser::signIn(user, {kGerman}));
        // The refresh sequence that follows a sign-in; rows and name are kept only for the same
        // user.
        view->retranslateView();
        view->refreshData();
        view->updateViewLists();
        QCOMPARE(view->lessonIds(), kept ? QStringList{id} : QStringList{});
        QCOMPARE(view->isModified(), kept ? 1 : 0);
        QCOMPARE(view->lEditLessonName->text(), kept ? stem : QStringLiteral("New Lesson"));
    }

    void playButtonFollowsTheSoundFile_data()
    {
        QTest::addColumn<bool>("withSound");
        QTest::addColumn<bool>("playable");
        QTest::newRow("sound file present") << true << true;
        QTest::newRow("sound file missing") << false << false;
    }

    void playButtonFollowsTheSoundFile()
    {
        QFETCH(bool, withSound);
        QFETCH(bool, playable);
        const QString term = uniqueTerm(QStringLiteral("play"));
        addExercise(mFixture, term, kFrench, withSound);
        auto view = viewSearching(term);
        QVERIFY(view);
        selectResult(*view, 0);
        // Play is enabled only when the selected result's sound file exists.
        QCOMPARE(view->btnPlay->isEnabled(), playable);
        if (!playable)
            return;
        QTest::mouseClick(view->btnPlay, Qt::LeftButton);
        // Playing disables Play and enables Stop; with playMs at 300 the sound ends by itself, and
        // the retry waits for that.
        QVERIFY(AuthoringTree::audio()->isPlaying());
        QVERIFY(view->btnStop->isEnabled());
        QVERIFY(!view->btnPlay->isEnabled());
        QTRY_VERIFY(!view->btnStop->isEnabled());
        QVERIFY(view->btnPlay->isEnabled());
    }

    void noSoundNameIsReported()
    {
        const QString term = uniqueTerm(QStringLiteral("silent"));
        QVERIFY(!addExercise(mFixture, term, kFrench).isEmpty());
        auto view = viewSearching(term);
        QVERIFY(view);
        QTest::mouseClick(view->tblSearch->viewport(), Qt::LeftButton, {}, resultCell(*view, 0, 0));
        // A row whose sound has no file name.
        view->tblList->setText(0, CreateLessonView::ColMediaName, QString());
        view->tblList->selectRow(0);
        // Buttons are refreshed by slot name for the edited row, then playSound reports the
        // missing name.
        QMetaObject::invokeMethod(view.get(), "refreshButtons");
        QMetaObject::invokeMethod(view.get(), "playSound");
        QCOMPARE(boxes(),
                 QStringList{WizardTestTree::info(QStringLiteral("No sound has been recorded for this Exercise."))});
    }

    void doubleClickOnALessonRowPlaysItAfterTheOneBefore()
    {
        const QString stem = uniqueTerm(QStringLiteral("dbl"));
        addExercise(mFixture, stem + QStringLiteral("a"), kFrench);
        addExercise(mFixture, stem + QStringLiteral("b"), kFrench);
        AuthoringTree::audioObject()->setProperty("playMs", -1);
        // calls is emptied so the list read afterwards holds only this test's audio calls.
        AuthoringTree::audioObject()->setProperty("calls", QStringList());
        auto view = viewSearching(stem);
        QVERIFY(view);
        for (int row = 0; row < 2; ++row)
            QTest::mouseClick(view->tblSearch->viewport(), Qt::LeftButton, {}, resultCell(*view, row, 0));
        for (int row = 0; row < 2; ++row)
            QTest::mouseDClick(view->tblList->viewport(), Qt::LeftButton, {}, lessonCellAt(*view, row, 60));
        const QStringList calls = AuthoringTree::audioObject()->property("calls").toStringList();
        // Sounds are played in row order, each from the Content folder.
        QCOMPARE(calls.filter(QStringLiteral("play ")),
                 (QStringList{"play Content/" + stem + "a.wav", "play Content/" + stem + "b.wav"}));
        // A stop comes after the first play, so starting the second sound stopped the first.
        QVERIFY(calls.indexOf(QStringLiteral("stop")) > calls.indexOf("play Content/" + stem + "a.wav"));
        QVERIFY(AuthoringTree::audio()->isPlaying());
        // Leaving the tab stops the sound.
        QCOMPARE(view->customLeave(), 1);
        QVERIFY(!AuthoringTree::audio()->isPlaying());
    }
};

// QTEST_MAIN creates the application and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestLessonEditor)
#include "tst_lessoneditor.moc"
