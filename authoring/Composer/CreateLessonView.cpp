/*
 * Lets the user build a lesson from stored exercises: a language filter and a term field query the
 * store into the results table, and chosen results are appended as rows of the lesson table, whose
 * hidden columns keep each exercise's id and sound location. The constructor wires the widgets and
 * calls init, which loads the plug-ins, shapes both tables and timers once, and starts an empty
 * lesson. Typing restarts a single-shot timer whose timeout runs the search. Saving builds a
 * lesson from the rows' ids, lets the CreateNew dialog edit it and hands it to LessonSaving.
 * mAdding and mSaving block Save, New and Add while rows are being added or a lesson is written.
 * mPlayTimer polls the audio plug-in to follow playback.
 */
#include "CreateLessonView.h"

#include "AuthoringLog.h"
#include "CreateNew.h"
#include "IAudio.h"
#include "IDbManager.h"
#include "IMainWindow.h"
#include "IResource.h"
#include "IUserResource.h"
#include "LanguageComboHelper.h"
#include "LessonSaving.h"
#include "MessageBoxHelper.h"
#include "PluginFiles.h"
#include "PluginLocator.h"
#include "SettingsKeys.h"
#include "TabIndex.h"
#include "TerminationSignals.h"
#include "ZoLesson.h"
#include "ZoQueryTable.h"
#include "ZoUser.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFont>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QSet>
#include <QSettings>
#include <QSignalBlocker>
#include <QTimer>

namespace {

// Poll interval of the play timer; with kSoundWaitMs a pending play is checked at most about 1000
// / 50 = 20 times before it is given up.
const int kPlayPollMs = 50;
// How long a play waits for the sound before it to stop.
const int kSoundWaitMs = 1000;

// Builds the "IdList" search value: each id followed by a comma, so {"a", "b"} gives "a,b," and an
// empty list gives an empty string.
QString idListOf(const QStringList& ids)
{
    QString list;
    for (const QString& id : ids)
        list += id + QLatin1Char(',');
    return list;
}

} // namespace

// The view is fully usable on return, since init runs here; later init calls return at once.
CreateLessonView::CreateLessonView(QWidget* parentForm)
    : mParentForm(parentForm)
{
    setupUi(this);
    connect(lEditSearchField, &QLineEdit::textChanged, this, &CreateLessonView::findAheadManager);
    connect(btnFindAll, &QPushButton::clicked, this, &CreateLessonView::findAll);
    connect(btnClearLesson, &QPushButton::clicked, this, &CreateLessonView::clearLessonList);
    connect(btnSave, &QPushButton::clicked, this, &CreateLessonView::saveSession);
    connect(btnStop, &QToolButton::clicked, this, &CreateLessonView::stopSound);
    connect(btnPlay, &QToolButton::clicked, this, &CreateLessonView::playSound);
    connect(tblList, qOverload<int, int, int, const QPoint&>(&ZoTable::clicked), this,
            &CreateLessonView::tblListClicked);
    connect(tblList, &ZoTable::mousePress, this, &CreateLessonView::clearSearchSelection);
    connect(tblList, &ZoTable::mouseDoubleClick, this, &CreateLessonView::listTableDoubleClick);
    connect(tblList, &ZoTable::keyPress, this, &CreateLessonView::refreshButtons);
    connect(tblSearch, &QAbstractItemView::pressed, this, &CreateLessonView::clearListSelection);
    connect(tblSearch, &QAbstractItemView::clicked, this, &CreateLessonView::exerciseClicked);
    connect(tblSearch, &QAbstractItemView::doubleClicked, this, &CreateLessonView::exerciseDoubleClicked);
    connect(tblSearch, &ZoTableView::signalRightClicked, this, &CreateLessonView::exerciseRightClicked);
    connect(tblSearch, &ZoTableView::signalChanged, this, &CreateLessonView::refreshButtons);

    // The filter's choices, "Add Language..." included, come through the helper.
    mFilter = new LanguageComboHelper(cmbLanguagesSearch, LanguageComboHelper::AllLanguages);
    mFilter->setWizardParent(this);
    mFilter->setSettingKey(SettingsKeys::CreateLanguage, true);
    connect(mFilter, &LanguageComboHelper::languageChosen, this,
            [this] { addLanguage(cmbLanguagesSearch->currentIndex()); });
    init();
}

