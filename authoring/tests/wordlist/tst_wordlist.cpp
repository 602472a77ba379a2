/*
 * Tests ZoWordList and ExerciseXml. This covers writing a list to its file and reading it back,
 * turning field names into XML names, and refusing unreadable files, bad list names and lists or
 * marks past their limits. It also covers the marks file, to which appendMark adds each recorded
 * term's record beside the list until the next writeFile folds the marks into the list file. Each
 * test gets a fresh temporary folder from init, with the AuthoringTree fixture set up once for the
 * run. FullDisk limits the room in the list folder, and the old files must then survive byte for
 * byte. Limits are lowered through the ForTests setters and restored by scope guards.
 */
#include "AuthoringTree.h"
#include "ExerciseXml.h"
#include "FullDisk.h"
#include "ZoDbHelper.h"
#include "ZoExercise.h"
#include "ZoWordList.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

using Hash = QHash<QString, QString>;

namespace {

// The language given to every term unless a test names another. field() looks up its id through
// ZoDbHelper.
const QString kGerman = QStringLiteral("German, Standard");

// Builds an unrecorded exercise with no id, which ids() shows as "" until a record with setId
// replaces it.
ZoExercise exercise(const QString& term, const QString& language, const QString& mediaName = QString())
{
    ZoExercise e;
    e.setTerm(term);
    e.setLanguage(language);
    e.setMediaName(mediaName);
    return e;
}

// A field value carrying its language name and the id ZoDbHelper gives that name. This is the
// shape the round-trip tests compare after a file.
Hash field(const QString& value, const QString& language)
{
    ZoDbHelper helper;
    return {{"Value", value}, {"Language", language}, {"LanguageID", helper.languageId(language)}};
}

// The values a field keeps through a file: the non-empty ones of the six keys.
QList<Hash> comparable(const QList<Hash>& entries)
{
    QList<Hash> result;
    for (const Hash& entry : entries) {
        Hash kept;
        for (auto it = entry.cbegin(); it != entry.cend(); ++it) {
            // Empty values are dropped because the writer leaves them out (see
            // fieldWritesOnlyNonEmptyValues). Without this, a written hash and its read-back would
            // never compare equal.
            if (!it.value().isEmpty())
                kept.insert(it.key(), it.value());
        }
        result << kept;
    }
    return result;
}

// True only if every byte was written. Tests use it to plant hand-made files.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// bom chooses whether the encoder puts the byte-order mark in front. The mark decides how the list
// reader reads the bytes (see fileIsReadByItsMark).
QByteArray encoded(const QString& text, QStringConverter::Encoding encoding, bool bom)
{
    QStringEncoder encoder(encoding, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

// A minimal list titled "Other" with one term, Haus. fileIsReadByItsMark shows that the file's
// name wins over this title, while readingAddsToTheList shows that fromXml takes the title.
const QString kOneTermList = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><WordList><General><Title>Other</Title></General>"
    "<Exercises><Exercise><General><Term>Haus</Term></General></Exercise></Exercises></WordList>");

// Each exercise's id in row order. An empty id means no record was applied to that row.
QStringList ids(ZoWordList& list)
{
    QStringList result;
    for (int i = 0; i < list.exerciseCount(); ++i)
        result << list.exerciseAt(i)->id();
    return result;
}

} // namespace

class TestWordList : public QObject
{
    Q_OBJECT

    AuthoringTree mFixture;
    // Replaced by init before each test, so files written by one test never reach the next.
    std::unique_ptr<QTemporaryDir> mDir;

    // The folder need not exist yet. writeFile creates it, and tests that plant files make it with
    // mkpath first.
    QDir listDir() const { return QDir(mDir->filePath(QStringLiteral("Content/TemplateList"))); }
    // The list "Farben" of three unrecorded terms, written.
    bool writeColours(ZoWordList* list) const
    {
        list->setTitle(QStringLiteral("Farben"));
        // Rows 0, 1 and 2, which the marks tests replace and mark by row index.
        for (const char* term : {"rot", "gelb", "blau"})
            list->appendExercise(exercise(QString::fromLatin1(term), kGerman));
        return ZoWordList::writeFile(listDir(), *list);
    }

private slots:
    void initTestCase() { QVERIFY(mFixture.setUp()); }
    void cleanupTestCase() { mFixture.tearDown(); }
    void init()
    {
        mDir = std::make_unique<QTemporaryDir>();
        QVERIFY(mDir->isValid());
    }

