/*
 * Tests the audio plugin that PluginLocator loads, together with ContentGate, WavStream and
 * WavFile, against real files in a TestTree working directory. Helpers in the anonymous namespace
 * build WAV files in memory, read canonical headers back and compare byte contents. Each test slot
 * drives IAudio (record, recordInto, play, stop, storeRecording, the file calls and the volumes)
 * and then checks the files left in Content and what the plugin reports. Slots that need sound
 * hardware skip through NEED_DEVICES when initTestCase found no default input or output, and
 * cleanup waits until nothing plays or records, so each slot starts idle. Some cases run helper
 * programs as child processes, under a private PulseAudio server, a lowered file size limit or a
 * FullDisk, to reach failures that cannot be caused inside this process.
 */
#include "ContentGate.h"
#include "FullDisk.h"
#include "IAudio.h"
#include "IRecordingFailure.h"
#include "PluginLocator.h"
#include "SettingsStore.h"
#include "TestSound.h"
#include "TestTree.h"
#include "WavFile.h"
#include "WavStream.h"

#include <QAudioDevice>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QMediaDevices>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <limits>
#include <memory>

#include <sys/resource.h>

namespace {

// Looks the plugin up through PluginLocator on every call. initTestCase fails the whole run when
// this yields null, so later slots can call through it without checking.
IAudio* audio()
{
    return PluginLocator::load<IAudio>(QStringLiteral("plugins_dll/Managers/ZoAudio.dll"));
}

// Gives the text of the last recording failure through the plugin's IRecordingFailure side. When
// recordingFailureOf yields null, a marker string comes back instead, so a QCOMPARE fails with a
// readable value rather than dereferencing null.
QString recordingFailure()
{
    IRecordingFailure* failure = recordingFailureOf(audio());
    return failure ? failure->recordingFailure() : QStringLiteral("(no IRecordingFailure)");
}

// Fields read from a canonical WAV header. ok is set only when both size fields agree with the
// file's real length.
struct WavInfo
{
    bool ok = false;
    int format = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    qint64 dataBytes = 0;
    // Divides the data bytes by the bytes per second, in milliseconds. For example, 32000 bytes of
    // 16 kHz mono 16-bit give 32000*1000/(16000*1*16/8) = 1000 ms. The result is 0 when the header
    // did not check out.
    qint64 durationMs() const { return ok ? dataBytes * 1000 / (qint64(rate) * channels * bits / 8) : 0; }
};

// A recording stopped by its caller holds about what was recorded: at least
// the time waited (less what the device takes to start), at most the time the
// recording ran (a busy machine waits longer than it asked to).
bool heldAsLongAsItRan(qint64 durationMs, qint64 waitedMs, qint64 ranMs)
{
    // Allows 200 ms below for device start-up and 100 ms above for rounding. For example, waited
    // 1000 and ran 1150 let any duration from 800 to 1250 pass.
    return durationMs >= waitedMs - 200 && durationMs <= ranMs + 100;
}

// Reads a canonical 44-byte-header WAV file.
WavInfo inspect(const QString& path)
{
    // Stays ok=false on every early return, so callers only need to test ok.
    WavInfo info;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return info;
    const QByteArray b = file.readAll();
    // Accepts only the layout with "fmt " directly after WAVE and "data" at offset 36. Any other
    // chunk order, or a file shorter than the header, leaves ok false.
    if (b.size() < 44 || !b.startsWith("RIFF") || b.mid(8, 8) != "WAVEfmt " || b.mid(36, 4) != "data")
        return info;
    const char* d = b.constData();
    // Offsets 20 to 34 hold the fields of a 16-byte PCM fmt chunk: format tag, channels, rate, and
    // bits per sample at 34. Byte rate and block align, at 28 and 32, are not read.
    info.format = qFromLittleEndian<quint16>(d + 20);
    info.channels = qFromLittleEndian<quint16>(d + 22);
    info.rate = int(qFromLittleEndian<quint32>(d + 24));
    info.bits = qFromLittleEndian<quint16>(d + 34);
    info.dataBytes = qFromLittleEndian<quint32>(d + 40);
    // A file counts as complete only if the data size equals the bytes after the header and the
    // RIFF size equals the file length less 8. A header whose sizes were never finalised fails
    // here, which is how the tests tell a finished recording from a partial one.
    info.ok = info.dataBytes == b.size() - 44 && qFromLittleEndian<quint32>(d + 4) == quint32(b.size() - 8);
    return info;
}

// A tone as a WAV file: format 1 (integer) or 3 (float).
QByteArray toneWav(int ms, int rate, int channels, int bits, int format = 1)
{
    // Uses integer arithmetic: 100 ms at 16000 Hz gives 1600 frames. 0 ms gives a header with no
    // samples, used for the empty-file row.
    const int frames = rate * ms / 1000;
    QByteArray data;
    for (int i = 0; i < frames; ++i) {
        // A 440 Hz sine at 0.3 of full scale, with the same value written to every channel of a
        // frame.
        const double v = 0.3 * std::sin(2 * M_PI * 440.0 * i / rate);
        for (int c = 0; c < channels; ++c) {
            char s[4];
            // Format 3 always writes 4-byte floats, whatever bits says. Other format tags choose
            // the width from bits, and any bits other than 8 or 16 get 32-bit integers. So format
            // 2 with 16 bits carries plain 16-bit samples.
            if (format == 3) {
                qToLittleEndian<float>(float(v), s);
                data.append(s, 4);
            } else if (bits == 8) {
                // 8-bit WAV samples are unsigned and centred on 128, so 0.3 becomes 128 + 38.
                data.append(char(quint8(128 + v * 127)));
            } else if (bits == 16) {
                qToLittleEndian<qint16>(qint16(v * 32767), s);
                data.append(s, 2);
            } else {
                qToLittleEndian<qint32>(qint32(v * 2147483647.0), s);
                data.append(s, 4);
            }
        }
    }
    // Builds the 44-byte header field by field, reusing the 4-byte scratch buffer n for 2- and
    // 4-byte fields alike.
    QByteArray out("RIFF");
    char n[4];
    // The RIFF size counts everything after its own field: the 36 header bytes that follow it plus
    // the samples.
    qToLittleEndian<quint32>(quint32(36 + data.size()), n);
    out.append(n, 4).append("WAVEfmt ");
    // An fmt chunk length of 16 is the plain layout with no extension bytes, which keeps data at
    // offset 36 as inspect expects.
    qToLittleEndian<quint32>(16, n);
    out.append(n, 4);
    qToLittleEndian<quint16>(quint16(format), n);
    out.append(n, 2);
    qToLittleEndian<quint16>(quint16(channels), n);
    out.append(n, 2);
    qToLittleEndian<quint32>(quint32(rate), n);
    out.append(n, 4);
    // Byte rate and block align are derived from the other fields, so the header is internally
    // consistent for every format tag passed in.
    qToLittleEndian<quint32>(quint32(rate * channels * bits / 8), n);
    out.append(n, 4);
    qToLittleEndian<quint16>(quint16(channels * bits / 8), n);
    out.append(n, 2);
    qToLittleEndian<quint16>(quint16(bits), n);
    out.append(n, 2);
    out.append("data");
    qToLittleEndian<quint32>(quint32(data.size()), n);
    out.append(n, 4);
    return out + data;
}

// Little-endian samples of one kind.
template <typename T>
QByteArray samplesOf(std::initializer_list<T> values)
{
    QByteArray out;
    for (const T v : values) {
        char b[sizeof(T)];
        qToLittleEndian<T>(v, b);
        out.append(b, int(sizeof(T)));
    }
    return out;
}

// Packs each value into three little-endian bytes, keeping only the low 24 bits. For example, -1
// becomes FF FF FF and 0x123456 becomes 56 34 12.
QByteArray samples24(std::initializer_list<qint32> values)
{
    QByteArray out;
    for (const qint32 v : values)
        out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)).append(char((v >> 16) & 0xFF));
    return out;
}