CreateLessonView::~CreateLessonView()
{
    // The query table's destructor clears the view's selection, which reaches
    // refreshButtons: nothing may read it from here on.
    mInitialised = false;
    // A pending search must not start while the view is being taken down.
    if (mFindAheadTimer)
        mFindAheadTimer->stop();
    // The query table works on tblSearch, which Qt deletes only after this body, so it is deleted
    // while its table still exists.
    delete mQuery;
    mQuery = nullptr;
}

void CreateLessonView::init()
{
    // init runs once per view; the constructor already calls it.
    if (mInitialised)
        return;
    // The stored version text is the title of every message box and of the progress dialog.
    mTitle = QSettings().value(SettingsKeys::Version).toString();
    mModified = 0;
    mLessonShown = false;
    mLesson.reset();
    emit notModified();

    // The directory is relative to the working directory; without it the buttons keep their form
    // icons, and the plus and minus pixmaps stay empty.
    mIconDir = QDir(QStringLiteral("Icons"));
    if (mIconDir.exists()) {
        btnPlay->setIcon(QIcon(mIconDir.filePath(QStringLiteral("play_act.png"))));
        btnStop->setIcon(QIcon(mIconDir.filePath(QStringLiteral("stop_act.png"))));
    }

    // Any of the plug-ins can be null; the audio paths and customRefresh check for that before
    // use.
    mAudio = PluginLocator::load<IAudio>(PluginFiles::ZoAudio);
    mStore = PluginLocator::load<IDbManager>(PluginFiles::Storekeeper);
    mUsers = PluginLocator::load<IUserResource>(PluginFiles::ZoUserResource);
    mLanguages = PluginLocator::load<IResource>(PluginFiles::ZoLanguageResource);

    // Column 0 of the results shows the plus sign; a click on it adds the exercise (see
    // exerciseClicked).
    mQuery = new ZoQueryTable(tblSearch, this, mStore);
    mPlusIcon = QPixmap(mIconDir.filePath(QStringLiteral("plusSign.png")));
    mMinusIcon = QPixmap(mIconDir.filePath(QStringLiteral("minusSign.png")));
    mQuery->setIconColumn(0, &mPlusIcon);
    tblSearch->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);

    // The id and media columns stay hidden but hold what saving and playing read from each row.
    tblList->setLeftMargin(0);
    tblList->setNumCols(ColCount);
    for (int column : {int(ColId), int(ColMediaPath), int(ColMediaName)})
        tblList->setColumnHidden(column, true);
    tblList->setColumnWidth(ColTerm, 300);
    // Every shown column is read-only; the term column is 300 pixels wide, the other shown columns
    // 70.
    for (int column = ColTerm; column <= ColVoice; ++column) {
        tblList->setColumnReadOnly(column, true);
        if (column != ColTerm)
            tblList->setColumnWidth(column, 70);
    }
    tblList->verticalHeader()->setSectionsMovable(false);
    tblList->setReadOnly(true);
    tblList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblList->setSingleRowSelection();

    mSoundDir.clear();
    mSoundFile.clear();
    mPlayTimer = new QTimer(this);
    mPlayTimer->setObjectName(QStringLiteral("playStatusTimer"));
    connect(mPlayTimer, &QTimer::timeout, this, &CreateLessonView::checkPlayStatus);
    btnChange->hide();
    btnClearLesson->hide();
    // Single-shot, so a search runs only after typing pauses for kFindAheadMs.
    mFindAheadTimer = new QTimer(this);
    mFindAheadTimer->setObjectName(QStringLiteral("findAheadTimer"));
    mFindAheadTimer->setSingleShot(true);
    connect(mFindAheadTimer, &QTimer::timeout, this, &CreateLessonView::findAhead);
    splitter->setSizes({240, 300});
    // Set before newSession, because refreshButtons returns early while it is false.
    mInitialised = true;
    newSession();
}

// ---- ICreate -----------------------------------------------------------------

