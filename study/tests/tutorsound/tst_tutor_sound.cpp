/*
 * Drives a study form wired to the real sound plug-in by clicking its named buttons and waiting on
 * its named poll timers until all stop. The drill plays the model, records a take, plays it back
 * and runs the comparison. The data-driven test writes a broken model sound for each row, ticks
 * Loop, presses play, and checks for one info box, an unticked loop, silent audio and stopped
 * timers. A 10 ms timer meanwhile shows the event loop kept running. initTestCase builds the
 * fixture and host once, and its device flag decides whether the drill is skipped.
 */
#include "StudyFixture.h"

#include "ScreenTexts.h"
#include "TestSound.h"
#include "WavFile.h"

#include <QAbstractButton>
#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QTimer>
#include <QtMath>
#include <QtTest>

#include <memory>

namespace {

// A 440 Hz tone of 16-bit mono at 16 kHz.
QByteArray toneWav(int ms)
{
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    // At 16 kHz there are 16 samples per millisecond, so 700 ms gives 11200 samples, or 22400
    // bytes at two bytes each.
    const int count = 16 * ms;
    QByteArray samples(count * 2, '\0');
    auto* data = reinterpret_cast<qint16*>(samples.data());
    for (int i = 0; i < count; ++i)
        data[i] = qint16(8000 * qSin(2 * M_PI * 440 * i / 16000.0));
    // The header is told the sample byte count, and the samples follow it, giving a complete WAV
    // in memory.
    return WavFile::header(format, quint32(samples.size())) + samples;
}

} // namespace

// One exercise drilled with the real sound plug-in: the model, a take of the
// learner, its playback and a comparison.
class TutorSoundTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StudyFixture> mFx;
    std::unique_ptr<TestHost> mHost;
    // True only when both a default input and a default output device exist; drillOneExercise
    // skips otherwise.
    bool mDevices = false;

    // qobject_cast gives null when the fixture's audio object is not an IAudio, and the callers
    // dereference the result without a check.
    IAudio* audio() const { return qobject_cast<IAudio*>(mFx->audio()); }

