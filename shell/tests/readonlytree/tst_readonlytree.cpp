/*
 * Checks how the installed program behaves when a learner's data folder is read-only inside the
 * started process. initTestCase builds one installed copy of the program with its marker file, and
 * it skips the whole test where a read-only mount cannot be had. Each data row then sets up a
 * layout of the learner's tree and an optional language, and runs the program in a scratch home.
 * The row passes only if the program exits with code 1 and logs exactly one warning box that names
 * the folder and gives the reason. The snapshots taken before and after the run must also be
 * equal, and the start folder must stay empty.
 */
#include "InstalledTree.h"
#include "ReadOnlyMount.h"
#include "TestTree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every entry below folder with its size and time of change, links not followed.
QStringList snapshot(const QString& folder)
{
    // Each entry reads "relative path, size, milliseconds since epoch", e.g. "Quorvantel/Vireda/x
    // 42 <msecs>". A link's size is written as 0, so a change in its target's size does not change
    // the entry.
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        entries << QStringLiteral("%1 %2 %3")
                       .arg(QDir(folder).relativeFilePath(info.filePath()))
                       .arg(info.isSymLink() ? 0 : info.size())
                       .arg(info.lastModified().toMSecsSinceEpoch());
    }
    // Sorting makes the list independent of iteration order, so two snapshots can be compared with
    // QCOMPARE.
    entries.sort();
    return entries;
}

} // namespace

// The installed program, started by a learner whose own tree lies on a
// read-only disk: it never falls back to the installed tree, writes nothing
// anywhere, and says which folder it cannot write to and why, in the
// learner's language.
class TestReadOnlyTree : public QObject
{
    Q_OBJECT

    QTemporaryDir mPrefix;
    // After initTestCase, this holds the canonical path of lib/vireda under mPrefix, where the
    // program and its marker live.
    QString mInstalled;

private slots:
    void initTestCase()
    {
        // An empty reason means a read-only mount is available. Any other text becomes the skip
        // message for every test.
        const QString unavailable = ReadOnlyMount::unavailableReason();
        if (!unavailable.isEmpty())
            QSKIP(qPrintable(unavailable));
        // An installed tree: the program itself, as its folder is where it
        // looks for the marker, and links to the rest of the built tree.
        QVERIFY(mPrefix.isValid());
        mInstalled = QDir(mPrefix.path()).filePath(QStringLiteral("lib/vireda"));
        QVERIFY(QDir().mkpath(mInstalled));
        const QDir dist(TestTree::distPath());
        QVERIFY(QFile::copy(dist.filePath(QStringLiteral("vireda")), mInstalled + QStringLiteral("/vireda")));
        // These Qt flags give read, write and execute to the owner only.
        QVERIFY(QFile::setPermissions(mInstalled + QStringLiteral("/vireda"), QFile::Permissions(0x7700)));
        for (const QFileInfo& entry : dist.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            const QString name = entry.fileName();
            // Only names starting with "lib" and the listed folders are linked, not copied, into
            // the installed folder. All other entries of the built tree are left out.
            if (name.startsWith(QLatin1String("lib")) || name == QLatin1String("Translations")
                || name == QLatin1String("Icons") || name == QLatin1String("Plugins_dll")
                || name == QLatin1String("plugins_dll"))
                QVERIFY(QFile::link(entry.absoluteFilePath(), QDir(mInstalled).filePath(name)));
        }
        // Opening with WriteOnly and closing at once leaves an empty marker file. Only its
        // presence is set up here.
        QFile marker(QDir(mInstalled).filePath(QLatin1String(InstalledTree::MarkerFile)));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        // Resolves links and dots, so the path handed to prepare and used to start the program is
        // the real one.
        mInstalled = QFileInfo(mInstalled).canonicalFilePath();
    }

