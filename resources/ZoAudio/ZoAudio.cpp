/*
 * Records one sound from the default microphone and plays one WAV file at a time through Qt
 * Multimedia, and stores, checks and removes the files involved. A recording writes a header with
 * a zero length into a QSaveFile and then the samples at explicit offsets with pwrite. When the
 * recording ends, the header is rewritten with the real length and the file is committed,
 * replacing any earlier file of that name only then. Playback feeds a WavStream into a QAudioSink.
 * Single-shot timers back up both in case the device never reports an end, volumes persist in
 * QSettings, and audio objects are released at quit, at application teardown or on destruction.
 */
#include "ZoAudio.h"

#include "ContentGate.h"
#include "FileCommit.h"
#include "SoundLog.h"
#include "WavFile.h"
#include "WavStream.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QAudioSource>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryFile>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace {

// Settings keys; the values stored there are always clamped to 0..MaxVolume.
const char* const PlaybackKey = "sound/playbackVolume";
const char* const RecordKey = "sound/recordVolume";

int clampVolume(int volume)
{
    return qBound(0, volume, int(ZoAudio::MaxVolume));
}

// Qt's volume scale is 0.0 to 1.0, so half of MaxVolume gives 0.5.
qreal linearVolume(int volume)
{
    return qreal(volume) / ZoAudio::MaxVolume;
}

// The most recently constructed instance, reached by the post routine; the destructor clears it
// only if it still points at that object.
ZoAudio* gInstance = nullptr;

// Runs while the application object is being destroyed: no audio object may
// outlive it.
void releaseDevicesAtShutdown()
{
    if (gInstance)
        gInstance->releaseDevices();
}

} // namespace

ZoAudio::ZoAudio()
{
    QSettings settings;
    // A missing setting gives full volume, and a stored value out of range is clamped.
    mPlaybackVolume = clampVolume(settings.value(QLatin1String(PlaybackKey), int(MaxVolume)).toInt());
    mRecordVolume = clampVolume(settings.value(QLatin1String(RecordKey), int(MaxVolume)).toInt());

    mRecordTimer = new QTimer(this);
    mRecordTimer->setSingleShot(true);
    connect(mRecordTimer, &QTimer::timeout, this, &ZoAudio::finishRecording);
    mPlayTimer = new QTimer(this);
    mPlayTimer->setSingleShot(true);
    connect(mPlayTimer, &QTimer::timeout, this, &ZoAudio::finishPlayback);

    gInstance = this;
    // Let go of the devices while the event loop's end is still quiet; the
    // post routine covers programs that end without running one.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &ZoAudio::releaseDevices);
    // Also installed when no application object exists yet; the destructor removes it again, so it
    // cannot run on a destroyed object.
    qAddPostRoutine(releaseDevicesAtShutdown);
}

ZoAudio::~ZoAudio()
{
    qRemovePostRoutine(releaseDevicesAtShutdown);
    if (gInstance == this)
        gInstance = nullptr;
    releaseDevices();
}

void ZoAudio::releaseDevices()
{
    // stop() ends a recording by keeping what was written, and ends playback; both hand their
    // device objects to deleteLater.
    stop();
    // Those stopped earlier wait for their deferred deletion: it runs now (a
    // plain delete of an audio object in that state crashes in Qt 6.4).
    for (QObject* stopped : findChildren<QAudioSource*>())
        QCoreApplication::sendPostedEvents(stopped, QEvent::DeferredDelete);
    for (QObject* stopped : findChildren<QAudioSink*>())
        QCoreApplication::sendPostedEvents(stopped, QEvent::DeferredDelete);
    // Whatever audio objects are still children after the flush are deleted directly.
    const QList<QAudioSource*> sources = findChildren<QAudioSource*>();
    qDeleteAll(sources);
    const QList<QAudioSink*> sinks = findChildren<QAudioSink*>();
    qDeleteAll(sinks);
}

// Relative paths resolve against the current working directory; an empty directory means the file
// sits directly in it.
QString ZoAudio::pathOf(const QString& directory, const QString& fileName)
{
    if (directory.isEmpty())
        return QDir::current().absoluteFilePath(fileName);
    return QDir::current().absoluteFilePath(directory + QLatin1Char('/') + fileName);
}

bool ZoAudio::isPlaying()
{
    return mPlaying;
}

bool ZoAudio::isRecording()
{
    return mRecording;
}

void ZoAudio::stop()
{
    finishRecording();
    finishPlayback();
}

// ---- recording ----------------------------------------------------------

