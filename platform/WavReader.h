#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class QIODevice;

// The one reader that decides what a sound is: a RIFF/WAVE file of integer
// PCM (8, 16, 24, 32 bit), float (32, 64 bit), mu-law or A-law samples, also
// inside a WAVE_FORMAT_EXTENSIBLE header, with at least one whole frame. The
// download gate keeps exactly what it accepts, and the player plays it.
class WavReader
{
public:
    enum class Encoding { Unknown, Integer, Float, MuLaw, ALaw };
    enum class Verdict {
        Playable,
        Unreadable,  // no regular file, or it cannot be read
        TooLarge,    // past ContentGate::MaxSoundBytes
        NotWav,      // no RIFF/WAVE file, or its chunks are broken
        Unsupported, // a WAV file whose encoding does not play
        NoSamples    // not one whole frame of samples
    };

    struct Sound
    {
        Verdict verdict = Verdict::Unreadable;
        QString reason;     // why it does not play, in English; empty when it does
        QString formatName; // "PCM", "MS-ADPCM", "format 0x1234", ...
        Encoding encoding = Encoding::Unknown;
        int bits = 0; // bits of one stored sample
        int channels = 0;
        int sampleRate = 0;
        int blockAlign = 0; // bytes of one frame
        qint64 dataOffset = 0;
        qint64 dataBytes = 0; // whole frames only, never past the file's end
        const char* reasonSource = nullptr;
        QStringList reasonArguments;

        // Why it does not play, in the learner's language; empty when it does.
        QString localReason() const;
        // Makes it a sound that does not play: why is one of the reasons
        // marked for translation in the context "WavReader", with its %1, %2
        // filled from arguments.
        void refuse(Verdict refusal, const char* why, const QStringList& arguments = {});

        bool isPlayable() const { return verdict == Verdict::Playable; }
        qint64 frames() const { return blockAlign > 0 ? dataBytes / blockAlign : 0; }
        qint64 durationMs() const { return sampleRate > 0 ? frames() * 1000 / sampleRate : 0; }
    };

    // Reads the chunk headers and the format of the sound on device (open,
    // seekable, at most ContentGate::MaxSoundBytes) from its start; reads no
    // samples.
    static Sound read(QIODevice* device);
    // The same for a file, which must be a regular file.
    static Sound readFile(const QString& path);
    // A reason of this reader in English (as the network client words the
    // same rule) in the learner's language; any other text as it is.
    static QString localReasonOf(const QString& reason);

    // Lowest and highest sample rate that plays.
    static constexpr int MinSampleRate = 1000;
    static constexpr int MaxSampleRate = 384000;
    static constexpr int MaxChannels = 8;
};
