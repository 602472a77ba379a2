/*
 * Checks that reading a term list in pieces gives exactly what reading the whole file at once
 * gives, whatever bytes fall on the boundary between two pieces. Each data row supplies a head
 * that must end exactly at that boundary and a tail that opens the next piece.
 * piecesReadAsTheWhole pads the file with filler lines so the head lands on the edge. It then
 * reads the file twice through readWith: once with a piece size larger than the file, and once
 * with TermListSource::PieceBytes. COMPARE_OUTCOMES compares the two Outcome values. The same file
 * with an over-long term appended checks that both readings refuse it on the same line.
 */
#include "ContentGate.h"
#include "TermListSource.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Chooses how the test text becomes bytes. Utf8WithMark differs from Utf8 only in the mark that
// markOf puts at the start of the file.
enum Encoding { Utf8, Utf8WithMark, Utf16LittleEndian };

// Encodes without any byte-order mark, because markOf adds the mark exactly once at the start of
// the file. In UTF-16 every character here takes two bytes, so sizes stay even.
QByteArray encoded(const QString& text, Encoding encoding)
{
    if (encoding == Utf16LittleEndian)
        return QStringEncoder(QStringConverter::Utf16LE).encode(text);
    return text.toUtf8();
}

// Returns the byte-order mark for the encoding, or an empty array for plain UTF-8.
// piecesReadAsTheWhole subtracts its size from the edge, so the subtraction is zero when there is
// no mark.
QByteArray markOf(Encoding encoding)
{
    switch (encoding) {
    case Utf8WithMark:
        return QByteArray("\xEF\xBB\xBF");
    case Utf16LittleEndian:
        return QByteArray("\xFF\xFE");
    case Utf8:
        break;
    }
    return QByteArray();
}

// Whole lines of two cells, bytes long in the encoding; *lines counts them.
QByteArray filler(qint64 bytes, Encoding encoding, int* lines)
{
    QByteArray out;
    // unit is one character's width in bytes (1 in UTF-8, 2 in UTF-16). It keeps the padding
    // length below a whole number of characters.
    const int unit = encoding == Utf16LittleEndian ? 2 : 1;
    *lines = 0;
    for (;;) {
        const QByteArray line = encoded(QStringLiteral("Wort%1\tword%1\n").arg(*lines), encoding);
        // The loop stops while a second line of the current size would still not fit, so at least
        // one line's worth of bytes is left for the padding line. Example in UTF-8 with bytes =
        // 30: "Wort0\tword0\n" is 12 bytes, and 0 + 24 ≤ 30, so it is added. The next line would
        // give 12 + 24 = 36 > 30, so the loop breaks with 18 bytes left.
        if (out.size() + 2 * line.size() > bytes)
            break;
        out += line;
        ++*lines;
    }
    // The last line takes up what is left.
    const qint64 left = bytes - out.size() - 2 * unit;
    // An odd remainder in UTF-16 cannot be whole characters, so the function returns empty. The
    // caller's QVERIFY on !before.isEmpty() turns that into a test failure instead of a misplaced
    // edge.
    if (left < 0 || left % unit != 0)
        return QByteArray();
    // The padding line is a run of x's, an empty second cell and a line end. Continuing the
    // example: left = 30 − 12 − 2 = 16, so the line is 16 x's plus "\t\n", and the filler is
    // exactly 30 bytes. It is counted in *lines so that read.mid(fillerLines) starts at the head's
    // line.
    out += encoded(QString(int(left / unit), QLatin1Char('x')) + QStringLiteral("\t\n"), encoding);
    ++*lines;
    return out;
}

// What a reading gives: everything the import goes on with.
struct Outcome
{
    // Overwritten in readWith by source.problem(). The macro compares it first and stops there
    // when the whole reading was refused.
    int problem = -1;
    int problemLine = 0;
    bool undecodable = false;
    int dropped = 0;
    QStringList firstLine;
    // For each column, its cell count followed by its escaped length. Flattening them lets one
    // QCOMPARE cover every column in order.
    QList<qint64> cells;
    // All pieces joined in order. Pieces may split the text anywhere, as long as the joined text
    // matches the whole reading.
    QString text;
};

