/*
 * Checks how the learner's private tree is laid out from a marked install folder. Installed builds
 * a small install folder with its program, jar, plugins, translations and marker file inside a
 * temporary directory. prepare is expected to link the read-only parts into the tree, make a real
 * owner-only Content folder, re-point the links after a new install, and keep the learner's files.
 * When it fails, it must report the folder and the errno, also inside a read-only mount that
 * ReadOnlyMount provides.
 */
#include "InstalledTree.h"
#include "ReadOnlyMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstdio>

namespace {

// Returns true only when every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every group and other permission bit. A masked result equal to no permissions means only the
// owner has access.
const QFile::Permissions kGroupOrOther = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                         | QFile::WriteOther | QFile::ExeOther;

// An installed tree as the install rules lay it out, in miniature.
struct Installed
{
    // The whole install folder is removed when the Installed object goes out of scope.
    QTemporaryDir dir;
    QString program;

    Installed()
    {
        program = dir.filePath(QStringLiteral("lib/vireda"));
        QDir().mkpath(program + QStringLiteral("/Plugins_dll/Forms"));
        QDir().mkpath(program + QStringLiteral("/Translations/Deutsch"));
        QDir().mkpath(program + QStringLiteral("/Content"));
        writeFile(program + QStringLiteral("/vireda"), "program");
        writeFile(program + QStringLiteral("/ViredaClientNetwork.jar"), "jar");
        writeFile(program + QStringLiteral("/Plugins_dll/Forms/Tutor.dll"), "form");
        // The link is relative, so it resolves inside whichever program folder holds it.
        QFile::link(QStringLiteral("Plugins_dll"), program + QStringLiteral("/plugins_dll"));
        writeFile(program + QLatin1Char('/') + QLatin1String(InstalledTree::MarkerFile), "");
    }
};

} // namespace

class TestInstalledTree : public QObject
{
    Q_OBJECT

private slots:
    void onlyMarkedTreesAreInstalled()
    {
        Installed installed;
        QVERIFY(InstalledTree::isInstalled(installed.program));
        // Without the marker file, the same folder no longer counts as installed.
        QVERIFY(QFile::remove(installed.program + QLatin1Char('/') + QLatin1String(InstalledTree::MarkerFile)));
        QVERIFY(!InstalledTree::isInstalled(installed.program));
    }

    // The first start lays out the learner's tree: links to the read-only
    // parts, the learner's own Content, all of it private.
    void firstStart()
    {
        Installed installed;
        QTemporaryDir data;
        const QString tree = data.filePath(QStringLiteral("Quorvantel/Vireda"));
        InstalledTree::Failure failure;
        QVERIFY2(InstalledTree::prepare(installed.program, tree, &failure), qPrintable(failure.text()));

        const QDir dir(tree);
        // Each of these names must be a symbolic link in the tree, pointing at the same name in
        // the program folder.
        for (const char* name : {"vireda", "ViredaClientNetwork.jar", "Plugins_dll", "Translations", "plugins_dll"}) {
            const QFileInfo entry(dir.filePath(QLatin1String(name)));
            QVERIFY2(entry.isSymLink(), name);
            QCOMPARE(entry.symLinkTarget(), QDir(installed.program).absoluteFilePath(QLatin1String(name)));
        }
        // Reading through the tree's link and the program folder's own relative link must reach
        // the plugin file.
        QCOMPARE(readFile(dir.filePath(QStringLiteral("plugins_dll/Forms/Tutor.dll"))), QByteArray("form"));
        // The marker is not carried into the tree.
        QVERIFY(!QFileInfo::exists(dir.filePath(QLatin1String(InstalledTree::MarkerFile))));
        const QFileInfo content(dir.filePath(QStringLiteral("Content")));
        // Content holds the learner's files, so it must be a real folder and not a link into the
        // install.
        QVERIFY(content.isDir() && !content.isSymLink());
        QCOMPARE(content.permissions() & kGroupOrOther, QFile::Permissions());
        // The tree's root is owner-only as well.
        QCOMPARE(QFileInfo(tree).permissions() & kGroupOrOther, QFile::Permissions());
    }

