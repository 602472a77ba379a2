/*
 * Presents a WAV file as a read-only, unbuffered QIODevice whose bytes are the file's samples
 * converted into one Qt sample format, read from disk only as they are asked for. openSound has
 * WavReader parse the header, opens the file and fixes the output format. Each readData call maps
 * the output position mPos to a frame, reads whole blocks from the file and passes them through
 * convert, which expands each sample to a double with decode and writes it back with encode. Sizes
 * and positions are counted in converted bytes, not in file bytes.
 */
#include "WavStream.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

// G.711 expansions to 16-bit linear samples.
qint16 muLaw(quint8 byte)
{
    // The byte is inverted first; after that a set top bit means a negative sample, and the bias
    // added before the shift is taken off again afterwards.
    const quint8 u = quint8(~byte);
    const int exponent = (u >> 4) & 0x07;
    const int magnitude = ((((u & 0x0F) << 3) + 0x84) << exponent) - 0x84;
    return qint16((u & 0x80) ? -magnitude : magnitude);
}

qint16 aLaw(quint8 byte)
{
    // Unlike mu-law, a set top bit here means a positive sample.
    const quint8 a = byte ^ 0x55;
    const int exponent = (a >> 4) & 0x07;
    int magnitude = (a & 0x0F) << 4;
    magnitude = exponent == 0 ? magnitude + 8 : (magnitude + 0x108) << (exponent - 1);
    return qint16((a & 0x80) ? magnitude : -magnitude);
}

// One stored sample as a value in [-1, 1].
double decode(const WavReader::Sound& sound, const char* p)
{
    switch (sound.encoding) {
    case WavReader::Encoding::Integer:
        switch (sound.bits) {
        case 8:
            // Stored 8-bit samples are unsigned with 128 as silence: 0 gives -1.0 and 255 gives
            // about 0.992.
            return (int(quint8(*p)) - 128) / 128.0;
        case 16:
            return qFromLittleEndian<qint16>(p) / 32768.0;
        case 24: {
            // The three bytes go into the top of a 32-bit word, and the arithmetic shift right by
            // 8 extends the sign: bytes 00 00 80 give 0x80000000 >> 8 = -8388608, which is -1.0.
            const qint32 v = qint32(quint32(quint8(p[0])) << 8 | quint32(quint8(p[1])) << 16
                                    | quint32(quint8(p[2])) << 24)
                             >> 8;
            return v / 8388608.0;
        }
        default:
            // Every integer width other than 8, 16 and 24 is read as 32-bit.
            return qFromLittleEndian<qint32>(p) / 2147483648.0;
        }
    case WavReader::Encoding::Float: {
        const double v = sound.bits == 64 ? qFromLittleEndian<double>(p) : double(qFromLittleEndian<float>(p));
        // Silence for NaN and infinities, the loudest sample past full scale.
        return std::isfinite(v) ? qBound(-1.0, v, 1.0) : 0.0;
    }
    case WavReader::Encoding::MuLaw:
        return muLaw(quint8(*p)) / 32768.0;
    case WavReader::Encoding::ALaw:
        return aLaw(quint8(*p)) / 32768.0;
    case WavReader::Encoding::Unknown:
        break;
    }
    return 0.0;
}

// The wanted format's full scale maps to [-1, 1] and results are clamped: v = 1.0 gives 256,
// stored as 255 in UInt8, and 32768, stored as 32767 in Int16. Float output is not clamped here
// because decode already bounds it. Other formats write nothing, but convert never reaches this
// for them because bytesOf returns 0.
void encode(double v, QAudioFormat::SampleFormat format, char* out)
{
    switch (format) {
    case QAudioFormat::UInt8:
        *out = char(quint8(qBound(0.0, std::round(v * 128.0) + 128.0, 255.0)));
        break;
    case QAudioFormat::Int16:
        qToLittleEndian<qint16>(qint16(qBound(-32768.0, std::round(v * 32768.0), 32767.0)), out);
        break;
    case QAudioFormat::Int32:
        qToLittleEndian<qint32>(qint32(qBound(-2147483648.0, std::round(v * 2147483648.0), 2147483647.0)), out);
        break;
    case QAudioFormat::Float:
        qToLittleEndian<float>(float(v), out);
        break;
    default:
        break;
    }
}

int bytesOf(QAudioFormat::SampleFormat format)
{
    switch (format) {
    case QAudioFormat::UInt8:
        return 1;
    case QAudioFormat::Int16:
        return 2;
    case QAudioFormat::Int32:
    case QAudioFormat::Float:
        return 4;
    default:
        return 0;
    }
}

// Bytes read from the file at once at most.
constexpr qint64 MaxChunk = 256 * 1024;

} // namespace

WavStream::WavStream(QObject* parent)
    : QIODevice(parent)
{
}

