#include "CreateTemplate.h"

#include "AuthoringLog.h"
#include "ComboFit.h"
#include "ContentGate.h"
#include "CreateNew.h"
#include "IDbManager.h"
#include "IMainWindow.h"
#include "IUserResource.h"
#include "ImportForm.h"
#include "LessonSaving.h"
#include "MessageBoxHelper.h"
#include "PluginFiles.h"
#include "PluginLocator.h"
#include "SettingsKeys.h"
#include "TermEditor.h"
#include "TermListModel.h"
#include "TermListSource.h"
#include "TerminationSignals.h"
#include "WorkProgress.h"
#include "ZoExercise.h"
#include "ZoLesson.h"
#include "ZoUser.h"
#include "ZoWordList.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QSet>
#include <QTimer>

namespace {

const char* const kSoundDir = "Content";
// Steps of the progress of reading a list file.
constexpr int kProgressSteps = 1000;
bool isStoredId(const QString& id)
{
    bool ok = false;
    return id.toLongLong(&ok) > 0 && ok;
}

// Says in the log that marks of the list title are lost, and why.
void logLostMarks(const QString& title, size_t count, const QString& problem)
{
    qCWarning(lcAuthoring).noquote() << QStringLiteral(
                                            "%1 check mark(s) of the List '%2' could not be written and are lost (%3)")
                                            .arg(count)
                                            .arg(title, problem);
}

// A file name without any folder part, naming a file in the sound folder.
bool isSoundFile(const QString& name)
{
    if (!ContentGate::isPlainFileName(name))
        return false;
    return QFileInfo(QDir(QLatin1String(kSoundDir)).filePath(name)).isFile();
}

} // namespace

CreateTemplate::CreateTemplate(IMainWindow* host, TermEditor* editor)
    : mHost(host)
    , mEditor(editor)
{
    setupUi(this);
    mTitle = mSettings.value(SettingsKeys::Version).toString();
    mListDir = ZoWordList::listDirectory();
    mStore = PluginLocator::load<IDbManager>(PluginFiles::Storekeeper);
    mUsers = PluginLocator::load<IUserResource>(PluginFiles::ZoUserResource);
    mIconDir = QDir(QStringLiteral("Icons"));

    mModel = new TermListModel(this);
    mModel->setDoneMark(QPixmap(mIconDir.filePath(QStringLiteral("checkSign.png"))));
    tblTemplate->setModel(mModel);
    tblTemplate->hideColumn(TermListModel::ColId);
    const int widths[] = {0, 40, 250, 80, 80};
    for (int col = TermListModel::ColDone; col < TermListModel::ColCount; ++col)
        tblTemplate->setColumnWidth(col, widths[col]);
    ComboFit::of(cmbTemplateList);
    setTexts();
    fillListCombo();
    btnLoad->setEnabled(false);
    enableAction(btnImport, true);
    enableAction(btnDelete, false);
    enableAction(btnSaveAsLesson, false);

    connect(cmbTemplateList, QOverload<int>::of(&QComboBox::activated), this, &CreateTemplate::cmbTemplateListChanged);
    connect(cboxLoadNext, &QCheckBox::toggled, this, &CreateTemplate::noteHold);
    connect(tblTemplate->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CreateTemplate::tableSelectionChanged);
    connect(tblTemplate, &TermListView::doubleClicked, this, &CreateTemplate::tblTemplateDoubleClick);
    connect(tblTemplate, &TermListView::keyPress, this, &CreateTemplate::tblTemplateEnterPressed);
    connect(btnImport, &QPushButton::clicked, this, &CreateTemplate::import);
    connect(btnDelete, &QPushButton::clicked, this, &CreateTemplate::btnDeleteClicked);
    connect(btnLoad, &QPushButton::clicked, this, &CreateTemplate::openExercise);
    connect(btnSaveAsLesson, &QPushButton::clicked, this, &CreateTemplate::saveAsLesson);
}

