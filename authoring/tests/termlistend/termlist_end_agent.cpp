// Holds a term list whose last check mark is only in memory, the disk beside
// the list full, until the program is ended from outside, in a process of
// its own: the termination signals are caught as the program's main catches
// them, and the window asks the Create form before it closes, as the main
// window does. The argument is the room left beside the list when the signal
// comes: "marks" (enough for a mark, not for the list) or "none"; or
// "unsaved": no list chosen, a term typed in the exercise editor and not
// saved. Prints
// "ready" once the signal may come, "ended" once the form is gone; from
// "ready" on, a message box waits for an answer as a real one does.

#include "Composer.h"
#include "CreateExerciseView.h"
#include "CreateTemplate.h"
#include "FullDisk.h"
#include "IForm.h"
#include "PluginLocator.h"
#include "SettingsStore.h"
#include "SignedInUser.h"
#include "TermListSteps.h"
#include "TerminationSignals.h"
#include "TestHost.h"
#include "WizardTestTree.h"

#include <QApplication>
#include <QCloseEvent>
#include <QSettings>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

// The main window's part in a close: every form is asked.
class ClosingHost : public TestHost
{
public:
    IForm* form = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (form)
            form->closeEvent(event);
    }
};

int fail(const char* why)
{
    std::fprintf(stderr, "termlist_end_agent: %s\n", why);
    return 2;
}

bool recordAndSave(CreateExerciseView* view)
{
    QTest::mouseClick(view->btnRecord, Qt::LeftButton);
    return QTest::qWaitFor([view] { return view->btnPlay->isEnabled(); }, 10000) && view->saveSession() == 1;
}

// From "ready" on a box waits for an answer as a real one does; the window
// and the form go once the loop has ended.
int runUntilEnded(std::unique_ptr<ClosingHost>& host)
{
    qunsetenv("VIREDA_MSGBOX_LOG");
    qunsetenv("VIREDA_MSGBOX_ANSWERS");
    std::printf("ready\n");
    std::fflush(stdout);
    QApplication::exec();
    host.reset();
    // The store closes its database while the application object lives.
    delete PluginLocator::instance(QStringLiteral("plugins_dll/Managers/Storekeeper.dll"));
    std::printf("ended\n");
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    TerminationSignals::install();
    QApplication app(argc, argv);
    TerminationSignals::listen();
    const QString room = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    SettingsStore::configure();
    QSettings().setValue(QStringLiteral("software/version"), WizardTestTree::title());
    const QString german = QStringLiteral("German, Standard");
    if (!SignedInUser::signIn(QStringLiteral("maria"), {german}))
        return fail("no user signed in");
    QObject* audio = PluginLocator::instance(QStringLiteral("plugins_dll/Managers/ZoAudio.dll"));
    if (!audio)
        return fail("no sound plug-in");
    audio->setProperty("recordMs", 100);

    // A list file far larger than a mark.
    QStringList terms;
    for (int i = 0; i < 50; ++i)
        terms << QStringLiteral("Farbe %1").arg(i);
    if (!TermListSteps::writeList(QStringLiteral("Farben"), terms, german))
        return fail("the list could not be written");

    auto host = std::make_unique<ClosingHost>();
    auto* form = new Composer;
    form->setMainWindow(host.get());
    form->init();
    host->form = form;
    host->setCentralWidget(form);
    host->resize(900, 700);
    host->show();
    CreateExerciseView* view = form->exerciseEditor();
    std::unique_ptr<FullDisk> disk;
    if (room == QLatin1String("unsaved")) {
        // A term typed, not saved.
        view->tEditTerm->setPlainText(QStringLiteral("Haus"));
        return runUntilEnded(host);
    }
    if (!TermListSteps::choose(view->templatePage(), QStringLiteral("Farben")) || !recordAndSave(view))
        return fail("the first term was not recorded");
    const QString listDir = ZoWordList::listDirectory().path();
    disk = std::make_unique<FullDisk>(listDir, 0);
    if (!disk->isValid())
        return fail(FullDisk::notAvailable());
    // Its mark cannot be written: it is held in memory.
    if (!recordAndSave(view))
        return fail("the second term was not recorded");
    // The one before lets go of the disk first.
    disk.reset();
    disk = std::make_unique<FullDisk>(listDir, room == QLatin1String("marks") ? 8192 : 0);
    const int status = runUntilEnded(host);
    disk.reset();
    return status;
}
