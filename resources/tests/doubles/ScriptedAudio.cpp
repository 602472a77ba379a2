/*
 * Implements a sound plug-in with no devices: play and record only set flags and arm single-shot
 * timers. Durations and failure switches are read from the environment when it is built and can be
 * changed later through properties. Each public call is noted first; play then arms the play
 * timer, while record and recordInto go through startRecording to the record timer. When that
 * timer fires or stop() is called, endRecording either keeps a failure text or writes a silent WAV
 * into "Content" through a QSaveFile. Paths are resolved against the current directory at each
 * call.
 */
#include "ScriptedAudio.h"

#include "ContentGate.h"
#include "ScriptedRecording.h"
#include "WavFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

namespace {

// Falls back when the variable is unset or not a whole number; for example "abc" gives the
// fallback and "-1" gives -1.
int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

} // namespace

ScriptedAudio::ScriptedAudio()
    : mPlayMs(envInt("VIREDA_TEST_AUDIO_PLAY_MS", 300))
    , mRecordMs(envInt("VIREDA_TEST_AUDIO_RECORD_MS", 500))
    , mFailRecord(envInt("VIREDA_TEST_AUDIO_FAIL_RECORD", 0) != 0)
    , mFirstSampleMs(envInt("VIREDA_TEST_AUDIO_FIRST_SAMPLE_MS", 0))
    , mFailWrite(qEnvironmentVariable("VIREDA_TEST_AUDIO_FAIL_WRITE"))
    , mPlayTimer(new QTimer(this))
    , mRecordTimer(new QTimer(this))
{
    // Precise: a coarse timer may end a scripted sound early.
    mPlayTimer->setSingleShot(true);
    mPlayTimer->setTimerType(Qt::PreciseTimer);
    mRecordTimer->setSingleShot(true);
    mRecordTimer->setTimerType(Qt::PreciseTimer);
    // The timers end a take through the same slots that stop() and play() call.
    connect(mPlayTimer, &QTimer::timeout, this, &ScriptedAudio::endPlayback);
    connect(mRecordTimer, &QTimer::timeout, this, &ScriptedAudio::endRecording);
}

QString ScriptedAudio::pathOf(const QString& directory, const QString& fileName)
{
    // An empty directory resolves the file name on its own, and ("Content", "x.wav") becomes
    // "<current dir>/Content/x.wav"; ".." in either part is not removed here.
    return QDir::current().absoluteFilePath(directory.isEmpty() ? fileName : directory + QLatin1Char('/') + fileName);
}

void ScriptedAudio::note(const QString& call)
{
    // The call list always grows; the log variable is read again on every call, so a test can
    // switch the log on or off while running, and a log that fails to open is skipped silently.
    mCalls.append(call);
    const QString log = qEnvironmentVariable("VIREDA_TEST_AUDIO_LOG");
    if (log.isEmpty())
        return;
    QFile file(log);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        file.write(call.toUtf8() + '\n');
}

bool ScriptedAudio::isPlaying()
{
    return mPlaying;
}

bool ScriptedAudio::isRecording()
{
    return mRecording;
}

void ScriptedAudio::stop()
{
    note(QStringLiteral("stop"));
    // Any running take is finished first, so it writes its file or its failure before playback is
    // cleared; the call is noted even when nothing runs.
    endRecording();
    endPlayback();
}

void ScriptedAudio::play(QString directory, QString fileName)
{
    note(QStringLiteral("play %1/%2").arg(directory, fileName));
    // The current sound ends even when the new file turns out to be missing.
    endPlayback();
    if (fileName.isEmpty() || !QFileInfo(pathOf(directory, fileName)).isFile())
        return;
    mPlaying = true;
    // A negative playMs arms no timer, so playback lasts until stop() or the next play().
    if (mPlayMs >= 0)
        mPlayTimer->start(mPlayMs);
}

void ScriptedAudio::record(int channels, int sampleRate, int maxSeconds)
{
    note(QStringLiteral("record %1 %2 %3").arg(channels).arg(sampleRate).arg(maxSeconds));
    // Always targets "AudioTemp.tmp"; channels and sampleRate are only logged, because the written
    // file is always 16 kHz mono.
    startRecording(QStringLiteral("AudioTemp.tmp"), maxSeconds);
}

void ScriptedAudio::recordInto(QString fileName, int channels, int sampleRate, int maxSeconds)
{
    note(QStringLiteral("recordInto %1 %2 %3 %4").arg(fileName).arg(channels).arg(sampleRate).arg(maxSeconds));
    // A rejected name still ends and writes any running take, and it starts none.
    if (!ContentGate::isPlainFileName(fileName)) {
        endRecording();
        return;
    }
    startRecording(fileName, maxSeconds);
}

