// The library tab on a real temporary store with the scripted sound plug-in.

#include "IDbManager.h"
#include "IForm.h"
#include "IResource.h"
#include "IStudyResource.h"
#include "IUserResource.h"
#include "LanguageComboHelper.h"
#include "LessonRecords.h"
#include "MessageBoxHelper.h"
#include "PluginLocator.h"
#include "ProgressWatch.h"
#include "QueryTableFixture.h"
#include "ScreenTexts.h"
#include "SignedInUser.h"
#include "StoredExercises.h"
#include "TestDatabase.h"
#include "TestHost.h"
#include "WizardDriver.h"
#include "WizardTestTree.h"
#include "WorkProgress.h"
#include "ZoDbConnection.h"
#include "ZoListView.h"
#include "ZoTableView.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QTreeWidget>

#include <memory>

namespace {

using Record = QHash<QString, QString>;

// Searches the tab ran, counted from its "[Exercise]" trace lines.
int gSearches = 0;
// The handler that was installed before countSearches. Every message is still passed on to it, so
// the test's own output stays as it was.
QtMessageHandler gPreviousHandler = nullptr;

// Counts each message that starts with "[Exercise]" in gSearches, then forwards the message
// unchanged. openForm sets gSearches back to 0, so a test counts only the searches its own actions
// caused.
void countSearches(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("[Exercise]")))
        ++gSearches;
    if (gPreviousHandler)
        gPreviousHandler(type, context, message);
}

} // namespace

// QtTest runs initTestCase once, then init, one test and cleanup for each test slot. The tests
// drive the form through its slots by name with QMetaObject::invokeMethod, and through its widgets
// looked up by object name under the form's page.
class BookshelfTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once for the whole run: the temporary tree, the database file and the plug-ins loaded
    // here are shared by every test.
    void initTestCase();
    // Runs before every test and leaves an empty store, an empty study list and a learner signed
    // in with French and Spanish.
    void init();
    // Runs after every test, including failed ones, so nothing a test installed carries over to
    // the next.
    void cleanup();

    void typeAheadRunsOneSearchPerBurst();
    void returnSearchesAtOnce();
    void showAllKeepsTheFilter();
    void filterItemsAndStoredLanguage();
    void refilledFilterNeverKeepsAStaleLanguage();
    void nextLearnerStartsOnAllLanguages();
    void deletingWithALessonMember();
    void refusedDeletionNamesLessonsOnlyWhenTheyAreTheCause();
    void deletingALesson();
    void deleteQuestionShowsTheTermAsPlainText();
    void deletingSomeHeldByLessons_data();
    void deletingSomeHeldByLessons();
    void abortedDeletionKeepsTheStudyListInStep_data();
    void abortedDeletionKeepsTheStudyListInStep();
    void deletionRacingALessonWriteIsRefused();
    void languageSwitchKeepsTheSelection_data();
    void languageSwitchKeepsTheSelection();
    void studyListNamesFollowTheLanguage();
    void lessonAddsInItsOwnOrder();
    void lessonWithoutMembersAddsNothing();
    void addAllAndDuplicates();
    void minusIconZones_data();
    void minusIconZones();
    void minusIconRemovesTheClickedRow();
    void playAndStopButtonStates();
    void missingSoundKeepsPlayDisabled();
    void lessonsHideAddAll();
    void changesOfOtherWritersShownOnEntry();
    void downloadBehindTheTablesBack();
    void sameUserKeepsStudyListNewUserResets();
    void welcomeDialogOnSecondEntryOnly();
    void clearStudylistEmptiesBoth();
    void studyListDoubleClick_data();
    void studyListDoubleClick();
    void exerciseMenuFollowsTheButtons();
    void germanKeepsTheFilter();
    void abortedRunsKeepWhatWasDone();
    void actionsWhileAddingWait();
    void closingStopsTheAdding_data();
    void closingStopsTheAdding();
    void addLanguageThroughTheWizard();
    void cancelledWizardKeepsTheFilter();
    void fontsFollowTheHost();
    void helpOpensOneWindow();
    void textsOnScreen_data();
    void textsOnScreen();
    void longLessonAddsWithProgress();
    void firstListingWaitsForNoRead_data();
    void lessonRecordMembers_data();
    void lessonRecordMembers();
    void firstListingWaitsForNoRead();

private:
    // The form's widget. It is valid only between createForm and closeForm, so child() must not be
    // called before a form exists.
    QWidget* page() const { return mForm->widget(); }
    template <class T>
    T* child(const char* name) const
    {
        // A missing widget stops the whole run with qFatal instead of failing one test, because
        // every later use would dereference a null pointer.
        T* widget = page()->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    // Returns the stored exercise's id, or an empty string when the sound file cannot be written.
    QString addExercise(const QString& term, const QString& language, bool withSound = true);
    void signIn(const QString& name, const QStringList& languages);
    // The form as the shell makes it, before its first refreshData.
    void createForm();
    void openForm();
    void closeForm();
    // Item 0 of the result tree is the exercise node and item 1 the lesson node, and their texts
    // carry the counts, e.g. "Exercises (3)".
    QString treeText(int item) const { return child<QTreeWidget>("trWidgetResults")->topLevelItem(item)->text(0); }
    void selectRows(const char* table, const QList<int>& rows);
    void selectLessons(bool lessons);
    void chooseFilter(int index);
    // Reads the study resource and not the table; studyTableInStep compares the two.
    QStringList studyIds() const { return mStudy->ids(); }
    QStringList boxes() const { return mTree->boxes(); }
    void answerBoxes(const QString& answers);
    void clickStudyRow(int row, int x);
    int exerciseRowOf(const QString& term) const;
    bool runSql(const QString& statement);
    // Cancels the wizard the filter opens next.
    void rejectNextWizard(bool* rejected);
    // A lesson "Lang" of many new stored exercises, the first repeated at
    // the end; its members.
    QStringList addLongLesson(int many);
    // The terms stored, sorted.
    QStringList storedTerms() const;
    // Every exercise of the result table on the study list, in its order.
    void addEveryResultToStudyList();
    // The study table shows the study list row for row.
    bool studyTableInStep() const;
    // Changes the interface language as the main window does: these files of
    // the German translations installed (none: English), then the tab's texts,
    // lists and data.
    void switchLanguage(const QStringList& germanFiles);

    // Owns the temporary program tree with its database, plug-ins, scripted network answers and
    // message-box log.
    std::unique_ptr<WizardTestTree> mTree;
    IDbManager* mStore = nullptr;
    IStudyResource* mStudy = nullptr;
    IUserResource* mUsers = nullptr;
    IResource* mLanguages = nullptr;
    // The scripted sound plug-in. Its "playMs" property sets how long a play lasts, and its
    // "calls" property lists the calls it received, e.g. "play Content/beta.wav" or "stop".
    QObject* mAudio = nullptr;
    std::unique_ptr<TestHost> mHost;
    // The form's plug-in object as PluginLocator gives it. closeForm deletes it, so the next
    // PluginLocator::instance makes a fresh form.
    QObject* mRoot = nullptr;
    IForm* mForm = nullptr;
    // Translators installed by switchLanguage. They must stay alive while installed, so cleanup
    // removes each one from the application before destroying it.
    std::vector<std::unique_ptr<QTranslator>> mTranslators;
};

// Creates the database file before the signed-in store is obtained, so the store opens that file.
// The Managers ZoAudio plug-in is removed and the one from Managers/ZoAudio.so is added in its
// place before the audio instance is loaded.
void BookshelfTest::initTestCase()
{
    mTree = std::make_unique<WizardTestTree>();
    QVERIFY(mTree->isValid());
    TestTree& tree = mTree->tree();
    QVERIFY(TestDatabase::createFile(tree.filePath(QStringLiteral("vireda.db"))));
    QVERIFY(tree.removePlugin(QStringLiteral("Managers"), QStringLiteral("ZoAudio.so")));
    QVERIFY(tree.addPlugin(QStringLiteral("Managers/ZoAudio.so"), QStringLiteral("Managers")));
    mStore = SignedInUser::store();
    QVERIFY(mStore);
    mStudy = PluginLocator::load<IStudyResource>(QStringLiteral("plugins_dll/Resources/ZoStudyResource.dll"));
    mUsers = PluginLocator::load<IUserResource>(QStringLiteral("plugins_dll/Resources/ZoUserResource.dll"));
    mLanguages = PluginLocator::load<IResource>(QStringLiteral("plugins_dll/Resources/ZoLanguageResource.dll"));
    mAudio = PluginLocator::instance(QStringLiteral("plugins_dll/Managers/ZoAudio.dll"));
    QVERIFY(mStudy && mUsers && mLanguages && mAudio);
    // Only the scripted plug-in has a "calls" property, so this check fails if the loaded audio
    // object is any other.
    QVERIFY(mAudio->property("calls").isValid());
    // The searches are counted from the tab's debug lines.
    QLoggingCategory::setFilterRules(QStringLiteral("vireda.library.debug=true"));
    // qInstallMessageHandler returns the handler it replaces; countSearches chains to it.
    gPreviousHandler = qInstallMessageHandler(countSearches);
}

// Lessons are removed before exercises because the store refuses to delete an exercise a lesson
// still holds, as the deletion tests show. The searches use an empty Title or Term criterion to
// list every record.
void BookshelfTest::init()
{
    // Every test starts from an empty store and study list.
    const auto lessons = mStore->search(QStringLiteral("Lesson"), {{QStringLiteral("Title"), QString()}});
    QStringList ids;
    for (const Record& lesson : lessons)
        ids << lesson.value(QStringLiteral("Id"));
    if (!ids.isEmpty())
        QVERIFY(mStore->remove(QStringLiteral("Lesson"), ids));
    ids.clear();
    for (const Record& exercise : mStore->search(QStringLiteral("Exercise"), {{QStringLiteral("Term"), QString()}}))
        ids << exercise.value(QStringLiteral("Id"));
    if (!ids.isEmpty())
        QVERIFY(mStore->remove(QStringLiteral("Exercise"), ids));
    // The changed flag is cleared as well, so customRefresh later sees only the changes a test
    // makes itself.
    mStudy->clearList();
    mStudy->setChanged(false);
    // Drops every per-user setting, such as "users/learner/LibraryLanguage" and
    // "users/learner/LibrarySplash", so each learner starts without a stored filter or welcome
    // state.
    QSettings().remove(QStringLiteral("users"));
    QVERIFY(mTree->scriptNet({}));
    // With the log gone, boxes() reports only the message boxes of this test.
    QFile::remove(mTree->boxLogPath());
    // No answers are queued for message boxes until a test calls answerBoxes.
    answerBoxes(QString());
    // Plays last 300 ms by default. Tests set 150 to see a play end on its own, and -1 when the
    // play must go on until Stop is pressed.
    mAudio->setProperty("playMs", 300);
    // Two languages give the filter four items: "All Languages", "French", "Spanish" and "Add
    // Language...". The tests pick them by index 0 to 3.
    signIn(QStringLiteral("learner"), {QStringLiteral("French"), QStringLiteral("Spanish")});
}

// The translators are removed first, so the next test starts with English texts. The trigger is
// dropped with IF EXISTS because only one test creates it.
void BookshelfTest::cleanup()
{
    for (auto& translator : mTranslators)
        QCoreApplication::removeTranslator(translator.get());
    mTranslators.clear();
    closeForm();
    QVERIFY(runSql(QStringLiteral("DROP TRIGGER IF EXISTS keep_one")));
}

// A file "<term>.wav" that starts with "RIFF" is written under Content, so the tab finds a sound
// for the exercise. With withSound false no file is written, and Play stays disabled for that row.
QString BookshelfTest::addExercise(const QString& term, const QString& language, bool withSound)
{
    const QString file = term + QStringLiteral(".wav");
    if (withSound) {
        QFile sound(mTree->tree().filePath(QStringLiteral("Content/") + file));
        if (!sound.open(QIODevice::WriteOnly))
            return QString();
        sound.write("RIFF");
    }
    return QueryTableFixture::addExercise(mStore, {{QStringLiteral("Term"), term},
                                                   {QStringLiteral("Language"), language},
                                                   {QStringLiteral("MediaPath"), QStringLiteral("Content")},
                                                   {QStringLiteral("MediaName"), file},
                                                   {QStringLiteral("Country"), QStringLiteral("France")},
                                                   {QStringLiteral("Voice"), QStringLiteral("tester")}});
}

