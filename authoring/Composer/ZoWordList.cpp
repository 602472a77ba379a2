#include "ZoWordList.h"

#include "ContentGate.h"
#include "ExerciseXml.h"
#include "FileCommit.h"
#include "UnicodeText.h"
#include "ZoDbHelper.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <functional>

namespace {

const QString kListFolder = QStringLiteral("Content/TemplateList");
const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");

// One marks record: the row and the byte count of the exercise's XML on one
// line, then that XML (UTF-8) and a line feed.
constexpr qsizetype kMaxMarkBytes = 1024 * 1024;

// Pending events are processed this often while a list is read or written.
constexpr qint64 kEventEveryMs = 25;
// Bytes read and text written between two looks at the clock.
constexpr qint64 kFilePiece = 256 * 1024;
constexpr qsizetype kTextPiece = 64 * 1024;
// Bytes of a list file written between two syncs to the disk, so that the
// one when the file is committed is short.
constexpr qint64 kSyncBytes = 8 * 1024 * 1024;

int gMaxWordsForTests = 0;
qint64 gMaxFileBytesForTests = 0;

// Reads a list file one token at a time, so it may come in pieces: only the
// first "General" and "Exercises" of "WordList" are read, and of each
// "Exercise" its first "General" and "Fields"; their values hold text only.
struct ListReading
{
    enum Place {
        Root,
        RootChild,
        List,
        ListGeneral,
        Exercises,
        Exercise,
        ExerciseGeneral,
        Fields,
        Field,
        Leaf,
        Skipped
    };

    ListReading(const ZoDbHelper& helper, int maxWords, std::vector<std::unique_ptr<ZoExercise>>* exercises)
        : helper(helper)
        , maxWords(maxWords)
        , exercises(exercises)
    {
    }

    const ZoDbHelper& helper;
    int maxWords;
    std::vector<std::unique_ptr<ZoExercise>>* exercises;
    QList<Place> open;
    bool listFound = false;
    bool listGeneralSeen = false;
    bool exercisesSeen = false;
    bool exerciseGeneralSeen = false;
    bool fieldsSeen = false;
    bool shapeError = false;
    bool tooManyWords = false;
    ExerciseXml::Values listGeneral;
    ExerciseXml::Values exerciseGeneral;
    ExerciseXml::Fields fields;
    QString fieldName;
    ExerciseXml::Values fieldValues;
    QString leafName;
    QString leafText;

    // False once the list cannot be read; the reader says why, or shapeError
    // or tooManyWords.
    bool take(QXmlStreamReader& reader)
    {
        switch (reader.tokenType()) {
        case QXmlStreamReader::DTD:
            reader.raiseError(QStringLiteral("document type declarations are not accepted"));
            return false;
        case QXmlStreamReader::StartElement:
            if (open.size() >= ContentGate::MaxListDepth) {
                reader.raiseError(QStringLiteral("elements nested deeper than %1").arg(ContentGate::MaxListDepth));
                return false;
            }
            return start(reader.name());
        case QXmlStreamReader::Characters:
            if (!open.isEmpty() && open.last() == Leaf)
                leafText += reader.text();
            return true;
        case QXmlStreamReader::EndElement:
            return end();
        default:
            return true;
        }
    }

