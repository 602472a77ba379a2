/*
 * Signs a learner in, online through the network plug-in or offline, and greets first-time users.
 * Registering, signing in and asking for a password reminder each check first whether the database
 * check is pending or the network is still starting. If so, holdStep parks the step behind a busy
 * cursor, and it re-enters itself once the wait ends and checks again. Only one step can be parked
 * at a time. When no network can be used, lockToOffline turns off the online-only controls.
 * loginUser maps the manager's numeric answer to messages and closes the dialog as accepted on
 * success.
 */
#include "LoginForm.h"

#include "DatabaseCheck.h"
#include "DialogFit.h"
#include "IMainWindow.h"
#include "INetManager.h"
#include "IResource.h"
#include "MessageBoxHelper.h"
#include "PluginFiles.h"
#include "PluginLocator.h"
#include "ProductInfo.h"
#include "RegistrationForm.h"
#include "SettingsKeys.h"
#include "StartupProbe.h"

#include <QProgressBar>
#include <QProgressDialog>

LoginForm::LoginForm(IMainWindow* mainWindow, DatabaseCheck* databaseCheck)
    : QDialog(mainWindow, Qt::WindowSystemMenuHint)
    , mMainWindow(mainWindow)
    , mDatabaseCheck(databaseCheck)
{
    setupUi(this);
    // The Version setting gives the window title and the caption of every message box in this
    // dialog.
    mAppName = mSettings.value(SettingsKeys::Version).toString();
    setWindowTitle(mAppName);

    // The store is not loaded here: the file may still be being checked.
    mNetManager = PluginLocator::load<INetManager>(PluginFiles::Courier);
    mLanguageResource = PluginLocator::load<IResource>(PluginFiles::ZoLanguageResource);

    // Both fields take at most 16 characters.
    lEditUsername->setMaxLength(16);
    lEditPassword->setMaxLength(16);

    lEditUsername->setText(mSettings.value(SettingsKeys::LastUser).toString());
    lEditPassword->setText(mSettings.value(SettingsKeys::LastPassword).toString());
    // Remember is ticked only when both a name and a password were stored; with a stored name, the
    // cursor starts in the password field.
    if (!lEditUsername->text().isEmpty()) {
        if (!lEditPassword->text().isEmpty())
            chkRememberInfo->setChecked(true);
        lEditPassword->setFocus();
    }

    // The main window's font is used only when it has one; either way the size is fitted
    // afterwards.
    if (mMainWindow && mMainWindow->mFont)
        setFont(*mMainWindow->mFont);
    // At least the form's size, larger where the font needs it.
    DialogFit::fit(this, QSize(350, 155));

    // The network may still be starting: the dialog shows at once and greets
    // once the start has ended.
    if (mNetManager && mNetManager->isNetworkStarting())
        mNetManager->whenNetworkStarted(this, [this] { greetNewUser(); });
    else
        greetNewUser();

    connect(btnRegister, &QPushButton::clicked, this, &LoginForm::showRegistrationForm);
    connect(btnOk, &QPushButton::clicked, this, &LoginForm::loginUser);
    connect(btnCancel, &QPushButton::clicked, this, &LoginForm::cancelLogin);
    connect(btnForgotPassword, &QPushButton::clicked, this, &LoginForm::sendPassword);
}

LoginForm::~LoginForm() = default;

// Returns the Qt::CheckState as an int (0 for unchecked, 2 for checked). loginUser compares it
// with Qt::Unchecked, and the main window tests it against 0.
int LoginForm::offlineCheckState() const
{
    return int(chkOffline->checkState());
}

bool LoginForm::networkReady() const
{
    // Without a network manager the network is not ready.
    return mNetManager && mNetManager->isNetworkReady();
}

// Returns false when there is no manager or its start has ended, so the caller goes on at once.
// Otherwise the held step always resumes with true, whether the start worked or not.
bool LoginForm::waitForNetwork(void (LoginForm::*step)())
{
    if (!mNetManager || !mNetManager->isNetworkStarting())
        return false;
    holdStep(step, [this](const std::function<void(bool)>& resume) {
        mNetManager->whenNetworkStarted(this, [resume] { resume(true); });
    });
    return true;
}

// whenSettled hands resume the verdict, so an unusable file drops the held step. A check that is
// no longer pending returns false, and the caller goes on directly.
bool LoginForm::waitForDatabase(void (LoginForm::*step)())
{
    if (!mDatabaseCheck || !mDatabaseCheck->isPending())
        return false;
    // A file the learner did not let the program use ends the start-up instead.
    holdStep(step, [this](const std::function<void(bool)>& resume) { mDatabaseCheck->whenSettled(this, resume); });
    return true;
}

// whenReady is given the resume callback and decides when to call it. A second step asked for
// while one waits is dropped, not queued; for example, OK pressed while a registration waits does
// nothing.
void LoginForm::holdStep(void (LoginForm::*step)(), const std::function<void(std::function<void(bool)>)>& whenReady)
{
    // One step waits at a time; the dialog keeps answering meanwhile.
    if (mWaiting)
        return;
    mWaiting = true;
    setCursor(Qt::BusyCursor);
    // mWaiting is cleared before the step runs again, so the step can be held a second time;
    // loginUser may wait for the database and then for the network.
    whenReady([this, step](bool goOn) {
        mWaiting = false;
        unsetCursor();
        if (goOn)
            (this->*step)();
    });
}

