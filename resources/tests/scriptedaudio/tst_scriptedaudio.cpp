/*
 * Checks that the scripted sound plug-in keeps the timing and file behaviour the other tests
 * depend on. initTestCase builds a test tree that holds only this plug-in and enters it. Each test
 * reaches the plug-in's root object through PluginLocator, drives it through IAudio and sets its
 * switches through properties. cleanup stops anything still running and resets failRecord,
 * failWrite and the call list; tests that change recordMs or firstSampleMs restore those values
 * themselves. Waits use QTRY with wide timeouts, so a slow machine only makes a run longer.
 */
#include "IAudio.h"
#include "IRecordingFailure.h"
#include "PluginLocator.h"
#include "TestTree.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <memory>

namespace {

// The helpers look the root object up again on each use instead of caching it.
QObject* scriptedRoot()
{
    return PluginLocator::instance(QStringLiteral("plugins_dll/Managers/ZoAudio.dll"));
}

IAudio* scripted()
{
    return qobject_cast<IAudio*>(scriptedRoot());
}

// The fallback text makes a comparison fail with a readable value, rather than dereferencing null,
// when the plug-in lacks IRecordingFailure.
QString recordingFailure()
{
    auto* failure = qobject_cast<IRecordingFailure*>(scriptedRoot());
    return failure ? failure->recordingFailure() : QStringLiteral("(no IRecordingFailure)");
}

} // namespace

// The tabs' tests rely on this double's timing and files; it must behave as promised.
class TestScriptedAudio : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestTree> mTree;

