/*
 * Checks how downloaded sound files in a Content folder are cleaned up after a kill, and kept or
 * dropped during a session. layOut builds each case as real files and hard links in a fresh
 * temporary folder made by init, and filesIn lists what is left. A download lives under a hidden
 * partial name until it is placed, and placing gives the same file a second name through a hard
 * link. settle, keep and discard must remove only files that share their data with a partial name,
 * and must leave the learner's own files alone.
 */
#include "DownloadedSounds.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <unistd.h>

namespace {

// A partial name is a hidden ".download-" followed by decimal digits and ".part".
const QString kPartial = QStringLiteral(".download-7310293847561029384.part");
const QString kOtherPartial = QStringLiteral(".download-55.part");
// Each laid-out file gets its own name appended to this text, so its content can later prove it
// was not replaced.
const QByteArray kLearners("RIFF the learner's own recording");

// Makes the files of a Content folder: "name" is a file of its own,
// "name=other" a second name of the file "other" made before it.
bool layOut(const QDir& content, const QStringList& files)
{
    // The entries are handled in order, so the target of "name=other" must appear earlier in the
    // list.
    for (const QString& entry : files) {
        const QStringList parts = entry.split(QLatin1Char('='));
        const QByteArray path = QFile::encodeName(content.filePath(parts.first()));
        if (parts.size() == 2) {
            // A POSIX hard link, so both names share one file, as a placed download does.
            if (::link(QFile::encodeName(content.filePath(parts.last())).constData(), path.constData()) != 0)
                return false;
            continue;
        }
        QFile file(content.filePath(parts.first()));
        // A write of zero bytes also counts as a failure.
        if (!file.open(QIODevice::WriteOnly) || file.write(kLearners + parts.first().toUtf8()) <= 0)
            return false;
    }
    return true;
}

QStringList filesIn(const QDir& content)
{
    // Hidden and system files are listed too, so a partial file that is left behind is seen. The
    // list is sorted so it can be compared with the expected list.
    QStringList names = content.entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

} // namespace

class TestDownloadedSounds : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> mDir;
    QDir mContent;

private slots:
    // QtTest calls init before every row, so each row starts in an empty folder of its own.
    void init()
    {
        mDir = std::make_unique<QTemporaryDir>();
        QVERIFY(mDir->isValid());
        mContent = QDir(mDir->path());
    }

    void partialNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("partial");
        QTest::newRow("as the client makes it") << kPartial << true;
        QTest::newRow("short number") << kOtherPartial << true;
        // Every row below is refused: it has no digits, has letters, is not hidden, or has text
        // after ".part".
        QTest::newRow("no number") << ".download-.part" << false;
        QTest::newRow("letters") << ".download-ab12.part" << false;
        QTest::newRow("not hidden") << "download-12.part" << false;
        QTest::newRow("something after") << ".download-12.part.wav" << false;
        QTest::newRow("a sound") << "chien.wav" << false;
    }

    void partialNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, partial);
        QCOMPARE(DownloadedSounds::isPartialName(name), partial);
    }

    // After a kill: partial files go; a sound placed through one stays only
    // when a stored exercise names it; the learner's own files stay always.
    void settle_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("left");
        const QString learner = QStringLiteral("learner_1.wav");
        const QString sound = QStringLiteral("chien.wav");
        QTest::newRow("killed while the sound arrived")
            << QStringList{learner, kPartial} << QStringList() << QStringList{learner};
        // The placed sound is not named by any stored exercise, so both of its names go.
        QTest::newRow("killed after placing, before storing")
            << QStringList{learner, kPartial, sound + "=" + kPartial} << QStringList() << QStringList{learner};
        QTest::newRow("killed after storing, before keeping") << QStringList{learner, kPartial, sound + "=" + kPartial}
                                                              << QStringList{sound} << QStringList{sound, learner};
        // A sound file that was never linked to the partial belongs to the learner and stays,
        // although it has the sound's name.
        QTest::newRow("the learner's own file of the sound's name")
            << QStringList{learner, sound, kPartial} << QStringList() << QStringList{sound, learner};
        // Two names of one file without any partial name: neither is a download, so both stay and
        // nothing is looked up.
        QTest::newRow("a stored sound named twice by the learner")
            << QStringList{sound, "copy.wav=" + sound} << QStringList() << QStringList{sound, "copy.wav"};
        // Each placed sound is judged on its own: the one that is kept stays, and the other goes
        // with both partial names.
        QTest::newRow("two downloads, one stored")
            << QStringList{kPartial, sound + "=" + kPartial, kOtherPartial, "maison.wav=" + kOtherPartial}
            << QStringList{QStringLiteral("maison.wav")} << QStringList{QStringLiteral("maison.wav")};
    }

    void settle()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, left);
        QVERIFY(layOut(mContent, files));
        QStringList asked;
        // The callback records every name that settle asks about, and answers from the row's kept
        // list.
        DownloadedSounds::settle(mContent, [&](const QString& name) {
            asked << name;
            return kept.contains(name);
        });
        QCOMPARE(filesIn(mContent), left);
        // Only the placed sounds are looked up.
        for (const QString& name : std::as_const(asked))
            QVERIFY2(files.contains(name + QLatin1Char('=') + kPartial)
                         || files.contains(name + QLatin1Char('=') + kOtherPartial),
                     qPrintable(name));
        QFile learner(mContent.filePath(QStringLiteral("learner_1.wav")));
        // The learner's recording must still hold the bytes layOut wrote, which shows it was
        // neither replaced nor truncated.
        if (learner.open(QIODevice::ReadOnly))
            QCOMPARE(learner.readAll(), kLearners + "learner_1.wav");
    }

    // During a session: a stored sound is kept for good, a failed one goes,
    // a file without a partial name is never touched.
    void keepAndDiscard_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("keepFirst");
        QTest::addColumn<bool>("discarded");
        QTest::addColumn<QStringList>("left");
        const QString sound = QStringLiteral("chien.wav");
        // discard reports true when it removed the placed sound, and the partial name goes with
        // it.
        QTest::newRow("placed, failed") << QStringList{kPartial, sound + "=" + kPartial} << false << true
                                        << QStringList();
        // After keep, the sound no longer shares its data with a partial name, so discard leaves
        // it and reports false.
        QTest::newRow("placed, stored, then discarded")
            << QStringList{kPartial, sound + "=" + kPartial} << true << false << QStringList{sound};
        // Here the sound was never placed through the partial file, so discard touches nothing,
        // not even the partial file.
        QTest::newRow("the learner's own")
            << QStringList{sound, kPartial} << false << false << QStringList{kPartial, sound};
    }

    void keepAndDiscard()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, keepFirst);
        QFETCH(bool, discarded);
        QFETCH(QStringList, left);
        QVERIFY(layOut(mContent, files));
        const QString sound = QStringLiteral("chien.wav");
        if (keepFirst) {
            DownloadedSounds::keep(mContent, sound);
            // keep removes the partial name and leaves only the sound's own name.
            QCOMPARE(filesIn(mContent), QStringList{sound});
        }
        QCOMPARE(DownloadedSounds::discard(mContent, sound), discarded);
        QCOMPARE(filesIn(mContent), left);
    }
};

QTEST_GUILESS_MAIN(TestDownloadedSounds)
#include "tst_downloadedsounds.moc"