// Creates any missing parent folders first. Returns true only when the file opened and every byte
// was written.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A missing or unreadable file reads as empty, so a comparison against expected bytes fails
// instead of aborting the slot.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// QSKIP leaves only the function it stands in, so this is a macro.
#define NEED_DEVICES()                                                                                                 \
    do {                                                                                                               \
        if (!mDevices)                                                                                                 \
            QSKIP("No PulseAudio server reachable: start one and set PULSE_SERVER (scripts/test does).");              \
    } while (false)

// Every slot shares one TestTree and the plugin returned by audio(). Files written by one slot can
// still be there in the next, which is why most slots seed the files they check.
class TestZoAudio : public QObject
{
    Q_OBJECT

private:
    // Created in initTestCase and held for the whole run, so the Content folder and the temp()
    // recording persist across slots.
    std::unique_ptr<TestTree> mTree;
    // True only when both a default audio input and a default audio output existed at start-up.
    bool mDevices = false;

    // Path, inside the tree, of the recording that record() writes. Most slots seed it or read it
    // back.
    QString temp() const { return mTree->filePath(QStringLiteral("Content/AudioTemp.tmp")); }

private slots:
    void initTestCase()
    {
        SettingsStore::configure();
        // The tree is created and entered before audio() is first used. The plugin's directory and
        // file names resolve against it, as filesExistAndGo's working-directory row shows.
        mTree = std::make_unique<TestTree>();
        QVERIFY(mTree->isValid());
        mTree->enter();
        // Fails the run here if the plugin cannot be loaded, so no slot has to guard against a
        // null audio().
        QVERIFY2(audio(), "ZoAudio missing or not an IAudio");
        // Both devices are required. Slots that only read or write files run without them, and
        // NEED_DEVICES skips the rest.
        mDevices = !QMediaDevices::defaultAudioInput().isNull() && !QMediaDevices::defaultAudioOutput().isNull();
        if (!mDevices)
            qWarning("no audio devices (PULSE_SERVER=%s): sound tests are skipped",
                     qPrintable(qEnvironmentVariable("PULSE_SERVER")));
    }

    // Runs after every slot, including failed and skipped ones. It waits until neither playing nor
    // recording is reported, so a take left running cannot leak into the next slot.
    void cleanup()
    {
        audio()->stop();
        QTRY_VERIFY(!audio()->isPlaying() && !audio()->isRecording());
    }

    void recordingStopsByItselfAtTheLimit()
    {
        NEED_DEVICES();
        // Arguments as used throughout: channels, sample rate and a limit in seconds. A one-second
        // limit lets the recording end without stop().
        audio()->record(1, 16000, 1);
        QVERIFY(audio()->isRecording());
        // Waits up to 5 s for the limit to end the take.
        QTRY_VERIFY_WITH_TIMEOUT(!audio()->isRecording(), 5000);
        const WavInfo info = inspect(temp());
        QVERIFY2(info.ok, "no complete WAV file");
        QCOMPARE(info.format, 1);
        QCOMPARE(info.channels, 1);
        QCOMPARE(info.rate, 16000);
        QCOMPARE(info.bits, 16);
        // The finished file must hold the one-second limit within 200 ms.
        QVERIFY2(qAbs(info.durationMs() - 1000) <= 200, qPrintable(QString::number(info.durationMs())));
        // recordingLength() reports the same duration in milliseconds, within 1 ms of rounding.
        QVERIFY(qAbs(audio()->recordingLength() - info.durationMs()) <= 1);
    }

    void recordingOfOneSecond()
    {
        NEED_DEVICES();
        // Removed first, so the file checked afterwards can only come from this take.
        QFile::remove(temp());
        QElapsedTimer running;
        running.start();
        // A 30-second limit, so only stop() ends this take.
        audio()->record(1, 16000, 30);
        QVERIFY(audio()->isRecording());
        // Written under another name until it is complete.
        QVERIFY(!QFile::exists(temp()));
        QTest::qWait(1000);
        audio()->stop();
        // Measured after stop(), so heldAsLongAsItRan gets the real upper bound including any
        // delay in stopping.
        const qint64 ranMs = running.elapsed();
        QVERIFY(!audio()->isRecording());
        const WavInfo info = inspect(temp());
        QVERIFY2(info.ok, "no complete WAV file");
        QCOMPARE(info.channels, 1);
        QCOMPARE(info.rate, 16000);
        QCOMPARE(info.bits, 16);
        QVERIFY2(heldAsLongAsItRan(info.durationMs(), 1000, ranMs), qPrintable(QString::number(info.durationMs())));
        // fileExists sees the recording under its directory and file name.
        QVERIFY(audio()->fileExists(QStringLiteral("Content"), QStringLiteral("AudioTemp.tmp")));
    }

    // The learner's recording goes to its own file; the author's stays as it was.
    void recordIntoLeavesTheCurrentRecording()
    {
        NEED_DEVICES();
        // The 300 ms and 200 ms tones differ, so each file is recognisable and recordingLength can
        // show which one it describes.
        const QByteArray authored = toneWav(300, 16000, 1, 16);
        QVERIFY(writeFile(temp(), authored));
        const QString own = mTree->filePath(QStringLiteral("Content/StudentTemp.tmp"));
        const QByteArray earlier = toneWav(200, 16000, 1, 16);
        QVERIFY(writeFile(own, earlier));
        QElapsedTimer running;
        running.start();
        // recordInto takes a bare file name inside Content. The other arguments are the same as
        // record().
        audio()->recordInto(QStringLiteral("StudentTemp.tmp"), 1, 16000, 30);
        QVERIFY(audio()->isRecording());
        // Starting the take does not touch the target yet; its earlier content stays until the new
        // take is complete.
        QCOMPARE(readFile(own), earlier);
        QTest::qWait(500);
        audio()->stop();
        const qint64 ranMs = running.elapsed();
        QVERIFY(!audio()->isRecording());
        const WavInfo info = inspect(own);
        QVERIFY2(info.ok, "no complete WAV file");
        QCOMPARE(info.channels, 1);
        QCOMPARE(info.rate, 16000);
        QCOMPARE(info.bits, 16);
        QVERIFY2(heldAsLongAsItRan(info.durationMs(), 500, ranMs), qPrintable(QString::number(info.durationMs())));
        // The recording in AudioTemp.tmp is left byte for byte unchanged.
        QCOMPARE(readFile(temp()), authored);
        // recordingLength still describes AudioTemp.tmp's 300 ms tone, not the 500 ms take just
        // made into the other file.
        QCOMPARE(audio()->recordingLength(), 300);
    }

