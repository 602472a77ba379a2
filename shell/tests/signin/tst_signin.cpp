/*
 * Drives the sign-in dialog and the main window's sign-in, sign-out and offline moves through Qt
 * Test, each case run against the SignInTree fixture's scripted network manager, box log and test
 * form plug-ins. A case scripts the network double with f.tree().scriptNet and queues box answers
 * with answerBoxes. It then acts on a LoginForm or MainWindow and compares the logged boxes, the
 * recorded network calls, the QSettings "users" keys and widget states. The test forms append
 * their calls to the application property shellTestCalls, so order checks read that list, often
 * from a zero-interval timer that samples each event-loop turn. ModalDriver answers the modal
 * dialogs that open inside signIn(), and init() clears settings, properties and the current user
 * so that no case leaks into the next.
 */
#include "DatabaseCheck.h"
#include "IDbBackground.h"
#include "IForm.h"
#include "INetManager.h"
#include "LoginForm.h"
#include "MainWindow.h"
#include "ProductInfo.h"
#include "RealBoxes.h"
#include "SignInFixture.h"
#include "SuggestionForm.h"
#include "TestHost.h"
#include "ZoTabWidget.h"

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

using Hash = QHash<QString, QString>;

namespace {

// Expected texts are compared whole against the box log, so a change of wording in the dialog must
// be made here too; this one goes with loginUser result 2.
const QString kWrongCredentials = QStringLiteral(
    "Sorry, we could not log you in because the username or password entered is incorrect.\n\n"
    "If you are a new user, please register first to login to Vireda.");
// Shown for loginUser result 3, always with kRetryButtons, whose order fixes what the answers 0
// and 1 mean.
const QString kNotInitialized = QStringLiteral(
    "Sorry, we could not sign you in because the network did not initialize correctly.\n"
    "Connect as Offline, or cancel and sign in again once you are connected.");
// Expected for a loginUser result the dialog has no text of its own for, such as 7 in the "other"
// row and in noProgressUnderMessage.
const QString kUnknownError = QStringLiteral("Sorry, we could not sign you in because of unknown error.");
// Comes as an information box for a known user whose network is not ready when the dialog opens,
// and at a sign-in whose retried network start fails.
const QString kNetworkCheck = QStringLiteral(
    "Network error. If you wish to upload and download content,\n"
    "please make sure you have a valid Internet connection, then sign in again.");
// The warning of moveToOfflineMode in the rows marked warned, and again on every second move.
const QString kNotAccessible = QStringLiteral(
    "The Vireda network is not accessible. To re-enable online features please\n"
    "make sure you have a valid Internet connection, then sign out and sign in again.");
// Answer index 0 picks "Cancel Login" and rejects the dialog, index 1 picks "Connect as Offline",
// as the "3 cancel login" and "3 connect as offline" rows show.
const QStringList kRetryButtons{QStringLiteral("Cancel Login"), QStringLiteral("Connect as Offline")};

QString site()
{
    // ProductInfo::WebSite is read as Latin-1 so it can be joined into the expected texts of the
    // version rows.
    return QString::fromLatin1(ProductInfo::WebSite);
}

QString info(const QString& text)
{
    // Formats an information box the way the tree's box log records it, so the result compares
    // equal to an entry of f.tree().boxes().
    return WizardTestTree::info(text);
}

QString warning(const QString& text, const QStringList& buttons = {QStringLiteral("OK")})
{
    // The default single OK button matches the one-button warnings; the retry rows pass
    // kRetryButtons instead.
    return WizardTestTree::warning(text, buttons);
}

QSettings& settings()
{
    // A default-constructed QSettings takes the application's organization and name, so it must be
    // built after the application object; the function-local static is made at the first call,
    // inside a case, and all cases then share it.
    static QSettings s;
    return s;
}

template <class T>
T* child(QWidget* window, const char* name)
{
    // Searches the window's children recursively by object name and yields null when none matches.
    return window->findChild<T*>(QLatin1String(name));
}

QStringList tabTitles(MainWindow* window)
{
    QStringList titles;
    // With no tab widget, as after a sign-out, the list stays empty, so callers can compare
    // against an empty list without a null check.
    if (window->tabWidget())
        for (int i = 0; i < window->tabWidget()->count(); ++i)
            titles << window->tabWidget()->tabText(i);
    return titles;
}

// The sign-in dialog's answer of a user: name and password, the offline box, Login.
std::function<void(LoginForm*)> signInAs(const QString& user, const QString& password, bool offline)
{
    // Captures by value because ModalDriver calls the lambda later, from its timer, after this
    // function has returned.
    return [=](LoginForm* login) {
        login->lEditUsername->setText(user);
        login->lEditPassword->setText(password);
        login->chkOffline->setChecked(offline);
        // click() emits synchronously, so the whole sign-in attempt runs inside the driver's poll.
        login->btnOk->click();
    };
}

} // namespace

// Each private slot is a Qt Test case; f is set up once for the run, reset before each case by
// init(), and torn down at the end.
class TestSignIn : public QObject
{
    Q_OBJECT

    DialogFixture<SignInTree> f;

    // A main window with the tree's plug-ins loaded, shown and signed out.
    std::unique_ptr<MainWindow> openWindow()
    {
        // Held in a unique_ptr so each case's window is destroyed when the case ends; some cases
        // call reset() to destroy it at a chosen point.
        auto window = std::make_unique<MainWindow>(qApp);
        window->loadGeneralPlugins();
        window->show();
        return window;
    }

    // Signs the test user in online (or offline) through the dialog.
    static void signIn(MainWindow* window, bool offline = false)
    {
        // The driver's 5 ms timer answers the LoginForm from inside the nested loop of
        // window->signIn(); it is destroyed when this function returns, so later dialogs are not
        // answered by it.
        ModalDriver driver(signInAs(SignInTree::userName(), QStringLiteral("secret1"), offline));
        window->signIn();
    }

    // The dialog shown by the fixture, prefilled from settings() as the case left them.
    std::unique_ptr<LoginForm> openLogin() { return f.show<LoginForm>(); }

private slots:
    // A failing setUp fails here, before any case touches the tree.
    void initTestCase() { QVERIFY(f.setUp()); }

    void init()
    {
        // A failed reset fails the case before any other state is changed.
        QVERIFY(f.reset());
        // Removing the whole group drops lastUser, lastPassword and per-user keys such as
        // users/tester/FirstTime, so each case starts as a first start unless it writes them.
        settings().remove(QStringLiteral("users"));
        // Setting an invalid QVariant removes the dynamic property, so the form call log and the
        // audio double's playing flag start empty.
        qApp->setProperty("shellTestCalls", QVariant());
        qApp->setProperty("shellTestAudioPlaying", QVariant());
        // When the user resource does not load there is no current user to clear.
        if (IUserResource* users = SignInTree::users())
            users->clearCurrentUser();
    }

    void cleanupTestCase() { f.tearDown(); }

    // ---- the sign-in dialog ----