CreateTemplate::~CreateTemplate()
{
    // Marks only this page holds go beside the list, once no work reads it;
    // a program ended from outside gets here too. What cannot is said.
    mWriter.waitForWork();
    QString problem;
    if (mList && !mMarksOnlyHere.empty() && !keepHeldMarks(&problem))
        logLostMarks(mList->title(), mMarksOnlyHere.size(), problem);
    // A long list takes a while to free: not on the window's thread.
    mModel->setList(nullptr);
    mWriter.freeLater(std::move(mList));
}

void CreateTemplate::setTexts()
{
    mModel->setColumnLabels({QStringLiteral("Id"), tr("Done"), tr("Study Term"), tr("Language"), tr("Username")});
}

void CreateTemplate::retranslate()
{
    retranslateUi(this);
    setTexts();
    if (cmbTemplateList->count() > 0)
        cmbTemplateList->setItemText(0, tr("Select List"));
}

void CreateTemplate::setMainWindow(IMainWindow* host)
{
    mHost = host;
}

int CreateTemplate::redrawView()
{
    tblTemplate->redrawTable();
    return 1;
}

bool CreateTemplate::loadNextChecked() const
{
    return cboxLoadNext->isChecked();
}

void CreateTemplate::setRowUnderEdit(int row)
{
    mRowUnderEdit = row;
    noteHold();
}

void CreateTemplate::noteHold()
{
    if (holdsEditor() == mHolds)
        return;
    mHolds = !mHolds;
    emit holdsEditorChanged(mHolds);
}

int CreateTemplate::canClose()
{
    if (mBusy)
        return 0;
    // The list stays open: another view may refuse the close after this one agreed.
    const QPointer<CreateTemplate> self(this);
    QString problem;
    // Marks only this page holds go beside the list first: they take little
    // room, and with them there the old file holds the list whole.
    if (mList && !mMarksOnlyHere.empty())
        keepHeldMarks(&problem);
    const bool written = writeOpenList(&problem);
    if (!self)
        return 1;
    int agreed = 1;
    // Ended from outside, nothing waits on the learner: what is still held is
    // said to be lost when the page goes.
    if (!written && !mMarksOnlyHere.empty() && !TerminationSignals::requested()) {
        const int count = int(mMarksOnlyHere.size());
        const int answer = MessageBoxHelper::show(
            MessageBoxHelper::Question, this, mTitle,
            tr("The List '%1' could not be saved (%2), nor the check marks of %n recorded term(s) beside it.\nIf "
               "you go on, these check marks are lost; the recordings themselves are saved. To keep them, choose "
               "Cancel, make room on the disk and try again.",
               nullptr, count)
                .arg(mList->title(), problem),
            {tr("Go On Without Them"), tr("Cancel")}, 1, 1);
        if (!self)
            return 0;
        agreed = answer == 0 ? 1 : 0;
    }
    endWork(false);
    return agreed;
}

bool CreateTemplate::editorAgreesToLeave()
{
    if (!mEditor)
        return true;
    // A term of this list saved now is marked here; no other term is loaded.
    QPointer<CreateTemplate> self(this);
    mSavingBeforeOpen = true;
    const bool agreed = mEditor->agreesToLeave();
    if (!self)
        return false;
    mSavingBeforeOpen = false;
    return agreed;
}

void CreateTemplate::enableAction(QPushButton* button, bool enabled)
{
    mActionWanted.insert(button, enabled);
    button->setEnabled(enabled && !mBusy);
}

void CreateTemplate::setBusy(bool busy)
{
    mBusy = busy;
    for (auto it = mActionWanted.cbegin(); it != mActionWanted.cend(); ++it)
        it.key()->setEnabled(it.value() && !busy);
}

