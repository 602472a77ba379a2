/*
 * Checks whether a sound file is a WAV that plays and where its samples lie. read walks the RIFF
 * chunks after the 12-byte header, hands the fmt body to readFormat, notes the first data chunk,
 * and stops once both are found. The result carries a verdict, the samples' offset and a length
 * trimmed to whole frames. A refusal keeps its English reason with its arguments so localReason
 * can translate it, and localReasonOf maps an English reason text back to its translation by
 * matching it against every reason source.
 */
#include "WavReader.h"

#include "ContentGate.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QtEndian>

namespace {

// Format tags as they stand in the first two bytes of a fmt chunk; tagName names these and a few
// more for messages.
constexpr quint16 TagPcm = 0x0001;
constexpr quint16 TagFloat = 0x0003;
constexpr quint16 TagALaw = 0x0006;
constexpr quint16 TagMuLaw = 0x0007;
constexpr quint16 TagExtensible = 0xFFFE;
// Chunks a file may hold before its samples; real files have a handful.
constexpr int MaxChunks = 4096;

// The GUID of an extensible header's sub-format after its first two bytes.
const char SubFormatTail[14] = {0x00, 0x00, 0x00,       0x00, 0x10, 0x00,       char(0x80),
                                0x00, 0x00, char(0xAA), 0x00, 0x38, char(0x9B), 0x71};

quint16 u16(const char* p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 u32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

QString tagName(quint16 tag)
{
    switch (tag) {
    case TagPcm:
        return QStringLiteral("PCM");
    case 0x0002:
        return QStringLiteral("MS-ADPCM");
    case TagFloat:
        return QStringLiteral("IEEE float");
    case TagALaw:
        return QStringLiteral("A-law");
    case TagMuLaw:
        return QStringLiteral("mu-law");
    case 0x0011:
        return QStringLiteral("IMA-ADPCM");
    case 0x0031:
        return QStringLiteral("GSM 6.10");
    case 0x0055:
        return QStringLiteral("MPEG Layer 3");
    default:
        // A tag without a name shows as four hex digits, as "format 0x1234".
        return QStringLiteral("format 0x%1").arg(tag, 4, 16, QLatin1Char('0'));
    }
}

// Why a sound does not play: the reasons of the context "WavReader".
const char* const NotReadable = QT_TRANSLATE_NOOP("WavReader", "it is not a readable file");
const char* const NotWav = QT_TRANSLATE_NOOP("WavReader", "it is not a WAV sound");
const char* const FormatCutShort = QT_TRANSLATE_NOOP("WavReader", "its format chunk is cut short");
const char* const NoSamples = QT_TRANSLATE_NOOP("WavReader", "it holds no samples");
const char* const ExtensibleCutShort = QT_TRANSLATE_NOOP("WavReader", "its extensible format chunk is cut short");
const char* const NoChannels = QT_TRANSLATE_NOOP("WavReader", "it has no channels");
const char* const NoRate = QT_TRANSLATE_NOOP("WavReader", "its sample rate is 0");
const char* const EncodingUnplayable = QT_TRANSLATE_NOOP("WavReader", "its encoding (%1) does not play");
const char* const TooManyChannels = QT_TRANSLATE_NOOP("WavReader", "it has %1 channels, more than %2");
const char* const RateUnplayable = QT_TRANSLATE_NOOP("WavReader", "its sample rate of %1 Hz does not play");
const char* const FrameMismatch = QT_TRANSLATE_NOOP("WavReader", "its frame size does not match its format");
const char* const PastSizeLimit = QT_TRANSLATE_NOOP("WavReader", "it is larger than %1 MB");
const char* const TwoFormats = QT_TRANSLATE_NOOP("WavReader", "it has two format chunks");
const char* const NoFormat = QT_TRANSLATE_NOOP("WavReader", "it has no format chunk");
// localReasonOf searches only this list: a reason missing from it would stay in English.
const char* const Reasons[] = {NotReadable,   NotWav,        FormatCutShort,     NoSamples,       ExtensibleCutShort,
                               NoChannels,    NoRate,        EncodingUnplayable, TooManyChannels, RateUnplayable,
                               FrameMismatch, PastSizeLimit, TwoFormats,         NoFormat};

// The sound comes by value, so fields filled before the refusal, such as channels and format name,
// go back with the verdict.
WavReader::Sound refused(WavReader::Sound sound, WavReader::Verdict verdict, const char* why,
                         const QStringList& arguments = {})
{
    sound.refuse(verdict, why, arguments);
    return sound;
}

// Why a format does not play: a reason of the context "WavReader" and its arguments.
struct Refusal
{
    Refusal() = default;
    Refusal(const char* reason, const QStringList& values = {})
        : why(reason)
        , arguments(values)
    {
    }

    const char* why = nullptr;
    QStringList arguments;
};

// Fills sound's format from a fmt chunk's body; no reason when it plays.
Refusal readFormat(const QByteArray& f, WavReader::Sound* sound, WavReader::Verdict* verdict)
{
    *verdict = WavReader::Verdict::NotWav;
    // The verdict moves as the checks pass: a damaged header is NotWav, an intact one whose
    // encoding or range does not play is Unsupported, a frame size at odds with the format is
    // NotWav again, and only a format passing all is Playable.
    if (f.size() < 16)
        return {FormatCutShort};
    const char* d = f.constData();
    quint16 tag = u16(d);
    sound->channels = u16(d + 2);
    // Clamped so a rate beyond the int range stays a large positive number the range check
    // refuses, not a negative one.
    sound->sampleRate = int(qMin<quint32>(u32(d + 4), 0x7FFFFFFF));
    sound->blockAlign = u16(d + 12);
    sound->bits = u16(d + 14);
    if (tag == TagExtensible) {
        // An extensible header needs 40 bytes of body and an extension size of at least 22; the
        // tag is then the sub-format's first two bytes, and a differing tail makes it unknown.
        if (f.size() < 40 || u16(d + 16) < 22)
            return {ExtensibleCutShort};
        tag = u16(d + 24);
        if (QByteArray(d + 26, 14) != QByteArray(SubFormatTail, 14))
            tag = 0xFFFF; // a sub-format of another maker
    }
    sound->formatName = tagName(tag);
    if (sound->channels < 1)
        return {NoChannels};
    if (sound->sampleRate <= 0)
        return {NoRate};
    *verdict = WavReader::Verdict::Unsupported;
    const int bits = sound->bits;
    if (tag == TagPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32))
        sound->encoding = WavReader::Encoding::Integer;
    else if (tag == TagFloat && (bits == 32 || bits == 64))
        sound->encoding = WavReader::Encoding::Float;
    else if (tag == TagMuLaw && bits == 8)
        sound->encoding = WavReader::Encoding::MuLaw;
    else if (tag == TagALaw && bits == 8)
        sound->encoding = WavReader::Encoding::ALaw;
    if (sound->encoding == WavReader::Encoding::Unknown) {
        const bool known = tag == TagPcm || tag == TagFloat || tag == TagMuLaw || tag == TagALaw;
        if (known)
            sound->formatName += QStringLiteral(", %1 bit").arg(bits);
        return {EncodingUnplayable, {sound->formatName}};
    }
    if (sound->channels > WavReader::MaxChannels)
        return {TooManyChannels, {QString::number(sound->channels), QString::number(WavReader::MaxChannels)}};
    if (sound->sampleRate < WavReader::MinSampleRate || sound->sampleRate > WavReader::MaxSampleRate)
        return {RateUnplayable, {QString::number(sound->sampleRate)}};
    *verdict = WavReader::Verdict::NotWav;
    // Example: 2 channels of 16 bits need a block align of 4. With channels at least 1 and bits at
    // least 8 here, a playable format's blockAlign is never 0, which the remainder in read relies
    // on.
    if (sound->blockAlign != sound->channels * bits / 8)
        return {FrameMismatch};
    *verdict = WavReader::Verdict::Playable;
    return {};
}

QString filled(QString text, const QStringList& arguments)
{
    // Each arg() fills the lowest-numbered %n left, so arguments go in the order of their numbers.
    for (const QString& argument : arguments)
        text = text.arg(argument);
    return text;
}

} // namespace