    bool start(QStringView name)
    {
        const Place parent = open.isEmpty() ? Root : open.last();
        Place place = Skipped;
        switch (parent) {
        case Root:
        case RootChild:
            if (!listFound && name == QLatin1String("WordList")) {
                listFound = true;
                place = List;
            } else if (parent == Root) {
                place = RootChild;
            }
            break;
        case List:
            if (!listGeneralSeen && name == QLatin1String("General")) {
                listGeneralSeen = true;
                place = ListGeneral;
            } else if (!exercisesSeen && name == QLatin1String("Exercises")) {
                exercisesSeen = true;
                place = Exercises;
            }
            break;
        case Exercises:
            if (name == QLatin1String("Exercise")) {
                place = Exercise;
                exerciseGeneralSeen = false;
                fieldsSeen = false;
                exerciseGeneral.clear();
                fields.clear();
            }
            break;
        case Exercise:
            if (!exerciseGeneralSeen && name == QLatin1String("General")) {
                exerciseGeneralSeen = true;
                place = ExerciseGeneral;
            } else if (!fieldsSeen && name == QLatin1String("Fields")) {
                fieldsSeen = true;
                place = Fields;
            }
            break;
        case Fields:
            place = Field;
            fieldName = ExerciseXml::decodeName(name.toString());
            fieldValues.clear();
            break;
        case ListGeneral:
        case ExerciseGeneral:
        case Field:
            place = Leaf;
            leafName = parent == Field ? ExerciseXml::decodeName(name.toString()) : name.toString();
            leafText.clear();
            break;
        case Leaf:
            // A value holding elements would be flattened by reading.
            shapeError = true;
            return false;
        case Skipped:
            break;
        }
        open.append(place);
        return true;
    }

    bool end()
    {
        const Place place = open.takeLast();
        const Place parent = open.isEmpty() ? Root : open.last();
        switch (place) {
        case Leaf: {
            ExerciseXml::Values& values = parent == ListGeneral
                                              ? listGeneral
                                              : (parent == ExerciseGeneral ? exerciseGeneral : fieldValues);
            if (!values.contains(leafName))
                values.insert(leafName, leafText);
            leafText.clear();
            break;
        }
        case Field:
            fields.append({fieldName, fieldValues});
            break;
        case Exercise: {
            if (exercises->size() >= size_t(qMax(0, maxWords))) {
                tooManyWords = true;
                return false;
            }
            auto exercise = std::make_unique<ZoExercise>();
            ExerciseXml::fromValues(*exercise, exerciseGeneral, fields, helper);
            exercises->push_back(std::move(exercise));
            break;
        }
        default:
            break;
        }
        return true;
    }
};

// Feeds reader the pieces next gives until the document ends; next returns
// false when there are none left (or it refused one, *stopped then true).
// Pending events are processed every few milliseconds; false and *problem
// set when the text is not a readable list.
bool readList(QXmlStreamReader& reader, ListReading& reading, const std::function<bool(bool* stopped)>& next,
              QString* problem, bool* stopped)
{
    *stopped = false;
    bool more = true;
    QElapsedTimer clock;
    clock.start();
    while (true) {
        reader.readNext();
        if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError && more) {
            more = next(stopped);
            if (*stopped)
                return false;
            if (clock.elapsed() >= kEventEveryMs) {
                QCoreApplication::processEvents();
                clock.restart();
            }
            continue;
        }
        if (reader.hasError())
            break;
        if (reader.atEnd())
            break;
        if (!reading.take(reader))
            break;
    }
    if (reading.tooManyWords) {
        *problem = ZoWordList::tooManyWordsMessage();
        return false;
    }
    if (reading.shapeError) {
        *problem = ZoWordList::tr("It is not a readable term list (a value holds other elements).");
        return false;
    }
    if (reader.hasError()) {
        *problem = ZoWordList::tr("It is not a readable term list (%1, line %2).")
                       .arg(reader.errorString())
                       .arg(reader.lineNumber());
        return false;
    }
    if (!reading.listFound) {
        *problem = ZoWordList::tr("It does not hold a term list.");
        return false;
    }
    return true;
}