void ZoAudio::record(int channels, int sampleRate, int maxSeconds)
{
    // Uses the fixed temporary name and skips the file name check that recordInto applies.
    startRecording(QString::fromLatin1(TempName), channels, sampleRate, maxSeconds);
}

void ZoAudio::recordInto(QString fileName, int channels, int sampleRate, int maxSeconds)
{
    // A refused name still ends any running recording, which is kept, but leaves no failure
    // message and removes no file.
    if (!ContentGate::isPlainFileName(fileName)) {
        finishRecording();
        qCWarning(lcSound, "ZoAudio: refusing to record into \"%s\"", qPrintable(fileName));
        return;
    }
    startRecording(fileName, channels, sampleRate, maxSeconds);
}

void ZoAudio::startRecording(const QString& fileName, int channels, int sampleRate, int maxSeconds)
{
    // The running recording is kept, and the failure message is cleared so that it can only
    // describe this attempt. If the attempt fails without a message, as with bad parameters, any
    // earlier file at the target is removed.
    finishRecording();
    mRecordFailure.clear();
    const QString target = pathOf(QString::fromLatin1(ContentDir), fileName);
    if (!beginRecording(target, channels, sampleRate, maxSeconds))
        dropEarlierRecording(target);
}

void ZoAudio::dropEarlierRecording(const QString& target)
{
    // An earlier recording must never pass for a new one: it stays only when
    // the learner is told why nothing new was recorded.
    if (mRecordFailure.isEmpty())
        QFile::remove(target);
}

QString ZoAudio::notWritten(const QString& why)
{
    return tr("Your recording could not be written.") + QLatin1String("\n\n") + why;
}

QString ZoAudio::microphoneFailed()
{
    return tr("The microphone could not be used, so nothing was recorded. Please check that it is connected, then "
              "record again.");
}

bool ZoAudio::beginRecording(const QString& target, int channels, int sampleRate, int maxSeconds)
{
    // Only mono or stereo between 8000 and 48000 Hz, for a positive time; these refusals set no
    // failure message.
    if (channels < 1 || channels > 2 || sampleRate < 8000 || sampleRate > 48000 || maxSeconds <= 0) {
        qCWarning(lcSound, "ZoAudio: refusing to record %d channel(s) at %d Hz for %d s", channels, sampleRate,
                  maxSeconds);
        return false;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        qCWarning(lcSound, "ZoAudio: no audio input device");
        mRecordFailure = tr("No microphone was found, so nothing was recorded. Please connect a microphone, then "
                            "record again.");
        return false;
    }
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        qCWarning(lcSound, "ZoAudio: input device cannot record %d Hz", sampleRate);
        mRecordFailure = microphoneFailed();
        return false;
    }

    // Written beside the earlier recording, which it replaces once complete.
    QDir().mkpath(QFileInfo(target).absolutePath());
    auto file = std::make_unique<QSaveFile>(target);
    if (!file->open(QIODevice::WriteOnly)) {
        qCWarning(lcSound, "ZoAudio: cannot write %s: %s", qPrintable(target), qPrintable(file->errorString()));
        mRecordFailure = notWritten(tr("The system reports: %1.").arg(file->errorString()));
        return false;
    }
    // A header that declares no data comes first; the samples follow at HeaderSize, and
    // endRecording rewrites the header once the length is known.
    if (!writeRecording(file.get(), WavFile::header(format, 0), 0)) {
        file->cancelWriting();
        return false;
    }

    // Parented to this object so that releaseDevices finds it. On the failure paths the
    // unique_ptrs delete the source and, after cancelWriting, the file.
    auto source = std::make_unique<QAudioSource>(device, format, this);
    source->setVolume(linearVolume(mRecordVolume));
    QIODevice* io = source->start();
    if (!io || source->error() != QAudio::NoError) {
        qCWarning(lcSound, "ZoAudio: audio input did not start");
        source.reset();
        file->cancelWriting();
        mRecordFailure = microphoneFailed();
        return false;
    }
    mSource = source.release();
    mSourceIo = io;
    mRecordFile = file.release();
    mRecordFormat = format;
    mRecordedBytes = 0;
    // Durations are in microseconds. Example: 44100 Hz mono Int16 for 10 s gives 882000 bytes.
    mMaxBytes = format.bytesForDuration(qint64(maxSeconds) * 1000000);
    mRecording = true;
    connect(io, &QIODevice::readyRead, this, &ZoAudio::readRecordedData);
    connect(mSource, &QAudioSource::stateChanged, this, &ZoAudio::sourceStateChanged);
    // The byte count ends the recording exactly; the timer covers a device that stalls.
    mRecordTimer->start(maxSeconds * 1000 + 1000);
    return true;
}