void WavReader::Sound::refuse(Verdict refusal, const char* why, const QStringList& arguments)
{
    verdict = refusal;
    reasonSource = why;
    reasonArguments = arguments;
    // reason holds the English text with arguments filled in; the source and arguments are kept so
    // localReason can translate it later.
    reason = filled(QString::fromLatin1(why), arguments);
}

QString WavReader::Sound::localReason() const
{
    // A reason without a source is given back as it stands.
    if (!reasonSource)
        return reason;
    return filled(QCoreApplication::translate("WavReader", reasonSource), reasonArguments);
}

QString WavReader::localReasonOf(const QString& reason)
{
    for (const char* source : Reasons) {
        // The reason with its %1, %2 standing for any text.
        QString pattern = QRegularExpression::escape(QString::fromLatin1(source));
        // Each escaped %1, %2 becomes a capture: "its encoding (GSM 6.10) does not play" yields
        // the argument "GSM 6.10" for the translated text.
        pattern.replace(QRegularExpression(QStringLiteral("\\\\%\\d")), QStringLiteral("(.+)"));
        const QRegularExpressionMatch match =
            QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(reason);
        // The first source matching the whole reason wins; a reason matching none comes back
        // unchanged.
        if (match.hasMatch())
            return filled(QCoreApplication::translate("WavReader", source), match.capturedTexts().mid(1));
    }
    return reason;
}