void CreateTemplate::endWork(bool choices)
{
    const QPointer<CreateTemplate> self(this);
    for (;;) {
        // Terms saved while the list was written are marked now.
        const auto late = std::exchange(mLateMarks, {});
        for (const auto& [row, exercise] : late) {
            if (mList && row < mList->exerciseCount() && mList->exerciseAt(row)->term() == exercise->term())
                markRecorded(row, *exercise);
            if (!self)
                return;
        }
        if (std::exchange(mVerifyLater, false))
            verifyList();
        if (mPendingChoice < 0)
            break;
        if (!choices) {
            // The window's next turn comes only when the close was refused.
            QTimer::singleShot(0, this, &CreateTemplate::carryOutPendingChoice);
            break;
        }
        const int pending = std::exchange(mPendingChoice, -1);
        const int index = pending == 0 ? 0 : cmbTemplateList->findText(mPendingName, Qt::MatchExactly);
        if (index < 0) {
            showOpenList();
            continue;
        }
        chooseList(index);
        if (!self)
            return;
    }
    setBusy(false);
}

bool CreateTemplate::writeOpenList(QString* problem)
{
    if (!mList)
        return true;
    const QPointer<CreateTemplate> self(this);
    setBusy(true);
    mListLent = true;
    const bool written = mWriter.write(this, mTitle, tr("Saving List..."), mListDir, mList.get(), problem);
    if (!self)
        return written;
    mListLent = false;
    if (written)
        mMarksOnlyHere.clear();
    return written;
}

void CreateTemplate::tellListStaysOpen(const QString& problem)
{
    MessageBoxHelper::information(this, mTitle,
                                  tr("The List '%1' could not be saved (%2).\nIt stays open, so that the check "
                                     "marks of its recorded terms are not lost. Please make room on the disk "
                                     "and try again.")
                                      .arg(mList->title(), problem));
}

bool CreateTemplate::closeList()
{
    if (!mList)
        return true;
    const QPointer<CreateTemplate> self(this);
    QString problem;
    // The marks it holds go beside it first: with them there the old file holds it whole.
    if (!mMarksOnlyHere.empty())
        keepHeldMarks(&problem);
    const size_t held = mMarksOnlyHere.size();
    std::unique_ptr<ZoWordList> list = std::move(mList);
    mModel->setList(nullptr);
    setRowUnderEdit(-1);
    // Written and let go of off the window's thread.
    const bool written = mWriter.writeAndFree(this, mTitle, tr("Saving List..."), mListDir, list, &problem);
    if (!self) {
        if (!written && held > 0)
            logLostMarks(list->title(), held, problem);
        return written;
    }
    if (written) {
        mMarksOnlyHere.clear();
        return true;
    }
    // Without marks of its own the old file and its marks file hold it whole.
    if (!mMarksOnlyHere.empty()) {
        mList = std::move(list);
        mModel->setList(mList.get());
        tellListStaysOpen(problem);
        return false;
    }
    mWriter.free(this, mTitle, tr("Saving List..."), std::move(list));
    return true;
}

bool CreateTemplate::keepHeldMarks(QString* problem)
{
    while (mList && !mMarksOnlyHere.empty()) {
        const int row = *mMarksOnlyHere.begin();
        if (row < mList->exerciseCount() && !ZoWordList::appendMark(mListDir, *mList, row, problem))
            return false;
        mMarksOnlyHere.erase(mMarksOnlyHere.begin());
    }
    return true;
}

void CreateTemplate::dropList()
{
    mModel->setList(nullptr);
    mMarksOnlyHere.clear();
    mWriter.free(this, mTitle, tr("Saving List..."), std::move(mList));
}

int CreateTemplate::fillListCombo()
{
    cmbTemplateList->clear();
    cmbTemplateList->addItem(tr("Select List"));
    const QStringList files = mListDir.entryList({QStringLiteral("*.xml")},
                                                 QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                                                 QDir::Name | QDir::IgnoreCase);
    for (const QString& file : files) {
        const QString name = file.chopped(4);
        // Only a list that can be written back under its own name is offered.
        if (ZoWordList::checkListName(name).isEmpty())
            cmbTemplateList->addItem(name);
    }
    // The open list stays shown; else the user's last choice.
    ZoUser* user = mUsers ? mUsers->currentUser() : nullptr;
    if (mList) {
        showOpenList();
    } else if (user) {
        const QString chosen =
            mSettings.value(SettingsKeys::userKey(user->username(), SettingsKeys::TemplateList)).toString();
        const int index = chosen.isEmpty() ? -1 : cmbTemplateList->findText(chosen, Qt::MatchExactly);
        if (index > 0)
            cmbTemplateList->setCurrentIndex(index);
    }
    return 1;
}