    // A recording whose file cannot grow (here the process's file size
    // limit; the disk filling is tried with the editor): it ends at once,
    // leaves no file of its own, keeps the earlier recording as it was, and
    // says why in the system's words; the next one is kept and says nothing.
    void recordingThatCannotBeWritten()
    {
        NEED_DEVICES();
        const QByteArray earlier = toneWav(200, 16000, 1, 16);
        QVERIFY(writeFile(temp(), earlier));
        rlimit old{};
        // The old limit is saved so it can be restored whatever happens below.
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        // Ignoring SIGXFSZ keeps the test process alive when a write passes the limit; the write
        // then fails with EFBIG instead.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // The recording starts before the limit is lowered, so opening its file succeeds and the
        // failure comes from a later write.
        audio()->record(1, 16000, 30);
        QVERIFY(audio()->isRecording());
        rlimit small = old;
        // 8 KiB is about a quarter second of 16 kHz mono 16-bit audio (32000 bytes per second),
        // well under the 30-second limit.
        small.rlim_cur = 8 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        // qWaitFor is used instead of QTRY so the limit and the signal handler are restored before
        // any check can leave the slot early.
        const bool ended = QTest::qWaitFor([] { return !audio()->isRecording(); }, 10000);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(ended);
        // The message embeds the system's own text for EFBIG, so the expected string is built from
        // strerror in the current locale.
        QCOMPARE(recordingFailure(), QStringLiteral("Your recording could not be written.\n\nThe system reports: %1.")
                                         .arg(QString::fromLocal8Bit(strerror(EFBIG))));
        QCOMPARE(readFile(temp()), earlier);
        // Only the earlier file matches the pattern, hidden files included, so no partial take
        // remains beside it.
        QCOMPARE(QDir(mTree->filePath(QStringLiteral("Content")))
                     .entryList({QStringLiteral("*AudioTemp*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("AudioTemp.tmp")});
        // recordingLength still reports the earlier 200 ms recording.
        QCOMPARE(audio()->recordingLength(), 200);

        // The next take, with no limit in force, clears the failure text both at its start and
        // after it completes.
        audio()->record(1, 16000, 1);
        QCOMPARE(recordingFailure(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!audio()->isRecording(), 5000);
        QCOMPARE(recordingFailure(), QString());
        const WavInfo info = inspect(temp());
        QVERIFY(info.ok);
        // More than half of the one-second limit got written, so this take really recorded.
        QVERIFY2(info.durationMs() > 500, qPrintable(QString::number(info.durationMs())));
    }

    // A take that leaves nothing new: no microphone is found (no sound server
    // answers), or the microphone gives no sound before the take ends (a
    // source fed by a pipe nobody writes to). The earlier recording stays as
    // it was, and the learner is told why in their language.
    void nothingRecordedKeepsTheEarlierRecording_data()
    {
        // Each row either starts a private sound server or leaves the socket path with nothing
        // listening.
        QTest::addColumn<bool>("microphone");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("told");
        const QString noMicrophone = QStringLiteral(
            "No microphone was found, so nothing was recorded. Please connect a microphone, then record again.");
        const QString keinMikrofon = QStringLiteral("Es wurde kein Mikrofon gefunden, daher wurde nichts aufgenommen. "
                                                    "Bitte schließen Sie ein Mikrofon an und nehmen Sie dann erneut "
                                                    "auf.");
        const QString tooShort = QStringLiteral("The recording was too short to hold any sound, so nothing was "
                                                "recorded. Please record again and stop a little later.");
        const QString zuKurz = QStringLiteral("Die Aufnahme war zu kurz, um Ton zu enthalten, daher wurde nichts "
                                              "aufgenommen. Bitte nehmen Sie erneut auf und beenden Sie die Aufnahme "
                                              "etwas später.");
        // An empty language passes no language arguments to the helper, which then reports in
        // English.
        QTest::newRow("no microphone, English") << false << QString() << noMicrophone;
        QTest::newRow("no microphone, German") << false << "Deutsch" << keinMikrofon;
        QTest::newRow("no sound yet, English") << true << QString() << tooShort;
        QTest::newRow("no sound yet, German") << true << "Deutsch" << zuKurz;
    }

    void nothingRecordedKeepsTheEarlierRecording()
    {
        QFETCH(bool, microphone);
        QFETCH(QString, language);
        QFETCH(QString, told);
        // Each row gets a fresh directory for its socket and pipe. Without a microphone nothing
        // listens there, so the take finds no sound server.
        QTemporaryDir serverDir;
        QVERIFY(serverDir.isValid());
        const QString socket = serverDir.filePath(QStringLiteral("sound.sock"));
        QProcess server;
        // Kills and reaps the server on every way out of the slot, including QVERIFY failures and
        // QSKIP.
        const auto endServer = qScopeGuard([&server] {
            server.kill();
            server.waitForFinished();
        });
        if (microphone) {
            const QString pulse = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
            if (pulse.isEmpty())
                QSKIP("no PulseAudio on this machine");
            server.setStandardOutputFile(QProcess::nullDevice());
            server.setStandardErrorFile(QProcess::nullDevice());
            // Runs the server in the foreground without shared memory or a pid file, skips the
            // default configuration (-n), and loads only a pipe-fed source and a unix socket.
            // Nothing writes to the pipe, so the microphone exists but never delivers sound.
            server.start(pulse,
                         {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                          QStringLiteral("--disable-shm=1"), QStringLiteral("--use-pid-file=no"),
                          QStringLiteral("--system=false"), QStringLiteral("-L"),
                          QStringLiteral("module-pipe-source file=%1 source_name=silent")
                              .arg(serverDir.filePath(QStringLiteral("microphone"))),
                          QStringLiteral("-L"),
                          QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket)});
            QVERIFY(server.waitForStarted());
            // Ready once it takes a connection.
            const auto accepts = [&socket] {
                QLocalSocket probe;
                probe.connectToServer(socket);
                return probe.waitForConnected(200);
            };
            QTRY_VERIFY_WITH_TIMEOUT(accepts(), 10000);
        }
        const QByteArray earlier = toneWav(200, 16000, 1, 16);
        QVERIFY(writeFile(temp(), earlier));
        QProcess take;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the child at the private socket. With no server started, the path names nothing
        // and the connection fails.
        env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socket);
        take.setProcessEnvironment(env);
        // The helper gets the tree and a take length of 300, plus, when a language is given, its
        // name and the translations folder for it.
        QStringList arguments{mTree->path(), QStringLiteral("300")};
        if (!language.isEmpty())
            arguments << language << QDir(TestTree::distPath()).filePath(QStringLiteral("Translations/") + language);
        take.start(QStringLiteral(RECORD_ONCE_PROGRAM), arguments);
        QVERIFY(take.waitForFinished(30000));
        QCOMPARE(take.exitStatus(), QProcess::NormalExit);
        QCOMPARE(take.exitCode(), 0);
        // The child's standard output must be exactly the message the learner is shown, in the
        // row's language.
        QCOMPARE(QString::fromUtf8(take.readAllStandardOutput()), told);
        // The earlier recording survives a take that produced nothing.
        QCOMPARE(readFile(temp()), earlier);
    }

    // Names that would leave "Content" record nothing and touch no file.
    void recordIntoRefusesPaths_data()
    {
        QTest::addColumn<QString>("name");
        // Each name either is empty, climbs out of Content, enters a subfolder, is absolute, or
        // uses a backslash.
        QTest::newRow("empty") << QString();
        QTest::newRow("parent") << QStringLiteral("..");
        QTest::newRow("up and out") << QStringLiteral("../vireda.db");
        QTest::newRow("sub folder") << QStringLiteral("TemplateList/x.tmp");
        QTest::newRow("absolute") << QStringLiteral("/tmp/x.tmp");
        QTest::newRow("backslash") << QStringLiteral("..\\x.tmp");
    }

    void recordIntoRefusesPaths()
    {
        QFETCH(QString, name);
        const QByteArray authored = toneWav(300, 16000, 1, 16);
        QVERIFY(writeFile(temp(), authored));
        // A file one level above Content, the target of the "up and out" row, seeded so any write
        // to it would show.
        const QString outside = mTree->filePath(QStringLiteral("vireda.db"));
        QVERIFY(writeFile(outside, "db"));
        audio()->recordInto(name, 1, 16000, 30);
        // A refused name never starts recording, so cleanup has nothing to wait for.
        QVERIFY(!audio()->isRecording());
        QCOMPARE(readFile(outside), QByteArray("db"));
        QCOMPARE(readFile(temp()), authored);
    }

    // A stale recording must never pass for a new one: one that cannot start
    // removes it at once, one that runs replaces it once it is complete.
    void recordReplacesTheEarlierRecording_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("starts");
        QTest::newRow("normal") << 1 << 16000 << 30 << true;
        // Rows that must fail to start: zero channels, a zero-second limit, or a rate no device
        // takes.
        QTest::newRow("no channels") << 0 << 16000 << 30 << false;
        QTest::newRow("no time") << 1 << 16000 << 0 << false;
        QTest::newRow("impossible rate") << 1 << 5 << 30 << false;
    }

    void recordReplacesTheEarlierRecording()
    {
        QFETCH(int, channels);
        QFETCH(int, rate);
        QFETCH(int, seconds);
        QFETCH(bool, starts);
        // Only the row that starts needs devices. The failing rows run on any machine.
        if (starts)
            NEED_DEVICES();
        const QByteArray earlier = toneWav(200, 16000, 1, 16);
        QVERIFY(writeFile(temp(), earlier));
        audio()->record(channels, rate, seconds);
        QCOMPARE(audio()->isRecording(), starts);
        // A failed start deletes the old recording at once. A running take leaves it in place
        // until the new one is complete.
        QCOMPARE(QFile::exists(temp()), starts);
        if (starts) {
            // Waits until the take has some length, then shows the old file is still untouched.
            QTRY_VERIFY(audio()->recordingLength() > 0);
            QCOMPARE(readFile(temp()), earlier);
        } else {
            QCOMPARE(audio()->recordingLength(), 0);
        }
        // stop() completes the new file before returning, so it is checked straight away.
        audio()->stop();
        if (starts) {
            QVERIFY(inspect(temp()).ok);
            QVERIFY(readFile(temp()) != earlier);
        } else {
            // A short wait, so a late removal or write would be seen before the check.
            QTest::qWait(100);
            QVERIFY(!QFile::exists(temp()));
        }
    }

    void playbackEndsByItself_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("format");
        // Formats that toneWav can write and the player must take: several rates, stereo, 8-bit
        // and float.
        QTest::newRow("16 kHz mono, as recorded") << 16000 << 1 << 16 << 1;
        QTest::newRow("44.1 kHz stereo") << 44100 << 2 << 16 << 1;
        QTest::newRow("8 bit") << 8000 << 1 << 8 << 1;
        QTest::newRow("32 bit float") << 22050 << 1 << 32 << 3;
    }

    void playbackEndsByItself()
    {
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, bits);
        QFETCH(int, format);
        NEED_DEVICES();
        // A 400 ms tone in the row's rate, channels, width and format.
        QVERIFY(
            writeFile(mTree->filePath(QStringLiteral("Content/tone.wav")), toneWav(400, rate, channels, bits, format)));
        QElapsedTimer clock;
        clock.start();
        // play() takes a directory and a file name, the same pair used by fileExists and
        // removeFile.
        audio()->play(QStringLiteral("Content"), QStringLiteral("tone.wav"));
        QVERIFY(audio()->isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(!audio()->isPlaying(), 5000);
        // It played rather than gave up at once.
        QVERIFY2(clock.elapsed() >= 250, qPrintable(QString::number(clock.elapsed())));
    }

    void playbackOfTheRecording()
    {
        NEED_DEVICES();
        // Records the one-second limit in full, then plays that file back.
        audio()->record(1, 16000, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!audio()->isRecording(), 5000);
        audio()->play(QStringLiteral("Content"), QStringLiteral("AudioTemp.tmp"));
        QVERIFY(audio()->isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(!audio()->isPlaying(), 5000);
    }

    void stopEndsPlayback()
    {
        NEED_DEVICES();
        // A 5-second file, so it is still playing when stop() comes.
        QVERIFY(writeFile(mTree->filePath(QStringLiteral("Content/long.wav")), toneWav(5000, 16000, 1, 16)));
        audio()->play(QStringLiteral("Content"), QStringLiteral("long.wav"));
        QVERIFY(audio()->isPlaying());
        // After 200 ms of the 5 s file it must still be playing, so the stop() below is what ends
        // it.
        QTest::qWait(200);
        QVERIFY(audio()->isPlaying());
        audio()->stop();
        // stop() ends playback before it returns, with no waiting.
        QVERIFY(!audio()->isPlaying());
    }

    void unplayableFilesDoNotStart_data()
    {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("file");
        // Rows leave content empty when the file must not exist, or when the name is a folder.
        QTest::addColumn<QByteArray>("content"); // written unless empty
        QTest::addColumn<qint64>("sparseSize");  // the file made this long, unless 0
        QTest::newRow("missing") << "Content"
                                 << "none.wav" << QByteArray() << qint64(0);
        QTest::newRow("no name") << "Content"
                                 << "" << QByteArray() << qint64(0);
        QTest::newRow("not a WAV") << "Content"
                                   << "junk.wav" << QByteArray("this is no sound at all, really") << qint64(0);
        QTest::newRow("header without samples") << "Content"
                                                << "empty.wav" << toneWav(0, 16000, 1, 16) << qint64(0);
        QTest::newRow("cut header") << "Content"
                                    << "cut.wav" << toneWav(100, 16000, 1, 16).left(30) << qint64(0);
        // Format tag 2 over plain 16-bit samples: an encoding the player refuses.
        QTest::newRow("compressed") << "Content"
                                    << "adpcm.wav" << toneWav(100, 16000, 1, 16, 2) << qint64(0);
        // An empty directory with the file name Content makes the path the Content folder itself.
        QTest::newRow("a directory") << ""
                                     << "Content" << QByteArray() << qint64(0);
        QAudioFormat format;
        format.setSampleRate(16000);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        // A header claiming nearly 2 GB of data, then the file is extended sparsely to that size,
        // so the disk holds almost nothing.
        QTest::newRow("2 GB sparse") << "Content"
                                     << "huge.wav" << WavFile::header(format, 0x7FFFFFF0u)
                                     << qint64(0x7FFFFFF0) + WavFile::HeaderSize;
        // One byte over ContentGate::MaxSoundBytes is refused; fileAtTheLimitIsRead covers a file
        // exactly at the limit.
        QTest::newRow("just past the limit")
            << "Content"
            << "big.wav" << WavFile::header(format, quint32(ContentGate::MaxSoundBytes))
            << ContentGate::MaxSoundBytes + 1;
    }

    void unplayableFilesDoNotStart()
    {
        QFETCH(QString, directory);
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(qint64, sparseSize);
        // Joins an empty directory with a slash first; the leading slash stays under the tree for
        // the "a directory" row.
        const QString path = mTree->filePath(directory + QLatin1Char('/') + file);
        if (!content.isEmpty())
            QVERIFY(writeFile(path, content));
        if (sparseSize > 0)
            QVERIFY(QFile::resize(path, sparseSize));
        audio()->play(directory, file);
        QVERIFY(!audio()->isPlaying());
        // WavFile reports no duration for any of these files either.
        QCOMPARE(WavFile::durationMs(path), qint64(0));
        if (sparseSize > 0)
            QVERIFY(QFile::remove(path));
    }

    // What the download gate keeps is exactly what plays: each file is kept
    // and converted to the samples expected, or refused with its reason.
    void soundFiles_data()
    {
        using S = TestSound;
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("reason"); // empty: it plays
        QTest::addColumn<int>("sampleFormat");
        QTest::addColumn<QByteArray>("samples");
        // Sample formats are kept as ints so they fit a test column. Refused rows carry 0, which
        // is never compared because they stop at the reason.
        const int u8 = QAudioFormat::UInt8;
        const int i16 = QAudioFormat::Int16;
        const int i32 = QAudioFormat::Int32;
        const int f32 = QAudioFormat::Float;
        // A 16 kHz mono 16-bit fmt chunk, reused where chunks appear in other orders.
        const QByteArray mono16 = S::chunk("fmt ", S::format(1, 1, 16000, 16));
        // Two 16-bit samples, 4 bytes: one frame of stereo or two of mono.
        const QByteArray two = samplesOf<qint16>({7, -8});

        QTest::newRow("8-bit PCM") << S::pcm8(QByteArray("\x00\x80\xFF", 3)) << QString() << u8
                                   << QByteArray("\x00\x80\xFF", 3);
        QTest::newRow("16-bit PCM stereo") << S::wav(1, 2, 44100, 16, samplesOf<qint16>({1000, -1000, 32767, -32768}))
                                           << QString() << i16 << samplesOf<qint16>({1000, -1000, 32767, -32768});
        // 24-bit samples are widened to 32 bits by shifting left 8. For example, 0x123456 becomes
        // 0x12345600 and -0x800000 becomes the Int32 minimum.
        QTest::newRow("24-bit PCM") << S::wav(1, 1, 48000, 24, samples24({0x123456, -0x123456, 0x7FFFFF, -0x800000}))
                                    << QString() << i32
                                    << samplesOf<qint32>({0x12345600, -0x12345600, 0x7FFFFF00, -2147483647 - 1});
        // The extensible header gives the same widening: 1 becomes 256 and -1 becomes -256.
        QTest::newRow("24-bit PCM, extensible")
            << S::riff(S::chunk("fmt ", S::extensible(1, 2, 48000, 24)) + S::chunk("data", samples24({1, -1})))
            << QString() << i32 << samplesOf<qint32>({256, -256});
        QTest::newRow("32-bit PCM") << S::wav(1, 1, 8000, 32, samplesOf<qint32>({-2147483647 - 1, 0, 2147483647}))
                                    << QString() << i32 << samplesOf<qint32>({-2147483647 - 1, 0, 2147483647});
        QTest::newRow("32-bit float") << S::wav(3, 1, 22050, 32, samplesOf<float>({0.5f, -0.25f})) << QString() << f32
                                      << samplesOf<float>({0.5f, -0.25f});
        // 64-bit floats are narrowed to 32-bit floats.
        QTest::newRow("64-bit float") << S::wav(3, 1, 22050, 64, samplesOf<double>({0.5, -0.25, 1.0})) << QString()
                                      << f32 << samplesOf<float>({0.5f, -0.25f, 1.0f});
        // What no device should get: silence for NaN and infinities, full
        // scale for samples past it, also past what a float holds.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        // NaN and both infinities become 0. Other values are clamped to -1..1, so 3.0 gives 1.0
        // and -7.0 gives -1.0.
        QTest::newRow("32-bit float, NaN, infinities, past full scale")
            << S::wav(3, 1, 22050, 32, samplesOf<float>({nan, inf, -inf, 0.5f, 3.0f, -7.0f})) << QString() << f32
            << samplesOf<float>({0.0f, 0.0f, 0.0f, 0.5f, 1.0f, -1.0f});
        // 1e39 is beyond a float's range, yet it still clamps to 1.0 rather than becoming
        // infinity.
        QTest::newRow("64-bit float, NaN, infinities, past a float's range")
            << S::wav(3, 2, 22050, 64,
                      samplesOf<double>(
                          {std::numeric_limits<double>::quiet_NaN(), double(inf), -double(inf), 1e39, -1e300, 0.25}))
            << QString() << f32 << samplesOf<float>({0.0f, 0.0f, 0.0f, 1.0f, -1.0f, 0.25f});
        QTest::newRow("32-bit float, extensible")
            << S::riff(S::chunk("fmt ", S::extensible(3, 1, 16000, 32)) + S::chunk("data", samplesOf<float>({0.125f})))
            << QString() << f32 << samplesOf<float>({0.125f});
        // Companded 8-bit encodings are expanded to 16-bit integers.
        QTest::newRow("mu-law") << S::wav(7, 1, 8000, 8, QByteArray("\xFF\x00\x80", 3)) << QString() << i16
                                << samplesOf<qint16>({0, -32124, 32124});
        QTest::newRow("A-law") << S::wav(6, 1, 8000, 8, QByteArray("\xD5\x55\xAA\x2A", 4)) << QString() << i16
                               << samplesOf<qint16>({8, -8, 32256, -32256});
        // Unknown chunks before fmt are skipped, including an odd-sized one followed by its pad
        // byte.
        QTest::newRow("other chunks first, odd one padded")
            << S::riff(S::chunk("LIST", "INFOjunk") + S::chunk("fact", "odd") + mono16 + S::chunk("data", two))
            << QString() << i16 << two;
        // Chunk order does not matter as long as the data chunk's size is known.
        QTest::newRow("data before fmt") << S::riff(S::chunk("data", two) + mono16) << QString() << i16 << two;
        // A data size of 0, 0xFFFFFFFF or one past the end all mean the samples run to the end of
        // the file; here that is 4 bytes.
        QTest::newRow("data size 0, samples follow")
            << S::riff(mono16 + S::chunk("data", two, 0)) << QString() << i16 << two;
        QTest::newRow("data size 0xFFFFFFFF")
            << S::riff(mono16 + S::chunk("data", two, 0xFFFFFFFFu)) << QString() << i16 << two;
        QTest::newRow("data size past the end")
            << S::riff(mono16 + S::chunk("data", two, 1000)) << QString() << i16 << two;
        // A trailing partial frame is dropped: three 16-bit samples in stereo leave one whole
        // frame.
        QTest::newRow("half a frame at the end")
            << S::wav(1, 2, 16000, 16, samplesOf<qint16>({1, 2, 3})) << QString() << i16 << samplesOf<qint16>({1, 2});

        // Refused encodings are named in the reason.
        QTest::newRow("MS-ADPCM") << S::riff(S::chunk("fmt ", S::format(2, 1, 8000, 4, 256))
                                             + S::chunk("data", QByteArray(512, 'a')))
                                  << "its encoding (MS-ADPCM) does not play" << 0 << QByteArray();
        QTest::newRow("12-bit PCM") << S::wav(1, 1, 8000, 12, QByteArray(64, 'a'))
                                    << "its encoding (PCM, 12 bit) does not play" << 0 << QByteArray();
        QTest::newRow("MPEG in an extensible header")
            << S::riff(S::chunk("fmt ", S::extensible(0x55, 1, 8000, 16)) + S::chunk("data", two))
            << "its encoding (MPEG Layer 3) does not play" << 0 << QByteArray();
        // RIFF and WAVE are present but no chunk parses.
        QTest::newRow("RIFF header followed by junk")
            << QByteArray("RIFF\x28\0\0\0WAVEthis is no sound at all, really", 43) << "it has no format chunk" << 0
            << QByteArray();
        QTest::newRow("a program") << QByteArray("MZ\x90\0\x03\0\0\0\x04\0\0\0\xFF\xFF\0\0", 16)
                                   << "it is not a WAV sound" << 0 << QByteArray();
        // An empty data chunk and a one-byte one both hold less than one 2-byte frame, so both
        // have no samples.
        QTest::newRow("empty data chunk")
            << S::riff(mono16 + S::chunk("data", QByteArray())) << "it holds no samples" << 0 << QByteArray();
        QTest::newRow("1-byte data chunk")
            << S::riff(mono16 + S::chunk("data", "\x01")) << "it holds no samples" << 0 << QByteArray();
        QTest::newRow("no data chunk") << S::riff(mono16) << "it holds no samples" << 0 << QByteArray();
        // A data chunk sized to run to the end takes in the fmt chunk after it, so no format is
        // found.
        QTest::newRow("data to the end before fmt")
            << S::riff(S::chunk("data", two, 0) + mono16) << "it has no format chunk" << 0 << QByteArray();
        QTest::newRow("fmt cut short") << S::riff(S::chunk("fmt ", S::format(1, 1, 16000, 16).left(10)))
                                       << "its format chunk is cut short" << 0 << QByteArray();
        // A zero rate and an 8 Hz rate are refused with different reasons.
        QTest::newRow("sample rate 0") << S::wav(1, 1, 0, 16, two) << "its sample rate is 0" << 0 << QByteArray();
        QTest::newRow("sample rate 8 Hz")
            << S::wav(1, 1, 8, 16, two) << "its sample rate of 8 Hz does not play" << 0 << QByteArray();
        QTest::newRow("no channels") << S::wav(1, 0, 8000, 16, two) << "it has no channels" << 0 << QByteArray();
        // A block align of 3, where 2 channels of 16 bits need 4.
        QTest::newRow("frame size not the format's")
            << S::riff(S::chunk("fmt ", S::format(1, 2, 8000, 16, 3)) + S::chunk("data", two))
            << "its frame size does not match its format" << 0 << QByteArray();
    }

    void soundFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        QFETCH(int, sampleFormat);
        QFETCH(QByteArray, samples);
        const QString path = mTree->filePath(QStringLiteral("Content/table.wav"));
        QVERIFY(writeFile(path, file));
        // Starts as a non-empty marker, so a gate that never sets the reason fails the comparison.
        QString why = QStringLiteral("unset");
        const bool kept = ContentGate::isWavFile(path, &why);
        QCOMPARE(why, reason);
        // The header-only check on the bytes must agree with the check on the file.
        QCOMPARE(ContentGate::isWavHeader(file), kept);

        WavStream stream;
        // WavStream must accept exactly what the gate kept, and report the same reason.
        QCOMPARE(stream.openSound(path), kept);
        QCOMPARE(stream.sound().reason, reason);
        if (kept) {
            QCOMPARE(int(stream.format().sampleFormat()), sampleFormat);
            QCOMPARE(stream.size(), samples.size());
            QCOMPARE(stream.readAll(), samples);
            QVERIFY(stream.atEnd());
            // In pieces that split samples, as an output may ask.
            QVERIFY(stream.seek(0));
            QByteArray pieces;
            while (!stream.atEnd()) {
                const QByteArray piece = stream.read(3);
                QVERIFY(!piece.isEmpty());
                pieces += piece;
            }
            QCOMPARE(pieces, samples);
            // Every sample format a device may take instead gives every frame.
            for (const auto other :
                 {QAudioFormat::UInt8, QAudioFormat::Int16, QAudioFormat::Int32, QAudioFormat::Float}) {
                WavStream converted;
                QVERIFY(converted.openSound(path, other));
                QCOMPARE(converted.readAll().size(), stream.sound().frames() * converted.format().bytesPerFrame());
            }
        }
        if (mDevices) {
            // With devices present, play() starts exactly when the gate kept the file.
            audio()->play(QStringLiteral("Content"), QStringLiteral("table.wav"));
            QCOMPARE(audio()->isPlaying(), kept);
            audio()->stop();
        }
    }

    // A file at the limit plays; its samples are read as they are asked for.
    void fileAtTheLimitIsRead()
    {
        QAudioFormat format;
        format.setSampleRate(16000);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        // The data size is chosen so the header plus the data is exactly MaxSoundBytes.
        const qint64 data = ContentGate::MaxSoundBytes - WavFile::HeaderSize;
        const QString path = mTree->filePath(QStringLiteral("Content/limit.wav"));
        QVERIFY(writeFile(path, WavFile::header(format, quint32(data))));
        // Extends the file sparsely, so its samples are zeros that were never written.
        QVERIFY(QFile::resize(path, ContentGate::MaxSoundBytes));
        WavStream stream;
        QVERIFY(stream.openSound(path));
        QCOMPARE(stream.size(), data);
        QCOMPARE(stream.format(), format);
        // Seeks to the last 4 bytes and reads them, which the stream serves from the file as they
        // are asked for.
        QVERIFY(stream.seek(data - 4));
        QCOMPARE(stream.readAll(), QByteArray(4, '\0'));
        // durationForBytes gives microseconds, hence the division by 1000.
        QCOMPARE(WavFile::durationMs(path), format.durationForBytes(qint32(data)) / 1000);
        QVERIFY(QFile::remove(path));
    }

    void storeRecordingNaming_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("plain") << "alice"
                               << "alice_";
        // Characters outside the kept set, including é, are dropped; this name keeps only abcd.
        QTest::newRow("unsafe characters") << "../a b/c\\d:*?\"<>|é"
                                           << "abcd_";
        // When nothing usable remains, the prefix falls back to user_.
        QTest::newRow("empty") << ""
                               << "user_";
        QTest::newRow("only unsafe") << "///"
                                     << "user_";
        // Long names are cut to 32 characters before the underscore.
        QTest::newRow("long") << QString(200, QLatin1Char('x')) << QString(32, QLatin1Char('x')) + "_";
    }