    void writtenFileReadsBackTheSameList()
    {
        ZoWordList list;
        // An ampersand and an umlaut in the title, which must survive into the file name and back.
        list.setTitle(QStringLiteral("Küche & Haus"));
        // Blanks at both ends. The read-back term is "das Haus", trimmed.
        ZoExercise first = exercise(QStringLiteral("  das Haus "), kGerman, QStringLiteral("haus.wav"));
        first.addField(QStringLiteral("Translation"), field(QStringLiteral("house"), QStringLiteral("French")));
        // Two values under one name, and both must come back. values(name) gives them as a list,
        // which comparable then compares.
        first.addField(QStringLiteral("Translation"), field(QStringLiteral("maison"), QStringLiteral("French")));
        first.addField(QStringLiteral("International Symbols"), {{"Value", "haʊs"}});
        first.addField(QStringLiteral("Part of speech"), {{"Value", "noun"}});
        // A field name with blanks and markup characters, which has to be encoded into an XML
        // element name and decoded back.
        first.addField(QStringLiteral("My notes: <1>"), {{"Value", "a & b"}, {"Language", kGerman}});
        list.appendExercise(first);
        list.appendExercise(exercise(QStringLiteral("la cuisine"), QStringLiteral("French")));

        // The list folder does not exist yet, so writeFile must create it.
        QVERIFY(!listDir().exists());
        QVERIFY(ZoWordList::writeFile(listDir(), list));
        QFile file(ZoWordList::fileName(listDir(), list.title()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The written file starts with the UTF-16 little-endian byte-order mark.
        QCOMPARE(file.read(2), QByteArray("\xFF\xFE"));
        file.close();

        std::unique_ptr<ZoWordList> read = ZoWordList::readFile(listDir(), list.title());
        QVERIFY(read);
        QCOMPARE(read->title(), list.title());
        QCOMPARE(read->exerciseCount(), 2);
        const ZoExercise* back = read->exerciseAt(0);
        QCOMPARE(back->term(), QStringLiteral("das Haus"));
        QCOMPARE(back->language(), kGerman);
        QCOMPARE(back->mediaName(), QStringLiteral("haus.wav"));
        // mediaPath was never set on the written exercise; after reading it is "Content".
        QCOMPARE(back->mediaPath(), QStringLiteral("Content"));
        const ZoExercise::FieldMap written = first.fields();
        const ZoExercise::FieldMap fields = back->fields();
        // A hash's keys come in no fixed order.
        QStringList names = fields.uniqueKeys();
        QStringList writtenNames = written.uniqueKeys();
        names.sort();
        writtenNames.sort();
        QCOMPARE(names, writtenNames);
        for (const QString& name : written.uniqueKeys())
            QCOMPARE(comparable(fields.values(name)), comparable(written.values(name)));
        QCOMPARE(read->exerciseAt(1)->term(), QStringLiteral("la cuisine"));
        QCOMPARE(read->exerciseAt(1)->language(), QStringLiteral("French"));
        QVERIFY(read->exerciseAt(1)->fields().isEmpty());

        // Written again, the file is the same.
        QVERIFY(ZoWordList::writeFile(listDir(), *read));
        // A list read back and written again yields the same XML text as it did after its first
        // reading.
        QCOMPARE(ZoWordList::readFile(listDir(), list.title())->toXml(), read->toXml());
    }

    void emptyListText()
    {
        ZoWordList list;
        list.setTitle(QStringLiteral("empty"));
        const QString text = list.toXml();
        // toXml begins with this exact declaration, whatever encoding writeFile later stores the
        // text in.
        QVERIFY(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>")));
        QDomDocument document;
        QVERIFY(document.setContent(text));
        const QDomElement root = document.documentElement();
        QCOMPARE(root.tagName(), QStringLiteral("WordList"));
        QCOMPARE(root.firstChildElement(QStringLiteral("General")).firstChildElement(QStringLiteral("Title")).text(),
                 QStringLiteral("empty"));
        // The Exercises element is present but has no child element at all.
        QVERIFY(root.firstChildElement(QStringLiteral("Exercises")).firstChildElement().isNull());
        ZoWordList read;
        // The text alone is enough for fromXml to restore the title, with no exercises.
        QVERIFY(read.fromXml(text));
        QCOMPARE(read.title(), QStringLiteral("empty"));
        QCOMPARE(read.exerciseCount(), 0);
    }

    // In the first rows, blanks vanish from some names ("International Symbols" becomes
    // "InternationalSymbols") yet decode back with the blanks restored. Elsewhere a blank becomes
    // _x0020_. A leading digit, markup characters and a non-ASCII first letter become _xHHHH_
    // escapes of their code. An underscore that would begin such an escape is itself escaped as
    // _x005F_, so decoding gives "a_x0041_" back unchanged.
    void fieldNamesAreXmlNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("plain") << "Translation"
                               << "Translation"
                               << "Translation";
        QTest::newRow("symbols") << "International Symbols"
                                 << "InternationalSymbols"
                                 << "International Symbols";
        QTest::newRow("part of speech") << "Part of speech"
                                        << "Partofspeech"
                                        << "Part of speech";
        QTest::newRow("blank") << "Word family"
                               << "Word_x0020_family"
                               << "Word family";
        QTest::newRow("digit first") << "2nd meaning"
                                     << "_x0032_nd_x0020_meaning"
                                     << "2nd meaning";
        QTest::newRow("markup characters") << "a<b>&\"c"
                                           << "a_x003C_b_x003E__x0026__x0022_c"
                                           << "a<b>&\"c";
        QTest::newRow("underscore itself") << "a_x0041_"
                                           << "a_x005F_x0041_x005F_"
                                           << "a_x0041_";
        QTest::newRow("non-Latin") << "Ëtymology"
                                   << "_x00CB_tymology"
                                   << "Ëtymology";
    }

    void fieldNamesAreXmlNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, element);
        QFETCH(QString, readBack);
        QCOMPARE(ExerciseXml::encodeName(name), element);
        QDomDocument document;
        // The encoded name parses as an element, so it is a legal XML name.
        QVERIFY(document.setContent(QStringLiteral("<%1/>").arg(element)));
        QCOMPARE(ExerciseXml::decodeName(element), readBack);

        ZoExercise written = exercise(QStringLiteral("Haus"), kGerman);
        written.addField(name, {{"Value", "x"}});
        ZoExercise read;
        ZoDbHelper helper;
        // A whole exercise round trip through toXml and fromXml must give the readable name as the
        // only key.
        QVERIFY(ExerciseXml::fromXml(read, ExerciseXml::toXml(written), helper));
        QCOMPARE(read.fields().uniqueKeys(), QStringList{readBack});
    }

    void fieldReading_data()
    {
        QTest::addColumn<QString>("fieldsXml");
        QTest::addColumn<QStringList>("values");
        // A value of blanks is trimmed to empty, and a field with an empty value is not restored.
        QTest::newRow("empty value is not restored") << "<Translation><Value> </Value></Translation>" << QStringList{};
        QTest::newRow("value trimmed") << "<Translation><Value> house </Value></Translation>" << QStringList{"house"};
        // Both values come back; iterating the field map yields the later one, "b", first.
        QTest::newRow("two of one name in order")
            << "<Translation><Value>a</Value></Translation><Translation><Value>b</Value></Translation>"
            << QStringList{"b", "a"};
        // A field element with no Value child is dropped rather than restored with an empty value.
        QTest::newRow("missing Value child") << "<Notes><Language>x</Language></Notes>" << QStringList{};
    }