WavReader::Sound WavReader::read(QIODevice* device)
{
    Sound sound;
    if (!device || !device->isOpen() || !device->seek(0))
        return refused(sound, Verdict::Unreadable, NotReadable);
    const qint64 size = device->size();
    // The limit is shown in MB: shifting by 20 divides by 1048576.
    if (size > ContentGate::MaxSoundBytes)
        return refused(sound, Verdict::TooLarge, PastSizeLimit, {QString::number(ContentGate::MaxSoundBytes >> 20)});
    const QByteArray riff = device->read(12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE")
        return refused(sound, Verdict::NotWav, NotWav);
    qint64 pos = 12;
    bool haveFormat = false;
    qint64 dataOffset = -1;
    quint32 dataSize = 0;
    // pos + 8 <= size leaves room for a chunk header, and MaxChunks bounds the walk over a file of
    // many tiny chunks.
    for (int chunks = 0; pos + 8 <= size && chunks < MaxChunks; ++chunks) {
        if (!device->seek(pos))
            return refused(sound, Verdict::Unreadable, NotReadable);
        const QByteArray chunk = device->read(8);
        if (chunk.size() < 8)
            return refused(sound, Verdict::Unreadable, NotReadable);
        const QByteArray id = chunk.left(4);
        const quint32 chunkSize = u32(chunk.constData() + 4);
        const qint64 body = pos + 8;
        const qint64 available = size - body;
        if (id == "fmt ") {
            if (haveFormat)
                return refused(sound, Verdict::NotWav, TwoFormats);
            if (chunkSize > available)
                return refused(sound, Verdict::NotWav, FormatCutShort);
            Verdict verdict = Verdict::NotWav;
            // At most 40 bytes are read, the most readFormat looks at, however large the chunk
            // claims to be.
            const Refusal why = readFormat(device->read(qMin<qint64>(chunkSize, 40)), &sound, &verdict);
            if (why.why)
                return refused(sound, verdict, why.why, why.arguments);
            haveFormat = true;
        } else if (id == "data" && dataOffset < 0) {
            // Only the first data chunk counts; a later one is passed over like any other chunk.
            dataOffset = body;
            dataSize = chunkSize;
            // A recorder that never wrote the size leaves 0 or 0xFFFFFFFF: the samples run to the end.
            if (chunkSize == 0 || chunkSize == 0xFFFFFFFFu || chunkSize >= available)
                break;
        }
        // With fmt before data the walk stops at the data chunk. A data chunk that runs to the end
        // before any fmt ends the walk too, and the file is refused for having no format.
        if (haveFormat && dataOffset >= 0)
            break;
        // Bodies are padded to even length: a 7-byte chunk at pos 12 puts the next header at 12 +
        // 8 + 7 + 1 = 28.
        pos = body + chunkSize + (chunkSize & 1);
    }
    if (!haveFormat)
        return refused(sound, Verdict::NotWav, NoFormat);
    if (dataOffset < 0)
        return refused(sound, Verdict::NoSamples, NoSamples);
    const qint64 available = size - dataOffset;
    // Example: a declared 1000 bytes with 898 left after the offset gives 898, trimmed below to
    // 896 for 4-byte frames.
    qint64 length = dataSize == 0 || dataSize == 0xFFFFFFFFu ? available : qMin<qint64>(dataSize, available);
    length -= length % sound.blockAlign;
    if (length <= 0)
        return refused(sound, Verdict::NoSamples, NoSamples);
    sound.dataOffset = dataOffset;
    sound.dataBytes = length;
    sound.verdict = Verdict::Playable;
    return sound;
}

WavReader::Sound WavReader::readFile(const QString& path)
{
    const QFileInfo info(path);
    // "Content" paths are files on disk, never Qt resources.
    if (path.isEmpty() || path.startsWith(QLatin1Char(':')) || !info.isFile())
        return refused(Sound(), Verdict::Unreadable, NotReadable);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(Sound(), Verdict::Unreadable, NotReadable);
    return read(&file);
}