    // A later start after an install elsewhere re-points the links and keeps
    // everything the learner made.
    void laterStartKeepsTheLearnersFiles()
    {
        Installed first;
        QTemporaryDir data;
        const QString tree = data.filePath(QStringLiteral("tree"));
        // A null failure pointer is accepted when the cause is not needed.
        QVERIFY(InstalledTree::prepare(first.program, tree, nullptr));
        const QDir dir(tree);
        QVERIFY(writeFile(dir.filePath(QStringLiteral("vireda.db")), "learner's database"));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("Content/learner_1.wav")), "recording"));
        // A file of the learner's that happens to share a name with an installed one stays.
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("ViredaClientNetwork.jar"))));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("ViredaClientNetwork.jar")), "learner's"));

        Installed second;
        // A file that exists only in the new install must not be linked over the learner's file of
        // the same name.
        QVERIFY(writeFile(second.program + QStringLiteral("/vireda.db"), "never linked over the learner's"));
        InstalledTree::Failure failure;
        QVERIFY2(InstalledTree::prepare(second.program, tree, &failure), qPrintable(failure.text()));
        QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("vireda"))).symLinkTarget(),
                 QDir(second.program).absoluteFilePath(QStringLiteral("vireda")));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("vireda.db"))), QByteArray("learner's database"));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("Content/learner_1.wav"))), QByteArray("recording"));
        // The learner's plain file keeps its content and is not turned back into a link.
        QCOMPARE(readFile(dir.filePath(QStringLiteral("ViredaClientNetwork.jar"))), QByteArray("learner's"));
    }

    // A file where a folder of the tree should be: the failure names it.
    void unwritableDataFolderIsReported()
    {
        Installed installed;
        QTemporaryDir data;
        QVERIFY(writeFile(data.filePath(QStringLiteral("file")), "not a folder"));
        InstalledTree::Failure failure;
        // The path runs through a regular file, so making the folder fails with ENOTDIR, and the
        // failure names that file.
        QVERIFY(!InstalledTree::prepare(installed.program, data.filePath(QStringLiteral("file/tree")), &failure));
        QCOMPARE(failure.folder, data.filePath(QStringLiteral("file")));
        QCOMPARE(failure.error, ENOTDIR);
    }

    // The learner's tree on a read-only disk: a complete, owner-only one is
    // used as it is; anything that would have to change is named.
    void readOnlyDisk_data()
    {
        QTest::addColumn<QString>("layout");
        // Where the failure lies, relative to the data folder; empty: none.
        QTest::addColumn<QString>("failedFolder");
        QTest::newRow("complete and owner-only") << "complete"
                                                 << "";
        QTest::newRow("open to others") << "open"
                                        << "tree";
        QTest::newRow("a link missing") << "link missing"
                                        << "tree";
        QTest::newRow("Content missing") << "content missing"
                                         << "tree";
        // With no tree yet, the tree itself must be created, so the failure lies in the data
        // folder itself.
        QTest::newRow("no tree yet") << "none"
                                     << ".";
    }

    void readOnlyDisk()
    {
        QFETCH(QString, layout);
        QFETCH(QString, failedFolder);
        const QString unavailable = ReadOnlyMount::unavailableReason();
        // Skips the row where a read-only mount cannot be made.
        if (!unavailable.isEmpty())
            QSKIP(qPrintable(unavailable));
        Installed installed;
        QTemporaryDir data;
        const QDir dir(data.path());
        const QString tree = dir.filePath(QStringLiteral("tree"));
        if (layout != QLatin1String("none"))
            QVERIFY(InstalledTree::prepare(installed.program, tree, nullptr));
        if (layout == QLatin1String("open"))
            QVERIFY(QFile::setPermissions(tree, QFile::Permissions(0x7755)));
        if (layout == QLatin1String("link missing"))
            QVERIFY(QFile::remove(tree + QStringLiteral("/Translations")));
        if (layout == QLatin1String("content missing"))
            QVERIFY(QDir(tree + QStringLiteral("/Content")).removeRecursively());

        // The child reports 0 when prepared, 1 when the failure is the expected one.
        const QString expected = failedFolder.isEmpty() ? QString() : QDir::cleanPath(dir.filePath(failedFolder));
        const int result = ReadOnlyMount::runInside(data.path(), [&] {
            InstalledTree::Failure failure;
            if (InstalledTree::prepare(installed.program, tree, &failure))
                return 0;
            std::fprintf(stderr, "%s\n", qPrintable(failure.text()));
            // 2 marks any other failure, whether the folder named is wrong or the error is not
            // EROFS.
            return failure.folder == expected && failure.error == EROFS ? 1 : 2;
        });
        // A complete tree must be used as it is, and every other layout must fail in the expected
        // folder.
        QCOMPARE(result, failedFolder.isEmpty() ? 0 : 1);
    }
};

QTEST_GUILESS_MAIN(TestInstalledTree)
#include "tst_installedtree.moc"
