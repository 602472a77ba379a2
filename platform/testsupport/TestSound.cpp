/*
 * Builds RIFF/WAVE files byte by byte and reads the shared table of sound-rule cases. chunk,
 * format and extensible make chunk headers and bodies; riff wraps chunks in the file header; wav
 * and pcm8 put these together for plain files. ruleCases splits each table line into name, parts
 * and reason, and ruleFile turns the parts into a file through number, body, raw and the same
 * builders.
 */
#include "TestSound.h"

#include <QFile>
#include <QStringList>
#include <QtEndian>

namespace {

void putU16(QByteArray& out, quint16 v)
{
    char b[2];
    // Fields are written little-endian: 0x0102 appends 02 then 01.
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void putU32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// A number of the case table: decimal or 0x hexadecimal.
qint64 number(const QString& text, bool* ok)
{
    // "0x1F" gives 31 and "16" gives 16; a word that is neither leaves ok false.
    return text.startsWith(QLatin1String("0x")) ? text.mid(2).toLongLong(ok, 16) : text.toLongLong(ok, 10);
}

// A chunk body of the case table: hex digits, N*HH, or "-".
QByteArray body(const QString& text, bool* ok)
{
    *ok = true;
    if (text == QLatin1String("-"))
        return QByteArray();
    const qsizetype star = text.indexOf(QLatin1Char('*'));
    // "3*ff" gives three bytes of 0xff; if either side is not a number, ok is false.
    if (star >= 0) {
        bool valueOk = false;
        const int count = text.left(star).toInt(ok);
        const int value = text.mid(star + 1).toInt(&valueOk, 16);
        *ok = *ok && valueOk;
        return QByteArray(count, char(value));
    }
    // Two digits make one byte: "a0b1" gives two bytes and passes the check below, since 2 * 2 ==
    // 4.
    const QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    *ok = bytes.size() * 2 == text.size();
    return bytes;
}

// The bytes of a raw part: "\xHH" one byte, any other character as it stands.
QByteArray raw(const QString& text)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "ab\x00c" gives a, b, a zero byte and c: i moves to the last hex digit, and the loop's
        // ++i steps past it.
        if (text.mid(i, 2) == QLatin1String("\\x")) {
            bytes += char(text.mid(i + 2, 2).toInt(nullptr, 16));
            i += 3;
        } else {
            bytes += text.at(i).toLatin1();
        }
    }
    return bytes;
}

// The file one line's parts describe; empty, and ok false, for a part not understood.
QByteArray ruleFile(const QString& parts, bool* ok, QString* wrong)
{
    QByteArray chunks;
    QByteArray bytes;
    bool isRaw = false;
    qint64 length = -1;
    *ok = true;
    // Parts are "kind words" separated by ';', e.g. "fmt 1 1 8000 8; chunk data 4*00".
    for (const QString& part : parts.split(QLatin1Char(';'))) {
        const QString p = part.trimmed();
        const qsizetype space = p.indexOf(QLatin1Char(' '));
        const QString kind = space < 0 ? p : p.left(space);
        const QString rest = space < 0 ? QString() : p.mid(space + 1);
        const QStringList a = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QList<qint64> n;
        bool numbers = true;
        for (const QString& word : a) {
            bool isNumber = false;
            n.append(number(word, &isNumber));
            numbers = numbers && isNumber;
        }
        // raw sets the whole file: chunks gathered by other parts are dropped below, though length
        // still applies.
        if (kind == QLatin1String("raw")) {
            isRaw = true;
            bytes = raw(rest);
        } else if (kind == QLatin1String("length") && a.size() == 1) {
            length = number(a.at(0), ok);
        } else if (kind == QLatin1String("fmt") && numbers && (a.size() == 4 || a.size() == 5)) {
            chunks += TestSound::chunk("fmt ", TestSound::format(quint16(n.at(0)), int(n.at(1)), int(n.at(2)),
                                                                 int(n.at(3)), a.size() == 5 ? int(n.at(4)) : -1));
        } else if (kind == QLatin1String("ext") && numbers && a.size() == 4) {
            chunks += TestSound::chunk("fmt ", TestSound::extensible(quint16(n.at(0)), int(n.at(1)), int(n.at(2)),
                                                                     int(n.at(3))));
        } else if (kind == QLatin1String("chunk") && (a.size() == 2 || a.size() == 3) && a.at(0).size() == 4) {
            // The id is four characters with '_' for a space, so fmt_ names "fmt ". A third word
            // sets the size field, as in chunk data 4*00 100, which claims 100 bytes while holding
            // four.
            const QByteArray id = QString(a.at(0)).replace(QLatin1Char('_'), QLatin1Char(' ')).toLatin1();
            const QByteArray b = body(a.at(1), ok);
            chunks += TestSound::chunk(id.constData(), b, a.size() == 3 ? quint32(n.at(2)) : quint32(b.size()));
        } else {
            *ok = false;
        }
        // The first part not understood ends the line, and that part is put in wrong.
        if (!*ok) {
            *wrong = p;
            return QByteArray();
        }
    }
    if (!isRaw)
        bytes = TestSound::riff(chunks);
    // Example: length 10 cuts a 44-byte file to 10 bytes; length 50 adds six zero bytes.
    if (length >= 0 && length < bytes.size())
        bytes.truncate(length);
    else if (length > bytes.size())
        bytes.append(QByteArray(length - bytes.size(), '\0'));
    return bytes;
}

} // namespace

