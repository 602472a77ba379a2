/*
 * Tests MainWindow through WindowFixture, which is built from name=path pairs: the left side picks
 * which test plug-in is placed, and the right side is where it sits and is listed under
 * Plugins_dll/. Test forms record each call made to them in WindowFixture::calls(), which tests
 * clear and then compare. Their answers are steered by properties, either on a form's widget
 * (leave, refresh, refuseClose) or on qApp (shellTestFormRows, shellTestFormWidth,
 * shellTestUsers). The window's geometry helpers are checked as pure functions and on live
 * windows, and the database start-up paths run the real event loop through QApplication::exec with
 * a guard timer.
 */
#include "AboutSplash.h"
#include "DialogFit.h"
#include "FormPluginEntry.h"
#include "HelpBrowser.h"
#include "IAudio.h"
#include "IForm.h"
#include "IUserResource.h"
#include "LanguageChooser.h"
#include "MainWindow.h"
#include "MessageBoxHelper.h"
#include "PluginDialog.h"
#include "PluginLocator.h"
#include "SettingsStore.h"
#include "WindowFixture.h"
#include "ZoDbFileManager.h"
#include "ZoDbSchema.h"
#include "ZoTabWidget.h"
#include "ZoUser.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QSplashScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabBar>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The right side of each pair, prefixed with Plugins_dll/, is what loadedPlugins reports, as the
// generalPlugins rows show.
const QString kFormA = QStringLiteral("ShellTestFormA.so=Forms/ShellTestFormA.so");
const QString kFormB = QStringLiteral("ShellTestFormB.so=Forms/ShellTestFormB.so");
const QString kFormC = QStringLiteral("ShellTestFormC.so=Forms/ShellTestFormC.so");
const QString kPluginResource = QStringLiteral("ShellTestPluginResource.so=Resources/ZoPluginResource.so");
const QString kAudio = QStringLiteral("ShellTestAudio.so=Managers/ZoAudio.so");
const QString kDb = QStringLiteral("ShellTestDbManager.so=Managers/Storekeeper.so");
const QString kUser = QStringLiteral("ShellTestUserResource.so=Resources/ZoUserResource.so");
// The net manager pair is needed wherever a test expects netManager() or a Courier entry in the
// loaded list.
const QString kNet = QStringLiteral("ScriptedNetManager.so=Managers/Courier.so");

// Three forms, all available offline except C.
const QStringList kThreeForms = {QStringLiteral("ShellTestFormA.so,microphone.png,1,0"),
                                 QStringLiteral("ShellTestFormB.so,soundVolume.png,1,0"),
                                 QStringLiteral("ShellTestFormC.so,,0,0")};

// Keeps the recorded calls that start with prefix, in recorded order, for example "A:" for form A.
QStringList formCalls(const QString& prefix)
{
    QStringList result;
    for (const QString& call : WindowFixture::calls())
        if (call.startsWith(prefix))
            result.append(call);
    return result;
}

// Index is a tab position; the widget returned is the form's page, which carries the steering
// properties.
QWidget* formWidget(MainWindow* window, int index)
{
    return window->tabWidget()->widget(index);
}

// Recursive lookup by object name; it returns null when no child of type T has that name, and the
// callers then dereference the result directly.
template <class T>
T* child(MainWindow* window, const char* name)
{
    return window->findChild<T*>(QLatin1String(name));
}

// Examines the file like the real one but fails where the test says.
class FaultyDbFileManager : public ZoDbFileManager
{
public:
    // Passes the database file name to the base class and remembers which operations should report
    // failure.
    FaultyDbFileManager(bool backupFails, bool scriptsFail)
        : ZoDbFileManager(QStringLiteral("vireda.db"))
        , mBackupFails(backupFails)
        , mScriptsFail(scriptsFail)
    {
    }
    // A result of 0 stands for a failed backup in this test; without the flag the base class does
    // the real copy.
    int backupDatabase() override { return mBackupFails ? 0 : ZoDbFileManager::backupDatabase(); }
    int runScript(const QString& script) override
    {
        // Only the schema creation and conversion scripts are made to fail; any other script still
        // runs normally.
        const bool ours = script == ZoDbSchema::creationText() || script == ZoDbFileManager::conversionText();
        return mScriptsFail && ours ? 0 : ZoDbFileManager::runScript(script);
    }

private:
    bool mBackupFails;
    bool mScriptsFail;
};

class FaultyWindow : public MainWindow
{
public:
    FaultyWindow(QApplication* app, bool backupFails, bool scriptsFail)
        : MainWindow(app)
        , mBackupFails(backupFails)
        , mScriptsFail(scriptsFail)
    {
    }

protected:
    // The window calls this hook to get its file manager, so overriding it puts
    // FaultyDbFileManager into the normal start-up path.
    std::unique_ptr<ZoDbFileManager> createDbFileManager() override
    {
        return std::make_unique<FaultyDbFileManager>(mBackupFails, mScriptsFail);
    }

private:
    bool mBackupFails;
    bool mScriptsFail;
};