int CreateLessonView::customRefresh()
{
    // Returns 1 so an uninitialised view does not stop the refresh of its tab.
    if (!mInitialised)
        return 1;
    searchLocal();
    const int rows = tblList->rowCount();
    if (rows == 0 || !mStore)
        return 1;
    // One look-up for all rows; every row is checked once.
    const QStringList ids = lessonIds();
    // Ids the store still holds; rows whose exercise has been deleted are dropped below.
    QSet<QString> stored;
    for (const Record& record : mStore->search(QStringLiteral("Exercise"), {{QStringLiteral("IdList"), idListOf(ids)}}))
        stored.insert(record.value(QStringLiteral("Id")));
    tblList->setUpdatesEnabled(false);
    // Removing from the last row keeps the indices of rows not yet checked, so ids.at(row) still
    // matches; with ids [a, b, c] and only a and c stored, row 1 alone goes.
    for (int row = rows - 1; row >= 0; --row) {
        if (!stored.contains(ids.at(row)))
            tblList->removeRow(row);
    }
    // With every row gone the view starts a new lesson, which also clears the modified flag and
    // resets the title.
    if (tblList->rowCount() == 0)
        resetView();
    tblList->setUpdatesEnabled(true);
    tblList->redrawTable();
    refreshButtons();
    return 1;
}

void CreateLessonView::refreshData()
{
    if (!mInitialised)
        return;
    // An empty name when nobody is signed in also counts as a different user from a signed-in one.
    const QString name = userName();
    if (name != mShownUser) {
        // Another user: their own empty lesson.
        mShownUser = name;
        stopSound();
        newSession();
        updateViewLists();
        return;
    }
    // The same user (a change of interface language): the rows stay.
    updateViewLists();
    // A search is repeated only if one was shown before, so a view nobody searched in stays empty.
    if (mSearched)
        searchLocal();
    refreshButtons();
}

int CreateLessonView::updateViewLists()
{
    if (!mInitialised)
        return 0;
    // The filter is refilled; the search runs again only if the shown language has changed with
    // it.
    const QString before = cmbLanguagesSearch->currentText();
    if (!mFilter->fill(true))
        return 0;
    if (mSearched && before != cmbLanguagesSearch->currentText())
        searchLocal();
    return 1;
}

void CreateLessonView::retranslateView()
{
    if (!mInitialised)
        return;
    // Only the shown column labels are translated; the hidden ones are never seen.
    tblList->setColumnLabels({QStringLiteral("Id"), tr("Study Terms in Lesson"), tr("Language"), tr("Country"),
                              tr("Locality"), tr("Voice"), QStringLiteral("MediaPath"), QStringLiteral("MediaName")});
    // The Designer texts would replace the filter's items: keep the user's list.
    // A new lesson's placeholder title follows the language; a typed one stays.
    QString title = lEditLessonName->text();
    // Example: a title still equal to the old placeholder "New Lesson" becomes the placeholder in
    // the new interface language; any other text is left.
    if (!mNewLessonTitle.isEmpty() && title == mNewLessonTitle) {
        mNewLessonTitle = tr("New Lesson");
        title = mNewLessonTitle;
    }
    const QString search = lEditSearchField->text();
    {
        // Without the blockers the text reset by retranslateUi would start a find-ahead search and
        // a filter change.
        const QSignalBlocker fieldBlocker(lEditSearchField);
        const QSignalBlocker comboBlocker(cmbLanguagesSearch);
        retranslateUi(this);
        lEditLessonName->setText(title);
        lEditSearchField->setText(search);
    }
    // Refills the filter, since retranslateUi resets the combo box's items.
    mFilter->fill(false);
}

int CreateLessonView::customLeave()
{
    // Leaving the tab keeps the lesson as it is; only the sound ends.
    if (soundBusy())
        stopSound();
    return 1;
}

// Closing is refused while LessonSaving is still writing.
int CreateLessonView::canClose()
{
    // A lesson being written is waited for.
    return mSaving ? 0 : maybeSave();
}

