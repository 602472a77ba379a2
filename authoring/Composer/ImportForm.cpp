/*
 * A dialog that imports a tab-separated text file as a new word list. setFields reads the file
 * (unless a read source is passed in), turns its problem into a refusal, gathers notes to show
 * once the dialog appears, and makes one ColumnWidget per cell of the first line, at most four. On
 * Import, checkColumns and checkListSize vet the setup and askName gets a list name. readList then
 * builds the ZoWordList line by line from the source's pieces, and the caller takes it with
 * wordList(). Several steps process events or run nested loops, so the dialog may be deleted
 * during them, and a QPointer is checked after each one.
 */
#include "ImportForm.h"

#include "ColumnWidget.h"
#include "ContentGate.h"
#include "IMainWindow.h"
#include "MessageBoxHelper.h"
#include "SettingsKeys.h"
#include "TermListSource.h"
#include "UnicodeText.h"
#include "WorkProgress.h"
#include "ZoDbHelper.h"
#include "ZoExercise.h"
#include "ZoWordList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QInputDialog>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

// Lines read between two looks at the clock, and how often pending events
// are processed.
constexpr int kLinesPerEventRound = 50;
// kLinesPerEventRound bounds how often the clock is read. kEventEveryMs bounds how often events
// are processed, so a long file neither freezes the window nor slows down on constant event
// handling.
constexpr qint64 kEventEveryMs = 25;

// Steps of the progress of reading the file.
constexpr int kReadSteps = 1000;

// The sizes a list file counts in, for messages.
qint64 megabytes(qint64 bytes)
{
    // Rounds up, so 1 byte gives 1 and 1048577 bytes give 2.
    return (bytes + 1024 * 1024 - 1) / (1024 * 1024);
}

// Reads path into source while the window answers.
bool readAnswering(TermListSource& source, QWidget* parent, const QString& path)
{
    // Progress is scaled to kReadSteps, so 500 of 2000 bytes gives step 250, and an unknown total
    // of 0 gives 0. Events run at most every 25 ms, and the callback answers whether the parent
    // widget still exists.
    WorkProgress progress(parent, QSettings().value(SettingsKeys::Version).toString(),
                          ImportForm::tr("Importing List.  This could take a few minutes..."), kReadSteps);
    const QPointer<QWidget> shown(parent);
    QElapsedTimer clock;
    clock.start();
    return source.read(path, [&](qint64 done, qint64 total) {
        progress.step(total > 0 ? int(done * kReadSteps / total) : 0);
        if (clock.elapsed() >= kEventEveryMs) {
            QCoreApplication::processEvents();
            clock.restart();
        }
        return !shown.isNull();
    });
}

} // namespace

// Passes no source, so setFields reads the file itself, without a progress window.
ImportForm::ImportForm(IMainWindow* mainWindow, QWidget* parent, const QString& fileName, const QDir& listDir)
    : ImportForm(mainWindow, parent, fileName, listDir, nullptr)
{
}