// A marks record found whole: the row its header names and the exercise it holds.
struct MarkRecord
{
    qsizetype end = -1;
    int row = -1;
    ZoExercise marked;
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The record whose XML follows the header line ending at lineEnd, with the
// row read from the digits from rowStart; end -1 when it is not whole and
// readable.
MarkRecord recordAt(const QByteArray& bytes, qsizetype rowStart, qsizetype lineEnd, const ZoDbHelper& helper)
{
    MarkRecord record;
    const qsizetype space = bytes.lastIndexOf(' ', lineEnd);
    if (space <= rowStart || space >= lineEnd - 1 || space - rowStart > 9 || lineEnd - space > 10)
        return record;
    for (qsizetype i = rowStart; i < lineEnd; ++i) {
        if (i != space && !isDigit(bytes.at(i)))
            return record;
    }
    const int row = bytes.mid(rowStart, space - rowStart).toInt();
    const qsizetype size = bytes.mid(space + 1, lineEnd - space - 1).toLongLong();
    const qsizetype end = lineEnd + 1 + size + 1;
    if (size <= 0 || size > kMaxMarkBytes || end > bytes.size() || bytes.at(end - 1) != '\n')
        return record;
    // The same reading as the list's own exercises.
    if (!ExerciseXml::fromXml(record.marked, QString::fromUtf8(bytes.constData() + lineEnd + 1, size), helper))
        return record;
    record.row = row;
    record.end = end;
    return record;
}

// The record that starts at pos, when whole and readable.
MarkRecord recordFrom(const QByteArray& bytes, qsizetype pos, const ZoDbHelper& helper)
{
    const qsizetype lineEnd = bytes.indexOf('\n', pos);
    if (lineEnd < 0 || lineEnd - pos > 20)
        return MarkRecord();
    return recordAt(bytes, pos, lineEnd, helper);
}

// The first whole record after one cut short at pos: a record cut short has
// the next one appended right after its last byte, header and all, so the
// next header is found on the line before the next "<Exercise>" that begins
// a line (the record's text may begin with an empty line). Its row digits
// may follow digits of the cut record: the row whose term it names is taken.
using MarkFits = std::function<bool(int row, const ZoExercise& marked)>;

MarkRecord recordAfter(const QByteArray& bytes, qsizetype pos, const MarkFits& fits, const ZoDbHelper& helper)
{
    static const QByteArray start("\n<Exercise>");
    for (qsizetype found = bytes.indexOf(start, pos + 1); found >= 0; found = bytes.indexOf(start, found + 1)) {
        const qsizetype lineEnd = found > pos + 1 && bytes.at(found - 1) == '\n' ? found - 1 : found;
        qsizetype digits = lineEnd;
        while (digits > pos + 1 && isDigit(bytes.at(digits - 1)))
            --digits;
        if (digits == lineEnd || digits <= pos + 1 || bytes.at(digits - 1) != ' ')
            continue;
        qsizetype rowStart = digits - 1;
        while (rowStart > pos + 1 && isDigit(bytes.at(rowStart - 1)))
            --rowStart;
        MarkRecord best;
        for (qsizetype from = digits - 2; from >= rowStart; --from) {
            MarkRecord record = recordAt(bytes, from, lineEnd, helper);
            if (record.end < 0)
                continue;
            const bool itFits = fits(record.row, record.marked);
            if (itFits || best.end < 0)
                best = record;
            if (itFits)
                break;
        }
        if (best.end >= 0)
            return best;
    }
    return MarkRecord();
}

// Goes through the whole records of a marks file in order, past any cut
// short, calling found for each; the end of the last whole record. fits
// tells whether a record belongs to a row: the record of a term the list
// holds there.
qsizetype scanMarks(const QByteArray& bytes, const MarkFits& fits,
                    const std::function<void(int row, const ZoExercise& marked)>& found)
{
    ZoDbHelper helper;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        MarkRecord record = recordFrom(bytes, pos, helper);
        if (record.end < 0)
            record = recordAfter(bytes, pos, fits, helper);
        if (record.end < 0)
            break;
        if (found)
            found(record.row, record.marked);
        pos = record.end;
    }
    return pos;
}