void CreateTemplate::resetPage()
{
    mModel->setList(nullptr);
    tblTemplate->setShowGrid(true);
    setRowUnderEdit(-1);
    cmbTemplateList->setCurrentIndex(0);
    btnLoad->setEnabled(false);
    enableAction(btnDelete, false);
    enableAction(btnSaveAsLesson, false);
}

void CreateTemplate::cmbTemplateListChanged(int index)
{
    // A choice while the page works on a list is carried out once it is done.
    if (mBusy) {
        mPendingChoice = index;
        mPendingName = cmbTemplateList->itemText(index);
        return;
    }
    // This choice replaces one still waiting.
    mPendingChoice = -1;
    const QPointer<CreateTemplate> self(this);
    setBusy(true);
    chooseList(index);
    if (self)
        endWork();
}

void CreateTemplate::carryOutPendingChoice()
{
    if (mBusy || mPendingChoice < 0)
        return;
    setBusy(true);
    endWork();
}

void CreateTemplate::showOpenList()
{
    const int index = mList ? cmbTemplateList->findText(mList->title(), Qt::MatchExactly) : 0;
    cmbTemplateList->setCurrentIndex(qMax(0, index));
}

void CreateTemplate::chooseList(int index)
{
    // The editor's unsaved term of the open list is saved (and marked) before the list closes.
    const QPointer<CreateTemplate> self(this);
    if (!editorAgreesToLeave() || !closeList()) {
        if (self)
            showOpenList();
        return;
    }
    if (!self)
        return;
    if (index <= 0) {
        stopLoadingNext();
        cboxLoadNext->setChecked(false);
        resetPage();
        return;
    }
    const QString name = cmbTemplateList->itemText(index);
    setRowUnderEdit(-1);
    btnLoad->setEnabled(false);
    enableAction(btnSaveAsLesson, false);

    auto progress = std::make_unique<WorkProgress>(this, mTitle, tr("Reading List (this could take a few minutes)..."),
                                                   kProgressSteps);
    QString problem;
    // A newer choice stops the reading: it is carried out instead.
    std::unique_ptr<ZoWordList> list =
        ZoWordList::readFile(mListDir, name, &problem, [this, &progress](qint64 done, qint64 total) {
            return progress->step(total > 0 ? int(done * kProgressSteps / total) : 0) && mPendingChoice < 0;
        });
    if (!self)
        return;
    progress.reset();
    if (mPendingChoice >= 0) {
        mWriter.free(this, mTitle, tr("Saving List..."), std::move(list));
        return;
    }
    // A file that cannot be read shows nothing and is never written; it can
    // still be deleted. A damaged one is kept aside, as it is, and named.
    enableAction(btnDelete, true);
    if (!list && !problem.isEmpty()) {
        keepAside(name, problem);
        return;
    }
    if (!list)
        return;
    list->setTitle(name);
    sanitize(list.get());
    // The window answers before the list is shown; a newer choice is carried out instead.
    QCoreApplication::processEvents();
    if (!self)
        return;
    if (mPendingChoice >= 0) {
        mWriter.free(this, mTitle, tr("Saving List..."), std::move(list));
        return;
    }
    mList = std::move(list);
    displayList();
}