// The piece size alone decides the split. Any value above the file's size yields one piece, which
// is the reference reading.
Outcome readWith(const QString& path, qint64 pieceBytes)
{
    TermListSource source(pieceBytes);
    source.read(path);
    Outcome outcome;
    outcome.problem = source.problem();
    outcome.problemLine = source.problemLine();
    outcome.undecodable = source.undecodable();
    outcome.dropped = source.dropped();
    outcome.firstLine = source.firstLine();
    for (const TermListSource::Column& column : source.columns())
        outcome.cells << column.cells << column.escapedLength;
    // Takes every piece by index, from first to last. The result is only meaningful after read()
    // has finished the whole file.
    for (int i = 0; i < source.pieceCount(); ++i)
        outcome.text += source.takePiece(i);
    return outcome;
}

// A file refused is refused for the same reason, on the same line; nothing
// else of it is used.
#define COMPARE_OUTCOMES(pieces, whole)                                                                                \
    do {                                                                                                               \
        QCOMPARE((pieces).problem, (whole).problem);                                                                   \
        QCOMPARE((pieces).problemLine, (whole).problemLine);                                                           \
        if ((whole).problem != TermListSource::NoProblem)                                                              \
            break;                                                                                                     \
        QCOMPARE((pieces).undecodable, (whole).undecodable);                                                           \
        QCOMPARE((pieces).dropped, (whole).dropped);                                                                   \
        QCOMPARE((pieces).firstLine, (whole).firstLine);                                                               \
        QCOMPARE((pieces).cells, (whole).cells);                                                                       \
        QCOMPARE((pieces).text, (whole).text);                                                                         \
    } while (false)

} // namespace

// A file is read 64 KiB at a time. Whatever falls on the edge between two
// pieces (a character cut in two, a byte that is no UTF-8, a NUL, a line end
// with a control inside it), the pieces give what one read of the whole file
// gives: the same text, warnings, refusals and line numbers.
class TestTermListSource : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;

    // Returns an empty path when the file cannot be created or is written short, and every caller
    // QVERIFYs that. WriteOnly truncates, so each data row overwrites the previous row's file of
    // the same name.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = mDir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

