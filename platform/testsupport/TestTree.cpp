/*
 * Builds a runnable copy of the dist tree in a temporary folder out of symbolic links. It leaves
 * out the state a real run leaves behind and makes fresh Content, config and plug-in folders.
 * addPlugin and removePlugin then change the plug-in folders link by link. enter switches the
 * working directory, XDG_CONFIG_HOME and the QSettings user paths to the tree, remembering the old
 * ones; restore, also run by the destructor, puts them back. leaveStaleLock does not depend on any
 * tree.
 */
#include "TestTree.h"

#include "SingleInstanceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <sys/wait.h>
#include <unistd.h>

namespace {

bool linkEntry(const QString& from, const QString& to)
{
    return QFile::link(from, to);
}

} // namespace

QString TestTree::distPath()
{
    // A VIREDA_DIST that is set but empty counts as unset.
    const QString env = qEnvironmentVariable("VIREDA_DIST");
    return env.isEmpty() ? QStringLiteral(VIREDA_DIST_DIR) : env;
}

QString TestTree::testPluginPath()
{
    return QStringLiteral(VIREDA_TEST_PLUGIN_DIR);
}

TestTree::TestTree(Plugins plugins)
{
    // Nothing is made then, and isValid reports it.
    if (!mDir.isValid())
        return;
    const QDir dist(distPath());
    const QDir root(mDir.path());
    const QStringList entries = dist.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& entry : entries) {
        const QString lower = entry.toLower();
        // Names match case-insensitively, while the prefix and suffixes match exactly.
        // vireda.db-wal and app.log are skipped; Plugins_dll and docs are left for the steps
        // below.
        if (lower == QLatin1String("plugins_dll") || lower == QLatin1String("content") || lower == QLatin1String("docs")
            || lower == QLatin1String("peerdata") || lower == QLatin1String("vireda-peer.properties")
            || entry.startsWith(QLatin1String("vireda.db")) || entry.endsWith(QLatin1String(".lock"))
            || entry.endsWith(QLatin1String(".log")))
            continue;
        linkEntry(dist.absoluteFilePath(entry), root.filePath(entry));
    }
    root.mkpath(QStringLiteral("Content"));
    root.mkpath(QStringLiteral("config"));
    // docs holds the help pages; Docs is a relative link to it as in the real tree.
    linkEntry(dist.absoluteFilePath(QStringLiteral("docs")), root.filePath(QStringLiteral("docs")));
    QFile::link(QStringLiteral("docs"), root.filePath(QStringLiteral("Docs")));
    for (const QString& sub : {QStringLiteral("Managers"), QStringLiteral("Resources"), QStringLiteral("Forms")}) {
        root.mkpath(QStringLiteral("Plugins_dll/") + sub);
        // NoPlugins still makes the three folders and leaves them empty.
        if (plugins == NoPlugins)
            continue;
        const QDir real(dist.filePath(QStringLiteral("Plugins_dll/") + sub));
        for (const QString& file : real.entryList(QDir::Files))
            linkEntry(real.absoluteFilePath(file),
                      root.filePath(QStringLiteral("Plugins_dll/") + sub + QLatin1Char('/') + file));
    }
    // Both spellings then reach the same folder.
    QFile::link(QStringLiteral("Plugins_dll"), root.filePath(QStringLiteral("plugins_dll")));
}

TestTree::~TestTree()
{
    restore();
}

bool TestTree::isValid() const
{
    return mDir.isValid();
}

QString TestTree::path() const
{
    return mDir.path();
}

QString TestTree::filePath(const QString& relative) const
{
    return QDir(mDir.path()).filePath(relative);
}

QString TestTree::configPath() const
{
    return filePath(QStringLiteral("config"));
}

bool TestTree::addPlugin(const QString& file, const QString& subdir, const QString& asName)
{
    const QString source = QDir::isAbsolutePath(file) ? file : QDir(testPluginPath()).filePath(file);
    const QString name = asName.isEmpty() ? QFileInfo(source).fileName() : asName;
    const QString target = filePath(QStringLiteral("Plugins_dll/") + subdir + QLatin1Char('/') + name);
    // QFile::link does not replace an existing file, so an earlier link of that name goes first.
    // It is removed even when the source then turns out to be missing.
    QFile::remove(target);
    return QFileInfo::exists(source) && QFile::link(source, target);
}

bool TestTree::removePlugin(const QString& subdir, const QString& fileName)
{
    return QFile::remove(filePath(QStringLiteral("Plugins_dll/") + subdir + QLatin1Char('/') + fileName));
}

void TestTree::enter()
{
    // A second enter must not overwrite the saved values with the tree's own.
    if (mEntered)
        return;
    mOldCwd = QDir::currentPath();
    // qgetenv gives a null array when the variable is unset and an empty one when it is set empty;
    // restore keeps that difference.
    mOldConfig = qgetenv("XDG_CONFIG_HOME");
    QDir::setCurrent(path());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configPath()));
    // QSettings keeps the folder it saw first; point it at this tree's.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configPath());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configPath());
    mEntered = true;
}

void TestTree::restore()
{
    if (!mEntered)
        return;
    QDir::setCurrent(mOldCwd);
    if (mOldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", mOldConfig);
    // Read after XDG_CONFIG_HOME is put back, so it names the config folder outside the tree.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
    mEntered = false;
}

bool TestTree::leaveStaleLock(const QString& folder)
{
    const pid_t child = ::fork();
    if (child == 0) {
        // _exit ends the child without unwinding, so the lock's destructor never runs and the lock
        // is left as a crashed program leaves it.
        SingleInstanceLock lock(folder);
        ::_exit(lock.tryLock() ? 0 : 1);
    }
    int status = 0;
    // Also false when fork failed or the child could not take the lock.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0
           && QFileInfo::exists(SingleInstanceLock(folder).fileName());
}