// Returns 1 when the caller may go on and 0 when the user stays in the lesson.
int CreateLessonView::maybeSave()
{
    if (mAudio) {
        if (mAudio->isRecording() || mAudio->isPlaying())
            stopSound();
    }
    // A lesson still being added to is neither saved nor left: the learner stays.
    if (mAdding)
        return 0;
    if (!mModified)
        return 1;
    // The tab's forms are refreshed before the question is asked.
    if (mHost)
        mHost->refreshTabForms(TabIndex::Create);
    // An unsaved new lesson with no rows has nothing to ask about.
    if (!mLessonShown && tblList->rowCount() == 0)
        return 1;
    // Ended from outside (logout, a lost display): nobody answers a box.
    if (TerminationSignals::requested()) {
        qCWarning(lcAuthoring, "The program was ended from outside: the changes made to the Lesson are not saved.");
        return 1;
    }
    // The message box runs its own event loop, during which the view can be deleted.
    const QPointer<CreateLessonView> self(this);
    const int answer = MessageBoxHelper::show(MessageBoxHelper::Question, this, mTitle,
                                              tr("Do you want to save the existing lesson?"),
                                              {tr("Yes"), tr("No"), tr("Cancel")}, 0, -1);
    if (!self)
        return 0;
    // Button 0 ("Yes") saves and succeeds only if the save does; "No" leaves without saving; any
    // other answer keeps the user here.
    if (answer == 0)
        return saveSession() ? 1 : 0;
    return answer == 1 ? 1 : 0;
}

QString CreateLessonView::type()
{
    return QStringLiteral("Lesson");
}

QWidget* CreateLessonView::widget()
{
    return this;
}

void CreateLessonView::setMainWindow(IMainWindow* mainWindow)
{
    // Drops every connection from the previous window, so fontChanged never triggers a second
    // redraw.
    if (mHost)
        disconnect(mHost, nullptr, this, nullptr);
    mHost = mainWindow;
    mFilter->setMainWindow(mainWindow);
    if (mainWindow)
        connect(mainWindow, SIGNAL(fontChanged()), this, SLOT(redrawView()));
}

int CreateLessonView::isModified()
{
    return mModified;
}

void CreateLessonView::resetView()
{
    newSession();
}

int CreateLessonView::displayObject(void* object)
{
    // Returns 1 even for a null object, so callers treat it as done.
    if (!object || !mInitialised)
        return 1;
    // The lesson is copied; the caller keeps its object.
    mLesson = std::make_unique<ZoLesson>(*static_cast<ZoLesson*>(object));
    lEditLessonName->setText(mLesson->title());
    QStringList ids;
    for (int i = 0; i < mLesson->exerciseCount(); ++i)
        ids << mLesson->exerciseId(i);
    // The store answers once per id and in its own order: rows follow the lesson.
    QHash<QString, Record> found;
    // Ids the store does not return get no row; an id listed twice in the lesson gets a row each
    // time.
    if (mStore && !ids.isEmpty()) {
        for (const Record& record :
             mStore->search(QStringLiteral("Exercise"), {{QStringLiteral("IdList"), idListOf(ids)}}))
            found.insert(record.value(QStringLiteral("Id")), record);
    }
    // Rows are appended to whatever is in the table; openSession clears it first.
    tblList->setUpdatesEnabled(false);
    for (const QString& id : std::as_const(ids)) {
        const auto it = found.constFind(id);
        if (it != found.constEnd())
            addExerciseRow(it.value());
    }
    tblList->setUpdatesEnabled(true);
    tblList->clearSelection();
    mLessonShown = true;
    // A lesson just shown counts as unchanged.
    setNotModified();
    refreshButtons();
    return 1;
}

// Ids in row order, read from the hidden id column; this is the order a saved lesson gets.
QStringList CreateLessonView::lessonIds() const
{
    QStringList ids;
    for (int row = 0; row < tblList->rowCount(); ++row)
        ids << tblList->text(row, ColId);
    return ids;
}

// ---- Slots ---------------------------------------------------------------------

int CreateLessonView::redrawView()
{
    qCDebug(lcAuthoring) << "lesson view redrawn";
    tblList->redrawTable();
    return 1;
}