QByteArray TestSound::chunk(const char* id, const QByteArray& body)
{
    return chunk(id, body, quint32(body.size()));
}

QByteArray TestSound::chunk(const char* id, const QByteArray& body, quint32 size)
{
    QByteArray out(id, 4);
    putU32(out, size);
    // The pad byte follows the body's length, not the size field: a 3-byte body makes 4 + 4 + 3 +
    // 1 = 12 bytes.
    out += body;
    if (body.size() % 2)
        out += '\0';
    return out;
}

QByteArray TestSound::format(quint16 tag, int channels, int rate, int bits, int blockAlign)
{
    // Example: 2 channels of 16 bits give align 4, and at 44100 Hz a byte rate of 176400.
    const int align = blockAlign < 0 ? channels * bits / 8 : blockAlign;
    QByteArray out;
    putU16(out, tag);
    putU16(out, quint16(channels));
    putU32(out, quint32(rate));
    putU32(out, quint32(rate * align));
    putU16(out, quint16(align));
    putU16(out, quint16(bits));
    return out;
}

QByteArray TestSound::extensible(quint16 subTag, int channels, int rate, int bits)
{
    QByteArray out = format(0xFFFE, channels, rate, bits);
    // 22 counts the bytes that follow: 2 + 4 + 2 + 14.
    putU16(out, 22);
    putU16(out, quint16(bits));         // valid bits
    putU32(out, channels == 2 ? 3 : 4); // speaker positions
    putU16(out, subTag);
    out.append("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    return out;
}

QByteArray TestSound::riff(const QByteArray& chunks)
{
    QByteArray out("RIFF");
    // The size covers "WAVE" and the chunks. pcm8 with no samples has a 24-byte fmt chunk and an
    // 8-byte data chunk, so the size is 36, in a 44-byte file.
    putU32(out, quint32(4 + chunks.size()));
    return out + "WAVE" + chunks;
}

QByteArray TestSound::wav(quint16 tag, int channels, int rate, int bits, const QByteArray& samples)
{
    return riff(chunk("fmt ", format(tag, channels, rate, bits)) + chunk("data", samples));
}

QByteArray TestSound::pcm8(const QByteArray& samples)
{
    return wav(1, 1, 8000, 8, samples);
}

QList<TestSound::RuleCase> TestSound::ruleCases(QString* error)
{
    QFile table(QStringLiteral(VIREDA_SOUND_RULE_CASES));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read %1").arg(table.fileName());
        return {};
    }
    QList<RuleCase> cases;
    int lineNumber = 0;
    while (!table.atEnd()) {
        const QString line = QString::fromUtf8(table.readLine()).trimmed();
        // The count runs before blank and # lines are skipped, so error messages name the line as
        // it stands in the table.
        ++lineNumber;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('|'));
        // Each line needs exactly three fields split at '|'. Any line not understood makes the
        // whole result empty, not a partial list.
        bool ok = fields.size() == 3;
        QString wrong = line;
        const QByteArray file = ok ? ruleFile(fields.at(1), &ok, &wrong) : QByteArray();
        if (!ok) {
            *error = QStringLiteral("%1, line %2: not understood: %3").arg(table.fileName()).arg(lineNumber).arg(wrong);
            return {};
        }
        cases.append({fields.at(0).trimmed(), file, fields.at(2).trimmed()});
    }
    return cases;
}
