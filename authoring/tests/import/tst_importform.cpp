/*
 * Tests the dialog that turns a tab-separated text file into a word list. Each test writes the
 * file bytes into a fresh temporary directory and opens an ImportForm on it through form(). It
 * then sets up the column boxes with setUpColumn and clicks Import while a PromptAnswers object
 * types or cancels the list names. Finally it compares the message boxes recorded by the fixture's
 * tree and the list the dialog hands over. The fixture is set up once per run and reset before
 * every test, and the temporary directory is replaced each time, so no test sees another's files,
 * boxes or sign-in.
 */
#include "AuthoringTree.h"
#include "ColumnWidget.h"
#include "ComboSteps.h"
#include "ImportForm.h"
#include "LanguageComboHelper.h"
#include "ScreenTexts.h"
#include "WizardDriver.h"
#include "ZoDbHelper.h"
#include "ZoWordList.h"

#include <QFile>
#include <QInputDialog>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

using namespace ComboSteps;

namespace {

// Language name exactly as it appears in the language combos; settings such as "term:" + kGerman
// select it with findText.
const QString kGerman = QStringLiteral("German, Standard");
// Sentinel answer that PromptAnswers::answer compares against to reject the prompt instead of
// typing a name.
const QString kCancel = QStringLiteral("<cancel>");

// The info box texts are compared word for word against tree().boxes(), so any wording change in
// the form must be made here too.
const QString kNotUnicode = QStringLiteral(
    "Selected file is not in Unicode format.\nAccents and non-Latin characters may not import properly.\n"
    "For best results, please open the file in a text editor, select Save As,\nand select UTF-8 Encoding.");
const QString kFourColumns = QStringLiteral("A maximum of four columns can be imported.");
const QString kBadCharacters = QStringLiteral(
    "Please enter a name that does not contain any of the following characters: \\ / : * ? \" < > |");

// Prepends the UTF-8 byte order mark to the UTF-8 text, which is the form most rows use.
QByteArray utf8Bom(const QString& text)
{
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QByteArray utf16(const QString& text, QStringConverter::Encoding encoding)
{
    // WriteBom makes the encoder put the mark in the chosen byte order before the text, so the
    // little-endian and big-endian rows each begin with their own mark.
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

QString info(const QString& text)
{
    // Wraps a text in the fixture's record of an information box so it can be compared with
    // tree().boxes().
    return WizardTestTree::info(text);
}

QString overwriteQuestion(const QString& name)
{
    // Expected record of the question shown when a list of that name exists. In namePrompt's
    // boxAnswers, 0 picks Overwrite, 1 picks Choose another name and -1 closes the box.
    return WizardTestTree::box(MessageBoxHelper::Question,
                               QStringLiteral("List '%1' already exists, would you like to overwrite?").arg(name),
                               {QStringLiteral("Overwrite"), QStringLiteral("Choose another name")});
}

// Answers each name prompt of a form in turn: a text to accept or kCancel;
// the prompt is cancelled once the answers run out. Records what each
// prompt suggested.
class PromptAnswers : public QObject
{
public:
    // Polls every 5 ms. Timer ticks only fire while an event loop runs, so they reach a prompt
    // that is open during btnImportClicked.
    PromptAnswers(ImportForm* form, QStringList answers)
        : mForm(form)
        , mAnswers(std::move(answers))
    {
        connect(&mTimer, &QTimer::timeout, this, &PromptAnswers::answer);
        mTimer.start(5);
    }

    // The prompt's text as first seen, one entry per showing. After "../food" is refused, for
    // example, the second entry is "../food".
    QStringList suggestions;

private:
    void answer()
    {
        // A tick with no visible prompt does nothing, so each showing is answered once; accept and
        // reject hide the prompt until the form shows it again.
        QInputDialog* prompt = mForm ? mForm->namePrompt() : nullptr;
        if (!prompt || !prompt->isVisible())
            return;
        suggestions << prompt->textValue();
        // Running out of answers counts as kCancel, so a test that expected one prompt but meets a
        // second ends cancelled rather than polling forever.
        const QString next = mAnswers.isEmpty() ? kCancel : mAnswers.takeFirst();
        if (next == kCancel) {
            prompt->reject();
            return;
        }
        // The text is set before accept so the form reads the answer from the prompt.
        prompt->setTextValue(next);
        prompt->accept();
    }

    // QPointer turns null when the form is destroyed, so a tick after the dialog is gone is
    // skipped.
    QPointer<ImportForm> mForm;
    QStringList mAnswers;
    QTimer mTimer;
};

// "term:<language>", "tr:<language>", "none:<language>" (no type), "ignore",
// or "ignore-" before one of the others; an empty language leaves "Select Language".
void setUpColumn(ColumnWidget* column, const QString& setting)
{
    // "ignore" is checked first so that "ignore-term:French" can set type and language and then
    // exclude the column; the row "ignored study term does not count" depends on this.
    if (setting.startsWith(QLatin1String("ignore"))) {
        if (setting.startsWith(QLatin1String("ignore-")))
            setUpColumn(column, setting.mid(7));
        // toggle flips the imported state of a column that starts imported, so the column ends
        // ignored.
        column->toggle();
        return;
    }
    // Section 0 is the text before the first colon and section 1 onward is the rest. ":German,
    // Standard" therefore sets only the language, which is what the single-column row needs
    // because its type combo is disabled.
    const QString type = setting.section(QLatin1Char(':'), 0, 0);
    const QString language = setting.section(QLatin1Char(':'), 1);
    // Index 1 is the study-term type and index 2 the translation type. Any other type word, such
    // as "none", leaves the combo where it is.
    if (type == QLatin1String("term"))
        column->cmbColumnType->setCurrentIndex(1);
    else if (type == QLatin1String("tr"))
        column->cmbColumnType->setCurrentIndex(2);
    // findText gives -1 for a name the combo lacks, and index -1 clears the selection.
    if (!language.isEmpty())
        column->cmbLanguages->setCurrentIndex(column->cmbLanguages->findText(language));
}

// One term as "term [language] name=value/language ...", fields sorted.
QString describe(const ZoExercise& exercise)
{
    // Each field becomes "key=Value/Language". Sorting makes the result independent of the map's
    // order.
    QStringList fields;
    const ZoExercise::FieldMap map = exercise.fields();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        fields << QStringLiteral("%1=%2/%3").arg(it.key(), it.value().value("Value"), it.value().value("Language"));
    fields.sort();
    // Example: "Haus [German, Standard] Translation=house/French". A term with no fields gives
    // just "Haus [German, Standard]".
    return (QStringList{QStringLiteral("%1 [%2]").arg(exercise.term(), exercise.language())} + fields)
        .join(QLatin1Char(' '));
}

} // namespace

// The AuthoringTree fixture lives for the whole run. The directory is rebuilt by init for each
// test, so TemplateList and the written files start empty.
class TestImportForm : public QObject
{
    Q_OBJECT

    AuthoringTree mFixture;
    // Replacing the pointer in init destroys the previous QTemporaryDir, which removes its files
    // by default.
    std::unique_ptr<QTemporaryDir> mDir;

    // Folder handed to the form for existing lists. namePrompt fills it; importedTerms checks the
    // import never creates it.
    QDir listDir() const { return QDir(mDir->filePath(QStringLiteral("TemplateList"))); }

    // Returns an empty path when the file cannot be written fully; namePrompt checks for that
    // before relying on the file.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = mDir->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    // Built on the fixture's host with no parent and shown, so tests can check visibility and the
    // boxes raised on opening.
    std::unique_ptr<ImportForm> form(const QString& path)
    {
        auto dialog = std::make_unique<ImportForm>(mFixture.host(), nullptr, path, listDir());
        dialog->show();
        // The notes about the file come once the dialog is on screen.
        QCoreApplication::processEvents();
        return dialog;
    }

    // Runs the import with the columns set up and the prompt answered; the
    // list when the dialog was accepted.
    std::unique_ptr<ZoWordList> import(ImportForm& dialog, const QStringList& columns,
                                       const QStringList& answers = {QStringLiteral("kitchen")})
    {
        // Settings beyond the number of columns are dropped, and columns without a setting keep
        // their initial state.
        for (int i = 0; i < columns.size() && i < dialog.columns().size(); ++i)
            setUpColumn(dialog.columns().at(i), columns.at(i));
        // Created before the click so its timer is already running when the name prompt appears;
        // it is destroyed, and stops, when import returns.
        PromptAnswers prompts(&dialog, answers);
        dialog.btnImportClicked();
        // Any failed check or a cancelled prompt leaves the result not Accepted, and the list is
        // not taken then.
        if (dialog.result() != QDialog::Accepted)
            return nullptr;
        // Takes ownership of the list; importedTerms shows a second wordList() call returns null.
        return std::unique_ptr<ZoWordList>(dialog.wordList());
    }

private slots:
    void initTestCase() { QVERIFY(mFixture.setUp()); }
    void cleanupTestCase() { mFixture.tearDown(); }
    void init()
    {
        // reset brings the fixture back to its starting state, including signing a user in again
        // after nobodySignedInLeavesLanguagesEmpty.
        QVERIFY(mFixture.reset());
        mDir = std::make_unique<QTemporaryDir>();
        QVERIFY(mDir->isValid());
    }

    // Each row gives file bytes, the expected number of column boxes and the boxes shown on
    // opening.
    void columnsFromFirstLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("UTF-8 with mark, one column") << utf8Bom("Haus\nBaum\n") << 1 << QStringList{};
        QTest::newRow("UTF-16 little-endian")
            << utf16("Haus\thouse\tmaison\n", QStringConverter::Utf16LE) << 3 << QStringList{};
        QTest::newRow("UTF-16 big-endian") << utf16("Haus\thouse", QStringConverter::Utf16BE) << 2 << QStringList{};
        QTest::newRow("UTF-8 without mark") << QByteArray("H\xC3\xA4user\thouses\n") << 2 << QStringList{};
        QTest::newRow("ASCII without mark") << QByteArray("Haus\thouse\n") << 2 << QStringList{};
        // Bytes that are not valid UTF-8 and carry no mark raise the not-Unicode warning but still
        // give columns.
        QTest::newRow("Latin-1 warns") << QByteArray("H\xE4user\thouses\n") << 2 << QStringList{info(kNotUnicode)};
        QTest::newRow("Latin-1 after a UTF-8 mark warns as well")
            << QByteArray("\xEF\xBB\xBFH\xE4user\thouses\n") << 2 << QStringList{info(kNotUnicode)};
        // Two tabs in a row make an empty middle cell that still counts, giving 3 columns; the CR
        // of CRLF adds none.
        QTest::newRow("empty cells keep their place") << utf8Bom("Haus\t\thouse\r\n") << 3 << QStringList{};
        QTest::newRow("six cells: four columns, one message")
            << utf8Bom("a\tb\tc\td\te\tf\n") << 4 << QStringList{info(kFourColumns)};
        // An empty file still gives one column and no warning.
        QTest::newRow("empty file") << QByteArray() << 1 << QStringList{};
    }

    void columnsFromFirstLine()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, columns);
        QFETCH(QStringList, boxes);
        const QString path = writeFile(QStringLiteral("words.txt"), bytes);
        auto dialog = form(path);
        // Checks the filename field, the hidden file chooser, the numbering from "Column 1" and
        // the language combo's fixed items.
        QCOMPARE(dialog->columns().size(), columns);
        QCOMPARE(mFixture.tree().boxes(), boxes);
        QCOMPARE(dialog->lEditFilename->text(), path);
        QVERIFY(dialog->btnChooseFile->isHidden());
        for (int i = 0; i < columns; ++i) {
            ColumnWidget* column = dialog->columns().at(i);
            QCOMPARE(column->lblColumnNumber->text(), QStringLiteral("Column %1").arg(i + 1));
            QCOMPARE(items(column->cmbLanguages),
                     (QStringList{"Select Language", kGerman, "French", "Add Language..."}));
            // Only a single column is fixed as the study term.
            QCOMPARE(column->isStudyTerm(), columns == 1);
            // Only the single-column case disables the type choice and hides the ignore button.
            QCOMPARE(column->cmbColumnType->isEnabled(), columns != 1);
            QCOMPARE(column->btnRemove->isHidden(), columns == 1);
        }
    }

    // A missing file gives no columns and no box on opening, and detectUnicode returns -1. The "at
    // least one column" check is only raised when Import is clicked.
    void unreadableFileGivesNoColumns()
    {
        auto dialog = form(mDir->filePath(QStringLiteral("missing.txt")));
        QVERIFY(dialog->columns().isEmpty());
        QCOMPARE(mFixture.tree().boxes(), QStringList{});
        QCOMPARE(ImportForm::detectUnicode(mDir->filePath(QStringLiteral("missing.txt"))), -1);
        QVERIFY(!import(*dialog, {}));
        QCOMPARE(mFixture.tree().boxes(), QStringList{info("There must be at least one column to import.")});
    }

    // The rows also fix the order of the checks. For {"term:", "none:", "ignore"} the first column
    // lacks a language and the second a type, and the type message wins.
    void importChecks_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("message");
        const QString term = QStringLiteral("term:") + kGerman;
        QTest::newRow("valid") << QStringList{term, "tr:French", "ignore"} << "";
        QTest::newRow("every column ignored")
            << QStringList{"ignore", "ignore", "ignore"} << "There must be at least one column to import.";
        QTest::newRow("a column without type")
            << QStringList{term, "none:French", "ignore"} << "Please select the type of each column.";
        // The ignored third column has no type set, yet the import succeeds.
        QTest::newRow("an ignored column needs no type") << QStringList{term, "tr:French", "ignore"} << "";
        QTest::newRow("a column without language")
            << QStringList{term, "tr:", "ignore"} << "Language has not been selected for one of the import columns.";
        QTest::newRow("type is checked before language")
            << QStringList{"term:", "none:", "ignore"} << "Please select the type of each column.";
        QTest::newRow("two study terms") << QStringList{term, "term:French", "ignore"}
                                         << "Only one column can contain the Study Term.";
        QTest::newRow("no study term") << QStringList{"tr:French", "tr:French", "ignore"}
                                       << "At least one column must be the Study Term.";
        QTest::newRow("language is checked before the study term count")
            << QStringList{"tr:", "tr:French", "ignore"}
            << "Language has not been selected for one of the import columns.";
        QTest::newRow("ignored study term does not count")
            << QStringList{term, "tr:French", "ignore-term:French"} << "";
    }

    void importChecks()
    {
        QFETCH(QStringList, columns);
        QFETCH(QString, message);
        // The first line has three cells, so the form offers three columns.
        auto dialog = form(writeFile(QStringLiteral("kitchen.txt"), utf8Bom("Haus\thouse\tmaison\n")));
        std::unique_ptr<ZoWordList> list = import(*dialog, columns);
        // An empty message means success with no box. Otherwise exactly one info box shows, and
        // the dialog stays open and Rejected so the user can correct the columns.
        if (message.isEmpty()) {
            QVERIFY(list);
            QCOMPARE(mFixture.tree().boxes(), QStringList{});
        } else {
            QVERIFY(!list);
            QCOMPARE(mFixture.tree().boxes(), QStringList{info(message)});
            QVERIFY(dialog->isVisible());
            QCOMPARE(dialog->result(), int(QDialog::Rejected));
        }
    }

    void importedTerms_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("terms");
        const QString term = QStringLiteral("term:") + kGerman;
        // Suffix that describe gives for a term in the German language, e.g. "Haus" + g is "Haus
        // [German, Standard]".
        const QString g = QStringLiteral(" [") + kGerman + QStringLiteral("]");
        QTest::newRow("UTF-8 with mark: the mark is no part of the first term")
            << utf8Bom("Haus\thouse\nBaum\ttree\n") << QStringList{term, "tr:French"}
            << QStringList{"Haus" + g + " Translation=house/French", "Baum" + g + " Translation=tree/French"};
        QTest::newRow("UTF-16 with non-Latin text")
            << utf16("Straße\true\n日本\tJapon\n", QStringConverter::Utf16LE) << QStringList{term, "tr:French"}
            << QStringList{"Straße" + g + " Translation=rue/French", "日本" + g + " Translation=Japon/French"};
        QTest::newRow("no mark reads as UTF-8") << QByteArray("K\xC3\xA4se\tfromage") << QStringList{term, "tr:French"}
                                                << QStringList{"Käse" + g + " Translation=fromage/French"};
        QTest::newRow("CRLF lines") << utf8Bom("Haus\thouse\r\nBaum\ttree\r\n") << QStringList{term, "tr:French"}
                                    << QStringList{"Haus" + g + " Translation=house/French",
                                                   "Baum" + g + " Translation=tree/French"};
        QTest::newRow("CR lines (old Mac files)")
            << utf8Bom("Hund\tdog\rKatze\tcat\r") << QStringList{term, "tr:French"}
            << QStringList{"Hund" + g + " Translation=dog/French", "Katze" + g + " Translation=cat/French"};
        QTest::newRow("CR, LF and CRLF in one file")
            << utf8Bom("a\tb\rc\td\ne\tf\r\ng\th") << QStringList{term, "tr:French"}
            << QStringList{"a" + g + " Translation=b/French", "c" + g + " Translation=d/French",
                           "e" + g + " Translation=f/French", "g" + g + " Translation=h/French"};
        QTest::newRow("CR CR is an empty line between")
            << utf8Bom("a\tb\r\rc\td") << QStringList{term, "tr:French"}
            << QStringList{"a" + g + " Translation=b/French", "c" + g + " Translation=d/French"};
        QTest::newRow("blank terms skipped")
            << utf8Bom("Haus\thouse\n \tnothing\n\n\tnone\nBaum\ttree") << QStringList{term, "tr:French"}
            << QStringList{"Haus" + g + " Translation=house/French", "Baum" + g + " Translation=tree/French"};
        QTest::newRow("cells trimmed") << utf8Bom("  Haus \t house  \n") << QStringList{term, "tr:French"}
                                       << QStringList{"Haus" + g + " Translation=house/French"};
        QTest::newRow("blank translation adds no field")
            << utf8Bom("Haus\t \nBaum\t\n") << QStringList{term, "tr:French"} << QStringList{"Haus" + g, "Baum" + g};
        QTest::newRow("short line fills the columns it reaches")
            << utf8Bom("Haus\thouse\tmaison\nBaum\n") << QStringList{term, "tr:French", "tr:" + kGerman}
            << QStringList{"Haus" + g + " Translation=house/French Translation=maison/" + kGerman, "Baum" + g};
        QTest::newRow("cells after the fourth never read")
            << utf8Bom("a\tb\tc\td\te\tf\ng\th\ti\tj\tk\n") << QStringList{term, "tr:French", "ignore", "tr:French"}
            << QStringList{"a" + g + " Translation=b/French Translation=d/French",
                           "g" + g + " Translation=h/French Translation=j/French"};
        QTest::newRow("ignored column contributes nothing")
            << utf8Bom("Haus\thouse\n") << QStringList{term, "ignore"} << QStringList{"Haus" + g};
        QTest::newRow("term in the second column") << utf8Bom("house\tHaus\n") << QStringList{"tr:French", term}
                                                   << QStringList{"Haus" + g + " Translation=house/French"};
        QTest::newRow("one column, no type to choose")
            << utf8Bom("Haus\nBaum") << QStringList{":" + kGerman} << QStringList{"Haus" + g, "Baum" + g};
    }

    void importedTerms()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, terms);
        auto dialog = form(writeFile(QStringLiteral("kitchen.txt"), bytes));
        std::unique_ptr<ZoWordList> list = import(*dialog, columns);
        QVERIFY(list);
        // "kitchen" is the default answer that import gives to the name prompt.
        QCOMPARE(list->title(), QStringLiteral("kitchen"));
        QStringList got;
        for (int i = 0; i < list->exerciseCount(); ++i)
            got << describe(*list->exerciseAt(i));
        QCOMPARE(got, terms);
        QVERIFY(!dialog->isVisible());
        // The list is handed over once; the dialog writes no file.
        QVERIFY(!dialog->wordList());
        // The dialog only builds the list; writing it to TemplateList is left to the caller.
        QVERIFY(!listDir().exists());
    }

    void fieldsCarryLanguageIds()
    {
        auto dialog = form(writeFile(QStringLiteral("kitchen.txt"), utf8Bom("Haus\thouse\n")));
        std::unique_ptr<ZoWordList> list = import(*dialog, {"term:" + kGerman, "tr:French"});
        QVERIFY(list);
        ZoDbHelper helper;
        const ZoExercise* exercise = list->exerciseAt(0);
        QCOMPARE(exercise->languageId(), helper.languageId(kGerman));
        const QHash<QString, QString> values = exercise->fields().value(QStringLiteral("Translation"));
        // Checked so the comparison below cannot pass with two empty ids.
        QVERIFY(!helper.languageId(QStringLiteral("French")).isEmpty());
        QCOMPARE(values.value("LanguageID"), helper.languageId(QStringLiteral("French")));
    }

    // Columns: file name, lists already stored, button indexes for the question boxes, names
    // typed, texts the prompt is expected to show, boxes expected, and the final title. A null
    // title means the import was cancelled.
    void namePrompt_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QList<int>>("boxAnswers");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("suggestions");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("name");
        // 31 characters is the longest name accepted; 32 is refused.
        const QString a31(31, QLatin1Char('a'));
        const QString a32(32, QLatin1Char('a'));
        QTest::newRow("suggestion is the base name")
            << "kitchen words.txt" << QStringList{} << QList<int>{} << QStringList{"kitchen words"}
            << QStringList{"kitchen words"} << QStringList{} << "kitchen words";
        QTest::newRow("only the last extension goes")
            << "my.list.txt" << QStringList{} << QList<int>{} << QStringList{"my.list"} << QStringList{"my.list"}
            << QStringList{} << "my.list";
        QTest::newRow("empty name asks again with empty text")
            << "kitchen.txt" << QStringList{} << QList<int>{} << QStringList{"", "food"} << QStringList{"kitchen", ""}
            << QStringList{info("Please enter a name for the List.")} << "food";
        QTest::newRow("bad characters become the next suggestion")
            << "kitchen.txt" << QStringList{} << QList<int>{} << QStringList{"../food", "food"}
            << QStringList{"kitchen", "../food"} << QStringList{info(kBadCharacters)} << "food";
        QTest::newRow("32 characters refused, 31 taken")
            << "kitchen.txt" << QStringList{} << QList<int>{} << QStringList{a32, a31} << QStringList{"kitchen", a32}
            << QStringList{info("Name is too long.  Please enter a name less than 32 characters.")} << a31;
        QTest::newRow("existing list, choose another name")
            << "kitchen.txt" << QStringList{"kitchen"} << QList<int>{1} << QStringList{"kitchen", "food"}
            << QStringList{"kitchen", "kitchen"} << QStringList{overwriteQuestion("kitchen")} << "food";
        QTest::newRow("existing list, question closed")
            << "kitchen.txt" << QStringList{"kitchen"} << QList<int>{-1} << QStringList{"kitchen", "food"}
            << QStringList{"kitchen", "kitchen"} << QStringList{overwriteQuestion("kitchen")} << "food";
        QTest::newRow("existing list, overwrite")
            << "kitchen.txt" << QStringList{"kitchen"} << QList<int>{0} << QStringList{"kitchen"}
            << QStringList{"kitchen"} << QStringList{overwriteQuestion("kitchen")} << "kitchen";
        QTest::newRow("another list's name does not ask")
            << "kitchen.txt" << QStringList{"food"} << QList<int>{} << QStringList{"kitchen"} << QStringList{"kitchen"}
            << QStringList{} << "kitchen";
        QTest::newRow("cancel keeps the dialog")
            << "kitchen.txt" << QStringList{} << QList<int>{} << QStringList{kCancel} << QStringList{"kitchen"}
            << QStringList{} << QString();
        QTest::newRow("cancel after a refusal")
            << "kitchen.txt" << QStringList{} << QList<int>{} << QStringList{"a|b", kCancel}
            << QStringList{"kitchen", "a|b"} << QStringList{info(kBadCharacters)} << QString();
    }

    void namePrompt()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, existing);
        QFETCH(QList<int>, boxAnswers);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, suggestions);
        QFETCH(QStringList, boxes);
        QFETCH(QString, name);
        // TemplateList must exist before writeFile can place the stored lists inside it.
        QVERIFY(QDir().mkpath(listDir().absolutePath()));
        for (const QString& list : existing)
            QVERIFY(!writeFile(QStringLiteral("TemplateList/") + list + QStringLiteral(".xml"), "old").isEmpty());
        // Answers for the question boxes are queued before the form can raise one.
        mFixture.tree().answerBoxes(boxAnswers);
        auto dialog = form(writeFile(file, utf8Bom("Haus\thouse\n")));
        // First column is the study term in German; every other column is a French translation.
        for (ColumnWidget* column : dialog->columns())
            setUpColumn(column, column == dialog->columns().first() ? "term:" + kGerman : "tr:French");
        PromptAnswers prompts(dialog.get(), answers);
        dialog->btnImportClicked();
        QCOMPARE(prompts.suggestions, suggestions);
        QCOMPARE(mFixture.tree().boxes(), boxes);
        std::unique_ptr<ZoWordList> list(dialog->wordList());
        // A cancel leaves no list and keeps the dialog open with its columns intact.
        if (name.isNull()) {
            QVERIFY(!list);
            QVERIFY(dialog->isVisible());
            QCOMPARE(dialog->columns().size(), 2);
        } else {
            QVERIFY(list);
            QCOMPARE(list->title(), name);
            QCOMPARE(list->exerciseCount(), 1);
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
        }
        // Old lists stay as they were until the caller writes the new one.
        for (const QString& old : existing) {
            QFile stored(ZoWordList::fileName(listDir(), old));
            QVERIFY(stored.open(QIODevice::ReadOnly));
            QCOMPARE(stored.readAll(), QByteArray("old"));
        }
    }

    // Cancel closes as Rejected and leaves no list to take.
    void cancelRejects()
    {
        auto dialog = form(writeFile(QStringLiteral("kitchen.txt"), utf8Bom("Haus\n")));
        QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QVERIFY(!dialog->isVisible());
        QVERIFY(!dialog->wordList());
    }

    void ignoreToggles()
    {
        auto dialog = form(writeFile(QStringLiteral("kitchen.txt"), utf8Bom("Haus\thouse\n")));
        ColumnWidget* column = dialog->columns().at(1);
        // btnRemove toggles between ignored and imported. Ignoring disables both combos and
        // renames the button; importing again re-enables the type combo.
        QTest::mouseClick(column->btnRemove, Qt::LeftButton);
        QVERIFY(!column->isImported());
        QVERIFY(!column->cmbColumnType->isEnabled());
        QVERIFY(!column->cmbLanguages->isEnabled());
        QCOMPARE(column->btnRemove->text(), QStringLiteral("Import this column"));
        QTest::mouseClick(column->btnRemove, Qt::LeftButton);
        QVERIFY(column->isImported());
        QVERIFY(column->cmbColumnType->isEnabled());
        QCOMPARE(column->btnRemove->text(), QStringLiteral("Ignore this column"));
    }

    void addedLanguageReachesEveryColumn()
    {
        auto dialog = form(writeFile(QStringLiteral("kitchen.txt"), utf8Bom("Haus\thouse\n")));
        ColumnWidget* first = dialog->columns().at(0);
        ColumnWidget* second = dialog->columns().at(1);
        setUpColumn(second, QStringLiteral("tr:French"));
        bool done = false;
        // The last item of the language combo is "Add Language...", and activating it starts the
        // wizard.
        activate(first->cmbLanguages, first->cmbLanguages->count() - 1);
        // done is set once the wizard has been driven through with Italian; QTRY waits for it.
        WizardDriver::finishNextWizard(QStringLiteral("Italian"), QStringLiteral("Beginner"), {}, &done);
        QTRY_VERIFY(done);
        QTRY_COMPARE(first->language(), QStringLiteral("Italian"));
        // The second column keeps its French choice but now lists Italian; the host's view list is
        // updated exactly once.
        QCOMPARE(second->language(), QStringLiteral("French"));
        QVERIFY(items(second->cmbLanguages).contains(QStringLiteral("Italian")));
        QCOMPARE(mFixture.host()->viewListUpdates, 1);
        QVERIFY(AuthoringTree::users()->currentUser());
    }

    void addLanguageCancelledRestoresChoice()
    {
        auto dialog = form(writeFile(QStringLiteral("kitchen.txt"), utf8Bom("Haus\thouse\n")));
        ColumnWidget* column = dialog->columns().at(0);
        setUpColumn(column, QStringLiteral("term:French"));
        // Called directly with the last index, like picking "Add Language..." in the combo.
        column->addLanguage(column->cmbLanguages->count() - 1);
        cancelNextWizard();
        QTRY_COMPARE(column->cmbLanguages->currentText(), QStringLiteral("French"));
        QCOMPARE(column->language(), QStringLiteral("French"));
        // A cancelled wizard restores the earlier choice and makes no updateFluency call.
        QVERIFY(mFixture.tree().netCalls(QStringLiteral("updateFluency")).isEmpty());
    }

    void germanTextsKeepEnglishFieldNames()
    {
        // Translators are held here and removed before the comparisons, so a failing QCOMPARE that
        // returns early does not leave later tests in German.
        std::vector<std::unique_ptr<QTranslator>> translators;
        for (const char* file : {"create-Deutsch.qm", "SharedDialogs-Deutsch.qm"}) {
            translators.push_back(std::make_unique<QTranslator>());
            QVERIFY(translators.back()->load(TestTree::distPath() + QStringLiteral("/Translations/Deutsch/")
                                             + QLatin1String(file)));
            QCoreApplication::installTranslator(translators.back().get());
        }
        auto dialog = form(writeFile(QStringLiteral("kitchen.txt"), utf8Bom("Haus\thouse\n")));
        ColumnWidget* column = dialog->columns().at(1);
        const QStringList texts{dialog->windowTitle(),
                                dialog->btnImport->text(),
                                dialog->btnCancel->text(),
                                column->lblColumnNumber->text(),
                                column->cmbColumnType->itemText(0),
                                column->cmbColumnType->itemText(2),
                                column->cmbLanguages->itemText(0),
                                column->btnRemove->text()};
        // No column type is set yet, so this click fails with the German type message compared
        // below; no prompt is opened.
        dialog->btnImportClicked();
        std::unique_ptr<ZoWordList> list = import(*dialog, {"term:" + kGerman, "tr:French"});
        for (auto& translator : translators)
            QCoreApplication::removeTranslator(translator.get());

        QCOMPARE(texts, (QStringList{"Import - Liste erstellen", "Importieren", "Abbrechen", "Spalte 2",
                                     "Typ auswählen", "Übersetzung", "Sprache auswählen", "Diese Spalte ignorieren"}));
        QCOMPARE(mFixture.tree().boxes(), QStringList{info("Bitte wählen Sie den Typ jeder Spalte.")});
        QVERIFY(list);
        // Even with German texts the stored field key stays "Translation".
        QCOMPARE(list->exerciseAt(0)->fields().uniqueKeys(), QStringList{"Translation"});
    }

    void nobodySignedInLeavesLanguagesEmpty()
    {
        // No signed-in user means the combos have no languages, so the language check fails the
        // import.
        SignedInUser::signOut();
        auto dialog = form(writeFile(QStringLiteral("kitchen.txt"), utf8Bom("Haus\thouse\n")));
        QCOMPARE(dialog->columns().at(0)->cmbLanguages->count(), 0);
        QCOMPARE(dialog->columns().at(0)->fillLanguages(), 0);
        QVERIFY(!import(*dialog, {"term:", "tr:"}));
        QCOMPARE(mFixture.tree().boxes(),
                 QStringList{info("Language has not been selected for one of the import columns.")});
    }

    // Rows give german and pointSize, as fetched in textsOnScreen.
    void textsOnScreen_data() { ScreenTexts::addLanguageAndFontRows(); }

    // The column boxes' combos and every other text of the dialog show in
    // full at the smallest and largest font; in German none stays English.
    void textsOnScreen()
    {
        QFETCH(bool, german);
        QFETCH(int, pointSize);
        // Signing in with both languages fills the language combos, so their texts are part of
        // what is checked.
        QVERIFY(mFixture.signIn({kGerman, QStringLiteral("French")}));
        ScreenTexts::PointSize size(pointSize);
        mFixture.host()->changeFont(pointSize);
        // Four cells make four columns, the most the form shows.
        const QString path = writeFile(QStringLiteral("kitchen.txt"), utf8Bom("Haus\thouse\tmaison\tcasa\n"));
        auto english = form(path);
        QCOMPARE(english->columns().size(), 4);
        const QList<ScreenTexts::Shown> englishTexts = ScreenTexts::shown(english.get(), true);
        std::unique_ptr<ScreenTexts::German> de;
        std::unique_ptr<ImportForm> dialog;
        if (german) {
            // The English dialog is closed before the German one opens.
            english.reset();
            // The callback given to ScreenTexts::German releases ZoDbHelper resources and reloads
            // the current user through LanguageComboHelper, so the German dialog's combos are
            // filled from reloaded data.
            de = std::make_unique<ScreenTexts::German>([] {
                ZoDbHelper().releaseResources();
                LanguageComboHelper::reloadCurrentUser();
            });
            dialog = form(path);
            // The file path is listed as an allowed text because it is the same in both languages.
            const QStringList untranslated = ScreenTexts::untranslated(englishTexts,
                                                                       ScreenTexts::shown(dialog.get(), true),
                                                                       ScreenTexts::sameWords(), {path});
            QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QStringLiteral("; "))));
        } else {
            dialog = std::move(english);
        }
        // QTRY retries while the layout settles at the chosen font size, and prints the cut texts
        // if any remain.
        QTRY_VERIFY2(ScreenTexts::cut(dialog.get()).isEmpty(), qPrintable(ScreenTexts::cut(dialog.get()).join("; ")));
    }
};

// The moc include is needed because the Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(TestImportForm)
#include "tst_importform.moc"