// Mu-law and A-law expand to 16-bit, and 24-bit integers widen to Int32.
QAudioFormat::SampleFormat WavStream::nativeFormat(const WavReader::Sound& sound)
{
    switch (sound.encoding) {
    case WavReader::Encoding::Integer:
        return sound.bits == 8 ? QAudioFormat::UInt8 : sound.bits == 16 ? QAudioFormat::Int16 : QAudioFormat::Int32;
    case WavReader::Encoding::Float:
        return QAudioFormat::Float;
    case WavReader::Encoding::MuLaw:
    case WavReader::Encoding::ALaw:
        return QAudioFormat::Int16;
    case WavReader::Encoding::Unknown:
        break;
    }
    return QAudioFormat::Unknown;
}

// Any trailing bytes too few for a whole sample are dropped. An empty result means the width, the
// format or the encoding cannot be handled.
QByteArray WavStream::convert(const WavReader::Sound& sound, const QByteArray& samples,
                              QAudioFormat::SampleFormat format)
{
    const int in = sound.bits / 8;
    const int out = bytesOf(format);
    if (in <= 0 || out <= 0 || sound.encoding == WavReader::Encoding::Unknown)
        return QByteArray();
    const qint64 count = samples.size() / in;
    QByteArray converted(count * out, Qt::Uninitialized);
    // Integer samples already in the wanted format are copied as they are;
    // floats may hold what no device should get (NaN, infinities, far past 1).
    if (format == nativeFormat(sound) && in == out && sound.encoding == WavReader::Encoding::Integer) {
        std::memcpy(converted.data(), samples.constData(), size_t(count * in));
        return converted;
    }
    const char* from = samples.constData();
    char* to = converted.data();
    for (qint64 i = 0; i < count; ++i)
        encode(decode(sound, from + i * in), format, to + i * out);
    return converted;
}

bool WavStream::openSound(const QString& path, QAudioFormat::SampleFormat sampleFormat)
{
    // Resets the position and closes any earlier file, so a reopen with another sample format
    // starts from the beginning.
    close();
    mSound = WavReader::readFile(path);
    if (!mSound.isPlayable())
        return false;
    mFile.setFileName(path);
    if (!mFile.open(QIODevice::ReadOnly)) {
        mSound.refuse(WavReader::Verdict::Unreadable, QT_TRANSLATE_NOOP("WavReader", "it is not a readable file"));
        return false;
    }
    mFormat.setSampleRate(mSound.sampleRate);
    mFormat.setChannelCount(mSound.channels);
    // Unknown asks for the sound's own format.
    mFormat.setSampleFormat(sampleFormat == QAudioFormat::Unknown ? nativeFormat(mSound) : sampleFormat);
    mPos = 0;
    // Unbuffered so that QIODevice does no reading ahead of its own; mPos follows exactly what the
    // caller has received.
    return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void WavStream::close()
{
    QIODevice::close();
    mFile.close();
    mPos = 0;
}

// In converted bytes: frames times the output frame size.
qint64 WavStream::size() const
{
    return mSound.frames() * mFormat.bytesPerFrame();
}

bool WavStream::seek(qint64 pos)
{
    if (pos < 0 || pos > size() || !QIODevice::seek(pos))
        return false;
    mPos = pos;
    return true;
}

qint64 WavStream::readData(char* data, qint64 maxSize)
{
    const int outFrame = mFormat.bytesPerFrame();
    if (outFrame <= 0 || !mFile.isOpen())
        return -1;
    // The position may fall inside a frame; skip is how far in. Example: frame size 4, mPos 10 and
    // maxSize 5 give frame 2, skip 2 and (5 + 2 + 3) / 4 = 2 frames, so 8 bytes are converted and
    // 5 are returned from byte 2 onward.
    const qint64 frame = mPos / outFrame;
    const qint64 skip = mPos % outFrame;
    const qint64 frames = qMin(mSound.frames() - frame, qMax<qint64>(1, (maxSize + skip + outFrame - 1) / outFrame));
    if (frames <= 0)
        return 0;
    // One read from the file is capped at MaxChunk bytes of whole blocks, but covers at least one
    // block, so a reply can be shorter than maxSize.
    const qint64 want = qMin<qint64>(frames, qMax<qint64>(1, MaxChunk / mSound.blockAlign));
    if (!mFile.seek(mSound.dataOffset + frame * mSound.blockAlign))
        return -1;
    const QByteArray raw = mFile.read(want * mSound.blockAlign);
    const qint64 whole = raw.size() / mSound.blockAlign;
    // End of file gives 0; a read that ends in the middle of a block gives an error.
    if (whole <= 0)
        return raw.isEmpty() ? 0 : -1;
    const QByteArray converted = convert(mSound, raw.left(whole * mSound.blockAlign), mFormat.sampleFormat());
    const qint64 n = qMin<qint64>(maxSize, converted.size() - skip);
    std::memcpy(data, converted.constData() + skip, size_t(n));
    mPos += n;
    return n;
}

// The stream is read-only.
qint64 WavStream::writeData(const char*, qint64)
{
    return -1;
}