    void loginResults_data()
    {
        // Network scripts give one result per call, joined by " | ": "3 | 1" answers the first
        // loginUser with 3 and the retry with 1.
        QTest::addColumn<QString>("results"); // loginUser script
        QTest::addColumn<QString>("ready");   // isNetworkReady script
        QTest::addColumn<bool>("remember");
        // Indexes of the buttons the box double presses, one per box in order; an empty list
        // closes the box without a choice.
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<int>("outcome"); // 1 accepted, 0 rejected, -1 still open
        // The value expected under users/lastPassword afterwards; "old" means the attempt left the
        // prefilled one in place.
        QTest::addColumn<QString>("storedPassword");
        QTest::addColumn<QString>("passwordAfter");
        // 0 marks an online call and 2 an offline one, as the rows use them.
        QTest::addColumn<QList<int>>("offlineFlags"); // of each loginUser call
        // How often the host was told to move to offline mode.
        QTest::addColumn<int>("offlineMoves");

        // One online loginUser call, the case of every row but the connect-as-offline one, which
        // expects {0, 2}: the first try online, then an offline retry after isNetworkReady answers
        // 0, counted as one offline move.
        const QList<int> online{0};
        // Result 1 accepts the dialog and, with remember on, stores the typed password over "old".
        QTest::newRow("1 remembered") << "1"
                                      << "1" << true << QList<int>{} << QStringList{} << 1 << "secret1"
                                      << "secret1" << online << 0;
        // Remember off stores an empty password, though the field keeps what was typed.
        QTest::newRow("1 not remembered") << "1"
                                          << "1" << false << QList<int>{} << QStringList{} << 1 << ""
                                          << "secret1" << online << 0;
        // Result 0 shows the newer-version note and still accepts the dialog.
        QTest::newRow("0 newer version") << "0"
                                         << "1" << true << QList<int>{}
                                         << QStringList{info("A new version of Vireda is available at " + site() + ".")}
                                         << 1 << "secret1"
                                         << "secret1" << online << 0;
        // Result 2 keeps the dialog open, empties the password field and leaves the stored "old".
        QTest::newRow("2 wrong credentials")
            << "2"
            << "1" << true << QList<int>{} << QStringList{warning(kWrongCredentials)} << -1 << "old"
            << "" << online << 0;
        // Answer 0 is Cancel Login: the dialog is rejected and no retry call is made.
        QTest::newRow("3 cancel login") << "3"
                                        << "1" << true << QList<int>{0}
                                        << QStringList{warning(kNotInitialized, kRetryButtons)} << 0 << "old"
                                        << "secret1" << online << 0;
        // Closing the retry box without a choice ends as Cancel Login does.
        QTest::newRow("3 box closed") << "3"
                                      << "1" << true << QList<int>{}
                                      << QStringList{warning(kNotInitialized, kRetryButtons)} << 0 << "old"
                                      << "secret1" << online << 0;
        // The retry finds the network gone, so it signs in offline.
        QTest::newRow("3 connect as offline")
            << "3 | 1"
            << "1 | 0" << false << QList<int>{1} << QStringList{warning(kNotInitialized, kRetryButtons)} << 1 << ""
            << "secret1" << QList<int>{0, 2} << 1;
        // Result -2 rejects the dialog after the too-old warning.
        QTest::newRow("-2 too old") << "-2"
                                    << "1" << true << QList<int>{}
                                    << QStringList{warning(
                                           "Sorry, this version of Vireda is too old and will need to be "
                                           "updated.\nPlease visit "
                                           + site() + ".")}
                                    << 0 << "old"
                                    << "secret1" << online << 0;
        // Result -4 keeps the dialog open and, unlike result 2, keeps the typed password.
        QTest::newRow("-4 too many sign-ins")
            << "-4"
            << "1" << true << QList<int>{}
            << QStringList{warning(
                   "Sorry, too many sign-ins came from this computer.\nPlease wait a minute and try again.")}
            << -1 << "old"
            << "secret1" << online << 0;
        // Any other number, here 7, gives the unknown-error warning and keeps the dialog open.
        QTest::newRow("other") << "7"
                               << "1" << true << QList<int>{} << QStringList{warning(kUnknownError)} << -1 << "old"
                               << "secret1" << online << 0;
    }

    void loginResults()
    {
        QFETCH(QString, results);
        QFETCH(QString, ready);
        QFETCH(bool, remember);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, boxes);
        QFETCH(int, outcome);
        QFETCH(QString, storedPassword);
        QFETCH(QString, passwordAfter);
        QFETCH(QList<int>, offlineFlags);
        QFETCH(int, offlineMoves);

        // The stored "old" password is the mark by which rows tell whether the attempt wrote it.
        settings().setValue("users/lastUser", "tester");
        settings().setValue("users/lastPassword", "old");
        // Scripted before openLogin(), as the dialog asks isNetworkReady while it opens.
        QVERIFY(f.tree().scriptNet({{"loginUser", results}, {"isNetworkReady", ready}}));
        // Queued before the click, as the boxes come up inside it.
        f.tree().answerBoxes(answers);
        auto login = openLogin();
        // Overwrites the prefilled "old" so the calls and the stored value can be told apart from
        // it.
        login->lEditPassword->setText("secret1");
        login->chkRememberInfo->setChecked(remember);
        // The click runs the whole attempt, retries included, before returning, as every box is
        // answered from the queued list.
        QTest::mouseClick(login->btnOk, Qt::LeftButton);