int CreateLessonView::newSession()
{
    // Refused while rows are being added, so the batch is not cleared under the loop.
    if (mAdding)
        return 0;
    mLesson.reset();
    tblList->setNumRows(0);
    mLessonShown = false;
    setNotModified();
    refreshButtons();
    // Remembered so retranslateView can tell the placeholder from a typed title.
    mNewLessonTitle = tr("New Lesson");
    lEditLessonName->setText(mNewLessonTitle);
    lEditLessonName->selectAll();
    lEditLessonName->setFocus();
    return 1;
}

int CreateLessonView::openSession(void* object)
{
    if (!object)
        return 0;
    // Clears the rows first, because displayObject only appends.
    resetView();
    displayObject(object);
    mLessonShown = true;
    setNotModified();
    return 1;
}

int CreateLessonView::saveSession()
{
    // Only a whole lesson is saved: never one that rows are still added to.
    if (mSaving || mAdding || !changeLessonInfo())
        return 0;
    // The lesson leaves the view; mLesson stays empty after a save.
    std::unique_ptr<ZoLesson> lesson = std::move(mLesson);
    const QPointer<CreateLessonView> self(this);
    // The view takes no action while the lesson is written.
    mSaving = true;
    setEnabled(false);
    const bool saved = LessonSaving::save(this, mTitle, mStore, *lesson);
    // If the view was deleted during the save, no member is touched.
    if (!self)
        return saved ? 1 : 0;
    mSaving = false;
    setEnabled(true);
    if (!saved)
        return 0;
    MessageBoxHelper::information(this, mTitle, tr("Lesson Saved."));
    if (!self)
        return 1;
    // Only a saved lesson reaches here: the host's upload count is updated and the view starts a
    // new lesson.
    if (mHost)
        mHost->updateUploadCount();
    newSession();
    return 1;
}

void CreateLessonView::objectModified() {}

void CreateLessonView::objectNotModified() {}

void CreateLessonView::addLanguage(int)
{
    // The helper has stored the choice ("users/<name>/CreateLanguage") and run
    // the wizard for "Add Language...".
    searchLocal();
}

void CreateLessonView::findAll()
{
    {
        // Blocked so clearing the field does not start the find-ahead timer.
        const QSignalBlocker blocker(lEditSearchField);
        lEditSearchField->clear();
    }
    mFindAheadTimer->stop();
    // Searches with an empty term and the current language filter.
    searchLocal();
    lEditSearchField->setFocus();
}

void CreateLessonView::findAhead()
{
    mFindAheadTimer->stop();
    searchLocal();
}

void CreateLessonView::findAheadManager()
{
    // Each keystroke starts the wait again.
    mFindAheadTimer->start(kFindAheadMs);
}

void CreateLessonView::searchLocal()
{
    if (!mInitialised)
        return;
    // The term and an empty status are always sent; the language only when the filter has one
    // chosen.
    QHash<QString, QString> criteria{{QStringLiteral("Term"), lEditSearchField->text()},
                                     {QStringLiteral("Status"), QString()}};
    if (mFilter->hasLanguage())
        criteria.insert(QStringLiteral("Language"), mFilter->language());
    // Marks that results are shown, so later refreshes and filter changes search again.
    mSearched = true;
    mQuery->query(QStringLiteral("Exercise"), criteria, rowHeight());
    refreshButtons();
}

bool CreateLessonView::changeLessonInfo()
{
    // Rebuilds the lesson from the table each time, so removed and added rows count.
    mLesson = std::make_unique<ZoLesson>();
    mLesson->setTitle(lEditLessonName->text());
    for (const QString& id : lessonIds())
        mLesson->addExerciseId(id);
    const QPointer<CreateLessonView> self(this);
    // A lesson without exercises is refused before the dialog opens.
    if (mLesson->exerciseCount() == 0) {
        mLesson.reset();
        MessageBoxHelper::information(this, mTitle,
                                      tr("A Lesson must contain at least one Exercise.  Lesson could not be saved."));
        return false;
    }
    // The dialog's parent is the main window, which outlives the tab.
    CreateNew dialog(mHost, mLesson.get());
    const int result = dialog.exec();
    if (!self)
        return false;
    // A rejected dialog, or one after which mLesson is empty, gives no lesson and no save.
    if (result != QDialog::Accepted || !mLesson) {
        mLesson.reset();
        return false;
    }
    lEditLessonName->setText(mLesson->title());
    return true;
}