void CreateTemplate::keepAside(const QString& name, const QString& problem)
{
    QString marksAside;
    const QString aside = ZoWordList::setAside(mListDir, name, &marksAside);
    fillListCombo();
    resetPage();
    QString text = tr("The List '%1' could not be read. %2").arg(name, problem);
    if (!aside.isEmpty() && marksAside.isEmpty())
        text = tr("The List '%1' could not be read. %2\nThe file was kept aside as \"%3\".")
                   .arg(name, problem, QDir::toNativeSeparators(aside));
    else if (!aside.isEmpty())
        text = tr("The List '%1' could not be read. %2\nThe file was kept aside as \"%3\", its check marks as "
                  "\"%4\".")
                   .arg(name, problem, QDir::toNativeSeparators(aside), QDir::toNativeSeparators(marksAside));
    MessageBoxHelper::information(this, mTitle, text);
}

void CreateTemplate::sanitize(ZoWordList* list) const
{
    for (int i = 0; i < list->exerciseCount(); ++i) {
        ZoExercise* exercise = list->exerciseAt(i);
        const QString id = exercise->id();
        const QString media = exercise->mediaName();
        if (id.isEmpty() && media.isEmpty())
            continue;
        if (!isStoredId(id) || !isSoundFile(media)) {
            exercise->setId(QString());
            exercise->setVoice(QString());
            exercise->setMediaPath(QString());
            exercise->setMediaName(QString());
        }
    }
}

bool CreateTemplate::displayList()
{
    if (!mList)
        return true;
    setRowUnderEdit(-1);
    // The table is redrawn before it holds the rows, so that none is sized.
    tblTemplate->redrawTable();
    // The view reads only the rows it shows.
    mModel->setList(mList.get());
    // The window answers between the steps over a long list.
    QPointer<CreateTemplate> self(this);
    ZoWordList* list = mList.get();
    QCoreApplication::processEvents();
    if (!self)
        return false;
    if (mList.get() != list)
        return true;
    verifyList();
    if (!mList)
        return true;
    if (mList->exerciseCount() > 0)
        tblTemplate->selectRow(0);
    cboxLoadNext->setChecked(true);
    btnLoad->setEnabled(false);

    openExercise();
    if (!self)
        return false;
    activateHost();
    return true;
}

void CreateTemplate::activateHost()
{
    if (QWidget* window = this->window()) {
        window->raise();
        window->activateWindow();
    }
}

void CreateTemplate::verifyList()
{
    if (!mList || !mStore)
        return;
    // Nothing changes the list while it is written: it is checked afterwards.
    if (mListLent) {
        mVerifyLater = true;
        return;
    }
    ZoWordList* list = mList.get();
    const int count = list->exerciseCount();
    // Each term is looked at once; then only the recorded ones.
    QList<int> recorded;
    QString idList;
    for (int row = 0; row < count; ++row) {
        const QString id = list->exerciseAt(row)->id();
        if (id.isEmpty())
            continue;
        recorded.append(row);
        if (isStoredId(id))
            idList += id + QLatin1Char(',');
    }
    QHash<qint64, QString> stored;
    if (!idList.isEmpty()) {
        const QList<QHash<QString, QString>> rows = mStore->search(QStringLiteral("Exercise"),
                                                                   {{QStringLiteral("IdList"), idList}});
        for (const QHash<QString, QString>& found : rows)
            stored.insert(found.value(QStringLiteral("Id")).toLongLong(), found.value(QStringLiteral("Term"))
                                                                              + QLatin1Char(':')
                                                                              + found.value(QStringLiteral("Voice")));
    }
    for (auto it = recorded.crbegin(); it != recorded.crend(); ++it) {
        const int row = *it;
        ZoExercise* exercise = list->exerciseAt(row);
        const QString id = exercise->id();
        const QString key = exercise->term() + QLatin1Char(':') + exercise->voice();
        if (isStoredId(id) && stored.value(id.toLongLong()) == key)
            continue;
        exercise->setId(QString());
        exercise->setVoice(QString());
        exercise->setMediaPath(QString());
        exercise->setMediaName(QString());
        mModel->termChanged(row);
        // Its mark is gone: the files' state of the term holds.
        mMarksOnlyHere.erase(row);
        if (row == mRowUnderEdit)
            setRowUnderEdit(-1);
    }
    if (list->exerciseCount() == 0)
        enableAction(btnSaveAsLesson, false);
}