    void storeRecordingNaming()
    {
        QFETCH(QString, user);
        QFETCH(QString, prefix);
        const QByteArray sound = toneWav(100, 16000, 1, 16);
        QVERIFY(writeFile(temp(), sound));
        // storeRecording takes and fills two-string arrays: a directory and a file name.
        QString result[2];
        const QString source[2] = {QStringLiteral("Content"), QStringLiteral("AudioTemp.tmp")};
        audio()->storeRecording(result, source, user);
        QCOMPARE(result[0], QStringLiteral("Content"));
        // The stored name starts with the sanitised user prefix; what follows makes it unique.
        QVERIFY2(result[1].startsWith(prefix), qPrintable(result[1]));
        // The whole stored name stays within 64 characters and never contains a folder separator.
        QVERIFY(result[1].size() <= 64);
        QVERIFY(!result[1].contains(QLatin1Char('/')));
        QCOMPARE(readFile(mTree->filePath(QStringLiteral("Content/") + result[1])), sound);
        // The recording itself stays where it was.
        QCOMPARE(readFile(temp()), sound);
        // No temporary file is left behind.
        const QStringList hidden = QDir(mTree->filePath(QStringLiteral("Content")))
                                       .entryList({QStringLiteral(".store*")}, QDir::Files | QDir::Hidden);
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(' ')));
    }

    void storeRecordingNeverOverwrites()
    {
        const QString source[2] = {QStringLiteral("Content"), QStringLiteral("take.wav")};
        QSet<QString> names;
        // Six stores from the same source in quick succession must produce six distinct names.
        for (int i = 0; i < 6; ++i) {
            // Different content each time: an overwrite would show.
            const QByteArray sound = toneWav(20 + i * 10, 16000, 1, 16);
            QVERIFY(writeFile(mTree->filePath(QStringLiteral("Content/take.wav")), sound));
            QString result[2];
            audio()->storeRecording(result, source, QStringLiteral("bob"));
            QVERIFY(!result[1].isEmpty());
            QVERIFY2(!names.contains(result[1]), qPrintable(result[1]));
            names.insert(result[1]);
        }
        QStringList sorted(names.begin(), names.end());
        for (const QString& name : sorted)
            QVERIFY(QFileInfo(mTree->filePath(QStringLiteral("Content/") + name)).size() > 44);
        QSet<QByteArray> contents;
        for (const QString& name : sorted)
            contents.insert(readFile(mTree->filePath(QStringLiteral("Content/") + name)));
        // Six distinct contents show that no store overwrote an earlier one.
        QCOMPARE(contents.size(), 6);
    }

    void storeRecordingOfNothing_data()
    {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("file");
        QTest::newRow("missing") << "Content"
                                 << "gone.wav";
        QTest::newRow("no name") << "Content"
                                 << "";
        QTest::newRow("a directory") << ""
                                     << "Content";
    }

    void storeRecordingOfNothing()
    {
        QFETCH(QString, directory);
        QFETCH(QString, file);
        const QStringList before = QDir(mTree->filePath(QStringLiteral("Content"))).entryList(QDir::Files);
        // Both entries are seeded with "old", so the call clearing them shows.
        QString result[2] = {QStringLiteral("old"), QStringLiteral("old")};
        const QString source[2] = {directory, file};
        audio()->storeRecording(result, source, QStringLiteral("carol"));
        QVERIFY(result[0].isEmpty() && result[1].isEmpty());
        // Nothing is added to Content when there was nothing to store.
        QCOMPARE(QDir(mTree->filePath(QStringLiteral("Content"))).entryList(QDir::Files), before);
    }

    // A recording or its stored copy on a disk that cannot take it, whether
    // the write or only the sync to the disk tells: nothing is stored or
    // replaced, no partial file stays, and the recording says why.
    void writtenWholeOrNotAtAll_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<qint64>("room");
        QTest::addColumn<int>("syncError");
        // room is how many bytes FullDisk lets through. The rows with -1 leave the failure to the
        // sync, with the given error.
        QTest::newRow("stored copy, disk full") << "store" << qint64(0) << 0;
        QTest::newRow("stored copy, room for half") << "store" << qint64(1600) << 0;
        QTest::newRow("stored copy, the sync fails") << "store" << qint64(-1) << EIO;
        QTest::newRow("recording, the sync fails") << "record" << qint64(-1) << EIO;
        QTest::newRow("recording, the sync finds the disk full") << "record" << qint64(-1) << ENOSPC;
    }

    void writtenWholeOrNotAtAll()
    {
        QFETCH(QString, writer);
        QFETCH(qint64, room);
        QFETCH(int, syncError);
        // Fails, rather than skips, when FullDisk cannot be set up, giving its reason.
        QVERIFY2(FullDisk::available(), FullDisk::notAvailable());
        if (writer == QLatin1String("record"))
            NEED_DEVICES();
        const QString content = mTree->filePath(QStringLiteral("Content"));
        const QByteArray earlier = toneWav(100, 16000, 1, 16);
        QVERIFY(writeFile(temp(), earlier));
        const QStringList before = QDir(content).entryList(QDir::Files | QDir::Hidden);
        if (writer == QLatin1String("store")) {
            QString result[2] = {QStringLiteral("old"), QStringLiteral("old")};
            const QString source[2] = {QStringLiteral("Content"), QStringLiteral("AudioTemp.tmp")};
            {
                // FullDisk covers Content only within this scope. It ends before any check, so
                // later reads and listings work normally.
                FullDisk disk(content, room, syncError);
                QVERIFY(disk.isValid());
                audio()->storeRecording(result, source, QStringLiteral("dora"));
            }
            // A failed store clears both result entries.
            QCOMPARE(result[0], QString());
            QCOMPARE(result[1], QString());
        } else {
            {
                FullDisk disk(content, room, syncError);
                QVERIFY(disk.isValid());
                audio()->record(1, 16000, 1);
                QVERIFY(audio()->isRecording());
                QTRY_VERIFY_WITH_TIMEOUT(!audio()->isRecording(), 5000);
            }
            // The sync's own error text, for EIO or ENOSPC, is what the learner is told.
            QCOMPARE(recordingFailure(),
                     QStringLiteral("Your recording could not be written.\n\nThe system reports: %1.")
                         .arg(QString::fromLocal8Bit(strerror(syncError))));
        }
        QCOMPARE(readFile(temp()), earlier);
        // The listing, hidden files included, is exactly as before: no partial or temporary file
        // is left.
        QCOMPARE(QDir(content).entryList(QDir::Files | QDir::Hidden), before);
    }

    void filesExistAndGo_data()
    {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("create");
        QTest::newRow("present") << "Content"
                                 << "a.wav" << true;
        QTest::newRow("missing") << "Content"
                                 << "b.wav" << false;
        // Empty names on both sides report false and remove nothing.
        QTest::newRow("no names") << ""
                                  << "" << false;
        QTest::newRow("a directory") << ""
                                     << "Content" << false;
        // An empty directory resolves the name against the tree itself.
        QTest::newRow("in the working directory") << ""
                                                  << "c.wav" << true;
    }

    void filesExistAndGo()
    {
        QFETCH(QString, directory);
        QFETCH(QString, file);
        QFETCH(bool, create);
        // Builds the path the plugin is expected to resolve: the bare file name when the directory
        // is empty.
        const QString path = mTree->filePath(directory.isEmpty() ? file : directory + QLatin1Char('/') + file);
        if (create)
            QVERIFY(writeFile(path, "x"));
        QCOMPARE(audio()->fileExists(directory, file), create);
        // Calling removeFile where nothing exists is harmless, so it runs for every row.
        audio()->removeFile(directory, file); // silent when there is nothing
        QVERIFY(!audio()->fileExists(directory, file));
        if (create)
            QVERIFY(!QFile::exists(path));
        // The "a directory" row must not delete the Content folder itself.
        QVERIFY(QFileInfo(mTree->filePath(QStringLiteral("Content"))).isDir());
    }

    void endingTheProgramWhileSoundRuns()
    {
        NEED_DEVICES();
        QVERIFY(writeFile(mTree->filePath(QStringLiteral("Content/long.wav")), toneWav(5000, 16000, 1, 16)));
        // Removed first, so a complete file can only come from the helper's run.
        QFile::remove(temp());
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        // The helper ends its program while sound runs. The recording it leaves must be a finished
        // WAV, checked below.
        process.start(QStringLiteral(SHUTDOWN_PROGRAM), {mTree->path(), QStringLiteral("long.wav")});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        const WavInfo info = inspect(temp());
        QVERIFY2(info.ok, "the recording was not finished at shut-down");
        QVERIFY(info.durationMs() > 0);
    }

    // Stopped, then the program ends at once (closing the window stops the
    // recording): the take is kept and the end is a clean one.
    void endingAtOnceAfterStop()
    {
        NEED_DEVICES();
        QFile::remove(temp());
        QProcess take;
        take.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The helper records a 500 take, stops, and ends at once.
        take.start(QStringLiteral(RECORD_ONCE_PROGRAM), {mTree->path(), QStringLiteral("500")});
        QVERIFY(take.waitForFinished(30000));
        QCOMPARE(take.exitStatus(), QProcess::NormalExit);
        QCOMPARE(take.exitCode(), 0);
        // Nothing on standard output means no failure message was printed.
        QCOMPARE(take.readAllStandardOutput(), QByteArray());
        const WavInfo info = inspect(temp());
        QVERIFY2(info.ok, "the recording was not kept");
        QVERIFY(info.durationMs() > 0);
    }

    void volumesPersist_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("expected");
        QTest::newRow("middle") << 37 << 37;
        QTest::newRow("silent") << 0 << 0;
        QTest::newRow("loudest") << 99 << 99;
        // Values are clamped to 0..99, so 150 gives 99 and -5 gives 0.
        QTest::newRow("above") << 150 << 99;
        QTest::newRow("below") << -5 << 0;
    }

    void volumesPersist()
    {
        QFETCH(int, set);
        QFETCH(int, expected);
        audio()->setPlaybackVolume(set);
        // The record volume gets the mirror value, so the two settings differ in every row and a
        // mix-up would show.
        audio()->setRecordVolume(99 - expected);
        QCOMPARE(audio()->playbackVolume(), expected);
        QCOMPARE(audio()->recordVolume(), 99 - expected);
        // Both volumes are stored right away under the sound/ keys.
        QSettings settings;
        QCOMPARE(settings.value(QStringLiteral("sound/playbackVolume")).toInt(), expected);
        QCOMPARE(settings.value(QStringLiteral("sound/recordVolume")).toInt(), 99 - expected);
    }
};

// QTEST_MAIN builds the application object, so QMediaDevices and QSettings work in initTestCase.
QTEST_MAIN(TestZoAudio)
#include "tst_zoaudio.moc"
