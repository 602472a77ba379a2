#pragma once

#include "IAudio.h"
#include "IRecordingFailure.h"

#include <QObject>
#include <QStringList>

class QTimer;

// A sound plug-in for the tabs' tests: no devices, timing set by properties
// (read from the environment at start):
//   playMs   (VIREDA_TEST_AUDIO_PLAY_MS, default 300): how long play() lasts; -1 until stop()
//   recordMs (VIREDA_TEST_AUDIO_RECORD_MS, default 500): how long record() lasts, at most
//            its maxSeconds; -1 until stop() or maxSeconds
//   failRecord (VIREDA_TEST_AUDIO_FAIL_RECORD=1): record() does not start, as
//            without a microphone: the earlier recording stays as it was and
//            recordingFailure() gives ScriptedRecording::told(NoMicrophone)
//   firstSampleMs (VIREDA_TEST_AUDIO_FIRST_SAMPLE_MS, default 0): a recording
//            that ends sooner holds no sound: no file of its own, the earlier
//            one as it was, and recordingFailure() gives
//            ScriptedRecording::told(TooShort)
//   failWrite (VIREDA_TEST_AUDIO_FAIL_WRITE): when not empty, a recording that
//            ends (by itself or on stop()) leaves no file of its own and the
//            earlier one as it was, as when the disk fills, and
//            recordingFailure() gives this text
// Every call is appended to the property "calls" and, when VIREDA_TEST_AUDIO_LOG
// names a file, to that file. A finished recording is a silent 16 kHz mono WAV
// of the recorded length at "Content/AudioTemp.tmp" (recordInto: at the file
// it names in "Content"; it is logged as "recordInto <name> <channels> ...").
// Built a second time without IRecordingFailure (SCRIPTED_AUDIO_TELLS_NO_REASONS),
// as a sound plug-in made before that interface: ZoAudioTellingNoReasons.so.
// That one removes the earlier recording when nothing new was recorded.
#ifdef SCRIPTED_AUDIO_TELLS_NO_REASONS
class ScriptedAudio : public QObject, public IAudio
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IAudio_iid)
    Q_INTERFACES(IAudio)
#else
class ScriptedAudio : public QObject, public IAudio, public IRecordingFailure
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IAudio_iid)
    Q_INTERFACES(IAudio IRecordingFailure)
#endif
    Q_PROPERTY(int playMs MEMBER mPlayMs)
    Q_PROPERTY(int recordMs MEMBER mRecordMs)
    Q_PROPERTY(bool failRecord MEMBER mFailRecord)
    Q_PROPERTY(int firstSampleMs MEMBER mFirstSampleMs)
    Q_PROPERTY(QString failWrite MEMBER mFailWrite)
    Q_PROPERTY(QStringList calls MEMBER mCalls)

public:
    ScriptedAudio();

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
#ifndef SCRIPTED_AUDIO_TELLS_NO_REASONS
    QString recordingFailure() override;
#endif

private slots:
    void endPlayback();
    void endRecording();

private:
    void note(const QString& call);
    static QString pathOf(const QString& directory, const QString& fileName);
    void startRecording(const QString& fileName, int maxSeconds);
    // Nothing new was recorded into fileName, for this reason.
    void recordedNothing(const QString& fileName, const QString& reason);

    int mPlayMs = 300;
    int mRecordMs = 500;
    bool mFailRecord = false;
    int mFirstSampleMs = 0;
    QString mFailWrite;
    QString mFailure;
    QStringList mCalls;

    bool mPlaying = false;
    bool mRecording = false;
    qint64 mRecordStart = 0;
    QString mRecordName;
    int mStored = 0;
    int mPlaybackVolume = 99;
    int mRecordVolume = 99;
    QTimer* mPlayTimer;
    QTimer* mRecordTimer;
};