void CreateTemplate::tableSelectionChanged()
{
    if (tblTemplate->currentIndex().row() >= 0) {
        btnLoad->setEnabled(true);
        enableAction(btnSaveAsLesson, true);
    }
}

void CreateTemplate::openExercise()
{
    if (!mList || !mEditor || mList->exerciseCount() == 0)
        return;
    const int row = tblTemplate->currentIndex().row();
    if (row < 0 || row >= mList->exerciseCount())
        return;
    QPointer<CreateTemplate> self(this);
    ZoWordList* list = mList.get();
    // Saving the term in the editor first marks it, but loads no other term.
    mSavingBeforeOpen = true;
    const bool mayLeave = mEditor->agreesToLeave();
    if (!self)
        return;
    mSavingBeforeOpen = false;
    if (!mayLeave || mList.get() != list || row >= list->exerciseCount())
        return;
    setRowUnderEdit(-1);
    // The keyboard stays on the list's chooser or table: Up and Down go on
    // choosing there.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    const bool keepFocus = focused && isAncestorOf(focused);
    // The editor refuses a term whose language the user did not add.
    const bool shown = mEditor->showTerm(list->exerciseAt(row));
    if (!self)
        return;
    if (keepFocus && focused)
        focused->setFocus();
    if (shown && mList.get() == list)
        setRowUnderEdit(row);
}

void CreateTemplate::tblTemplateDoubleClick(const QModelIndex&)
{
    if (tblTemplate->currentIndex().row() >= 0)
        openExercise();
}

void CreateTemplate::tblTemplateEnterPressed(QKeyEvent* event)
{
    const int row = tblTemplate->currentIndex().row();
    if (!event || row < 0)
        return;
    // Return opens the current term; a key that moved to another row opens that one.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || row != mRowUnderEdit)
        openExercise();
}

void CreateTemplate::stopLoadingNext()
{
    setRowUnderEdit(-1);
    tblTemplate->clearSelection();
}

void CreateTemplate::exerciseSaved(ZoExercise* exercise)
{
    if (mRowUnderEdit < 0 || !exercise || !mList || mRowUnderEdit >= mList->exerciseCount())
        return;
    const int row = mRowUnderEdit;
    // Nothing changes the list while it is written: the mark follows.
    if (mListLent) {
        mLateMarks.append({row, std::make_shared<ZoExercise>(*exercise)});
        return;
    }
    const QPointer<CreateTemplate> self(this);
    ZoWordList* list = mList.get();
    markRecorded(row, *exercise);
    if (!self || mList.get() != list || !cboxLoadNext->isChecked() || mSavingBeforeOpen)
        return;
    const int count = mList->exerciseCount();
    int next = -1;
    for (int r = row + 1; r < count && next < 0; ++r) {
        if (mList->exerciseAt(r)->id().isEmpty())
            next = r;
    }
    for (int r = 0; r < count && next < 0; ++r) {
        if (mList->exerciseAt(r)->id().isEmpty())
            next = r;
    }
    if (next < 0)
        return;
    tblTemplate->selectRow(next);
    openExercise();
}

void CreateTemplate::markRecorded(int row, const ZoExercise& exercise)
{
    mList->replaceExercise(row, exercise);
    mModel->termChanged(row);
    // The mark is kept even when the page is later deleted without closing;
    // closing the list folds it into the list file.
    QString problem;
    if (ZoWordList::appendMark(mListDir, *mList, row, &problem)) {
        mMarksOnlyHere.erase(row);
        return;
    }
    // The next write of the list carries it.
    mMarksOnlyHere.insert(row);
    MessageBoxHelper::information(this, mTitle,
                                  tr("The recording of '%1' was saved, but its check mark could not be written "
                                     "beside the List '%2' (%3).\nThe mark is kept while the List is open and "
                                     "written with the List when it is closed.")
                                      .arg(exercise.term(), mList->title(), problem));
}