// On failure QVERIFY returns only from this helper, so the calling test goes on running.
void BookshelfTest::signIn(const QString& name, const QStringList& languages)
{
    QVERIFY(SignedInUser::signIn(name, languages));
}

// Follows the shell's order: the main window is set before init, then texts and lists are filled.
// refreshData is left to the caller, so firstListingWaitsForNoRead can fill the search field
// before the first listing.
void BookshelfTest::createForm()
{
    // Closing first makes PluginLocator::instance give a new form instead of the one still open.
    closeForm();
    mHost = std::make_unique<TestHost>();
    mRoot = PluginLocator::instance(QStringLiteral("plugins_dll/Forms/Bookshelf.dll"));
    mForm = qobject_cast<IForm*>(mRoot);
    QVERIFY(mForm);
    mForm->setMainWindow(mHost.get());
    mHost->setCentralWidget(mForm->widget());
    mForm->init();
    mForm->retranslateView();
    mForm->updateViewLists();
}

// Opens a form whose first listing is complete, with the host at a fixed 1000 by 700 size.
void BookshelfTest::openForm()
{
    // The rows a job's write left to be read again are held before the tab lists them.
    QObject* store = PluginLocator::instance(QStringLiteral("plugins_dll/Managers/Storekeeper.dll"));
    // The store must have finished its background read of exercise rows, otherwise the first
    // listing would show the loading placeholder instead of counts.
    QVERIFY(store);
    QTRY_VERIFY_WITH_TIMEOUT(!store->property("exerciseRowsLoading").toBool(), 10000);
    createForm();
    QVERIFY(mForm);
    mForm->refreshData();
    // The fixed size keeps pixel positions, such as the minus-icon zones of the study list, the
    // same in every run.
    mHost->resize(1000, 700);
    mHost->show();
    QVERIFY(QTest::qWaitForWindowExposed(mHost.get()));
    // Set back to 0 so the searches of the opening listing are not counted.
    gSearches = 0;
}

// Safe to call when no form exists: only the pointers are reset and the host is destroyed.
void BookshelfTest::closeForm()
{
    if (mHost && mRoot) {
        // The next instance() makes a new form, as after a sign-out.
        mHost->takeCentralWidget();
        // The widget was taken back from the host first, so the host no longer holds it when the
        // plug-in object is deleted.
        delete mRoot;
    }
    mRoot = nullptr;
    mForm = nullptr;
    // The host is rebuilt by each createForm.
    mHost.reset();
}

// Each row is selected through its column-1 index with the Rows flag, so the whole row is
// selected. Clearing first makes the selection exactly the given rows; an empty list leaves
// nothing selected.
void BookshelfTest::selectRows(const char* table, const QList<int>& rows)
{
    auto* view = child<QTableView>(table);
    view->clearSelection();
    for (int row : rows)
        view->selectionModel()->select(view->model()->index(row, 1),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// The form switches between its exercise and lesson tables by the tree's current item: item 1
// shows lessons, item 0 exercises.
void BookshelfTest::selectLessons(bool lessons)
{
    auto* tree = child<QTreeWidget>("trWidgetResults");
    tree->setCurrentItem(tree->topLevelItem(lessons ? 1 : 0));
}

// QComboBox::setCurrentIndex does not emit activated, so the signal is emitted by hand to run the
// form's reaction to a choice by the user.
void BookshelfTest::chooseFilter(int index)
{
    auto* filter = child<QComboBox>("cmbLanguages");
    filter->setCurrentIndex(index);
    emit filter->activated(index);
}

// Turns e.g. "0,1" into [0, 1]; each number answers the next message box in turn with that button.
// With the buttons {"Yes", "Cancel"}, 0 is Yes and 1 is Cancel; an empty string queues nothing.
void BookshelfTest::answerBoxes(const QString& answers)
{
    QList<int> list;
    for (const QString& answer : answers.split(QLatin1Char(','), Qt::SkipEmptyParts))
        list << answer.toInt();
    mTree->answerBoxes(list);
}

// x is in viewport pixels from the row's left edge, and y is the middle of the row. The minus-icon
// zone tests depend on this.
void BookshelfTest::clickStudyRow(int row, int x)
{
    auto* table = child<ZoListView>("tblStudyList");
    const int y = table->rowViewportPosition(row) + table->rowHeight(row) / 2;
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
}

bool BookshelfTest::runSql(const QString& statement)
{
    return TestDatabase::execFile(mTree->tree().filePath(QStringLiteral("vireda.db")), statement);
}

// A zero-time single shot runs once the event loop turns, i.e. inside the wizard's own modal loop.
// If no modal dialog is up at that moment nothing happens and *rejected stays false, so the
// caller's QTRY_VERIFY fails after its timeout.
void BookshelfTest::rejectNextWizard(bool* rejected)
{
    QTimer::singleShot(0, this, [rejected] {
        if (auto* wizard = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            wizard->reject();
            *rejected = true;
        }
    });
}

// Column 1 of the exercise table holds the term and column 0 the id. Returns -1 when no row shows
// the term.
int BookshelfTest::exerciseRowOf(const QString& term) const
{
    QAbstractItemModel* model = child<QTableView>("tblExercise")->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 1).data().toString() == term)
            return row;
    }
    return -1;
}

// ---- search -----------------------------------------------------------------------

void BookshelfTest::typeAheadRunsOneSearchPerBurst()
{
    // "abc" is contained only in "abcde", so the typed search narrows the list from 3 to 1.
    addExercise(QStringLiteral("abcde"), QStringLiteral("French"));
    addExercise(QStringLiteral("abx"), QStringLiteral("French"));
    addExercise(QStringLiteral("other"), QStringLiteral("Spanish"));
    openForm();
    QCOMPARE(treeText(0), QStringLiteral("Exercises (3)"));

    auto* field = child<QLineEdit>("lEditSearchField");
    field->setFocus();
    // Three key presses start no search while typing. The search waits for the find-ahead timer,
    // and QTRY_COMPARE polls until it has fired.
    QTest::keyClicks(field, QStringLiteral("abc"));
    // Nothing searched while typing.
    QCOMPARE(gSearches, 0);
    QCOMPARE(treeText(0), QStringLiteral("Exercises (3)"));
    QTRY_COMPARE(treeText(0), QStringLiteral("Exercises (1)"));
    // The burst of three keys ran exactly one search, and the timer was left stopped.
    QCOMPARE(gSearches, 1);
    QVERIFY(!page()->findChild<QTimer*>(QStringLiteral("findAheadTimer"))->isActive());
}

void BookshelfTest::returnSearchesAtOnce()
{
    addExercise(QStringLiteral("abcde"), QStringLiteral("French"));
    addExercise(QStringLiteral("other"), QStringLiteral("Spanish"));
    openForm();
    auto* field = child<QLineEdit>("lEditSearchField");
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("oth"));
    // Return searches at once: gSearches is already 1 without waiting, and the count shows only
    // "other".
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(gSearches, 1);
    QCOMPARE(treeText(0), QStringLiteral("Exercises (1)"));
    // The pending type-ahead is dropped.
    QVERIFY(!page()->findChild<QTimer*>(QStringLiteral("findAheadTimer"))->isActive());
}

