#include "ILogResource.h"
#include "ISilResource.h"
#include "InstalledTree.h"
#include "InterfaceLanguage.h"
#include "JavaRuntime.h"
#include "MainWindow.h"
#include "MallocTuning.h"
#include "MessageBoxHelper.h"
#include "OrderlyExit.h"
#include "PluginFiles.h"
#include "PluginLocator.h"
#include "PrivateFiles.h"
#include "ProductInfo.h"
#include "ScrollBarStyle.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"
#include "ShellLog.h"
#include "SingleInstanceLock.h"
#include "TerminationSignals.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QSettings>
#include <QStandardPaths>
#include <QTranslator>

#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

const char* const ApplicationName = ProductInfo::Name;

void showMissingRuntime()
{
    MessageBoxHelper::warning(
        nullptr, QString::fromLatin1(ApplicationName),
        QObject::tr("Before using Vireda, you will need to install the Java Runtime Environment.  Please visit")
            + QLatin1Char('\n') + QString::fromLatin1(ProductInfo::JavaDownloadPage)
            + QObject::tr(" to download and install the Java Runtime Environment.") + QLatin1Char('\n'));
}

// The program runs with its ready-to-run tree as the working directory. An
// installed program runs in the learner's own tree under the data folder,
// made at its first start, and never in the installed tree. False, with the
// folder and the reason, when the learner's tree cannot be made or entered.
bool enterHomeDirectory(InstalledTree::Failure* failure)
{
    const QString home = qEnvironmentVariable("VIREDA_HOME");
    if (!home.isEmpty()) {
        QDir::setCurrent(home);
        return true;
    }
    const QString programDir = QCoreApplication::applicationDirPath();
    if (!InstalledTree::isInstalled(programDir)) {
        QDir::setCurrent(programDir);
        return true;
    }
    const QString tree = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!InstalledTree::prepare(programDir, tree, failure)) {
        qCWarning(lcShell, "Cannot make the learner's tree: %s", qPrintable(failure->text()));
        return false;
    }
    if (::chdir(QFile::encodeName(tree).constData()) != 0) {
        *failure = {tree, errno};
        return false;
    }
    return true;
}