ImportForm::ImportForm(IMainWindow* mainWindow, QWidget* parent, const QString& fileName, const QDir& listDir,
                       std::unique_ptr<TermListSource> source)
    : QDialog(parent, Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , mMainWindow(mainWindow)
    , mFileName(fileName)
    , mListDir(listDir)
    , mSource(std::move(source))
{
    setupUi(this);
    setMainWindow(mainWindow);
    mTitle = QSettings().value(SettingsKeys::Version).toString();
    connect(btnImport, &QPushButton::clicked, this, &ImportForm::btnImportClicked);
    connect(btnCancel, &QPushButton::clicked, this, &ImportForm::btnCancelClicked);

    // The column layout must exist before setFields, because addColumnClicked adds each new column
    // to frmColumns->layout().
    auto* layout = new QVBoxLayout(frmColumns);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    btnChooseFile->hide();
    setFields();
}

ImportForm::~ImportForm() = default;

void ImportForm::setMainWindow(IMainWindow* mainWindow)
{
    mMainWindow = mainWindow;
    // The font is applied only when a main window with a font is given; otherwise the dialog keeps
    // its own.
    if (mainWindow && mainWindow->mFont)
        setFont(*mainWindow->mFont);
}

ZoWordList* ImportForm::wordList()
{
    // Hands ownership to the caller; a second call returns null, since release leaves mResult
    // empty.
    return mResult.release();
}

int ImportForm::detectUnicode(const QString& path)
{
    return UnicodeText::detect(path);
}

std::unique_ptr<TermListSource> ImportForm::readSource(QWidget* parent, const QString& fileName)
{
    auto source = std::make_unique<TermListSource>();
    // Whether the read succeeded is not returned here; the source's problem() carries the outcome.
    readAnswering(*source, parent, fileName);
    return source;
}

QString ImportForm::refusalOf(const TermListSource& source)
{
    // Only problems with a message for the learner give text. NoProblem, CannotOpen and Stopped
    // give an empty string, and setFields still stops on the last two.
    switch (source.problem()) {
    case TermListSource::TooLarge:
        return tr("The selected file is larger than %1 MB and cannot be imported.")
            .arg(ContentGate::MaxImportBytes / (1024 * 1024));
    case TermListSource::NotText:
        return tr("The selected file is not a text file and cannot be imported.\nIt may be a picture or a "
                  "program, or text in UTF-16 without a byte-order mark.\nPlease choose a text file saved "
                  "with UTF-8 Encoding.");
    case TermListSource::LineTooLong:
        return tr("Line %1 of the selected file is longer than %2 characters.\nThe file cannot be "
                  "imported; study terms are one a line.")
            .arg(source.problemLine())
            .arg(ContentGate::MaxImportLineLength);
    case TermListSource::TooManyTerms:
        return tr("The selected file holds more than %L1 lines of study terms.\nA List holds at most %L1 "
                  "study terms; the file cannot be imported.")
            .arg(ZoWordList::maxWords());
    case TermListSource::TermTooLong:
        return tr("Line %1 of the selected file holds a term longer than %2 characters.\nThe file "
                  "cannot be imported.")
            .arg(source.problemLine())
            .arg(ContentGate::MaxTermLength);
    case TermListSource::NoProblem:
    case TermListSource::CannotOpen:
    case TermListSource::Stopped:
        break;
    }
    return QString();
}

void ImportForm::setFields()
{
    mNotes.clear();
    if (!mSource) {
        mSource = std::make_unique<TermListSource>();
        mSource->read(mFileName);
    }
    mRefusal = refusalOf(*mSource);
    // Any problem stops the setup here, so an unopenable or stopped read leaves no columns and no
    // notes.
    if (!mRefusal.isEmpty() || mSource->problem() != TermListSource::NoProblem)
        return;
    // Text read as UTF-8 (with its mark or without) is warned about when it does not decode as such.
    const bool readAsUtf8 = mSource->mark() == UnicodeText::NoMark || mSource->mark() == UnicodeText::Utf8Mark;
    if (readAsUtf8 && mSource->undecodable())
        mNotes << tr("Selected file is not in Unicode format.\nAccents and non-Latin characters may not import "
                     "properly.\nFor best results, please open the file in a text editor, select Save As,\nand "
                     "select UTF-8 Encoding.");
    if (mSource->dropped() > 0)
        mNotes << tr("Control characters that a list cannot hold were left out of the imported text (%n in all).", "",
                     mSource->dropped());

    // Columns are rebuilt from the number of cells in the first line. For example, 6 cells give 4
    // columns, a refused count of 2 and a single note. An empty first line gives no columns, which
    // checkColumns later refuses.
    clearColumns();
    lEditFilename->setText(mFileName);
    const QStringList cells = mSource->firstLine();
    int refused = 0;
    for (int i = 0; i < cells.size(); ++i)
        refused += addColumn();
    if (refused > 0)
        mNotes << tr("A maximum of four columns can be imported.");
    // A single column can only be the study term, so its remove button is hidden.
    if (mColumns.size() == 1) {
        mColumns.first()->setStudyTerm();
        mColumns.first()->btnRemove->hide();
    }
}

void ImportForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (mNotes.isEmpty())
        return;
    // Delayed to the next event round, so the dialog is shown before any message box opens. Using
    // this as the context drops the call if the dialog is deleted first.
    QTimer::singleShot(0, this, [this] {
        // Taking the notes empties mNotes, so showing the dialog again does not repeat them.
        const QStringList notes = std::exchange(mNotes, {});
        QPointer<ImportForm> self(this);
        for (const QString& note : notes) {
            MessageBoxHelper::information(this, mTitle, note);
            // Each message box runs its own event loop, during which the dialog may be deleted.
            if (!self)
                return;
        }
    });
}