    void refusedWithTheReason_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("language");
        // The folder named, relative to the data folder.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("words");
        const QStringList english{QStringLiteral("Vireda cannot start because it cannot write to its folder"),
                                  QStringLiteral("The folder lies on a disk that is read-only.")};
        const QStringList german{QStringLiteral("Vireda kann nicht starten, weil es nicht in seinen Ordner"),
                                 QStringLiteral("Der Ordner liegt auf einem schreibgeschützten Datenträger.")};
        const QString tree = QStringLiteral("Quorvantel/Vireda");
        // An empty language means no settings file is written, so these rows expect the English
        // text.
        QTest::newRow("owner-only tree, English") << "owner-only" << QString() << tree << english;
        QTest::newRow("owner-only tree, German") << "owner-only"
                                                 << "Deutsch" << tree << german;
        QTest::newRow("tree open to others, English") << "open" << QString() << tree << english;
        QTest::newRow("tree open to others, German") << "open"
                                                     << "Deutsch" << tree << german;
        // A lock left behind by a crash does not pass for a running copy.
        QTest::newRow("lock left behind, English") << "stale lock" << QString() << tree << english;
        QTest::newRow("lock left behind, German") << "stale lock"
                                                  << "Deutsch" << tree << german;
        // With no tree, cleanPath turns "data/." into the data folder itself, so that folder must
        // be the one named.
        QTest::newRow("no tree yet, English") << "none" << QString() << "." << english;
        QTest::newRow("no tree yet, German") << "none"
                                             << "Deutsch"
                                             << "." << german;
    }

    void refusedWithTheReason()
    {
        QFETCH(QString, layout);
        QFETCH(QString, language);
        QFETCH(QString, folder);
        QFETCH(QStringList, words);
        QTemporaryDir user;
        QVERIFY(user.isValid());
        const QDir home(user.path());
        const QString data = home.filePath(QStringLiteral("data"));
        const QString tree = QDir(data).filePath(QStringLiteral("Quorvantel/Vireda"));
        QVERIFY(QDir().mkpath(data));
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("start"))));
        // Builds the learner's tree from the installed one. On failure, the failure text becomes
        // the test message.
        if (layout != QLatin1String("none")) {
            InstalledTree::Failure failure;
            QVERIFY2(InstalledTree::prepare(mInstalled, tree, &failure), qPrintable(failure.text()));
        }
        if (layout == QLatin1String("open"))
            QVERIFY(QFile::setPermissions(tree, QFile::Permissions(0x7755)));
        if (layout == QLatin1String("stale lock"))
            QVERIFY(TestTree::leaveStaleLock(tree));
        const QString config = home.filePath(QStringLiteral("config"));
        if (!language.isEmpty()) {
            QSettings settings(config + QStringLiteral("/Quorvantel/Vireda.conf"), QSettings::IniFormat);
            settings.setValue(QStringLiteral("software/lastUILanguage"), language);
        }
        // Taken after all setup, including the settings file, so only changes made by the program
        // can show.
        const QStringList installedBefore = snapshot(mPrefix.path());
        const QStringList dataBefore = snapshot(data);
        const QStringList configBefore = snapshot(config);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removing this variable keeps a value from the runner's environment from steering the
        // program. HOME and the XDG variables keep its lookups inside the scratch home.
        env.remove(QStringLiteral("VIREDA_HOME"));
        env.insert(QStringLiteral("HOME"), user.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), data);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        // The program's boxes are read back from this log below. The answers variable is set but
        // left empty.
        env.insert(QStringLiteral("VIREDA_MSGBOX_LOG"), home.filePath(QStringLiteral("boxes.log")));
        env.insert(QStringLiteral("VIREDA_MSGBOX_ANSWERS"), QString());
        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(home.filePath(QStringLiteral("start")));
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        // Qt runs the returned function in the child after fork and before exec, so the read-only
        // setup of data happens in the started process.
        program.setChildProcessModifier(ReadOnlyMount::childModifier(data));
        program.start(mInstalled + QStringLiteral("/vireda"), {});
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        // The program gets 30 seconds. If it is still running, it is killed and reaped before the
        // test fails, so QProcess is not destroyed while it runs.
        const bool ended = program.waitForFinished(30000);
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        QVERIFY2(ended, "the program went on instead of ending");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);

        QFile log(home.filePath(QStringLiteral("boxes.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // One box per line. SkipEmptyParts drops the empty piece after the final newline.
        const QStringList boxes = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(boxes.size(), 1);
        // Fields are separated by tabs: kind, title, then text.
        const QStringList box = boxes.first().split(QLatin1Char('\t'));
        QCOMPARE(box.value(0), QStringLiteral("warning"));
        QCOMPARE(box.value(1), QStringLiteral("Vireda"));
        const QString text = box.value(2);
        // The text carries line breaks as a literal backslash-n, so the folder must stand on a
        // line of its own. For example, with data "/t/data", the text must contain
        // "\n/t/data/Quorvantel/Vireda\n".
        QVERIFY2(text.contains(QStringLiteral("\\n") + QDir::cleanPath(QDir(data).filePath(folder))
                               + QStringLiteral("\\n")),
                 qPrintable(text));
        for (const QString& word : std::as_const(words))
            QVERIFY2(text.contains(word), qPrintable(text));

        // The program wrote nothing: the installed, data and config snapshots are unchanged, and
        // its working folder is still empty.
        QCOMPARE(snapshot(mPrefix.path()), installedBefore);
        QCOMPARE(snapshot(data), dataBefore);
        QCOMPARE(snapshot(config), configBefore);
        QCOMPARE(snapshot(home.filePath(QStringLiteral("start"))), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestReadOnlyTree)
#include "tst_readonlytree.moc"