// Drains all input that is ready, cut to the room left, so the data never grows past mMaxBytes. It
// returns false only when there is nothing to write into or a write fails; an empty read counts as
// success.
bool ZoAudio::takeRecordedData()
{
    if (!mSourceIo || !mRecordFile)
        return false;
    QByteArray data = mSourceIo->readAll();
    const qint64 room = mMaxBytes - mRecordedBytes;
    if (data.size() > room)
        data.truncate(room);
    if (data.isEmpty())
        return true;
    // Each chunk goes to its own offset, so the file position does not matter.
    if (!writeRecording(mRecordFile, data, WavFile::HeaderSize + mRecordedBytes))
        return false;
    mRecordedBytes += data.size();
    return true;
}

bool ZoAudio::writeRecording(QSaveFile* file, const QByteArray& data, qint64 offset)
{
    // Written past Qt's buffer, so that a full disk is known as such: the
    // system's error of the write that failed names the cause.
    const int fd = file->handle();
    // pwrite may write less than asked for, so the loop goes on from where it stopped; an
    // interrupted call is retried, and a zero result is taken as EIO.
    qint64 done = 0;
    while (done < data.size()) {
        const ssize_t n = ::pwrite(fd, data.constData() + done, size_t(data.size() - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            qCWarning(lcSound, "ZoAudio: writing the recording failed: %s", strerror(error));
            mRecordFailure = notWritten(writeFailure(error));
            return false;
        }
        done += n;
    }
    return true;
}

QString ZoAudio::writeFailure(int error)
{
    // Both a full disk and an exhausted quota get the disk-full message.
    if (error == ENOSPC || error == EDQUOT)
        return tr("The disk is full. Please free some space on it, then record again.");
    return tr("The system reports: %1.").arg(QString::fromLocal8Bit(strerror(error)));
}

QString ZoAudio::recordingFailure()
{
    // Empty while recording; afterwards the last attempt's message, which is empty when it
    // succeeded or when nothing explained why it failed.
    return mRecording ? QString() : mRecordFailure;
}

void ZoAudio::readRecordedData()
{
    if (!mRecording)
        return;
    // A failed write discards the recording, while reaching the byte limit ends it and keeps it.
    if (!takeRecordedData())
        abortRecording();
    else if (mRecordedBytes >= mMaxBytes)
        finishRecording();
}

void ZoAudio::sourceStateChanged()
{
    if (mRecording && mSource && mSource->error() != QAudio::NoError) {
        qCWarning(lcSound, "ZoAudio: audio input failed (%d)", int(mSource->error()));
        // The recording is ended and what was written so far is kept: finishRecording skips the
        // final read when the input reports an error.
        finishRecording();
    }
}

void ZoAudio::finishRecording()
{
    if (!mRecording)
        return;
    // Without an input error the remaining input is drained first, and the recording is kept only
    // if that write succeeds.
    const bool keep = mSource && mSource->error() == QAudio::NoError ? takeRecordedData() : true;
    endRecording(keep);
}

void ZoAudio::abortRecording()
{
    endRecording(false);
}

void ZoAudio::endRecording(bool keep)
{
    if (!mRecording)
        return;
    // Cleared before the source is stopped, so that any call coming back during the stop returns
    // at once; the disconnects keep the stop's signals from reaching this object.
    mRecording = false;
    mRecordTimer->stop();
    const bool inputFailed = mSource && mSource->error() != QAudio::NoError;
    if (mSource) {
        mSource->disconnect(this);
        if (mSourceIo)
            mSourceIo->disconnect(this);
        mSource->stop();
        mSource->deleteLater();
    }
    mSource = nullptr;
    mSourceIo = nullptr;

    // From here the unique_ptr owns the file, so every return below deletes it.
    std::unique_ptr<QSaveFile> file(mRecordFile);
    mRecordFile = nullptr;
    // A recording without a single sample is no recording: nothing new was
    // recorded, and the learner is told why.
    if (keep && mRecordedBytes <= 0) {
        qCWarning(lcSound, "ZoAudio: the recording holds no sound");
        mRecordFailure = inputFailed ? microphoneFailed()
                                     : tr("The recording was too short to hold any sound, so nothing was recorded. "
                                          "Please record again and stop a little later.");
    }
    // A discard or an empty recording leaves the earlier file in place only when a failure message
    // explains it; a failed write and an empty recording both set one.
    if (!keep || mRecordedBytes <= 0) {
        file->cancelWriting();
        mRecordedBytes = 0;
        dropEarlierRecording(file->fileName());
        return;
    }
    // Rewrites the header with the real data length. If that fails, writeRecording has already set
    // the message and the earlier file stays.
    if (!writeRecording(file.get(), WavFile::header(mRecordFormat, quint32(mRecordedBytes)), 0)) {
        file->cancelWriting();
        mRecordedBytes = 0;
        return;
    }
    QString problem;
    if (!FileCommit::commit(*file, &problem)) {
        qCWarning(lcSound, "ZoAudio: could not save the recording: %s", qPrintable(problem));
        mRecordFailure = notWritten(tr("The system reports: %1.").arg(problem));
        mRecordedBytes = 0;
    }
}

int ZoAudio::recordingLength()
{
    if (mRecording)
        return int(mRecordFormat.durationForBytes(qint32(mRecordedBytes)) / 1000);
    return int(WavFile::durationMs(pathOf(QString::fromLatin1(ContentDir), QString::fromLatin1(TempName))));
}

// ---- playback -----------------------------------------------------------

void ZoAudio::play(QString directory, QString fileName)
{
    // Any current playback ends first, even when the name is empty and nothing plays.
    finishPlayback();
    if (fileName.isEmpty())
        return;
    const QString path = pathOf(directory, fileName);
    // Only the header is read here; the samples are read as they play.
    auto stream = std::make_unique<WavStream>(this);
    if (!stream->openSound(path)) {
        qCWarning(lcSound, "ZoAudio: cannot play %s: %s", qPrintable(path), qPrintable(stream->sound().reason));
        return;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        qCWarning(lcSound, "ZoAudio: no audio output device");
        return;
    }
    // The sound's own sample format, else the first the device takes.
    QAudioFormat format = stream->format();
    const QAudioFormat::SampleFormat fallbacks[] = {format.sampleFormat(), QAudioFormat::Float, QAudioFormat::Int16,
                                                    QAudioFormat::Int32, QAudioFormat::UInt8};
    bool supported = false;
    for (const QAudioFormat::SampleFormat sampleFormat : fallbacks) {
        format.setSampleFormat(sampleFormat);
        if (device.isFormatSupported(format)) {
            supported = true;
            break;
        }
    }
    // When the device needs another sample format, the stream is reopened so that it converts into
    // that format.
    if (!supported || (format != stream->format() && !stream->openSound(path, format.sampleFormat()))) {
        qCWarning(lcSound, "ZoAudio: output device cannot play %s", qPrintable(path));
        return;
    }
    // On every failure return below, the unique_ptrs delete both the sink and the stream.
    auto sink = std::make_unique<QAudioSink>(device, format, this);
    sink->setVolume(linearVolume(mPlaybackVolume));
    // The sink pulls its data from the stream, so the stream has to live as long as the sink;
    // finishPlayback hands both to deleteLater.
    sink->start(stream.get());
    if (sink->error() != QAudio::NoError) {
        qCWarning(lcSound, "ZoAudio: audio output did not start");
        return;
    }
    mSink = sink.release();
    mPlayStream = stream.release();
    mPlaying = true;
    connect(mSink, &QAudioSink::stateChanged, this, &ZoAudio::sinkStateChanged);
    // The idle state ends playback; the timer covers an output that never reports it.
    const qint64 durationMs = mPlayStream->sound().durationMs();
    // Two seconds longer than the sound lasts, but never more than 24 hours, which keeps the value
    // within an int.
    mPlayTimer->start(int(qMin<qint64>(durationMs + 2000, 24 * 3600 * 1000)));
}

void ZoAudio::sinkStateChanged()
{
    if (!mPlaying || !mSink)
        return;
    const QAudio::State state = mSink->state();
    // Idle is reported once the stream has nothing more to give, that is, at the sound's end.
    if (state == QAudio::IdleState || state == QAudio::StoppedState || mSink->error() != QAudio::NoError)
        finishPlayback();
}

void ZoAudio::finishPlayback()
{
    if (!mPlaying)
        return;
    // Cleared and disconnected before the sink stops, so its final state change does not call back
    // in here.
    mPlaying = false;
    mPlayTimer->stop();
    if (mSink) {
        mSink->disconnect(this);
        mSink->stop();
        mSink->deleteLater();
    }
    mSink = nullptr;
    if (mPlayStream)
        mPlayStream->deleteLater();
    mPlayStream = nullptr;
}

// ---- files --------------------------------------------------------------

QString ZoAudio::safeUserName(const QString& userName)
{
    // Keeps only ASCII letters, digits, '-' and '_', up to 32 of them: "a b.c" becomes "abc", and
    // a name with none of these becomes "user".
    QString safe;
    for (const QChar c : userName) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('_'))
            safe.append(c);
    }
    safe.truncate(32);
    return safe.isEmpty() ? QStringLiteral("user") : safe;
}

