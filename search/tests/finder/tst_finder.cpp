/*
 * Tests the Finder search tab by loading its plug-in into a dialog fixture and scripting each
 * network operation through tree().scriptNet, often with reply rows read from JSON files written
 * into the test tree. Before each test, init() resets the fixture, signs in ann with French and
 * Spanish, clears the study list and opens a fresh tab; cleanup() deletes the tab. Helpers type a
 * search, click result rows and Download, and read back table columns, page buttons, download-bar
 * faces, message boxes and recorded network calls. Download-queue tests wait with QTRY until every
 * bar reaches its final face, then check which ids were fetched and which terms reached the study
 * list.
 */
#include "DialogFixture.h"
#include "IDbManager.h"
#include "IForm.h"
#include "INetManager.h"
#include "IStudyResource.h"
#include "IUserResource.h"
#include "LanguageComboHelper.h"
#include "PluginLocator.h"
#include "ScreenTexts.h"
#include "SignedInUser.h"
#include "StoreRefusal.h"
#include "TestDatabase.h"
#include "WizardDriver.h"
#include "ZoDbHelper.h"
#include "ZoExercise.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

using Hash = QHash<QString, QString>;

namespace {

// Plug-in path handed to PluginLocator::load each time openForm() builds a new tab.
const char* const kFinder = "plugins_dll/Forms/Finder.dll";

// Stores a user with these fluency languages and signs them in.
void signIn(const QString& name, const QStringList& languages)
{
    // QVERIFY returns only from this helper, not from the calling test: a failed sign-in is still
    // recorded as a failure, but the caller carries on.
    QVERIFY(SignedInUser::signIn(name, languages));
}

} // namespace

// Each test function gets its own tab from init() and loses it in cleanup(); between closeForm()
// and the next openForm(), mForm is null and form() must not be called.
class TestFinder : public QObject
{
    Q_OBJECT

    DialogFixture<> mFixture;
    // Interface of the loaded tab. The widget it hands out is deleted by closeForm(), which also
    // resets this pointer so that cleanup() does not delete the widget a second time.
    IForm* mForm = nullptr;

    // The fixture's WizardTestTree. Its own tree() is the on-disk tree, so file paths are built as
    // tree().tree().filePath(...).
    WizardTestTree& tree() { return mFixture.tree(); }
    // Dereferences mForm without a check, so it needs an open form.
    QWidget* form() const { return mForm->widget(); }
    template <class T>
    T* child(const char* name) const
    {
        // Searches all descendants by object name. The warning names a widget that is missing,
        // because callers use the result directly without checking it for null.
        T* found = form()->findChild<T*>(QLatin1String(name));
        if (!found)
            qWarning("no child %s", name);
        return found;
    }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }
    // The results table. Column 0 holds each row's persistent id and is hidden; visible columns
    // start at 1.
    QTableWidget* table() const { return child<QTableWidget>("tbl"); }
    // The search-language combo: "Select Language" comes first, the user's fluencies follow, and
    // "Add Language..." is last.
    QComboBox* languages() const { return child<QComboBox>("cmbLanguagesNative"); }

    // A fresh tab as the main window makes it at sign-in.
    void openForm()
    {
        // Repeats the calls the main window makes at sign-in: the host is set before init(), then
        // the view is translated, its lists are filled and its data is refreshed. Other tests
        // repeat the last three calls to mimic a language change or a new sign-in.
        mForm = PluginLocator::load<IForm>(QLatin1String(kFinder));
        QVERIFY(mForm);
        mForm->setMainWindow(mFixture.host());
        mForm->init();
        mForm->retranslateView();
        mForm->updateViewLists();
        mForm->refreshData();
        // Gives the layout a fixed size before it is shown; resultsShowRows and
        // kindChoicesAfterFontChange resize it again.
        form()->resize(900, 600);
        form()->show();
    }

    void closeForm()
    {
        // The form is deleted at once, not later. The sign-out row of closedWhileDownloading uses
        // deleteLater() instead and clears mForm itself.
        delete form();
        mForm = nullptr;
    }

    // Types the search, chooses the kind and the language, and clicks Search.
    void searchFor(const QString& text, const QString& language, bool lessons = false)
    {
        // The radio button chooses the kind of search, and with it which query operation
        // (queryExercises or queryLessons) the click sends.
        child<QRadioButton>(lessons ? "rbSearchLessons" : "rbSearchExercises")->setChecked(true);
        child<QLineEdit>("lEditSearch")->setText(text);
        // findText returns -1 for a name that is not in the combo, and setCurrentIndex(-1) leaves
        // no item chosen. The checks rows pass "Select Language", which is item 0.
        languages()->setCurrentIndex(languages()->findText(language));
        // Tests compare the table right after this click, so the scripted reply is expected to be
        // shown by the time the click returns.
        QTest::mouseClick(button("btnSearch"), Qt::LeftButton);
    }

    QStringList visiblePageButtons() const
    {
        QStringList shown;
        // The fixed order of these names is the order that pageButtons_data lists. isHidden()
        // reads the widget's own hidden flag, whatever the state of its parents.
        for (const char* name : {"label", "btnPage1", "btnPage2", "btnPage3", "btnPage4"}) {
            QWidget* w = form()->findChild<QWidget*>(QLatin1String(name));
            if (w && !w->isHidden())
                shown << QLatin1String(name);
        }
        return shown;
    }

    QStringList column(int col) const
    {
        QStringList texts;
        for (int row = 0; row < table()->rowCount(); ++row)
            texts << (table()->item(row, col) ? table()->item(row, col)->text() : QStringLiteral("<none>"));
        return texts;
    }

    static Hash exerciseRow(const QString& pid, const QString& term)
    {
        // Every exercise row is French from Lyon, France, voiced by bob, with MediaName built from
        // the pid; exerciseRows expects France, Lyon and bob in columns 2 to 4.
        return {{"PId", pid},          {"Term", term},    {"Language", "French"},   {"Country", "France"},
                {"Locality", "Lyon"},  {"Voice", "bob"},  {"MediaPath", "Content"}, {"MediaName", pid + ".ogg"},
                {"FluencyLevel", "3"}, {"Creator", "bob"}};
    }

    static Hash lessonRow(const QString& pid, const QString& title, int members)
    {
        // LearnerLevel "3" is shown as "Intermediate" in lessonRows. UserId and Username stay
        // fixed, and every lesson names carla.
        Hash row{{"PId", pid},          {"Title", title}, {"Description", "about " + title},
                 {"Username", "carla"}, {"UserId", "31"}, {"Language", "fra"},
                 {"LearnerLevel", "3"}};
        // Adds members EId1..EIdN. For example, lessonRow("pl-1", "Animaux", 3) gets EId1
        // "pl-1-m1" up to EId3 "pl-1-m3", and lessonRows expects its Exercises column to read "3".
        for (int i = 1; i <= members; ++i)
            row.insert(QStringLiteral("EId%1").arg(i), QStringLiteral("%1-m%2").arg(pid).arg(i));
        return row;
    }

    bool writeRows(const QString& name, const QList<Hash>& rows)
    {
        // Writes the file into the tree folder, where script values of the form "@name" refer to
        // it.
        return ScriptedNet::writeRows(tree().tree().filePath(name), rows);
    }

    // One page of results for every call of op, status 1 and the total.
    bool scriptResults(const char* op, const QList<Hash>& rows, const QString& total = QStringLiteral("1"))
    {
        // For example, scriptResults("queryExercises", rows, "90") writes queryExercises.json and
        // scripts queryExercises = 1, queryExercises.total = 90 and queryExercises.results =
        // @queryExercises.json.
        const QString name = QLatin1String(op);
        return writeRows(name + QStringLiteral(".json"), rows)
               && tree().scriptNet({{name, "1"},
                                    {name + QStringLiteral(".total"), total},
                                    {name + QStringLiteral(".results"), "@" + name + QStringLiteral(".json")}});
    }

    static IStudyResource* study()
    {
        // init() clears the study list through this call before each test, and tests read the list
        // back through it.
        return PluginLocator::load<IStudyResource>(QStringLiteral("plugins_dll/Resources/ZoStudyResource.dll"));
    }

    QStringList studyTerms() const
    {
        QStringList terms;
        // Asks the locator again for each term; the test treats every call as returning the same
        // study list.
        for (int i = 0; i < study()->count(); ++i)
            terms << study()->termAt(i);
        return terms;
    }

    // The local id of the stored manifest with that persistent id, 0 when none.
    static int storedIdOf(const QString& pid) { return ZoDbHelper().localIdOf(pid); }

    // A French exercise stored with that persistent id; its local id, empty on failure.
    static QString storeExercise(const QString& pid, const QString& term)
    {
        ZoExercise exercise(Hash{{"PId", pid},
                                 {"Term", term},
                                 {"Language", "French"},
                                 {"MediaPath", "Content"},
                                 {"MediaName", pid + ".ogg"},
                                 {"Country", "France"},
                                 {"Voice", "bob"},
                                 {"Creator", "bob"}});
        // Loads the store plug-in directly, so the exercise is stored before the tab ever searches
        // or downloads it.
        auto* store = PluginLocator::load<IDbManager>(QStringLiteral("plugins_dll/Managers/Storekeeper.dll"));
        // A return value of 1 from insertExercise counts as success, and the exercise's id is then
        // its local id. An empty string means either that the plug-in failed to load or that the
        // insert did not return 1.
        return store && store->insertExercise(QStringLiteral("Exercise"), &exercise) == 1 ? exercise.id() : QString();
    }

    // A persistent id of this test's own, so that nothing is stored yet.
    static QString qid(int i)
    {
        // For example, qid(1) in the "all stored" row of lessonMembers is "lessonMembers-all
        // stored-q1". All tests share the one database that initTestCase creates, so ids that
        // include the function and row keep stored rows from earlier tests from matching.
        return QStringLiteral("%1-%2-q%3")
            .arg(QLatin1String(QTest::currentTestFunction()), QLatin1String(QTest::currentDataTag()))
            .arg(i);
    }

    // Three found exercises shown, with more script for the downloads.
    bool threeResults(const Hash& downloads)
    {
        // The caller's download script is kept, and the query keys are added to it, so a single
        // scriptNet call sets up both the search and the downloads.
        Hash script = downloads;
        script.insert(QStringLiteral("queryExercises"), QStringLiteral("1"));
        script.insert(QStringLiteral("queryExercises.results"), QStringLiteral("@three.json"));
        // The rows carry qid(1) to qid(3) with the terms eins, zwei and drei, in table order, so
        // the download order can be checked against the qid numbers.
        if (!writeRows(QStringLiteral("three.json"),
                       {exerciseRow(qid(1), "eins"), exerciseRow(qid(2), "zwei"), exerciseRow(qid(3), "drei")})
            || !tree().scriptNet(script))
            return false;
        // The search text is arbitrary, since the results come from the script.
        searchFor(QStringLiteral("x"), QStringLiteral("French"));
        // Returns false unless exactly three rows are shown, so QVERIFY(threeResults(...)) stops a
        // test before any download is made.
        return table()->rowCount() == 3;
    }

    // Chooses a result row with the mouse and clicks Download.
    void downloadRow(int row)
    {
        // Clicks the centre of column 1, since column 0 is hidden and has no area on screen;
        // visualItemRect gives viewport coordinates, matching the viewport that receives the
        // click.
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {},
                          table()->visualItemRect(table()->item(row, 1)).center());
        // Download acts on the row chosen by the click before it.
        QTest::mouseClick(button("btnDownload"), Qt::LeftButton);
    }

    QList<QWidget*> bars() const
    {
        QList<QWidget*> shown;
        // Download bars are found by the object name "ZoDownload". Hidden bars are skipped, so
        // bars removed by "Clear Downloaded" drop out of faces().
        for (QWidget* bar : form()->findChildren<QWidget*>(QStringLiteral("ZoDownload"))) {
            if (!bar->isHidden())
                shown << bar;
        }
        return shown;
    }

    QStringList faces() const
    {
        QStringList result;
        for (QWidget* bar : bars()) {
            // Assumes each bar has both buttons; the result is dereferenced without a check.
            auto* complete = bar->findChild<QPushButton*>(QStringLiteral("btnDownloadComplete"));
            auto* error = bar->findChild<QPushButton*>(QStringLiteral("btnError"));
            // A bar reads "complete" when its complete button shows. Otherwise, when its error
            // button shows, it reads that button's text, for example "Queued" or "Error", with "
            // (off)" added when the button is disabled; a cancelled queued job thus reads
            // "Cancelled (off)". A bar with neither button shown reads "running".
            if (!complete->isHidden())
                result << QStringLiteral("complete");
            else if (!error->isHidden())
                result << error->text() + (error->isEnabled() ? QString() : QStringLiteral(" (off)"));
            else
                result << QStringLiteral("running");
        }
        return result;
    }

    QStringList downloadedIds()
    {
        QStringList ids;
        // Argument 0 of each recorded downloadExercise call is the persistent id of the row that
        // was downloaded.
        for (const auto& call : tree().netCalls(QStringLiteral("downloadExercise")))
            ids << call.arg(0);
        return ids;
    }

    QStringList headers() const
    {
        QStringList labels;
        for (int i = 0; i < table()->columnCount(); ++i)
            labels << table()->horizontalHeaderItem(i)->text();
        return labels;
    }