        // Compared whole, so an extra or missing box fails the row.
        QCOMPARE(f.tree().boxes(), boxes);
        // outcome -1 means the dialog is still up; otherwise result() is QDialog's 1 for accepted
        // or 0 for rejected.
        if (outcome < 0) {
            QVERIFY(login->isVisible());
        } else {
            QVERIFY(!login->isVisible());
            QCOMPARE(login->result(), outcome);
        }
        QCOMPARE(settings().value("users/lastPassword").toString(), storedPassword);
        // The field after the attempt, empty only after wrong credentials.
        QCOMPARE(login->lEditPassword->text(), passwordAfter);
        QCOMPARE(login->lEditUsername->text(), QString("tester"));
        // Every outcome leaves the keyboard focus on the user-name field.
        QCOMPARE(login->focusWidget(), login->lEditUsername);
        const auto calls = f.tree().netCalls("loginUser");
        // The count also proves that no retry happened where only one call is listed.
        QCOMPARE(calls.size(), offlineFlags.size());
        for (int i = 0; i < calls.size(); ++i) {
            QCOMPARE(calls[i].arg(0), QString("tester"));
            QCOMPARE(calls[i].arg(1), QString("secret1"));
            // The third argument carries the offline flag of that call.
            QCOMPARE(calls[i].args.at(2).toInt(), offlineFlags[i]);
        }
        // One move only in the connect-as-offline row.
        QCOMPARE(f.host()->offlineMoves, offlineMoves);
        // The name is the main window's to store.
        QCOMPARE(settings().value("users/lastUser").toString(), QString("tester"));
    }

    void waitsForDatabaseVerdict_data()
    {
        QTest::addColumn<bool>("known"); // a user signed in here before: no greeting
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("usable"); // the main window's verdict on the file

        // Offline sign-in of a known user: no greeting, and one loginUser call with flag 2 once
        // the file is found usable.
        QTest::newRow("known user, offline") << true << true << true;
        QTest::newRow("known user, online") << true << false << true;
        // An unknown user gets the welcome box, but only after the verdict.
        QTest::newRow("first start") << false << true << true;
        // A negative verdict: no greeting, no call, and the dialog stays open.
        QTest::newRow("file not to be used") << false << true << false;
    }

    // While the local database is still checked, the greeting and signing in
    // wait for the main window's verdict: afterwards they go on in the order
    // they came, or not at all when the file is not to be used.
    void waitsForDatabaseVerdict()
    {
        QFETCH(bool, known);
        QFETCH(bool, offline);
        QFETCH(bool, usable);
        // A stored last user makes the user known, which suppresses the greeting.
        if (known)
            settings().setValue("users/lastUser", "tester");
        // Only loginUser is scripted, with success.
        QVERIFY(f.tree().scriptNet({{"loginUser", "1"}}));
        // A semaphore with no resources: the check's job blocks at acquire() until the case
        // releases one.
        QSemaphore held;
        DatabaseCheck check;
        // Let go before the check is waited for, also when the test fails.
        const auto letGo = qScopeGuard([&held] { held.release(); });
        // The spy exists before start() so the checked signal cannot be missed.
        QSignalSpy checked(&check, &DatabaseCheck::checked);
        // The QueryStop argument is unused; returning true ends the job once the semaphore lets it
        // go.
        check.start([&held](QueryStop&) {
            held.acquire();
            return true;
        });
        // The dialog is given the running check, which it must wait for before greeting or signing
        // in.
        auto login = f.show<LoginForm>(&check);
        login->lEditUsername->setText("tester");
        login->lEditPassword->setText("secret1");
        login->chkOffline->setChecked(offline);
        // This click is held back while the check runs.
        QTest::mouseClick(login->btnOk, Qt::LeftButton);
        // A second click while it waits asks nothing more.
        QTest::mouseClick(login->btnOk, Qt::LeftButton);
        // Lets queued work run, so a sign-in or greeting started too early would show in the
        // checks below.
        QCoreApplication::processEvents();
        QVERIFY(f.tree().netCalls("loginUser").isEmpty());
        QVERIFY(f.tree().boxes().isEmpty());
        QVERIFY(login->isVisible());

        // Frees the job so the check ends.
        held.release();
        // wait() spins the event loop until checked is emitted or its default timeout passes.
        QVERIFY(checked.wait());
        // The check has ended; the main window has not given its word yet.
        QVERIFY(f.tree().netCalls("loginUser").isEmpty());
        // Gives the window's verdict; the held greeting and sign-in follow, or are dropped when
        // usable is false.
        check.settle(usable);
        QCoreApplication::processEvents();

        // The greeting as the box log records it: information icon, title, text and its two
        // buttons.
        const QString welcome = MessageBoxHelper::logLine(
            MessageBoxHelper::Information, "Welcome",
            "Welcome to Vireda!\n\nIf this is your first time using Vireda, please register as a new user.",
            {"Register as a new user", "Login with existing Vireda username"});
        // Only the "first start" row has a usable file and no known user.
        QCOMPARE(f.tree().boxes(), usable && !known ? QStringList{welcome} : QStringList{});
        const auto calls = f.tree().netCalls("loginUser");
        // The two clicks yield one call at most.
        QCOMPARE(calls.size(), usable ? 1 : 0);
        // Offline sign-in passes 2 as the third argument, online 0.
        if (usable)
            QCOMPARE(calls.first().args.at(2).toInt(), offline ? 2 : 0);
        // A successful login closes the dialog; with the file refused it stays up.
        QCOMPARE(login->isVisible(), !usable);
    }

    void noProgressUnderMessage_data()
    {
        QTest::addColumn<QString>("result");
        // The four results cover wrong credentials, unknown error, newer version and not
        // initialized.
        QTest::newRow("wrong credentials") << "2";
        QTest::newRow("unknown error") << "7";
        QTest::newRow("newer version") << "0";
        QTest::newRow("not initialized") << "3";
    }

    // With real message boxes: while the message of a sign-in is up, no
    // progress dialog of the attempt exists (its show timer would pop it over
    // the box and take the keyboard), and none is left afterwards.
    void noProgressUnderMessage()
    {
        QFETCH(QString, result);
        // A known user, so no welcome box comes before the sign-in's own.
        settings().setValue("users/lastUser", "tester");
        QVERIFY(f.tree().scriptNet({{"loginUser", result}}));
        auto login = openLogin();
        login->lEditPassword->setText("secret1");

        int messages = 0;
        int progressUnderMessage = 0;
        {
            // RealBoxes is scoped to the click, so only this attempt's boxes are real and handed
            // to onBox.
            RealBoxes boxes;
            boxes.onBox = [&](QMessageBox* box) {
                ++messages;
                // Counted at the moment the box shows; findChildren searches the dialog's whole
                // subtree.
                progressUnderMessage += login->findChildren<QProgressDialog*>().size();
                // Ends the box's exec with result 0 so the click can return.
                box->done(0);
            };
            QTest::mouseClick(login->btnOk, Qt::LeftButton);
        }

        // One box for each of the four results.
        QCOMPARE(messages, 1);
        QCOMPARE(progressUnderMessage, 0);
        // Checked after the click returned, so a progress dialog left over by the attempt fails
        // here.
        QVERIFY(login->findChildren<QProgressDialog*>().isEmpty());
    }

    void missingNetworkManager_data()
    {
        QTest::addColumn<QVariant>("lastUser");
        // First start: no lastUser key at all.
        QTest::newRow("first start") << QVariant();
        QTest::newRow("known user") << QVariant("tester");
    }

    void missingNetworkManager()
    {
        QFETCH(QVariant, lastUser);
        // The invalid row leaves the key absent, as init() removed it.
        if (lastUser.isValid())
            settings().setValue("users/lastUser", lastUser);
        // Removed before the dialog is built, so it finds no network manager.
        QVERIFY(f.tree().tree().removePlugin("Managers", "Courier.so"));
        auto login = openLogin();
        // Put back at once for later cases; the dialog decided when it was built, as the warning
        // after the click shows.
        QVERIFY(f.tree().tree().addPlugin("shell/ScriptedNetManager.so", "Managers", "Courier.so"));
        // Without a network manager the dialog offers offline sign-in only,
        // without blaming the Internet connection.
        QVERIFY(login->chkOffline->isChecked());
        // Checked and disabled: offline is the only way left.
        QVERIFY(!login->chkOffline->isEnabled());
        QVERIFY(!login->btnRegister->isEnabled());
        QVERIFY(!login->btnForgotPassword->isEnabled());
        // No box blames the connection, unlike the no-network greeting rows.
        QVERIFY(f.tree().boxes().isEmpty());
        login->lEditUsername->setText("tester");
        login->lEditPassword->setText("secret1");
        QTest::mouseClick(login->btnOk, Qt::LeftButton);
        // OK reports the missing plug-in instead of signing in.
        QCOMPARE(f.tree().boxes(), QStringList{warning("Sorry, network plugin wasn't loaded.")});
        QVERIFY(login->isVisible());
        QCOMPARE(login->focusWidget(), login->lEditUsername);
        // No loginUser call reached the network double.
        QVERIFY(f.tree().netCalls("loginUser").isEmpty());
    }

    void forgotPassword_data()
    {
        // Both the stored last user and the expected reminder argument.
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<int>("reminders");
        QTest::addColumn<int>("offlineMoves");
        // Locked means offline checked and the offline box, Register and Forgot Password disabled.
        QTest::addColumn<bool>("locked");

        // A blank name is refused by the dialog itself: no reminder call.
        QTest::newRow("blank name") << ""
                                    << "1"
                                    << QStringList{warning("Username field blank. Please enter the username\n"
                                                           "for the email address to which the password will be sent.")}
                                    << 0 << 0 << false;
        // Result 1 says a one-time password was sent; the name is part of the text.
        QTest::newRow("sent") << "tester"
                              << "1"
                              << QStringList{info("If the username tester is registered with an email address,\n"
                                                  "Vireda has sent a one-time password to that address.\nIt becomes "
                                                  "your password when you first sign in with it.\n\nPlease look in "
                                                  "the bulk/junk mail folder if your email\naccount has filters in "
                                                  "place.")}
                              << 1 << 0 << false;
        // Result 2: reminders are not offered on this network.
        QTest::newRow("not available") << "tester"
                                       << "2"
                                       << QStringList{info("Password reminders are not available on this network.\n"
                                                           "No email was sent.")}
                                       << 1 << 0 << false;
        // Result -1: the email could not be sent.
        QTest::newRow("refused") << "tester"
                                 << "-1"
                                 << QStringList{info("Vireda could not send the email.  Please try again later.")} << 1
                                 << 0 << false;
        // Result 3: too many reminders asked for.
        QTest::newRow("too many") << "tester"
                                  << "3"
                                  << QStringList{info("Too many password reminders were asked for.\n"
                                                      "Please try again later.")}
                                  << 1 << 0 << false;
        // Result 0 is no answer: the second isNetworkReady says 0, the host moves to offline mode
        // once and the dialog locks into offline sign-in.
        QTest::newRow("no answer") << "tester"
                                   << "0"
                                   << QStringList{info(
                                          "The Vireda network is unavailable right now.  Please try again later.")}
                                   << 1 << 1 << true;
    }

    void forgotPassword()
    {
        QFETCH(QString, user);
        QFETCH(QString, result);
        QFETCH(QStringList, boxes);
        QFETCH(int, reminders);
        QFETCH(int, offlineMoves);
        QFETCH(bool, locked);

        // The reminder is asked for the stored name, empty in the blank row.
        settings().setValue("users/lastUser", user);
        // Ready while the dialog opens; a failed reminder finds the network gone.
        QVERIFY(f.tree().scriptNet({{"passwordReminder", result}, {"isNetworkReady", "1 | 0"}}));
        auto login = openLogin();
        // Runs the reminder and its box before returning.
        QTest::mouseClick(login->btnForgotPassword, Qt::LeftButton);
        QCOMPARE(f.tree().boxes(), boxes);
        const auto calls = f.tree().netCalls("passwordReminder");
        QCOMPARE(calls.size(), reminders);
        // The reminder carries the name from the field.
        if (reminders)
            QCOMPARE(calls.first().arg(0), user);
        QCOMPARE(f.host()->offlineMoves, offlineMoves);
        QCOMPARE(login->chkOffline->isChecked(), locked);
        QCOMPARE(login->chkOffline->isEnabled(), !locked);
        QCOMPARE(login->btnRegister->isEnabled(), !locked);
        QCOMPARE(login->btnForgotPassword->isEnabled(), !locked);
        // A reminder never closes the dialog.
        QVERIFY(login->isVisible());
    }

    void prefill_data()
    {
        QTest::addColumn<QVariant>("lastUser");
        QTest::addColumn<QVariant>("lastPassword");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("remember");
        QTest::addColumn<bool>("focusOnPassword");

        // Name and password stored: both filled, remember on, focus on the password.
        QTest::newRow("name and password") << QVariant("tester") << QVariant("secret1") << "tester"
                                           << "secret1" << true << true;
        // An empty stored password counts as none: remember off.
        QTest::newRow("name only") << QVariant("tester") << QVariant("") << "tester"
                                   << "" << false << true;
        // A missing key behaves as an empty password.
        QTest::newRow("name, no password key") << QVariant("tester") << QVariant() << "tester"
                                               << "" << false << true;
        // With no name the password is still filled, but focus stays off the password field and
        // remember is off.
        QTest::newRow("empty name") << QVariant("") << QVariant("secret1") << ""
                                    << "secret1" << false << false;
        // Both values are cut to 16 characters: 20 letters give "abcdefghijklmnop", 20 digits
        // "1234567890123456"; remember is on as a password is stored.
        QTest::newRow("longer than 16") << QVariant("abcdefghijklmnopqrst") << QVariant("12345678901234567890")
                                        << "abcdefghijklmnop"
                                        << "1234567890123456" << true << true;
    }

    void prefill()
    {
        QFETCH(QVariant, lastUser);
        QFETCH(QVariant, lastPassword);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, remember);
        QFETCH(bool, focusOnPassword);

        // lastUser is valid in every row, so the key is written even when empty.
        settings().setValue("users/lastUser", lastUser);
        // Only the no-password-key row leaves it out; init() removed any earlier value.
        if (lastPassword.isValid())
            settings().setValue("users/lastPassword", lastPassword);
        auto login = openLogin();
        QCOMPARE(login->lEditUsername->text(), user);
        QCOMPARE(login->lEditPassword->text(), password);
        QCOMPARE(login->chkRememberInfo->isChecked(), remember);
        // Compared as a bool so rows need not name where the focus is otherwise.
        QCOMPARE(login->focusWidget() == login->lEditPassword, focusOnPassword);
        QCOMPARE(login->lEditPassword->echoMode(), QLineEdit::Password);
        // The dialog carries the fixture's window title.
        QCOMPARE(login->windowTitle(), WizardTestTree::title());
        // A known user (even an empty name) is not greeted; the network is up.
        QVERIFY(f.tree().boxes().isEmpty());
    }

    void sixteenCharacters_data()
    {
        QTest::addColumn<bool>("passwordField");
        QTest::newRow("user name") << false;
        QTest::newRow("password") << true;
    }

    void sixteenCharacters()
    {
        QFETCH(bool, passwordField);
        // An empty known name leaves the name field empty and spares the greeting.
        settings().setValue("users/lastUser", "");
        auto login = openLogin();
        QLineEdit* field = passwordField ? login->lEditPassword : login->lEditUsername;
        // Cleared so typing starts from an empty field.
        field->clear();
        // Seventeen keys: the seventeenth, "q", is dropped.
        QTest::keyClicks(field, "abcdefghijklmnopq");
        QCOMPARE(field->text(), QString("abcdefghijklmnop"));
    }

    void greeting_data()
    {
        QTest::addColumn<QVariant>("lastUser");
        QTest::addColumn<QString>("ready");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("boxes");
        // Class names of the modal dialogs ModalDriver met while the dialog was built.
        QTest::addColumn<QStringList>("dialogs");
        QTest::addColumn<bool>("locked");
        // The networkFailure script: "0" for no named failure, or the number of a failure kind.
        QTest::addColumn<QString>("failure");

        // Information box titled Welcome with two buttons, as the box log records it.
        const QString welcome = MessageBoxHelper::logLine(
            MessageBoxHelper::Information, "Welcome",
            "Welcome to Vireda!\n\nIf this is your first time using Vireda, please register as a new user.",
            {"Register as a new user", "Login with existing Vireda username"});
        // The first-start box when no network is found, with a single OK.
        const QString noNetwork = MessageBoxHelper::logLine(
            MessageBoxHelper::Information, "Network error",
            "A working Internet connection cannot be found.\nYou must be connected to the Internet before you can "
            "start to use Vireda.\n\nPlease connect to the Internet, then sign in again to become part of the Vireda "
            "community.",
            {"OK"});

        // Answer 1, log in with an existing name, leaves the dialog as it is.
        QTest::newRow("first start, existing user")
            << QVariant() << "1" << QList<int>{1} << QStringList{welcome} << QStringList{} << false << "0";
        // Answer 0 opens the registration, which ModalDriver rejects; the dialog stays unlocked.
        QTest::newRow("first start, register") << QVariant() << "1" << QList<int>{0} << QStringList{welcome}
                                               << QStringList{"RegistrationForm"} << false << "0";
        // Closing the welcome without a choice changes nothing.
        QTest::newRow("first start, box closed")
            << QVariant() << "1" << QList<int>{} << QStringList{welcome} << QStringList{} << false << "0";
        // First start without network: its own box, not the one a known user gets, and offline is
        // forced.
        QTest::newRow("first start, no network")
            << QVariant() << "0" << QList<int>{} << QStringList{noNetwork} << QStringList{} << true << "0";
        // A known user without network gets the kNetworkCheck note and the same lock.
        QTest::newRow("known user, no network") << QVariant("tester") << "0" << QList<int>{}
                                                << QStringList{info(kNetworkCheck)} << QStringList{} << true << "0";
        // An empty stored name still counts as a known user.
        QTest::newRow("empty known user, no network")
            << QVariant("") << "0" << QList<int>{} << QStringList{info(kNetworkCheck)} << QStringList{} << true << "0";
        // Known user, network up: no box and nothing locked.
        QTest::newRow("known user, network")
            << QVariant("tester") << "1" << QList<int>{} << QStringList{} << QStringList{} << false << "0";
        // Shown for a refused peer certificate in place of the plain no-network texts.
        const QString refused = QStringLiteral(
            "The Vireda peer's certificate does not match the one named in the file \"vireda-peer.properties\" (the "
            "setting \"peer.certificate\").\nThe connection was refused to keep your data safe.\n\nPlease tell the "
            "person who runs the peer; until then you can work offline.");
        // The failure kind as the number the network double returns for networkFailure.
        const QString pinned = QString::number(INetManager::PeerCertificateRefused);
        // First start: the refused text under the Network error title.
        QTest::newRow("first start, certificate refused")
            << QVariant() << "0" << QList<int>{}
            << QStringList{MessageBoxHelper::logLine(MessageBoxHelper::Information, "Network error", refused, {"OK"})}
            << QStringList{} << true << pinned;
        // Known user: the same text as a plain information box.
        QTest::newRow("known user, certificate refused")
            << QVariant("tester") << "0" << QList<int>{} << QStringList{info(refused)} << QStringList{} << true
            << pinned;
    }

    void greeting()
    {
        QFETCH(QVariant, lastUser);
        QFETCH(QString, ready);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, dialogs);
        QFETCH(bool, locked);
        QFETCH(QString, failure);

        // An invalid row leaves the key absent: a first start.
        if (lastUser.isValid())
            settings().setValue("users/lastUser", lastUser);
        // Both scripts are read while the dialog is built.
        QVERIFY(f.tree().scriptNet({{"isNetworkReady", ready}, {"networkFailure", failure}}));
        f.tree().answerBoxes(answers);
        // With no action it rejects a LoginForm, presses OK on a WelcomeForm and rejects any other
        // modal dialog, noting each class name.
        ModalDriver driver;
        // Built directly, not shown: the greeting and its boxes run in the constructor, so
        // everything below is checked before show().
        auto login = std::make_unique<LoginForm>(f.host());
        QCOMPARE(f.tree().boxes(), boxes);
        // The only dialog met in these rows is the registration of the register row.
        QCOMPARE(driver.met, dialogs);
        QCOMPARE(login->chkOffline->isChecked(), locked);
        QCOMPARE(login->chkOffline->isEnabled(), !locked);
        QCOMPARE(login->btnRegister->isEnabled(), !locked);
        QCOMPARE(login->btnForgotPassword->isEnabled(), !locked);
        // A cancelled registration keeps the dialog while the network is up.
        login->show();
        QVERIFY(login->isVisible());
    }

    // The welcome box of a first start can be closed, by Escape or by its
    // window's close button: the learner is left at the sign-in, from which
    // Cancel leads out, and no registration opens.
    void welcomeBoxCanBeClosed_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("close button") << false;
    }

    void welcomeBoxCanBeClosed()
    {
        QFETCH(bool, escape);
        // No last user: a first start with the welcome box.
        settings().remove("users/lastUser");
        QVERIFY(f.tree().scriptNet({{"isNetworkReady", "1"}}));
        // Real message boxes for this case, handed to onBox when one is set.
        RealBoxes boxes;
        int notClosed = 0;
        // Only the close-button row installs a handler.
        if (!escape) {
            boxes.onBox = [&notClosed](QMessageBox* box) {
                // close() goes the way of the title bar's close button; a box still visible
                // afterwards refused, is counted, and is ended with done(-1) so the case cannot
                // hang.
                box->close();
                if (box->isVisible()) {
                    ++notClosed;
                    box->done(-1);
                }
            };
        }
        // Any other dialog (the registration) is noted and sent away.
        QStringList others;
        // Polls every 5 ms for a modal dialog other than a message box, which is the welcome's
        // own.
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, [&others] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog && !qobject_cast<QMessageBox*>(dialog)) {
                others << QString::fromLatin1(dialog->metaObject()->className());
                // Rejected so a registration opened in error cannot hold the case.
                dialog->reject();
            }
        });
        watcher.start(5);
        // The welcome runs during construction, so every check below sees its end.
        auto login = std::make_unique<LoginForm>(f.host());
        // Exactly one box, the welcome, with its text.
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("Welcome to Vireda!\n\nIf this is your first time using "
                                                         "Vireda, please register as a new user.")});
        // Counts boxes that RealBoxes could not end.
        QCOMPARE(boxes.stuck, 0);
        QCOMPARE(notClosed, 0);
        // No registration opened: the learner stays at the dialog.
        QCOMPARE(others, QStringList());
        // Closing the welcome leaves the dialog unlocked with Register on.
        QVERIFY(!login->chkOffline->isChecked());
        QVERIFY(login->btnRegister->isEnabled());
    }

    // ---- the main window ----

    void signInStates_data()
    {
        QTest::addColumn<bool>("withUser");
        QTest::addColumn<bool>("offline");
        // The stored users/tester/FirstTime; 1 adds the WelcomeForm after a successful sign-in
        // with a user.
        QTest::addColumn<int>("firstTime");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<bool>("suggestion");
        QTest::addColumn<bool>("welcome");

        // The three test forms in list order.
        const QStringList all{"Form A", "Form B", "Form C"};
        // Online: every form and the suggestion button.
        QTest::newRow("online") << true << false << 0 << "tester (Online)" << all << true << false;
        // Offline: Form C is left out, as its plug-in row is not offered offline, and the
        // suggestion button is off.
        QTest::newRow("offline") << true << true << 0 << "tester (Offline)" << QStringList{"Form A", "Form B"} << false
                                 << false;
        // FirstTime 1: the WelcomeForm comes after the dialog and its text is checked.
        QTest::newRow("first time") << true << false << 1 << "tester (Online)" << all << true << true;
        // Without a current user the sign-in counts as online; the box still decides the button.
        QTest::newRow("no current user") << false << true << 1 << "" << all << false << false;
    }

    void signInStates()
    {
        QFETCH(bool, withUser);
        QFETCH(bool, offline);
        QFETCH(int, firstTime);
        QFETCH(QString, label);
        QFETCH(QStringList, tabs);
        QFETCH(bool, suggestion);
        QFETCH(bool, welcome);

        // "someone" shows whether a sign-in wrote the name back.
        settings().setValue("users/lastUser", "someone");
        settings().setValue("users/tester/FirstTime", firstTime);
        auto window = openWindow();
        // Without a current user the sign-in keeps "someone", shows an empty label and leaves
        // FirstTime alone.
        if (withUser)
            QVERIFY(SignInTree::makeUserCurrent());
        // Held in a unique_ptr so it can be destroyed before the second sign-in, which `again`
        // answers alone.
        auto driver = std::make_unique<ModalDriver>(signInAs("tester", "secret1", offline));
        window->signIn();

        // The WelcomeForm follows the LoginForm only on a first time with a user.
        QCOMPARE(driver->met, welcome ? QStringList({"LoginForm", "WelcomeForm"}) : QStringList{"LoginForm"});
        QCOMPARE(child<QLabel>(window.get(), "lblUsername2")->text(), label);
        QVERIFY(child<QLabel>(window.get(), "lblUsername1")->isVisible());
        // The name is written only when a user is current.
        QCOMPARE(settings().value("users/lastUser").toString(), QString(withUser ? "tester" : "someone"));
        QVERIFY(window->tabWidget());
        QVERIFY(window->tabWidget()->isVisible());
        QCOMPARE(window->tabWidget()->objectName(), QString("mTabWidget"));
        QCOMPARE(window->tabWidget()->iconSize(), QSize(35, 35));
        QCOMPARE(tabTitles(window.get()), tabs);
        QCOMPARE(child<QPushButton>(window.get(), "btnSuggestion")->isEnabled(), suggestion);
        auto* signInButton = child<QPushButton>(window.get(), "btnSignIn");
        // Once signed in the sign-in button is hidden and disabled, and only sign-out is offered.
        QVERIFY(!signInButton->isVisible());
        QVERIFY(!signInButton->isEnabled());
        QVERIFY(!child<QAction>(window.get(), "actSignIn")->isEnabled());
        QVERIFY(child<QAction>(window.get(), "actSignOut")->isEnabled());
        if (welcome) {
            // The driver kept the welcome's text before pressing OK; its don't-show button was not
            // shown.
            QVERIFY(driver->welcomeText.contains("Welcome to Vireda!"));
            QVERIFY(!driver->welcomeDontShowVisible);
        }
        // Stops its timer before the sign-out below.
        driver.reset();
        // The welcome resets FirstTime to 0 for a current user; without one the stored value
        // stays.
        QCOMPARE(settings().value("users/tester/FirstTime").toInt(), withUser ? 0 : firstTime);
        // ShowGettingStarted is written, as 1, only when the welcome ran.
        QCOMPARE(settings().contains("users/tester/ShowGettingStarted"), welcome);
        if (welcome)
            QCOMPARE(settings().value("users/tester/ShowGettingStarted").toInt(), 1);

        // Signing out ends whatever session with the peer is open (the network
        // manager knows whether one is); the welcome runs once per user.
        const qsizetype stops = f.tree().netCalls("stopNetwork").size();
        window->signOut();
        // Exactly one stopNetwork per sign-out, whether the session was online or offline.
        QCOMPARE(f.tree().netCalls("stopNetwork").size() - stops, 1);
        // FirstTime is now 0, so only the LoginForm comes up.
        ModalDriver again(signInAs("tester", "secret1", offline));
        window->signIn();
        QCOMPARE(again.met, QStringList{"LoginForm"});
    }

    void signInCancelled()
    {
        auto window = openWindow();
        ModalDriver driver; // rejects the dialog
        window->signIn();
        QCOMPARE(driver.met, QStringList{"LoginForm"});
        auto* button = child<QPushButton>(window.get(), "btnSignIn");
        // Cancelling leaves the sign-in button up, enabled and focused, with no tab widget.
        QVERIFY(button->isVisible());
        QVERIFY(button->isEnabled());
        QCOMPARE(window->focusWidget(), button);
        QVERIFY(!window->tabWidget());
        QVERIFY(child<QAction>(window.get(), "actSignIn")->isEnabled());
        QVERIFY(!child<QAction>(window.get(), "actSignOut")->isEnabled());
        // Nothing is stored when no one signs in.
        QVERIFY(!settings().contains("users/lastUser"));
        // The dialog is not left behind as a child of the window.
        QVERIFY(window->findChildren<LoginForm*>().isEmpty());
    }

    void signOutAndInAgain()
    {
        auto window = openWindow();
        // Made current before the dialog, as a successful network sign-in does.
        QVERIFY(SignInTree::makeUserCurrent());
        signIn(window.get());
        // Three tabs: signed in online.
        QCOMPARE(window->tabWidget()->count(), 3);
        // QPointers turn null when their objects are deleted, so deletion can be checked later.
        QPointer<QWidget> firstForm = window->tabWidget()->widget(0);
        QPointer<ZoTabWidget> firstTabs = window->tabWidget();

        // The sign-out writes the current user's name back over this.
        settings().setValue("users/lastUser", "someone else");
        // With this set, audio:stop is expected in the sign-out's calls.
        qApp->setProperty("shellTestAudioPlaying", true);
        // An empty file the sign-out must remove.
        QFile temp(f.tree().tree().filePath("Content/AudioTemp.tmp"));
        QVERIFY(temp.open(QIODevice::WriteOnly));
        temp.close();
        // Cleared so the list holds only the sign-out's calls.
        qApp->setProperty("shellTestCalls", QVariant());

        QFile studentTemp(f.tree().tree().filePath("Content/StudentTemp.tmp"));
        QVERIFY(studentTemp.open(QIODevice::WriteOnly));
        studentTemp.close();

        window->signOut();
        QCOMPARE(settings().value("users/lastUser").toString(), QString("tester"));
        // Order: each form is asked to close in tab order, then the audio stops and both temporary
        // files go, named by their paths in the tree.
        QCOMPARE(qApp->property("shellTestCalls").toStringList(),
                 (QStringList{"A:closeEvent", "B:closeEvent", "C:closeEvent", "audio:stop",
                              "audio:removeFile Content/AudioTemp.tmp", "audio:removeFile Content/StudentTemp.tmp"}));
        QVERIFY(!temp.exists());
        QVERIFY(!studentTemp.exists());
        QVERIFY(!window->tabWidget());
        // Deleted later, never under a running loop.
        QVERIFY(!firstForm.isNull());
        // Hidden at once but not yet deleted.
        QVERIFY(!firstForm->isVisible());
        // QTRY_VERIFY runs the event loop until the deferred deletion happens or its timeout
        // passes.
        QTRY_VERIFY(firstForm.isNull());
        // The tab widget went with its forms.
        QVERIFY(firstTabs.isNull());
        QVERIFY(!child<QLabel>(window.get(), "lblUsername1")->isVisible());
        QCOMPARE(child<QLabel>(window.get(), "lblUsername2")->text(), QString());
        auto* upload = child<QPushButton>(window.get(), "btnUpload");
        QVERIFY(!upload->isEnabled());
        // The upload count is back at zero and the button disabled.
        QCOMPARE(upload->text(), QString("Upload (0)"));
        QVERIFY(!child<QPushButton>(window.get(), "btnSuggestion")->isEnabled());
        QVERIFY(!child<QAction>(window.get(), "actSignOut")->isEnabled());
        QVERIFY(child<QAction>(window.get(), "actSignIn")->isEnabled());
        auto* button = child<QPushButton>(window.get(), "btnSignIn");
        QVERIFY(button->isVisible());
        QVERIFY(button->isEnabled());
        // Focus goes back to the sign-in button.
        QCOMPARE(window->focusWidget(), button);

        // Fresh forms at the next sign-in.
        qApp->setProperty("shellTestCalls", QVariant());
        // A second sign-in in the same window.
        signIn(window.get());
        QVERIFY(window->tabWidget());
        QCOMPARE(tabTitles(window.get()), (QStringList{"Form A", "Form B", "Form C"}));
        QVERIFY(window->tabWidget()->widget(0));
        // Each form's init runs once, so the forms are new.
        QCOMPARE(qApp->property("shellTestCalls").toStringList().filter(":init"),
                 (QStringList{"A:init", "B:init", "C:init"}));
    }

    // A form that refuses to close keeps the user signed in with every tab.
    void signOutRefusedByAForm()
    {
        auto window = openWindow();
        QVERIFY(SignInTree::makeUserCurrent());
        signIn(window.get());
        QPointer<QWidget> formB = window->tabWidget()->widget(1);
        // Form B refuses its close event.
        formB->setProperty("refuseClose", true);
        QFile temp(f.tree().tree().filePath("Content/AudioTemp.tmp"));
        QVERIFY(temp.open(QIODevice::WriteOnly));
        temp.close();
        qApp->setProperty("shellTestCalls", QVariant());

        window->signOut();
        // A is asked, B refuses and C is never asked.
        QCOMPARE(qApp->property("shellTestCalls").toStringList(), (QStringList{"A:closeEvent", "B:closeEvent"}));
        // The temporary file stays, as the sign-out stopped before the audio.
        QVERIFY(temp.exists());
        QVERIFY(window->tabWidget());
        // All three tabs remain, including form A, which was asked.
        QCOMPARE(window->tabWidget()->count(), 3);
        QVERIFY(SignInTree::users()->currentUser());
        QVERIFY(child<QAction>(window.get(), "actSignOut")->isEnabled());
        QVERIFY(!child<QAction>(window.get(), "actSignIn")->isEnabled());
        // Gives any deferred deletion time to run, so the next check proves B was kept.
        QTest::qWait(50);
        QVERIFY(!formB.isNull());

        // With the refusal lifted a second sign-out goes through.
        formB->setProperty("refuseClose", false);
        window->signOut();
        QVERIFY(!window->tabWidget());
        QTRY_VERIFY(formB.isNull());
    }

    // Sign-out from a queued event while a form processes events in a loop of
    // its own: the form closes (keeping its work), goes only once its loop
    // sees it gone, and nothing uses it afterwards.
    void signOutWhileAFormLoops()
    {
        auto window = openWindow();
        QVERIFY(SignInTree::makeUserCurrent());
        signIn(window.get());
        QPointer<QWidget> formA = window->tabWidget()->widget(0);
        const QString saveFile = f.tree().tree().filePath("formA.saved");
        // The form writes to this file when it closes.
        formA->setProperty("saveFile", saveFile);
        qApp->setProperty("shellTestCalls", QVariant());

        // Queued 100 ms ahead, so it runs inside the form's own loop started below.
        QTimer::singleShot(100, window.get(), [&] { window->signOut(); });
        // A direct call: runLoop runs with 1000 as its argument and returns only when its loop
        // stops.
        QVERIFY(QMetaObject::invokeMethod(formA, "runLoop", Qt::DirectConnection, Q_ARG(int, 1000)));

        const QStringList calls = qApp->property("shellTestCalls").toStringList();
        // The log starts and ends with the loop, with the close event in between.
        QCOMPARE(calls.first(), QString("A:loop started"));
        QVERIFY2(calls.indexOf("A:closeEvent") > 0, qPrintable(calls.join(", ")));
        QCOMPARE(calls.constLast(), QString("A:loop stopped"));
        // Deleted by the time runLoop returned, with no further event processing.
        QVERIFY(formA.isNull());
        QFile saved(saveFile);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The form kept its work on closing.
        QCOMPARE(saved.readAll(), QByteArray("saved"));
        QVERIFY(!window->tabWidget());
        QVERIFY(child<QAction>(window.get(), "actSignIn")->isEnabled());

        // The next sign-in gets fresh forms.
        signIn(window.get());
        // The sign-in after it makes fresh forms.
        QCOMPARE(tabTitles(window.get()), (QStringList{"Form A", "Form B", "Form C"}));
    }

    // The forms are made, then given their texts and lists, one a turn of
    // the window's event loop, in the list's order; between two the window
    // answers and offers no second sign-in.
    void signInMakesOneFormATurn()
    {
        auto window = openWindow();
        QVERIFY(SignInTree::makeUserCurrent());
        qApp->setProperty("shellTestCalls", QVariant());
        // The last form call each turn of the loop saw, and whether a sign-in was offered then.
        QStringList turns;
        bool signInOffered = false;
        // A zero-interval timer fires on each turn of the event loop once its queue is empty, so
        // it samples the log between the window's steps.
        QTimer learner;
        connect(&learner, &QTimer::timeout, this, [&] {
            const QStringList calls = qApp->property("shellTestCalls").toStringList();
            // A turn whose last call matches the previous sample adds nothing.
            if (calls.isEmpty() || (!turns.isEmpty() && turns.constLast() == calls.constLast()))
                return;
            turns << calls.constLast();
            // Any turn with sign-in offered fails the case.
            signInOffered = signInOffered || child<QAction>(window.get(), "actSignIn")->isEnabled();
        });
        learner.start(0);
        // The dialog's loop and the form steps run inside this call, where the timer fires.
        signIn(window.get());
        learner.stop();

        // Six turns: each form made, ending with its title, then each given its data, ending with
        // refreshData, in the list's order.
        QCOMPARE(turns,
                 (QStringList{"A:title", "B:title", "C:title", "A:refreshData", "B:refreshData", "C:refreshData"}));
        QVERIFY(!signInOffered);
        QStringList expected;
        // Making a form is five calls: setMainWindow, title, widget, init, title.
        for (const QString form : {"A", "B", "C"})
            for (const char* call : {"setMainWindow", "title", "widget", "init", "title"})
                expected << form + ":" + call;
        // Filling it is five more, from translationFileName to refreshData, so the whole log has
        // 30 entries.
        for (const QString form : {"A", "B", "C"})
            for (const char* call :
                 {"translationFileName", "title", "retranslateView", "updateViewLists", "refreshData"})
                expected << form + ":" + call;
        QCOMPARE(qApp->property("shellTestCalls").toStringList(), expected);
        QCOMPARE(tabTitles(window.get()), (QStringList{"Form A", "Form B", "Form C"}));
        QVERIFY(window->tabWidget()->isVisible());
        QVERIFY(child<QAction>(window.get(), "actSignOut")->isEnabled());
    }

    // A sign-out while the forms are made or given their data: the forms
    // made by then are asked and go, no other form is made or refreshed, and
    // the window is signed out; the next sign-in makes every form.
    void signOutWhileFormsAreMade_data()
    {
        QTest::addColumn<QString>("at");
        QTest::addColumn<QStringList>("closed");
        // Sign-out once A is made: only A exists, so only A is asked.
        QTest::newRow("one form made") << "A:title" << QStringList{"A:closeEvent"};
        // All three made, none refreshed: all three are asked.
        QTest::newRow("every form made") << "C:title" << QStringList{"A:closeEvent", "B:closeEvent", "C:closeEvent"};
        // Sign-out after A's refresh, with B and C not yet refreshed: all three are asked.
        QTest::newRow("one form refreshed")
            << "A:refreshData" << QStringList{"A:closeEvent", "B:closeEvent", "C:closeEvent"};
    }

    void signOutWhileFormsAreMade()
    {
        QFETCH(QString, at);
        QFETCH(QStringList, closed);
        auto window = openWindow();
        QVERIFY(SignInTree::makeUserCurrent());
        qApp->setProperty("shellTestCalls", QVariant());
        QStringList before;
        QList<QPointer<QWidget>> made;
        QTimer learner;
        connect(&learner, &QTimer::timeout, this, [&] {
            const QStringList calls = qApp->property("shellTestCalls").toStringList();
            // Fires once, on the first turn whose last call is `at`.
            if (!before.isEmpty() || calls.isEmpty() || calls.constLast() != at)
                return;
            // The log up to the sign-out; its length marks where later calls begin.
            before = calls;
            // Guarded, as the tab widget may not exist yet at that moment.
            for (int i = 0; window->tabWidget() && i < window->tabWidget()->count(); ++i)
                made << window->tabWidget()->widget(i);
            // The sign-out runs inside the sign-in's loop.
            window->signOut();
        });
        learner.start(0);
        signIn(window.get());
        learner.stop();

        // The learner did fire.
        QVERIFY(!before.isEmpty());
        const QStringList after = qApp->property("shellTestCalls").toStringList().mid(before.size());
        QCOMPARE(after.filter(":closeEvent"), closed);
        // No form is made or refreshed after the sign-out.
        QCOMPARE(after.filter(QRegularExpression(":(init|refreshData|setMainWindow)$")), QStringList());
        QVERIFY(!window->tabWidget());
        QVERIFY(!child<QLabel>(window.get(), "lblUsername1")->isVisible());
        QCOMPARE(child<QLabel>(window.get(), "lblUsername2")->text(), QString());
        QVERIFY(child<QPushButton>(window.get(), "btnSignIn")->isEnabled());
        QVERIFY(child<QAction>(window.get(), "actSignIn")->isEnabled());
        QVERIFY(!child<QAction>(window.get(), "actSignOut")->isEnabled());
        QCOMPARE(child<QPushButton>(window.get(), "btnUpload")->text(), QString("Upload (0)"));
        // The window is left with updates on.
        QVERIFY(window->updatesEnabled());
        for (const QPointer<QWidget>& form : std::as_const(made))
            QTRY_VERIFY(form.isNull());

        // The next sign-in makes all three forms.
        signIn(window.get());
        QCOMPARE(tabTitles(window.get()), (QStringList{"Form A", "Form B", "Form C"}));
        QVERIFY(window->tabWidget()->isVisible());
    }

    // A second sign-in asked for while one is under way (the window's own
    // start, which comes a second after it shows, or a press meanwhile) is
    // not started: one sign-in dialog, every form made once.
    void secondSignInIsNotStarted_data()
    {
        QTest::addColumn<bool>("whileFormsAreMade");
        QTest::newRow("while the forms are made") << true;
        QTest::newRow("the window's start after a sign-in") << false;
    }

    void secondSignInIsNotStarted()
    {
        QFETCH(bool, whileFormsAreMade);
        auto window = openWindow();
        QVERIFY(SignInTree::makeUserCurrent());
        qApp->setProperty("shellTestCalls", QVariant());
        // Answers each LoginForm; met would list two if a second dialog opened.
        ModalDriver driver(signInAs(SignInTree::userName(), QStringLiteral("secret1"), false));
        bool asked = false;
        QTimer learner;
        connect(&learner, &QTimer::timeout, this, [&] {
            const QStringList calls = qApp->property("shellTestCalls").toStringList();
            // Fires once, on the first turn after form A is made.
            if (asked || calls.isEmpty() || calls.constLast() != "A:title")
                return;
            asked = true;
            // The window's own start and a press, both while the forms are made.
            window->finishInitialization();
            window->signIn();
        });
        // Only the first row watches the turns.
        if (whileFormsAreMade)
            learner.start(0);
        window->signIn();
        learner.stop();
        // The second row gives the window's start after the sign-in has finished.
        if (!whileFormsAreMade)
            window->finishInitialization();

        QCOMPARE(asked, whileFormsAreMade);
        // One dialog in either row.
        QCOMPARE(driver.met, QStringList{"LoginForm"});
        const QStringList calls = qApp->property("shellTestCalls").toStringList();
        // Each form made once.
        QCOMPARE(calls.filter(QRegularExpression(":init$")), (QStringList{"A:init", "B:init", "C:init"}));
        QCOMPARE(tabTitles(window.get()), (QStringList{"Form A", "Form B", "Form C"}));
        QVERIFY(window->tabWidget()->isVisible());
    }

    // Closing the window while the forms are made asks only those made by
    // then; the sign-in goes on, and the window lets go of every form.
    void closeWhileFormsAreMade()
    {
        auto window = openWindow();
        QVERIFY(SignInTree::makeUserCurrent());
        qApp->setProperty("shellTestCalls", QVariant());
        QStringList asked;
        QTimer learner;
        connect(&learner, &QTimer::timeout, this, [&] {
            const QStringList calls = qApp->property("shellTestCalls").toStringList();
            // Fires at B's title: A and B are made, C is not.
            if (!asked.isEmpty() || calls.isEmpty() || calls.constLast() != "B:title")
                return;
            // The log's length before the close, to cut off what the close adds.
            const qsizetype mark = calls.size();
            // Closes the window inside the sign-in's loop.
            window->close();
            asked = qApp->property("shellTestCalls").toStringList().mid(mark);
        });
        learner.start(0);
        signIn(window.get());
        learner.stop();

        // Only the forms made by then are asked to close.
        QCOMPARE(asked, (QStringList{"A:closeEvent", "B:closeEvent"}));
        QVERIFY(!window->isVisible());
        // The sign-in went on and made C after the close.
        QCOMPARE(tabTitles(window.get()), (QStringList{"Form A", "Form B", "Form C"}));
        QList<QPointer<QWidget>> forms;
        for (int i = 0; i < window->tabWidget()->count(); ++i)
            forms << window->tabWidget()->widget(i);
        // Destroys the window.
        window.reset();
        // Each form is gone as soon as the window is, with no event-loop turn between.
        for (const QPointer<QWidget>& form : std::as_const(forms))
            QVERIFY(form.isNull());
    }

    // The count of what the learner may upload is made off the window's
    // thread and shows once it is in, enabled only online.
    void uploadCountAfterSignIn_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::newRow("online") << false;
        QTest::newRow("offline") << true;
    }

    void uploadCountAfterSignIn()
    {
        QFETCH(bool, offline);
        // The file outlives a row: what an earlier one stored counts too.
        const int before = SignInTree::store()->uploadableCount(SignInTree::userName());
        // Counts stored by earlier rows, as the database file is kept between rows.
        QVERIFY(before >= 0);
        // An exercise with a recording by the test user; its local id goes into the lesson below.
        const QString first = SignInTree::addExercise(QStringLiteral("chien"));
        QVERIFY(!first.isEmpty());
        // A second exercise, counted but not in the lesson.
        QVERIFY(!SignInTree::addExercise(QStringLiteral("chat")).isEmpty());
        // A lesson written on a connection of its own: the store knows no count now.
        IDbBackground* jobs = dbBackgroundOf(SignInTree::store());
        // The store's background job interface.
        QVERIFY(jobs);
        // A lesson by the test user holding the first exercise, written off the window's thread.
        QFuture<IDbBackground::Written> lesson = jobs->insertLesson(
            {{"Title", "Animaux"}, {"Username", SignInTree::userName()}, {"UserId", "7"}, {"PId", "0"}}, {first});
        // Waits, running the event loop, until the write is done.
        QTRY_VERIFY(lesson.isFinished());
        // An empty id means the lesson was not written.
        QVERIFY(!lesson.result().id.isEmpty());
        auto window = openWindow();
        QVERIFY(SignInTree::makeUserCurrent());
        // Offline row: the network double reports an offline login, 2.
        if (offline)
            QVERIFY(f.tree().scriptNet({{"isOfflineLogin", "2"}}));

        // Signed in as at start-up: the window asks no second time while the count is waited for.
        {
            // Answers the LoginForm that finishInitialization opens; the driver goes at the end of
            // the block.
            ModalDriver driver(signInAs(SignInTree::userName(), QStringLiteral("secret1"), offline));
            window->finishInitialization();
        }
        auto* upload = child<QPushButton>(window.get(), "btnUpload");
        // Two exercises and one lesson make three: with before at 0 the label reads "Upload (3)",
        // and a later row that finds those three reads "Upload (6)". QTRY_COMPARE waits, as the
        // count comes in late.
        QTRY_COMPARE(upload->text(), QString("Upload (%1)").arg(before + 3));
        // Enabled online only.
        QCOMPARE(upload->isEnabled(), !offline);
    }

    // At shut-down the forms go before the network manager they may still use.
    void shutDownDeletesFormsBeforeTheNetwork()
    {
        auto window = openWindow();
        QVERIFY(SignInTree::makeUserCurrent());
        signIn(window.get());
        for (int i = 0; i < window->tabWidget()->count(); ++i)
            window->tabWidget()->widget(i)->setProperty("logDestroyed", true);
        qApp->setProperty("shellTestCalls", QVariant());
        // Destroys the window and what it owns.
        window.reset();
        const QStringList calls = qApp->property("shellTestCalls").toStringList();
        // The network manager's own log entry, which also tells that the window geometry was
        // stored.
        const int net = calls.indexOf("net:deleted, geometry stored: yes");
        QVERIFY2(net >= 0, qPrintable(calls.join(", ")));
        for (const char* form : {"A:destroyed", "B:destroyed", "C:destroyed"}) {
            const int at = calls.indexOf(QLatin1String(form));
            // Each form's destruction comes before the network manager's.
            QVERIFY2(at >= 0 && at < net, qPrintable(calls.join(", ")));
        }
    }

    void signOutWithoutCurrentUser_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("user gone after sign-in") << true;
        QTest::newRow("never signed in") << false;
    }

    void signOutWithoutCurrentUser()
    {
        QFETCH(bool, signedIn);
        auto window = openWindow();
        // The second row never signs in.
        if (signedIn) {
            QVERIFY(SignInTree::makeUserCurrent());
            signIn(window.get());
        }
        // No current user at sign-out.
        SignInTree::users()->clearCurrentUser();
        // A sign-out without a current user must keep this.
        settings().setValue("users/lastUser", "kept");
        window->signOut();
        QCOMPARE(settings().value("users/lastUser").toString(), QString("kept"));
        // The window still ends signed out.
        QVERIFY(!window->tabWidget());
        QVERIFY(child<QPushButton>(window.get(), "btnSignIn")->isEnabled());
    }

    void moveToOfflineMode_data()
    {
        QTest::addColumn<QString>("offlineLogin");
        QTest::addColumn<QString>("ready");
        QTest::addColumn<bool>("warned");

        // Online with the network up: the warning comes.
        QTest::newRow("online, network up") << "0"
                                            << "1" << true;
        // Online with it down: no warning.
        QTest::newRow("online, network down") << "0"
                                              << "0" << false;
        // Offline login with the network up: none.
        QTest::newRow("offline, network up") << "2"
                                             << "1" << false;
        // Offline login with it down: warned.
        QTest::newRow("offline, network down") << "2"
                                               << "0" << true;
    }

    void moveToOfflineMode()
    {
        QFETCH(QString, offlineLogin);
        QFETCH(QString, ready);
        QFETCH(bool, warned);

        auto window = openWindow();
        QVERIFY(SignInTree::makeUserCurrent());
        signIn(window.get());
        auto* label = child<QLabel>(window.get(), "lblUsername2");
        QCOMPARE(label->text(), QString("tester (Online)"));
        QVERIFY(child<QPushButton>(window.get(), "btnSuggestion")->isEnabled());

        // Scripted after the sign-in, so it applies to the move only.
        QVERIFY(f.tree().scriptNet({{"isOfflineLogin", offlineLogin}, {"isNetworkReady", ready}}));
        // Deleting the box log makes boxes() hold only this move's entries.
        QFile::remove(f.tree().boxLogPath());
        window->moveToOfflineMode();
        const QStringList expected = warned ? QStringList{warning(kNotAccessible)} : QStringList{};
        QCOMPARE(f.tree().boxes(), expected);
        // Label and buttons follow the move in every row.
        QCOMPARE(label->text(), QString("tester (Offline)"));
        QVERIFY(!child<QPushButton>(window.get(), "btnSuggestion")->isEnabled());
        QVERIFY(!child<QPushButton>(window.get(), "btnUpload")->isEnabled());
        QStringList flagCalls;
        // An empty op name yields every recorded call.
        for (const auto& call : f.tree().netCalls(QString()))
            if (call.op == "resetServiceFlags" || call.op == "setOfflineLogin")
                flagCalls << call.op + (call.args.isEmpty() ? QString() : " " + call.arg(0));
        // The move resets the service flags, then marks the login offline with 1.
        QCOMPARE(flagCalls, (QStringList{"resetServiceFlags", "setOfflineLogin 1"}));

        // Now offline with the services reset: exactly one flag set, so warned again.
        window->moveToOfflineMode();
        // The second move warns in every row.
        QCOMPARE(f.tree().boxes(), expected + QStringList{warning(kNotAccessible)});
        QCOMPARE(label->text(), QString("tester (Offline)"));

        // The session opened online still ends at sign-out.
        const qsizetype stops = f.tree().netCalls("stopNetwork").size();
        window->signOut();
        // One stopNetwork even after the move to offline mode.
        QCOMPARE(f.tree().netCalls("stopNetwork").size() - stops, 1);
    }

    void networkTriedAgain_data()
    {
        QTest::addColumn<QString>("start"); // startNetwork script at the next sign-in
        QTest::addColumn<bool>("online");
        // The peer answers at the next start: an online sign-in.
        QTest::newRow("peer back") << "1" << true;
        // Still gone: the dialog locks into offline and the kNetworkCheck note comes.
        QTest::newRow("peer still gone") << "0" << false;
    }

    // After the network failed during a session, the next sign-in tries it
    // again: with the peer back it is an online one, without "restart".
    void networkTriedAgain()
    {
        QFETCH(QString, start);
        QFETCH(bool, online);
        auto window = openWindow();
        QVERIFY(SignInTree::makeUserCurrent());
        signIn(window.get());
        // The script first: the move to offline mode marks the services down.
        QVERIFY(f.tree().scriptNet({{"startNetwork", start}}));
        // Marks the services down.
        window->moveToOfflineMode();
        window->signOut();
        // Box log cleared so only the second sign-in's boxes count.
        QFile::remove(f.tree().boxLogPath());

        // Made current again before the second sign-in, as before the first.
        QVERIFY(SignInTree::makeUserCurrent());
        bool offlineChecked = false;
        bool offlineLocked = false;
        {
            // Records the offline box as the dialog opened, before filling the name and password.
            ModalDriver driver([&](LoginForm* login) {
                offlineChecked = login->chkOffline->isChecked();
                offlineLocked = !login->chkOffline->isEnabled();
                login->lEditUsername->setText(SignInTree::userName());
                login->lEditPassword->setText("secret1");
                login->btnOk->click();
            });
            window->signIn();
        }
        // The network is started once, at the second sign-in.
        QCOMPARE(f.tree().netCalls("startNetwork").size(), 1);
        QCOMPARE(offlineChecked, !online);
        QCOMPARE(offlineLocked, !online);
        const auto calls = f.tree().netCalls("loginUser");
        QCOMPARE(calls.size(), 1);
        // The loginUser flag follows: 0 online, 2 offline.
        QCOMPARE(calls[0].args.at(2).toInt(), online ? 0 : 2);
        QCOMPARE(child<QLabel>(window.get(), "lblUsername2")->text(),
                 QString(online ? "tester (Online)" : "tester (Offline)"));
        QCOMPARE(f.tree().boxes(), online ? QStringList{} : QStringList{info(kNetworkCheck)});
    }

    void userLineRetranslated_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QString>("german");
        QTest::newRow("online") << false << false << "tester (online)";
        QTest::newRow("offline") << true << false << "tester (offline)";
        // A move to offline mode after an online sign-in reads as offline too.
        QTest::newRow("moved to offline") << false << true << "tester (offline)";
    }

    // The second user-name label follows a language change both ways.
    void userLineRetranslated()
    {
        QFETCH(bool, offline);
        QFETCH(bool, moved);
        QFETCH(QString, german);
        auto window = openWindow();
        QVERIFY(SignInTree::makeUserCurrent());
        signIn(window.get(), offline);
        if (moved)
            window->moveToOfflineMode();
        auto* label = child<QLabel>(window.get(), "lblUsername2");
        const QString english = label->text();
        QCOMPARE(english, QString(offline || moved ? "tester (Offline)" : "tester (Online)"));

        // The label's German text.
        window->setUiLanguage("Deutsch");
        QCOMPARE(label->text(), german);
        // An empty language name goes back to the English text recorded before.
        window->setUiLanguage(QString());
        QCOMPARE(label->text(), english);
    }

    void suggestionDialogRunsOnce()
    {
        auto window = openWindow();
        QVERIFY(SignInTree::makeUserCurrent());
        signIn(window.get());
        // Rejects the SuggestionForm when it comes up.
        ModalDriver driver;
        QTest::mouseClick(child<QPushButton>(window.get(), "btnSuggestion"), Qt::LeftButton);
        // One click opens the dialog once.
        QCOMPARE(driver.met, QStringList{"SuggestionForm"});
        // The dialog is not left behind as a child of the window.
        QVERIFY(window->findChildren<SuggestionForm*>().isEmpty());
    }
};

// QTEST_MAIN creates the application object before any case runs, which settings()' static
// QSettings needs.
QTEST_MAIN(TestSignIn)
#include "tst_signin.moc"