// Applies the marks recorded since the list file was last written; the end
// of the last whole record, -1 when the file was not read.
qint64 applyMarks(QFile& file, ZoWordList* list)
{
    if (!file.open(QIODevice::ReadOnly) || file.size() > ZoWordList::maxFileBytes())
        return -1;
    // A record for another term (the list changed since) is not applied.
    const MarkFits fits = [list](int row, const ZoExercise& marked) {
        return row >= 0 && row < list->exerciseCount() && marked.term() == list->exerciseAt(row)->term();
    };
    return scanMarks(file.readAll(), fits, [list, &fits](int row, const ZoExercise& marked) {
        if (fits(row, marked))
            list->replaceExercise(row, marked);
    });
}

} // namespace

ZoWordList::ZoWordList() = default;
ZoWordList::~ZoWordList() = default;

QString ZoWordList::id() const
{
    return mId;
}
void ZoWordList::setId(QString id)
{
    mId = id;
}
QString ZoWordList::title() const
{
    return mTitle;
}
void ZoWordList::setTitle(QString title)
{
    mTitle = title;
}
QString ZoWordList::username() const
{
    return mUsername;
}
void ZoWordList::setUsername(QString username)
{
    mUsername = username;
}
QString ZoWordList::language() const
{
    return mLanguage;
}
void ZoWordList::setLanguage(QString language)
{
    mLanguage = language;
}
QList<ZoExercise> ZoWordList::exercises() const
{
    QList<ZoExercise> result;
    result.reserve(qsizetype(mExercises.size()));
    for (const std::unique_ptr<ZoExercise>& exercise : mExercises)
        result.append(*exercise);
    return result;
}
void ZoWordList::setExercises(const QList<ZoExercise>& exercises)
{
    mExercises.clear();
    mExercises.reserve(size_t(exercises.size()));
    for (const ZoExercise& exercise : exercises)
        mExercises.push_back(std::make_unique<ZoExercise>(exercise));
}

int ZoWordList::appendExercise(const ZoExercise& exercise)
{
    mExercises.push_back(std::make_unique<ZoExercise>(exercise));
    return 1;
}

int ZoWordList::clearExercises()
{
    mExercises.clear();
    return 1;
}

int ZoWordList::exerciseCount() const
{
    return int(mExercises.size());
}

ZoExercise* ZoWordList::exerciseAt(int i)
{
    return mExercises.at(size_t(i)).get();
}

void ZoWordList::replaceExercise(int i, const ZoExercise& exercise)
{
    mExercises.at(size_t(i))->assign(exercise);
}

void ZoWordList::removeExercise(int i)
{
    if (i >= 0 && size_t(i) < mExercises.size())
        mExercises.erase(mExercises.begin() + i);
}

QHash<QString, QString> ZoWordList::toHash() const
{
    return {{QStringLiteral("Id"), mId},
            {QStringLiteral("Title"), mTitle},
            {QStringLiteral("Username"), mUsername},
            {QStringLiteral("Language"), mLanguage}};
}

QString ZoWordList::type() const
{
    return QStringLiteral("Word List");
}

QString ZoWordList::toXml() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString problem;
    if (!write(&buffer, {}, &problem))
        return QString();
    QStringDecoder decoder(QStringConverter::Utf16LE);
    return decoder.decode(buffer.data());
}

QString ZoWordList::exerciseXml(int i) const
{
    return ExerciseXml::toXml(*mExercises.at(size_t(i)));
}