void ScriptedAudio::startRecording(const QString& fileName, int maxSeconds)
{
    // Finishing the earlier take comes before the clear, so any failure that take sets is dropped
    // when the new one starts.
    endRecording();
    mFailure.clear();
    // As the real plug-in: the earlier recording stays until this one is
    // written, and stays when nothing new is recorded.
    if (maxSeconds <= 0) {
        // A maxSeconds of zero or less deletes the target file and starts nothing.
        QFile::remove(pathOf(QStringLiteral("Content"), fileName));
        return;
    }
    if (mFailRecord) {
        recordedNothing(fileName, ScriptedRecording::told(ScriptedRecording::NoMicrophone));
        return;
    }
    mRecordName = fileName;
    mRecording = true;
    mRecordStart = QDateTime::currentMSecsSinceEpoch();
    // With maxSeconds 30 the limit is 30000 ms; recordMs 500 arms the timer for 500 ms, and
    // recordMs -1 arms it for the full 30000 ms.
    const int limit = maxSeconds * 1000;
    mRecordTimer->start(mRecordMs < 0 ? limit : qMin(mRecordMs, limit));
}

void ScriptedAudio::endPlayback()
{
    mPlayTimer->stop();
    mPlaying = false;
}

void ScriptedAudio::endRecording()
{
    // The guard turns a repeated stop(), or a timeout after stop(), into a no-op, so each take
    // yields one file or one failure.
    if (!mRecording)
        return;
    mRecordTimer->stop();
    mRecording = false;
    // failWrite wins over firstSampleMs, and the target file is left untouched.
    if (!mFailWrite.isEmpty()) {
        mFailure = mFailWrite;
        return;
    }
    // Elapsed time is at least 1 ms. With firstSampleMs 400, a take stopped after 20 ms is
    // TooShort.
    const qint64 ms = qMax<qint64>(1, QDateTime::currentMSecsSinceEpoch() - mRecordStart);
    if (ms < mFirstSampleMs) {
        recordedNothing(mRecordName, ScriptedRecording::told(ScriptedRecording::TooShort));
        return;
    }
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    // bytesForDuration takes microseconds. At 16000 Hz mono Int16, 300 ms gives 16000 × 0.3 × 2 =
    // 9600 zero bytes.
    const QByteArray samples(format.bytesForDuration(ms * 1000), '\0');
    const QString path = pathOf(QStringLiteral("Content"), mRecordName);
    // "Content" is created when missing; the earlier file is replaced only on commit, and a failed
    // open leaves it as it was with no failure text.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(WavFile::header(format, quint32(samples.size())) + samples);
        file.commit();
    }
}

void ScriptedAudio::recordedNothing(const QString& fileName, const QString& reason)
{
#ifdef SCRIPTED_AUDIO_TELLS_NO_REASONS
    Q_UNUSED(reason);
    QFile::remove(pathOf(QStringLiteral("Content"), fileName));
#else
    Q_UNUSED(fileName);
    mFailure = reason;
#endif
}

void ScriptedAudio::storeRecording(QString result[2], const QString source[2], QString userName)
{
    // The result is cleared first, so every early return reports an empty pair.
    note(QStringLiteral("storeRecording %1/%2 %3").arg(source[0], source[1], userName));
    result[0].clear();
    result[1].clear();
    QFile in(pathOf(source[0], source[1]));
    if (source[1].isEmpty() || !in.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = in.readAll();
    QDir().mkpath(pathOf(QStringLiteral("Content"), QString()));
    QString name;
    // mStored keeps counting across calls and skips taken names. If "dora_1.wav" exists, the next
    // name is "dora_2.wav"; an empty user name becomes "user".
    do {
        name = QStringLiteral("%1_%2.wav").arg(userName.isEmpty() ? QStringLiteral("user") : userName).arg(++mStored);
    } while (QFileInfo::exists(pathOf(QStringLiteral("Content"), name)));
    QSaveFile out(pathOf(QStringLiteral("Content"), name));
    // A short write or a failed commit leaves no file and an empty result.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return;
    result[0] = QStringLiteral("Content");
    result[1] = name;
}

#ifndef SCRIPTED_AUDIO_TELLS_NO_REASONS
QString ScriptedAudio::recordingFailure()
{
    return mFailure;
}
#endif

int ScriptedAudio::recordingLength()
{
    // While recording this gives the elapsed ms; afterwards it reads the length of AudioTemp.tmp,
    // even when recordInto wrote another file.
    if (mRecording)
        return int(QDateTime::currentMSecsSinceEpoch() - mRecordStart);
    return int(WavFile::durationMs(pathOf(QStringLiteral("Content"), QStringLiteral("AudioTemp.tmp"))));
}

bool ScriptedAudio::fileExists(QString directory, QString fileName)
{
    return !fileName.isEmpty() && QFileInfo(pathOf(directory, fileName)).isFile();
}

void ScriptedAudio::removeFile(QString directory, QString fileName)
{
    note(QStringLiteral("removeFile %1/%2").arg(directory, fileName));
    if (!fileName.isEmpty() && QFileInfo(pathOf(directory, fileName)).isFile())
        QFile::remove(pathOf(directory, fileName));
}

void ScriptedAudio::setPlaybackVolume(int volume)
{
    // Values are clamped to 0..99, so 150 becomes 99 and -5 becomes 0.
    mPlaybackVolume = qBound(0, volume, 99);
}

void ScriptedAudio::setRecordVolume(int volume)
{
    mRecordVolume = qBound(0, volume, 99);
}

int ScriptedAudio::playbackVolume()
{
    return mPlaybackVolume;
}

int ScriptedAudio::recordVolume()
{
    return mRecordVolume;
}
