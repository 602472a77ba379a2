/*
 * Checks the rules that decide which outside names, paths, XML text and sound files the program
 * accepts. Each rule is a data-driven slot pair, with rows added in the `_data` slot and one
 * assertion run per row in its partner. The sound rows come from a shared rule table read through
 * TestSound, so the gate, the reader and the translated reasons are checked against the same
 * cases. The WAV slot checks three things for one file: the header check, the reader on an
 * in-memory buffer, and the file check on a real temporary file.
 */
#include "ContentGate.h"
#include "TestSound.h"
#include "TestTree.h"
#include "WavReader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

class TestContentGate : public QObject
{
    Q_OBJECT

private slots:
    void plainFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        // A row expects true when the name may be used as a single file name inside the Content
        // folder, and false when it must be refused.
        QTest::newRow("recording") << QStringLiteral("learner_20261211044512.wav") << true;
        QTest::newRow("leading dot") << QStringLiteral(".learner_1.wav") << true;
        QTest::newRow("letters of any script") << QStringLiteral("Übung_日本語_🎧.wav") << true;
        QTest::newRow("spaces") << QStringLiteral("my word.wav") << true;
        // 255 ASCII letters are accepted and 256 are not, so the length limit sits between them.
        QTest::newRow("longest") << QString(255, QLatin1Char('a')) << true;
        QTest::newRow("too long") << QString(256, QLatin1Char('a')) << false;
        // Each of the 128 characters takes two bytes in UTF-8, which makes 256 bytes, so this
        // fails on byte length even though it is only 128 characters long.
        QTest::newRow("too long in UTF-8") << QString(128, QChar(0x00FC)) << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("dot") << QStringLiteral(".") << false;
        QTest::newRow("dot dot") << QStringLiteral("..") << false;
        QTest::newRow("climbs") << QStringLiteral("../../../../etc/hostname") << false;
        QTest::newRow("absolute") << QStringLiteral("/etc/hostname") << false;
        QTest::newRow("sub folder") << QStringLiteral("TemplateList/a.wav") << false;
        QTest::newRow("backslash") << QStringLiteral("..\\a.wav") << false;
        QTest::newRow("line feed") << QStringLiteral("a\nb.wav") << false;
        QTest::newRow("tab") << QStringLiteral("a\tb.wav") << false;
        QTest::newRow("NUL") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral(".wav")) << false;
        QTest::newRow("C1 control") << QString(QStringLiteral("a") + QChar(0x85) + QStringLiteral(".wav")) << false;
        QTest::newRow("DEL") << QString(QStringLiteral("a") + QChar(0x7F) + QStringLiteral(".wav")) << false;
        QTest::newRow("right-to-left override")
            << QString(QStringLiteral("evil") + QChar(0x202E) + QStringLiteral("vaw.exe")) << false;
        QTest::newRow("zero-width space")
            << QString(QStringLiteral("a") + QChar(0x200B) + QStringLiteral(".wav")) << false;
        QTest::newRow("line separator") << QString(QStringLiteral("a") + QChar(0x2028) + QStringLiteral(".wav"))
                                        << false;
        QTest::newRow("lone surrogate") << QString(QStringLiteral("a") + QChar(0xD800) + QStringLiteral(".wav"))
                                        << false;
        QTest::newRow("non-character") << QString(QStringLiteral("a") + QChar(0xFFFE) + QStringLiteral(".wav"))
                                       << false;
        // Only a leading colon is refused, as the "colon inside" row shows. A colon at the start
        // is how Qt names a path into its resources.
        QTest::newRow("Qt resource path") << QStringLiteral(":evil.wav") << false;
        QTest::newRow("colon inside") << QStringLiteral("a:b.wav") << true;
    }

    void plainFileName()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(ContentGate::isPlainFileName(name), plain);
    }

    // A name joined to a folder names a file there, never one of Qt's resources.
    void filePathIn_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        // The expected path is compared as exact text, so separators and any "./" prefix must
        // match.
        QTest::newRow("in Content") << "Content"
                                    << "a.wav"
                                    << "Content/a.wav";
        QTest::newRow("resource-like name") << "Content"
                                            << ":evil.wav"
                                            << "Content/:evil.wav";
        // An empty folder gets "./", so the result never starts with the name's own colon.
        QTest::newRow("no folder") << ""
                                   << ":evil.wav"
                                   << "./:evil.wav";
        // The folder's trailing slash is not doubled.
        QTest::newRow("folder with a slash") << "/tmp/x/"
                                             << "a.wav"
                                             << "/tmp/x/a.wav";
        // A folder that itself starts with a colon also gets "./", which keeps it from being taken
        // as a resource folder.
        QTest::newRow("resource-like folder") << ":icons"
                                              << "a.wav"
                                              << "./:icons/a.wav";
    }

    void filePathIn()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, path);
        QCOMPARE(ContentGate::filePathIn(folder, name), path);
        // Whatever the row, the joined path must never begin with a colon.
        QVERIFY(!ContentGate::filePathIn(folder, name).startsWith(QLatin1Char(':')));
    }

    // A file named ":evil.wav" is looked at itself, not as a resource.
    void resourceLikeNameIsAFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The file is created through the joined path. Comparing its size below shows that the
        // same path reaches the file on disk and not a resource.
        const QString path = ContentGate::filePathIn(dir.path(), QStringLiteral(":evil.wav"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(QByteArray("RIFF\x04\0\0\0WAVE", 12)) == 12);
        file.close();
        QVERIFY(QFileInfo(path).isFile());
        // 12 is the count written just above. A resource lookup would not report this file's size.
        QCOMPARE(QFileInfo(path).size(), 12);
    }

    // What XML 1.0 cannot hold is found, and dropping it leaves the rest as it was.
    void xmlText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::newRow("plain") << QStringLiteral("Guten Tag") << QStringLiteral("Guten Tag");
        QTest::newRow("white space") << QStringLiteral("a\tb\nc\rd") << QStringLiteral("a\tb\nc\rd");
        // The emoji is a valid surrogate pair, so it is kept. Only surrogates without a partner
        // are dropped.
        QTest::newRow("outside the first plane") << QStringLiteral("🎧 ok") << QStringLiteral("🎧 ok");
        QTest::newRow("NUL") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << QStringLiteral("ab");
        QTest::newRow("form feed and 0x1A") << QStringLiteral("a\fb\x1A"
                                                              "c")
                                            << QStringLiteral("abc");
        QTest::newRow("lone high surrogate") << QString(QStringLiteral("a") + QChar(0xD83C)) << QStringLiteral("a");
        QTest::newRow("lone low surrogate") << QString(QChar(0xDFA7) + QStringLiteral("b")) << QStringLiteral("b");
        QTest::newRow("U+FFFF") << QString(QStringLiteral("x") + QChar(0xFFFF)) << QStringLiteral("x");
    }

    void xmlText()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        // Text counts as XML text exactly when cleaning it would change nothing.
        QCOMPARE(ContentGate::isXmlText(text), text == kept);
        const QString cleaned = ContentGate::toXmlText(text);
        QCOMPARE(cleaned, kept);
        // Cleaning must always yield text that the check accepts.
        QVERIFY(ContentGate::isXmlText(cleaned));
    }

    // Only a sound that plays, within the size limit, counts as one: every case of the
    // sound rule's table, which the peer's and the client's tests read too.
    void wavFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("reason");
        QString error;
        // A non-empty error means the shared table could not be read.
        const QList<TestSound::RuleCase> cases = TestSound::ruleCases(&error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The lower bound makes a table that is read short or empty fail, instead of passing with
        // only a few rows.
        QVERIFY2(cases.size() >= 40, qPrintable(QString::number(cases.size())));
        for (const TestSound::RuleCase& c : cases)
            QTest::newRow(qPrintable(c.name)) << c.file << c.reason;
    }

    void wavFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        // An empty reason in the table means the sound plays, so the header check must accept
        // exactly those rows.
        QCOMPARE(ContentGate::isWavHeader(file), reason.isEmpty());
        QBuffer buffer(&file);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        // The reason is compared as English text, word for word.
        QCOMPARE(WavReader::read(&buffer).reason, reason);
        QTemporaryDir dir;
        QFile out(dir.filePath(QStringLiteral("a.wav")));
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(file), file.size());
        out.close();
        // The preset text shows that isWavFile overwrites the reason in every case, including the
        // accepting rows, where it must become empty.
        QString why = QStringLiteral("unset");
        QCOMPARE(ContentGate::isWavFile(out.fileName(), &why), reason.isEmpty());
        QCOMPARE(why, reason);
        // A folder is not a regular file, so it is refused with the unreadable-file reason.
        QVERIFY(!ContentGate::isWavFile(dir.path(), &why));
        QCOMPARE(why, QStringLiteral("it is not a readable file"));
        // A missing file is refused even when no reason pointer is given.
        QVERIFY(!ContentGate::isWavFile(dir.filePath(QStringLiteral("missing.wav"))));
    }

    // The network client gives the same rule's reasons in English: each is
    // shown in the learner's language as the reader's own is.
    void clientReasonInTheLearnersLanguage_data() { wavFile_data(); }

    // Translates each refusal into German in two ways: from the reader's marked source, and from
    // the English text alone. It then expects both results to be the same.
    void clientReasonInTheLearnersLanguage()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        // A playable row has no reason to translate.
        if (reason.isEmpty())
            QSKIP("it plays");
        QBuffer buffer(&file);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const WavReader::Sound sound = WavReader::read(&buffer);
        // The German catalogue is loaded from the dist tree, so a reason missing from the
        // catalogue shows up as untranslated text.
        QTranslator german;
        QVERIFY(german.load(QStringLiteral("platform-Deutsch"),
                            QDir(TestTree::distPath()).filePath(QStringLiteral("Translations/Deutsch"))));
        QCoreApplication::installTranslator(&german);
        const QString local = sound.localReason();
        const QString fromClient = WavReader::localReasonOf(reason);
        // The translator is removed before the checks, so that a failed check cannot leave it
        // installed for the following rows.
        QCoreApplication::removeTranslator(&german);
        // The translation must differ from the English, which proves the catalogue holds this
        // reason.
        QVERIFY2(local != reason, qPrintable(reason));
        QCOMPARE(fromClient, local);
        // Text that is not one of the reader's reasons is returned unchanged, even while a
        // translator is installed.
        QCOMPARE(WavReader::localReasonOf(QStringLiteral("the peer's reply is larger than 32 MB")),
                 QStringLiteral("the peer's reply is larger than 32 MB"));
    }
};

// Runs the tests under a QCoreApplication without any GUI.
QTEST_GUILESS_MAIN(TestContentGate)
#include "tst_contentgate.moc"