bool ZoWordList::write(QIODevice* device, const Progress& progress, QString* problem) const
{
    if (exerciseCount() > maxWords()) {
        *problem = tooManyWordsMessage();
        return false;
    }
    QString text = kDeclaration;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(1);
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    qint64 written = 0;
    qint64 synced = 0;
    auto* file = qobject_cast<QFileDevice*>(device);
    // What XML cannot hold never reaches the file, so it always reads back.
    auto flush = [&]() {
        const QByteArray bytes = encoder.encode(ContentGate::toXmlText(text));
        text.clear();
        written += bytes.size();
        if (encoder.hasError() || written > maxFileBytes()) {
            *problem = tooLargeFileMessage();
            return false;
        }
        if (!FileCommit::writeAll(*device, bytes, problem))
            return false;
        if (file && written - synced >= kSyncBytes) {
            synced = written;
            if (!FileCommit::flushToDisk(*file, problem))
                return false;
        }
        return true;
    };
    writer.writeStartElement(QStringLiteral("WordList"));
    writer.writeStartElement(QStringLiteral("General"));
    const QHash<QString, QString> hash = toHash();
    for (const QString& key :
         {QStringLiteral("Id"), QStringLiteral("Title"), QStringLiteral("Username"), QStringLiteral("Language")})
        writer.writeTextElement(key, hash.value(key));
    writer.writeEndElement();
    writer.writeStartElement(QStringLiteral("Exercises"));
    QElapsedTimer clock;
    clock.start();
    const int count = exerciseCount();
    for (int i = 0; i < count; ++i) {
        ExerciseXml::write(writer, *mExercises[size_t(i)]);
        if (text.size() >= kTextPiece) {
            if (!flush())
                return false;
            if (progress && clock.elapsed() >= kEventEveryMs) {
                clock.restart();
                if (!progress(i + 1, count))
                    return false;
            }
        }
    }
    writer.writeEndElement();
    writer.writeEndElement();
    return flush();
}

bool ZoWordList::fromXml(const QString& text, QString* problem)
{
    QString ignored;
    if (!problem)
        problem = &ignored;
    // The decoder and the parser let lone surrogates through.
    if (!ContentGate::isXmlText(text)) {
        *problem = tr("It holds characters that are not valid Unicode text.");
        return false;
    }
    if (text.size() > maxFileBytes()) {
        *problem = tr("It is larger than %1 MB.").arg(maxFileBytes() / (1024 * 1024));
        return false;
    }
    ZoDbHelper helper;
    std::vector<std::unique_ptr<ZoExercise>> exercises;
    ListReading reading(helper, maxWords() - exerciseCount(), &exercises);
    QXmlStreamReader reader;
    reader.setNamespaceProcessing(false);
    qsizetype fed = 0;
    QPointer<ZoWordList> self(this);
    auto next = [&](bool* stopped) {
        if (!self) {
            *stopped = true;
            return false;
        }
        qsizetype piece = qMin<qsizetype>(kTextPiece, text.size() - fed);
        // A pair of surrogates stays in one piece.
        if (fed + piece < text.size() && text.at(fed + piece - 1).isHighSurrogate())
            ++piece;
        reader.addData(text.mid(fed, piece));
        fed += piece;
        return fed < text.size();
    };
    bool stopped = false;
    if (!readList(reader, reading, next, problem, &stopped) || !self)
        return false;
    mId = reading.listGeneral.value(QStringLiteral("Id"));
    mTitle = reading.listGeneral.value(QStringLiteral("Title"));
    mUsername = reading.listGeneral.value(QStringLiteral("Username"));
    mLanguage = reading.listGeneral.value(QStringLiteral("Language"));
    mExercises.insert(mExercises.end(), std::make_move_iterator(exercises.begin()),
                      std::make_move_iterator(exercises.end()));
    return true;
}

int ZoWordList::maxWords()
{
    return gMaxWordsForTests > 0 ? gMaxWordsForTests : ContentGate::MaxListWords;
}

void ZoWordList::setMaxWordsForTests(int words)
{
    gMaxWordsForTests = words;
}

qint64 ZoWordList::maxFileBytes()
{
    return gMaxFileBytesForTests > 0 ? gMaxFileBytesForTests : ContentGate::MaxListFileBytes;
}

void ZoWordList::setMaxFileBytesForTests(qint64 bytes)
{
    gMaxFileBytesForTests = bytes;
}

QString ZoWordList::tooLargeFileMessage()
{
    return tr("A List file holds at most %L1 MB.").arg(maxFileBytes() / (1024 * 1024));
}

QString ZoWordList::tooManyMarksMessage()
{
    return tr("The check marks beside a List hold at most %L1 MB.").arg(maxFileBytes() / (1024 * 1024));
}