// Why a folder cannot be written to, in the learner's words.
QString whyNotWritable(int error)
{
    switch (error) {
    case EROFS:
        return QObject::tr("The folder lies on a disk that is read-only.");
    case EACCES:
    case EPERM:
        return QObject::tr("Your account may not write to this folder.");
    case ENOSPC:
    case EDQUOT:
        return QObject::tr("The disk is full.");
    case ENOTDIR:
    case EEXIST:
        return QObject::tr("A file stands where the folder should be.");
    case 0:
        return QObject::tr("A file made there could not be kept.");
    default:
        return QObject::tr("The system reports: %1").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

void showUnwritableFolder(const QString& folder, int error)
{
    MessageBoxHelper::warning(nullptr, QString::fromLatin1(ApplicationName),
                              QObject::tr("Vireda cannot start because it cannot write to its folder\n%1\n\n%2\n\n"
                                          "Please make sure that you may write to this folder and that the disk is "
                                          "not full, then start Vireda again.")
                                  .arg(QDir::toNativeSeparators(folder), whyNotWritable(error)));
}

// The program's own texts in the language chosen earlier, or the system's,
// from the translations below the folder base.
void installStartupTranslator(QTranslator* translator, const QDir& base)
{
    const QDir translations(base.filePath(InterfaceLanguage::translationsDir()));
    const QString language = InterfaceLanguage::current(QSettings().value(SettingsKeys::UiLanguage).toString(),
                                                        translations, QLocale::system());
    if (language.isEmpty())
        return;
    if (translator->load(QStringLiteral("dravel-") + language, translations.filePath(language)))
        QCoreApplication::installTranslator(translator);
}

// An exit from inside an event loop (a modal dialog's, a menu's) leaves its
// callers on the stack, and the windows they made there with them: a dialog
// in its loop, or one still being made while a box or another dialog inside
// its constructor runs. None of them is to go with the window that owns them.
void detachRunningWindows()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->parentWidget())
            window->setParent(nullptr);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    // From the first moment on, a termination signal ends the program in order.
    TerminationSignals::install();
    // The database, recordings and term lists are the learner's alone.
    PrivateFiles::restrictNewFiles();
    // Gone at the end of main, or earlier when the display goes away.
    auto app = std::make_unique<QApplication>(argc, argv);
    TerminationSignals::listen();
    QApplication::setStyle(new ScrollBarStyle);
    SettingsStore::configure();
    InstalledTree::Failure unusable;
    const bool entered = enterHomeDirectory(&unusable);
    QApplication::setWindowIcon(QIcon(QStringLiteral("Icons/vireda.png")));

    // The boxes of the start-up in the interface language; the program's own
    // folder holds them when the learner's tree is unusable.
    QTranslator startupTranslator;
    installStartupTranslator(&startupTranslator,
                             entered ? QDir::current() : QDir(QCoreApplication::applicationDirPath()));
    if (!entered) {
        showUnwritableFolder(unusable.folder, unusable.error);
        return 1;
    }

    auto lock = std::make_unique<SingleInstanceLock>(QDir::currentPath());
    if (!lock->tryLock()) {
        if (lock->heldByAnother()) {
            MessageBoxHelper::information(nullptr, QString::fromLatin1(ApplicationName),
                                          QObject::tr("Vireda is already running on this computer."));
        } else {
            showUnwritableFolder(QDir::currentPath(), lock->writeError());
        }
        return 1;
    }
    PrivateFiles::tighten(QDir::current());
    PrivateFiles::removeStaleTemporaries(QDir::current());

    // The forms ask for this family by name; give them the desktop's sans-serif.
    QFont::insertSubstitution(QStringLiteral("MS Shell Dlg"),
                              QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());

    SettingsStore::protectFile();
    QSettings settings;
    settings.setValue(SettingsKeys::XmlVersion, QStringLiteral("2"));

    QString javaHome;
    QString runtimeLib;
    if (JavaRuntime::findJavaRuntime(&javaHome, &runtimeLib)) {
        settings.setValue(SettingsKeys::JrePath, javaHome);
        qCDebug(lcShell, "Detected JRE path=%s", qPrintable(javaHome));
    }
    const QString storedHome = settings.value(SettingsKeys::JrePath).toString();
    if (storedHome.isEmpty()) {
        showMissingRuntime();
        return 1;
    }
    if (!QFileInfo(QDir(storedHome).filePath(QStringLiteral("bin"))).isDir()) {
        showMissingRuntime();
        return 1;
    }
    JavaRuntime::extendPath(storedHome);
    MallocTuning::apply();
    JavaRuntime::preloadJvm(storedHome);

    settings.setValue(SettingsKeys::Version, QString::fromLatin1(ApplicationName));
    settings.setValue(SettingsKeys::InternalVersion, QString::fromLatin1(ProductInfo::InternalVersion));
    settings.sync();

    QApplication::setQuitOnLastWindowClosed(false);
    // Gone after the window, which may use it to the end.
    std::unique_ptr<ISilResource> sil(PluginLocator::load<ISilResource>(PluginFiles::ZoSILResource));
    ILogResource* log = PluginLocator::load<ILogResource>(PluginFiles::ZoLogResource);

    // The main window installs the translators of its language itself.
    QCoreApplication::removeTranslator(&startupTranslator);

    std::unique_ptr<MainWindow> mainWindow;
    // The end, in this order: the log closed, the window gone (it saves what
    // it holds), the application object gone (the store closes with it,
    // before Qt SQL's globals), the lock let go.
    const auto end = [&] {
        if (log)
            log->closeLog();
        mainWindow.reset();
        sil.reset();
        settings.sync();
        app.reset();
        lock.reset();
    };
    // Qt ends the process from inside the event loop when the display goes
    // away: the program ends there as on a termination signal.
    OrderlyExit::arm([&end] {
        TerminationSignals::request();
        detachRunningWindows();
        QCoreApplication::quit();
        end();
    });

    // A signal during start-up: no window, no event loop, straight to shut-down.
    if (!TerminationSignals::requested())
        mainWindow = std::make_unique<MainWindow>(app.get());

    QApplication::setQuitOnLastWindowClosed(true);
    if (!TerminationSignals::requested())
        QApplication::exec();

    OrderlyExit::disarm();
    end();
    return 1;
}