void CreateTemplate::import()
{
    if (mBusy)
        return;
    const QDir importDir(QStringLiteral("Import"));
    const QString start = importDir.exists() ? importDir.absolutePath() : QDir::homePath();
    const QString file = QFileDialog::getOpenFileName(this, tr("Choose a file to import"), start,
                                                      tr("Text Files (*.txt)"));
    if (file.isEmpty())
        return;
    importFile(file);
}

void CreateTemplate::importFile(const QString& fileName)
{
    if (mBusy)
        return;
    const QPointer<CreateTemplate> self(this);
    // The imported list replaces the open one: the editor's term of it is saved first.
    if (!editorAgreesToLeave())
        return;
    setBusy(true);
    importNow(fileName);
    if (!self)
        return;
    endWork();
    if (self)
        activateHost();
}

void CreateTemplate::importNow(const QString& fileName)
{
    const QPointer<CreateTemplate> self(this);
    // The file is read once, the window answering.
    std::unique_ptr<TermListSource> source = ImportForm::readSource(this, fileName);
    if (!self)
        return;
    QPointer<ImportForm> dialog = new ImportForm(mHost, this, fileName, mListDir, std::move(source));
    const QString refusal = dialog->refusal();
    if (!refusal.isEmpty()) {
        delete dialog.data();
        MessageBoxHelper::information(this, mTitle, refusal);
        return;
    }
    const int result = dialog->exec();
    if (!self)
        return;
    std::unique_ptr<ZoWordList> imported(result == QDialog::Accepted && dialog ? dialog->wordList() : nullptr);
    delete dialog.data();
    if (!imported || !ZoWordList::checkListName(imported->title()).isEmpty())
        return;
    // The new list replaces a file of the same name only once it is written
    // whole; the open list stays open when it cannot be.
    QString problem;
    const bool written = mWriter.write(this, mTitle, tr("Saving List..."), mListDir, imported.get(), &problem);
    if (!self)
        return;
    if (!written) {
        MessageBoxHelper::information(
            this, mTitle,
            tr("The List '%1' could not be saved as \"%2\" and was not imported.")
                .arg(imported->title(), QDir::toNativeSeparators(ZoWordList::fileName(mListDir, imported->title()))));
        if (self)
            mWriter.free(this, mTitle, tr("Saving List..."), std::move(imported));
        return;
    }
    stopLoadingNext();
    // The open list is written as it is replaced, unless the new one took its file.
    bool closed = true;
    if (mList && mList->title() == imported->title())
        dropList();
    else
        closed = closeList();
    if (!self)
        return;
    if (!closed) {
        mWriter.free(this, mTitle, tr("Saving List..."), std::move(imported));
        return;
    }
    mList = std::move(imported);
    fillListCombo();
    const int index = cmbTemplateList->findText(mList->title(), Qt::MatchExactly);
    if (index > 0)
        cmbTemplateList->setCurrentIndex(index);
    enableAction(btnDelete, true);
    displayList();
}

void CreateTemplate::btnDeleteClicked()
{
    qCDebug(lcAuthoring) << "delete list clicked";
    if (mBusy || cmbTemplateList->currentIndex() <= 0)
        return;
    const int answer = MessageBoxHelper::question(
        this, mTitle,
        tr("Are you sure you want to permanently delete the List '%1'?").arg(cmbTemplateList->currentText()),
        {tr("Yes"), tr("Cancel")});
    if (answer != 0 || mBusy)
        return;
    const QPointer<CreateTemplate> self(this);
    setBusy(true);
    deleteListFile();
    if (self)
        endWork();
}