// result stays empty on every failure; on success it holds ContentDir and the new file name. The
// whole source is read into memory and copied into a hidden temporary file in ContentDir, which is
// flushed to disk before it is renamed.
void ZoAudio::storeRecording(QString result[2], const QString source[2], QString userName)
{
    result[0].clear();
    result[1].clear();
    const QString sourcePath = pathOf(source[0], source[1]);
    if (source[1].isEmpty() || !QFileInfo(sourcePath).isFile()) {
        qCWarning(lcSound, "ZoAudio: nothing to store at %s", qPrintable(sourcePath));
        return;
    }
    QFile in(sourcePath);
    if (!in.open(QIODevice::ReadOnly)) {
        qCWarning(lcSound, "ZoAudio: cannot read %s", qPrintable(sourcePath));
        return;
    }
    const QByteArray bytes = in.readAll();
    in.close();

    const QString dirName = QString::fromLatin1(ContentDir);
    const QDir dir(QDir::current().absoluteFilePath(dirName));
    QDir().mkpath(dir.absolutePath());

    // Write the copy under a temporary name, then give it a name no file has.
    QTemporaryFile temp(dir.absoluteFilePath(QStringLiteral(".store-XXXXXX")));
    temp.setAutoRemove(true);
    QString problem;
    if (!temp.open() || !FileCommit::writeAll(temp, bytes, &problem) || !FileCommit::flushToDisk(temp, &problem)) {
        qCWarning(lcSound, "ZoAudio: cannot write a copy into %s: %s", qPrintable(dir.absolutePath()),
                  qPrintable(problem.isEmpty() ? temp.errorString() : problem));
        return;
    }
    temp.close();

    // The stem is the safe user name, an underscore and the UTC time to the millisecond as 17
    // digits.
    const QString stem = safeUserName(userName) + QLatin1Char('_')
                         + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    // Tries the stem alone, then with the suffixes _1 to _9999, until a rename succeeds.
    for (int n = 0; n < 10000; ++n) {
        const QString name = n == 0 ? stem + QStringLiteral(".wav")
                                    : stem + QLatin1Char('_') + QString::number(n) + QStringLiteral(".wav");
        Q_ASSERT(name.size() <= MaxStoredNameLength);
        const QString target = dir.absoluteFilePath(name);
        if (QFileInfo::exists(target))
            continue;
        // rename() refuses an existing target, so a file made meanwhile stays intact.
        if (QFile::rename(temp.fileName(), target)) {
            temp.setAutoRemove(false);
            result[0] = dirName;
            result[1] = name;
            return;
        }
        // When a rename fails and the target still does not exist, the cause is not a name clash,
        // so no further names are tried; the temporary file is removed on return.
        if (!QFileInfo::exists(target))
            break; // failed for another reason
    }
    qCWarning(lcSound, "ZoAudio: could not name the stored recording");
}