// Offline is ticked and cannot be unticked; registration and the password reminder need the
// network.
void LoginForm::lockToOffline()
{
    btnRegister->setEnabled(false);
    btnForgotPassword->setEnabled(false);
    chkOffline->setChecked(true);
    chkOffline->setEnabled(false);
}

void LoginForm::showRegistrationForm()
{
    // The database is waited for before the network; the resumed call runs both checks again.
    if (waitForDatabase(&LoginForm::showRegistrationForm) || waitForNetwork(&LoginForm::showRegistrationForm))
        return;
    RegistrationForm registration(mMainWindow, this);
    StartupProbe::markFirstPaint(&registration, "registration");
    // A registered name replaces the typed one and the old password is cleared.
    if (registration.exec() == QDialog::Accepted) {
        const QString name = registration.registeredUserName();
        if (!name.isEmpty()) {
            lEditUsername->setText(name);
            lEditPassword->clear();
            lEditPassword->setFocus();
        }
    } else if (!networkReady()) {
        reject();
    }
}

void LoginForm::greetNewUser()
{
    // A damaged file is told before anything else.
    if (mDatabaseCheck && mDatabaseCheck->isPending()) {
        mDatabaseCheck->whenSettled(this, [this](bool usable) {
            if (usable)
                greetNewUser();
        });
        return;
    }
    // Without a network manager there is no network to report on; the
    // sign-in itself tells the user the plug-in is missing.
    if (!mNetManager) {
        lockToOffline();
        return;
    }
    // A user who signed in before gets no welcome, only a warning if the network is down.
    if (mSettings.contains(SettingsKeys::LastUser)) {
        checkNetworkStatus(true);
        return;
    }
    // First run with a working network: answer 0 opens the registration, and any other answer
    // stays here.
    if (networkReady()) {
        // Closing the box, or Escape, leaves the learner at the sign-in, as
        // its second button does; from there Cancel leads out.
        const int answer = MessageBoxHelper::show(
            MessageBoxHelper::Information, this, tr("Welcome"),
            tr("Welcome to Vireda!\n\nIf this is your first time using Vireda, please register as a new user."),
            {tr("Register as a new user"), tr("Login with existing Vireda username")}, 0, 1);
        if (answer == 0)
            showRegistrationForm();
        return;
    }
    // First run without a network: the learner is told and locked to offline.
    MessageBoxHelper::information(
        this, tr("Network error"),
        knownNetworkFailure(tr(
            "A working Internet connection cannot be found.\nYou must be connected to the Internet before you can start to use Vireda.\n\n"
            "Please connect to the Internet, then sign in again to become part of the Vireda community.")));
    lockToOffline();
}

QString LoginForm::knownNetworkFailure(const QString& otherwise) const
{
    // Only a refused peer certificate has words of its own; every other failure, or no manager at
    // all, gives otherwise.
    if (!mNetManager || mNetManager->networkFailure() != INetManager::PeerCertificateRefused)
        return otherwise;
    return tr("The Vireda peer's certificate does not match the one named in the file \"%1\" (the setting "
              "\"peer.certificate\").\nThe connection was refused to keep your data safe.\n\n"
              "Please tell the person who runs the peer; until then you can work offline.")
        .arg(QStringLiteral("vireda-peer.properties"));
}

void LoginForm::checkNetworkStatus(bool showMessage)
{
    // A ready network leaves the form untouched. Otherwise the form locks to offline, and a
    // message follows only when asked for and when a manager exists.
    if (networkReady())
        return;
    lockToOffline();
    if (showMessage && mNetManager) {
        MessageBoxHelper::information(
            this, mAppName,
            knownNetworkFailure(tr("Network error. If you wish to upload and download content,\n"
                                   "please make sure you have a valid Internet connection, then sign in again.")));
    }
}

void LoginForm::cancelLogin()
{
    close();
}

void LoginForm::sendPassword()
{
    // The reminder needs only the network, not the local file.
    if (waitForNetwork(&LoginForm::sendPassword))
        return;
    const QString username = lEditUsername->text();
    if (username.isEmpty()) {
        MessageBoxHelper::warning(this, mAppName,
                                  tr("Username field blank. Please enter the username\n"
                                     "for the email address to which the password will be sent."));
        return;
    }
    // Answers: 1 sent, 2 not offered, 3 too many asked, -1 mail failed. Anything else, including
    // the 0 used when there is no manager, counts as the network being unavailable and moves
    // everything to offline.
    const int result = mNetManager ? mNetManager->passwordReminder(username) : 0;
    if (result == 1) {
        MessageBoxHelper::information(
            this, mAppName,
            tr("If the username %1 is registered with an email address,\n"
               "Vireda has sent a one-time password to that address.\n"
               "It becomes your password when you first sign in with it.\n\n"
               "Please look in the bulk/junk mail folder if your email\naccount has filters in place.")
                .arg(username));
    } else if (result == 2) {
        MessageBoxHelper::information(this, mAppName,
                                      tr("Password reminders are not available on this network.\nNo email was sent."));
    } else if (result == 3) {
        MessageBoxHelper::information(this, mAppName,
                                      tr("Too many password reminders were asked for.\nPlease try again later."));
    } else if (result == -1) {
        MessageBoxHelper::information(this, mAppName, tr("Vireda could not send the email.  Please try again later."));
    } else {
        MessageBoxHelper::information(this, mAppName,
                                      tr("The Vireda network is unavailable right now.  Please try again later."));
        if (mMainWindow)
            mMainWindow->moveToOfflineMode();
        checkNetworkStatus(false);
    }
}

