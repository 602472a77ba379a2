#include "CourierOverFakeBridge.h"
#include "INetManager.h"
#include "LoginForm.h"
#include "MainWindow.h"
#include "SignInFixture.h"
#include "ZoTabWidget.h"

#include <QLabel>
#include <QScopeGuard>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

int callIndex(const QList<FakeBridge::Call>& calls, const QString& name)
{
    for (int i = 0; i < calls.size(); ++i) {
        if (calls.at(i).name == name)
            return i;
    }
    return -1;
}

} // namespace

class TestSignInWait : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignInTree> mTree;
    CourierOverFakeBridge mCourier;

private slots:
    void initTestCase()
    {
        mTree = std::make_unique<SignInTree>();
        QVERIFY(mTree->isValid());
        QVERIFY(mCourier.install(mTree->tree()));
        // Stored on this computer, so that it can sign in offline.
        QVERIFY(SignInTree::makeUserCurrent());
        SignInTree::users()->clearCurrentUser();
    }

    void cleanupTestCase()
    {
        delete PluginLocator::instance(QStringLiteral("plugins_dll/Managers/Storekeeper.dll"));
        mTree.reset();
    }

    void dialogBeforeNetwork_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::newRow("offline") << true;
        QTest::newRow("online") << false;
    }

    // The start of the network hangs: the sign-in dialog shows all the same
    // and answers; offline the learner signs in without waiting for it,
    // online the sign-in goes to the peer once the start has ended.
    void dialogBeforeNetwork()
    {
        QFETCH(bool, offline);
        mCourier.bridge().reset();
        mCourier.bridge().hold(QStringLiteral("startViredaNet"));
        QSettings().setValue(QStringLiteral("users/lastUser"), SignInTree::userName());
        SignInTree::users()->clearCurrentUser();

        MainWindow window(qApp);
        auto* net = PluginLocator::load<INetManager>(CourierOverFakeBridge::pluginPath());
        QVERIFY(net);
        window.loadGeneralPlugins();
        window.show();

        bool startingAtDialog = false;
        bool startingAfterOk = false;
        int callsAfterOk = -1;
        QTimer giveUp;
        ModalDriver driver([&](LoginForm* login) {
            startingAtDialog = net->isNetworkStarting();
            login->lEditUsername->setText(SignInTree::userName());
            login->lEditPassword->setText(QStringLiteral("secret1"));
            login->chkOffline->setChecked(offline);
            login->btnOk->click();
            startingAfterOk = net->isNetworkStarting();
            callsAfterOk = int(mCourier.bridge().calls().size());
            mCourier.bridge().release();
            // Online, whatever the peer answers, the dialog ends once it was asked.
            QObject::connect(&giveUp, &QTimer::timeout, login, [this, login] {
                if (callIndex(mCourier.bridge().calls(), QStringLiteral("sendMessage")) >= 0)
                    login->reject();
            });
            giveUp.start(10);
        });
        window.signIn();
        giveUp.stop();

        QVERIFY2(startingAtDialog, "the dialog waited for the network's start");
        QVERIFY(startingAfterOk);
        // Released at OK, the start's thread goes on in its own time.
        QTRY_VERIFY(callIndex(mCourier.bridge().calls(), QStringLiteral("startViredaNet")) >= 0);
        const QList<FakeBridge::Call> calls = mCourier.bridge().calls();
        if (offline) {
            QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblUsername2"))->text(),
                     QStringLiteral("tester (Offline)"));
            QCOMPARE(callIndex(calls, QStringLiteral("sendMessage")), -1);
        } else {
            // Nothing went to the peer while the start was held.
            QVERIFY(callsAfterOk >= 0 && callIndex(calls.mid(0, callsAfterOk), QStringLiteral("sendMessage")) < 0);
            QVERIFY(callIndex(calls, QStringLiteral("startUploadService"))
                    < callIndex(calls, QStringLiteral("sendMessage")));
        }
        QTRY_VERIFY(!net->isNetworkStarting());
    }

    // Offline nothing waits for the network's start, held here: not the
    // sign-in with the profile tab, which asks after the network, nor a move
    // to offline mode, whose reset of the services follows the start's end.
    void offlineWhileNetworkStarts()
    {
        mCourier.bridge().reset();
        mCourier.bridge().hold(QStringLiteral("startViredaNet"));
        QSettings().setValue(QStringLiteral("users/lastUser"), SignInTree::userName());
        SignInTree::users()->clearCurrentUser();
        qApp->setProperty("shellTestFormRows", QStringList{QStringLiteral("ShellTestFormA.so,,1,0"),
                                                           QStringLiteral("Preferences.so,tabProfile.png,1,0")});
        // What waits for the start would wait for ever: the start is let go
        // after a while, and the test then fails.
        std::atomic<bool> finished{false};
        std::atomic<bool> letGo{false};
        std::thread watchdog([this, &finished, &letGo] {
            for (int i = 0; i < 1000 && !finished; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!finished) {
                letGo = true;
                mCourier.bridge().release();
            }
        });
        const auto release = qScopeGuard([&] {
            finished = true;
            watchdog.join();
            mCourier.bridge().release();
        });

        MainWindow window(qApp);
        auto* net = PluginLocator::load<INetManager>(CourierOverFakeBridge::pluginPath());
        QVERIFY(net);
        window.loadGeneralPlugins();
        window.show();
        ModalDriver driver([](LoginForm* login) {
            login->lEditUsername->setText(SignInTree::userName());
            login->lEditPassword->setText(QStringLiteral("secret1"));
            login->chkOffline->setChecked(true);
            login->btnOk->click();
        });
        window.signIn();
        const bool startingAfterSignIn = net->isNetworkStarting();
        window.moveToOfflineMode();
        const bool startingAfterMove = net->isNetworkStarting();
        finished = true;
        QVERIFY2(!letGo, "the offline sign-in or the move to offline mode waited for the network's start");
        QVERIFY(startingAfterSignIn);
        QVERIFY(startingAfterMove);
        QVERIFY(window.tabWidget());
        QStringList titles;
        for (int i = 0; i < window.tabWidget()->count(); ++i)
            titles << window.tabWidget()->tabText(i);
        QVERIFY2(titles.contains(QStringLiteral("Profile")), qPrintable(titles.join(QLatin1Char(','))));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblUsername2"))->text(), QStringLiteral("tester (Offline)"));
        QCOMPARE(net->isOfflineLogin(), 1);

        // Once the start has ended the move's reset follows: the services
        // it started count as down.
        mCourier.bridge().release();
        QTRY_VERIFY(!net->isNetworkStarting());
        QVERIFY(callIndex(mCourier.bridge().calls(), QStringLiteral("startUploadService")) >= 0);
        QTRY_VERIFY(!net->isNetworkReady());
        QVERIFY(!net->isMessagingServiceStarted());
    }
};

QTEST_MAIN(TestSignInWait)
#include "tst_signinwait.moc"