void BookshelfTest::showAllKeepsTheFilter()
{
    addExercise(QStringLiteral("bonjour"), QStringLiteral("French"));
    addExercise(QStringLiteral("merci"), QStringLiteral("French"));
    addExercise(QStringLiteral("gracias"), QStringLiteral("Spanish"));
    openForm();
    // Index 1 is French: bonjour and merci, 2 results.
    chooseFilter(1);
    QCOMPARE(treeText(0), QStringLiteral("Exercises (2)"));
    auto* field = child<QLineEdit>("lEditSearchField");
    QTest::keyClicks(field, QStringLiteral("bon"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(treeText(0), QStringLiteral("Exercises (1)"));

    // Show All empties the search text but keeps French, so the count goes back to the 2 French
    // exercises and not to all 3.
    QTest::mouseClick(child<QPushButton>("btnFindAll"), Qt::LeftButton);
    QCOMPARE(field->text(), QString());
    QCOMPARE(child<QComboBox>("cmbLanguages")->currentText(), QStringLiteral("French"));
    QCOMPARE(treeText(0), QStringLiteral("Exercises (2)"));
    // Clearing the text started no type-ahead.
    QVERIFY(!page()->findChild<QTimer*>(QStringLiteral("findAheadTimer"))->isActive());

    // Only "All Languages" at index 0 lists all three exercises.
    chooseFilter(0);
    QCOMPARE(treeText(0), QStringLiteral("Exercises (3)"));
}

void BookshelfTest::filterItemsAndStoredLanguage()
{
    addExercise(QStringLiteral("gracias"), QStringLiteral("Spanish"));
    addExercise(QStringLiteral("merci"), QStringLiteral("French"));
    openForm();
    auto* filter = child<QComboBox>("cmbLanguages");
    QStringList items;
    for (int i = 0; i < filter->count(); ++i)
        items << filter->itemText(i);
    // The filter lists "All Languages" first, then the learner's languages, and "Add Language..."
    // last.
    QCOMPARE(items, (QStringList{"All Languages", "French", "Spanish", "Add Language..."}));
    QCOMPARE(filter->currentIndex(), 0);

    chooseFilter(2);
    QCOMPARE(treeText(0), QStringLiteral("Exercises (1)"));
    const QString key = QStringLiteral("users/learner/LibraryLanguage");
    // The setting holds the language's id from the language resource, not its name.
    QCOMPARE(QSettings().value(key).toString(), mLanguages->idOf(QStringLiteral("Spanish")));

    // A new tab for the same user starts on the stored language.
    openForm();
    // openForm built a new form, so Spanish came back from the stored setting and not from the old
    // form.
    QCOMPARE(child<QComboBox>("cmbLanguages")->currentText(), QStringLiteral("Spanish"));
    QCOMPARE(treeText(0), QStringLiteral("Exercises (1)"));

    chooseFilter(0);
    // "All Languages" is stored by its own id as well.
    QCOMPARE(QSettings().value(key).toString(), mLanguages->idOf(QStringLiteral("All Languages")));
}

void BookshelfTest::refilledFilterNeverKeepsAStaleLanguage()
{
    addExercise(QStringLiteral("gracias"), QStringLiteral("Spanish"));
    addExercise(QStringLiteral("merci"), QStringLiteral("French"));
    openForm();
    chooseFilter(2);
    QCOMPARE(treeText(0), QStringLiteral("Exercises (1)"));

    // Spanish is removed from the profile elsewhere; the lists are refilled.
    signIn(QStringLiteral("learner"), {QStringLiteral("French")});
    // Spanish is gone from the refilled list, which now has 3 items. The filter falls back to "All
    // Languages" and the results are listed again: 2 exercises.
    mForm->updateViewLists();
    auto* filter = child<QComboBox>("cmbLanguages");
    QCOMPARE(filter->count(), 3);
    QCOMPARE(filter->currentText(), QStringLiteral("All Languages"));
    QCOMPARE(treeText(0), QStringLiteral("Exercises (2)"));

    // The old index 2 is now "Add Language...": a cancelled wizard goes back
    // to what the refilled list showed.
    filter->setCurrentIndex(2);
    // The wizard opens only once the event loop runs after setCurrentIndex has returned, so the
    // rejecting callback can still be queued here.
    bool rejected = false;
    rejectNextWizard(&rejected);
    QTRY_VERIFY(rejected);
    // The index is reset after the reject, so QTRY waits for it; the list had shown "All
    // Languages".
    QTRY_COMPARE(filter->currentIndex(), 0);
    QCOMPARE(treeText(0), QStringLiteral("Exercises (2)"));
}

// ---- deletion -----------------------------------------------------------------------

// A learner who never chose a language sees every exercise, whatever the
// learner before them chose; one who did gets their own choice back.
void BookshelfTest::nextLearnerStartsOnAllLanguages()
{
    // One Spanish and one French exercise: every filter choice changes the count between 1 and 2.
    addExercise(QStringLiteral("gracias"), QStringLiteral("Spanish"));
    addExercise(QStringLiteral("merci"), QStringLiteral("French"));
    openForm();
    chooseFilter(2);
    auto* filter = child<QComboBox>("cmbLanguages");
    QCOMPARE(filter->currentText(), QStringLiteral("Spanish"));
    QCOMPARE(treeText(0), QStringLiteral("Exercises (1)"));

    // Runs the sequence the window runs for a new user: texts, lists, then data.
    auto nextLearner = [&](const QString& name) {
        signIn(name, {QStringLiteral("Spanish"), QStringLiteral("French")});
        mForm->retranslateView();
        mForm->updateViewLists();
        mForm->refreshData();
    };
    nextLearner(QStringLiteral("second"));
    // "second" has no stored language, so the filter starts on index 0 even though "learner" left
    // Spanish chosen.
    QCOMPARE(filter->currentIndex(), 0);
    QCOMPARE(filter->currentText(), QStringLiteral("All Languages"));
    QCOMPARE(treeText(0), QStringLiteral("Exercises (2)"));

    // For "second", index 2 is French, and that choice is stored under "second"'s own settings
    // key.
    chooseFilter(2);
    QCOMPARE(filter->currentText(), QStringLiteral("French"));
    nextLearner(QStringLiteral("learner"));
    // Back to "learner": the stored Spanish returns, not "second"'s French.
    QCOMPARE(filter->currentText(), QStringLiteral("Spanish"));
    QCOMPARE(treeText(0), QStringLiteral("Exercises (1)"));
}

void BookshelfTest::deletingWithALessonMember()
{
    // "two" is made a member of the lesson "Numbers", so its deletion must be refused.
    const QString one = addExercise(QStringLiteral("one"), QStringLiteral("French"));
    const QString two = addExercise(QStringLiteral("two"), QStringLiteral("French"));
    const QString three = addExercise(QStringLiteral("three"), QStringLiteral("French"));
    QVERIFY(!QueryTableFixture::addLesson(mStore,
                                          {{QStringLiteral("Title"), QStringLiteral("Numbers")},
                                           {QStringLiteral("Language"), QStringLiteral("French")}},
                                          {two})
                 .isEmpty());
    openForm();
    QCOMPARE(treeText(0), QStringLiteral("Exercises (3)"));
    // "one" is on the study list twice.
    selectRows("tblExercise", {exerciseRowOf(QStringLiteral("one"))});
    // The slot is invoked by name, as a click on Add would; it adds the selected rows.
    QMetaObject::invokeMethod(mRoot, "slotAdd");
    selectRows("tblExercise", {exerciseRowOf(QStringLiteral("one"))});
    QMetaObject::invokeMethod(mRoot, "slotAdd");
    selectRows("tblExercise", {exerciseRowOf(QStringLiteral("three"))});
    QMetaObject::invokeMethod(mRoot, "slotAdd");
    QCOMPARE(studyIds(), (QStringList{one, one, three}));

    // Yes is answered to the question, then Delete on the table deletes all three selected rows.
    answerBoxes(QStringLiteral("0"));
    selectRows("tblExercise", {0, 1, 2});
    QTest::keyClick(child<QTableView>("tblExercise"), Qt::Key_Delete);

    const QString title = QStringLiteral("Vireda Test");
    // The question uses the plural wording because several rows are selected. The second box tells
    // that a lesson holds an exercise; "two" is not deleted.
    QCOMPARE(boxes(),
             (QStringList{
                 MessageBoxHelper::logLine(MessageBoxHelper::Question, title,
                                           QStringLiteral("Do you want to permanently delete the selected Exercises?"),
                                           {"Yes", "Cancel"}),
                 MessageBoxHelper::logLine(
                     MessageBoxHelper::Information, title,
                     QStringLiteral("Exercise is found in one or more Lessons and could not be deleted."), {"OK"})}));
    // QTRY waits for the listing after the deletion; only "two" remains.
    QTRY_COMPARE(treeText(0), QStringLiteral("Exercises (1)"));
    QCOMPARE(mStore->search(QStringLiteral("Exercise"), {{QStringLiteral("Id"), two}}).size(), 1);
    QVERIFY(mStore->search(QStringLiteral("Exercise"), {{QStringLiteral("Id"), one}}).isEmpty());
    // The host's upload count is refreshed once for the whole run, not once for each deleted
    // exercise.
    QCOMPARE(mHost->uploadCountUpdates, 1);
    // Both entries of "one" and the entry of "three" left the study list, and its table is empty
    // too.
    QCOMPARE(studyIds(), QStringList());
    QCOMPARE(child<ZoListView>("tblStudyList")->numRows(), 0);
}

void BookshelfTest::refusedDeletionNamesLessonsOnlyWhenTheyAreTheCause()
{
    // "kept" is refused by a database trigger, "member" by its lesson, and "gone" can be deleted.
    const QString kept = addExercise(QStringLiteral("kept"), QStringLiteral("French"));
    const QString gone = addExercise(QStringLiteral("gone"), QStringLiteral("French"));
    const QString member = addExercise(QStringLiteral("member"), QStringLiteral("French"));
    QVERIFY(!QueryTableFixture::addLesson(mStore,
                                          {{QStringLiteral("Title"), QStringLiteral("L")},
                                           {QStringLiteral("Language"), QStringLiteral("French")}},
                                          {member})
                 .isEmpty());
    // The database refuses to delete "kept", for a reason other than a lesson.
    const QString trigger = QStringLiteral("CREATE TRIGGER keep_one BEFORE DELETE ON m WHEN old.lmid = %1 "
                                           "BEGIN SELECT RAISE(ABORT, 'kept'); END")
                                .arg(kept);
    // The trigger aborts any delete of the row in m whose lmid is the id of "kept". cleanup drops
    // it.
    QVERIFY(runSql(trigger));
    openForm();

    answerBoxes(QStringLiteral("0"));
    // Only "kept" and "gone" are selected here, so no lesson is the cause of the refusal.
    selectRows("tblExercise", {exerciseRowOf(QStringLiteral("kept")), exerciseRowOf(QStringLiteral("gone"))});
    QMetaObject::invokeMethod(mRoot, "deleteObject");
    // The second box counts the refusals instead of naming lessons, because no selected exercise
    // was held by one.
    QStringList shown = boxes();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(1), MessageBoxHelper::logLine(MessageBoxHelper::Information, QStringLiteral("Vireda Test"),
                                                    QStringLiteral("1 Exercise(s) could not be deleted."), {"OK"}));
    // "kept" and "member" remain; "gone" was deleted.
    QTRY_COMPARE(treeText(0), QStringLiteral("Exercises (2)"));
    QVERIFY(mStore->search(QStringLiteral("Exercise"), {{QStringLiteral("Id"), gone}}).isEmpty());

    // Both causes at once: each is told once.
    QFile::remove(mTree->boxLogPath());
    // The two remaining rows are "kept" and "member": one is refused by the trigger and one by the
    // lesson.
    answerBoxes(QStringLiteral("0"));
    selectRows("tblExercise", {0, 1});
    QMetaObject::invokeMethod(mRoot, "deleteObject");
    shown = boxes();
    // Three boxes: the question, the lesson message, then the count of exercises refused for
    // another reason.
    QCOMPARE(shown.size(), 3);
    QVERIFY(shown.at(1).contains(QStringLiteral("Exercise is found in one or more Lessons")));
    QVERIFY(shown.at(2).contains(QStringLiteral("1 Exercise(s) could not be deleted.")));
}

void BookshelfTest::deletingALesson()
{
    // "a" is in both lessons and "b" only in "Letters". Deleting "Letters" must leave both
    // exercises stored.
    const QString a = addExercise(QStringLiteral("a"), QStringLiteral("French"));
    const QString b = addExercise(QStringLiteral("b"), QStringLiteral("French"));
    QVERIFY(!QueryTableFixture::addLesson(mStore,
                                          {{QStringLiteral("Title"), QStringLiteral("Letters")},
                                           {QStringLiteral("Language"), QStringLiteral("French")}},
                                          {a, b})
                 .isEmpty());
    QVERIFY(!QueryTableFixture::addLesson(mStore,
                                          {{QStringLiteral("Title"), QStringLiteral("Other")},
                                           {QStringLiteral("Language"), QStringLiteral("French")}},
                                          {a})
                 .isEmpty());
    openForm();
    QCOMPARE(treeText(1), QStringLiteral("Lessons (2)"));
    selectLessons(true);
    // Delete stays disabled on the lesson view until a lesson row is selected.
    QVERIFY(!child<QPushButton>("btnDelete")->isEnabled());
    auto* lessons = child<QTableView>("tblLesson");
    // The row is found by title because the test does not fix the lesson table's order.
    int row = lessons->model()->index(0, 1).data().toString() == QLatin1String("Letters") ? 0 : 1;
    selectRows("tblLesson", {row});
    QVERIFY(child<QPushButton>("btnDelete")->isEnabled());

    // Cancel keeps it.
    answerBoxes(QStringLiteral("1"));
    // Cancel is answered, so both lessons remain.
    QTest::mouseClick(child<QPushButton>("btnDelete"), Qt::LeftButton);
    QCOMPARE(treeText(1), QStringLiteral("Lessons (2)"));

    answerBoxes(QStringLiteral("0"));
    // The lesson row is selected again before the second try, which Yes confirms.
    selectRows("tblLesson", {row});
    QTest::mouseClick(child<QPushButton>("btnDelete"), Qt::LeftButton);
    const QString question = MessageBoxHelper::logLine(MessageBoxHelper::Question, QStringLiteral("Vireda Test"),
                                                       QStringLiteral(
                                                           "Do you want to permanently delete the Lesson 'Letters'?"),
                                                       {"Yes", "Cancel"});
    // The same question is logged twice, naming the lesson by its title.
    QCOMPARE(boxes(), (QStringList{question, question}));
    QCOMPARE(treeText(1), QStringLiteral("Lessons (1)"));
    QCOMPARE(lessons->model()->index(0, 1).data().toString(), QStringLiteral("Other"));
    // Deleting a lesson leaves its member exercises stored: both still there.
    QCOMPARE(mStore->search(QStringLiteral("Exercise"), {{QStringLiteral("Term"), QString()}}).size(), 2);
    // One run that deleted something refreshes the host's upload count once.
    QCOMPARE(mHost->uploadCountUpdates, 1);
}

void BookshelfTest::deleteQuestionShowsTheTermAsPlainText()
{
    // A term with markup and an ampersand, stored without a sound file.
    const QString term = QStringLiteral("<b>bold</b> & <img src=x>");
    addExercise(term, QStringLiteral("French"), false);
    openForm();
    selectRows("tblExercise", {0});
    answerBoxes(QStringLiteral("1"));
    QMetaObject::invokeMethod(mRoot, "deleteObject");
    const QStringList shown = boxes();
    QCOMPARE(shown.size(), 1);
    // The logged box text holds the raw term, so the question shows it as characters and does not
    // render it as markup.
    QCOMPARE(shown.first(),
             WizardTestTree::box(MessageBoxHelper::Question,
                                 QStringLiteral("Do you want to permanently delete the Exercise '%1'?").arg(term),
                                 {"Yes", "Cancel"}));
    // Cancel was answered, so the exercise is still listed.
    QCOMPARE(treeText(0), QStringLiteral("Exercises (1)"));
}

// ---- study list ------------------------------------------------------------------------

void BookshelfTest::lessonAddsInItsOwnOrder()
{
    // The lesson's members are 5, 3, 5 in this order: ids stored out of order.
    QStringList ids;
    // t1 to t5 are stored in this order, so their ids increase with the number.
    for (const char* term : {"t1", "t2", "t3", "t4", "t5"})
        ids << addExercise(QString::fromLatin1(term), QStringLiteral("French"));
    const QString five = ids.at(4);
    const QString three = ids.at(2);
    QVERIFY(!QueryTableFixture::addLesson(mStore,
                                          {{QStringLiteral("Title"), QStringLiteral("Order")},
                                           {QStringLiteral("Language"), QStringLiteral("French")}},
                                          {five, three, five})
                 .isEmpty());
    openForm();
    selectLessons(true);
    selectRows("tblLesson", {0});
    // Return on the lesson table adds the selected lesson, as Add does.
    QTest::keyClick(child<QTableView>("tblLesson"), Qt::Key_Return);

    // The entries follow the lesson's own order 5, 3, 5, with the repeat kept, and are not sorted
    // by id.
    QCOMPARE(studyIds(), (QStringList{five, three, five}));
    auto* table = child<ZoListView>("tblStudyList");
    QCOMPARE(table->numRows(), 3);
    QCOMPARE(table->text(0, 1), QStringLiteral("t5"));
    QCOMPARE(table->text(1, 1), QStringLiteral("t3"));
    QCOMPARE(table->text(2, 1), QStringLiteral("t5"));
    // Each entry added from a lesson records that lesson's title in "FromLesson".
    for (int row = 0; row < 3; ++row)
        QCOMPARE(mStudy->exerciseAt(row).value(QStringLiteral("FromLesson")), QStringLiteral("Order"));
    QVERIFY(child<QPushButton>("btnStudyNow")->isEnabled());

    // Twice gives six.
    selectRows("tblLesson", {0});
    // Adding the same lesson again appends its three members again: 3 + 3 = 6 entries and rows.
    QTest::mouseClick(child<QPushButton>("btnAdd"), Qt::LeftButton);
    QCOMPARE(mStudy->count(), 6);
    QCOMPARE(table->numRows(), 6);
}

void BookshelfTest::lessonWithoutMembersAddsNothing()
{
    // A lesson stored with no member ids at all.
    QVERIFY(!QueryTableFixture::addLesson(mStore,
                                          {{QStringLiteral("Title"), QStringLiteral("Empty")},
                                           {QStringLiteral("Language"), QStringLiteral("French")}},
                                          {})
                 .isEmpty());
    openForm();
    QCOMPARE(treeText(1), QStringLiteral("Lessons (1)"));
    selectLessons(true);
    selectRows("tblLesson", {0});
    QMetaObject::invokeMethod(mRoot, "slotAdd");
    // An empty lesson adds nothing, so Study Now stays disabled.
    QCOMPARE(mStudy->count(), 0);
    QCOMPARE(child<ZoListView>("tblStudyList")->numRows(), 0);
    QVERIFY(!child<QPushButton>("btnStudyNow")->isEnabled());
}

void BookshelfTest::addAllAndDuplicates()
{
    openForm();
    // No results: Add All adds nothing.
    QVERIFY(!child<QPushButton>("btnAddAll")->isEnabled());
    // The slot is called directly even though its button is disabled: with no results it must add
    // nothing by itself.
    QMetaObject::invokeMethod(mRoot, "slotAddAll");
    QCOMPARE(mStudy->count(), 0);

    const QString a = addExercise(QStringLiteral("alpha"), QStringLiteral("French"));
    const QString b = addExercise(QStringLiteral("beta"), QStringLiteral("French"));
    // Exercises stored after the form opened appear only after a new listing, which findAll runs.
    QMetaObject::invokeMethod(mRoot, "findAll");
    QVERIFY(child<QPushButton>("btnAddAll")->isEnabled());
    QTest::mouseClick(child<QPushButton>("btnAddAll"), Qt::LeftButton);
    // Add All adds every listed exercise once, in the table's order.
    QCOMPARE(studyIds(), (QStringList{a, b}));
    // A click on the plus icon adds that row again.
    auto* view = child<QTableView>("tblExercise");
    // Column 0 of a result row is the plus icon: a click on the middle of its cell adds that row
    // once more.
    const QRect cell = view->visualRect(view->model()->index(exerciseRowOf(QStringLiteral("alpha")), 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QCOMPARE(studyIds(), (QStringList{a, b, a}));
    // The entry holds the stored fields of the exercise, not only its id.
    const Record entry = mStudy->exerciseAt(2);
    QCOMPARE(entry.value(QStringLiteral("Term")), QStringLiteral("alpha"));
    QCOMPARE(entry.value(QStringLiteral("Language")), QStringLiteral("French"));
    QCOMPARE(entry.value(QStringLiteral("MediaName")), QStringLiteral("alpha.wav"));
    QCOMPARE(child<ZoListView>("tblStudyList")->numRows(), 3);
}

// x is in viewport pixels of the study table row. Clicks at 1 to 14 hit the minus icon and remove
// the row; 0, 15 and 60 only select it.
void BookshelfTest::minusIconZones_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<bool>("removed");
    QTest::newRow("left edge") << 0 << false;
    QTest::newRow("x 1") << 1 << true;
    QTest::newRow("x 14") << 14 << true;
    QTest::newRow("x 15") << 15 << false;
    QTest::newRow("on the text") << 60 << false;
}

void BookshelfTest::minusIconZones()
{
    QFETCH(int, x);
    QFETCH(bool, removed);
    const QString a = addExercise(QStringLiteral("alpha"), QStringLiteral("French"));
    const QString b = addExercise(QStringLiteral("beta"), QStringLiteral("French"));
    const QString c = addExercise(QStringLiteral("gamma"), QStringLiteral("French"));
    openForm();
    QMetaObject::invokeMethod(mRoot, "slotAddAll");
    QCOMPARE(studyIds(), (QStringList{a, b, c}));

    // Row 1 is "beta", the middle entry.
    clickStudyRow(1, x);
    auto* table = child<ZoListView>("tblStudyList");
    if (removed) {
        QCOMPARE(studyIds(), (QStringList{a, c}));
        QCOMPARE(table->numRows(), 2);
        QCOMPARE(table->text(1, 1), QStringLiteral("gamma"));
        // The row below moved up under the cursor.
        QCOMPARE(table->currentRow(), 1);
    } else {
        QCOMPARE(studyIds(), (QStringList{a, b, c}));
        // A click outside the icon only makes the row current, which enables Remove.
        QCOMPARE(table->currentRow(), 1);
        QVERIFY(child<QPushButton>("btnRemove")->isEnabled());
    }
}

void BookshelfTest::minusIconRemovesTheClickedRow()
{
    const QString a = addExercise(QStringLiteral("alpha"), QStringLiteral("French"));
    const QString b = addExercise(QStringLiteral("beta"), QStringLiteral("French"));
    const QString c = addExercise(QStringLiteral("gamma"), QStringLiteral("French"));
    openForm();
    QMetaObject::invokeMethod(mRoot, "slotAddAll");
    auto* table = child<ZoListView>("tblStudyList");
    // Row 0 is current, but the click removes the clicked row 2, "gamma", and not the current row.
    table->setCurrentCell(0, 1);
    clickStudyRow(2, 5);
    QCOMPARE(studyIds(), (QStringList{a, b}));
    QCOMPARE(table->text(0, 1), QStringLiteral("alpha"));
    QCOMPARE(table->text(1, 1), QStringLiteral("beta"));
    // c is stored only so that gamma exists as row 2.
    Q_UNUSED(c);
}

void BookshelfTest::playAndStopButtonStates()
{
    addExercise(QStringLiteral("sound"), QStringLiteral("French"));
    openForm();
    auto* play = child<QToolButton>("btnPlay");
    auto* stop = child<QToolButton>("btnStop");
    // Neither button is enabled before a row with a sound is selected.
    QVERIFY(!play->isEnabled());
    QVERIFY(!stop->isEnabled());
    selectRows("tblExercise", {0});
    QVERIFY(play->isEnabled());
    QVERIFY(child<QPushButton>("btnDelete")->isEnabled());
    QVERIFY(child<QPushButton>("btnAdd")->isEnabled());

    // Played to its end.
    mAudio->setProperty("playMs", 150);
    // While playing, Play is off and Stop on. QTRY waits for the plug-in to report the end of the
    // 150 ms play.
    QTest::mouseClick(play, Qt::LeftButton);
    QVERIFY(!play->isEnabled());
    QVERIFY(stop->isEnabled());
    QTRY_VERIFY(!stop->isEnabled());
    QVERIFY(play->isEnabled());

    // Stopped by the user.
    mAudio->setProperty("playMs", -1);
    QTest::mouseClick(play, Qt::LeftButton);
    QVERIFY(stop->isEnabled());
    QTest::mouseClick(stop, Qt::LeftButton);
    QVERIFY(!stop->isEnabled());
    QVERIFY(play->isEnabled());
    // The Stop button reached the plug-in as a "stop" call.
    QVERIFY(mAudio->property("calls").toStringList().contains(QStringLiteral("stop")));

    // Leaving the tab stops playback.
    QTest::mouseClick(play, Qt::LeftButton);
    QVERIFY(stop->isEnabled());
    // customLeave returns 1, allowing the tab to be left, and stops playback before it returns:
    // Stop is already off.
    QCOMPARE(mForm->customLeave(), 1);
    QVERIFY(!stop->isEnabled());
    QVERIFY(play->isEnabled());
}

void BookshelfTest::missingSoundKeepsPlayDisabled()
{
    addExercise(QStringLiteral("silent"), QStringLiteral("French"), false);
    openForm();
    selectRows("tblExercise", {0});
    // Without a sound file Play is off, while Delete and Add follow the selection as usual. Remove
    // is off because nothing is selected in the study list.
    QVERIFY(!child<QToolButton>("btnPlay")->isEnabled());
    QVERIFY(child<QPushButton>("btnDelete")->isEnabled());
    QVERIFY(child<QPushButton>("btnAdd")->isEnabled());
    QVERIFY(!child<QPushButton>("btnRemove")->isEnabled());
    // Calling the slot directly still starts nothing, so Stop stays off.
    QMetaObject::invokeMethod(mRoot, "playSound");
    QVERIFY(!child<QToolButton>("btnStop")->isEnabled());
}

void BookshelfTest::lessonsHideAddAll()
{
    addExercise(QStringLiteral("alpha"), QStringLiteral("French"));
    openForm();
    QVERIFY(child<QPushButton>("btnAddAll")->isVisible());
    selectLessons(true);
    // On the lesson view Add All is hidden and the lesson table replaces the exercise table.
    QVERIFY(!child<QPushButton>("btnAddAll")->isVisible());
    QVERIFY(child<QTableView>("tblLesson")->isVisible());
    QVERIFY(!child<QTableView>("tblExercise")->isVisible());
    selectLessons(false);
    QVERIFY(child<QPushButton>("btnAddAll")->isVisible());
}

void BookshelfTest::changesOfOtherWritersShownOnEntry()
{
    addExercise(QStringLiteral("alpha"), QStringLiteral("French"));
    openForm();
    QCOMPARE(treeText(0), QStringLiteral("Exercises (1)"));
    // Another tab stores an exercise and puts a download on the study list.
    addExercise(QStringLiteral("beta"), QStringLiteral("Spanish"));
    // An entry appended with id 77 and marked changed, as another tab would leave the list.
    mStudy->appendExercise(
        {{QStringLiteral("Id"), QStringLiteral("77")}, {QStringLiteral("Term"), QStringLiteral("fetched")}});
    mStudy->setChanged(true);
    // Entering the tab returns 1, lists again (2 exercises), rebuilds the study table from the
    // list and clears the changed flag.
    QCOMPARE(mForm->customRefresh(), 1);
    QCOMPARE(treeText(0), QStringLiteral("Exercises (2)"));
    auto* table = child<ZoListView>("tblStudyList");
    QCOMPARE(table->numRows(), 1);
    QCOMPARE(table->text(0, 1), QStringLiteral("fetched"));
    QVERIFY(!mStudy->isChanged());
    QVERIFY(child<QPushButton>("btnClearStudylist")->isEnabled());
}

void BookshelfTest::downloadBehindTheTablesBack()
{
    const QString a = addExercise(QStringLiteral("alpha"), QStringLiteral("French"));
    const QString b = addExercise(QStringLiteral("beta"), QStringLiteral("French"));
    openForm();
    QMetaObject::invokeMethod(mRoot, "slotAddAll");
    // A download finishes while the tab is shown.
    mStudy->appendExercise(
        {{QStringLiteral("Id"), QStringLiteral("99")}, {QStringLiteral("Term"), QStringLiteral("fetched")}});
    // Appending alone, without the changed flag, does not redraw the table: it still shows 2 rows.
    auto* table = child<ZoListView>("tblStudyList");
    QCOMPARE(table->numRows(), 2);
    // Adding keeps rows and entries in step.
    selectRows("tblExercise", {exerciseRowOf(QStringLiteral("beta"))});
    // The next add first takes up the appended "99" and then appends "beta", so rows and entries
    // stay in step: a, b, 99, b.
    QMetaObject::invokeMethod(mRoot, "slotAdd");
    QCOMPARE(studyIds(), (QStringList{a, b, "99", b}));
    QCOMPARE(table->numRows(), 4);
    // Column 0 of the study table holds each entry's id.
    for (int row = 0; row < 4; ++row)
        QCOMPARE(table->text(row, 0), studyIds().at(row));

    mStudy->appendExercise(
        {{QStringLiteral("Id"), QStringLiteral("98")}, {QStringLiteral("Term"), QStringLiteral("late")}});
    // "98" was appended after the last add. Removing row 1, the first "beta", takes up "late"
    // first, so the table ends as a, 99, b, 98.
    clickStudyRow(1, 5);
    QCOMPARE(studyIds(), (QStringList{a, "99", b, "98"}));
    QCOMPARE(table->numRows(), 4);
    QCOMPARE(table->text(3, 1), QStringLiteral("late"));
}

void BookshelfTest::sameUserKeepsStudyListNewUserResets()
{
    const QString a = addExercise(QStringLiteral("alpha"), QStringLiteral("French"));
    addExercise(QStringLiteral("beta"), QStringLiteral("French"));
    openForm();
    QMetaObject::invokeMethod(mRoot, "slotAddAll");
    QCOMPARE(mStudy->count(), 2);
    selectRows("tblExercise", {exerciseRowOf(QStringLiteral("alpha"))});

    // A change of interface language: the same user.
    mForm->retranslateView();
    // Same user: the study list stays, and the selected exercise is selected again by its id.
    mForm->updateViewLists();
    mForm->refreshData();
    QCOMPARE(mStudy->count(), 2);
    QCOMPARE(child<ZoListView>("tblStudyList")->numRows(), 2);
    auto* view = child<QTableView>("tblExercise");
    const QModelIndexList selected = view->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(view->model()->index(selected.first().row(), 0).data().toString(), a);
    QCOMPARE(treeText(0), QStringLiteral("Exercises (2)"));

    // Another user.
    signIn(QStringLiteral("somebody"), {QStringLiteral("Spanish")});
    // A new user empties the study list and the selection. The results stay at 2 because
    // "somebody" has no stored language, so the filter shows all languages.
    mForm->retranslateView();
    mForm->updateViewLists();
    mForm->refreshData();
    QCOMPARE(mStudy->count(), 0);
    QCOMPARE(child<ZoListView>("tblStudyList")->numRows(), 0);
    QVERIFY(!child<QPushButton>("btnStudyNow")->isEnabled());
    QCOMPARE(treeText(0), QStringLiteral("Exercises (2)"));
    QVERIFY(view->selectionModel()->selectedRows().isEmpty());
}

void BookshelfTest::welcomeDialogOnSecondEntryOnly()
{
    // A stored value of 1 makes the welcome dialog due for this learner.
    QSettings().setValue(QStringLiteral("users/learner/LibrarySplash"), 1);
    openForm();
    int shown = 0;
    bool tick = true;
    auto answer = [&] {
        // The callback runs when the event loop next turns, i.e. inside the dialog's modal loop if
        // one opened. It ticks "do not show" when tick is true and presses OK.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            ++shown;
            if (tick)
                dialog->findChild<QCheckBox*>(QStringLiteral("chkDoNotShow"))->setChecked(true);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
        });
    };
    answer();
    mForm->customRefresh();
    // The first customRefresh after opening shows no dialog.
    QCOMPARE(shown, 0);
    // Runs the unused callback now, with no dialog up, so it cannot answer the next dialog.
    QApplication::processEvents();
    answer();
    mForm->customRefresh();
    // The second entry shows the dialog once, and the ticked box stores 0.
    QCOMPARE(shown, 1);
    QCOMPARE(QSettings().value(QStringLiteral("users/learner/LibrarySplash")).toInt(), 0);
    answer();
    mForm->customRefresh();
    // With 0 stored, the dialog does not show again.
    QCOMPARE(shown, 1);
    // The last queued callback captures locals by reference, so it must run before the test
    // returns.
    QApplication::processEvents();
}