QString ZoWordList::tooManyWordsMessage()
{
    return tr("A List holds at most %L1 study terms.").arg(maxWords());
}

QDir ZoWordList::listDirectory()
{
    return QDir(QDir::current().filePath(kListFolder));
}

QString ZoWordList::checkListName(const QString& name)
{
    if (name.isEmpty())
        return tr("Please enter a name for the List.");
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (const QChar c : name) {
        if (forbidden.contains(c) || c.category() == QChar::Other_Control)
            return tr("Please enter a name that does not contain any of the following characters: \\ / : * ? \" < > |");
    }
    if (name.size() >= 32)
        return tr("Name is too long.  Please enter a name less than 32 characters.");
    return QString();
}

QString ZoWordList::fileName(const QDir& listDir, const QString& title)
{
    return listDir.filePath(title + QStringLiteral(".xml"));
}

bool ZoWordList::writeFile(const QDir& listDir, const ZoWordList& list, const Progress& progress, QString* problem)
{
    QString ignored;
    if (!problem)
        problem = &ignored;
    problem->clear();
    if (!checkListName(list.title()).isEmpty())
        return false;
    if (!QDir().mkpath(listDir.absolutePath())) {
        *problem = tr("The folder \"%1\" cannot be made.").arg(QDir::toNativeSeparators(listDir.absolutePath()));
        return false;
    }
    QSaveFile file(fileName(listDir, list.title()));
    if (!file.open(QIODevice::WriteOnly)) {
        *problem = file.errorString();
        return false;
    }
    if (!list.write(&file, progress, problem)) {
        file.cancelWriting();
        return false;
    }
    if (!FileCommit::commit(file, problem))
        return false;
    // The marks are in the list file now.
    QFile::remove(marksFileName(listDir, list.title()));
    return true;
}

std::unique_ptr<ZoWordList> ZoWordList::readFile(const QDir& listDir, const QString& name, QString* problem,
                                                 const Progress& progress)
{
    QString ignored;
    if (!problem)
        problem = &ignored;
    problem->clear();
    if (!checkListName(name).isEmpty())
        return nullptr;
    QFile file(fileName(listDir, name));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const qint64 size = file.size();
    if (size > maxFileBytes()) {
        *problem = tr("It is larger than %1 MB.").arg(maxFileBytes() / (1024 * 1024));
        return nullptr;
    }
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    switch (UnicodeText::detect(file.fileName())) {
    case UnicodeText::Utf16BigEndianMark:
        encoding = QStringConverter::Utf16BE;
        break;
    case UnicodeText::Utf16LittleEndianMark:
        encoding = QStringConverter::Utf16LE;
        break;
    default:
        break;
    }
    // The decoder drops a leading mark.
    QStringDecoder decoder(encoding);
    QString held;
    qint64 done = 0;
    QXmlStreamReader reader;
    reader.setNamespaceProcessing(false);
    auto next = [&](bool* stopped) {
        const QByteArray bytes = file.read(kFilePiece);
        done += bytes.size();
        const bool last = bytes.isEmpty() || done >= size;
        if (file.error() != QFileDevice::NoError || done > maxFileBytes()) {
            // Unreadable or growing: refused without a reason given.
            *stopped = true;
            return false;
        }
        QString text = held + decoder.decode(bytes);
        held.clear();
        // A pair split between two pieces is checked whole.
        if (!last && !text.isEmpty() && text.back().isHighSurrogate()) {
            held = text.back();
            text.chop(1);
        }
        if (decoder.hasError()) {
            *problem = tr("It holds bytes that are not valid Unicode text.");
            *stopped = true;
            return false;
        }
        // The decoder and the parser let lone surrogates through.
        if (!ContentGate::isXmlText(text)) {
            *problem = tr("It holds characters that are not valid Unicode text.");
            *stopped = true;
            return false;
        }
        reader.addData(text);
        if (progress && !progress(done, size)) {
            *stopped = true;
            return false;
        }
        return !last;
    };
    ZoDbHelper helper;
    auto list = std::make_unique<ZoWordList>();
    std::vector<std::unique_ptr<ZoExercise>> exercises;
    ListReading reading(helper, maxWords(), &exercises);
    bool stopped = false;
    if (!readList(reader, reading, next, problem, &stopped))
        return nullptr;
    list->mId = reading.listGeneral.value(QStringLiteral("Id"));
    list->mUsername = reading.listGeneral.value(QStringLiteral("Username"));
    list->mLanguage = reading.listGeneral.value(QStringLiteral("Language"));
    list->mExercises = std::move(exercises);
    list->setTitle(name);
    QFile marks(marksFileName(listDir, name));
    const qint64 whole = applyMarks(marks, list.get());
    if (whole >= 0)
        list->mMarksSeen = {marks.fileName(), marks.size(), whole};
    return list;
}