int ImportForm::addColumn()
{
    // Returns the number of refused columns, so callers can add the results up.
    if (mColumns.size() >= 4)
        return 1;
    addColumnClicked(tr("Column %1").arg(mColumns.size() + 1));
    return 0;
}

void ImportForm::addColumnClicked(const QString& label)
{
    auto* column = new ColumnWidget(mMainWindow, label);
    mColumns.append(column);
    connect(column, &ColumnWidget::languagesModified, this, &ImportForm::updateLanguageLists);
    frmColumns->layout()->addWidget(column);
}

void ImportForm::clearColumns()
{
    // deleteLater, because a column may still be inside one of its own signals. The list is
    // emptied at once, so later code sees no columns.
    for (ColumnWidget* column : std::as_const(mColumns))
        column->deleteLater();
    mColumns.clear();
}

void ImportForm::updateLanguageLists()
{
    // The wizard has refreshed the main window's lists already.
    for (ColumnWidget* column : std::as_const(mColumns))
        column->fillLanguages();
}

QString ImportForm::suggestedName() const
{
    // For example, "words.list.txt" gives "words.list".
    return QFileInfo(lEditFilename->text()).completeBaseName();
}

QString ImportForm::checkColumns() const
{
    int imported = 0;
    int studyTerms = 0;
    bool noType = false;
    bool noLanguage = false;
    // Only imported columns count, and the first rule broken decides the message. For example, a
    // column with no type is reported before a second study term is.
    for (ColumnWidget* column : mColumns) {
        if (!column->isImported())
            continue;
        ++imported;
        if (column->isStudyTerm())
            ++studyTerms;
        if (column->fieldName().isEmpty())
            noType = true;
        if (column->language().isEmpty())
            noLanguage = true;
    }
    if (imported == 0)
        return tr("There must be at least one column to import.");
    if (noType)
        return tr("Please select the type of each column.");
    if (noLanguage)
        return tr("Language has not been selected for one of the import columns.");
    if (studyTerms > 1)
        return tr("Only one column can contain the Study Term.");
    if (studyTerms == 0)
        return tr("At least one column must be the Study Term.");
    // The file name shows in an edit line, so this check runs after the column checks.
    if (lEditFilename->text().isEmpty())
        return tr("No file has been selected to import.");
    return QString();
}

