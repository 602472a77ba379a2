// An offline sign-in while the network's start is held back, with a local
// database of 100,000 exercises: the real main window, store, resources and
// tabs, the real network manager over the fake bridge whose start ends only
// 10 s after the window was made (a slow virtual machine). From the click on the dialog's OK to a second after the
// window shows the signed-in user, the window's heartbeat gives its longest
// silence; the time to the signed-in window and the resident memory are
// printed too. Goal: never silent 100 ms, and the start still held when the
// sign-in has ended; exit status 0 when held.
//   QT_QPA_PLATFORM=offscreen build/bin/OfflineSignInBench
#include "BenchStoreFile.h"
#include "CourierOverFakeBridge.h"
#include "Heartbeat.h"
#include "IDbManager.h"
#include "INetManager.h"
#include "LoginForm.h"
#include "MainWindow.h"
#include "MallocTuning.h"
#include "PluginFiles.h"
#include "PluginLocator.h"
#include "ProcessMemory.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"
#include "TestTree.h"
#include "ZoTabWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QTextStream>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

constexpr int kExercises = 100000;
constexpr double kAfterMs = 1000;
constexpr int kStartHeldMs = 10000;
const QString kUser = QStringLiteral("learner");
const QString kPassword = QStringLiteral("secret1");

// The learner, stored on this computer so that an offline sign-in finds them.
bool storeLearner()
{
    const std::unique_ptr<QObject> root(PluginLocator::instance(PluginFiles::Storekeeper));
    auto* store = qobject_cast<IDbManager*>(root.get());
    if (!store)
        return false;
    const std::unique_ptr<QObject> user(
        store->insert(QStringLiteral("User"), {{QStringLiteral("Username"), kUser},
                                               {QStringLiteral("Password"), kPassword},
                                               {QStringLiteral("Email"), "l@example.org"},
                                               {QStringLiteral("FLanguage1"), "French"},
                                               {QStringLiteral("FFluencyLevel1"), "Native"},
                                               {QStringLiteral("FNonSpeaking1"), "0"}}));
    return user != nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    MallocTuning::apply();
    QApplication app(argc, argv);
    SettingsStore::configure();
    QTextStream out(stdout);
    TestTree tree(TestTree::RealPlugins);
    CourierOverFakeBridge courier;
    if (!tree.isValid() || !courier.install(tree)) {
        out << "cannot set up the tree\n";
        return 1;
    }
    tree.enter();
    QString sample;
    QString error;
    QElapsedTimer fill;
    fill.start();
    if (!BenchStoreFile::fill(kExercises, &sample, &error) || !storeLearner()) {
        out << "cannot fill the database: " << error << "\n";
        return 1;
    }
    QSettings settings;
    settings.setValue(SettingsKeys::Version, QStringLiteral("Vireda"));
    settings.setValue(SettingsKeys::LastUser, kUser);
    out << "Offline sign-in with " << kExercises << " exercises stored (filled in " << qRound(fill.elapsed() / 1000.0)
        << " s) while the network's start is held; goal: the window never silent " << Heartbeat::GoalMs
        << " ms from the click on OK to " << kAfterMs
        << " ms after the signed-in window, nothing waiting for the start (held back " << kStartHeldMs / 1000
        << " s)\n";
    out.flush();

    courier.bridge().hold(QStringLiteral("startViredaNet"));
    std::atomic<bool> signedInAlready{false};
    std::thread slowStart([&courier, &signedInAlready] {
        for (int ms = 0; ms < kStartHeldMs && !signedInAlready; ms += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        courier.bridge().release();
    });
    bool held = false;
    {
        MainWindow window(&app);
        auto* net = PluginLocator::load<INetManager>(CourierOverFakeBridge::pluginPath());
        // The learner signs in once the dialog is there.
        Heartbeat heartbeat;
        QElapsedTimer sinceOk;
        QPointer<LoginForm> answered;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* login = qobject_cast<LoginForm*>(QApplication::activeModalWidget());
            if (!login || login == answered)
                return;
            answered = login;
            login->lEditUsername->setText(kUser);
            login->lEditPassword->setText(kPassword);
            login->chkOffline->setChecked(true);
            heartbeat.restart();
            sinceOk.start();
            login->btnOk->click();
        });
        driver.start(20);
        const double residentBefore = ProcessMemory::residentMiB();
        // Plug-ins, the database's check, the window, then the dialog.
        window.finishInitialization();
        driver.stop();
        const double signInMs = sinceOk.isValid() ? sinceOk.nsecsElapsed() / 1e6 : -1;
        const bool startingAfter = net && net->isNetworkStarting();
        signedInAlready = true;
        heartbeat.runUntil(signInMs + kAfterMs);
        const auto* line = window.findChild<QLabel*>(QStringLiteral("lblUsername2"));
        const bool signedIn = line && line->text().endsWith(QStringLiteral("(Offline)")) && window.tabWidget()
                              && window.tabWidget()->count() > 0;
        held = signedIn && startingAfter && heartbeat.longest() < Heartbeat::GoalMs;
        out << "  signed in offline in " << qRound(signInMs) << " ms with "
            << (window.tabWidget() ? window.tabWidget()->count() : 0) << " tabs; longest silence "
            << qRound(heartbeat.longest()) << " ms, " << heartbeat.framesMissed() << " gaps over a frame; the start "
            << (startingAfter ? "still held" : "ended (waited for)") << "; resident " << qRound(residentBefore)
            << " MiB before, " << qRound(ProcessMemory::residentMiB()) << " MiB after, peak "
            << qRound(ProcessMemory::peakMiB()) << " MiB: " << Heartbeat::verdict(held) << "\n";
        slowStart.join();
        if (net)
            net->isNetworkReady();
    }
    out << (held ? "goal held\n" : "goal MISSED\n");
    tree.restore();
    return held ? 0 : 1;
}