// A small file of schema version 0 holding one row; its bytes.
QByteArray writeOldDatabase(const QString& fileName)
{
    {
        // The connection lives in an inner scope, so every handle to it is gone before
        // removeDatabase runs; QtSql warns if a connection is removed while still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("oldFile"));
        db.setDatabaseName(fileName);
        // An empty result tells the caller that the file could not be made.
        if (!db.open())
            return {};
        QSqlQuery query(db);
        query.exec(QStringLiteral("CREATE TABLE keep (x INTEGER)"));
        query.exec(QStringLiteral("INSERT INTO keep VALUES (42)"));
        db.close();
    }
    // Frees the named connection so a later call can add "oldFile" again.
    QSqlDatabase::removeDatabase(QStringLiteral("oldFile"));
    QFile file(fileName);
    // Returns the bytes on disk, so the test can later prove the file was left exactly as it was.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads back the single row written by writeOldDatabase; it returns an empty string if the file
// cannot be opened or has no keep row, so a backup that lost the data fails the compare with 42.
QString keptValue(const QString& fileName)
{
    QString value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(fileName);
        if (db.open()) {
            QSqlQuery query(QStringLiteral("SELECT x FROM keep"), db);
            if (query.next())
                value = query.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return value;
}

// Makes the current database large enough to be checked while the window
// goes on (a table of one large value beside the schema); with damaged set,
// garbage goes over pages in the middle of that value. Its bytes.
QByteArray makeLargeDatabase(const QString& fileName, bool damaged)
{
    {
        // A named connection is used so it cannot clash with the window's own database connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("large"));
        db.setDatabaseName(fileName);
        if (!db.open())
            return {};
        QSqlQuery query(db);
        query.exec(QStringLiteral("CREATE TABLE bulk (x BLOB)"));
        query.prepare(QStringLiteral("INSERT INTO bulk VALUES (?)"));
        // The blob is BackgroundCheckBytes plus 1 MiB, so the file is certain to exceed the size
        // that makes the check run in the background.
        query.addBindValue(QByteArray(int(ZoDbFileManager::BackgroundCheckBytes) + 1024 * 1024, '\x01'));
        query.exec();
        // Resetting the query drops its hold on the connection before close.
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("large"));
    QFile file(fileName);
    // Guards the size threshold; an empty result fails the caller's check.
    if (!file.open(QIODevice::ReadWrite) || file.size() < ZoDbFileManager::BackgroundCheckBytes)
        return {};
    if (damaged) {
        // The bytes follow a fixed formula, so each run writes the same values; they all lie below
        // 251.
        QByteArray garbage(16384, '\0');
        for (int i = 0; i < garbage.size(); ++i)
            garbage[i] = char((i * 7919 + 13) % 251);
        // Rounds half the size down to a multiple of 4096; for example 5,000,000 becomes
        // 4,997,120, and the 16,384 bytes then cover four such blocks.
        file.seek(file.size() / 2 / 4096 * 4096);
        file.write(garbage);
    }
    file.seek(0);
    // The bytes are read after any damage, so callers compare against the damaged content.
    return file.readAll();
}

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

private:
    // A window with forms A, B and C loaded online.
    void loadThreeForms(WindowFixture& fixture)
    {
        // Rows in the form "file,icon,offline flag,level"; C has flag 0, so it loads only when
        // online.
        qApp->setProperty("shellTestFormRows", kThreeForms);
        // Level 0 and offline 0, so all three rows are wanted.
        fixture.window()->loadForms(0, 0);
        QVERIFY(fixture.window()->tabWidget());
        QCOMPARE(fixture.window()->tabWidget()->count(), 3);
        // Clears the load-time calls so each test sees only the calls its own actions cause.
        WindowFixture::clearCalls();
    }

private slots:
    void initTestCase() { SettingsStore::configure(); }

    void formPluginEntry_data()
    {
        // The rows show the field meanings: a third field of 0 makes a form online-only, and the
        // fourth is the highest level that still wants it, so "-1" rejects level 0.
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("offline");
        QTest::addColumn<bool>("wanted");
        QTest::addColumn<QString>("dllFile");
        QTest::addColumn<QString>("iconFile");

        QTest::newRow("online-only form, online") << "F.so,f.png,0,0" << 0 << 0 << true << "F.so"
                                                  << "f.png";
        QTest::newRow("online-only form, offline") << "F.so,f.png,0,0" << 0 << 1 << false << "F.so"
                                                   << "f.png";
        // With a blank before it the flag does not count as online-only, so the form is still
        // wanted offline.
        QTest::newRow("blank before flag, offline") << "F.so,f.png, 0,0" << 0 << 1 << true << "F.so"
                                                    << "f.png";
        QTest::newRow("level above highest") << "F.so,f.png,1,-1" << 0 << 0 << false << "F.so"
                                             << "f.png";
        QTest::newRow("level at highest") << "F.so,f.png,1,5" << 5 << 0 << true << "F.so"
                                          << "f.png";
        // A level that is not a number acts as 0: it is wanted at level 0 and not at level 1.
        QTest::newRow("level not a number, 0") << "F.so,f.png,1,abc" << 0 << 0 << true << "F.so"
                                               << "f.png";
        QTest::newRow("level not a number, 1") << "F.so,f.png,1,abc" << 1 << 0 << false << "F.so"
                                               << "f.png";
        // A missing flag and a missing level leave the form wanted even offline.
        QTest::newRow("file only, offline") << "F.so" << 0 << 1 << true << "F.so"
                                            << "";
        QTest::newRow("file and icon") << "F.so,f.png" << 0 << 0 << true << "F.so"
                                       << "f.png";
        QTest::newRow("empty row") << "" << 0 << 0 << true << ""
                                   << "";
        // Fields after the fourth are ignored; the level stays 2.
        QTest::newRow("extra fields kept apart") << "F.so,f.png,1,2,x" << 2 << 0 << true << "F.so"
                                                 << "f.png";
    }

    void formPluginEntry()
    {
        QFETCH(QString, row);
        QFETCH(int, level);
        QFETCH(int, offline);
        QFETCH(bool, wanted);
        QFETCH(QString, dllFile);
        QFETCH(QString, iconFile);
        // Parsing is split from loading, so row handling can be checked without any plug-in.
        const FormPluginEntry entry = FormPluginEntry::parse(row);
        QCOMPARE(entry.isWanted(level, offline), wanted);
        QCOMPARE(entry.dllFile, dllFile);
        QCOMPARE(entry.iconFile, iconFile);
    }

    void loadFormsInRowOrder_data()
    {
        QTest::addColumn<int>("offline");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("listed");

        // Expected listing: every file that loads is listed, including NotAForm.so, which opens no
        // tab, and the .dll row is listed under its .so name.
        const QStringList rows = {"Plugins_dll/Forms/ShellTestFormB.so", "Plugins_dll/Forms/NotAForm.so",
                                  "Plugins_dll/Forms/ShellTestFormA.so"};
        QTest::newRow("online") << 0 << QStringList{"Form B", "Form A", "Form C"}
                                << (rows + QStringList{"Plugins_dll/Forms/ShellTestFormC.so"});
        // Offline drops the online-only C from both the tabs and the list.
        QTest::newRow("offline") << 1 << QStringList{"Form B", "Form A"} << rows;
    }

    void loadFormsInRowOrder()
    {
        QFETCH(int, offline);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, listed);

        // An audio plug-in placed at a form path loads but is not a form, so it is listed without
        // a tab.
        WindowFixture fixture({kFormA, kFormB, kFormC, kPluginResource, "ShellTestAudio.so=Forms/NotAForm.so"});
        QVERIFY(fixture.isValid());
        // Trace at level 0: B's .dll row loads B; Missing is skipped with no box; NotAForm is
        // listed only; A has no flags, so it is wanted; the empty row adds nothing; C needs to be
        // online; and the last A row with level -1 is refused at level 0.
        qApp->setProperty("shellTestFormRows",
                          QStringList{"ShellTestFormB.dll,soundVolume.png,1,0", "Missing.dll,x.png,1,0",
                                      "NotAForm.so,,1,0", "ShellTestFormA.so,microphone.png", "",
                                      "ShellTestFormC.so,,0,0", "ShellTestFormA.so,,1,-1"});
        MainWindow* window = fixture.window();
        window->loadForms(0, offline);

        ZoTabWidget* tabs = window->tabWidget();
        QVERIFY(tabs);
        QStringList shown;
        for (int i = 0; i < tabs->count(); ++i)
            shown.append(tabs->tabText(i));
        QCOMPARE(shown, titles);
        QCOMPARE(window->loadedPlugins(), listed);
        // The first loaded form becomes the current tab, and its row's icon is shown on tab 0.
        QCOMPARE(window->currentTab(), 0);
        QVERIFY(!tabs->tabIcon(0).isNull());
        QVERIFY(fixture.boxes().isEmpty());

        // Each form is asked for its title again after init.
        QCOMPARE(formCalls("A:"), (QStringList{"A:setMainWindow", "A:title", "A:widget", "A:init", "A:title"}));
        // B was loaded first, so its calls all come before A's.
        const QStringList calls = WindowFixture::calls();
        QVERIFY(calls.lastIndexOf("B:init") < calls.indexOf("A:setMainWindow"));
        // Offline, C is never loaded, so it records no calls at all.
        QCOMPARE(formCalls("C:").isEmpty(), offline != 0);
    }

    void loadFormsWithoutPluginResource()
    {
        // Without the plug-in resource no form is loaded, listed or called.
        WindowFixture fixture({kFormA});
        QVERIFY(fixture.isValid());
        qApp->setProperty("shellTestFormRows", QStringList{"ShellTestFormA.so,,1,0"});
        fixture.window()->loadForms(0, 0);
        QVERIFY(!fixture.window()->tabWidget() || fixture.window()->tabWidget()->count() == 0);
        QVERIFY(fixture.window()->loadedPlugins().isEmpty());
        QVERIFY(WindowFixture::calls().isEmpty());
        QVERIFY(fixture.boxes().isEmpty());
    }

    // Each loadForms call appends to the list, so the same form appears once per load.
    void loadFormsTwiceListsTwice()
    {
        WindowFixture fixture({kFormA, kPluginResource});
        QVERIFY(fixture.isValid());
        qApp->setProperty("shellTestFormRows", QStringList{"ShellTestFormA.so,,1,0"});
        fixture.window()->loadForms(0, 0);
        fixture.window()->loadForms(0, 0);
        QCOMPARE(fixture.window()->loadedPlugins(),
                 QStringList(2, QStringLiteral("Plugins_dll/Forms/ShellTestFormA.so")));
    }

    void tabSwitch_data()
    {
        // leaveA and refreshB are the answers of A on leaving and B on being entered; target is
        // the tab asked for and expected the tab that ends current.
        QTest::addColumn<int>("leaveA");
        QTest::addColumn<int>("refreshB");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QStringList>("calls");

        QTest::newRow("both agree") << 1 << 1 << 1 << 1 << QStringList{"A:customLeave", "B:customRefresh"};
        QTest::newRow("current refuses") << 0 << 1 << 1 << 0 << QStringList{"A:customLeave"};
        // A agrees to leave but B refuses, so both are asked and the window returns to tab 0.
        QTest::newRow("target refuses") << 1 << 0 << 1 << 0 << QStringList{"A:customLeave", "B:customRefresh"};
        QTest::newRow("own position") << 1 << 1 << 0 << 0 << QStringList{};
        // Index 7 is past the three tabs; nothing is asked and tab 0 stays current.
        QTest::newRow("no such tab") << 1 << 1 << 7 << 0 << QStringList{};
    }

    void tabSwitch()
    {
        QFETCH(int, leaveA);
        QFETCH(int, refreshB);
        QFETCH(int, target);
        QFETCH(int, expected);
        QFETCH(QStringList, calls);

        WindowFixture fixture({kFormA, kFormB, kFormC, kPluginResource});
        QVERIFY(fixture.isValid());
        loadThreeForms(fixture);
        MainWindow* window = fixture.window();
        formWidget(window, 0)->setProperty("leave", leaveA);
        formWidget(window, 1)->setProperty("refresh", refreshB);

        // QTabWidget ignores an out-of-range index, so for that row refreshTabForms is called
        // directly instead.
        if (target < window->tabWidget()->count())
            window->tabWidget()->setCurrentIndex(target); // as a click on the tab does
        else
            window->refreshTabForms(target);

        // Both must agree, so a refused switch must also move the tab bar back.
        QCOMPARE(window->currentTab(), expected);
        QCOMPARE(window->tabWidget()->currentIndex(), expected);
        QStringList switching;
        // Only the switch calls matter here; other calls made while switching are left out.
        for (const QString& call : WindowFixture::calls())
            if (call.contains("customLeave") || call.contains("customRefresh"))
                switching.append(call);
        QCOMPARE(switching, calls);
    }

    void updateAllViewListsVisitsEveryTab()
    {
        WindowFixture fixture({kFormA, kFormB, kFormC, kPluginResource});
        QVERIFY(fixture.isValid());
        loadThreeForms(fixture);
        fixture.window()->updateAllViewLists();
        // Every form is asked, in tab order.
        QCOMPARE(WindowFixture::calls(), (QStringList{"A:updateViewLists", "B:updateViewLists", "C:updateViewLists"}));
    }

    void closeAskedOfForms_data()
    {
        // refusing is the tab whose form ignores the close event, or -1 for none.
        QTest::addColumn<int>("refusing");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QStringList>("asked");

        QTest::newRow("nobody refuses") << -1 << true << QStringList{"A:closeEvent", "B:closeEvent", "C:closeEvent"};
        QTest::newRow("first refuses") << 0 << false << QStringList{"A:closeEvent"};
        // Forms are asked in tab order and asking stops at the first refusal.
        QTest::newRow("second refuses") << 1 << false << QStringList{"A:closeEvent", "B:closeEvent"};
    }

    void closeAskedOfForms()
    {
        QFETCH(int, refusing);
        QFETCH(bool, closed);
        QFETCH(QStringList, asked);

        WindowFixture fixture({kFormA, kFormB, kFormC, kPluginResource});
        QVERIFY(fixture.isValid());
        loadThreeForms(fixture);
        MainWindow* window = fixture.window();
        if (refusing >= 0)
            formWidget(window, refusing)->setProperty("refuseClose", true);
        // The window is shown first, so its visibility after close tells whether the close went
        // through.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // QWidget::close returns false when the close event was ignored.
        QCOMPARE(window->close(), closed);
        QCOMPARE(window->isVisible(), !closed);
        QCOMPARE(WindowFixture::calls(), asked);
    }

    void generalPlugins_data()
    {
        QTest::addColumn<QStringList>("plugins");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<bool>("audio");
        QTest::addColumn<bool>("db");
        QTest::addColumn<bool>("user");
        QTest::addColumn<QString>("dbVersion");
        QTest::addColumn<QString>("localIps");

        // When the store loads, these eight resource plug-ins are listed after it in this fixed
        // order.
        QStringList withDb{"Plugins_dll/Managers/ZoAudio.so", "Plugins_dll/Managers/Storekeeper.so"};
        for (const char* name :
             {"ZoSILResource", "ZoLanguageResource", "ZoUserResource", "ZoCountryResource", "ZoFluencyLevelResource",
              "ZoLearnerLevelResource", "ZoStudyResource", "ZoPluginResource"})
            withDb.append(QStringLiteral("Plugins_dll/Resources/%1.so").arg(QLatin1String(name)));

        QTest::newRow("none") << QStringList{} << QStringList{} << false << false << false << QString() << QString();
        QTest::newRow("sound only") << QStringList{kAudio} << QStringList{"Plugins_dll/Managers/ZoAudio.so"} << true
                                    << false << false << QString() << QString();
        // The store writes database version "2" to the settings.
        QTest::newRow("sound, store, user")
            << QStringList{kAudio, kDb, kUser} << withDb << true << true << true << "2" << QString();
        // The local address setting is written only when the net manager loads.
        QTest::newRow("all") << QStringList{kAudio, kDb, kUser, kNet}
                             << (withDb + QStringList{"Plugins_dll/Managers/Courier.so"}) << true << true << true << "2"
                             << "192.0.2.7";
        // Files that load but are something else: listed, pointers null, no settings.
        QTest::newRow("wrong kinds") << QStringList{kAudio, "ShellTestAudio.so=Managers/Storekeeper.so",
                                                    "ShellTestAudio.so=Managers/Courier.so"}
                                     << (withDb + QStringList{"Plugins_dll/Managers/Courier.so"}) << true << false
                                     << false << QString() << QString();
    }

    void generalPlugins()
    {
        QFETCH(QStringList, plugins);
        QFETCH(QStringList, listed);
        QFETCH(bool, audio);
        QFETCH(bool, db);
        QFETCH(bool, user);
        QFETCH(QString, dbVersion);
        QFETCH(QString, localIps);

        WindowFixture fixture(plugins);
        QVERIFY(fixture.isValid());
        MainWindow* window = fixture.window();
        window->loadGeneralPlugins();
        QCOMPARE(window->loadedPlugins(), listed);
        QCOMPARE(window->audio() != nullptr, audio);
        QCOMPARE(window->dbManager() != nullptr, db);
        QCOMPARE(window->userResource() != nullptr, user);
        // The net manager exists exactly in the rows that expect a local address setting.
        QCOMPARE(window->netManager() != nullptr, !localIps.isEmpty());
        // No row loads a language resource.
        QVERIFY(!window->languageResource());
        QCOMPARE(QSettings().value("database/version").toString(), dbVersion);
        QCOMPARE(QSettings().value("network/localips").toString(), localIps);
        QVERIFY(fixture.boxes().isEmpty());
    }

    void currentDatabaseLeftAlone()
    {
        WindowFixture fixture({kDb});
        QVERIFY(fixture.isValid());
        // The fixture's tree already holds a current database; its bytes are kept for comparison.
        const QString dbFile = fixture.tree().filePath("vireda.db");
        QFile file(dbFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        fixture.window()->loadGeneralPlugins();
        QVERIFY(!fixture.window()->startupAborted());
        QVERIFY(fixture.window()->dbManager());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        // A current database needs no backup, so no vireda.db.bak file may appear.
        QVERIFY(QDir(fixture.tree().path()).entryList({"vireda.db.bak*"}).isEmpty());
        QVERIFY(fixture.boxes().isEmpty());
    }

    void finishInitializationSetsVolumesAndShows()
    {
        WindowFixture fixture({kAudio});
        QVERIFY(fixture.isValid());
        // Loads by a path in another case and with a .dll ending; the volumes set here must then
        // show in the window's sliders, so this reaches the same audio object the window uses.
        IAudio* audio = PluginLocator::load<IAudio>("plugins_dll/Managers/ZoAudio.dll");
        QVERIFY(audio);
        audio->setRecordVolume(41);
        audio->setPlaybackVolume(72);

        MainWindow* window = fixture.window();
        window->finishInitialization();
        QVERIFY(window->isVisible());
        auto* record = child<QSlider>(window, "recordVolumeSlider");
        auto* playback = child<QSlider>(window, "playbackVolumeSlider");
        QCOMPARE(record->value(), 41);
        QCOMPARE(playback->value(), 72);

        // The sliders write back into the audio plug-in.
        record->setValue(12);
        playback->setValue(87);
        QCOMPARE(audio->recordVolume(), 12);
        QCOMPARE(audio->playbackVolume(), 87);
    }

    void startsItselfFromTheEventLoop()
    {
        WindowFixture fixture({kAudio});
        QVERIFY(fixture.isValid());
        // Counts only visible splash screens, since a hidden one may still exist among the
        // top-level widgets.
        const auto visibleSplashes = [] {
            int count = 0;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (qobject_cast<QSplashScreen*>(widget) && widget->isVisible())
                    ++count;
            return count;
        };
        MainWindow* window = fixture.window();
        // Construction shows the splash and defers the loading; nothing is loaded until the event
        // loop runs.
        QCOMPARE(visibleSplashes(), 1);
        QVERIFY(!window->isVisible());
        QVERIFY(!window->audio());
        // QTRY processes events while polling, which lets the deferred start-up run.
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 10000);
        QVERIFY(window->audio());
        QCOMPARE(visibleSplashes(), 0);
    }

    void slidersWithoutSound()
    {
        WindowFixture fixture;
        QVERIFY(fixture.isValid());
        MainWindow* window = fixture.window();
        window->finishInitialization();
        QVERIFY(window->isVisible());
        // Moving a slider with no audio plug-in must be harmless and leave audio null.
        child<QSlider>(window, "playbackVolumeSlider")->setValue(50);
        QVERIFY(!window->audio());
    }

    void fontSize_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("rowHeight");
        // Row heights scale with the point size in these rows: 8 gives 20, the default 10 gives
        // 25, and 12 gives 30.
        QTest::newRow("8") << 8 << 20;
        QTest::newRow("12") << 12 << 30;
    }

    void fontSize()
    {
        QFETCH(int, size);
        QFETCH(int, rowHeight);
        WindowFixture fixture({kFormA, kPluginResource});
        QVERIFY(fixture.isValid());
        qApp->setProperty("shellTestFormRows", QStringList{"ShellTestFormA.so,,1,0"});
        MainWindow* window = fixture.window();
        window->loadForms(0, 0);
        QCOMPARE(window->mRowHeight, 25);
        // The spin box must emit fontChanged exactly once per change.
        QSignalSpy spy(window, SIGNAL(fontChanged()));

        child<QSpinBox>(window, "sBoxFontSize")->setValue(size);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(window->mFont->pointSize(), size);
        QCOMPARE(QApplication::font().pointSize(), size);
        QCOMPARE(window->mRowHeight, rowHeight);
        // The username labels stay two points above the base size and bold.
        for (const char* name : {"lblUsername1", "lblUsername2"}) {
            const QFont font = child<QLabel>(window, name)->font();
            QCOMPARE(font.pointSize(), size + 2);
            QVERIFY(font.bold());
        }
        // Form A is asked to redraw in the new size.
        QVERIFY(WindowFixture::calls().contains("A:redrawView"));
    }

    void fontSizeTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        QTest::newRow("8") << "8" << 8;
        QTest::newRow("12") << "12" << 12;
        // The box runs from 8 to 12 in steps of 2; typed 9, 11 and the out-of-range 14 leave the
        // default 10.
        QTest::newRow("9 refused") << "9" << 10;
        QTest::newRow("11 refused") << "11" << 10;
        QTest::newRow("14 refused") << "14" << 10;
    }

    void fontSizeTyped()
    {
        QFETCH(QString, typed);
        QFETCH(int, value);
        WindowFixture fixture;
        QVERIFY(fixture.isValid());
        auto* box = child<QSpinBox>(fixture.window(), "sBoxFontSize");
        QCOMPARE(box->minimum(), 8);
        QCOMPARE(box->maximum(), 12);
        QLineEdit* edit = box->findChild<QLineEdit*>();
        QVERIFY(edit);
        // Selecting first makes the typed text replace the current value instead of adding to it.
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        // Losing focus also ends editing, so any pending text has been interpreted before the
        // value is read.
        box->clearFocus();
        QCOMPARE(box->value(), value);
        QCOMPARE(fixture.window()->mFont->pointSize(), value);
    }

    void defaultGeometry_data()
    {
        QTest::addColumn<QSize>("desktop");
        QTest::addColumn<QRect>("geometry");
        // The rows fit x = (width - 800) / 2 and y = (height - 540) / 2 - 30, with integer halves
        // and never below 0; for example 1280x800 gives (240, 100) and 1025x769 gives (112, 84).
        QTest::newRow("1280x800") << QSize(1280, 800) << QRect(240, 100, 800, 540);
        QTest::newRow("1024x768") << QSize(1024, 768) << QRect(112, 84, 800, 540);
        QTest::newRow("800x600") << QSize(800, 600) << QRect(0, 0, 800, 540);
        // On a 640x480 desktop the size shrinks to 640x420 and sits at the origin.
        QTest::newRow("640x480") << QSize(640, 480) << QRect(0, 0, 640, 420);
        QTest::newRow("odd width") << QSize(1025, 769) << QRect(112, 84, 800, 540);
    }

    void defaultGeometry()
    {
        QFETCH(QSize, desktop);
        QFETCH(QRect, geometry);
        QCOMPARE(MainWindow::defaultGeometry(desktop), geometry);
    }

    void geometryStoredAndRestored()
    {
        WindowFixture fixture;
        QVERIFY(fixture.isValid());
        {
            // Written before the window is fetched, under the keys the window reads.
            QSettings settings;
            settings.setValue("software/size", QSize(700, 480));
            settings.setValue("software/pos", QPoint(31, 17));
        }
        MainWindow* window = fixture.window();
        QCOMPARE(window->size(), QSize(700, 480));
        QCOMPARE(window->pos(), QPoint(31, 17));

        window->resize(760, 500);
        window->move(44, 55);
        // Destroying the window stores its last size and position under the same keys.
        fixture.destroyWindow();
        QSettings settings;
        QCOMPARE(settings.value("software/size").toSize(), QSize(760, 500));
        QCOMPARE(settings.value("software/pos").toPoint(), QPoint(44, 55));
    }

    void geometryWithoutStoredValues()
    {
        WindowFixture fixture;
        QVERIFY(fixture.isValid());
        {
            QSettings settings;
            // A value that does not convert to a size must fall back to the default geometry.
            settings.setValue("software/size", QStringLiteral("not a size"));
        }
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect expected = MainWindow::defaultGeometry(screen->geometry().size());
        // The default size, no larger than the room with the frame.
        const QSize room = screen->availableGeometry().size().shrunkBy(DialogFit::frameNear(fixture.window()));
        QCOMPARE(fixture.window()->size(), expected.size().boundedTo(room));
        QCOMPARE(fixture.window()->pos(), expected.topLeft());
    }

    void fittedFrame_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QRect>("frame");
        // Margins of 4, 30, 4, 4 add 8 to the width and 34 to the height, so a client of 800x540
        // has a frame of 808x574.
        const QRect room(0, 0, 1280, 800);
        QTest::newRow("fits") << QRect(240, 100, 800, 540) << QRect(240, 100, 808, 574);
        // A frame 844 high exceeds the room's 800, so the height is cut to 800 and the top moves
        // from -34 to 0.
        QTest::newRow("too high, above the top") << QRect(26, -34, 1200, 810) << QRect(26, 0, 1208, 800);
        QTest::newRow("too wide and high") << QRect(0, 0, 1470, 900) << QRect(0, 0, 1280, 800);
        // A frame off every edge moves back to the bottom right: 1280 - 808 = 472 and 800 - 574 =
        // 226.
        QTest::newRow("on a screen since removed") << QRect(2000, 900, 800, 540) << QRect(472, 226, 808, 574);
        // A frame left of the room moves to x 0 and keeps its y.
        QTest::newRow("left of the screen") << QRect(-900, 100, 800, 540) << QRect(0, 100, 808, 574);
    }

    // A stored window is made to fit the room with its frame, and put on it.
    void fittedFrame()
    {
        QFETCH(QRect, stored);
        QFETCH(QRect, frame);
        QCOMPARE(MainWindow::fittedFrame(stored, QMargins(4, 30, 4, 4), QRect(0, 0, 1280, 800)), frame);
    }

    // A window stored larger than the screen and partly off it opens within
    // the screen's room with its frame.
    void restoredWithinTheScreen()
    {
        WindowFixture fixture;
        QVERIFY(fixture.isValid());
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        {
            QSettings settings;
            // Stores a size 70 wider and 10 higher than the room, 34 above its top.
            settings.setValue("software/size", QSize(room.width() + 70, room.height() + 10));
            settings.setValue("software/pos", QPoint(room.left() + 26, room.top() - 34));
        }
        MainWindow* window = fixture.window();
        // Adds the frame to the client size, so the whole framed window is checked against the
        // room.
        const QRect framed(window->pos(), window->size().grownBy(DialogFit::frameNear(window)));
        QVERIFY2(
            room.contains(framed),
            qPrintable(
                QStringLiteral("%1,%2 %3x%4").arg(framed.x()).arg(framed.y()).arg(framed.width()).arg(framed.height())));
    }

    // A form wider than the screen scrolls inside its tab: the window stays
    // within the screen, and the form's right end can be scrolled to.
    void wideFormScrolls()
    {
        WindowFixture fixture({kFormA, kPluginResource});
        QVERIFY(fixture.isValid());
        MainWindow* window = fixture.window();
        const QRect room = window->screen()->availableGeometry();
        qApp->setProperty("shellTestFormRows", QStringList{"ShellTestFormA.so,,1,0"});
        // The property makes test form A wider than the room by 500 pixels; it is cleared after
        // loading so later forms keep their normal width.
        qApp->setProperty("shellTestFormWidth", room.width() + 500);
        window->loadForms(0, 0);
        qApp->setProperty("shellTestFormWidth", QVariant());
        QVERIFY(window->tabWidget());
        window->tabWidget()->show();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // QTRY polls while events run, because the window manager may settle the frame size later.
        QTRY_VERIFY2(window->frameGeometry().width() <= room.width(),
                     qPrintable(QString::number(window->frameGeometry().width())));
        // A button that the wide test form places at its right end.
        auto* button = window->findChild<QPushButton*>(QStringLiteral("btnFarRight"));
        QVERIFY(button);
        QScrollArea* scroll = nullptr;
        // Walks up from the button to its nearest scroll area; a tab without one fails the test.
        for (QWidget* p = button->parentWidget(); p && !scroll; p = p->parentWidget())
            scroll = qobject_cast<QScrollArea*>(p);
        QVERIFY2(scroll, "the form does not scroll");
        scroll->ensureWidgetVisible(button);
        // The button's rectangle in viewport coordinates after scrolling must lie fully inside the
        // viewport.
        const QRect shown(button->mapTo(scroll->viewport(), QPoint()), button->size());
        QVERIFY(scroll->viewport()->rect().contains(shown));
    }

    void signInButtonPosition_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("button");
        QTest::addColumn<QPoint>("position");
        // The rows fit x = window width / 2 - button width / 2 and y = window height / 2 - button
        // height, with integer halves; for example 800 / 2 - 75 / 2 = 363 and 540 / 2 - 28 = 242.
        QTest::newRow("default window") << QSize(800, 540) << QSize(75, 28) << QPoint(363, 242);
        QTest::newRow("odd sizes") << QSize(801, 541) << QSize(77, 29) << QPoint(362, 241);
        // An invalid size of -1x-1 still yields a position: 0 - 37 = -37 and 0 - 28 = -28.
        QTest::newRow("no stored size") << QSize(-1, -1) << QSize(75, 28) << QPoint(-37, -28);
    }

    void signInButtonPosition()
    {
        QFETCH(QSize, window);
        QFETCH(QSize, button);
        QFETCH(QPoint, position);
        QCOMPARE(MainWindow::signInButtonPosition(window, button), position);
    }

    void placedOnScreen_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("placed");
        const QRect room(0, 0, 1280, 800);
        QTest::newRow("inside") << QRect(240, 100, 800, 560) << QRect(240, 100, 800, 560);
        // The right edge at 1313 passes 1280 by 33, so x moves from 240 to 207.
        QTest::newRow("grown past the right") << QRect(240, 100, 1073, 588) << QRect(207, 100, 1073, 588);
        // The bottom at 900 passes 800 by 100, so y moves from 300 to 200.
        QTest::newRow("grown past the bottom") << QRect(240, 300, 800, 600) << QRect(240, 200, 800, 600);
        QTest::newRow("past the left and top") << QRect(-20, -5, 400, 300) << QRect(0, 0, 400, 300);
        // A frame wider than the room is put at x 0 and keeps its size.
        QTest::newRow("wider than the room") << QRect(100, 0, 1400, 600) << QRect(0, 0, 1400, 600);
    }

    void placedOnScreen()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, placed);
        QCOMPARE(MainWindow::placedOnScreen(frame, QRect(0, 0, 1280, 800)), placed);
    }

    // A shown window that grows past the screen's edge moves back onto it.
    void grownWindowStaysOnScreen()
    {
        WindowFixture fixture;
        QVERIFY(fixture.isValid());
        MainWindow* window = fixture.window();
        const QRect room = window->screen()->availableGeometry();
        // Half the room in size and a third of it in from the corner, so growing to three quarters
        // would pass the right and bottom edges.
        window->resize(room.width() / 2, room.height() / 2);
        window->move(room.left() + room.width() / 3, room.top() + room.height() / 3);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The minimum size forces the shown window to grow; the window must then move itself back
        // inside the room.
        window->setMinimumSize(room.width() * 3 / 4, room.height() * 3 / 4);
        QTRY_VERIFY(window->width() >= room.width() * 3 / 4);
        QTRY_VERIFY2(room.contains(window->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                            .arg(window->frameGeometry().x())
                                                                            .arg(window->frameGeometry().y())
                                                                            .arg(window->frameGeometry().width())
                                                                            .arg(window->frameGeometry().height())));
    }

    void signInButtonFollowsResize()
    {
        WindowFixture fixture;
        QVERIFY(fixture.isValid());
        MainWindow* window = fixture.window();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->resize(640, 500);
        // The resize is asynchronous for a shown window, so the test waits until it is applied.
        QTRY_COMPARE(window->size(), QSize(640, 500));
        auto* button = child<QPushButton>(window, "btnSignIn");
        // After a resize the button sits where the pure helper places it for the new size.
        QCOMPARE(button->pos(), MainWindow::signInButtonPosition(QSize(640, 500), button->size()));
    }

    void initialState()
    {
        WindowFixture fixture;
        QVERIFY(fixture.isValid());
        MainWindow* window = fixture.window();
        QCOMPARE(window->objectName(), QString("mainForm"));
        QCOMPARE(window->windowTitle(), QString("Vireda"));
        QVERIFY(!window->isVisible());
        // Suggestions and upload stay disabled until something enables them; the upload count
        // starts at 0.
        QVERIFY(!child<QPushButton>(window, "btnSuggestion")->isEnabled());
        QVERIFY(!child<QPushButton>(window, "btnUpload")->isEnabled());
        QCOMPARE(child<QPushButton>(window, "btnUpload")->text(), QString("Upload (0)"));
        QVERIFY(child<QLabel>(window, "lblUsername1")->isHidden());
        QVERIFY(!child<QAction>(window, "actSignOut")->isEnabled());
        QCOMPARE(child<QAction>(window, "actAbout")->text(), QString("&About Vireda"));
        QCOMPARE(child<QAction>(window, "actHelp")->shortcut(), QKeySequence(Qt::Key_F1));
        QCOMPARE(window->mRowHeight, 25);
        QCOMPARE(window->mApplication, qApp);
    }

    void temporaryRecordingRemoved_data()
    {
        QTest::addColumn<bool>("withSound");
        QTest::newRow("with sound plug-in") << true;
        QTest::newRow("without sound plug-in") << false;
    }

    void temporaryRecordingRemoved()
    {
        QFETCH(bool, withSound);
        WindowFixture fixture(withSound ? QStringList{kAudio} : QStringList{});
        QVERIFY(fixture.isValid());
        // The temporary recording lies under Content in the fixture's tree.
        const QString temp = fixture.tree().filePath("Content/AudioTemp.tmp");
        QFile file(temp);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        fixture.window()->loadGeneralPlugins();
        fixture.destroyWindow();
        // Only the audio plug-in removes the file when the window is destroyed; without it the
        // file stays.
        QCOMPARE(QFile::exists(temp), !withSound);
    }

    void destructionOrder()
    {
        WindowFixture fixture({kAudio, kNet});
        QVERIFY(fixture.isValid());
        QFile file(fixture.tree().filePath("Content/AudioTemp.tmp"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        fixture.window()->loadGeneralPlugins();
        QVERIFY(fixture.window()->netManager());
        // Clears the load calls so that only the destruction calls remain.
        WindowFixture::clearCalls();
        fixture.destroyWindow();
        // The audio clean-up runs before the net manager is deleted, and the geometry is already
        // stored when that happens.
        QCOMPARE(WindowFixture::calls(),
                 (QStringList{"audio:removeFile Content/AudioTemp.tmp", "net:deleted, geometry stored: yes"}));
    }

    // The window's widgets as designed: ranges, sizes, tips and plain-text names.
    void designedWidgets_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("expected");
        // Names each row after the object and property, and checks the expected value together
        // with its type.
        const auto row = [](const char* object, const char* property, const QVariant& expected) {
            QTest::addRow("%s %s", object, property) << QString(object) << QByteArray(property) << expected;
        };
        row("sBoxFontSize", "minimum", 8);
        row("sBoxFontSize", "maximum", 12);
        row("sBoxFontSize", "singleStep", 2);
        row("sBoxFontSize", "value", 10);
        row("sBoxFontSize", "toolTip", QString("Adjusts font size for application"));
        row("recordVolumeSlider", "minimumSize", QSize(83, 0));
        row("recordVolumeSlider", "maximumSize", QSize(100, 15));
        row("recordVolumeSlider", "orientation", QVariant::fromValue(Qt::Horizontal));
        row("recordVolumeLabel", "toolTip", QString("Adjusts recording/microphone volume"));
        row("playbackVolumeSlider", "maximumSize", QSize(100, 15));
        row("playbackVolumeLabel", "toolTip", QString("Adjusts playback volume"));
        row("btnSignIn", "text", QString("Sign In"));
        row("btnSignIn", "toolTip", QString("Sign in with username and password."));
        row("btnSuggestion", "toolTip", QString("Make suggestions to improve this software."));
        row("btnUpload", "toolTip", QString("Click to upload to the server."));
        row("lblUsername1", "text", QString("Username:"));
        row("lblUsername2", "textFormat", QVariant::fromValue(Qt::PlainText));
        row("actSignIn", "statusTip", QString("Sign in application"));
        row("actChooseLanguage", "text", QString("Choose Language..."));
        row("actAboutPlugins", "shortcut", QKeySequence(QStringLiteral("Ctrl+P")));
    }
    void designedWidgets()
    {
        QFETCH(QString, object);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, expected);
        WindowFixture fixture;
        QVERIFY(fixture.isValid());
        QObject* found = fixture.window()->findChild<QObject*>(object);
        QVERIFY2(found, qPrintable(object));
        // QVariant equality needs the same type, so ints, sizes and enum values are given in the
        // type the property reports.
        QCOMPARE(found->property(property.constData()), expected);
    }

    // The menus in the menu bar and their actions, in order.
    void menusInOrder()
    {
        WindowFixture fixture;
        QVERIFY(fixture.isValid());
        // A separator becomes "-", a submenu its menu's object name, and any other entry its
        // action's object name.
        const auto names = [](const QList<QAction*>& actions) {
            QStringList result;
            for (QAction* action : actions)
                result << (action->isSeparator() ? QString("-")
                           : action->menu()      ? action->menu()->objectName()
                                                 : action->objectName());
            return result;
        };
        MainWindow* window = fixture.window();
        // The menu bar holds each menu's own action, so its names come from the menus.
        QCOMPARE(names(window->menuBar()->actions()), (QStringList{"fileMenu", "networkMenu", "helpMenu"}));
        QCOMPARE(names(child<QMenu>(window, "fileMenu")->actions()),
                 (QStringList{"actChooseLanguage", "-", "actExit"}));
        QCOMPARE(names(child<QMenu>(window, "networkMenu")->actions()), (QStringList{"actSignIn", "actSignOut"}));
        QCOMPARE(names(child<QMenu>(window, "helpMenu")->actions()),
                 (QStringList{"actHelp", "actAbout", "actAboutPlugins"}));
        QCOMPARE(child<QMenu>(window, "networkMenu")->title(), QString("&Network"));
    }

    void chooserRetranslates()
    {
        WindowFixture fixture({kFormA, kPluginResource});
        QVERIFY(fixture.isValid());
        qApp->setProperty("shellTestFormRows", QStringList{"ShellTestFormA.so,,1,0"});
        MainWindow* window = fixture.window();
        window->loadForms(0, 0);
        auto* suggestion = child<QPushButton>(window, "btnSuggestion");
        QCOMPARE(suggestion->text(), QString("Suggestions"));

        // chooseLanguage blocks in a modal dialog; the zero-delay timer runs inside that dialog's
        // loop, picks the named language and accepts it.
        const auto choose = [window](const QString& language) {
            QTimer::singleShot(0, window, [language] {
                auto* chooser = qobject_cast<LanguageChooser*>(QApplication::activeModalWidget());
                QVERIFY(chooser);
                // The chooser must list the language exactly once.
                const auto items = chooser->listWidget()->findItems(language, Qt::MatchExactly);
                QCOMPARE(items.size(), 1);
                chooser->listWidget()->setCurrentItem(items.first());
                chooser->accept();
            });
            window->chooseLanguage();
        };

        WindowFixture::clearCalls();
        choose("Deutsch");
        // The choice is stored, so it is used again at the next start.
        QCOMPARE(QSettings().value("software/lastUILanguage").toString(), QString("Deutsch"));
        QCOMPARE(suggestion->text(), QString::fromUtf8("Vorschläge"));
        QCOMPARE(child<QAction>(window, "actExit")->text(), QString("Beenden"));
        QCOMPARE(child<QPushButton>(window, "btnUpload")->text(), QString("Hochladen (0)"));
        // Form A is asked for its translation file and title, then to retranslate, update its
        // lists and refresh its data, in that order.
        QCOMPARE(formCalls("A:"), (QStringList{"A:translationFileName", "A:title", "A:retranslateView",
                                               "A:updateViewLists", "A:refreshData"}));

        choose("English");
        QCOMPARE(suggestion->text(), QString("Suggestions"));
    }

    void storedLanguageAppliesAtStart()
    {
        WindowFixture fixture;
        QVERIFY(fixture.isValid());
        // Written before the window is fetched; the first menu texts must already be German.
        QSettings().setValue("software/lastUILanguage", "Deutsch");
        QCOMPARE(child<QAction>(fixture.window(), "actExit")->text(), QString("Beenden"));
    }

    void missingLanguageFolderUsesTranslationsItself_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        // A file named for the language at the top of Translations is used when no folder by that
        // name exists.
        QTest::newRow("file in Translations") << "Nowhere" << QString::fromUtf8("Vorschläge");
        QTest::newRow("no file either") << "Elsewhere"
                                        << "Suggestions";
        // A language name containing a path going up is refused, so the English texts stay.
        QTest::newRow("path outside refused") << "../Translations/Deutsch/x"
                                              << "Suggestions";
    }

    void missingLanguageFolderUsesTranslationsItself()
    {
        QFETCH(QString, language);
        QFETCH(QString, expected);
        WindowFixture fixture;
        QVERIFY(fixture.isValid());
        // A private Translations folder holding one file at its top.
        const QString translations = fixture.tree().filePath("Translations");
        // QFile::remove deletes only files and links, so this replaces the tree's Translations
        // entry with a private real folder.
        QVERIFY(QFile::remove(translations));
        QVERIFY(QDir().mkpath(translations));
        // The German file copied under a made-up language name, which has no folder of its own.
        QVERIFY(QFile::copy(TestTree::distPath() + "/Translations/Deutsch/dravel-Deutsch.qm",
                            translations + "/dravel-Nowhere.qm"));

        fixture.window()->setUiLanguage(language);
        QCOMPARE(child<QPushButton>(fixture.window(), "btnSuggestion")->text(), expected);
    }

    void retranslationReloadsUser_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<bool>("replaced");
        // shellTestUsers lists the usernames that the test store finds when selecting.
        QTest::newRow("user found again") << QStringList{"kim"} << true;
        QTest::newRow("user not found") << QStringList{"lee"} << false;
    }

    void retranslationReloadsUser()
    {
        QFETCH(QStringList, stored);
        QFETCH(bool, replaced);
        WindowFixture fixture({kDb, kUser});
        QVERIFY(fixture.isValid());
        MainWindow* window = fixture.window();
        window->loadGeneralPlugins();
        IUserResource* users = window->userResource();
        QVERIFY(users);
        // A separate user object, so the test can tell whether retranslation replaced it.
        auto* signedIn = new ZoUser();
        signedIn->setUsername("kim");
        users->clearCurrentUser();
        users->setCurrentUser(signedIn);
        qApp->setProperty("shellTestUsers", stored);
        WindowFixture::clearCalls();

        window->retranslateAllViews();

        // Retranslation first releases the store's resources, then selects the signed-in user
        // again by name.
        QCOMPARE(WindowFixture::calls().mid(0, 2), (QStringList{"db:releaseResources", "db:select User kim"}));
        QVERIFY(users->currentUser());
        QCOMPARE(users->currentUser()->username(), QString("kim"));
        // A user found again replaces the object and clears the old one; one not found keeps the
        // original object.
        QCOMPARE(users->currentUser() != signedIn, replaced);
        QCOMPARE(WindowFixture::calls().contains("user:clearCurrentUser"), replaced);
        // Clears the current user at the end so it does not carry into later rows.
        users->clearCurrentUser();
    }

    void helpShowsOverview_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("docs") << "docs";
        QTest::newRow("Docs only") << "Docs";
    }

    void helpShowsOverview()
    {
        QFETCH(QString, folder);
        WindowFixture fixture;
        QVERIFY(fixture.isValid());
        QDir tree(fixture.tree().path());
        // Keeps the real docs location before both names in the tree are removed.
        const QString real = QFileInfo(tree.filePath("docs")).canonicalFilePath();
        QVERIFY(tree.remove("Docs") && tree.remove("docs"));
        // Exactly one of the two spellings then points at the real folder, so help must find
        // either.
        QVERIFY(QFile::link(real, tree.filePath(folder)));

        MainWindow* window = fixture.window();
        window->help();
        // A second call reuses the open browser instead of making another.
        window->help();
        QCOMPARE(window->findChildren<HelpBrowser*>().size(), 1);
        HelpBrowser* browser = window->helpBrowser();
        QVERIFY(browser && browser->isVisible());
        QVERIFY2(browser->txtHelpBrowser->toPlainText().contains("Vireda"),
                 qPrintable(browser->txtHelpBrowser->toPlainText()));
    }

    void aboutPluginsFromHelpMenu()
    {
        WindowFixture fixture({kAudio, kFormA, kPluginResource});
        QVERIFY(fixture.isValid());
        qApp->setProperty("shellTestFormRows", QStringList{"ShellTestFormA.so,,1,0"});
        MainWindow* window = fixture.window();
        window->loadGeneralPlugins();
        window->loadForms(0, 0);
        auto* menu = child<QMenu>(window, "helpMenu");
        auto* action = child<QAction>(window, "actAboutPlugins");
        QVERIFY(menu->actions().contains(action));
        QCOMPARE(action->shortcut(), QKeySequence("Ctrl+P"));

        QStringList shown;
        // The dialog is modal, so it is inspected from the zero-delay timer inside its own loop
        // and then closed to let trigger() return.
        QTimer::singleShot(0, window, [&shown] {
            auto* dialog = qobject_cast<PluginDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QTreeWidget* tree = dialog->treeWidget();
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                shown.append(tree->topLevelItem(i)->text(0));
                // A form's own entries are listed as children under its plug-in path.
                for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
                    shown.append(tree->topLevelItem(i)->child(j)->text(0));
            }
            dialog->close();
        });
        action->trigger();
        // Loaded plug-ins come first, audio before the form, and the form's exercise entry sits
        // under it.
        QCOMPARE(shown, (QStringList{"Plugins_dll/Managers/ZoAudio.so", "Plugins_dll/Forms/ShellTestFormA.so",
                                     "Form A Exercise"}));
    }

    void aboutOpensSplashClosedByClick()
    {
        WindowFixture fixture;
        QVERIFY(fixture.isValid());
        fixture.window()->about();
        // A QPointer goes null when the splash is deleted, which lets the test see that the click
        // closed it.
        QPointer<AboutSplash> splash;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<AboutSplash*>(widget))
                splash = candidate;
        QVERIFY(splash);
        QVERIFY(splash->isVisible());
        QVERIFY(!splash->pixmap().isNull());
        QTest::mouseClick(splash, Qt::LeftButton);
        // The splash may be deleted later from the event loop, so the test polls.
        QTRY_VERIFY(splash.isNull());
    }

    // Last: these end the event loop the way the program's start-up does.
    void fatalDatabase_data()
    {
        QTest::addColumn<bool>("backupFails");
        QTest::addColumn<int>("backups");
        QTest::addColumn<QString>("text");
        // Without a verified copy nothing is touched, and the box says so.
        QTest::newRow("backup fails") << true << 0 << ZoDbFileManager::notChangedMessage("vireda.db");
        // The backup is made, but both scripts fail, so one backup holding the old data remains.
        QTest::newRow("conversion and re-creation fail")
            << false << 1
            << "Vireda encountered a problem while updating the local database.  "
               "Please uninstall, then reinstall Vireda.";
    }

    void fatalDatabase()
    {
        QFETCH(bool, backupFails);
        QFETCH(int, backups);
        QFETCH(QString, text);
        WindowFixture fixture({kAudio, kDb});
        QVERIFY(fixture.isValid());
        const QString dbFile = fixture.tree().filePath("vireda.db");
        QVERIFY(QFile::remove(dbFile));
        // Replaces the current database with an old one, so start-up must convert it.
        const QByteArray before = writeOldDatabase(dbFile);
        QVERIFY(!before.isEmpty());

        // The scripts always fail in both rows; only the backup's fate differs.
        MainWindow* window = fixture.makeWindow<FaultyWindow>(backupFails, true);
        // Queued so that initialization runs inside exec, where its quit can end the loop.
        QTimer::singleShot(0, window, &MainWindow::finishInitialization);
        QTimer guard;
        guard.setSingleShot(true);
        // After 20 seconds the guard ends the loop with 99, so a hang fails the compare instead of
        // blocking the run.
        connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
        guard.start(20000);
        QCOMPARE(QApplication::exec(), 0); // quit, not the guard
        guard.stop();

        QVERIFY(window->startupAborted());
        QVERIFY(!window->isVisible());
        QVERIFY(!window->dbManager());
        // The store is neither kept nor listed; only the audio plug-in loaded before it remains.
        QCOMPARE(window->loadedPlugins(), QStringList{"Plugins_dll/Managers/ZoAudio.so"});
        // Exactly one critical box with a single OK button is shown.
        QCOMPARE(fixture.boxes(),
                 QStringList{MessageBoxHelper::logLine(MessageBoxHelper::Critical, "Vireda", text, {"OK"})});

        QFile file(dbFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The database file is byte for byte as it was written.
        QCOMPARE(file.readAll(), before);
        const QStringList found = QDir(fixture.tree().path()).entryList({"vireda.db.bak*"}, QDir::Files, QDir::Name);
        QCOMPARE(found.size(), backups);
        // Every backup, taken in name order, must still hold the row value 42.
        for (const QString& backup : found)
            QCOMPARE(keptValue(fixture.tree().filePath(backup)), QString("42"));
    }

    void largeDatabaseCheckedMeanwhile_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<QString>("answer"); // to the damaged file's question: 0 keep and quit, 1 set aside
        // The intact row has an empty answer, since no question is asked.
        QTest::newRow("intact") << false << QString();
        QTest::newRow("damaged, set aside") << true << "1";
        QTest::newRow("damaged, kept") << true << "0";
        // -1 stands for a box closed without a button, which ends the start like keeping the file
        // does.
        QTest::newRow("damaged, box closed") << true << "-1";
    }

    // A large file is checked for damage while the window goes on and the
    // store opens it only after the verdict; a damaged one is told exactly as
    // one checked before the window, and kept or set aside as the learner says.
    void largeDatabaseCheckedMeanwhile()
    {
        QFETCH(bool, damaged);
        QFETCH(QString, answer);
        WindowFixture fixture({kAudio, kDb, kNet});
        QVERIFY(fixture.isValid());
        const QString dbFile = fixture.tree().filePath("vireda.db");
        // The file exceeds the background threshold, so its check runs while the window goes on.
        const QByteArray before = makeLargeDatabase(dbFile, damaged);
        QVERIFY(!before.isEmpty());
        // A known user: the sign-in dialog greets nobody.
        QSettings().setValue("users/lastUser", "tester");
        // The message box helper takes its answers from this variable; resetScript is called right
        // after it is set.
        qputenv("VIREDA_MSGBOX_ANSWERS", answer.toLatin1());
        MessageBoxHelper::resetScript();
        // The scope guard unsets the answers on every exit from the test, so later tests see no
        // scripted answer.
        const auto restore = qScopeGuard([] { qunsetenv("VIREDA_MSGBOX_ANSWERS"); });

        MainWindow* window = fixture.window();
        QTimer::singleShot(0, window, &MainWindow::finishInitialization);
        // The verdict comes from the window's loop, so nothing of it is seen yet.
        QTimer::singleShot(0, window, [window] { QVERIFY(!window->dbManager()); });
        // Only the set-aside answer, or no question at all, lets the store load; 0 and -1 end the
        // start.
        const bool usable = answer != QLatin1String("0") && answer != QLatin1String("-1");
        QTimer done;
        // Polls every 5 ms and ends the loop with 0 once the store has loaded; on the abort paths
        // the program's own quit ends it instead.
        connect(&done, &QTimer::timeout, qApp, [window] {
            if (window->dbManager())
                QCoreApplication::exit(0);
        });
        done.start(5);
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
        guard.start(20000);
        QCOMPARE(QApplication::exec(), 0); // the program's quit or the store loaded, not the guard
        guard.stop();
        done.stop();

        // A damaged file brings exactly one critical question naming the file and its set-aside
        // name, with the store's own buttons.
        const QStringList boxes = damaged ? QStringList{MessageBoxHelper::logLine(
                                      MessageBoxHelper::Critical, "Vireda",
                                      ZoDbFileManager::damagedQuestion("vireda.db", "vireda.db.damaged"),
                                      ZoDbFileManager::damagedButtons())}
                                          : QStringList{};
        QCOMPARE(fixture.boxes(), boxes);
        QCOMPARE(window->startupAborted(), !usable);
        QCOMPARE(window->dbManager() != nullptr, usable);
        QFile aside(dbFile + ".damaged");
        // The .damaged copy exists only when the damaged file was set aside.
        QCOMPARE(aside.exists(), damaged && usable);
        QFile file(damaged && usable ? aside.fileName() : dbFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Whichever file now holds the data, the set-aside copy or the kept original, it keeps the
        // exact bytes, damage included.
        QCOMPARE(file.readAll(), before);
        if (usable) {
            // Listed where a store loaded at once would be.
            QStringList listed{"Plugins_dll/Managers/ZoAudio.so", "Plugins_dll/Managers/Storekeeper.so"};
            for (const char* name :
                 {"ZoSILResource", "ZoLanguageResource", "ZoUserResource", "ZoCountryResource",
                  "ZoFluencyLevelResource", "ZoLearnerLevelResource", "ZoStudyResource", "ZoPluginResource"})
                listed.append(QStringLiteral("Plugins_dll/Resources/%1.so").arg(QLatin1String(name)));
            listed.append("Plugins_dll/Managers/Courier.so");
            QCOMPARE(window->loadedPlugins(), listed);
            // Loading the store also writes database version "2" to the settings.
            QCOMPARE(QSettings().value("database/version").toString(), QStringLiteral("2"));
        }
    }
};

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