private slots:
    void initTestCase()
    {
        mFx = std::make_unique<StudyFixture>(StudyFixture::RealSound);
        QVERIFY(mFx->isValid());
        QVERIFY(mFx->signIn(QStringLiteral("learner")));
        mHost = std::make_unique<TestHost>();
        mDevices = !QMediaDevices::defaultAudioInput().isNull() && !QMediaDevices::defaultAudioOutput().isNull();
    }

    void cleanupTestCase()
    {
        // Releases the host before the fixture, the reverse of the order initTestCase made them
        // in.
        mHost.reset();
        mFx.reset();
    }

    void drillOneExercise()
    {
        if (!mDevices)
            QSKIP("No PulseAudio server reachable: start one and set PULSE_SERVER (scripts/test does).");
        const QString id = mFx->addExercise(QStringLiteral("bonjour"), {{QStringLiteral("hello"), QString()}},
                                            QString(), toneWav(700));
        QVERIFY(!id.isEmpty());
        // AudioTemp.tmp is filled with a 300 ms tone; the check after recording compares it byte
        // for byte, showing the take did not overwrite it.
        mFx->appendStored(id);
        const QByteArray pending = toneWav(300);
        QVERIFY(mFx->writeFile(QStringLiteral("Content/AudioTemp.tmp"), pending));

        IForm* form = mFx->openForm(mHost.get());
        QVERIFY(form);
        QWidget* page = form->widget();
        const auto button = [page](const char* name) { return page->findChild<QAbstractButton*>(QLatin1String(name)); };
        const auto poll = [page](const char* name) { return page->findChild<QTimer*>(QLatin1String(name)); };
        // Idle means all four poll timers have stopped; each lookup assumes a timer of that name
        // exists on the page.
        const auto idle = [&] {
            return !poll("modelPlayPoll")->isActive() && !poll("studentPlayPoll")->isActive()
                   && !poll("recordPoll")->isActive() && !poll("comparePoll")->isActive();
        };

        // The model.
        QVERIFY(button("btnModelPlay")->isEnabled());
        QTest::mouseClick(button("btnModelPlay"), Qt::LeftButton);
        QVERIFY(button("btnModelStop")->isEnabled());
        // The 20 s bound leaves ample room for the 700 ms model on a slow audio server.
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 20000);
        QVERIFY(!button("btnModelStop")->isEnabled());
        QVERIFY(button("btnStudentRecord")->isEnabled());

        // A take of at least 600 ms, stopped by the learner.
        QTest::mouseClick(button("btnStudentRecord"), Qt::LeftButton);
        // Stop is pressed only once the recorder reports at least 600 ms, so the saved take is
        // long enough for the check below.
        QTRY_VERIFY_WITH_TIMEOUT(audio()->recordingLength() >= 600, 10000);
        QTest::mouseClick(button("btnStudentStop"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 20000);
        // Reads the duration from the file on disk, confirming the take was written at full length
        // and not just counted.
        QVERIFY(WavFile::durationMs(mFx->path(QStringLiteral("Content/StudentTemp.tmp"))) >= 600);
        QCOMPARE(mFx->readFile(QStringLiteral("Content/AudioTemp.tmp")), pending);
        QVERIFY(button("btnStudentPlay")->isEnabled());
        QVERIFY(button("btnPlayCompare")->isEnabled());

        // Its playback.
        QTest::mouseClick(button("btnStudentPlay"), Qt::LeftButton);
        QVERIFY(button("btnStudentStop")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 20000);
        QVERIFY(button("btnStudentPlay")->isEnabled());

        // The comparison: the model's turn, then the learner's.
        QTest::mouseClick(button("btnPlayCompare"), Qt::LeftButton);
        // The model's Stop must light first, within 5 s, and the learner's afterwards, which pins
        // down the order of the comparison.
        QTRY_VERIFY_WITH_TIMEOUT(button("btnModelStop")->isEnabled(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(button("btnStudentStop")->isEnabled(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 20000);
        QVERIFY(!audio()->isPlaying());
        QVERIFY(button("btnModelPlay")->isEnabled());
        delete page;
    }

    // A model that cannot play with Loop ticked: one message saying why, in
    // the reader's words, the loop stops, the window keeps answering.
    void unplayableModelStopsTheLoop_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("size"); // the file made this long (sparse), unless 0
        QTest::addColumn<bool>("german");
        QTest::addColumn<QString>("why");
        QAudioFormat format;
        format.setSampleRate(16000);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        // 36 bytes is an even count, a whole number of 16-bit mono samples.
        const QByteArray samples(36, '\x10');
        // The header claims 0x7FFFFFF0 data bytes; the size column grows the file to that plus the
        // header, so the lengths agree without writing the bytes.
        QTest::newRow("2 GB sparse") << "riesig" << WavFile::header(format, 0x7FFFFFF0u)
                                     << qint64(0x7FFFFFF0) + WavFile::HeaderSize << false
                                     << "The sound \"riesig.wav\" could not be played: it is larger than 32 MB.";
        QTest::newRow("empty") << "leer" << QByteArray() << qint64(0) << false
                               << "The sound \"leer.wav\" could not be played: it is not a WAV sound.";
        // Built from raw RIFF chunks, with a fmt chunk whose encoding the expected message names
        // as MS-ADPCM.
        QTest::newRow("MS-ADPCM") << "komprimiert"
                                  << TestSound::riff(TestSound::chunk("fmt ", TestSound::format(2, 1, 8000, 4, 256))
                                                     + TestSound::chunk("data", QByteArray(512, 'a')))
                                  << qint64(0) << false
                                  << "The sound \"komprimiert.wav\" could not be played: its encoding (MS-ADPCM) does "
                                     "not play.";
        QTest::newRow("header without samples") << "stumm" << WavFile::header(format, 0) << qint64(0) << false
                                                << "The sound \"stumm.wav\" could not be played: it holds no samples.";
        QTest::newRow("9 channels") << "neun" << TestSound::wav(1, 9, 16000, 16, samples) << qint64(0) << false
                                    << "The sound \"neun.wav\" could not be played: it has 9 channels, more than 8.";
        QTest::newRow("400 kHz") << "hoch" << TestSound::wav(1, 1, 400000, 16, samples) << qint64(0) << false
                                 << "The sound \"hoch.wav\" could not be played: its sample rate of 400000 Hz does "
                                    "not play.";
        // With the 400000 Hz row, this brackets the accepted rates from both sides; each message
        // quotes the rate it was given.
        QTest::newRow("999 Hz") << "tief" << TestSound::wav(1, 1, 999, 16, samples) << qint64(0) << false
                                << "The sound \"tief.wav\" could not be played: its sample rate of 999 Hz does not "
                                   "play.";
        QTest::newRow("9 channels, in German")
            << "kanal" << TestSound::wav(1, 9, 16000, 16, samples) << qint64(0) << true
            << "Der Ton \"kanal.wav\" konnte nicht abgespielt werden: Die Datei hat 9 Kanäle, mehr als 8.";
    }

    void unplayableModelStopsTheLoop()
    {
        QFETCH(QString, term);
        QFETCH(QByteArray, content);
        QFETCH(qint64, size);
        QFETCH(bool, german);
        QFETCH(QString, why);
        // Held only for the German row and alive until the row ends, so the expected German text
        // can be compared while it exists.
        std::unique_ptr<ScreenTexts::German> inGerman;
        if (german)
            inGerman = std::make_unique<ScreenTexts::German>();
        // The exercise gets a 100 ms tone, and its model file is then overwritten with the row's
        // content.
        const QString id = mFx->addExercise(term, {{QStringLiteral("x"), QString()}}, QString(), toneWav(100));
        QVERIFY(!id.isEmpty());
        const QString model = mFx->path(QStringLiteral("Content/%1.wav").arg(term));
        {
            QFile file(model);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(content), content.size());
            // Only rows with a nonzero size extend the file past what was written.
            if (size > 0)
                QVERIFY(file.resize(size));
        }
        mFx->appendStored(id);
        IForm* form = mFx->openForm(mHost.get());
        QVERIFY(form);
        QWidget* page = form->widget();
        auto* play = page->findChild<QAbstractButton*>(QStringLiteral("btnModelPlay"));
        auto* loop = page->findChild<QAbstractButton*>(QStringLiteral("btnLoopSound"));
        QVERIFY(play && loop);
        // Counting boxes first lets the check below see only the ones this row adds.
        const int boxesBefore = int(mFx->tree().boxes().size());
        loop->setChecked(true);
        int ticks = 0;
        QTimer ticker;
        // Each 10 ms timeout adds a tick; at least 10 during the 500 ms wait shows the failed play
        // did not block the event loop.
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(10);
        QTest::mouseClick(play, Qt::LeftButton);
        QTest::qWait(500);
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        const QStringList boxes = mFx->tree().boxes().mid(boxesBefore);
        // Exactly one new box, an info box holding the row's text.
        QCOMPARE(boxes, QStringList{WizardTestTree::info(why)});
        QVERIFY(!loop->isChecked());
        QVERIFY(!audio()->isPlaying());
        // recordPoll is left out here, since nothing was recorded.
        for (const char* name : {"modelPlayPoll", "studentPlayPoll", "comparePoll"})
            QVERIFY(!page->findChild<QTimer*>(QLatin1String(name))->isActive());
        delete page;
        // Removes the model file, so the sparse 2 GB file does not stay on disk.
        QFile::remove(model);
    }
};

// QTEST_MAIN supplies main, which runs every private slot of the class in order.
QTEST_MAIN(TutorSoundTest)
#include "tst_tutor_sound.moc"
