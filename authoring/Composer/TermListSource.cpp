#include "TermListSource.h"

#include "ContentGate.h"
#include "ZoWordList.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <utility>

namespace {

// Bytes read (and checked) between two looks at the clock.
constexpr qint64 kFilePiece = 64 * 1024;

bool isControl(char16_t u)
{
    return u < 0x20 && u != '\t' && u != '\n' && u != '\r';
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

void TermListSource::reset()
{
    *this = TermListSource();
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
    // The decoder drops a leading mark and keeps the state of a character
    // split between two pieces.
    QStringDecoder decoder(encoding);
    QString held;
    qint64 done = 0;
    for (bool last = false; !last;) {
        const QByteArray bytes = file.read(kFilePiece);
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
        QString text = std::exchange(held, QString()) + decoder.decode(bytes);
        // A carriage return may be followed by its line feed, a high
        // surrogate by its low one, in the next piece.
        if (!last && !text.isEmpty() && (text.back() == QLatin1Char('\r') || text.back().isHighSurrogate())) {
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