void CreateTemplate::deleteListFile()
{
    if (cmbTemplateList->currentIndex() > 0) {
        const QString path = ZoWordList::fileName(mListDir, cmbTemplateList->currentText());
        const bool removed = QFile::remove(path);
        QFile::remove(ZoWordList::marksFileName(mListDir, cmbTemplateList->currentText()));
        qCDebug(lcAuthoring) << "deleting list" << path << (removed ? "done" : "failed");
    }
    fillListCombo();
    dropList();
    resetPage();
}

void CreateTemplate::clear()
{
    // While the page works on a list, the placeholder's choice does the same once it is done.
    if (mBusy) {
        mPendingChoice = 0;
        mPendingName.clear();
        return;
    }
    const QPointer<CreateTemplate> self(this);
    setBusy(true);
    // A list holding marks its files lack stays open when it cannot be written.
    const bool closed = closeList();
    if (!self)
        return;
    if (closed) {
        resetPage();
        cboxLoadNext->setChecked(false);
    }
    endWork();
}

void CreateTemplate::saveAsLesson()
{
    // The editor is cleared afterwards: its unsaved work is saved or given up first.
    if (mBusy || !mList || !editorAgreesToLeave() || !mList)
        return;
    verifyList();
    if (!mList)
        return;
    ZoLesson lesson;
    QSet<QString> ids;
    for (int row = 0; row < mList->exerciseCount(); ++row) {
        const QString id = mList->exerciseAt(row)->id();
        if (!id.isEmpty()) {
            lesson.addExerciseId(id);
            ids.insert(id);
        }
    }
    if (ids.isEmpty()) {
        MessageBoxHelper::information(this, mTitle,
                                      tr("A Lesson must contain at least one Exercise.  Lesson could not be saved."));
        enableAction(btnSaveAsLesson, false);
        return;
    }
    if (!mStore) {
        MessageBoxHelper::information(this, mTitle, tr("Unknown error.  Lesson could not be saved."));
        return;
    }
    QPointer<CreateTemplate> self(this);
    ZoWordList* list = mList.get();
    {
        CreateNew dialog(mHost, &lesson);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    if (!self || mList.get() != list || mBusy)
        return;
    // The list stays as it is while the lesson is written.
    setBusy(true);
    const bool saved = LessonSaving::save(this, mTitle, mStore, lesson);
    if (!self)
        return;
    if (!saved || mList.get() != list) {
        endWork();
        return;
    }
    if (mHost)
        mHost->updateUploadCount();

    // The lesson's terms leave in one pass (row by row costs the square of
    // the list); the rest is shown again.
    QList<ZoExercise> kept;
    std::set<int> held;
    for (int i = 0; i < list->exerciseCount(); ++i) {
        if (ids.contains(list->exerciseAt(i)->id()))
            continue;
        // Marks held here follow their rows.
        if (mMarksOnlyHere.count(i) > 0)
            held.insert(int(kept.size()));
        kept.append(*list->exerciseAt(i));
    }
    list->setExercises(kept);
    mMarksOnlyHere = std::move(held);
    mModel->reload();
    if (list->exerciseCount() == 0) {
        QFile::remove(ZoWordList::fileName(mListDir, list->title()));
        QFile::remove(ZoWordList::marksFileName(mListDir, list->title()));
        fillListCombo();
        dropList();
        resetPage();
    } else {
        // The rows moved: no term of the editor belongs to one any more.
        setRowUnderEdit(-1);
        tblTemplate->clearSelection();
        tblTemplate->selectRow(0);
        if (mEditor)
            mEditor->startNew();
        if (!self)
            return;
        btnLoad->setEnabled(false);
        enableAction(btnSaveAsLesson, false);
        QString problem;
        if (!writeOpenList(&problem) && self)
            MessageBoxHelper::information(this, mTitle,
                                          tr("The List '%1' could not be saved (%2).").arg(list->title(), problem));
    }
    if (!self)
        return;
    tblTemplate->redrawTable();
    MessageBoxHelper::information(this, mTitle, tr("Lesson Saved."));
    if (self)
        endWork();
}
