#include "IAudio.h"
#include "IRecordingFailure.h"
#include "LostRecording.h"
#include "PluginLocator.h"
#include "TestTree.h"

#include <QFile>
#include <QtTest>

namespace {

QObject* plugin(bool tellsReasons)
{
    return PluginLocator::instance(TestTree::testPluginPath()
                                   + (tellsReasons ? QStringLiteral("/Managers/ZoAudio.so")
                                                   : QStringLiteral("/Managers/ZoAudioTellingNoReasons.so")));
}

} // namespace

class TestLostRecording : public QObject
{
    Q_OBJECT

    TestTree mTree{TestTree::NoPlugins};

private slots:
    void initTestCase()
    {
        QVERIFY(mTree.isValid());
        mTree.enter();
        for (bool tellsReasons : {true, false}) {
            QVERIFY(qobject_cast<IAudio*>(plugin(tellsReasons)));
            QCOMPARE(recordingFailureOf(qobject_cast<IAudio*>(plugin(tellsReasons))) != nullptr, tellsReasons);
        }
    }

    void noSoundPlugin() { QCOMPARE(LostRecording::message(nullptr, "Content", "AudioTemp.tmp"), QString()); }

    // The plug-in's own words where it tells them (a full disk; nothing
    // recorded, the earlier recording kept); from a plug-in made before
    // reasons were told, a recording whose file is not there was lost, and
    // nothing more can be said (an earlier recording left in its place
    // cannot be told from a new one: such a plug-in removes it).
    void message_data()
    {
        QTest::addColumn<bool>("tellsReasons");
        QTest::addColumn<QString>("ending"); // kept, not written, not started, too short
        QTest::addColumn<QString>("message");
        const QString lost = QStringLiteral("Your recording could not be written.");
        const QString full = QStringLiteral("Your recording could not be written.\n\nThe disk is full.");
        QTest::newRow("reasons, kept") << true << "kept" << QString();
        QTest::newRow("reasons, not written") << true << "not written" << full;
        QTest::newRow("reasons, not started")
            << true << "not started" << QStringLiteral("No microphone was found, so nothing was recorded.");
        QTest::newRow("reasons, too short")
            << true << "too short"
            << QStringLiteral("The recording was too short to hold any sound, so nothing was recorded.");
        QTest::newRow("no reasons, kept") << false << "kept" << QString();
        QTest::newRow("no reasons, not written") << false << "not written" << lost;
        QTest::newRow("no reasons, not started") << false << "not started" << lost;
        QTest::newRow("no reasons, too short") << false << "too short" << lost;
    }

    void message()
    {
        QFETCH(bool, tellsReasons);
        QFETCH(QString, ending);
        QFETCH(QString, message);
        QObject* root = plugin(tellsReasons);
        auto* audio = qobject_cast<IAudio*>(root);
        QVERIFY(audio);
        root->setProperty("failRecord", ending == QLatin1String("not started"));
        root->setProperty("failWrite", ending == QLatin1String("not written")
                                           ? QStringLiteral("Your recording could not be written.\n\nThe disk is full.")
                                           : QString());
        root->setProperty("firstSampleMs", ending == QLatin1String("too short") ? 60000 : 0);
        root->setProperty("recordMs", -1);
        QFile::remove(mTree.filePath(QStringLiteral("Content/AudioTemp.tmp")));
        audio->record(1, 16000, 30);
        QCOMPARE(audio->isRecording(), ending != QLatin1String("not started"));
        audio->stop();
        QCOMPARE(LostRecording::message(audio, "Content", "AudioTemp.tmp"), message);
    }
};

QTEST_MAIN(TestLostRecording)
#include "tst_lostrecording.moc"