void CreateLessonView::tblListClicked(int row, int col, int button, const QPoint& pos)
{
    // The results' selection is cleared so refreshButtons takes its sound from the lesson table.
    clearSearchSelection();
    if (tblList->rowCount() == 0)
        return;
    // A left click within kMinusZoneEnd pixels of the term column's left edge hits the minus icon
    // and removes that row.
    if (button == Qt::LeftButton && col == ColTerm && pos.x() < kMinusZoneEnd && row >= 0
        && row < tblList->rowCount()) {
        tblList->removeRow(row);
        tblList->clearSelection();
        setModified();
    }
    refreshButtons();
}

void CreateLessonView::listTableDoubleClick(int row, int, int, const QPoint& pos)
{
    // The minus icon removes; it does not play.
    if (!mAudio || row < 0 || row >= tblList->rowCount() || pos.x() < kMinusZoneEnd)
        return;
    // The row's hidden columns give the sound to play.
    mSoundDir = tblList->text(row, ColMediaPath);
    mSoundFile = tblList->text(row, ColMediaName);
    // If the plug-in still reports playing after stop, the new sound waits; the play timer retries
    // every 50 ms and gives up after 1000 ms.
    if (mAudio->isPlaying()) {
        stopSound();
        if (mAudio->isPlaying()) {
            // Plays once the plug-in reports the stop, or not at all after the bound.
            mPendingPlay = true;
            mPendingClock.start();
            mPlayTimer->start(kPlayPollMs);
            return;
        }
    }
    playSound();
}

void CreateLessonView::playSound()
{
    if (!mAudio)
        return;
    // A direct play replaces any pending one.
    mPendingPlay = false;
    if (mSoundFile.isEmpty()) {
        MessageBoxHelper::information(this, mTitle, tr("No sound has been recorded for this Exercise."));
        return;
    }
    btnPlay->setEnabled(false);
    btnStop->setEnabled(true);
    btnStop->setFocus();
    // With no directory nothing is played, and the next poll finds nothing playing and resets the
    // buttons.
    if (!mSoundDir.isEmpty())
        mAudio->play(mSoundDir, mSoundFile);
    mPlayTimer->start(kPlayPollMs);
}

void CreateLessonView::stopSound()
{
    // A pending play is dropped even when nothing is sounding.
    mPendingPlay = false;
    if (!mAudio || !(mAudio->isPlaying() || mAudio->isRecording()))
        return;
    mAudio->stop();
    refreshButtons();
}

void CreateLessonView::checkPlayStatus()
{
    if (!mAudio) {
        mPlayTimer->stop();
        return;
    }
    const bool playing = mAudio->isPlaying();
    // Pending play: starts it once the old sound has stopped, keeps waiting up to kSoundWaitMs,
    // then stops the plug-in and gives up.
    if (mPendingPlay) {
        if (!playing) {
            playSound();
            return;
        }
        if (mPendingClock.elapsed() < kSoundWaitMs)
            return;
        mPendingPlay = false;
        mAudio->stop();
    } else if (playing) {
        return;
    }
    btnStop->setEnabled(false);
    mPlayTimer->stop();
    refreshButtons();
}

void CreateLessonView::clearLessonList()
{
    const int answer = MessageBoxHelper::question(this, mTitle, tr("Do you want to clear the Lesson list?"),
                                                  {tr("Yes"), tr("Cancel")});
    // Only "Yes" (button 0) empties the list.
    if (answer != 0)
        return;
    tblList->setNumRows(0);
    tblList->setShowGrid(true);
    tblList->setSingleRowSelection();
    refreshButtons();
}

void CreateLessonView::exerciseClicked(const QModelIndex& index)
{
    if (mAdding)
        return;
    // Only a click on column 0, the plus icon, adds; clicks elsewhere just select.
    if (index.isValid() && index.column() == 0) {
        addExerciseRow(mQuery->rowData(index.row()));
        setModified();
    }
    tblList->clearSelection();
    refreshButtons();
}