QString ZoWordList::setAside(const QDir& listDir, const QString& name, QString* marksAside)
{
    const QString path = fileName(listDir, name);
    const QString marks = marksFileName(listDir, name);
    // The list file and its marks file get the same ending, one neither has yet.
    QString ending = QStringLiteral(".damaged");
    for (int n = 1; QFileInfo::exists(path + ending) || QFileInfo::exists(marks + ending);)
        ending = QStringLiteral(".damaged") + QString::number(++n);
    if (!QFile::rename(path, path + ending))
        return QString();
    // The marks are the only link between the learner's recordings and the list.
    if (marksAside)
        *marksAside = QFile::rename(marks, marks + ending) ? marks + ending : QString();
    return path + ending;
}

QString ZoWordList::marksFileName(const QDir& listDir, const QString& title)
{
    return listDir.filePath(title + QStringLiteral(".marks"));
}

bool ZoWordList::appendMark(const QDir& listDir, const ZoWordList& list, int i, QString* problem)
{
    QString ignored;
    if (!problem)
        problem = &ignored;
    problem->clear();
    if (i < 0 || i >= list.exerciseCount() || !checkListName(list.title()).isEmpty())
        return false;
    const QByteArray xml = ContentGate::toXmlText(ExerciseXml::toXml(*list.mExercises.at(size_t(i)))).toUtf8();
    if (xml.size() > kMaxMarkBytes) {
        *problem = tr("The term's record is larger than %1 MB.").arg(kMaxMarkBytes / (1024 * 1024));
        return false;
    }
    QFile file(marksFileName(listDir, list.title()));
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *problem = file.errorString();
        return false;
    }
    const qint64 size = file.size();
    MarksSeen& seen = list.mMarksSeen;
    if (size > maxFileBytes()) {
        *problem = tooManyMarksMessage();
        return false;
    }
    qint64 whole = seen.whole;
    if (seen.path != file.fileName() || seen.size != size || whole > size) {
        // Changed since the list last looked: read through once. A record
        // cut short at the end (the program or the disk stopped while
        // writing it) is cut off, so that the new one can be read.
        whole = scanMarks(file.readAll(),
                          [&list](int row, const ZoExercise& marked) {
                              return row >= 0 && row < list.exerciseCount()
                                     && list.mExercises[size_t(row)]->term() == marked.term();
                          },
                          {});
    }
    seen = {file.fileName(), size, whole};
    const QByteArray record = QByteArray::number(i) + ' ' + QByteArray::number(xml.size()) + '\n' + xml + '\n';
    if (whole + record.size() > maxFileBytes()) {
        *problem = tooManyMarksMessage();
        return false;
    }
    if ((whole < size && !file.resize(whole)) || !file.seek(whole) || !FileCommit::writeAll(file, record, problem)) {
        if (problem->isEmpty())
            *problem = file.errorString();
        seen.size = file.resize(whole) ? whole : -1;
        return false;
    }
    seen.size = seen.whole = whole + record.size();
    return true;
}