QString ImportForm::askName()
{
    QString suggestion = suggestedName();
    // Repeats until a valid name is accepted or the prompt is cancelled. A cancel returns a null
    // string, which btnImportClicked tests with isNull. A refused name is offered again as the
    // next suggestion.
    for (;;) {
        QInputDialog prompt(this, Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
        prompt.setWindowTitle(mTitle);
        prompt.setLabelText(tr("Save List as:"));
        prompt.setTextValue(suggestion);
        // mPrompt points at the prompt only while its exec() runs.
        mPrompt = &prompt;
        const int answer = prompt.exec();
        mPrompt = nullptr;
        if (answer != QDialog::Accepted)
            return QString();
        const QString name = prompt.textValue();
        const QString refusal = ZoWordList::checkListName(name);
        if (!refusal.isEmpty()) {
            MessageBoxHelper::information(this, mTitle, refusal);
            suggestion = name;
            continue;
        }
        // Button 0 is "Overwrite"; the default and escape button is 1, "Choose another name".
        if (QFileInfo::exists(ZoWordList::fileName(mListDir, name))) {
            // The old list is replaced by the caller once the new one was read.
            const int choice =
                MessageBoxHelper::show(MessageBoxHelper::Question, this, mTitle,
                                       tr("List '%1' already exists, would you like to overwrite?").arg(name),
                                       {tr("Overwrite"), tr("Choose another name")}, 1, 1);
            if (choice != 0) {
                suggestion = name;
                continue;
            }
        }
        return name;
    }
}

void ImportForm::btnImportClicked()
{
    QString refusal = checkColumns();
    if (refusal.isEmpty())
        refusal = checkListSize(suggestedName());
    if (!refusal.isEmpty()) {
        MessageBoxHelper::information(this, mTitle, refusal);
        return;
    }
    QPointer<ImportForm> self(this);
    const QString name = askName();
    // askName runs nested event loops, so the dialog may be gone by now.
    if (!self || name.isNull())
        return;

    // The dialog hides while the list is read, and the buttons are enabled again only if it still
    // exists.
    hide();
    btnChooseFile->setEnabled(false);
    btnImport->setEnabled(false);
    const bool read = readList(name);
    if (!self)
        return;
    btnChooseFile->setEnabled(true);
    btnImport->setEnabled(true);
    if (read)
        accept();
    else
        reject();
}

QList<ImportForm::ColumnUse> ImportForm::columnUses() const
{
    // One helper serves every column; each language id is looked up from the column's language
    // name. Uses stay in column order, so index i matches cell i.
    ZoDbHelper helper;
    QList<ColumnUse> uses;
    for (ColumnWidget* widget : mColumns)
        uses.append({widget->isImported(), widget->isStudyTerm(), widget->fieldName(), widget->language(),
                     helper.languageId(widget->language())});
    return uses;
}

QString ImportForm::checkListSize(const QString& name) const
{
    // A list file holds, past its frame, one element per term (the same but
    // for the term's text) and one per field (the same but for its value;
    // each counts the frame of the term's fields, which only the first
    // needs).
    const QList<ColumnUse> uses = columnUses();
    // oneTerm is the file with one exercise, and term is what a second exercise adds; the
    // difference is the file's frame. For each imported column, each is the cost of one cell's
    // element without its text. For a field, the last line subtracts the "x" value. As a made-up
    // example, a frame of 300, a term cost of 200 and 1000 study-term cells with escapedLength
    // 8000 give 208300 characters, which is 416602 bytes.
    const QList<TermListSource::Column> cells = mSource->columns();
    ZoExercise exercise;
    for (const ColumnUse& use : uses) {
        // The study term's language goes into the sample exercise, so its term element has the
        // size of the real ones.
        if (use.imported && use.studyTerm)
            exercise.setLanguage(use.language);
    }
    ZoWordList list;
    list.setTitle(name);
    list.appendExercise(exercise);
    const qint64 oneTerm = list.toXml().size();
    list.appendExercise(exercise);
    const qint64 term = list.toXml().size() - oneTerm;
    qint64 characters = oneTerm - term;
    // Columns beyond what the source found are left out of the sum.
    for (int i = 0; i < uses.size() && i < cells.size(); ++i) {
        const ColumnUse& use = uses.at(i);
        if (!use.imported)
            continue;
        qint64 each = term;
        if (!use.studyTerm) {
            ZoExercise withField(exercise);
            withField.addField(use.type, {{QStringLiteral("Value"), QStringLiteral("x")},
                                          {QStringLiteral("Language"), use.language},
                                          {QStringLiteral("LanguageID"), use.languageId}});
            list.replaceExercise(1, withField);
            each = list.toXml().size() - oneTerm - term - 1;
        }
        characters += cells.at(i).cells * each + cells.at(i).escapedLength;
    }
    // UTF-16 with its byte-order mark.
    const qint64 bytes = 2 + 2 * characters;
    if (bytes <= ZoWordList::maxFileBytes())
        return QString();
    return tr("The List made from the selected file would take %L1 MB as a file; a List file holds at most %L2 MB.\n"
              "The file cannot be imported this way.")
        .arg(megabytes(bytes))
        .arg(ZoWordList::maxFileBytes() / (1024 * 1024));
}

bool ImportForm::readAgainIfChanged()
{
    // The file is read again when it changed on disk, or when an earlier readList already took its
    // pieces with takePiece.
    if (!mSource->changedOnDisk() && !mSourceTaken)
        return true;
    mSourceTaken = false;
    QPointer<ImportForm> self(this);
    readAnswering(*mSource, parentWidget(), mFileName);
    if (!self)
        return false;
    const QString refusal = refusalOf(*mSource);
    if (!refusal.isEmpty()) {
        MessageBoxHelper::information(this, mTitle, refusal);
        return false;
    }
    // Problems without a refusal message, such as a stopped read, fail here without saying
    // anything.
    return mSource->problem() == TermListSource::NoProblem;
}

bool ImportForm::readList(const QString& name)
{
    // What was checked is what is read, unless the file changed meanwhile.
    QPointer<ImportForm> self(this);
    if (!readAgainIfChanged() || !self)
        return false;
    const QString tooLarge = checkListSize(name);
    if (!tooLarge.isEmpty()) {
        MessageBoxHelper::information(this, mTitle, tooLarge);
        return false;
    }
    // What each column gives, taken before the loop processes events.
    const QList<ColumnUse> columns = columnUses();

    auto list = std::make_unique<ZoWordList>();
    list->setTitle(name);
    const int pieces = mSource->pieceCount();
    WorkProgress progress(parentWidget(), mTitle, tr("Importing List.  This could take a few minutes..."), pieces);
    // Set before any piece is taken, so a later import reads the file again even if this one stops
    // partway.
    mSourceTaken = true;
    QElapsedTimer clock;
    clock.start();
    int sinceEvents = 0;
    for (int piece = 0; piece < pieces; ++piece) {
        // Each piece goes once it is read.
        const QString text = mSource->takePiece(piece);
        // Lines are split on '\n', and the last line may lack one. A "\r" left before the newline
        // is removed by trimmed() on the last cell, so a line holding only "\r" gives an empty
        // term and adds nothing.
        for (qsizetype start = 0; start < text.size();) {
            qsizetype end = text.indexOf(QLatin1Char('\n'), start);
            if (end < 0)
                end = text.size();
            const QStringView line = QStringView(text).mid(start, end - start);
            start = end + 1;
            if (line.isEmpty())
                continue;
            const QList<QStringView> cells = line.split(QLatin1Char('\t'));
            // Cells beyond the set columns are ignored, and a short line leaves its later columns
            // out.
            const int n = std::min(int(cells.size()), int(columns.size()));
            ZoExercise exercise;
            for (int i = 0; i < n; ++i) {
                const ColumnUse& column = columns.at(i);
                if (!column.imported)
                    continue;
                const QString cell = cells.at(i).trimmed().toString();
                if (column.studyTerm) {
                    exercise.setTerm(cell);
                    exercise.setLanguage(column.language);
                } else {
                    // An empty cell adds no field.
                    exercise.addField(column.type, {{QStringLiteral("Value"), cell},
                                                    {QStringLiteral("Language"), column.language},
                                                    {QStringLiteral("LanguageID"), column.languageId}});
                }
            }
            // Lines without a study term are dropped.
            if (!exercise.term().isEmpty())
                list->appendExercise(exercise);
            // The clock is read every 50 lines, and events run at most every 25 ms. If the dialog
            // was deleted meanwhile, the partly built list is freed and nothing is stored.
            if (++sinceEvents == kLinesPerEventRound) {
                sinceEvents = 0;
                if (clock.elapsed() >= kEventEveryMs) {
                    progress.step(piece);
                    QCoreApplication::processEvents();
                    clock.restart();
                }
                if (!self)
                    return false;
            }
        }
    }
    // mResult is set only when every piece was read.
    mResult = std::move(list);
    return true;
}

void ImportForm::btnCancelClicked()
{
    // Enables the buttons again, in case an import left them disabled.
    btnChooseFile->setEnabled(true);
    btnImport->setEnabled(true);
    reject();
}