void CreateLessonView::exerciseDoubleClicked(const QModelIndex& index)
{
    // A double click on column 0 also delivers a click, which has already added the row.
    if (mAdding || !index.isValid() || index.column() == 0)
        return;
    addExerciseRow(mQuery->rowData(index.row()));
    // Every addition is a change the user must not lose unasked.
    setModified();
    refreshButtons();
    tblList->clearSelection();
}

void CreateLessonView::exerciseRightClicked()
{
    tblList->clearSelection();
    refreshButtons();
    // "Add All" needs at least one result row, and "Add" a selected one.
    const bool haveRows = tblSearch->model() && tblSearch->model()->rowCount() > 0;
    QMenu menu(tblSearch);
    QAction* play = menu.addAction(tr("Play"));
    play->setEnabled(btnPlay->isEnabled());
    QAction* stop = menu.addAction(tr("Stop"));
    stop->setEnabled(btnStop->isEnabled());
    menu.addSeparator();
    QAction* add = menu.addAction(tr("Add"));
    add->setEnabled(!mQuery->selectedRows().isEmpty());
    QAction* addAll = menu.addAction(tr("Add All"));
    addAll->setEnabled(haveRows);
    // menu.exec runs an event loop that can delete the view.
    const QPointer<CreateLessonView> self(this);
    QAction* chosen = menu.exec(QCursor::pos());
    if (!self || !chosen)
        return;
    if (chosen == play)
        playSound();
    else if (chosen == stop)
        stopSound();
    else if (chosen == add)
        slotAdd();
    else if (chosen == addAll)
        slotAddAll();
}

void CreateLessonView::refreshButtons()
{
    if (!mInitialised)
        return;
    // Counts a pending play as busy, so Stop stays enabled while it waits.
    const bool playing = soundBusy();
    if (!playing)
        btnStop->setEnabled(false);
    btnClearLesson->setEnabled(!mAdding && tblList->rowCount() > 0);
    btnSave->setEnabled(!mAdding && tblList->rowCount() > 0);
    if (!mAudio) {
        btnPlay->setEnabled(false);
        btnStop->setEnabled(false);
        return;
    }
    const int row = tblList->currentRow();
    // A selection in the lesson table takes precedence; otherwise exactly one selected result row
    // gives the sound, and anything else disables Play.
    if (row >= 0 && tblList->selectionModel()->hasSelection()) {
        mSoundDir = tblList->text(row, ColMediaPath);
        mSoundFile = tblList->text(row, ColMediaName);
        tblList->setFocus();
        btnPlay->setEnabled(!playing && mAudio->fileExists(mSoundDir, mSoundFile));
        return;
    }
    const QList<int> rows = mQuery ? mQuery->selectedRows() : QList<int>();
    if (rows.size() == 1) {
        const Record record = mQuery->rowData(rows.first());
        mSoundDir = record.value(QStringLiteral("MediaPath"));
        mSoundFile = record.value(QStringLiteral("MediaName"));
        btnPlay->setEnabled(mAudio->fileExists(mSoundDir, mSoundFile));
        return;
    }
    btnPlay->setEnabled(false);
}

void CreateLessonView::slotAdd()
{
    addExercises(false);
    refreshButtons();
}

void CreateLessonView::slotAddAll()
{
    addExercises(true);
    refreshButtons();
}

void CreateLessonView::clearListSelection()
{
    tblList->clearSelection();
}

void CreateLessonView::clearSearchSelection()
{
    tblSearch->clearSelection();
}

// ---- Adding ----------------------------------------------------------------------