void BookshelfTest::clearStudylistEmptiesBoth()
{
    addExercise(QStringLiteral("alpha"), QStringLiteral("French"));
    openForm();
    QMetaObject::invokeMethod(mRoot, "slotAddAll");
    QVERIFY(child<QPushButton>("btnStudyNow")->isEnabled());
    QTest::mouseClick(child<QPushButton>("btnClearStudylist"), Qt::LeftButton);
    QCOMPARE(mStudy->count(), 0);
    QCOMPARE(child<ZoListView>("tblStudyList")->numRows(), 0);
    // Clearing empties both the list and the table and disables Study Now and Clear Studylist.
    QVERIFY(!child<QPushButton>("btnStudyNow")->isEnabled());
    QVERIFY(!child<QPushButton>("btnClearStudylist")->isEnabled());
}

// x is in viewport pixels: a double click up to 15 lies on or at the minus icon and plays nothing,
// from 16 on it plays the row.
void BookshelfTest::studyListDoubleClick_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<bool>("plays");
    QTest::newRow("on the minus icon") << 10 << false;
    QTest::newRow("x 15") << 15 << false;
    QTest::newRow("x 16") << 16 << true;
    QTest::newRow("on the term") << 80 << true;
}

void BookshelfTest::studyListDoubleClick()
{
    QFETCH(int, x);
    QFETCH(bool, plays);
    addExercise(QStringLiteral("alpha"), QStringLiteral("French"));
    addExercise(QStringLiteral("beta"), QStringLiteral("French"));
    openForm();
    QMetaObject::invokeMethod(mRoot, "slotAddAll");
    // -1 keeps the play going, and clearing "calls" leaves only this double click's calls to
    // check.
    mAudio->setProperty("playMs", -1);
    mAudio->setProperty("calls", QStringList());
    auto* table = child<ZoListView>("tblStudyList");
    const QPoint at(x, table->rowViewportPosition(1) + table->rowHeight(1) / 2);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    const QStringList calls = mAudio->property("calls").toStringList();
    if (plays) {
        // Row 1 is "beta": exactly one play call, whose path is the exercise's media path and
        // name.
        QCOMPARE(calls.filter(QStringLiteral("play ")), QStringList{QStringLiteral("play Content/beta.wav")});
        QVERIFY(child<QToolButton>("btnStop")->isEnabled());
        QVERIFY(!child<QToolButton>("btnPlay")->isEnabled());
        // A double click on another row while playing plays that one.
        const QPoint first(x, table->rowViewportPosition(0) + table->rowHeight(0) / 2);
        // A double click on row 0 during playback plays "alpha", and Stop stays on.
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, first);
        QCOMPARE(mAudio->property("calls").toStringList().filter(QStringLiteral("play ")).last(),
                 QStringLiteral("play Content/alpha.wav"));
        QVERIFY(child<QToolButton>("btnStop")->isEnabled());
    } else {
        QVERIFY(calls.filter(QStringLiteral("play ")).isEmpty());
    }
    // No double click changes the study list, even one on the minus icon.
    QCOMPARE(mStudy->count(), 2);
}

