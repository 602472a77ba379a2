#pragma once

#include "UnicodeText.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// A text file of study terms read once for the import: its text as the
// import takes it (controls and what XML cannot hold left out, every line
// ending in a line feed), kept in pieces of whole lines, and what the import
// checks of it on the way.
class TermListSource
{
public:
    enum Problem { NoProblem, CannotOpen, TooLarge, NotText, LineTooLong, TooManyTerms, TermTooLong, Stopped };

    // What the cells of one column hold: the cells that are not blank, and
    // their characters as a list file writes them (markup escaped).
    struct Column
    {
        qint64 cells = 0;
        qint64 escapedLength = 0;
    };

    // How far the reading has come (bytes of all); false stops it.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    // Bytes read (and checked) between two looks at the clock.
    static constexpr qint64 PieceBytes = 64 * 1024;

    // Reads pieceBytes at a time; what is read does not depend on it.
    explicit TermListSource(qint64 pieceBytes = PieceBytes);

    // Reads and checks the file at path; false when it cannot be imported
    // (problem() says why) or progress stopped it.
    bool read(const QString& path, const Progress& progress = {});

    Problem problem() const { return mProblem; }
    // The line a line problem was found on, from 1.
    int problemLine() const { return mProblemLine; }
    UnicodeText::Mark mark() const { return mMark; }
    // Bytes the file's encoding does not allow were met (and replaced).
    bool undecodable() const { return mUndecodable; }
    // Characters left out: controls and what XML cannot hold.
    int dropped() const { return mDropped; }
    // The cells of the first line.
    QStringList firstLine() const { return mFirstLine; }
    // One entry per cell of the first line, up to MaxColumns.
    QList<Column> columns() const { return mColumns; }

    // The text, in pieces; a piece taken is gone from the source.
    int pieceCount() const { return int(mPieces.size()); }
    QString takePiece(int i);

    // The file is gone or not as it was read.
    bool changedOnDisk() const;

    // The columns whose cells are counted.
    static constexpr int MaxColumns = 4;
    // The characters text takes in a list file, markup escaped.
    static qint64 escapedLength(QStringView text);

private:
    // Takes the complete lines of text; false once the file is refused.
    bool takeLines(QString& text, bool last);
    bool takeLine(QStringView line);
    void reset();

    qint64 mPieceBytes = PieceBytes;
    Problem mProblem = NoProblem;
    int mProblemLine = 0;
    UnicodeText::Mark mMark = UnicodeText::NoMark;
    bool mUndecodable = false;
    int mDropped = 0;
    QStringList mFirstLine;
    QList<Column> mColumns;
    QList<QString> mPieces;
    QString mPiece;
    bool mCarriageReturnHeld = false;
    int mLines = 0;
    int mTerms = 0;
    qint64 mNuls = 0;
    qint64 mOdd = 0;
    qint64 mChars = 0;
    QString mPath;
    qint64 mSize = -1;
    QDateTime mModified;
};
