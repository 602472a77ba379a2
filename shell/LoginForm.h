#pragma once

#include "ui_LoginForm.h"

#include <QDialog>
#include <QPointer>
#include <QSettings>
#include <QString>

#include <functional>

class DatabaseCheck;
class IMainWindow;
class INetManager;
class IResource;

// The sign-in dialog: online through the network, or offline against the
// users stored on this computer.
class LoginForm : public QDialog, public Ui::LoginForm
{
    Q_OBJECT

public:
    // While databaseCheck is pending, signing in, registering and the
    // greeting wait for its verdict.
    explicit LoginForm(IMainWindow* mainWindow, DatabaseCheck* databaseCheck = nullptr);
    ~LoginForm() override;

    int offlineCheckState() const;

public slots:
    void showRegistrationForm();
    void loginUser();
    void cancelLogin();
    void sendPassword();
    void checkNetworkStatus(bool showMessage);
    void greetNewUser();

private:
    bool networkReady() const;
    // While the database check runs: step runs once its verdict allows, and true.
    bool waitForDatabase(void (LoginForm::*step)());
    // Holds step, with a busy cursor, until whenReady tells whether it may go on.
    void holdStep(void (LoginForm::*step)(), const std::function<void(std::function<void(bool)>)>& whenReady);
    // While the network's start runs: step runs once it has ended, and true.
    bool waitForNetwork(void (LoginForm::*step)());
    // The known cause of a failed network start in words, else "otherwise".
    QString knownNetworkFailure(const QString& otherwise) const;
    void lockToOffline();

    IMainWindow* mMainWindow;
    QSettings mSettings;
    QString mAppName;
    INetManager* mNetManager = nullptr;
    QPointer<DatabaseCheck> mDatabaseCheck;
    IResource* mLanguageResource = nullptr;
    bool mWaiting = false;
};