void CreateLessonView::addExercises(bool all)
{
    // A second batch never starts while one is running.
    if (mAdding)
        return;
    QList<int> rows;
    if (all) {
        const int count = tblSearch->model() ? tblSearch->model()->rowCount() : 0;
        for (int row = 0; row < count; ++row)
            rows << row;
    } else {
        rows = mQuery->selectedRows();
    }
    // The records are read before any event runs: a search meanwhile
    // replaces the model, not what is added.
    QList<Record> records;
    records.reserve(rows.size());
    for (int row : std::as_const(rows)) {
        const Record record = mQuery->rowData(row);
        if (!record.value(QStringLiteral("Id")).isEmpty())
            records << record;
    }

    const QPointer<CreateLessonView> self(this);
    const QPointer<QProgressDialog> progress = new QProgressDialog(tr("Adding Exercises to Lesson..."), tr("Abort"), 0,
                                                                   int(records.size()), this,
                                                                   Qt::Dialog | Qt::WindowTitleHint
                                                                       | Qt::MSWindowsFixedSizeDialogHint);
    progress->setWindowTitle(mTitle);
    progress->setWindowModality(Qt::WindowModal);
    // Batches finished within a second show no dialog.
    progress->setMinimumDuration(1000);
    // Until the last row is in, the view takes no Save, New or Add.
    setAdding(true);
    tblList->setUpdatesEnabled(false);
    for (int i = 0; i < records.size(); ++i) {
        addExerciseRow(records.at(i));
        if (progress)
            progress->setValue(i);
        // Abort, or the dialog being gone, ends the loop; the rows added so far stay in the
        // lesson.
        if (!progress || progress->wasCanceled()) {
            if (progress)
                progress->hide();
            QCoreApplication::processEvents();
            break;
        }
        // Lets the progress dialog repaint and take Abort; the view may be deleted meanwhile.
        QCoreApplication::processEvents();
        if (!self)
            return;
    }
    if (!self)
        return;
    if (progress) {
        progress->hide();
        progress->deleteLater();
    }
    tblList->clearSelection();
    tblList->setUpdatesEnabled(true);
    setAdding(false);
    // The lesson counts as changed even after an abort or an empty batch.
    setModified();
}

void CreateLessonView::addExerciseRow(const Record& record)
{
    if (record.value(QStringLiteral("Id")).isEmpty())
        return;
    const int row = tblList->rowCount();
    // Each record is appended as the last row.
    tblList->insertRows(row, 1);
    tblList->setText(row, ColId, record.value(QStringLiteral("Id")));
    // The term cell shows the minus icon whose zone removes the row on click.
    tblList->setFixedItem(row, ColTerm, record.value(QStringLiteral("Term")), mMinusIcon);
    // keys holds one name per column from ColLanguage to ColMediaName in that order: ColLanguage +
    // 3 reads "Voice".
    const char* const keys[] = {"Language", "Country", "Locality", "Voice", "MediaPath", "MediaName"};
    for (int column = ColLanguage; column <= ColMediaName; ++column)
        tblList->setText(row, column, record.value(QLatin1String(keys[column - ColLanguage])));
}

// ---- Helpers ----------------------------------------------------------------------

void CreateLessonView::setAdding(bool adding)
{
    mAdding = adding;
    // The lesson's rows and the results stay as they are meanwhile.
    for (QWidget* widget : std::initializer_list<QWidget*>{btnSave, btnClearLesson, tblList, tblSearch})
        widget->setEnabled(!adding);
    // When adding ends, refreshButtons sets each button's proper state again.
    if (!adding)
        refreshButtons();
}

void CreateLessonView::setModified()
{
    // Each call emits modified, even when the view was already modified.
    mModified = 1;
    emit modified();
}

void CreateLessonView::setNotModified()
{
    mModified = 0;
    emit notModified();
}

bool CreateLessonView::soundBusy() const
{
    // False without an audio plug-in, whatever else is set.
    return mAudio && (mPendingPlay || mAudio->isPlaying());
}

QString CreateLessonView::userName() const
{
    ZoUser* user = mUsers ? mUsers->currentUser() : nullptr;
    return user ? user->username() : QString();
}

int CreateLessonView::rowHeight() const
{
    // Rows follow the host's font: 10 points give 25 pixels, and 10.5 give 26 after truncation;
    // otherwise the host's row height is used, or 25 with no host.
    if (mHost && mHost->mFont && mHost->mFont->pointSizeF() > 0)
        return int(mHost->mFont->pointSizeF() * 2.5);
    return mHost ? mHost->mRowHeight : 25;
}
