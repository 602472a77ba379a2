/*
 * Installs the build once into a temporary prefix with cmake's install step, then checks that
 * prefix from several sides. It checks that the expected files are present, that no test-only or
 * run-time files are there, and that the desktop entry and metadata pass their external
 * validators. It also starts the installed launcher as a fresh user under a throwaway home.
 * initTestCase must succeed first, since every other test reads the tree under mPrefix. The
 * first-start test also needs a Java runtime and the two validator tools on the PATH: without Java
 * it is skipped, and a missing tool makes the validation rows fail.
 */
#include "InstalledTree.h"
#include "JavaRuntime.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every group and other permission bit; masking a path's permissions with it gives an empty set
// only when the owner alone may read, write or enter it.
const QFile::Permissions kGroupOrOther = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                         | QFile::WriteOther | QFile::ExeOther;

// Runs a command to its end; its exit code, or -1, with what it printed.
int runTool(const QString& program, const QStringList& arguments, QByteArray* output, int ms = 300000)
{
    QProcess process;
    // Merged channels put stderr into the same buffer as stdout, so a failure message shows both
    // in the order they were printed.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // On timeout the process is killed and reaped with a second wait before returning -1; the
    // output buffer is then left as the caller passed it.
    if (!process.waitForFinished(ms)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    *output = process.readAll();
    // A crash yields -1 even if the process set an exit code, so callers comparing with 0 only
    // pass on a normal exit with status 0.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // QTemporaryDir creates the folder at construction; if that failed, path() cannot be
        // installed into, so the whole test stops here.
        QVERIFY(mPrefix.isValid());
        QByteArray output;
        // The cmake command and build folder come from compile-time macros, so the test installs
        // exactly the build it was compiled with.
        const int code = runTool(QStringLiteral(VIREDA_CMAKE_COMMAND),
                                 {QStringLiteral("--install"), QStringLiteral(VIREDA_BUILD_DIR),
                                  QStringLiteral("--prefix"), mPrefix.path()},
                                 &output);
        // Any non-zero code, or -1 from a timeout or crash, fails with the install log as the
        // message.
        QVERIFY2(code == 0, output.constData());
    }

    // The prefix holds the program's tree, its entry on the PATH and the
    // desktop's files; nothing built only for tests.
    void layout_data()
    {
        // Each row is a path relative to the install prefix that must exist as a regular file.
        QTest::addColumn<QString>("file");
        QTest::newRow("program") << QStringLiteral("lib/vireda/vireda");
        QTest::newRow("on the PATH") << QStringLiteral("bin/vireda");
        QTest::newRow("marker") << QStringLiteral("lib/vireda/vireda-installed");
        QTest::newRow("store") << QStringLiteral("lib/vireda/Plugins_dll/Managers/Storekeeper.so");
        QTest::newRow("form") << QStringLiteral("lib/vireda/plugins_dll/Forms/Tutor.so");
        QTest::newRow("resource") << QStringLiteral("lib/vireda/Plugins_dll/Resources/ZoSILResource.so");
        QTest::newRow("library") << QStringLiteral("lib/vireda/libViredaStore.so");
        QTest::newRow("bridge") << QStringLiteral("lib/vireda/libJavabridge.so");
        QTest::newRow("client") << QStringLiteral("lib/vireda/ViredaClientNetwork.jar");
        QTest::newRow("help") << QStringLiteral("lib/vireda/Docs/html/overview.html");
        QTest::newRow("German help") << QStringLiteral("lib/vireda/Docs/html/Deutsch/overview.html");
        QTest::newRow("translation") << QStringLiteral("lib/vireda/Translations/Deutsch/dravel-Deutsch.qm");
        QTest::newRow("window icon") << QStringLiteral("lib/vireda/Icons/vireda.png");
        QTest::newRow("desktop entry") << QStringLiteral("share/applications/org.vireda.Vireda.desktop");
        QTest::newRow("metadata") << QStringLiteral("share/metainfo/org.vireda.Vireda.metainfo.xml");
        QTest::newRow("icon") << QStringLiteral("share/icons/hicolor/scalable/apps/org.vireda.Vireda.svg");
        QTest::newRow("licence") << QStringLiteral("share/doc/vireda/LICENSE");
    }

    void layout()
    {
        QFETCH(QString, file);
        // QFileInfo follows symlinks, so a link to a file passes but a directory or a missing path
        // fails, and the failure names the path.
        QVERIFY2(QFileInfo(QDir(mPrefix.path()).filePath(file)).isFile(), qPrintable(file));
    }

    void nothingForTestsOrFromRuns()
    {
        const QDir tree(QDir(mPrefix.path()).filePath(QStringLiteral("lib/vireda")));
        // These are names a first start creates in a user's tree; none may be shipped in the
        // installed tree.
        for (const char* name : {"Content", "PeerData", "vireda.db"})
            QVERIFY2(!QFileInfo::exists(tree.filePath(QLatin1String(name))), name);
        // Walks every file below lib/vireda recursively; the checks below match case-sensitively
        // on the whole path, prefix included.
        QDirIterator it(tree.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QVERIFY2(!file.contains(QLatin1String("Test")) && !file.contains(QLatin1String("Scripted"))
                         && !file.contains(QLatin1String("Fake")),
                     qPrintable(file));
        }
    }

    void desktopFilesValidate_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("arguments");
        // Each row gives a tool and its arguments; arguments starting with share/ are relative to
        // the prefix and are resolved in the test body.
        QTest::newRow("desktop entry") << QStringLiteral("desktop-file-validate")
                                       << QStringList{QStringLiteral("share/applications/org.vireda.Vireda.desktop")};
        QTest::newRow("metadata") << QStringLiteral("appstreamcli")
                                  << QStringList{QStringLiteral("validate"), QStringLiteral("--no-net"),
                                                 QStringLiteral("share/metainfo/org.vireda.Vireda.metainfo.xml")};
    }

    void desktopFilesValidate()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, arguments);
        // findExecutable searches the PATH; an empty result fails the row with a hint rather than
        // skipping it.
        const QString program = QStandardPaths::findExecutable(tool);
        QVERIFY2(!program.isEmpty(), qPrintable(tool + QStringLiteral(" is missing (scripts/setup installs it)")));
        // Only share/ paths are rewritten to absolute ones under the prefix; options such as
        // validate and --no-net pass unchanged.
        for (QString& argument : arguments) {
            if (argument.startsWith(QLatin1String("share/")))
                argument = QDir(mPrefix.path()).filePath(argument);
        }
        QByteArray output;
        // A timeout or crash gives -1 and fails here before the output is examined.
        QCOMPARE(runTool(program, arguments, &output), 0);
        // Clean: no error, warning or pedantic remark.
        QVERIFY2(!output.contains("E:") && !output.contains("W:") && !output.contains("I:") && !output.contains("P:")
                     && !output.contains("error") && !output.contains("warning"),
                 output.constData());
    }

    // A fresh user's first start makes their own tree under the data folder,
    // and speaks the system's language when the program has it.
    void firstStartOfTheInstalledProgram_data()
    {
        // The expected start of the box log: tab-separated fields, with the message's line breaks
        // written as a backslash and n, so the log's only real newline ends the entry.
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QByteArray>("welcome");
        QTest::newRow("English system") << QStringLiteral("C.UTF-8")
                                        << QByteArray("information\tWelcome\tWelcome to Vireda!\\n\\nIf this is "
                                                      "your first time using Vireda");
        QTest::newRow("German system") << QStringLiteral("de_DE.UTF-8")
                                       << QByteArray("information\tWillkommen\tWillkommen bei Vireda!\\n\\nWenn Sie "
                                                     "Vireda zum ersten Mal verwenden");
        // No French texts exist, so a French system must fall back to the English welcome.
        QTest::newRow("French system, no French texts")
            << QStringLiteral("fr_FR.UTF-8")
            << QByteArray("information\tWelcome\tWelcome to Vireda!\\n\\nIf this is your first time using Vireda");
    }

    void firstStartOfTheInstalledProgram()
    {
        QFETCH(QString, lang);
        QFETCH(QByteArray, welcome);
        // Without a usable Java runtime the program cannot start, so the row is skipped rather
        // than failed.
        if (!JavaRuntime::isUsableHome(JavaRuntime::candidateHome()))
            QSKIP("no Java runtime on this machine");
        QTemporaryDir user;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Drops any tree location from the caller's environment, so the start must find its tree
        // from HOME and the XDG folders set below.
        env.remove(QStringLiteral("VIREDA_HOME"));
        // LC_ALL, LC_MESSAGES and LANGUAGE take precedence over LANG when the locale is chosen;
        // removing them lets the row's LANG alone decide the language.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("LANG"), lang);
        env.insert(QStringLiteral("HOME"), user.path());
        // Pointing the XDG data and config folders into the temporary home keeps the first start
        // away from the real user's files and settings.
        env.insert(QStringLiteral("XDG_DATA_HOME"), user.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), user.filePath(QStringLiteral("config")));
        // Every message box the program shows is appended to this log, which the test polls and
        // reads afterwards; the answers variable is set but empty.
        env.insert(QStringLiteral("VIREDA_MSGBOX_LOG"), user.filePath(QStringLiteral("boxes.log")));
        env.insert(QStringLiteral("VIREDA_MSGBOX_ANSWERS"), QString());
        // The offscreen platform lets the GUI run with no display attached.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(user.path());
        // Forwarded channels send the program's own output straight to the test's console instead
        // of buffering it.
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QDir(mPrefix.path()).filePath(QStringLiteral("bin/vireda")), {});
        QVERIFY(program.waitForStarted());

        // The per-user tree the first start must create under XDG_DATA_HOME.
        const QDir tree(user.filePath(QStringLiteral("data/Quorvantel/Vireda")));
        QFile boxes(user.filePath(QStringLiteral("boxes.log")));
        // The welcome box is the last thing the start shows: its whole line ends the wait.
        const auto welcomed = [&boxes] {
            // The log may not exist yet, so opening is retried on each poll; once it is open the
            // file stays open.
            if (!boxes.isOpen() && !boxes.open(QIODevice::ReadOnly))
                return false;
            // Each poll rewinds, because the previous readAll left the position at the end.
            boxes.seek(0);
            return boxes.readAll().contains('\n');
        };
        // Polls for up to 60 seconds while processing events.
        QTRY_VERIFY_WITH_TIMEOUT(welcomed(), 60000);
        // By the time the welcome shows, the database file must exist and be non-empty.
        QVERIFY(QFileInfo(tree.filePath(QStringLiteral("vireda.db"))).size() > 0);
        // terminate sends SIGTERM on Unix; requiring NormalExit means the program handles that
        // signal and exits by itself rather than being killed by it.
        program.terminate();
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);

        // The user's tree must grant nothing to group or others.
        QCOMPARE(QFileInfo(tree.path()).permissions() & kGroupOrOther, QFile::Permissions());
        const QFileInfo content(tree.filePath(QStringLiteral("Content")));
        // Content holds the user's own data, so it must be a real folder and not a link into the
        // install.
        QVERIFY(content.isDir() && !content.isSymLink());
        const QString installed = QDir(mPrefix.path()).filePath(QStringLiteral("lib/vireda"));
        // Program files are shared through links: each must point at the same item in the
        // installed tree.
        for (const char* name : {"vireda", "Plugins_dll", "Translations", "ViredaClientNetwork.jar"}) {
            const QFileInfo link(tree.filePath(QLatin1String(name)));
            QVERIFY2(link.isSymLink(), name);
            // canonicalFilePath resolves links on both sides, so the comparison still holds when
            // the prefix itself lies behind a symlink.
            QCOMPARE(QFileInfo(link.symLinkTarget()).canonicalFilePath(),
                     QFileInfo(QDir(installed).filePath(QLatin1String(name))).canonicalFilePath());
        }
        // The installed tree stays as it was installed.
        QVERIFY(!QFileInfo::exists(QDir(installed).filePath(QStringLiteral("vireda.db"))));
        // Run-time data goes to the user's tree, never into the installed one.
        QVERIFY(!QFileInfo::exists(QDir(installed).filePath(QStringLiteral("PeerData"))));
        // A fresh user is welcomed, and told of nothing amiss.
        QVERIFY(boxes.seek(0));
        // Exactly one newline means exactly one box was shown, and it must be the welcome for the
        // row's language.
        const QByteArray shown = boxes.readAll();
        QVERIFY2(shown.startsWith(welcome) && shown.count('\n') == 1, shown.constData());
    }

private:
    // Created with the test object and removed with it; holds the one install that every test
    // reads.
    QTemporaryDir mPrefix;
};

// The test process needs no GUI of its own; only the launched program shows windows, on the
// offscreen platform.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