void BookshelfTest::exerciseMenuFollowsTheButtons()
{
    addExercise(QStringLiteral("unheard"), QStringLiteral("French"), false);
    openForm();
    auto* view = child<QTableView>("tblExercise");
    QStringList seen;
    // The callback runs inside the context menu's own loop. It records each entry, adding " (off)"
    // when disabled, then triggers Add with Return; without Add it closes the menu so the test
    // does not hang.
    QTimer::singleShot(0, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction* add = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            seen << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
            if (action->text() == QLatin1String("Add"))
                add = action;
        }
        if (add) {
            menu->setActiveAction(add);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            menu->close();
        }
    });
    // A right click on an unselected row selects it first.
    const QRect cell = view->visualRect(view->model()->index(0, 1));
    // A right click on row 0 selects it, then opens the menu.
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, cell.center());
    // Play and Stop are off as their buttons are for an exercise without sound; choosing Add adds
    // that exercise once.
    QTRY_COMPARE(seen, (QStringList{"Play (off)", "Stop (off)", "Delete", "Add", "Add All"}));
    QTRY_COMPARE(mStudy->count(), 1);
}

QStringList BookshelfTest::storedTerms() const
{
    QStringList terms;
    for (const Record& row : mStore->search(QStringLiteral("Exercise"), {{QStringLiteral("Term"), QString()}}))
        terms << row.value(QStringLiteral("Term"));
    // Sorted, so comparisons do not depend on the store's order.
    terms.sort();
    return terms;
}

void BookshelfTest::addEveryResultToStudyList()
{
    QMetaObject::invokeMethod(mRoot, "slotAddAll");
}

void BookshelfTest::switchLanguage(const QStringList& germanFiles)
{
    // Old translators are removed before new ones are loaded; an empty list leaves English.
    for (auto& translator : mTranslators)
        QCoreApplication::removeTranslator(translator.get());
    mTranslators.clear();
    for (const QString& file : germanFiles) {
        mTranslators.push_back(std::make_unique<QTranslator>());
        // On failure QVERIFY returns only from this helper, and the form is then not retranslated.
        QVERIFY(mTranslators.back()->load(TestTree::distPath() + QStringLiteral("/Translations/Deutsch/") + file));
        QCoreApplication::installTranslator(mTranslators.back().get());
    }
    // The same three calls the main window makes after a change of interface language.
    mForm->retranslateView();
    mForm->updateViewLists();
    mForm->refreshData();
}

bool BookshelfTest::studyTableInStep() const
{
    auto* table = child<ZoListView>("tblStudyList");
    // A different row count already means the table is out of step.
    if (table->numRows() != mStudy->count())
        return false;
    for (int row = 0; row < table->numRows(); ++row) {
        // Column 0 of each row must equal the id of the entry at the same index.
        if (table->text(row, 0) != mStudy->idAt(row))
            return false;
    }
    return true;
}

// Some of the selected exercises are held by lessons: the rest are deleted,
// the message about lessons comes once, and the study list keeps exactly the
// entries of the exercises still stored.
void BookshelfTest::deletingSomeHeldByLessons_data()
{
    // count exercises are stored; those at the indexes in held are made members of one lesson.
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("held");
    QTest::newRow("none held") << 3 << QList<int>{};
    QTest::newRow("one of three held") << 3 << QList<int>{1};
    QTest::newRow("all held") << 3 << QList<int>{0, 1, 2};
    // 14 of the 40 are held, 26 are deleted, and the lesson message still comes once.
    QTest::newRow("every third of 40 held") << 40 << QList<int>{0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39};
}

