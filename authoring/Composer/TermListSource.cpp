#include "TermListSource.h"

#include "ContentGate.h"
#include "ZoWordList.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <utility>

namespace {

bool isControl(char16_t u)
{
    return u < 0x20 && u != '\t' && u != '\n' && u != '\r';
}

// How much of bytes can be decoded now without cutting a character; the
// rest waits for the next piece. In UTF-8 that is up to the last byte below
// 0x80, which is always a character of its own: a sequence cut there is
// known as cut (or as not UTF-8) before it, so the decoder keeps nothing
// across the cut (Qt's keeps a sequence cut at the end of a piece, then
// drops the next piece's first byte when that does not continue it). The
// bytes before from were looked at already. In UTF-16: whole code units.
qsizetype decodableLength(const QByteArray& bytes, qsizetype from, bool utf16)
{
    if (utf16)
        return bytes.size() & ~qsizetype(1);
    for (qsizetype i = bytes.size(); i > from; --i) {
        if (uchar(bytes.at(i - 1)) < 0x80)
            return i;
    }
    return 0;
}

} // namespace

qint64 TermListSource::escapedLength(QStringView text)
{
    qint64 length = text.size();
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            length += 4;
            break;
        case '<':
        case '>':
            length += 3;
            break;
        case '"':
            length += 5;
            break;
        default:
            break;
        }
    }
    return length;
}

TermListSource::TermListSource(qint64 pieceBytes)
    : mPieceBytes(qMax<qint64>(1, pieceBytes))
{
}

void TermListSource::reset()
{
    *this = TermListSource(mPieceBytes);
}

QString TermListSource::takePiece(int i)
{
    return std::exchange(mPieces[i], QString());
}

bool TermListSource::changedOnDisk() const
{
    const QFileInfo info(mPath);
    return !info.exists() || info.size() != mSize || info.lastModified() != mModified;
}

bool TermListSource::read(const QString& path, const Progress& progress)
{
    reset();
    mPath = path;
    mMark = UnicodeText::detect(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        mProblem = CannotOpen;
        return false;
    }
    mSize = file.size();
    mModified = QFileInfo(file).lastModified();
    if (mSize > ContentGate::MaxImportBytes) {
        mProblem = TooLarge;
        return false;
    }
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    if (mMark == UnicodeText::Utf16BigEndianMark)
        encoding = QStringConverter::Utf16BE;
    else if (mMark == UnicodeText::Utf16LittleEndianMark)
        encoding = QStringConverter::Utf16LE;
    // The decoder drops a leading mark; it is never left inside a character.
    QStringDecoder decoder(encoding);
    const bool utf16 = encoding != QStringConverter::Utf8;
    QByteArray undecoded;
    QString held;
    qint64 done = 0;
    for (bool last = false; !last;) {
        const QByteArray bytes = file.read(mPieceBytes);
        if (file.error() != QFileDevice::NoError) {
            mProblem = CannotOpen;
            return false;
        }
        done += bytes.size();
        // A file growing while it is read stops at the limit.
        if (done > ContentGate::MaxImportBytes) {
            mProblem = TooLarge;
            return false;
        }
        last = bytes.isEmpty() || file.atEnd();
        const qsizetype seen = undecoded.size();
        undecoded += bytes;
        const qsizetype length = last ? undecoded.size() : decodableLength(undecoded, seen, utf16);
        QString text = std::exchange(held, QString());
        if (length > 0) {
            text += decoder.decode(QByteArrayView(undecoded).first(length));
            undecoded.remove(0, length);
        }
        // A high surrogate may be followed by its low one in the next piece.
        if (!last && !text.isEmpty() && text.back().isHighSurrogate()) {
            held = text.back();
            text.chop(1);
        }
        if (!takeLines(text, last))
            return false;
        if (progress && !progress(done, mSize)) {
            mProblem = Stopped;
            return false;
        }
    }
    mUndecodable = decoder.hasError();
    // Many controls and undecodable bytes: a picture, a program, or UTF-16
    // without its mark.
    if (mOdd > 16 && mOdd * 10 > mChars)
        mProblem = NotText;
    if (mProblem != NoProblem) {
        mPieces.clear();
        return false;
    }
    return true;
}

bool TermListSource::takeLines(QString& text, bool last)
{
    qsizetype controls = 0;
    for (const QChar c : std::as_const(text)) {
        const char16_t u = c.unicode();
        if (u == 0) {
            // A NUL is never text.
            mProblem = NotText;
            mPieces.clear();
            return false;
        }
        controls += isControl(u);
        mOdd += isControl(u) || u == 0xFFFD;
    }
    mChars += text.size();
    // Past a line's problem only what shows a file is no text is looked at.
    if (mProblem != NoProblem)
        return true;
    if (controls > 0) {
        QChar* out = text.data();
        for (const QChar c : std::as_const(text)) {
            if (!isControl(c.unicode()))
                *out++ = c;
        }
        text.truncate(out - text.constData());
    }
    const qsizetype cleanLength = text.size();
    text = ContentGate::toXmlText(text);
    mDropped += int(controls + cleanLength - text.size());
    // A carriage return may be followed by its line feed in the next piece,
    // past characters left out.
    if (std::exchange(mCarriageReturnHeld, false))
        text.prepend(QLatin1Char('\r'));
    if (!last && text.endsWith(QLatin1Char('\r'))) {
        text.chop(1);
        mCarriageReturnHeld = true;
    }
    // CR LF, a lone CR (old Mac files) and LF each end a line.
    if (text.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }

    mPiece += text;
    qsizetype start = 0;
    for (qsizetype end = mPiece.indexOf(QLatin1Char('\n')); end >= 0; end = mPiece.indexOf(QLatin1Char('\n'), start)) {
        if (!takeLine(QStringView(mPiece).mid(start, end - start)))
            return true;
        start = end + 1;
    }
    if (last) {
        // A file without a line feed still has its one line, if empty.
        if ((start < mPiece.size() || mLines == 0) && !takeLine(QStringView(mPiece).mid(start)))
            return true;
        mPieces.append(std::exchange(mPiece, QString()));
        return true;
    }
    // The line not ended yet cannot be longer than a line may be.
    if (mPiece.size() - start > ContentGate::MaxImportLineLength) {
        mProblem = LineTooLong;
        mProblemLine = mLines + 1;
        return true;
    }
    if (start > 0) {
        mPieces.append(mPiece.left(start));
        mPiece.remove(0, start);
    }
    return true;
}

bool TermListSource::takeLine(QStringView line)
{
    ++mLines;
    if (line.size() > ContentGate::MaxImportLineLength) {
        mProblem = LineTooLong;
        mProblemLine = mLines;
        return false;
    }
    if (mLines == 1) {
        for (const QStringView cell : line.split(QLatin1Char('\t')))
            mFirstLine << cell.toString();
        mColumns.resize(qMin(int(mFirstLine.size()), MaxColumns));
    }
    if (!line.trimmed().isEmpty() && ++mTerms > ZoWordList::maxWords()) {
        mProblem = TooManyTerms;
        mProblemLine = mLines;
        return false;
    }
    const QList<QStringView> cells = line.split(QLatin1Char('\t'));
    for (int i = 0; i < cells.size(); ++i) {
        const QStringView cell = cells.at(i).trimmed();
        if (cell.size() > ContentGate::MaxTermLength) {
            mProblem = TermTooLong;
            mProblemLine = mLines;
            return false;
        }
        if (i < mColumns.size() && !cell.isEmpty()) {
            ++mColumns[i].cells;
            mColumns[i].escapedLength += escapedLength(cell);
        }
    }
    return true;
}