void LoginForm::loginUser()
{
    // Without the network plug-in even an offline sign-in is refused.
    if (!mNetManager) {
        MessageBoxHelper::warning(this, mAppName, tr("Sorry, network plugin wasn't loaded."));
        lEditUsername->setFocus();
        return;
    }
    // The user is looked up in the store once its file passed its check;
    // online, the peer is reached only once the network has started.
    if (waitForDatabase(&LoginForm::loginUser)
        || (offlineCheckState() == Qt::Unchecked && waitForNetwork(&LoginForm::loginUser)))
        return;

    // The progress dialog lives only as long as the network call: a message
    // must never open under it, and its show timer must not outlive the call.
    int result = 0;
    {
        QProgressDialog progress(tr("Signing in..."), QString(), 0, 2, this,
                                 Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
        progress.setBar(new QProgressBar(&progress));
        // The new bar comes with its own range.
        progress.setRange(0, 2);
        progress.setWindowTitle(mAppName);
        progress.setMinimumDuration(300);
        progress.setWindowModality(Qt::WindowModal);
        progress.setValue(1);

        result = mNetManager->loginUser(lEditUsername->text(), lEditPassword->text(), offlineCheckState());
        progress.setValue(2);
    }

    bool success = false;
    // Answers: 1 signs in; 0 signs in after telling of a new version; 2 wrong name or password; 3
    // network not initialised; -2 version too old; TooManyRequests throttled; anything else is
    // unknown.
    switch (result) {
    case 1:
        success = true;
        break;
    case 0:
        MessageBoxHelper::information(
            this, mAppName,
            tr("A new version of Vireda is available at %1.").arg(QString::fromLatin1(ProductInfo::WebSite)));
        success = true;
        break;
    case 2:
        lEditUsername->setEnabled(true);
        lEditPassword->setEnabled(true);
        // Only the password is cleared; the name stays for another try.
        lEditPassword->clear();
        MessageBoxHelper::warning(
            this, mAppName,
            tr("Sorry, we could not log you in because the username or password entered is incorrect.\n\n"
               "If you are a new user, please register first to login to Vireda."));
        break;
    case 3: {
        lEditUsername->setEnabled(true);
        lEditPassword->setEnabled(true);
        const int answer = MessageBoxHelper::show(
            MessageBoxHelper::Warning, this, mAppName,
            tr("Sorry, we could not sign you in because the network did not initialize correctly.\nConnect as Offline, or cancel and sign in again once you are connected."),
            {tr("Cancel Login"), tr("Connect as Offline")}, 0, -1);
        // Choosing offline locks the form to offline and signs in again at once. The nested call
        // then skips the network wait, and the main window moves to offline mode only after it.
        if (answer == 1) {
            checkNetworkStatus(false);
            loginUser();
            if (mMainWindow)
                mMainWindow->moveToOfflineMode();
        } else {
            // Any other answer leaves the dialog as rejected.
            reject();
        }
        break;
    }
    case -2:
        MessageBoxHelper::warning(
            this, mAppName,
            tr("Sorry, this version of Vireda is too old and will need to be updated.\nPlease visit %1.")
                .arg(QString::fromLatin1(ProductInfo::WebSite)));
        // A version too old ends the sign-in as rejected, whatever the learner does next.
        done(QDialog::Rejected);
        break;
    case INetManager::TooManyRequests:
        lEditUsername->setEnabled(true);
        lEditPassword->setEnabled(true);
        MessageBoxHelper::warning(this, mAppName,
                                  tr("Sorry, too many sign-ins came from this computer.\n"
                                     "Please wait a minute and try again."));
        break;
    default:
        lEditUsername->setEnabled(true);
        lEditPassword->setEnabled(true);
        MessageBoxHelper::warning(this, mAppName, tr("Sorry, we could not sign you in because of unknown error."));
        break;
    }

    if (success) {
        // With Remember unticked an empty password is stored, wiping one remembered before; the
        // user name is stored by the caller.
        mSettings.setValue(SettingsKeys::LastPassword,
                           chkRememberInfo->isChecked() ? lEditPassword->text() : QString());
        done(QDialog::Accepted);
    }
    // The focus returns to the name field after every answer, including the failures.
    lEditUsername->setFocus();
}