    void fieldReading()
    {
        QFETCH(QString, fieldsXml);
        QFETCH(QStringList, values);
        ZoExercise read;
        ZoDbHelper helper;
        // The fields are wrapped in a full exercise with General and Term, so fromXml has a
        // complete element to read.
        QVERIFY(ExerciseXml::fromXml(
            read,
            QStringLiteral("<Exercise><General><Term>t</Term></General><Fields>%1</Fields></Exercise>").arg(fieldsXml),
            helper));
        QStringList got;
        const ZoExercise::FieldMap fields = read.fields();
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            got << it.value().value("Value");
        QCOMPARE(got, values);
    }

    void fieldWritesOnlyNonEmptyValues()
    {
        ZoExercise written = exercise(QStringLiteral("Haus"), kGerman);
        // Context is empty, so it must not become an element. No LanguageID is given, so none is
        // written.
        written.addField(QStringLiteral("Translation"), {{"Value", "house"}, {"Context", ""}, {"Language", "French"}});
        QDomDocument document;
        QVERIFY(document.setContent(ExerciseXml::toXml(written)));
        const QDomElement element = document.documentElement()
                                        .firstChildElement(QStringLiteral("Fields"))
                                        .firstChildElement(QStringLiteral("Translation"));
        QStringList children;
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            children << child.tagName();
        // Exactly these two children, in this order, with no Context element.
        QCOMPARE(children, (QStringList{"Language", "Value"}));
    }

    void unreadableFileReadsAsNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // A null array tells the test not to write any file at all.
        QTest::newRow("missing file") << "gone" << QByteArray();
        // Empty but not null, so an empty file is written. This is what separates it from the
        // missing-file row.
        QTest::newRow("empty file") << "empty" << QByteArray("");
        QTest::newRow("not well-formed") << "broken" << encoded("<WordList><General>", QStringConverter::Utf16LE, true);
        QTest::newRow("no word list") << "other" << QByteArray("<Lesson><General/></Lesson>");
        // The bytes are a valid list. Only the name is refused, for leaving the folder here and
        // for being empty in the next row.
        QTest::newRow("name leaves the folder") << "../outside" << kOneTermList.toUtf8();
        QTest::newRow("empty name") << "" << kOneTermList.toUtf8();
    }