void BookshelfTest::deletingSomeHeldByLessons()
{
    QFETCH(int, count);
    QFETCH(QList<int>, held);
    QStringList terms;
    QStringList heldIds;
    QStringList keptTerms;
    for (int i = 0; i < count; ++i) {
        // Two-digit numbers such as "word07" make the sorted stored terms follow creation order,
        // so they compare equal to keptTerms.
        terms << QStringLiteral("word%1").arg(i, 2, 10, QLatin1Char('0'));
        const QString id = addExercise(terms.last(), QStringLiteral("French"), false);
        QVERIFY(!id.isEmpty());
        if (held.contains(i)) {
            heldIds << id;
            keptTerms << terms.last();
        }
    }
    // Without held exercises no lesson is stored at all.
    if (!heldIds.isEmpty())
        QVERIFY(!QueryTableFixture::addLesson(mStore,
                                              {{QStringLiteral("Title"), QStringLiteral("Held")},
                                               {QStringLiteral("Language"), QStringLiteral("French")}},
                                              heldIds)
                     .isEmpty());
    openForm();
    // Each exercise is on the study list once before the deletion.
    addEveryResultToStudyList();
    QCOMPARE(mStudy->count(), count);

    answerBoxes(QStringLiteral("0"));
    auto* table = child<QTableView>("tblExercise");
    table->selectAll();
    QMetaObject::invokeMethod(mRoot, "deleteObject");

    // The question uses the plural wording for every count here, and the lesson message comes at
    // most once.
    QStringList expectedBoxes{
        WizardTestTree::box(MessageBoxHelper::Question,
                            QStringLiteral("Do you want to permanently delete the selected Exercises?"),
                            {"Yes", "Cancel"})};
    if (!held.isEmpty())
        expectedBoxes << WizardTestTree::info(
            QStringLiteral("Exercise is found in one or more Lessons and could not be deleted."));
    QCOMPARE(boxes(), expectedBoxes);
    QCOMPARE(storedTerms(), keptTerms);
    QTRY_COMPARE(treeText(0), QStringLiteral("Exercises (%1)").arg(held.size()));
    QStringList studyTerms;
    for (int row = 0; row < mStudy->count(); ++row)
        studyTerms << mStudy->termAt(row);
    // The study list keeps the entries of the kept exercises in their order and drops the rest.
    QCOMPARE(studyTerms, keptTerms);
    QVERIFY(studyTableInStep());
    // The upload count is refreshed once when anything was deleted, and not at all when every
    // exercise was held.
    QCOMPARE(mHost->uploadCountUpdates, held.size() < count ? 1 : 0);
}

// Abort pressed while exercises are deleted: what was deleted stays deleted
// and leaves the study list, the rest stay on both.
void BookshelfTest::abortedDeletionKeepsTheStudyListInStep_data()
{
    // "the first deleted": r1 is deleted before Abort comes, so r2 to r4 stay. "the first held":
    // r1 is refused by its lesson, so all four stay and the lesson message is shown.
    QTest::addColumn<bool>("firstHeld");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QStringList>("told");
    QTest::newRow("the first deleted") << false << QStringList{"r2", "r3", "r4"} << QStringList{};
    QTest::newRow("the first held by a lesson")
        << true << QStringList{"r1", "r2", "r3", "r4"}
        << QStringList{QStringLiteral("Exercise is found in one or more Lessons and could not be deleted.")};
}

void BookshelfTest::abortedDeletionKeepsTheStudyListInStep()
{
    QFETCH(bool, firstHeld);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, told);
    QStringList ids;
    for (const char* term : {"r1", "r2", "r3", "r4"})
        ids << addExercise(QString::fromLatin1(term), QStringLiteral("French"));
    if (firstHeld)
        QVERIFY(!QueryTableFixture::addLesson(mStore,
                                              {{QStringLiteral("Title"), QStringLiteral("Held")},
                                               {QStringLiteral("Language"), QStringLiteral("French")}},
                                              {ids.first()})
                     .isEmpty());
    openForm();
    // Each on the list twice.
    addEveryResultToStudyList();
    addEveryResultToStudyList();
    QCOMPARE(mStudy->count(), 8);

    // With 0 ms the progress dialog exists from the first step, so the queued Abort finds it. The
    // old value is restored afterwards.
    const int showAfter = WorkProgress::showAfterMs();
    WorkProgress::setShowAfterMs(0);
    answerBoxes(QStringLiteral("0"));
    selectRows("tblExercise", {0, 1, 2, 3});
    // Abort as soon as the window's events run.
    QTimer::singleShot(0, this, [this] {
        // Cancels each progress dialog of the page not yet cancelled.
        for (auto* progress : page()->findChildren<QProgressDialog*>()) {
            if (!progress->wasCanceled())
                progress->cancel();
        }
    });
    QMetaObject::invokeMethod(mRoot, "deleteObject");
    WorkProgress::setShowAfterMs(showAfter);

    QCOMPARE(storedTerms(), kept);
    QTRY_COMPARE(treeText(0), QStringLiteral("Exercises (%1)").arg(kept.size()));
    QStringList studyTerms;
    for (int row = 0; row < mStudy->count(); ++row)
        studyTerms << mStudy->termAt(row);
    // The list held r1 to r4 twice in that order, so it keeps each kept exercise twice: kept +
    // kept.
    QCOMPARE(studyTerms, kept + kept);
    QVERIFY(studyTableInStep());
    const QStringList shown = boxes();
    // Boxes after the question: none when r1 was deleted, the lesson message when it was held.
    QCOMPARE(shown.mid(1), [&told] {
        QStringList lines;
        for (const QString& text : told)
            lines << WizardTestTree::info(text);
        return lines;
    }());
}

// While another connection writes a lesson that holds the exercise, the
// exercise is deleted: the delete waits for that write without holding up
// the window (the window's own timer ends the other write), then finds the
// exercise held and keeps it; the lesson stays whole.
void BookshelfTest::deletionRacingALessonWriteIsRefused()
{
    // Neither exercise is a member of any lesson before the other connection's write.
    const QString other = addExercise(QStringLiteral("other"), QStringLiteral("French"));
    const QString member = addExercise(QStringLiteral("member"), QStringLiteral("French"));
    openForm();
    selectRows("tblExercise", {exerciseRowOf(QStringLiteral("member"))});
    QMetaObject::invokeMethod(mRoot, "slotAdd");
    QCOMPARE(studyIds(), QStringList{member});

    const QString file = mTree->tree().filePath(QStringLiteral("vireda.db"));
    QString lessonId;
    {
        // A second connection to the same database file, under its own name so it does not replace
        // the default one.
        QSqlDatabase writer = ZoDbConnection::open(file, QStringLiteral("lessonWriter"));
        QVERIFY(writer.isOpen());
        QSqlQuery query(writer);
        // BEGIN IMMEDIATE takes SQLite's write lock at once, so the form's delete must wait until
        // this transaction ends.
        QVERIFY(query.exec(QStringLiteral("BEGIN IMMEDIATE")));
        // The new lesson's row in m; its inserted id becomes the lesson id.
        QVERIFY(query.exec(QStringLiteral("INSERT INTO m (lmid, pmid, mtmtid, sbuid, sbun, dc) "
                                          "VALUES (NULL, '0', 1, 'u-1', 'learner', strftime('%s','now'))")));
        lessonId = query.lastInsertId().toString();
        // The lesson's title "Racing", tied to the new row.
        QVERIFY(query.prepare(QStringLiteral("INSERT INTO tm (mlmid, tmttmtid, mt, md, lclid) "
                                             "VALUES (?, 3, 'Racing', '', 'fra')")));
        query.addBindValue(lessonId);
        QVERIFY(query.exec());
        // Two member links, "other" with sn 1 and "member" with sn 2, which memberIds reads back
        // in that order.
        for (const QString& id : {other, member}) {
            QVERIFY(
                query.prepare(QStringLiteral("INSERT INTO crlt (mprmid, mchmid, crtcrtid, sn) VALUES (?, ?, 3, ?)")));
            query.addBindValue(lessonId);
            query.addBindValue(id);
            query.addBindValue(id == other ? 1 : 2);
            QVERIFY(query.exec());
        }
        bool committed = false;
        // The window's own timer ends the other write while the delete runs.
        QTimer commit;
        // After 100 ms the timer commits from the event loop, while deleteObject is still waiting
        // for the lock.
        commit.setSingleShot(true);
        connect(&commit, &QTimer::timeout, this, [&] { committed = QSqlQuery(writer).exec(QStringLiteral("COMMIT")); });
        commit.start(100);
        answerBoxes(QStringLiteral("0"));
        selectRows("tblExercise", {exerciseRowOf(QStringLiteral("member"))});
        QMetaObject::invokeMethod(mRoot, "deleteObject");
        // True only if the event loop ran during deleteObject, i.e. the wait did not hold up the
        // window.
        QVERIFY(committed);
    }
    // The connection is removed only after the block has destroyed writer and query, so no handle
    // to it is left.
    QSqlDatabase::removeDatabase(QStringLiteral("lessonWriter"));

    QCOMPARE(boxes(),
             (QStringList{WizardTestTree::box(MessageBoxHelper::Question,
                                              QStringLiteral("Do you want to permanently delete the Exercise 'member'?"),
                                              {"Yes", "Cancel"}),
                          WizardTestTree::info(
                              QStringLiteral("Exercise is found in one or more Lessons and could not be deleted."))}));
    QCOMPARE(storedTerms(), (QStringList{"member", "other"}));
    const auto lessons = mStore->search(QStringLiteral("Lesson"), {{QStringLiteral("Id"), lessonId}});
    QCOMPARE(lessons.size(), 1);
    // The lesson was written whole, with both members in order.
    QCOMPARE(LessonRecords::memberIds(lessons.first()), (QStringList{other, member}));
    // "member" is still stored, so its study-list entry stays.
    QCOMPARE(studyIds(), QStringList{member});
    QVERIFY(studyTableInStep());
}

// A change of interface language keeps the selected exercises selected, in
// one change of the selection, however they lie.
void BookshelfTest::languageSwitchKeepsTheSelection_data()
{
    // Selections of 0, 1, 5 scattered and all 10 of the 10 stored rows.
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("none") << QList<int>{};
    QTest::newRow("one") << QList<int>{4};
    QTest::newRow("apart") << QList<int>{0, 2, 3, 7, 9};
    QTest::newRow("all") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
}

void BookshelfTest::languageSwitchKeepsTheSelection()
{
    QFETCH(QList<int>, rows);
    for (int i = 0; i < 10; ++i)
        addExercise(QStringLiteral("sel%1").arg(i), QStringLiteral("French"), false);
    openForm();
    selectRows("tblExercise", rows);
    auto* view = child<ZoTableView>("tblExercise");
    QSet<QString> before;
    for (int row : rows)
        before.insert(view->model()->index(row, 0).data().toString());
    // Changes that select rows (new results come with an empty selection).
    int changes = 0;
    // Counts only the changes that leave rows selected, because new results arrive with an empty
    // selection.
    connect(view, &ZoTableView::signalChanged, this,
            [&] { changes += view->selectionModel()->hasSelection() ? 1 : 0; });

    switchLanguage({"library-Deutsch.qm"});

    QSet<QString> after;
    for (const QModelIndex& index : view->selectionModel()->selectedRows())
        after.insert(view->model()->index(index.row(), 0).data().toString());
    QCOMPARE(after, before);
    disconnect(view, &ZoTableView::signalChanged, this, nullptr);
    // The restored selection arrives in one change, or none when nothing was selected.
    QCOMPARE(changes, rows.isEmpty() ? 0 : 1);
    // Delete follows the restored selection.
    QCOMPARE(child<QPushButton>("btnDelete")->isEnabled(), !rows.isEmpty());
}

// The study list's language and country columns are shown in the interface
// language, as the results are, whatever language they were added in.
void BookshelfTest::studyListNamesFollowTheLanguage()
{
    addExercise(QStringLiteral("merci"), QStringLiteral("French"));
    openForm();
    addEveryResultToStudyList();
    auto* table = child<ZoListView>("tblStudyList");
    // Columns 2 and 3 of the study table show the entry's language and country.
    auto shown = [table] { return QStringList{table->text(0, 2), table->text(0, 3)}; };
    QCOMPARE(shown(), (QStringList{"French", "France"}));

    // The tab's file together with the files for language and country names.
    switchLanguage({"library-Deutsch.qm", "Language-Deutsch.qm", "Country-Deutsch.qm"});
    const QStringList german = shown();
    // One added while the interface is German.
    addEveryResultToStudyList();
    // Row 1 was added while the interface was German.
    const QStringList addedInGerman{table->text(1, 2), table->text(1, 3)};
    // An empty list removes every translator, back to English.
    switchLanguage({});

    QCOMPARE(german, (QStringList{QStringLiteral("Französisch"), QStringLiteral("Frankreich")}));
    // Both rows show the names of the current interface language, whichever language each was
    // added under.
    QCOMPARE(addedInGerman, german);
    QCOMPARE(shown(), (QStringList{"French", "France"}));
    QCOMPARE((QStringList{table->text(1, 2), table->text(1, 3)}), (QStringList{"French", "France"}));
}