bool ZoAudio::fileExists(QString directory, QString fileName)
{
    if (fileName.isEmpty())
        return false;
    // Only regular files count; a directory of that name gives false.
    return QFileInfo(pathOf(directory, fileName)).isFile();
}

void ZoAudio::removeFile(QString directory, QString fileName)
{
    if (fileName.isEmpty())
        return;
    const QString path = pathOf(directory, fileName);
    // Directories and missing paths are left alone.
    if (QFileInfo(path).isFile())
        QFile::remove(path);
}

// ---- volumes ------------------------------------------------------------

void ZoAudio::setPlaybackVolume(int volume)
{
    // Clamped, saved at once, and applied to the sound that is playing.
    mPlaybackVolume = clampVolume(volume);
    QSettings().setValue(QLatin1String(PlaybackKey), mPlaybackVolume);
    if (mSink)
        mSink->setVolume(linearVolume(mPlaybackVolume));
}

void ZoAudio::setRecordVolume(int volume)
{
    // Clamped, saved at once, and applied to the recording in progress.
    mRecordVolume = clampVolume(volume);
    QSettings().setValue(QLatin1String(RecordKey), mRecordVolume);
    if (mSource)
        mSource->setVolume(linearVolume(mRecordVolume));
}

int ZoAudio::playbackVolume()
{
    return mPlaybackVolume;
}

int ZoAudio::recordVolume()
{
    return mRecordVolume;
}