    void unreadableFileReadsAsNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QVERIFY(QDir().mkpath(listDir().absolutePath()));
        // isNull, not isEmpty, is what separates the missing file from the empty one.
        if (!bytes.isNull())
            QVERIFY(writeBytes(ZoWordList::fileName(listDir(), name), bytes));
        QVERIFY(!ZoWordList::readFile(listDir(), name));
    }

    void fileIsReadByItsMark_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("UTF-16 little-endian") << encoded(kOneTermList, QStringConverter::Utf16LE, true);
        QTest::newRow("UTF-16 big-endian") << encoded(kOneTermList, QStringConverter::Utf16BE, true);
        // The same text in four encodings, with and without a mark. Each must give the one term.
        QTest::newRow("UTF-8 with mark") << encoded(kOneTermList, QStringConverter::Utf8, true);
        QTest::newRow("UTF-8 without mark") << encoded(kOneTermList, QStringConverter::Utf8, false);
    }

    void fileIsReadByItsMark()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(QDir().mkpath(listDir().absolutePath()));
        QVERIFY(writeBytes(ZoWordList::fileName(listDir(), QStringLiteral("kitchen")), bytes));
        std::unique_ptr<ZoWordList> list = ZoWordList::readFile(listDir(), QStringLiteral("kitchen"));
        QVERIFY(list);
        // The title is the file's name, whatever the text says.
        QCOMPARE(list->title(), QStringLiteral("kitchen"));
        QCOMPARE(list->exerciseCount(), 1);
        QCOMPARE(list->exerciseAt(0)->term(), QStringLiteral("Haus"));
    }

    void listNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // The message for any forbidden character, the same for every one of them.
        const QString chars = QStringLiteral(
            "Please enter a name that does not contain any of the following characters: \\ / : * ? \" < > |");
        // The message for a name that is too long.
        const QString tooLong = QStringLiteral("Name is too long.  Please enter a name less than 32 characters.");
        QTest::newRow("plain") << "Kitchen words"
                               << "";
        QTest::newRow("non-Latin") << "Кухня"
                                   << "";
        // The placeholder text of the list chooser is accepted as an ordinary name.
        QTest::newRow("placeholder text is a name") << "Select List"
                                                    << "";
        // 31 characters are accepted and 32 refused, so the limit is fewer than 32 characters.
        QTest::newRow("31 characters") << QString(31, QLatin1Char('a')) << "";
        QTest::newRow("32 characters") << QString(32, QLatin1Char('a')) << tooLong;
        QTest::newRow("empty") << ""
                               << "Please enter a name for the List.";
        QTest::newRow("parent folder") << "../up" << chars;
        // One row per forbidden character, each placed between an "a" and a "b".
        for (const QChar c : QStringLiteral("\\/:*?\"<>|"))
            QTest::newRow(qPrintable(QStringLiteral("character %1").arg(c))) << QStringLiteral("a%1b").arg(c) << chars;
        QTest::newRow("line break") << "a\nb" << chars;
        // 40 slashes are both too long and forbidden, and the character message wins, so the
        // characters are checked before the length.
        QTest::newRow("bad character wins over length") << QString(40, QLatin1Char('/')) << chars;
    }

    void listNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QCOMPARE(ZoWordList::checkListName(name), message);
    }

    void refusedTitleWritesNothing_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("empty") << "";
        QTest::newRow("parent folder") << "../escaped";
        QTest::newRow("sub folder") << "sub/list";
    }

    void refusedTitleWritesNothing()
    {
        QFETCH(QString, title);
        ZoWordList list;
        list.setTitle(title);
        list.appendExercise(exercise(QStringLiteral("Haus"), kGerman));
        // Titles that are empty or hold a path separator are refused before anything reaches the
        // disk.
        QVERIFY(!ZoWordList::writeFile(listDir(), list));
        QDir root(mDir->path());
        QStringList everything;
        // Walks the whole temporary folder, subfolders and hidden files included, expecting no
        // list, marks or temporary file.
        QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            everything << it.next();
        QCOMPARE(everything, QStringList{});
    }

    void writeReplacesTheWholeFile()
    {
        ZoWordList list;
        list.setTitle(QStringLiteral("kitchen"));
        for (int i = 0; i < 3; ++i)
            list.appendExercise(exercise(QStringLiteral("term %1").arg(i), kGerman));
        QVERIFY(ZoWordList::writeFile(listDir(), list));
        // After removing row 0 the list is "term 1", "term 2". Removing row 1 then drops "term 2",
        // so a second write that did not replace the whole file would leave stale terms behind.
        list.removeExercise(0);
        list.removeExercise(1);
        QVERIFY(ZoWordList::writeFile(listDir(), list));
        std::unique_ptr<ZoWordList> read = ZoWordList::readFile(listDir(), QStringLiteral("kitchen"));
        QVERIFY(read);
        QCOMPARE(read->exerciseCount(), 1);
        QCOMPARE(read->exerciseAt(0)->term(), QStringLiteral("term 1"));
    }

    void writeFailsWhereNoFileCanBe()
    {
        // The list folder is taken by a file.
        QVERIFY(writeBytes(mDir->filePath(QStringLiteral("Content")), "x"));
        ZoWordList list;
        list.setTitle(QStringLiteral("kitchen"));
        QVERIFY(!ZoWordList::writeFile(listDir(), list));
    }

    void removeOutsideTheListChangesNothing_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("terms");
        // -1 and the count itself are outside the list and remove nothing. Indexes 0 and 1 remove
        // the first and the last term.
        QTest::newRow("-1") << -1 << QStringList{"a", "b"};
        QTest::newRow("count") << 2 << QStringList{"a", "b"};
        QTest::newRow("first") << 0 << QStringList{"b"};
        QTest::newRow("last") << 1 << QStringList{"a"};
    }

    void removeOutsideTheListChangesNothing()
    {
        QFETCH(int, index);
        QFETCH(QStringList, terms);
        ZoWordList list;
        list.appendExercise(exercise(QStringLiteral("a"), kGerman));
        list.appendExercise(exercise(QStringLiteral("b"), kGerman));
        list.removeExercise(index);
        QStringList got;
        for (int i = 0; i < list.exerciseCount(); ++i)
            got << list.exerciseAt(i)->term();
        QCOMPARE(got, terms);
    }

    void replaceTakesOverPropertiesAndFields()
    {
        ZoWordList list;
        ZoExercise old = exercise(QStringLiteral("a"), kGerman);
        old.addField(QStringLiteral("Translation"), field(QStringLiteral("old"), QStringLiteral("French")));
        list.appendExercise(old);
        ZoExercise recorded = exercise(QStringLiteral("a"), kGerman, QStringLiteral("a.wav"));
        recorded.setId(QStringLiteral("7"));
        recorded.addField(QStringLiteral("Notes"), {{"Value", "new"}});
        // The whole exercise is swapped: the old Translation field is gone, and the id and media
        // name come from the recorded one.
        list.replaceExercise(0, recorded);
        QCOMPARE(list.exerciseAt(0)->id(), QStringLiteral("7"));
        QCOMPARE(list.exerciseAt(0)->mediaName(), QStringLiteral("a.wav"));
        QCOMPARE(list.exerciseAt(0)->fields().uniqueKeys(), QStringList{"Notes"});
        // Changes through exerciseAt change the list.
        list.exerciseAt(0)->setStatus(QStringLiteral("done"));
        // exercises() shows the status set through the pointer, so exerciseAt gives access to the
        // stored exercise itself.
        QCOMPARE(list.exercises().at(0).status(), QStringLiteral("done"));
    }

    // Characters XML cannot hold never reach the file, which so always reads back.
    void writtenTextAlwaysReadsBack()
    {
        ZoWordList list;
        list.setTitle(QStringLiteral("Steuer"));
        // NUL, form feed and a 0x1A control inside the term. All of them must be left out of the
        // file.
        ZoExercise first = exercise(QStringLiteral("Ha") + QChar(0) + QStringLiteral("us\f\x1a"), kGerman);
        first.addField(QStringLiteral("Translation"),
                       field(QStringLiteral("ho") + QChar(0xFFFE) + QStringLiteral("use\x01"),
                             QStringLiteral("French")));
        list.appendExercise(first);
        QVERIFY(ZoWordList::writeFile(listDir(), list));
        QString problem;
        std::unique_ptr<ZoWordList> read = ZoWordList::readFile(listDir(), list.title(), &problem);
        QVERIFY2(read, qPrintable(problem));
        // The term reads back with those characters removed.
        QCOMPARE(read->exerciseAt(0)->term(), QStringLiteral("Haus"));
        QCOMPARE(read->exerciseAt(0)->fields().value(QStringLiteral("Translation")).value(QStringLiteral("Value")),
                 QStringLiteral("house"));
    }

    // A list written over its old file on a disk that cannot take it, whether
    // the writes or only the sync to the disk tell, short lists (which Qt
    // keeps in its buffer to the end) as long ones: refused with the cause,
    // the old list file and its marks file stay byte for byte and still give
    // the list with its mark, nothing is left beside them.
    void writeOnAFullDiskKeepsTheOldList_data()
    {
        QTest::addColumn<int>("terms");
        QTest::addColumn<QString>("room");
        QTest::addColumn<int>("syncError");
        QTest::addColumn<QString>("cause");
        // The system's text for ENOSPC, the cause expected whenever the writes run out of room.
        const QString full = QString::fromLocal8Bit(strerror(ENOSPC));
        // Few and many terms, so lists small enough to sit in Qt's buffer until the end are
        // covered as well as longer ones.
        for (int terms : {1, 5, 11, 40}) {
            const QByteArray n = QByteArray::number(terms);
            QTest::newRow(n + " terms, disk full") << terms << "none" << 0 << full;
            QTest::newRow(n + " terms, room for half") << terms << "half" << 0 << full;
            // Room for the whole text, but the sync reports EIO. The cause must then be EIO's
            // text.
            QTest::newRow(n + " terms, the sync fails")
                << terms << "all" << EIO << QString::fromLocal8Bit(strerror(EIO));
        }
    }

    void writeOnAFullDiskKeepsTheOldList()
    {
        QFETCH(int, terms);
        QFETCH(QString, room);
        QFETCH(int, syncError);
        QFETCH(QString, cause);
        ZoWordList list;
        list.setTitle(QStringLiteral("Vorrat"));
        for (int i = 0; i < terms; ++i)
            list.appendExercise(exercise(QStringLiteral("Wort %1").arg(i), kGerman));
        // The first write happens with no limit on the disk. It gives the old file that must
        // survive.
        QVERIFY(ZoWordList::writeFile(listDir(), list));
        ZoExercise recorded = exercise(QStringLiteral("Wort 0"), kGerman, QStringLiteral("w0.wav"));
        recorded.setId(QStringLiteral("7"));
        list.replaceExercise(0, recorded);
        // Creates the marks file, which must also survive the failed write byte for byte.
        QVERIFY(ZoWordList::appendMark(listDir(), list, 0));
        const QString listPath = ZoWordList::fileName(listDir(), list.title());
        const QString marksPath = ZoWordList::marksFileName(listDir(), list.title());
        const auto contentOf = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray oldList = contentOf(listPath);
        const QByteArray oldMarks = contentOf(marksPath);
        QVERIFY(!oldList.isEmpty() && !oldMarks.isEmpty());

        // The new text: its size gives the room for half of it.
        list.appendExercise(exercise(QStringLiteral("neu"), kGerman));
        // Written once into another folder only to learn the new file's size. "half" gets size / 2
        // bytes of room.
        QTemporaryDir measure;
        QVERIFY(ZoWordList::writeFile(QDir(measure.path()), list));
        const qint64 size = QFileInfo(ZoWordList::fileName(QDir(measure.path()), list.title())).size();
        // 0 for "none" and half the size for "half". -1 for "all", the row where only the sync
        // reports the error.
        const qint64 free = room == QLatin1String("none") ? 0 : room == QLatin1String("half") ? size / 2 : -1;
        QString problem;
        bool written = true;
        {
            // The block ends the FullDisk before any file is read back or checked.
            FullDisk disk(listDir().path(), free, syncError);
            QVERIFY2(disk.isValid(), FullDisk::notAvailable());
            written = ZoWordList::writeFile(listDir(), list, {}, &problem);
        }
        QVERIFY(!written);
        QCOMPARE(problem, cause);
        QCOMPARE(contentOf(listPath), oldList);
        QCOMPARE(contentOf(marksPath), oldMarks);
        // Only the two original files remain; no temporary file is left beside them.
        QCOMPARE(listDir().entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{"Vorrat.marks", "Vorrat.xml"}));
        std::unique_ptr<ZoWordList> read = ZoWordList::readFile(listDir(), list.title());
        QVERIFY(read);
        // The old term count, without the new term, and id 7 from the marks file show that the old
        // list and its mark are both intact.
        QCOMPARE(read->exerciseCount(), terms);
        QCOMPARE(read->exerciseAt(0)->id(), QStringLiteral("7"));
    }

    // A recorded term is kept in the marks file beside the list; the list file
    // is not written until the list is, and then the marks are in it.
    void marksAreKeptBesideTheList()
    {
        ZoWordList list;
        QVERIFY(writeColours(&list));
        QFile file(ZoWordList::fileName(listDir(), list.title()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        // Row 1 is recorded twice, so the later record of that row must win.
        for (int row : {1, 2, 1}) {
            ZoExercise recorded = exercise(list.exerciseAt(row)->term(), kGerman, QStringLiteral("r%1.wav").arg(row));
            // The id is 10 × row plus the length of the id the row has now. Row 1 first has no id,
            // giving "10". Row 2 gives "20". Row 1 again has "10", of length 2, giving "12". Hence
            // the expected ids "", "12", "20".
            recorded.setId(QString::number(10 * row + list.exerciseAt(row)->id().size()));
            list.replaceExercise(row, recorded);
            QVERIFY(ZoWordList::appendMark(listDir(), list, row));
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        // appendMark never touches the list file itself.
        QCOMPARE(file.readAll(), before);
        file.close();
        QVERIFY(QFileInfo::exists(ZoWordList::marksFileName(listDir(), list.title())));

        std::unique_ptr<ZoWordList> read = ZoWordList::readFile(listDir(), list.title());
        QVERIFY(read);
        // The last record of a row holds.
        const QStringList marked{"", "12", "20"};
        QCOMPARE(ids(*read), marked);
        QCOMPARE(read->exerciseAt(2)->mediaName(), QStringLiteral("r2.wav"));

        // Writing folds the marks into the list file, after which the marks file is gone.
        QVERIFY(ZoWordList::writeFile(listDir(), *read));
        QVERIFY(!QFileInfo::exists(ZoWordList::marksFileName(listDir(), list.title())));
        std::unique_ptr<ZoWordList> again = ZoWordList::readFile(listDir(), list.title());
        QVERIFY(again);
        QCOMPARE(ids(*again), marked);
        // The marks, once folded in, give the same list as reading them from the marks file did.
        QCOMPARE(again->toXml(), read->toXml());
    }

    // A record cut short (the program stopped while writing it), one for a
    // term the list no longer holds there, or for no row, is not applied.
    void marksThatDoNotFitAreLeftOut_data()
    {
        // A record is a header of row index and XML byte count, then that many bytes of exercise
        // XML and a line end. The 67 in the "another term" row is exactly its XML's length. The
        // row-2 record names "lila", but row 2 holds "blau". Row 7 does not exist in a three-term
        // list. "cut short" promises 500 bytes that never come.
        QTest::addColumn<QByteArray>("tail");
        QTest::newRow("cut short") << QByteArray("2 500\n<Exercise><General><Term>blau</Term>");
        QTest::newRow("another term") << QByteArray(
            "2 67\n<Exercise><General><Term>lila</Term><Id>9</Id></General></Exercise>\n");
        QTest::newRow("no such row") << QByteArray(
            "7 67\n<Exercise><General><Term>blau</Term><Id>9</Id></General></Exercise>\n");
        QTest::newRow("not a record") << QByteArray("junk\n");
        // The Id value holds a child element. The header's 71 counts the four extra bytes of
        // "<b/>".
        QTest::newRow("value holding elements")
            << QByteArray("2 71\n<Exercise><General><Term>blau</Term><Id>9<b/></Id></General></Exercise>\n");
    }

    void marksThatDoNotFitAreLeftOut()
    {
        QFETCH(QByteArray, tail);
        ZoWordList list;
        QVERIFY(writeColours(&list));
        ZoExercise recorded = exercise(QStringLiteral("rot"), kGerman, QStringLiteral("rot.wav"));
        recorded.setId(QStringLiteral("5"));
        list.replaceExercise(0, recorded);
        // A valid mark for row 0 comes first. Only it must apply, whatever the appended tail
        // holds.
        QVERIFY(ZoWordList::appendMark(listDir(), list, 0));
        QFile marks(ZoWordList::marksFileName(listDir(), list.title()));
        QVERIFY(marks.open(QIODevice::Append));
        QCOMPARE(marks.write(tail), tail.size());
        marks.close();

        std::unique_ptr<ZoWordList> read = ZoWordList::readFile(listDir(), list.title());
        QVERIFY(read);
        QCOMPARE(ids(*read), (QStringList{"5", "", ""}));
    }

    // A record cut short (the program or the disk stopped while writing it)
    // hides none of the whole records written after it, however it ends; a
    // new mark first cuts such a record off the end of the file.
    void marksPastARecordCutShort_data()
    {
        QTest::addColumn<QByteArray>("cut");
        QTest::addColumn<bool>("markedByTheList");
        // A whole exercise XML for row 1. The "line end missing" row gives it a correct header but
        // leaves off the final line feed.
        const QByteArray body("<Exercise><General><Term>gelb</Term><Id>9</Id></General></Exercise>");
        const QList<std::pair<const char*, QByteArray>> cuts{
            {"header cut", QByteArray("1 5")},
            {"record cut", QByteArray("1 500\n<Exercise>\n <General>\n  <Term>gelb</Term>\n  <Id>4")},
            {"record cut after a line end", QByteArray("1 500\n<Exercise>\n")},
            {"line end missing", "1 " + QByteArray::number(body.size()) + "\n" + body},
            {"not a record", QByteArray("junk\n")}};
        // Each cut is followed either by a record appended by hand or by one written through
        // appendMark. In the second case appendMark must first remove the cut bytes.
        for (const auto& [name, cut] : cuts) {
            QTest::addRow("%s, then a record written after it", name) << cut << false;
            QTest::addRow("%s at the end, then a mark", name) << cut << true;
        }
    }

    void marksPastARecordCutShort()
    {
        QFETCH(QByteArray, cut);
        QFETCH(bool, markedByTheList);
        ZoWordList list;
        list.setTitle(QStringLiteral("Farben"));
        for (const char* term : {"rot", "gelb", "blau", "grün"})
            list.appendExercise(exercise(QString::fromUtf8(term), kGerman));
        QVERIFY(ZoWordList::writeFile(listDir(), list));
        // Rows 0 and 2 get ids 5 and 7 in memory, but only row 0 is marked before the cut is
        // appended.
        for (int row : {0, 2}) {
            ZoExercise recorded = exercise(list.exerciseAt(row)->term(), kGerman, QStringLiteral("r%1.wav").arg(row));
            recorded.setId(QString::number(row + 5));
            list.replaceExercise(row, recorded);
        }
        QVERIFY(ZoWordList::appendMark(listDir(), list, 0));
        QFile marks(ZoWordList::marksFileName(listDir(), list.title()));
        QVERIFY(marks.open(QIODevice::ReadOnly));
        const QByteArray first = marks.readAll();
        marks.close();
        QVERIFY(marks.open(QIODevice::Append));
        QCOMPARE(marks.write(cut), cut.size());
        marks.close();
        // An older program appended its records after the cut one.
        const QByteArray xml = ExerciseXml::toXml(*list.exerciseAt(2)).toUtf8();
        // Row 2's record in the marks file's own format, the same bytes appendMark writes for it.
        const QByteArray second = "2 " + QByteArray::number(xml.size()) + "\n" + xml + "\n";
        if (markedByTheList) {
            QVERIFY(ZoWordList::appendMark(listDir(), list, 2));
            QVERIFY(marks.open(QIODevice::ReadOnly));
            // After appendMark the file is exactly the first record plus the new one: the cut
            // bytes were removed before writing.
            QCOMPARE(marks.readAll(), first + second);
            marks.close();
        } else {
            QVERIFY(marks.open(QIODevice::Append));
            QCOMPARE(marks.write(second), second.size());
            marks.close();
        }
        std::unique_ptr<ZoWordList> read = ZoWordList::readFile(listDir(), list.title());
        QVERIFY(read);
        // Both whole records apply, so row 2 keeps its id 7 and its media name, while the cut
        // record for row 1 applies nothing.
        QCOMPARE(ids(*read), (QStringList{"5", "", "7", ""}));
        QCOMPARE(read->exerciseAt(2)->mediaName(), QStringLiteral("r2.wav"));
    }

    // The marks file stays within the list file's limit: a mark that would
    // take it past is refused with a message naming the limit, and the file
    // stays as it was; so is any mark once a file is past it.
    void marksPastTheFileLimitAreRefused_data()
    {
        QTest::addColumn<bool>("pastAlready");
        QTest::newRow("the mark would pass the limit") << false;
        QTest::newRow("the file is past the limit") << true;
    }

    void marksPastTheFileLimitAreRefused()
    {
        QFETCH(bool, pastAlready);
        // 1 MB as the limit on the marks file for this test.
        const qint64 limit = 1024 * 1024;
        ZoWordList::setMaxFileBytesForTests(limit);
        const auto restore = qScopeGuard([] { ZoWordList::setMaxFileBytesForTests(0); });
        ZoExercise recorded = exercise(QStringLiteral("Haus"), kGerman, QStringLiteral("haus.wav"));
        recorded.setId(QStringLiteral("3"));
        // A record of 600 KB: the second one passes the limit.
        recorded.addField(QStringLiteral("Notes"), {{"Value", QString(600 * 1024, QLatin1Char('n'))}});
        ZoWordList list;
        list.setTitle(QStringLiteral("Grenze"));
        list.appendExercise(recorded);
        QVERIFY(QDir().mkpath(listDir().absolutePath()));
        const QString marksPath = ZoWordList::marksFileName(listDir(), list.title());
        if (pastAlready) {
            QFile file(marksPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // resize makes a file one byte past the limit, with no record in it.
            QVERIFY(file.resize(limit + 1));
        } else {
            QVERIFY(ZoWordList::appendMark(listDir(), list, 0));
        }
        const qint64 before = QFileInfo(marksPath).size();
        QString problem;
        QVERIFY(!ZoWordList::appendMark(listDir(), list, 0, &problem));
        QCOMPARE(problem, QStringLiteral("The check marks beside a List hold at most 1 MB."));
        // The size before and after are equal, so a refused mark writes no byte at all.
        QCOMPARE(QFileInfo(marksPath).size(), before);
    }

    // A mark looks only at the end of the marks file the list left: the
    // records before it are not read again, whatever they hold. A file of
    // another length than the list left it is read through once, and a
    // record cut short at its end cut off.
    void markLooksOnlyAtTheEndItLeft_data()
    {
        QTest::addColumn<bool>("changedBehind");
        QTest::newRow("the file as the list left it") << false;
        QTest::newRow("a record cut short added behind the list") << true;
    }

    void markLooksOnlyAtTheEndItLeft()
    {
        QFETCH(bool, changedBehind);
        ZoWordList list;
        QVERIFY(writeColours(&list));
        for (int row : {0, 1, 2}) {
            ZoExercise recorded = exercise(list.exerciseAt(row)->term(), kGerman, QStringLiteral("r%1.wav").arg(row));
            recorded.setId(QString::number(row + 5));
            list.replaceExercise(row, recorded);
        }
        QVERIFY(ZoWordList::appendMark(listDir(), list, 0));
        QFile marks(ZoWordList::marksFileName(listDir(), list.title()));
        QVERIFY(marks.open(QIODevice::ReadWrite));
        QByteArray bytes = marks.readAll();
        // The first record's header made unreadable, its length kept: a
        // mark that read the file again would cut it off.
        const QByteArray header = bytes.left(bytes.indexOf('\n'));
        bytes.replace(0, header.size(), QByteArray(header.size(), 'x'));
        const QByteArray cut("2 500\n<Exercise>\n");
        // Appending the cut changes the length from what the list left, which forces a
        // read-through.
        if (changedBehind)
            bytes += cut;
        QVERIFY(marks.seek(0));
        QCOMPARE(marks.write(bytes), bytes.size());
        marks.close();
        // appendMark for row 1 has to decide from the file's length whether to trust the end it
        // left.
        QVERIFY(ZoWordList::appendMark(listDir(), list, 1));
        QVERIFY(marks.open(QIODevice::ReadOnly));
        const QByteArray after = marks.readAll();
        marks.close();
        if (changedBehind) {
            // Read through: nothing whole before the mark.
            QVERIFY(!after.contains(cut));
            // Read through, the file keeps no whole record before the new one: the unreadable one
            // and the cut are gone, and the file starts with row 1's header.
            QVERIFY(after.startsWith("1 "));
        } else {
            // Untouched, the bytes before the mark, x's included, stay as they were.
            QVERIFY(after.startsWith(bytes));
        }
        std::unique_ptr<ZoWordList> read = ZoWordList::readFile(listDir(), list.title());
        QVERIFY(read);
        // Only row 1's mark applies: the record with the unreadable header gives row 0 nothing.
        QCOMPARE(ids(*read), (QStringList{"", "6", ""}));
    }

    // Every field and every key of its values reads back as written, from
    // the list file and from the marks file alike.
    void fieldsReadBackAsWritten_data()
    {
        ZoDbHelper helper;
        const QString french = QStringLiteral("French");
        QTest::addColumn<QString>("name");
        QTest::addColumn<Hash>("values");
        QTest::newRow("translation with context")
            << "Translation" << Hash{{"Value", "house"},
                                     {"Language", french},
                                     {"LanguageID", helper.languageId(french)},
                                     {"Context", "das Haus"},
                                     {"Context_Language", kGerman},
                                     {"Context_LanguageID", helper.languageId(kGerman)}};
        // A language name that has no id, "Klingon", which must come back without an id being
        // added.
        QTest::newRow("translation, context without id")
            << "Translation" << Hash{{"Value", "house"}, {"Context", "Bau"}, {"Context_Language", "Klingon"}};
        QTest::newRow("one line with a language name only") << "Notes" << Hash{{"Value", "a & b"}, {"Language", "x"}};
        QTest::newRow("symbols") << "International Symbols" << Hash{{"Value", "haʊs"}};
        QTest::newRow("part of speech") << "Part of speech" << Hash{{"Value", "noun"}};
        QTest::newRow("name that needs encoding")
            << "2nd <meaning> & more" << Hash{{"Value", "x"}, {"Context_Language", "Klingon"}};
        // Keys with a blank, an escape-like underscore sequence and a non-ASCII letter, all
        // needing encoding as XML names.
        QTest::newRow("keys that need encoding")
            << "Word family" << Hash{{"Value", "y"}, {"my key", "1"}, {"a_x0041_", "2"}, {"Ünder_score", "3"}};
        // Markup, quotes, a CDATA end and line breaks in values, which must come back exactly.
        QTest::newRow("markup and line breaks in values")
            << "Notes" << Hash{{"Value", "<b>\"x\"</b>\n]]> 'y'"}, {"Context", "&amp;\n\tz"}};
    }

    void fieldsReadBackAsWritten()
    {
        QFETCH(QString, name);
        QFETCH(Hash, values);
        ZoExercise written = exercise(QStringLiteral("Haus"), kGerman);
        written.addField(name, values);
        ZoWordList list;
        list.setTitle(QStringLiteral("Felder"));
        list.appendExercise(exercise(QStringLiteral("Baum"), kGerman));
        list.appendExercise(written);
        QVERIFY(ZoWordList::writeFile(listDir(), list));
        // The second term again, through the marks file.
        list.exerciseAt(0)->addField(name, values);
        QVERIFY(ZoWordList::appendMark(listDir(), list, 0));

        std::unique_ptr<ZoWordList> read = ZoWordList::readFile(listDir(), list.title());
        QVERIFY(read);
        // Row 0 comes back from the marks file and row 1 from the list file; both must hold the
        // same field.
        for (int row : {0, 1}) {
            const ZoExercise::FieldMap fields = read->exerciseAt(row)->fields();
            QCOMPARE(fields.uniqueKeys(), QStringList{name});
            QCOMPARE(comparable(fields.values(name)), comparable({values}));
        }
    }

    // A list of as many terms as a list holds reads back; one more is
    // refused with a message naming the limit, and is never written.
    void termLimitAtReadingAndWriting_data()
    {
        QTest::addColumn<int>("terms");
        QTest::newRow("as many as a List holds") << 3;
        QTest::newRow("one more") << 4;
    }

    void termLimitAtReadingAndWriting()
    {
        QFETCH(int, terms);
        // A limit of 3 terms, set below after the file has been written without any limit.
        const int limit = 3;
        ZoWordList list;
        list.setTitle(QStringLiteral("Vorrat"));
        for (int i = 0; i < terms; ++i)
            list.appendExercise(exercise(QStringLiteral("Wort %1").arg(i), kGerman));
        QVERIFY(ZoWordList::writeFile(listDir(), list));
        QFile file(ZoWordList::fileName(listDir(), list.title()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();
        const QString text = list.toXml();

        // Lowered only for this test; the guard restores the default even when a check fails.
        ZoWordList::setMaxWordsForTests(limit);
        const auto restore = qScopeGuard([] { ZoWordList::setMaxWordsForTests(0); });
        QCOMPARE(ZoWordList::maxWords(), limit);
        QString problem;
        std::unique_ptr<ZoWordList> read = ZoWordList::readFile(listDir(), list.title(), &problem);
        ZoWordList fromText;
        QString textProblem;
        // The text reader must apply the same limit and give the same message as the file reader.
        const bool textRead = fromText.fromXml(text, &textProblem);
        if (terms <= limit) {
            QVERIFY2(read, qPrintable(problem));
            QCOMPARE(read->exerciseCount(), terms);
            QVERIFY(textRead);
            // A list at the limit can also be written again.
            QVERIFY(ZoWordList::writeFile(listDir(), *read));
            return;
        }
        QVERIFY(!read);
        // The message names the limit that was set, 3.
        QCOMPARE(problem, QStringLiteral("A List holds at most 3 study terms."));
        QVERIFY(!textRead);
        QCOMPARE(textProblem, problem);
        // A refused text leaves no partly read exercises behind.
        QCOMPARE(fromText.exerciseCount(), 0);
        // The file stays as it was.
        QVERIFY(!ZoWordList::writeFile(listDir(), list));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }

    // The file is read in pieces that end anywhere: a pair of surrogates
    // split between two of them is still one character (one of the two
    // shifts splits one).
    void longValuesReadBackWhole_data()
    {
        QTest::addColumn<QString>("shift");
        // The file is UTF-16, so each of these characters is a surrogate pair of two code units. A
        // leading "x" moves every pair by one unit, so one of the two rows puts a pair across a
        // piece boundary.
        QTest::newRow("even") << "";
        QTest::newRow("odd") << "x";
    }

    void longValuesReadBackWhole()
    {
        QFETCH(QString, shift);
        QString value = shift;
        // 200 000 pairs, about 800 000 bytes of UTF-16, which spans many pieces.
        for (int i = 0; i < 200 * 1000; ++i)
            value += QStringLiteral("𝄞");
        ZoExercise written = exercise(QStringLiteral("Noten"), kGerman);
        written.addField(QStringLiteral("Notes"), {{"Value", value}});
        ZoWordList list;
        list.setTitle(QStringLiteral("Lang"));
        list.appendExercise(written);
        list.appendExercise(exercise(QStringLiteral("Wort äöü"), kGerman));
        QVERIFY(ZoWordList::writeFile(listDir(), list));
        QString problem;
        std::unique_ptr<ZoWordList> read = ZoWordList::readFile(listDir(), list.title(), &problem);
        QVERIFY2(read, qPrintable(problem));
        QCOMPARE(read->exerciseCount(), 2);
        QVERIFY(read->exerciseAt(0)->fields().value(QStringLiteral("Notes")).value(QStringLiteral("Value")) == value);
        QCOMPARE(read->exerciseAt(1)->term(), QStringLiteral("Wort äöü"));
        ZoWordList fromText;
        // The same value must also come back whole from the text itself, without the file.
        QVERIFY(fromText.fromXml(list.toXml()));
        QVERIFY(fromText.exerciseAt(0)->fields().value(QStringLiteral("Notes")).value(QStringLiteral("Value"))
                == value);
    }

    void readingAddsToTheList()
    {
        ZoWordList list;
        list.appendExercise(exercise(QStringLiteral("first"), kGerman));
        // fromXml appends to the list: the one existing term plus the one read gives 2.
        QVERIFY(list.fromXml(kOneTermList));
        QCOMPARE(list.exerciseCount(), 2);
        // Text that is not well-formed is refused and adds nothing. The title stays "Other" from
        // the earlier successful read.
        QVERIFY(!list.fromXml(QStringLiteral("<WordList>")));
        QCOMPARE(list.exerciseCount(), 2);
        QCOMPARE(list.title(), QStringLiteral("Other"));
    }
};

// Runs with a full application object, unlike the term-list source test.
QTEST_MAIN(TestWordList)
#include "tst_wordlist.moc"