void BookshelfTest::germanKeepsTheFilter()
{
    addExercise(QStringLiteral("gracias"), QStringLiteral("Spanish"));
    addExercise(QStringLiteral("merci"), QStringLiteral("French"));
    openForm();
    chooseFilter(2);
    // The tab's own file and those of the shared components, as the program loads them.
    switchLanguage({"library-Deutsch.qm", "SharedDialogs-Deutsch.qm"});
    // The title is read while German is installed, before cleanup removes the translators.
    const QString title = mForm->title();

    QCOMPARE(title, QStringLiteral("Bibliothek"));
    auto* filter = child<QComboBox>("cmbLanguages");
    QCOMPARE(filter->itemText(0), QStringLiteral("Alle Sprachen"));
    // The last item, "Add Language...", is translated too.
    QCOMPARE(filter->itemText(filter->count() - 1), QStringLiteral("Sprache hinzufügen..."));
    // The chosen item stays Spanish, and the results keep that filter: one exercise.
    QCOMPARE(filter->currentText(), QStringLiteral("Spanish"));
    QCOMPARE(treeText(0), QStringLiteral("Übungen (1)"));
    QCOMPARE(treeText(1), QStringLiteral("Lektionen (0)"));
    QCOMPARE(child<QPushButton>("btnFindAll")->text(), QStringLiteral("Alle anzeigen"));
    QCOMPARE(child<QPushButton>("btnStudyNow")->text(), QStringLiteral("Jetzt üben!"));
}

void BookshelfTest::abortedRunsKeepWhatWasDone()
{
    for (const char* term : {"r1", "r2", "r3", "r4"})
        addExercise(QString::fromLatin1(term), QStringLiteral("French"));
    openForm();
    // The first progress step lets the pending events run: Abort is pressed there.
    auto abortSoon = [this] {
        // Cancels each progress dialog of the page not yet cancelled, at the next turn of the
        // event loop.
        QTimer::singleShot(0, this, [this] {
            for (auto* progress : page()->findChildren<QProgressDialog*>()) {
                if (!progress->wasCanceled())
                    progress->cancel();
            }
        });
    };
    abortSoon();
    QMetaObject::invokeMethod(mRoot, "slotAddAll");
    // Add All stops after its first entry: both the list and the table hold exactly one.
    QCOMPARE(mStudy->count(), 1);
    QCOMPARE(child<ZoListView>("tblStudyList")->numRows(), 1);

    answerBoxes(QStringLiteral("0"));
    selectRows("tblExercise", {0, 1, 2, 3});
    abortSoon();
    QMetaObject::invokeMethod(mRoot, "deleteObject");
    // The exercise being deleted when Abort came stays deleted; the rest stay.
    QTRY_COMPARE(treeText(0), QStringLiteral("Exercises (3)"));
    // Three of the four exercises are still stored, and the result tree agrees.
    QCOMPARE(mStore->search(QStringLiteral("Exercise"), {{QStringLiteral("Term"), QString()}}).size(), 3);
}

// While Add All runs the learner acts again: a second Add All, Clear
// Studylist, Remove and Delete do nothing, a search waits; every exercise is
// added once in the list's order, and the search runs afterwards.
void BookshelfTest::actionsWhileAddingWait()
{
    const QString a = addExercise(QStringLiteral("alpha"), QStringLiteral("French"));
    const QString b = addExercise(QStringLiteral("beta"), QStringLiteral("French"));
    const QString c = addExercise(QStringLiteral("gamma"), QStringLiteral("French"));
    openForm();
    answerBoxes(QStringLiteral("0"));
    bool acted = false;
    bool buttonsOff = false;
    // Runs at the first break of Add All. It checks that Add All and Clear Studylist are disabled,
    // then calls each action directly, as a click would.
    QTimer::singleShot(0, this, [&] {
        acted = true;
        buttonsOff = !child<QPushButton>("btnAddAll")->isEnabled()
                     && !child<QPushButton>("btnClearStudylist")->isEnabled();
        QMetaObject::invokeMethod(mRoot, "slotAddAll");
        QMetaObject::invokeMethod(mRoot, "clearStudylist");
        child<ZoListView>("tblStudyList")->setCurrentCell(0, 1);
        QMetaObject::invokeMethod(mRoot, "removeExerciseFromStudyList");
        selectRows("tblExercise", {0});
        QMetaObject::invokeMethod(mRoot, "deleteObject");
        child<QLineEdit>("lEditSearchField")->setText(QStringLiteral("gam"));
        // Enter with "gam" typed must run its search only after the adding has ended.
        QMetaObject::invokeMethod(mRoot, "lEditSearchEnterPressed");
    });
    QMetaObject::invokeMethod(mRoot, "slotAddAll");
    QVERIFY(acted);
    QVERIFY(buttonsOff);
    // Each exercise was added once, in the list's order, despite the second Add All and the Clear.
    QCOMPARE(studyIds(), (QStringList{a, b, c}));
    auto* table = child<ZoListView>("tblStudyList");
    QCOMPARE(table->numRows(), 3);
    for (int row = 0; row < 3; ++row)
        QCOMPARE(table->text(row, 0), studyIds().at(row));
    // The delete never asked its question, so no box was shown.
    QVERIFY(boxes().isEmpty());
    QCOMPARE(mStore->search(QStringLiteral("Exercise"), {{QStringLiteral("Term"), QString()}}).size(), 3);
    // The waiting search ran afterwards: only "gamma" matches.
    QCOMPARE(treeText(0), QStringLiteral("Exercises (1)"));
    // Clear Studylist is enabled again once the adding has ended.
    QVERIFY(child<QPushButton>("btnClearStudylist")->isEnabled());
}

// The window closes (quit or sign-out) while exercises or a lesson are being
// added: the form agrees, the adding stops at its next look keeping what it
// added, and the form, still there until its loop has returned, adds again
// afterwards.
void BookshelfTest::closingStopsTheAdding_data()
{
    QTest::addColumn<bool>("lesson");
    QTest::newRow("Add All of exercises") << false;
    QTest::newRow("a lesson of three parts") << true;
}

void BookshelfTest::closingStopsTheAdding()
{
    QFETCH(bool, lesson);
    int total = 0;
    if (lesson) {
        // 3 * PartSize - 100 exercises make more than two reading parts. total is the member
        // count, which is one more because the first member is repeated.
        total = int(addLongLesson(3 * StoredExercises::PartSize - 100).size());
        QVERIFY(total > 0);
    } else {
        for (const char* term : {"r1", "r2", "r3", "r4"})
            addExercise(QString::fromLatin1(term), QStringLiteral("French"));
        total = 4;
    }
    openForm();
    selectLessons(lesson);
    bool closeAccepted = false;
    // Queued, so the close event reaches the form from inside the adding loop.
    QTimer::singleShot(0, this, [&] {
        QCloseEvent event;
        mForm->closeEvent(&event);
        closeAccepted = event.isAccepted();
    });
    if (lesson)
        QVERIFY(QMetaObject::invokeMethod(mRoot, "lessonDoubleClicked",
                                          Q_ARG(QModelIndex, child<QTableView>("tblLesson")->model()->index(0, 1))));
    else
        QVERIFY(QMetaObject::invokeMethod(mRoot, "slotAddAll"));
    // The form accepts the close while work is running.
    QVERIFY(closeAccepted);
    const int added = mStudy->count();
    // The adding stopped before its end and kept what it had already added.
    QVERIFY2(added < total, qPrintable(QStringLiteral("%1 of %2 added").arg(added).arg(total)));
    // The table shows exactly the entries that were added.
    QCOMPARE(child<ZoListView>("tblStudyList")->numRows(), added);
    QVERIFY(boxes().isEmpty());

    // The form was not closed in the end: it adds whole again.
    if (lesson)
        QVERIFY(QMetaObject::invokeMethod(mRoot, "lessonDoubleClicked",
                                          Q_ARG(QModelIndex, child<QTableView>("tblLesson")->model()->index(0, 1))));
    else
        QVERIFY(QMetaObject::invokeMethod(mRoot, "slotAddAll"));
    // Adding again runs whole: added + total entries and rows.
    QCOMPARE(mStudy->count(), added + total);
    QCOMPARE(child<ZoListView>("tblStudyList")->numRows(), added + total);
}

void BookshelfTest::addLanguageThroughTheWizard()
{
    addExercise(QStringLiteral("ciao"), QStringLiteral("Italian"));
    addExercise(QStringLiteral("merci"), QStringLiteral("French"));
    openForm();
    auto* filter = child<QComboBox>("cmbLanguages");
    bool done = false;
    // The last item, "Add Language...", opens the wizard.
    filter->setCurrentIndex(filter->count() - 1);
    WizardDriver::finishNextWizard(QStringLiteral("Italian"), QStringLiteral("Advanced"), {}, &done);
    QTRY_COMPARE(filter->currentText(), QStringLiteral("Italian"));
    QVERIFY(done);
    // Finishing the wizard sends one updateFluency call to the network.
    QCOMPARE(mTree->netCalls(QStringLiteral("updateFluency")).size(), 1);
    // Italian is appended after the learner's languages.
    QCOMPARE(SignedInUser::currentLanguages(), (QStringList{"French", "Spanish", "Italian"}));
    // One item more: All Languages, three languages, Add Language...
    QCOMPARE(filter->count(), 5);
    // The filter turns to Italian, so only "ciao" is listed.
    QTRY_COMPARE(treeText(0), QStringLiteral("Exercises (1)"));
    QCOMPARE(QSettings().value(QStringLiteral("users/learner/LibraryLanguage")).toString(),
             mLanguages->idOf(QStringLiteral("Italian")));
}

void BookshelfTest::cancelledWizardKeepsTheFilter()
{
    addExercise(QStringLiteral("gracias"), QStringLiteral("Spanish"));
    addExercise(QStringLiteral("merci"), QStringLiteral("French"));
    openForm();
    chooseFilter(2);
    QCOMPARE(treeText(0), QStringLiteral("Exercises (1)"));
    auto* filter = child<QComboBox>("cmbLanguages");
    filter->setCurrentIndex(filter->count() - 1);
    bool rejected = false;
    rejectNextWizard(&rejected);
    QTRY_VERIFY(rejected);
    // A cancelled wizard goes back to the earlier choice, Spanish.
    QTRY_COMPARE(filter->currentText(), QStringLiteral("Spanish"));
    QCOMPARE(treeText(0), QStringLiteral("Exercises (1)"));
    // Nothing is sent to the network, and the stored choice stays Spanish.
    QVERIFY(mTree->netCalls(QStringLiteral("updateFluency")).isEmpty());
    QCOMPARE(QSettings().value(QStringLiteral("users/learner/LibraryLanguage")).toString(),
             mLanguages->idOf(QStringLiteral("Spanish")));
}

void BookshelfTest::fontsFollowTheHost()
{
    openForm();
    // The host's base font becomes 12 points.
    mHost->changeFont(12);
    // At base 12, the find label keeps 12 and bold, Study Now gets 14 and bold, and the study-list
    // heading gets 17.
    QCOMPARE(child<QLabel>("lblFindContent")->font().pointSize(), 12);
    QVERIFY(child<QLabel>("lblFindContent")->font().bold());
    QCOMPARE(child<QPushButton>("btnStudyNow")->font().pointSize(), 14);
    QVERIFY(child<QPushButton>("btnStudyNow")->font().bold());
    QCOMPARE(child<QLabel>("lblStudylist")->font().pointSize(), 17);
}