private slots:
    void initTestCase()
    {
        // The tree starts without plug-ins, so only the scripted build added below can be found.
        mTree = std::make_unique<TestTree>(TestTree::NoPlugins);
        QVERIFY(mTree->isValid());
        QVERIFY(mTree->addPlugin(QStringLiteral("Managers/ZoAudio.so"), QStringLiteral("Managers")));
        mTree->enter();
        QVERIFY2(scripted(), "scripted ZoAudio missing");
        // The playMs property shows that the loaded object is the scripted double and not a real
        // plug-in.
        QVERIFY(scriptedRoot()->property("playMs").isValid());
    }

    void cleanup()
    {
        // Stopping comes first, so a take left running by a failed test ends before its switches
        // are reset. Clearing the calls afterwards also drops this "stop" entry.
        scripted()->stop();
        scriptedRoot()->setProperty("failRecord", false);
        scriptedRoot()->setProperty("failWrite", QString());
        scriptedRoot()->setProperty("calls", QStringList());
    }

    void playLastsAsScripted_data()
    {
        QTest::addColumn<int>("playMs");
        QTest::newRow("short") << 100;
        QTest::newRow("longer") << 400;
    }

    void playLastsAsScripted()
    {
        QFETCH(int, playMs);
        // play starts only for an existing file, so a one-byte placeholder is enough; its content
        // is never read.
        QFile file(mTree->filePath(QStringLiteral("Content/x.wav")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        scriptedRoot()->setProperty("playMs", playMs);
        QElapsedTimer clock;
        clock.start();
        scripted()->play(QStringLiteral("Content"), QStringLiteral("x.wav"));
        QVERIFY(scripted()->isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(!scripted()->isPlaying(), playMs + 3000);
        // Allows 5 ms of timer rounding, so with playMs 100 playback must last at least 95 ms.
        QVERIFY(clock.elapsed() >= playMs - 5);
        // The list holds only this call because cleanup cleared it before this test.
        QCOMPARE(scriptedRoot()->property("calls").toStringList(), QStringList{"play Content/x.wav"});
    }

    void playOfMissingFileDoesNotStart()
    {
        scripted()->play(QStringLiteral("Content"), QStringLiteral("none.wav"));
        QVERIFY(!scripted()->isPlaying());
    }

    void recordWritesARecordingOfItsLength()
    {
        scriptedRoot()->setProperty("recordMs", 300);
        scripted()->record(1, 16000, 30);
        QVERIFY(scripted()->isRecording());
        QTRY_VERIFY_WITH_TIMEOUT(!scripted()->isRecording(), 3000);
        QVERIFY(scripted()->fileExists(QStringLiteral("Content"), QStringLiteral("AudioTemp.tmp")));
        // A 300 ms take yields a WAV whose length, read back, is at least 295 ms, which leaves
        // room for rounding.
        QVERIFY(scripted()->recordingLength() >= 295);
        QString result[2];
        const QString source[2] = {QStringLiteral("Content"), QStringLiteral("AudioTemp.tmp")};
        // Only the directory is compared, because the stored name depends on the counter and on
        // files left by earlier tests.
        scripted()->storeRecording(result, source, QStringLiteral("dora"));
        QCOMPARE(result[0], QStringLiteral("Content"));
        QVERIFY(scripted()->fileExists(result[0], result[1]));
    }

    void recordIntoWritesItsOwnFile()
    {
        // The existing AudioTemp.tmp must survive a recordInto that targets another name.
        QFile authored(mTree->filePath(QStringLiteral("Content/AudioTemp.tmp")));
        QVERIFY(authored.open(QIODevice::WriteOnly));
        authored.write("authored");
        authored.close();
        scriptedRoot()->setProperty("recordMs", 200);
        scripted()->recordInto(QStringLiteral("StudentTemp.tmp"), 1, 16000, 30);
        QVERIFY(scripted()->isRecording());
        QTRY_VERIFY_WITH_TIMEOUT(!scripted()->isRecording(), 3000);
        QVERIFY(scripted()->fileExists(QStringLiteral("Content"), QStringLiteral("StudentTemp.tmp")));
        QVERIFY(authored.open(QIODevice::ReadOnly));
        QCOMPARE(authored.readAll(), QByteArray("authored"));
        QCOMPARE(scriptedRoot()->property("calls").toStringList(),
                 QStringList{"recordInto StudentTemp.tmp 1 16000 30"});
    }

    void recordIntoRefusesPaths()
    {
        // ".." makes the name a path, so it is refused; the check confirms nothing landed at the
        // tree root, one level above "Content".
        scripted()->recordInto(QStringLiteral("../StudentTemp.tmp"), 1, 16000, 30);
        QVERIFY(!scripted()->isRecording());
        QVERIFY(!QFile::exists(mTree->filePath(QStringLiteral("StudentTemp.tmp"))));
    }

    // As the real plug-in without a microphone, or with a take too short to
    // hold a sample: nothing new, the earlier recording as it was, and why.
    void recordingNothingKeepsTheEarlierRecording_data()
    {
        QTest::addColumn<bool>("failRecord");
        QTest::addColumn<int>("firstSampleMs");
        QTest::addColumn<QString>("failure");
        QTest::newRow("no microphone") << true << 0 << "No microphone was found, so nothing was recorded.";
        // 400 ms is longer than the roughly 20 ms take, so it is too short.
        QTest::newRow("too short") << false << 400
                                   << "The recording was too short to hold any sound, so nothing was recorded.";
        // Elapsed time is never below 1 ms, so 1 always passes and the take is written.
        QTest::newRow("long enough") << false << 1 << "";
    }

    void recordingNothingKeepsTheEarlierRecording()
    {
        QFETCH(bool, failRecord);
        QFETCH(int, firstSampleMs);
        QFETCH(QString, failure);
        QFile earlier(mTree->filePath(QStringLiteral("Content/AudioTemp.tmp")));
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier") == 7);
        earlier.close();
        scriptedRoot()->setProperty("failRecord", failRecord);
        scriptedRoot()->setProperty("firstSampleMs", firstSampleMs);
        // With recordMs -1, only stop() ends the take after about 20 ms.
        scriptedRoot()->setProperty("recordMs", -1);
        scripted()->record(1, 16000, 30);
        QCOMPARE(scripted()->isRecording(), !failRecord);
        QTest::qWait(20);
        scripted()->stop();
        // Defaults are restored right after stop(), before any check can fail, so later tests get
        // the usual timing.
        scriptedRoot()->setProperty("firstSampleMs", 0);
        scriptedRoot()->setProperty("recordMs", 500);
        QVERIFY(!scripted()->isRecording());
        QCOMPARE(recordingFailure(), failure);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        const QByteArray now = earlier.readAll();
        earlier.close();
        // A successful take replaces the earlier file with a WAV, which starts with "RIFF".
        if (failure.isEmpty())
            QVERIFY(now.startsWith("RIFF"));
        else
            QCOMPARE(now, QByteArray("earlier"));
    }

    // As a full disk does: the recording ends without its file, leaves the
    // earlier one as it was and says why, until the next recording starts.
    void failingWriteKeepsTheEarlierRecording()
    {
        QFile earlier(mTree->filePath(QStringLiteral("Content/AudioTemp.tmp")));
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier") == 7);
        earlier.close();
        scriptedRoot()->setProperty("failWrite", QStringLiteral("no room"));
        scriptedRoot()->setProperty("recordMs", -1);
        scripted()->record(1, 16000, 30);
        QVERIFY(scripted()->isRecording());
        // The failure text appears only when the take ends, not when it starts.
        QCOMPARE(recordingFailure(), QString());
        scripted()->stop();
        QVERIFY(!scripted()->isRecording());
        QCOMPARE(recordingFailure(), QStringLiteral("no room"));
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier"));
        earlier.close();
        scriptedRoot()->setProperty("failWrite", QString());
        // The next record clears the failure at once; stop() then writes a WAV over the earlier
        // file because failWrite is empty.
        scripted()->record(1, 16000, 30);
        QCOMPARE(recordingFailure(), QString());
        scripted()->stop();
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QVERIFY(earlier.readAll().startsWith("RIFF"));
        // cleanup does not reset recordMs, so the default is restored here.
        scriptedRoot()->setProperty("recordMs", 500);
    }
};

QTEST_MAIN(TestScriptedAudio)
#include "tst_scriptedaudio.moc"