private slots:
    void piecesReadAsTheWhole_data()
    {
        QTest::addColumn<qint64>("edge"); // where the first of two pieces ends
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QByteArray>("head"); // ends where a piece ends
        QTest::addColumn<QByteArray>("tail"); // the next piece begins with it
        QTest::addColumn<int>("problem");
        QTest::addColumn<QStringList>("lines"); // the lines from head on, as read

        // The character the reader puts in place of bytes that are not UTF-8, as the expected
        // lines of the Latin-1 rows show.
        const QString r = QString(QChar(QChar::ReplacementCharacter));
        struct Row
        {
            const char* name;
            Encoding encoding;
            QByteArray head;
            QByteArray tail;
            int problem;
            QStringList lines;
        };
        // Rows whose lines list is empty only check that pieces and whole agree, plus the final
        // line. NotText rows expect a refusal when a NUL follows a cut sequence. The CR rows
        // expect a CR, with a control or a character XML cannot hold between it and the LF, to end
        // the line with nothing of them left in the text.
        const QList<Row> rows = {
            {"2-byte sequence cut",
             Utf8,
             "K\xC3",
             "\xA4se\tcheese\n",
             TermListSource::NoProblem,
             {QStringLiteral("Käse\tcheese")}},
            {"3-byte sequence cut after 1",
             Utf8,
             "\xE2",
             "\x82\xAC\teuro\n",
             TermListSource::NoProblem,
             {QStringLiteral("€\teuro")}},
            {"3-byte sequence cut after 2",
             Utf8,
             "\xE2\x82",
             "\xAC\teuro\n",
             TermListSource::NoProblem,
             {QStringLiteral("€\teuro")}},
            {"4-byte sequence cut after 1",
             Utf8,
             "\xF0",
             "\x9F\x98\x80\tsmile\n",
             TermListSource::NoProblem,
             {QStringLiteral("😀\tsmile")}},
            {"4-byte sequence cut after 2",
             Utf8,
             "\xF0\x9F",
             "\x98\x80\tsmile\n",
             TermListSource::NoProblem,
             {QStringLiteral("😀\tsmile")}},
            {"4-byte sequence cut after 3",
             Utf8,
             "\xF0\x9F\x98",
             "\x80\tsmile\n",
             TermListSource::NoProblem,
             {QStringLiteral("😀\tsmile")}},
            {"Latin-1 byte before a line feed",
             Utf8,
             "caf\xE9",
             "\nth\xE9\tthe tea\n",
             TermListSource::NoProblem,
             {QStringLiteral("caf") + r, QStringLiteral("th") + r + QStringLiteral("\tthe tea")}},
            {"Latin-1 byte before an a-umlaut",
             Utf8,
             "caf\xE9",
             "\xC3\xA4\tx\n",
             TermListSource::NoProblem,
             {QStringLiteral("caf") + r + QStringLiteral("ä\tx")}},
            {"cut sequence, then a new one", Utf8, "a\xE2\xF0\x9F\x98", "\xE2\x82\xAC\n", TermListSource::NoProblem, {}},
            {"cut sequence, then NUL", Utf8, "a\xC3", QByteArray("\0b\n", 3), TermListSource::NotText, {}},
            {"cut 4-byte sequence, then NUL", Utf8, "a\xF0\x9F", QByteArray("\0b\n", 3), TermListSource::NotText, {}},
            {"CR and a control, then LF",
             Utf8,
             "a\tb\r\x01",
             "\nc\td\n",
             TermListSource::NoProblem,
             {QStringLiteral("a\tb"), QStringLiteral("c\td")}},
            {"CR, then a control and LF",
             Utf8,
             "a\tb\r",
             "\x01\nc\td\n",
             TermListSource::NoProblem,
             {QStringLiteral("a\tb"), QStringLiteral("c\td")}},
            {"CR and a character XML cannot hold, then LF",
             Utf8,
             "a\tb\r\xEF\xBF\xBF",
             "\nc\td\n",
             TermListSource::NoProblem,
             {QStringLiteral("a\tb"), QStringLiteral("c\td")}},
            {"CR, then LF",
             Utf8,
             "a\tb\r",
             "\nc\td\n",
             TermListSource::NoProblem,
             {QStringLiteral("a\tb"), QStringLiteral("c\td")}},
            {"UTF-8 mark, Latin-1 byte before a line feed",
             Utf8WithMark,
             "caf\xE9",
             "\nth\xE9\tthe tea\n",
             TermListSource::NoProblem,
             {QStringLiteral("caf") + r, QStringLiteral("th") + r + QStringLiteral("\tthe tea")}},
            {"UTF-8 mark, 3-byte sequence cut",
             Utf8WithMark,
             "\xE2\x82",
             "\xAC\teuro\n",
             TermListSource::NoProblem,
             {QStringLiteral("€\teuro")}},
            {"UTF-16, a surrogate pair cut",
             Utf16LittleEndian,
             QByteArray("\x3D\xD8", 2),
             QByteArray("\x00\xDE", 2) + encoded(QStringLiteral("\tsmile\n"), Utf16LittleEndian),
             TermListSource::NoProblem,
             {QStringLiteral("😀\tsmile")}},
            {"UTF-16, CR and a control, then LF",
             Utf16LittleEndian,
             encoded(QStringLiteral("a\r\x01"), Utf16LittleEndian),
             encoded(QStringLiteral("\nb\n"), Utf16LittleEndian),
             TermListSource::NoProblem,
             {QStringLiteral("a"), QStringLiteral("b")}},
        };
        // Every row runs at the first boundary and again at a later one, so the handling of an
        // edge does not depend on being the first.
        for (const qint64 edge : {qint64(64 * 1024), qint64(128 * 1024)}) {
            for (const Row& row : rows) {
                // Yields names such as "CR, then LF at 128 KiB".
                QTest::addRow("%s at %lld KiB", row.name, edge / 1024)
                    << edge << int(row.encoding) << row.head << row.tail << row.problem << row.lines;
            }
        }
    }

    void piecesReadAsTheWhole()
    {
        QFETCH(qint64, edge);
        QFETCH(int, encoding);
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, tail);
        QFETCH(int, problem);
        QFETCH(QStringList, lines);
        QVERIFY(mDir.isValid());
        const QByteArray mark = markOf(Encoding(encoding));
        int fillerLines = 0;
        // The filler takes everything before the head except the mark. For example, with the UTF-8
        // mark (3 bytes) and a 2-byte head at the 65536 edge, the filler is 65531 bytes. The check
        // after the file is assembled confirms that mark, filler and head end exactly at the edge.
        const QByteArray before = filler(edge - mark.size() - head.size(), Encoding(encoding), &fillerLines);
        QVERIFY(!before.isEmpty());
        // A known last line, so the split text ends with "Ende\tend" and then an empty string
        // after the final line feed.
        const QByteArray after = encoded(QStringLiteral("Ende\tend\n"), Encoding(encoding));
        const QByteArray bytes = mark + before + head + tail + after;
        QCOMPARE(qint64((mark + before + head).size()), edge);

        const QString path = write(QStringLiteral("terms.txt"), bytes);
        QVERIFY(!path.isEmpty());
        // One byte more than the file makes a single piece, the reading that the pieces must
        // match.
        const Outcome whole = readWith(path, bytes.size() + 1);
        const Outcome pieces = readWith(path, TermListSource::PieceBytes);
        COMPARE_OUTCOMES(pieces, whole);
        // The expected problem is checked on the whole reading only. The pieces are tied to it by
        // COMPARE_OUTCOMES above.
        QCOMPARE(whole.problem, problem);
        if (problem == TermListSource::NoProblem) {
            QStringList read = whole.text.split(QLatin1Char('\n'));
            QCOMPARE(read.takeLast(), QString());
            QCOMPARE(read.takeLast(), QStringLiteral("Ende\tend"));
            // read.mid(fillerLines) is the lines from the head up to, but not including,
            // "Ende\tend".
            if (!lines.isEmpty())
                QCOMPARE(read.mid(fillerLines), lines);
            // The first filler line split into its two cells. A mark in front must not show up in
            // the first cell.
            QCOMPARE(whole.firstLine, (QStringList{QStringLiteral("Wort0"), QStringLiteral("word0")}));
        }

        // A term too long, after the edge: named by the same line.
        const QByteArray tooLong = encoded(QString(ContentGate::MaxTermLength + 1, QLatin1Char('y'))
                                               + QLatin1Char('\n'),
                                           Encoding(encoding));
        // The over-long term goes after all the bytes of the first file, in the same encoding, so
        // it lies past the edge as well.
        const QString longPath = write(QStringLiteral("long.txt"), bytes + tooLong);
        QVERIFY(!longPath.isEmpty());
        const Outcome wholeLong = readWith(longPath, bytes.size() + tooLong.size() + 1);
        const Outcome piecesLong = readWith(longPath, TermListSource::PieceBytes);
        COMPARE_OUTCOMES(piecesLong, wholeLong);
        if (problem == TermListSource::NoProblem) {
            QCOMPARE(wholeLong.problem, int(TermListSource::TermTooLong));
            // The refused term is the line after every line read before. If the whole text holds N
            // line feeds, the problem line is N + 1. For NotText rows the file is already refused,
            // so only agreement between the two readings is checked.
            QCOMPARE(wholeLong.problemLine, int(whole.text.count(QLatin1Char('\n'))) + 1);
        }
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestTermListSource)
#include "tst_termlistsource.moc"