void BookshelfTest::helpOpensOneWindow()
{
    openForm();
    auto* help = child<QToolButton>("btnHelp");
    QTest::mouseClick(help, Qt::LeftButton);
    // The second click must not open a second help window.
    QTest::mouseClick(help, Qt::LeftButton);
    QList<QDialog*> windows;
    // Only visible dialogs named "HelpBrowser" among the page's children count.
    for (QDialog* dialog : page()->findChildren<QDialog*>()) {
        if (dialog->objectName() == QLatin1String("HelpBrowser") && dialog->isVisible())
            windows << dialog;
    }
    QCOMPARE(windows.size(), 1);
    QCOMPARE(windows.first()->windowTitle(), WizardTestTree::title());
    // The window is closed so it does not outlive the form.
    windows.first()->close();
}

void BookshelfTest::textsOnScreen_data()
{
    // Rows with the columns german and pointSize, which textsOnScreen fetches.
    ScreenTexts::addLanguageAndFontRows();
}

// The query tables, the study list and every text of the tab show in full
// at the smallest and largest font, and in German after a switch none stays
// English.
void BookshelfTest::textsOnScreen()
{
    QFETCH(bool, german);
    QFETCH(int, pointSize);
    // "German, Standard" is made a learner language so the exercise in that language is listed,
    // and the lesson is French.
    signIn(QStringLiteral("learner"), {QStringLiteral("German, Standard"), QStringLiteral("French")});
    const QString a = addExercise(QStringLiteral("merci"), QStringLiteral("German, Standard"));
    QueryTableFixture::addLesson(mStore,
                                 {{QStringLiteral("Title"), QStringLiteral("salut")},
                                  {QStringLiteral("Language"), QStringLiteral("French")}},
                                 {a});
    // The font changes while the form shows, as the learner's font box does.
    openForm();
    ScreenTexts::PointSize size(pointSize);
    // The font changes after the form is shown, as the learner's font box would change it.
    mHost->changeFont(pointSize);
    QMetaObject::invokeMethod(mRoot, "findAll");
    QMetaObject::invokeMethod(mRoot, "slotAddAll");
    QCOMPARE(child<ZoListView>("tblStudyList")->numRows(), 1);
    // The English texts, kept for comparison with the German ones.
    const QList<ScreenTexts::Shown> english = ScreenTexts::shown(page(), true);

    std::unique_ptr<ScreenTexts::German> de;
    if (german) {
        de = std::make_unique<ScreenTexts::German>([this] {
            mStore->releaseResources();
            LanguageComboHelper::reloadCurrentUser();
        });
        mForm->retranslateView();
        mForm->updateViewLists();
        mForm->refreshData();
        // Words that are the same in both languages, and the data "merci", "learner" and "tester",
        // may stay as they are.
        const QStringList untranslated = ScreenTexts::untranslated(english, ScreenTexts::shown(page(), true),
                                                                   ScreenTexts::sameWords(),
                                                                   {QStringLiteral("merci"), QStringLiteral("learner"),
                                                                    QStringLiteral("tester")});
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QStringLiteral("; "))));
    }
    // QTRY waits for the layout to settle before looking for cut texts.
    QTRY_VERIFY2(ScreenTexts::cut(page()).isEmpty(), qPrintable(ScreenTexts::cut(page()).join("; ")));
    selectLessons(true);
    QVERIFY(child<QTableView>("tblLesson")->isVisible());
    QTRY_VERIFY2(ScreenTexts::cut(page()).isEmpty(), qPrintable(ScreenTexts::cut(page()).join("; ")));
    // Its least width fits a maximised window's tab at large text: the
    // tables shrink and scroll, not the form.
    QVERIFY2(ScreenTexts::widerThanLargeTextTab(page()).isEmpty(),
             qPrintable(ScreenTexts::widerThanLargeTextTab(page())));
    // Squeezed to that least width, the tree still shows its words whole.
    mHost->resize(mHost->minimumSizeHint().width(), mHost->height());
    // At the least width the tree and the other texts must still show whole.
    QTRY_VERIFY2(ScreenTexts::cut(page()).isEmpty(), qPrintable(ScreenTexts::cut(page()).join("; ")));
}

// A lesson of more than two reading parts added back by a double click: the
// progress display shows, the window answers meanwhile, every member arrives in
// the lesson's order.
QStringList BookshelfTest::addLongLesson(int many)
{
    // Uses the default connection. The highest lmid before the new exercises marks where the new
    // ones start.
    QSqlQuery query(QSqlDatabase::database());
    if (!query.exec(QStringLiteral("SELECT COALESCE(MAX(lmid), 0) FROM m")) || !query.next())
        return {};
    const qint64 before = query.value(0).toLongLong();
    // Returns an empty list on any failure, so the caller's size check fails.
    if (!QueryTableFixture::addManyExercises(mTree->tree().filePath(QStringLiteral("vireda.db")), many))
        return {};
    QStringList members;
    // The new exercises' ids, taken from their tm rows with tmttmtid 2, in descending order, so
    // the lesson's order is the reverse of creation.
    if (!query.exec(
            QStringLiteral("SELECT mlmid FROM tm WHERE tmttmtid = 2 AND mlmid > %1 ORDER BY mlmid DESC").arg(before)))
        return {};
    while (query.next())
        members << query.value(0).toString();
    // Any other count means the new exercises were not read back as written.
    if (members.size() != many)
        return {};
    // The first member again at the end, so the lesson holds many + 1 entries with one repeat.
    members << members.first();
    if (QueryTableFixture::addLesson(mStore,
                                     {{QStringLiteral("Title"), QStringLiteral("Lang")},
                                      {QStringLiteral("Language"), QStringLiteral("French")}},
                                     members)
            .isEmpty())
        return {};
    return members;
}

void BookshelfTest::longLessonAddsWithProgress()
{
    const int many = 12345;
    // 12345 new exercises make a lesson of 12346 members.
    const QStringList members = addLongLesson(many);
    QCOMPARE(members.size(), many + 1);
    openForm();
    selectLessons(true);
    auto* lessons = child<QTableView>("tblLesson");
    QCOMPARE(lessons->model()->rowCount(), 1);

    const int showAfter = WorkProgress::showAfterMs();
    WorkProgress::setShowAfterMs(0);
    // Records the progress dialog's titles and counts the events the window answered while it
    // showed.
    ProgressWatch watch;
    QVERIFY(QMetaObject::invokeMethod(mRoot, "lessonDoubleClicked", Q_ARG(QModelIndex, lessons->model()->index(0, 1))));
    WorkProgress::setShowAfterMs(showAfter);
    QCOMPARE(watch.shown(), QStringList{QStringLiteral("Adding Lessons to Studylist...")});
    // The window handled events while the progress dialog showed.
    QVERIFY(watch.answeredWhileShown() > 0);
    // Every member arrived in the lesson's order, the repeated first one last.
    QCOMPARE(studyIds(), members);
    QCOMPARE(child<ZoListView>("tblStudyList")->numRows(), many + 1);
    // The last entry, at index many, still records the lesson's title.
    QCOMPARE(mStudy->exerciseAt(many).value(QStringLiteral("FromLesson")), QStringLiteral("Lang"));
}

void BookshelfTest::firstListingWaitsForNoRead_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("terms");
    // "every exercise": all four terms in the listing's order. "a language and a term": French
    // with "merci" matches both "Merci" and "merci beaucoup", but not "bonjour".
    QTest::newRow("every exercise") << 0 << QString() << QStringList{"bonjour", "gracias", "Merci", "merci beaucoup"};
    QTest::newRow("a language and a term") << 1 << QStringLiteral("merci") << QStringList{"Merci", "merci beaucoup"};
}

void BookshelfTest::firstListingWaitsForNoRead()
{
    QFETCH(int, filter);
    QFETCH(QString, typed);
    QFETCH(QStringList, terms);
    for (const char* term : {"merci beaucoup", "gracias", "bonjour", "Merci"})
        addExercise(QLatin1String(term),
                    term == QLatin1String("gracias") ? QStringLiteral("Spanish") : QStringLiteral("French"));
    // A store of its own, as after the program's start: nothing of its rows read.
    closeForm();
    // The store plug-in object is deleted so the next instance is a fresh store that has read none
    // of its rows.
    delete PluginLocator::instance(QStringLiteral("plugins_dll/Managers/Storekeeper.dll"));
    mStore = SignedInUser::store();
    QVERIFY(mStore);
    QObject* store = PluginLocator::instance(QStringLiteral("plugins_dll/Managers/Storekeeper.dll"));
    // The French filter is stored before the form exists, so the form starts on it.
    if (filter > 0) {
        QSettings().setValue(QStringLiteral("users/learner/LibraryLanguage"),
                             mLanguages->idOf(QStringLiteral("French")));
    }

    // Sign-in: the count the window asks starts the read, then the tab lists.
    mStore->uploadableCount(QStringLiteral("learner"));
    // The read has started and is still running when the form is made.
    QVERIFY(store->property("exerciseRowsLoading").toBool());
    createForm();
    QVERIFY(mForm);
    // The search text is set before the first refreshData, so the waiting listing must apply it.
    child<QLineEdit>("lEditSearchField")->setText(typed);
    mForm->refreshData();
    // The rows are taken up only from the window's loop: the listing did not wait.
    QVERIFY(store->property("exerciseRowsLoading").toBool());
    // While the rows load, the exercise node shows a horizontal ellipsis in place of the count and
    // the table is empty. Lessons are listed at once.
    QCOMPARE(treeText(0), QString(QStringLiteral("Exercises (") + QChar(0x2026) + QLatin1Char(')')));
    auto* view = child<QTableView>("tblExercise");
    QCOMPARE(view->model()->rowCount(), 0);
    QCOMPARE(treeText(1), QStringLiteral("Lessons (0)"));

    // QTRY lets the window's loop take up the rows, after which the listing runs with the filter
    // and text.
    QTRY_COMPARE(treeText(0), QStringLiteral("Exercises (%1)").arg(terms.size()));
    QVERIFY(!store->property("exerciseRowsLoading").toBool());
    QStringList listed;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        listed << view->model()->index(row, 1).data().toString();
    QCOMPARE(listed, terms);
    // Add All is enabled once rows are listed.
    QVERIFY(child<QPushButton>("btnAddAll")->isEnabled());
}

void BookshelfTest::lessonRecordMembers_data()
{
    QTest::addColumn<Record>("lesson");
    QTest::addColumn<QStringList>("members");
    QTest::newRow("in order, repeats kept")
        << Record{{"ExerciseCount", "3"}, {"EId1", "7"}, {"EId2", "4"}, {"EId3", "7"}} << QStringList{"7", "4", "7"};
    QTest::newRow("a member without an id left out")
        << Record{{"ExerciseCount", "3"}, {"EId1", "7"}, {"EId2", ""}, {"EId3", "9"}} << QStringList{"7", "9"};
    // EId2 lies past ExerciseCount 1, so it is not read.
    QTest::newRow("ids past the count left out")
        << Record{{"ExerciseCount", "1"}, {"EId1", "7"}, {"EId2", "8"}} << QStringList{"7"};
    // The keys are built from the number, so EId10 follows EId2 and not EId1. The absent EId3 to
    // EId9 read as empty and are left out.
    QTest::newRow("ten members and more, by number")
        << Record{{"ExerciseCount", "11"}, {"EId1", "1"}, {"EId2", "2"}, {"EId10", "10"}, {"EId11", "11"}}
        << QStringList{"1", "2", "10", "11"};
    // Without a count, or with one that is not a number, toInt gives 0 and the loop reads nothing.
    QTest::newRow("no count") << Record{{"EId1", "7"}} << QStringList();
    QTest::newRow("a count that is not a number") << Record{{"ExerciseCount", "x"}, {"EId1", "7"}} << QStringList();
}

void BookshelfTest::lessonRecordMembers()
{
    QFETCH(Record, lesson);
    QFETCH(QStringList, members);
    QCOMPARE(LessonRecords::memberIds(lesson), members);
}

// QTEST_MAIN creates the QApplication the widget tests need and runs every test slot.
QTEST_MAIN(BookshelfTest)
#include "tst_bookshelf.moc"