private slots:
    void initTestCase()
    {
        // The database file is created once, in the tree, for every test in this class; this is
        // why qid() makes ids unique per test.
        QVERIFY(mFixture.setUp());
        QVERIFY(TestDatabase::createFile(tree().tree().filePath(QStringLiteral("vireda.db"))));
        QVERIFY(SignedInUser::users());
    }

    void init()
    {
        // The form is opened after the sign-in, since it reads the user's languages when it is
        // built. setChanged(false) makes each test's isChanged() check see only its own downloads.
        QVERIFY(mFixture.reset());
        signIn(QStringLiteral("ann"), {QStringLiteral("French"), QStringLiteral("Spanish")});
        study()->clearList();
        study()->setChanged(false);
        openForm();
    }

    void cleanup()
    {
        if (mForm)
            closeForm();
    }

    void cleanupTestCase() { mFixture.tearDown(); }

    void isTheSearchTab()
    {
        QCOMPARE(mForm->title(), QStringLiteral("Search"));
        // The tab sits at index 3 and loads its translation from a file named "search-" followed
        // by the language name. Download, Clear and Study stay disabled until there is something
        // to act on, and no page buttons show before a search.
        QCOMPARE(mForm->tabIndex(), 3);
        QCOMPARE(mForm->translationFileName(QStringLiteral("Deutsch")), QStringLiteral("search-Deutsch"));
        QCOMPARE(form()->objectName(), QStringLiteral("Finder"));
        QVERIFY(!button("btnDownload")->isEnabled());
        QVERIFY(!button("btnClear")->isEnabled());
        QVERIFY(!button("btnStudy")->isEnabled());
        QVERIFY(visiblePageButtons().isEmpty());
        QVERIFY(table()->isSortingEnabled());
        QVERIFY(table()->isColumnHidden(0));
        // Exercise headers are the default before any search; lessonRows shows the header set that
        // a lesson search brings.
        QCOMPARE(headers(), QStringList({"pmid", "Study Term", "Country", "Locality", "Voice"}));
    }

    // Each check stops the search with its text and sends nothing.
    void checks_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("box");
        // The script column holds "key = value", or nothing; checks() splits it into one scripted
        // entry.
        QTest::newRow("offline sign-in") << "isOfflineLogin = 1"
                                         << "chien"
                                         << "French"
                                         << WizardTestTree::info(
                                                "Please login online to enable search, upload and download.");
        QTest::newRow("no search text") << ""
                                        << ""
                                        << "French" << WizardTestTree::info("There were no search terms entered.");
        QTest::newRow("no language") << ""
                                     << "chien"
                                     << "Select Language" << WizardTestTree::info("No language selected.");
    }

    void checks()
    {
        QFETCH(QString, script);
        QFETCH(QString, text);
        QFETCH(QString, language);
        QFETCH(QString, box);
        Hash results;
        // For example, "isOfflineLogin = 1" becomes the key "isOfflineLogin" with the value "1".
        if (!script.isEmpty())
            results.insert(script.section(QLatin1String(" = "), 0, 0), script.section(QLatin1String(" = "), 1));
        // Called for every row, including the rows with an empty script.
        QVERIFY(tree().scriptNet(results));
        searchFor(text, language);
        // Each check raises exactly one information box, sends no query and leaves the program
        // online.
        QCOMPARE(tree().boxes(), QStringList{box});
        QVERIFY(tree().netCalls(QStringLiteral("queryExercises")).isEmpty());
        QCOMPARE(mFixture.host()->offlineMoves, 0);
    }

    // A stopped query service takes the program and the tab offline.
    void queryServiceDown()
    {
        // Scripts the query service as stopped; the expected outcome is an offline move with no
        // message box, a disabled Search button and a cleared search field.
        QVERIFY(tree().scriptNet({{"isQueryServiceStarted", "0"}}));
        searchFor(QStringLiteral("chien"), QStringLiteral("French"));
        QVERIFY(tree().boxes().isEmpty());
        QVERIFY(tree().netCalls(QStringLiteral("queryExercises")).isEmpty());
        QCOMPARE(mFixture.host()->offlineMoves, 1);
        QVERIFY(!button("btnSearch")->isEnabled());
        QVERIFY(child<QLineEdit>("lEditSearch")->text().isEmpty());
    }

    void criteria_data()
    {
        QTest::addColumn<bool>("lessons");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Hash>("expected");
        // The French choice is sent as "fra" for both the search and the results language, with 20
        // results per page and page 1 first. Exercise searches send Term; lesson searches send the
        // same text as both Title and Description, empty text included.
        QTest::newRow("exercises") << false << "chien noir"
                                   << Hash{{"LanguageID", "fra"},
                                           {"ResultsLanguageID", "fra"},
                                           {"MaxResults", "20"},
                                           {"PageNum", "1"},
                                           {"Term", "chien noir"}};
        QTest::newRow("lessons") << true << "Animaux" << Hash{{"LanguageID", "fra"}, {"ResultsLanguageID", "fra"},
                                                              {"MaxResults", "20"},  {"PageNum", "1"},
                                                              {"Title", "Animaux"},  {"Description", "Animaux"}};
        QTest::newRow("lessons, no text") << true << "" << Hash{{"LanguageID", "fra"}, {"ResultsLanguageID", "fra"},
                                                                {"MaxResults", "20"},  {"PageNum", "1"},
                                                                {"Title", ""},         {"Description", ""}};
    }

    void criteria()
    {
        QFETCH(bool, lessons);
        QFETCH(QString, text);
        QFETCH(Hash, expected);
        QVERIFY(tree().scriptNet({{lessons ? "queryLessons" : "queryExercises", "1"}}));
        searchFor(text, QStringLiteral("French"), lessons);
        const auto calls = tree().netCalls(lessons ? QStringLiteral("queryLessons") : QStringLiteral("queryExercises"));
        QCOMPARE(calls.size(), 1);
        // The whole hash is compared, so any extra criterion also fails the test.
        QCOMPARE(calls.first().hashArg(0), expected);
    }

    // The total decides the page buttons; a failed search has none.
    void pageButtons_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QStringList>("shown");
        // The page count is the total divided by 20, rounded up, and buttons show only when there
        // are two or more pages. For example, 20 gives one page and no buttons, 21 and 40 give
        // two, 41 gives three and 61 gives four.
        const QStringList two{"label", "btnPage1", "btnPage2"};
        QTest::newRow("20") << "1"
                            << "20" << QStringList();
        QTest::newRow("21") << "1"
                            << "21" << two;
        QTest::newRow("40") << "1"
                            << "40" << two;
        QTest::newRow("41") << "1"
                            << "41" << (two + QStringList{"btnPage3"});
        QTest::newRow("61") << "1"
                            << "61" << (two + QStringList{"btnPage3", "btnPage4"});
        // Status 2 (no results) and -1 (service error) show no buttons even with a total of 61.
        QTest::newRow("no results") << "2"
                                    << "61" << QStringList();
        QTest::newRow("service error") << "-1"
                                       << "61" << QStringList();
    }

    void pageButtons()
    {
        QFETCH(QString, status);
        QFETCH(QString, total);
        QFETCH(QStringList, shown);
        QVERIFY(tree().scriptNet({{"queryExercises", status}, {"queryExercises.total", total}}));
        searchFor(QStringLiteral("chien"), QStringLiteral("French"));
        QCOMPARE(visiblePageButtons(), shown);
        if (!shown.isEmpty()) {
            // The flat button marks the current page, and a new search starts on page 1.
            QVERIFY(button("btnPage1")->isFlat());
            QVERIFY(!button("btnPage2")->isFlat());
        }
    }

    void statusOutcomes_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<int>("offlineMoves");
        // Status 1 shows results quietly, 2 means none found, -1 a service failure and -3 a reply
        // over the accepted limits. Status 0 raises no box but makes one offline move.
        QTest::newRow("found") << "1" << QStringList() << 0;
        QTest::newRow("none") << "2" << QStringList{WizardTestTree::info("Search found no results.")} << 0;
        QTest::newRow("service error") << "-1"
                                       << QStringList{WizardTestTree::warning(
                                              "The Vireda search service is not working right now.\n"
                                              "Please check your Internet connection and try again in a few minutes.")}
                                       << 0;
        QTest::newRow("reply past a limit")
            << "-3"
            << QStringList{WizardTestTree::warning(
                   "The reply to this search was refused because it is larger than the program accepts: more than "
                   "1000 results, a lesson of more than 1000 exercises, or more than 32 MB.\n"
                   "Nothing of it is shown. Please search with other words.")}
            << 0;
        QTest::newRow("offline") << "0" << QStringList() << 1;
    }

    void statusOutcomes()
    {
        QFETCH(QString, status);
        QFETCH(QStringList, boxes);
        QFETCH(int, offlineMoves);
        QVERIFY(tree().scriptNet({{"queryExercises", status}}));
        searchFor(QStringLiteral("chien"), QStringLiteral("French"));
        QCOMPARE(tree().boxes(), boxes);
        QCOMPARE(mFixture.host()->offlineMoves, offlineMoves);
        // The Search button stays enabled exactly when the host recorded no move offline.
        QCOMPARE(button("btnSearch")->isEnabled(), offlineMoves == 0);
    }

    // Without a network manager the tab works offline and asks nothing of it.
    void withoutNetworkManager()
    {
        // The tab is closed before Courier.so is removed, so that the new tab is built without a
        // network manager.
        closeForm();
        QVERIFY(tree().tree().removePlugin(QStringLiteral("Managers"), QStringLiteral("Courier.so")));
        openForm();
        // The plug-in is put back before any QCOMPARE or QVERIFY that could end the test early, so
        // later tests still find it; the result is checked only after the search.
        const bool restored = tree().tree().addPlugin(QStringLiteral("shell/ScriptedNetManager.so"),
                                                      QStringLiteral("Managers"), QStringLiteral("Courier.so"));
        QCOMPARE(mForm->customRefresh(), 1);
        searchFor(QStringLiteral("chien"), QStringLiteral("French"));
        QVERIFY(restored);
        QCOMPARE(mFixture.host()->offlineMoves, 1);
        QVERIFY(!button("btnSearch")->isEnabled());
        QVERIFY(tree().netCalls(QString()).isEmpty());
    }

    // After an online sign-in the program may go offline; the tab follows
    // when it is shown next.
    void offlineAfterOnlineSignIn()
    {
        // An empty script answers with the default online state, so the refresh keeps the typed
        // text and the Search button.
        QVERIFY(tree().scriptNet({}));
        child<QLineEdit>("lEditSearch")->setText(QStringLiteral("chien"));
        QCOMPARE(mForm->customRefresh(), 1);
        QVERIFY(button("btnSearch")->isEnabled());
        QCOMPARE(child<QLineEdit>("lEditSearch")->text(), QStringLiteral("chien"));

        // The same refresh under an offline sign-in disables Search and Download and empties the
        // field, the table and the page buttons.
        QVERIFY(tree().scriptNet({{"isOfflineLogin", "1"}}));
        QCOMPARE(mForm->customRefresh(), 1);
        QVERIFY(!button("btnSearch")->isEnabled());
        QVERIFY(!button("btnDownload")->isEnabled());
        QVERIFY(child<QLineEdit>("lEditSearch")->text().isEmpty());
        QCOMPARE(table()->rowCount(), 0);
        QVERIFY(visiblePageButtons().isEmpty());
    }

    void languageCombo_data()
    {
        QTest::addColumn<QStringList>("fluencies");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("selected");
        // With no fluencies the combo holds only its two fixed items. A stored "spa" selects
        // Spanish only when Spanish is among the fluencies; otherwise "Select Language" stays
        // chosen.
        QTest::newRow("no fluencies") << QStringList() << QString() << QStringList{"Select Language", "Add Language..."}
                                      << "Select Language";
        QTest::newRow("stored language") << QStringList{"French", "Spanish"} << "spa"
                                         << QStringList{"Select Language", "French", "Spanish", "Add Language..."}
                                         << "Spanish";
        QTest::newRow("stored language not spoken")
            << QStringList{"French"} << "spa" << QStringList{"Select Language", "French", "Add Language..."}
            << "Select Language";
    }

    void languageCombo()
    {
        QFETCH(QStringList, fluencies);
        QFETCH(QString, stored);
        QFETCH(QStringList, items);
        QFETCH(QString, selected);
        // The open tab is closed first, and the stored choice is written under bea's key before
        // reopening, so that the new tab reads both the new user and the setting.
        closeForm();
        signIn(QStringLiteral("bea"), fluencies);
        QSettings().setValue(QStringLiteral("users/bea/SearchLanguage"), stored);
        openForm();
        QStringList shown;
        for (int i = 0; i < languages()->count(); ++i)
            shown << languages()->itemText(i);
        QCOMPARE(shown, items);
        QCOMPARE(languages()->currentText(), selected);
    }

    void exerciseRows()
    {
        // The term keeps its markup as plain cell text: "<b>chien</b>" is shown as it came.
        QVERIFY(scriptResults("queryExercises", {exerciseRow("pm-1", "<b>chien</b>"), exerciseRow("pm-2", "chat")}));
        searchFor(QStringLiteral("ch"), QStringLiteral("French"));
        QCOMPARE(table()->rowCount(), 2);
        QCOMPARE(column(0), QStringList({"pm-1", "pm-2"}));
        QCOMPARE(column(1), QStringList({"<b>chien</b>", "chat"}));
        QCOMPARE(column(2), QStringList({"France", "France"}));
        QCOMPARE(column(3), QStringList({"Lyon", "Lyon"}));
        QCOMPARE(column(4), QStringList({"bob", "bob"}));
        QVERIFY(tree().boxes().isEmpty());
    }

    void lessonRows()
    {
        QVERIFY(scriptResults("queryLessons", {lessonRow("pl-1", "Animaux", 3), lessonRow("pl-2", "Couleurs", 1)}));
        searchFor(QStringLiteral("a"), QStringLiteral("French"), true);
        // Lesson results swap in their own headers. Column 4 counts each lesson's EId keys (3 and
        // 1), and LearnerLevel "3" reads "Intermediate".
        QCOMPARE(headers(), QStringList({"pmid", "Title", "Description", "Learner Level", "Exercises", "Username"}));
        QCOMPARE(column(0), QStringList({"pl-1", "pl-2"}));
        QCOMPARE(column(1), QStringList({"Animaux", "Couleurs"}));
        QCOMPARE(column(2), QStringList({"about Animaux", "about Couleurs"}));
        QCOMPARE(column(3), QStringList({"Intermediate", "Intermediate"}));
        QCOMPARE(column(4), QStringList({"3", "1"}));
        QCOMPARE(column(5), QStringList({"carla", "carla"}));
    }

    // A language change relabels the headers of the rows shown.
    void retranslateKeepsTheKindShown()
    {
        QVERIFY(scriptResults("queryLessons", {lessonRow("pl-1", "Animaux", 2)}));
        searchFor(QStringLiteral("a"), QStringLiteral("French"), true);
        // The same three calls as a language change: the lesson headers must stay and must not
        // fall back to the exercise set.
        mForm->retranslateView();
        mForm->updateViewLists();
        mForm->refreshData();
        QCOMPARE(headers(), QStringList({"pmid", "Title", "Description", "Learner Level", "Exercises", "Username"}));
        QCOMPARE(column(1), QStringList{"Animaux"});
    }

    // The same learner keeps the search; another one starts afresh.
    void refreshDataRule()
    {
        QVERIFY(scriptResults("queryExercises", {exerciseRow("pm-1", "chien")}));
        // Spanish is searched even though the scripted rows are French, because the test only
        // checks what is kept across the refresh.
        searchFor(QStringLiteral("chien"), QStringLiteral("Spanish"));
        mForm->retranslateView();
        mForm->updateViewLists();
        mForm->refreshData();
        QCOMPARE(column(1), QStringList{"chien"});
        QCOMPARE(child<QLineEdit>("lEditSearch")->text(), QStringLiteral("chien"));
        QCOMPARE(languages()->currentText(), QStringLiteral("Spanish"));

        // A different user signs in, so the same refresh clears the rows, the text and the chosen
        // language.
        signIn(QStringLiteral("carl"), {QStringLiteral("French")});
        mForm->retranslateView();
        mForm->updateViewLists();
        mForm->refreshData();
        QCOMPARE(table()->rowCount(), 0);
        QVERIFY(child<QLineEdit>("lEditSearch")->text().isEmpty());
        QCOMPARE(languages()->currentText(), QStringLiteral("Select Language"));
    }

    void pageFourText_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("shown");
        QTest::newRow("20 rows") << 20 << true;
        QTest::newRow("19 rows") << 19 << false;
    }

    void pageFourText()
    {
        QFETCH(int, rows);
        QFETCH(bool, shown);
        QList<Hash> page;
        for (int i = 0; i < rows; ++i)
            page << exerciseRow(QStringLiteral("pm-%1").arg(i), QStringLiteral("chien %1").arg(i));
        // A total of 90 needs five pages of 20, but at most four page buttons are shown.
        QVERIFY(scriptResults("queryExercises", page, "90"));
        searchFor(QStringLiteral("chien"), QStringLiteral("French"));
        QVERIFY(tree().boxes().isEmpty());
        QTest::mouseClick(button("btnPage4"), Qt::LeftButton);
        QCOMPARE(table()->rowCount(), rows);
        QCOMPARE(tree().netCalls(QStringLiteral("queryExercises")).last().hashArg(0).value("PageNum"),
                 QStringLiteral("4"));
        const QString text = WizardTestTree::info(
            QStringLiteral("Not all results are shown. Please narrow your search to see more results."));
        // Page 4 is the last reachable page, so the "not all results" box appears only when it
        // comes back full: 20 rows raise it, 19 do not.
        QCOMPARE(tree().boxes(), shown ? QStringList{text} : QStringList());
    }

    // Pages fetched in this search come from the cache; a new search asks again.
    void cachedPages()
    {
        QVERIFY(writeRows("p1.json", {exerciseRow("pm-1", "chien 1")}));
        QVERIFY(writeRows("p2.json", {exerciseRow("pm-2", "chien 2")}));
        QVERIFY(writeRows("p3.json", {exerciseRow("pm-3", "chien 3")}));
        // The "|" separated results are expected to answer successive queryExercises calls in
        // turn: @p1.json for the first, @p2.json for the second, @p3.json for the third.
        QVERIFY(tree().scriptNet({{"queryExercises", "1"},
                                  {"queryExercises.total", "41"},
                                  {"queryExercises.results", "@p1.json | @p2.json | @p3.json"}}));
        searchFor(QStringLiteral("chien"), QStringLiteral("French"));
        QTest::mouseClick(button("btnPage2"), Qt::LeftButton);
        QCOMPARE(column(1), QStringList{"chien 2"});
        QVERIFY(button("btnPage2")->isFlat());
        QVERIFY(!button("btnPage1")->isFlat());
        QTest::mouseClick(button("btnPage1"), Qt::LeftButton);
        QCOMPARE(column(1), QStringList{"chien 1"});
        QTest::mouseClick(button("btnPage2"), Qt::LeftButton);
        QCOMPARE(column(1), QStringList{"chien 2"});
        QStringList pages;
        for (const auto& call : tree().netCalls(QStringLiteral("queryExercises")))
            pages << call.hashArg(0).value("PageNum");
        // The two extra page clicks (page 1 again, page 2 again) sent nothing: only pages 1 and 2
        // were ever asked for.
        QCOMPARE(pages, QStringList({"1", "2"}));

        // Search starts afresh even with the same criteria, so the third scripted reply ("chien
        // 3") is shown and a third query is recorded.
        QTest::mouseClick(button("btnSearch"), Qt::LeftButton);
        QCOMPARE(column(1), QStringList{"chien 3"});
        QCOMPARE(tree().netCalls(QStringLiteral("queryExercises")).size(), 3);
    }

    // A page belongs to the search made, not to what the widgets show now.
    void pageUsesTheLastSearch()
    {
        // A total of 30 gives two pages; the text and language are then changed without searching.
        QVERIFY(scriptResults("queryExercises", {exerciseRow("pm-1", "chien")}, "30"));
        searchFor(QStringLiteral("chien"), QStringLiteral("French"));
        child<QLineEdit>("lEditSearch")->setText(QStringLiteral("chat"));
        languages()->setCurrentIndex(languages()->findText(QStringLiteral("Spanish")));
        QTest::mouseClick(button("btnPage2"), Qt::LeftButton);
        const auto calls = tree().netCalls(QStringLiteral("queryExercises"));
        QCOMPARE(calls.size(), 2);
        // Page 2 is asked for with the criteria of the search made (chien in French), not with the
        // chat and Spanish now shown in the widgets.
        QCOMPARE(calls.last().hashArg(0), Hash({{"LanguageID", "fra"},
                                                {"ResultsLanguageID", "fra"},
                                                {"MaxResults", "20"},
                                                {"PageNum", "2"},
                                                {"Term", "chien"}}));
    }

    // Rows sorted by a header keep their hidden persistent ids, also when the
    // sorted table is filled again; the chosen row is the one downloaded.
    void sortThenChoose()
    {
        QVERIFY(scriptResults("queryExercises",
                              {exerciseRow("pm-b", "b"), exerciseRow("pm-c", "c"), exerciseRow("pm-a", "a"),
                               exerciseRow("pm-10", "10"), exerciseRow("pm-9", "9")},
                              "30"));
        searchFor(QStringLiteral("x"), QStringLiteral("French"));
        // Clicks 5 px inside the header of column 1, since column 0 is hidden.
        QTest::mouseClick(table()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(table()->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
        // The expected order puts "9" before "10", which a plain text comparison would not ("10"
        // sorts before "9" character by character).
        QCOMPARE(column(1), QStringList({"9", "10", "a", "b", "c"}));
        for (int row = 0; row < table()->rowCount(); ++row)
            QCOMPARE(table()->item(row, 0)->text(), "pm-" + table()->item(row, 1)->text());

        // A search stopped by a check fills the sorted table again.
        child<QLineEdit>("lEditSearch")->clear();
        // The empty text stops the search with one box, yet the table is expected to be filled
        // again with the same five rows, each still matching its hidden id.
        QTest::mouseClick(button("btnSearch"), Qt::LeftButton);
        QCOMPARE(tree().boxes().size(), 1);
        QCOMPARE(table()->rowCount(), 5);
        for (int row = 0; row < table()->rowCount(); ++row)
            QCOMPARE(table()->item(row, 0)->text(), "pm-" + table()->item(row, 1)->text());

        // A second click on the same header changes the order, so the row holding "a" is looked up
        // again rather than assumed.
        QTest::mouseClick(table()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(table()->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
        const int row = int(column(1).indexOf(QStringLiteral("a")));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {},
                          table()->visualItemRect(table()->item(row, 1)).center());
        // Download becomes enabled only once a row is chosen.
        QVERIFY(button("btnDownload")->isEnabled());
        QTest::mouseClick(button("btnDownload"), Qt::LeftButton);
        const auto downloads = tree().netCalls(QStringLiteral("downloadExercise"));
        QCOMPARE(downloads.size(), 1);
        QCOMPARE(downloads.first().arg(0), QStringLiteral("pm-a"));
    }

    // ---- the download queue ----

    // Three downloads asked for while the first runs go one after another.
    void threeQueuedJobsInOrder()
    {
        // A download starts and returns: the first job runs on while the other two are asked for.
        QVERIFY(threeResults({{"downloadExercise", "1 | 2 | 3"}, {"getDownloadStatus", "10 | 10 | 10 | 10 | 100"}}));
        // The three downloadExercise replies give each job its own download id. The status script
        // polls progress until 100, and the second and third jobs wait as "Queued" while the first
        // runs.
        downloadRow(0);
        downloadRow(1);
        downloadRow(2);
        QCOMPARE(faces(), QStringList({"running", "Queued", "Queued"}));
        QTRY_COMPARE(faces(), QStringList({"complete", "complete", "complete"}));
        // The ids were fetched in table order, and the study list keeps the same order.
        QCOMPARE(downloadedIds(), QStringList({qid(1), qid(2), qid(3)}));
        QCOMPARE(studyTerms(), QStringList({"eins", "zwei", "drei"}));
        // No "0" id appears: every downloaded exercise reached the list with its stored local id.
        QVERIFY(!study()->ids().contains(QStringLiteral("0")));
        QVERIFY(study()->isChanged());
        QVERIFY(button("btnStudy")->isEnabled());
        QTest::mouseClick(button("btnStudy"), Qt::LeftButton);
        // Clicking Study is checked through the last tab refresh the host recorded.
        QCOMPARE(mFixture.host()->tabRefreshes.last(), 1);
    }

    void cancelledWhileQueuedIsPassedOver()
    {
        QVERIFY(threeResults({{"downloadExercise", "1 | 2 | 3"}, {"getDownloadStatus", "10 | 10 | 10 | 10 | 100"}}));
        downloadRow(0);
        downloadRow(1);
        downloadRow(2);
        QCOMPARE(faces(), QStringList({"running", "Queued", "Queued"}));
        // Cancels the second bar while it is still queued.
        QTest::mouseClick(bars().at(1)->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
        // The cancelled bar keeps a disabled "Cancelled" face, and the queue moves on to the third
        // job.
        QTRY_COMPARE(faces(), QStringList({"complete", "Cancelled (off)", "complete"}));
        // qid(2) was never requested, so a queued job cancelled before its turn costs no transfer.
        QCOMPARE(downloadedIds(), QStringList({qid(1), qid(3)}));
        QCOMPARE(studyTerms(), QStringList({"eins", "drei"}));
    }

    // "Clear Downloaded" takes the finished bars only; the queue goes on.
    void clearDuringAnActiveJob()
    {
        QVERIFY(threeResults({{"downloadExercise", "1 | 2 | 3"}, {"getDownloadStatus.2", "10 | 20 | 30 | 100"}}));
        downloadRow(0);
        // Its translations are read off the window's thread: it completes from the event loop.
        QTRY_COMPARE(faces(), QStringList{"complete"});
        downloadRow(1);
        downloadRow(2);
        QCOMPARE(faces(), QStringList({"complete", "running", "Queued"}));
        // Clear is enabled once at least one bar has finished.
        QVERIFY(button("btnClear")->isEnabled());
        QTest::mouseClick(button("btnClear"), Qt::LeftButton);
        // Only the finished bar disappears; the running job and the queued one continue and then
        // complete.
        QCOMPARE(faces(), QStringList({"running", "Queued"}));
        QTRY_COMPARE(faces(), QStringList({"complete", "complete"}));
        QCOMPARE(downloadedIds(), QStringList({qid(1), qid(2), qid(3)}));
        QCOMPARE(studyTerms(), QStringList({"eins", "zwei", "drei"}));
    }

    // A lesson's members go onto the study list in the lesson's order. One
    // member that fails leaves the lesson unstored and adds nothing; the
    // queue goes on with the next job.
    void lessonMembers_data()
    {
        QTest::addColumn<bool>("firstFails");
        QTest::addColumn<QString>("firstFace");
        QTest::addColumn<QString>("firstMessage");
        QTest::newRow("all stored") << false << "complete" << QString();
        QTest::newRow("a member unreadable") << true << "Error"
                                             << "Parsing Error.";
    }

    void lessonMembers()
    {
        QFETCH(bool, firstFails);
        QFETCH(QString, firstFace);
        QFETCH(QString, firstMessage);
        // qid(1) names the first lesson and qid(2) the second; their members are "-m1" and "-m2".
        const QString first = qid(1);
        const QString second = qid(2);
        // Members stored already, but the first lesson's second member.
        QVERIFY(!storeExercise(first + QStringLiteral("-m1"), QStringLiteral("un")).isEmpty());
        // Only in the "all stored" row is the first lesson's second member stored locally, so only
        // the failing row has to fetch it, using the scripted getDownloadXml reply.
        if (!firstFails)
            QVERIFY(!storeExercise(first + QStringLiteral("-m2"), QStringLiteral("deux")).isEmpty());
        QVERIFY(!storeExercise(second + QStringLiteral("-m1"), QStringLiteral("trois")).isEmpty());
        QVERIFY(!storeExercise(second + QStringLiteral("-m2"), QStringLiteral("quatre")).isEmpty());
        QVERIFY(ScriptedNet::writeText(tree().tree().filePath(QStringLiteral("member.xml")),
                                       QStringLiteral("<message><exercise><term>deux</term></exercise></message>")));
        QVERIFY(writeRows(QStringLiteral("lessons.json"),
                          {lessonRow(first, "premier", 2), lessonRow(second, "second", 2)}));
        // Any member that is fetched gets member.xml; in the failing row the expected result is an
        // "Error" face carrying "Parsing Error.".
        QVERIFY(tree().scriptNet(
            {{"queryLessons", "1"}, {"queryLessons.results", "@lessons.json"}, {"getDownloadXml", "@member.xml"}}));
        searchFor(QStringLiteral("x"), QStringLiteral("French"), true);
        QCOMPARE(table()->rowCount(), 2);
        // The second is asked for while the first still fetches a member.
        downloadRow(0);
        downloadRow(1);
        // Each lesson's bar finishes on its own: the first with the row's face, the second
        // "complete".
        QTRY_COMPARE(faces(), QStringList({firstFace, "complete"}));
        // The failing lesson adds none of its members, not even its stored "un": for example, the
        // list holds "trois" and "quatre" only.
        const QStringList expected = firstFails ? QStringList({"trois", "quatre"})
                                                : QStringList({"un", "deux", "trois", "quatre"});
        QCOMPARE(studyTerms(), expected);
        QVERIFY(!study()->ids().contains(QStringLiteral("0")));
        // The lesson manifest itself is stored only when every member was.
        QCOMPARE(storedIdOf(first) > 0, !firstFails);
        QVERIFY(storedIdOf(second) > 0);
        if (firstFails) {
            // Clicking the error button raises one box that carries the failure message.
            auto* error = bars().first()->findChild<QPushButton*>(QStringLiteral("btnError"));
            QTest::mouseClick(error, Qt::LeftButton);
            QCOMPARE(tree().boxes().size(), 1);
            QVERIFY2(tree().boxes().first().contains(firstMessage), qPrintable(tree().boxes().first()));
        }
    }

    // A lesson and one of its members downloaded in either order: each
    // exercise is on the study list once, where it came first.
    void lessonAndMemberListedOnce_data()
    {
        QTest::addColumn<bool>("lessonFirst");
        QTest::newRow("the member, then its lesson") << false;
        QTest::newRow("a lesson, then its member") << true;
    }

    void lessonAndMemberListedOnce()
    {
        QFETCH(bool, lessonFirst);
        // Both members are stored locally, so their local ids can be compared with the study
        // list's ids.
        const QString lesson = qid(1);
        const QString one = storeExercise(lesson + QStringLiteral("-m1"), QStringLiteral("un"));
        const QString two = storeExercise(lesson + QStringLiteral("-m2"), QStringLiteral("deux"));
        QVERIFY(!one.isEmpty() && !two.isEmpty());
        QVERIFY(writeRows(QStringLiteral("member.json"), {exerciseRow(lesson + QStringLiteral("-m1"), "un")}));
        QVERIFY(writeRows(QStringLiteral("lesson.json"), {lessonRow(lesson, "premier", 2)}));
        QVERIFY(tree().scriptNet({{"queryExercises", "1"},
                                  {"queryExercises.results", "@member.json"},
                                  {"queryLessons", "1"},
                                  {"queryLessons.results", "@lesson.json"}}));
        QStringList done;
        // The two passes run the lesson first, then its member, or the other way round, and each
        // pass waits for one more completed bar.
        for (const bool lessons : {lessonFirst, !lessonFirst}) {
            searchFor(QStringLiteral("x"), QStringLiteral("French"), lessons);
            QCOMPARE(table()->rowCount(), 1);
            downloadRow(0);
            done << QStringLiteral("complete");
            QTRY_COMPARE(faces(), done);
        }
        // Either order gives the same list. Member first adds "un", then the lesson adds only
        // "deux". Lesson first adds "un" and "deux", then the member adds nothing.
        QCOMPARE(study()->ids(), QStringList({one, two}));
        QCOMPARE(studyTerms(), QStringList({"un", "deux"}));
        QVERIFY(study()->isChanged());
    }

    // An exercise the store refuses is not handed on; the next job still runs.
    void exerciseRefusedByTheStore()
    {
        // Only two download ids are scripted, matching the two rows downloaded.
        QVERIFY(threeResults({{"downloadExercise", "1 | 2"}}));
        // The store is made to refuse qid(1) before any download starts.
        QVERIFY(StoreRefusal::refuse(tree().tree().filePath(QStringLiteral("vireda.db")), qid(1)));
        downloadRow(0);
        downloadRow(1);
        QTRY_COMPARE(faces(), QStringList({"Error", "complete"}));
        // Both transfers happen; the refusal comes at storing, not at download.
        QCOMPARE(downloadedIds(), QStringList({qid(1), qid(2)}));
        QCOMPARE(studyTerms(), QStringList{"zwei"});
        // The refused exercise stays absent: no local id and no study entry, while qid(2) is
        // stored and listed.
        QCOMPARE(storedIdOf(qid(1)), 0);
        QTest::mouseClick(bars().first()->findChild<QPushButton*>(QStringLiteral("btnError")), Qt::LeftButton);
        QCOMPARE(tree().boxes().size(), 1);
        QVERIFY2(tree().boxes().first().contains(QStringLiteral("The download could not be stored.")),
                 qPrintable(tree().boxes().first()));
    }

    // A failed transfer takes the program offline, or the program goes
    // offline while the first job runs: queued jobs never start, also when
    // the running one completes.
    void offlineStopsTheQueue_data()
    {
        QTest::addColumn<bool>("transferFails");
        QTest::addColumn<QStringList>("expectedFaces");
        QTest::addColumn<QStringList>("expectedTerms");
        QTest::newRow("transfer fails") << true << QStringList({"Error", "Error", "Error"}) << QStringList();
        QTest::newRow("offline while the first runs")
            << false << QStringList({"complete", "Error", "Error"}) << QStringList{"eins"};
    }

    void offlineStopsTheQueue()
    {
        QFETCH(bool, transferFails);
        QFETCH(QStringList, expectedFaces);
        QFETCH(QStringList, expectedTerms);
        // In the failing row the status falls to -1 after four polls. In the other row it passes
        // 40 and reaches 100, which gives time for the offline move while the first job runs.
        QVERIFY(threeResults(
            {{"downloadExercise", "1 | 2 | 3"},
             {"getDownloadStatus", transferFails ? "10 | 10 | 10 | 10 | -1" : "10 | 10 | 10 | 10 | 40 | 100"}}));
        downloadRow(0);
        downloadRow(1);
        downloadRow(2);
        QCOMPARE(faces(), QStringList({"running", "Queued", "Queued"}));
        if (!transferFails)
            QVERIFY(QMetaObject::invokeMethod(form(), "moveToOfflineMode"));
        QTRY_COMPARE(faces(), expectedFaces);
        // Only the first job ever started; the queued jobs end in "Error" without a download call.
        QCOMPARE(downloadedIds(), QStringList{qid(1)});
        // Only the failed transfer makes the host record a move offline.
        QCOMPARE(mFixture.host()->offlineMoves, transferFails ? 1 : 0);
        QVERIFY(!button("btnSearch")->isEnabled());
        QCOMPARE(studyTerms(), expectedTerms);
    }

    // Closing the tab, or signing out (close, then deleteLater), while a
    // download polls cancels it and takes every bar away.
    void closedWhileDownloading_data()
    {
        QTest::addColumn<bool>("signOut");
        QTest::newRow("close") << false;
        QTest::newRow("sign-out") << true;
    }

    void closedWhileDownloading()
    {
        QFETCH(bool, signOut);
        // The status stays at 5, so the first job keeps polling until the tab is closed.
        QVERIFY(threeResults({{"downloadExercise", "4 | 5 | 6"}, {"getDownloadStatus", "5"}}));
        // QPointer becomes null once the widget is destroyed, which is how the sign-out row sees
        // that deleteLater() has taken effect.
        QPointer<QWidget> tab(form());
        // Both timers are started before the first click and tied to the form as their context, so
        // Qt drops them if the form is already gone. They run from whichever event loop turns next
        // while the first job polls. They capture the test by reference.
        QTimer::singleShot(50, form(), [&] {
            downloadRow(1);
            downloadRow(2);
        });
        QTimer::singleShot(400, form(), [&] {
            QCloseEvent event;
            // The close event is delivered straight to the form interface, as the main window
            // would deliver it.
            mForm->closeEvent(&event);
            QVERIFY(event.isAccepted());
            if (signOut)
                form()->deleteLater();
        });
        QElapsedTimer timer;
        timer.start();
        downloadRow(0);
        // Bounds how long the first Download click may keep control while the job polls.
        QVERIFY(timer.elapsed() < 5000);
        QTRY_VERIFY(signOut ? tab.isNull() : bars().isEmpty());
        if (signOut)
            mForm = nullptr;
        const auto cancels = tree().netCalls(QStringLiteral("cancelDownload"));
        QCOMPARE(cancels.size(), 1);
        // Exactly one cancel is sent, for download id "4", the first scripted id, so the two
        // queued jobs never reached the network.
        QCOMPARE(cancels.first().arg(0), QStringLiteral("4"));
        QCOMPARE(downloadedIds(), QStringList{qid(1)});
        // Nothing reaches the study list from a cancelled download.
        QVERIFY(studyTerms().isEmpty());
    }

    // One timing line per search in the usage log.
    void searchIsLogged()
    {
        // Status 2 makes the lesson search find nothing, so the logged count is 0.
        QVERIFY(tree().scriptNet({{"queryLessons", "2"}}));
        searchFor(QString(), QStringLiteral("French"), true);
        QFile log(tree().tree().filePath(QStringLiteral("Content/usage.log")));
        QVERIFY(log.open(QIODevice::ReadOnly | QIODevice::Text));
        // Only the last non-empty line is checked, since the log file lives in the tree and may
        // already hold lines from earlier searches.
        const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(!lines.isEmpty());
        const QRegularExpression line(
            QStringLiteral("\tNetwork Search \\(lessonQuery\\): In \\[\\d+\\] ms, \\[0\\] results found, on: \\S.*$"));
        QVERIFY2(line.match(lines.last()).hasMatch(), qPrintable(lines.last()));
    }

    void helpOpensOneWindow()
    {
        auto* help = child<QAbstractButton>("btnHelp");
        // Two clicks must not open a second help window.
        QTest::mouseClick(help, Qt::LeftButton);
        QTest::mouseClick(help, Qt::LeftButton);
        const QList<QDialog*> windows = form()->findChildren<QDialog*>(QStringLiteral("HelpBrowser"));
        QCOMPARE(windows.size(), 1);
        QVERIFY(windows.first()->isVisible());
        QCOMPARE(windows.first()->windowTitle(), WizardTestTree::title());
        auto* page = windows.first()->findChild<QTextBrowser*>();
        // The help page is expected to load the search tab's page and to show text.
        QVERIFY(page && page->source().toString().endsWith(QStringLiteral("searchtab.html")));
        QVERIFY(!page->toPlainText().isEmpty());
    }

    void fontIsTheHosts()
    {
        QFont font(QStringLiteral("Sans"), 12);
        *mFixture.host()->mFont = font;
        QCOMPARE(mForm->redrawView(), 1);
        for (const char* name : {"lblSearch", "btnStudy"}) {
            const QFont shown = child<QWidget>(name)->font();
            QCOMPARE(shown.pointSize(), 12);
            // The tab is expected to show both widgets at the host's size and in bold.
            QVERIFY(shown.bold());
        }
    }

    // The tab in German; what the learner typed stays.
    void german()
    {
        const QString folder = QDir(TestTree::distPath()).filePath(QStringLiteral("Translations/Deutsch"));
        QTranslator translator;
        QTranslator shared;
        // The tab's own translations and the shared dialog translations are both loaded from the
        // distribution's German folder.
        QVERIFY(translator.load(QStringLiteral("search-Deutsch"), folder));
        QVERIFY(shared.load(QStringLiteral("SharedDialogs-Deutsch"), folder));
        QCoreApplication::installTranslator(&translator);
        QCoreApplication::installTranslator(&shared);
        child<QLineEdit>("lEditSearch")->setText(QStringLiteral("chien"));
        mForm->retranslateView();
        mForm->updateViewLists();
        mForm->refreshData();
        QCOMPARE(mForm->title(), QStringLiteral("Suchen"));
        // The translators are removed before the texts are checked: the checks read what
        // retranslateView() already wrote into the widgets, and the application goes back to
        // English for later tests.
        QCoreApplication::removeTranslator(&translator);
        QCoreApplication::removeTranslator(&shared);
        QCOMPARE(button("btnSearch")->text(), QStringLiteral("Suchen"));
        QCOMPARE(button("btnClear")->text(), QStringLiteral("Geladene entfernen"));
        QCOMPARE(headers(), QStringList({"pmid", "Lernbegriff", "Land", "Ort", "Stimme"}));
        QCOMPARE(languages()->itemText(0), QStringLiteral("Sprache auswählen"));
        QCOMPARE(languages()->itemText(languages()->count() - 1), QStringLiteral("Sprache hinzufügen..."));
        // The text the learner typed survives the switch of language.
        QCOMPARE(child<QLineEdit>("lEditSearch")->text(), QStringLiteral("chien"));
    }

    // "Add Language...": a language added through the wizard becomes the
    // search language; a cancelled wizard brings the last one back.
    void addLanguage_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        QTest::newRow("accepted") << true << "Italian"
                                  << "ita";
        QTest::newRow("cancelled") << false << "French"
                                   << "fra";
    }

    void addLanguage()
    {
        QFETCH(bool, accept);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        // French is chosen first, so that a cancelled wizard has a language to return to.
        languages()->setCurrentIndex(languages()->findText(QStringLiteral("French")));
        // Choosing the last item, "Add Language...", opens the wizard.
        languages()->setCurrentIndex(languages()->count() - 1);
        if (accept) {
            WizardDriver::finishNextWizard(QStringLiteral("Italian"), QStringLiteral("Advanced"));
        } else {
            // A zero-time timer runs once the wizard's own event loop is running, and rejects
            // whatever modal dialog is active then.
            QTimer::singleShot(0, [] {
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    dialog->reject();
            });
        }
        QTRY_COMPARE(languages()->currentText(), shown);
        // The choice is stored as a language code under the user's key: "ita" when the wizard is
        // accepted, "fra" when it is cancelled.
        QCOMPARE(QSettings().value(QStringLiteral("users/ann/SearchLanguage")).toString(), stored);
        // Only an accepted wizard adds Italian to the signed-in user's languages.
        QCOMPARE(SignedInUser::currentLanguages().contains(QStringLiteral("Italian")), accept);
    }

    void choiceIsStoredAndKeptOnClose()
    {
        languages()->setCurrentIndex(languages()->findText(QStringLiteral("Spanish")));
        QCloseEvent event;
        mForm->closeEvent(&event);
        // The tab accepts the close, and stores the current language code ("spa" for Spanish)
        // while closing.
        QVERIFY(event.isAccepted());
        QCOMPARE(QSettings().value(QStringLiteral("users/ann/SearchLanguage")).toString(), QStringLiteral("spa"));
    }

    // The tab in the window a 1024x768 screen opens with, and in a low one.
    void resultsShowRows_data() { ScreenTexts::addFontAndSizeRows({QSize(790, 400), QSize(790, 330)}); }

    // A page of results shows three whole rows below its column titles at
    // any font; the download list below gives way first.
    void resultsShowRows()
    {
        QFETCH(int, points);
        QFETCH(QSize, size);
        // The form is rebuilt while the point-size object is in scope, so the tab is built at that
        // font; the host is then told of the same change.
        closeForm();
        ScreenTexts::PointSize font(points);
        openForm();
        mFixture.host()->changeFont(points);
        form()->resize(size);
        QList<Hash> rows;
        for (int i = 1; i <= 20; ++i)
            rows << exerciseRow(QStringLiteral("pm-%1").arg(i), QStringLiteral("Wort %1").arg(i));
        // 20 rows on a page of a total of 45, so the page buttons are shown as well.
        QVERIFY(scriptResults("queryExercises", rows, QStringLiteral("45")));
        searchFor(QStringLiteral("Wort"), languages()->itemText(1));
        QCOMPARE(table()->rowCount(), 20);
        // Lets pending layout events run, so the heights read below are the ones on screen.
        QApplication::processEvents();
        const int row = table()->rowHeight(0);
        QVERIFY(row >= table()->fontMetrics().height());
        // For example, rows 20 px high need a viewport of at least 60 px.
        QVERIFY2(table()->viewport()->height() >= 3 * row,
                 qPrintable(QStringLiteral("%1 px for rows of %2").arg(table()->viewport()->height()).arg(row)));
    }

    void kindChoicesAfterFontChange_data() { ScreenTexts::addLanguageAndFontRows(); }

    // The font changed while the tab is open, as the main window changes it:
    // the application's font first, then fontChanged(). The choice between
    // exercises and lessons shows whole beside Help in an 800 px window.
    void kindChoicesAfterFontChange()
    {
        QFETCH(bool, german);
        QFETCH(int, pointSize);
        // The German object lives in a unique_ptr, so a QTRY failure that returns early still
        // destroys it along with the point-size object.
        std::unique_ptr<ScreenTexts::German> de;
        if (german) {
            de = std::make_unique<ScreenTexts::German>();
            mForm->retranslateView();
        }
        // 780 px is the tab's width inside the 800 px window that the comment above names.
        form()->resize(780, 500);
        QApplication::processEvents();
        ScreenTexts::PointSize size(pointSize);
        mFixture.host()->changeFont(pointSize);
        for (const char* name : {"rbSearchExercises", "rbSearchLessons"}) {
            auto* choice = child<QRadioButton>(name);
            // Each choice must be at least as wide as its size hint, which means its text is not
            // cut.
            QTRY_VERIFY2(choice->width() >= choice->sizeHint().width(),
                         qPrintable(QStringLiteral("%1: %2 of %3 px")
                                        .arg(choice->text())
                                        .arg(choice->width())
                                        .arg(choice->sizeHint().width())));
        }
        QTRY_VERIFY2(ScreenTexts::cut(form()).isEmpty(), qPrintable(ScreenTexts::cut(form()).join("; ")));
        // The font is set back to 10 points and the German texts are dropped before retranslating,
        // so later tests start in English at the usual size.
        mFixture.host()->changeFont(10);
        if (de) {
            de.reset();
            mForm->retranslateView();
        }
    }

    void textsOnScreen_data() { ScreenTexts::addLanguageAndFontRows(); }

    // The results' headers, the group boxes, the download bars made before a
    // switch and every other text of the tab show in full at the smallest
    // and largest font; in German none stays English.
    void textsOnScreen()
    {
        QFETCH(bool, german);
        QFETCH(int, pointSize);
        closeForm();
        ScreenTexts::PointSize size(pointSize);
        openForm();
        mFixture.host()->changeFont(pointSize);
        // Two download ids are scripted and the status reaches 100 at once, so one bar finishes
        // before the texts are checked.
        QVERIFY(threeResults({{"downloadExercise", "1 | 2"}, {"getDownloadStatus", "100"}}));
        downloadRow(0);
        QTRY_COMPARE(faces(), QStringList{"complete"});
        // Help shows its word beside the icon, as on the other tabs.
        auto* help = child<QToolButton>("btnHelp");
        QVERIFY(!help->text().isEmpty());
        QCOMPARE(help->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        QTRY_VERIFY2(ScreenTexts::cut(form()).isEmpty(), qPrintable(ScreenTexts::cut(form()).join("; ")));
        QVERIFY(scriptResults("queryLessons", {lessonRow("pl-1", "Animaux", 3)}));
        searchFor(QStringLiteral("a"), languages()->itemText(1), true);
        QCOMPARE(table()->rowCount(), 1);
        QTRY_VERIFY2(ScreenTexts::cut(form()).isEmpty(), qPrintable(ScreenTexts::cut(form()).join("; ")));
        // The English rows end here; the rest compares English and German texts.
        if (!german)
            return;

        // The lessons and the finished download bar, then the switch.
        const QList<ScreenTexts::Shown> english = ScreenTexts::shown(form(), true);
        // The callback releases the store's resources and reloads the current user, apparently so
        // that data read through them is read again in German.
        ScreenTexts::German de([] {
            PluginLocator::load<IDbManager>(QStringLiteral("plugins_dll/Managers/Storekeeper.dll"))->releaseResources();
            LanguageComboHelper::reloadCurrentUser();
        });
        mForm->retranslateView();
        mForm->updateViewLists();
        mForm->refreshData();
        // Learner data (terms, names and lesson text) may stay the same in both languages and is
        // not counted as untranslated.
        const QSet<QString> data{"eins", "ann", "Animaux", "about Animaux", "carla"};
        const QStringList untranslated = ScreenTexts::untranslated(english, ScreenTexts::shown(form(), true),
                                                                   ScreenTexts::sameWords(), data);
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QStringLiteral("; "))));
        QTRY_VERIFY2(ScreenTexts::cut(form()).isEmpty(), qPrintable(ScreenTexts::cut(form()).join("; ")));
        QVERIFY(scriptResults("queryExercises", {exerciseRow("pm-1", "eins")}));
        // An exercise search after the switch checks the German exercise headers too.
        searchFor(QStringLiteral("x"), languages()->itemText(1));
        QCOMPARE(table()->rowCount(), 1);
        QTRY_VERIFY2(ScreenTexts::cut(form()).isEmpty(), qPrintable(ScreenTexts::cut(form()).join("; ")));
        // Its least width fits a maximised window's tab at large text.
        QVERIFY2(ScreenTexts::widerThanLargeTextTab(form()).isEmpty(),
                 qPrintable(ScreenTexts::widerThanLargeTextTab(form())));
    }
};

// QTEST_MAIN runs the tests with a full application object, which the widget tests here need.
QTEST_MAIN(TestFinder)
#include "tst_finder.moc"
