#pragma once

#include "IAudio.h"
#include "IRecordingFailure.h"

#include <QAudioFormat>
#include <QObject>
#include <QPointer>

class QAudioSink;
class QAudioSource;
class QIODevice;
class QSaveFile;
class QTimer;
class WavStream;

// Recording and playback on the default audio devices. Recordings are WAV
// files of 16-bit PCM written to "Content/AudioTemp.tmp" (or the file given to
// recordInto); playback takes every sound WavReader accepts, read from its
// file as it plays. Both run on the event loop; isPlaying/isRecording turn
// false when the sound ends by itself or stop() ran.
class ZoAudio : public QObject, public IAudio, public IRecordingFailure
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IAudio_iid)
    Q_INTERFACES(IAudio IRecordingFailure)

public:
    static constexpr const char* ContentDir = "Content";
    static constexpr const char* TempName = "AudioTemp.tmp";
    static constexpr int MaxVolume = 99;
    static constexpr int MaxStoredNameLength = 64;

    ZoAudio();
    ~ZoAudio() override;

    bool isPlaying() override;
    bool isRecording() override;
    void stop() override;
    void play(QString directory, QString fileName) override;
    void record(int channels, int sampleRate, int maxSeconds) override;
    void storeRecording(QString result[2], const QString source[2], QString userName) override;
    int recordingLength() override;
    bool fileExists(QString directory, QString fileName) override;
    void removeFile(QString directory, QString fileName) override;
    void setPlaybackVolume(int volume) override;
    void setRecordVolume(int volume) override;
    int playbackVolume() override;
    int recordVolume() override;
    void recordInto(QString fileName, int channels, int sampleRate, int maxSeconds) override;
    QString recordingFailure() override;

    // Ends recording and playback and deletes the audio objects at once.
    void releaseDevices();

    // The user name reduced to letters, digits, '-' and '_' (at most 32), "user" when none is left.
    static QString safeUserName(const QString& userName);

private slots:
    void readRecordedData();
    void sourceStateChanged();
    void sinkStateChanged();
    void finishRecording();
    void finishPlayback();

private:
    static QString pathOf(const QString& directory, const QString& fileName);
    // Starts a recording into ("Content", fileName). What was there stays
    // until the recording is complete, or until it is known that none came.
    void startRecording(const QString& fileName, int channels, int sampleRate, int maxSeconds);
    // The part of startRecording that can fail; false when no recording runs.
    bool beginRecording(const QString& target, int channels, int sampleRate, int maxSeconds);
    // Removes the file at target unless the learner is told why nothing new was recorded.
    void dropEarlierRecording(const QString& target);
    // What the learner is told of a recording that could not be written, and why.
    static QString notWritten(const QString& why);
    // What the learner is told when the input device would not record.
    static QString microphoneFailed();
    // Writes the samples waiting at the input, up to the limit; false when writing failed.
    bool takeRecordedData();
    // Writes all of data at offset of the recording's file; false, with
    // mRecordFailure saying why, when the system refused.
    bool writeRecording(QSaveFile* file, const QByteArray& data, qint64 offset);
    // Why the system refused to write, for the learner (error: errno).
    static QString writeFailure(int error);
    void abortRecording();
    // Ends the recording; keep=false throws its file away.
    void endRecording(bool keep);

    QPointer<QAudioSource> mSource;
    QPointer<QIODevice> mSourceIo;
    QSaveFile* mRecordFile = nullptr;
    QAudioFormat mRecordFormat;
    qint64 mRecordedBytes = 0;
    qint64 mMaxBytes = 0;
    bool mRecording = false;
    QString mRecordFailure;
    QTimer* mRecordTimer = nullptr;

    QPointer<QAudioSink> mSink;
    WavStream* mPlayStream = nullptr;
    bool mPlaying = false;
    QTimer* mPlayTimer = nullptr;

    int mPlaybackVolume = MaxVolume;
    int mRecordVolume = MaxVolume;
};
