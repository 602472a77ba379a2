/*
 * Tests PrivateFiles on a temporary home folder. makeFile creates each file with a one-byte body,
 * and by default it is readable by group and others. The call under test then runs, and the test
 * checks the file's permissions or existence and the list of relative names the call returns.
 * tighten is run a second time to show it finds nothing more to change. newFilesAreOwnerOnly
 * changes the process umask and puts the old one back before it compares.
 */
#include "PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Owner read and write: the rights a tightened file must keep.
const QFileDevice::Permissions kOwner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// The usual shared mode, 0644 in octal, that makeFile gives by default.
const QFileDevice::Permissions kShared = kOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
// Every group and other right; a tightened file must have none of these.
const QFileDevice::Permissions kGroupOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                             | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// Creates any folders above the file, writes one byte and sets the permissions, returning false at
// the first step that fails. name may hold subfolders, as in Content/TemplateList/Words.xml.
bool makeFile(const QDir& home, const QString& name, QFileDevice::Permissions permissions = kShared)
{
    if (!QDir().mkpath(QFileInfo(home.filePath(name)).absolutePath()))
        return false;
    QFile file(home.filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1 && file.setPermissions(permissions);
}

} // namespace

class TestPrivateFiles : public QObject
{
    Q_OBJECT

private slots:
    void tighten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("own");
        QTest::newRow("database") << "vireda.db" << true;
        QTest::newRow("first-start copy") << "vireda.db.bak" << true;
        // A copy with a number after .bak counts as the learner's, as does a second set-aside
        // copy.
        QTest::newRow("later copy") << "vireda.db.bak3" << true;
        QTest::newRow("set aside") << "vireda.db.damaged" << true;
        QTest::newRow("set aside, second") << "vireda.db.damaged2" << true;
        QTest::newRow("write-ahead log") << "vireda.db-wal" << true;
        QTest::newRow("shared memory") << "vireda.db-shm" << true;
        // Suffixes stack: .bak, then -journal, is still one of the learner's files.
        QTest::newRow("journal of a copy") << "vireda.db.bak-journal" << true;
        QTest::newRow("recording") << "Content/maria_1.wav" << true;
        QTest::newRow("term list") << "Content/TemplateList/Words.xml" << true;
        QTest::newRow("not ours") << "notes.txt" << false;
        // vireda.dbx only begins like the database, and it is left alone.
        QTest::newRow("similar name") << "vireda.dbx" << false;
        // Files under Translations belong to the program and keep their rights.
        QTest::newRow("program file") << "Translations/x.qm" << false;
    }

    // An existing shared file of the learner's loses group and other rights;
    // the program's other files keep theirs.
    void tighten()
    {
        QFETCH(QString, name);
        QFETCH(bool, own);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QDir home(dir.path());
        QVERIFY(makeFile(home, name));
        // The home folder gets 0744; the owner's execute bit is needed to reach the files inside
        // it.
        QVERIFY(QFile::setPermissions(home.filePath(QStringLiteral(".")), kShared | QFileDevice::ExeOwner));
        // Content is opened to everyone as 0755, so the checks below can see tighten close it to
        // the owner.
        if (name.startsWith(QLatin1String("Content/")))
            QVERIFY(QFile::setPermissions(home.filePath(QStringLiteral("Content")), kShared | QFileDevice::ExeOwner
                                                                                        | QFileDevice::ExeGroup
                                                                                        | QFileDevice::ExeOther));

        const QStringList changed = PrivateFiles::tighten(home);
        const QFileDevice::Permissions now = QFileInfo(home.filePath(name)).permissions();
        if (own) {
            // No group or other bit is left while owner read and write stay: 0644 becomes 0600.
            QCOMPARE(now & kGroupOther, QFileDevice::Permissions());
            QCOMPARE(now & kOwner, kOwner);
            QVERIFY(changed.contains(name));
        } else {
            // The group and other bits stay those of 0644, read only.
            QCOMPARE(now & kGroupOther, kShared & kGroupOther);
            QVERIFY(!changed.contains(name));
        }
        if (name.startsWith(QLatin1String("Content/"))) {
            const QFileDevice::Permissions folder = QFileInfo(home.filePath(QStringLiteral("Content"))).permissions();
            QCOMPARE(folder & kGroupOther, QFileDevice::Permissions());
            // The folder keeps its owner execute bit, without which its files could not be
            // reached.
            QVERIFY(folder & QFileDevice::ExeOwner);
        }
        // A second pass finds nothing left to change.
        QVERIFY(PrivateFiles::tighten(home).isEmpty());
    }

    void newFilesAreOwnerOnly()
    {
        // The mask is set to 022 first, so a later 077 can only have come from restrictNewFiles.
        const mode_t before = ::umask(022);
        PrivateFiles::restrictNewFiles();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QDir home(dir.path());
        QVERIFY(home.mkpath(QStringLiteral("Content/TemplateList")));
        QFile file(home.filePath(QStringLiteral("vireda.db")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Putting the old mask back returns the one in force, which is the one restrictNewFiles
        // left.
        const mode_t now = ::umask(before);
        QCOMPARE(int(now), 077);
        QCOMPARE(QFileInfo(file.fileName()).permissions() & kGroupOther, QFileDevice::Permissions());
        // Folders made by mkpath under that mask also get no group or other rights.
        QCOMPARE(QFileInfo(home.filePath(QStringLiteral("Content/TemplateList"))).permissions() & kGroupOther,
                 QFileDevice::Permissions());
    }

    void staleTemporaries_data()
    {
        QTest::addColumn<QString>("name");
        // A second name of the file, made before the sweep; empty: none.
        QTest::addColumn<QString>("secondName");
        QTest::addColumn<bool>("removed");
        // Six characters after .store- mark a temporary; the four in the other-length row do not.
        QTest::newRow("recording on its way") << "Content/.store-Ab12Cd" << QString() << true;
        // Six characters after a term list's name mark one being replaced; .txt is not such a
        // suffix.
        QTest::newRow("term list being replaced") << "Content/TemplateList/Words.xml.x1Y2z3" << QString() << true;
        // Digits between .download- and .part mark a download; letters, as in
        // .download-notes.part, do not.
        QTest::newRow("download arriving") << "Content/.download-4471038577312905613.part" << QString() << true;
        // Placed as a sound: settled once the store tells whether an exercise names it.
        QTest::newRow("download placed") << "Content/.download-4471038577312905613.part"
                                         << "Content/chien.wav" << false;
        QTest::newRow("recording") << "Content/maria_20260101.wav" << QString() << false;
        QTest::newRow("term list") << "Content/TemplateList/Words.xml" << QString() << false;
        QTest::newRow("other length") << "Content/.store-Ab12" << QString() << false;
        // Only names inside Content count; the same name directly in home is kept.
        QTest::newRow("beside the folder") << ".store-Ab12Cd" << QString() << false;
        QTest::newRow("a list titled like one") << "Content/TemplateList/Words.xml.txt" << QString() << false;
        QTest::newRow("a recording titled like a download") << "Content/.download-notes.part" << QString() << false;
    }

    void staleTemporaries()
    {
        QFETCH(QString, name);
        QFETCH(QString, secondName);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QDir home(dir.path());
        QVERIFY(makeFile(home, name));
        if (!secondName.isEmpty())
            QCOMPARE(::link(QFile::encodeName(home.filePath(name)).constData(),
                            QFile::encodeName(home.filePath(secondName)).constData()),
                     0);
        // A term list that must survive every sweep, beside the candidate.
        QVERIFY(makeFile(home, QStringLiteral("Content/TemplateList/Other.xml")));
        const QStringList gone = PrivateFiles::removeStaleTemporaries(home);
        QCOMPARE(QFileInfo::exists(home.filePath(name)), !removed);
        // The returned list holds exactly the removed name, relative to home, or nothing.
        QCOMPARE(gone, removed ? QStringList{name} : QStringList());
        QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral("Content/TemplateList/Other.xml"))));
    }
};

QTEST_GUILESS_MAIN(TestPrivateFiles)
#include "tst_privatefiles.moc"
