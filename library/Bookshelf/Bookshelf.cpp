/*
 * The Library tab: it searches the local store for exercises and lessons, shows them in two result
 * tables picked from a two-item tree, and builds the learner's study list from them. init sets up
 * the widgets, plug-ins and query tables in a fixed order, after which customRefresh, refreshData
 * and the search field all run their queries through searchLocal. The study list lives in the
 * study resource (mStudy) and is shown through StudyListModel, while mShownIds holds the ids the
 * table shows so that changes made elsewhere can be spotted and reloaded. Long adds and deletions
 * run under setBusy, which disables the controls, defers searches in mSearchPending and stops at
 * mStopWork. Playback is polled by mPlayTimer through checkPlayStatus, guided by the mPlayStarting
 * and mPendingPlay flags.
 */
#include "Bookshelf.h"

#include "BackgroundWait.h"
#include "ColumnFit.h"
#include "ExerciseDeletion.h"
#include "HelpBrowser.h"
#include "IAudio.h"
#include "IDbBackground.h"
#include "IDbManager.h"
#include "ILogResource.h"
#include "IMainWindow.h"
#include "IResource.h"
#include "IStudyResource.h"
#include "IUserResource.h"
#include "LanguageComboHelper.h"
#include "LessonRecords.h"
#include "LibraryInfoForm.h"
#include "LibraryLog.h"
#include "MessageBoxHelper.h"
#include "PluginFiles.h"
#include "PluginLocator.h"
#include "SettingsKeys.h"
#include "StoredExercises.h"
#include "StudyListModel.h"
#include "TabIndex.h"
#include "WorkProgress.h"
#include "ZoQueryTable.h"
#include "ZoUser.h"
#include "ZoUserFluency.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QSet>
#include <QSettings>
#include <QSqlQueryModel>
#include <QTextDocument>
#include <QTimer>

namespace {

// Study-list columns.
enum StudyColumn {
    // The order must match the field list given to StudyListModel in setUpStudyTable:
    // setSoundFromStudyRow reads the sound's folder and file by these indexes, so ColMediaPath is
    // 7 and ColMediaName is 8.
    ColId = 0,
    ColTerm,
    ColLanguage,
    ColCountry,
    ColStateProv,
    ColLocality,
    ColVoice,
    ColMediaPath,
    ColMediaName,
    StudyColumns
};

// A click this far from the term cell's left edge hits the minus icon.
const int kMinusZoneEnd = 15;
// How long the sound plug-in may take to report that playback started or ended.
const int kSoundWaitMs = 2000;
// The pause after the last keystroke before the search runs: typing three letters quickly gives
// one search, 500 ms after the third.
const int kFindAheadMs = 500;
// How often checkPlayStatus asks the plug-in; with kSoundWaitMs of 2000 that gives at most about
// 40 polls before it stops waiting.
const int kPlayPollMs = 50;
// How long the window's thread adds entries before its events run again.
const int kAddSliceMs = 20;
// How often the progress of a deletion is shown.
const int kProgressMs = 50;
// In place of the exercise count while the list waits for the store's rows.
const QChar kPendingCount(0x2026);
// Criteria that select nothing, without a term search.
const QHash<QString, QString> kNoExercises{{QStringLiteral("IdList"), QString()}};

} // namespace

// The widgets and plug-ins are set up in init, not here; the handlers that test mInitialised do
// nothing until init sets it.
Bookshelf::Bookshelf() = default;

Bookshelf::~Bookshelf()
{
    // A table's destructor clears its view's selection, which reaches
    // refreshButtons: nothing may read the tables from here on.
    mInitialised = false;
    mExerciseTable.reset();
    mLessonTable.reset();
}

// ---- IForm ---------------------------------------------------------------

void Bookshelf::init()
{
    // The order matters: setUpSound sets mIconDir, which setUpResultTables reads for the plus and
    // minus icons; loadPlugins fills mStore before the query tables get it; setUpStudyTable needs
    // both mStudy and the minus icon.
    setupUi(this);
    connectControls();
    setUpSound();
    loadPlugins();
    setUpResultTables();
    setUpStudyTable();

    lEditSearchField->setFocus();
    // The info form shows on a later customRefresh, not the first, and at most once per init, and
    // only when the user's LibrarySplash setting is 1 (the default 0 shows nothing).
    mRefreshedOnce = 0;
    mSplashPending = 1;
    mSplash = QSettings().value(SettingsKeys::userKey(userName(), SettingsKeys::LibrarySplash), 0).toInt();
    // Set before the three calls below, each of which returns at once without it.
    mInitialised = true;
    retranslateView();
    updateViewLists();
    redrawView();
}

void Bookshelf::connectControls()
{
    // refreshButtons enables it once the study list has rows.
    btnClearStudylist->setEnabled(false);
    cmbLanguages->setDuplicatesEnabled(false);

    connect(btnFindAll, &QPushButton::clicked, this, &Bookshelf::findAll);
    connect(btnDelete, &QPushButton::clicked, this, &Bookshelf::deleteObject);
    // The helper takes the filter's choices, "Add Language..." included.
    mFilter = new LanguageComboHelper(cmbLanguages, LanguageComboHelper::AllLanguages, mHost);
    mFilter->setWizardParent(this);
    mFilter->setSettingKey(SettingsKeys::LibraryLanguage, true);
    // The chosen index is not used: addLanguage only searches again with the filter's new
    // language.
    connect(mFilter, &LanguageComboHelper::languageChosen, this, [this] { addLanguage(cmbLanguages->currentIndex()); });
    connect(btnStop, &QToolButton::clicked, this, &Bookshelf::stopSound);
    connect(btnPlay, &QToolButton::clicked, this, &Bookshelf::playSound);
    connect(btnClearStudylist, &QPushButton::clicked, this, &Bookshelf::clearStudylist);
    connect(btnStudyNow, &QPushButton::clicked, this, &Bookshelf::studyNow);
    connect(btnHelp, &QToolButton::clicked, this, &Bookshelf::btnHelpClicked);
    connect(btnAddAll, &QPushButton::clicked, this, &Bookshelf::slotAddAll);
    connect(btnAdd, &QPushButton::clicked, this, &Bookshelf::slotAdd);
    connect(btnRemove, &QPushButton::clicked, this, &Bookshelf::removeExerciseFromStudyList);
    connect(trWidgetResults, &QTreeWidget::currentItemChanged, this, &Bookshelf::currentItemChanged);
    // A press in a result table clears the study list's selection, and a press in the study list
    // clears the tables' selections, so refreshButtons normally sees one selection at a time; when
    // both exist, the study list's wins.
    connect(tblExercise, &QAbstractItemView::pressed, this, &Bookshelf::clearListSelection);
    connect(tblLesson, &QAbstractItemView::pressed, this, &Bookshelf::clearListSelection);
    connect(tblStudyList, &ZoListView::mousePress, this, &Bookshelf::clearSearchSelections);
    connect(tblExercise, &QAbstractItemView::clicked, this, &Bookshelf::exerciseClicked);
    connect(tblLesson, &QAbstractItemView::clicked, this, &Bookshelf::lessonClicked);
    connect(tblStudyList, qOverload<int, int, int, const QPoint&>(&ZoListView::clicked), this,
            &Bookshelf::studylistClicked);
    connect(tblExercise, &QAbstractItemView::doubleClicked, this, &Bookshelf::exerciseDoubleClicked);
    connect(tblLesson, &QAbstractItemView::doubleClicked, this, &Bookshelf::lessonDoubleClicked);
    connect(tblStudyList, &ZoListView::mouseDoubleClick, this, &Bookshelf::studylistTableDoubleClick);
    connect(tblExercise, &ZoTableView::signalRightClicked, this, &Bookshelf::exerciseRightClicked);
    connect(tblLesson, &ZoTableView::signalRightClicked, this, &Bookshelf::lessonRightClicked);
    connect(tblExercise, &ZoTableView::signalKeystroke, this, &Bookshelf::keyPressed);
    connect(tblLesson, &ZoTableView::signalKeystroke, this, &Bookshelf::keyPressed);
    connect(tblStudyList, &ZoListView::keyPress, this, &Bookshelf::refreshButtons);
    connect(tblExercise, &ZoTableView::signalChanged, this, &Bookshelf::refreshButtons);
    connect(tblLesson, &ZoTableView::signalChanged, this, &Bookshelf::refreshButtons);
    connect(lEditSearchField, &ZoLineEdit::gotFocus, this, &Bookshelf::lEditSearchFieldGotFocus);
    // Each change of text restarts the single-shot timer, so findAhead runs once the typing pauses
    // for kFindAheadMs.
    connect(lEditSearchField, &QLineEdit::textChanged, this, &Bookshelf::findAheadManager);
    connect(lEditSearchField, &QLineEdit::returnPressed, this, &Bookshelf::lEditSearchEnterPressed);

    mFindAheadTimer = new QTimer(this);
    mFindAheadTimer->setObjectName(QStringLiteral("findAheadTimer"));
    mFindAheadTimer->setSingleShot(true);
    connect(mFindAheadTimer, &QTimer::timeout, this, &Bookshelf::findAhead);
}

void Bookshelf::setUpSound()
{
    // A repeating timer: while a sound starts, plays or waits to be replayed, checkPlayStatus runs
    // every kPlayPollMs until it stops the timer.
    mPlayTimer = new QTimer(this);
    mPlayTimer->setObjectName(QStringLiteral("playStatusTimer"));
    connect(mPlayTimer, &QTimer::timeout, this, &Bookshelf::checkPlayStatus);
    // Used as the caption of message boxes, progress dialogs and the help window.
    mTitle = QSettings().value(SettingsKeys::Version).toString();

    // Relative to the working folder; without it the buttons keep the images they already had.
    mIconDir = QDir(QStringLiteral("Icons"));
    if (mIconDir.exists()) {
        btnHelp->setNormalImage(QPixmap(mIconDir.filePath(QStringLiteral("smlNormalHelp.png"))));
        btnHelp->setHighlightedImage(QPixmap(mIconDir.filePath(QStringLiteral("smlHighlightedHelp.png"))));
        btnPlay->setIcon(QIcon(mIconDir.filePath(QStringLiteral("play_act.png"))));
        btnStop->setIcon(QIcon(mIconDir.filePath(QStringLiteral("stop_act.png"))));
    }
    // No sound is chosen until a row is; playSound returns while either part is empty.
    mSoundDir.clear();
    mSoundFile.clear();
}

void Bookshelf::loadPlugins()
{
    // Later code tests these pointers for null before most uses.
    mAudio = PluginLocator::load<IAudio>(PluginFiles::ZoAudio);
    mStore = PluginLocator::load<IDbManager>(PluginFiles::Storekeeper);
    mUsers = PluginLocator::load<IUserResource>(PluginFiles::ZoUserResource);
    mStudy = PluginLocator::load<IStudyResource>(PluginFiles::ZoStudyResource);
    mLanguages = PluginLocator::load<IResource>(PluginFiles::ZoLanguageResource);
    mLog = PluginLocator::load<ILogResource>(PluginFiles::ZoLogResource);
    // A store that reads its exercise rows in the background says when they are in.
    QObject* store = mStore ? PluginLocator::instance(PluginFiles::Storekeeper) : nullptr;
    // The signal is looked up by name at run time, so a store without it still works: mStoreObject
    // then stays null, storeReadingRows is false and every search runs at once.
    if (store && store->metaObject()->indexOfSignal("exerciseRowsReady()") >= 0) {
        mStoreObject = store;
        connect(store, SIGNAL(exerciseRowsReady()), this, SLOT(exerciseRowsReady()));
    }
}

void Bookshelf::setUpResultTables()
{
    splitter->setSizes({300, 300});
    splitterResults->setSizes({100, 600});
    trWidgetResults->setColumnCount(1);
    tblLesson->hide();
    // Adds the two top-level items, Exercises at index 0 and Lessons at index 1; exercisesShown
    // and currentItemChanged rely on those indexes.
    resetResultTree();

    mExerciseTable = std::make_unique<ZoQueryTable>(tblExercise, this, mStore);
    mLessonTable = std::make_unique<ZoQueryTable>(tblLesson, this, mStore);
    mPlusIcon = QPixmap(mIconDir.filePath(QStringLiteral("plusSign.png")));
    mMinusIcon = QPixmap(mIconDir.filePath(QStringLiteral("minusSign.png")));
    // Column 0 shows the plus icon, and a click there adds the row (exerciseClicked and
    // lessonClicked).
    mExerciseTable->setIconColumn(0, &mPlusIcon);
    mLessonTable->setIconColumn(0, &mPlusIcon);
    tblExercise->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
    tblLesson->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
}

void Bookshelf::setUpStudyTable()
{
    // The table reads the study list as its rows are shown.
    mStudyModel = new StudyListModel(mStudy,
                                     {StudyListModel::Id, StudyListModel::Term, StudyListModel::Language,
                                      StudyListModel::Country, StudyListModel::StateProv, StudyListModel::Locality,
                                      StudyListModel::Voice, StudyListModel::MediaPath, StudyListModel::MediaName},
                                     this);
    // The minus icon in the term cell: a left click within kMinusZoneEnd pixels of its left edge
    // removes the row (studylistClicked).
    mStudyModel->setTermIcon(mMinusIcon);
    tblStudyList->setModel(mStudyModel);
    tblStudyList->viewport()->setMouseTracking(true);
    tblStudyList->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    tblStudyList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Hidden but still read: setSoundFromStudyRow takes the sound's folder and file from the media
    // columns.
    for (int column : {int(ColId), int(ColMediaPath), int(ColMediaName)})
        tblStudyList->setColumnHidden(column, true);
    tblStudyList->setColumnWidth(ColTerm, 350);
    for (int column = ColLanguage; column <= ColVoice; ++column)
        tblStudyList->setColumnWidth(column, 80);
    ColumnFit::of(tblStudyList);
    // Also records the shown ids in mShownIds, which the later mirror checks compare against.
    rebuildStudyList();
}

int Bookshelf::customRefresh()
{
    // Returns 1 also when init has not run.
    if (!mInitialised)
        return 1;
    qCDebug(lcLibrary, "Library Custom Refresh");
    // mRefreshedOnce is 1 only after a first refresh has finished, so the splash shows on the
    // second call at the earliest; clearing mSplashPending keeps it to one showing.
    if (mRefreshedOnce == 1 && mSplash == 1 && mSplashPending == 1) {
        qCDebug(lcLibrary, "Library Custom Refresh not first refresh call");
        mSplashPending = 0;
        // exec runs a nested event loop in which the tab itself may be deleted, so self is checked
        // before touching any member; the form may also be gone with its parent, hence the second
        // check.
        QPointer<Bookshelf> self(this);
        QPointer<LibraryInfoForm> info = new LibraryInfoForm(this);
        info->exec();
        if (!self)
            return 0;
        if (info)
            info->deleteLater();
    }
    // Forces a reload when the study resource says it changed; otherwise the list is reloaded only
    // if it no longer matches mShownIds.
    syncStudyList(mStudy && mStudy->isChanged());
    searchLocal();
    lEditSearchField->setFocus();
    mRefreshedOnce = 1;
    refreshButtons();
    return 1;
}

int Bookshelf::updateViewLists()
{
    if (!mInitialised || !mUsers || !mUsers->currentUser())
        return 1;
    // Read only once the filter has been filled before, so the first fill never starts an extra
    // search.
    const QString before = mFilterFilled ? cmbLanguages->currentText() : QString();
    mFilter->fill(false);
    // A language that is gone leaves "All Languages": the results follow.
    if (mFilterFilled && !before.isEmpty() && before != cmbLanguages->currentText())
        searchLocal();
    mFilterFilled = true;
    return 1;
}

void Bookshelf::retranslateView()
{
    if (!mInitialised)
        return;
    // Updates are off while the labels change so the header is drawn once.
    tblStudyList->setUpdatesEnabled(false);
    mStudyModel->setColumnLabels({tr("Id"), tr("Study Term"), tr("Language"), tr("Country"), tr("State/Province"),
                                  tr("Locality"), tr("Voice"), tr("MediaPath"), tr("MediaName")});
    tblStudyList->setUpdatesEnabled(true);
    tblStudyList->update();

    // The Designer texts replace the filter's items: the user's list comes back.
    const int index = cmbLanguages->currentIndex();
    QStringList items;
    for (int i = 0; i < cmbLanguages->count(); ++i)
        items << cmbLanguages->itemText(i);
    {
        const QSignalBlocker blocker(cmbLanguages);
        retranslateUi(this);
        cmbLanguages->clear();
        cmbLanguages->addItems(items);
        cmbLanguages->setCurrentIndex(index);
    }
    if (mFilterFilled)
        mFilter->fill(false);
    trWidgetResults->setHeaderLabel(tr("Content"));
    // The tree's item texts come back with their counts, or with the pending mark.
    updateResultCounts();
}

int Bookshelf::customLeave()
{
    // The flags are cleared as well, so soundActive afterwards depends only on what the plug-in
    // reports.
    if (soundActive()) {
        mPlayTimer->stop();
        mPlayStarting = false;
        mPendingPlay = false;
        mAudio->stop();
        refreshButtons();
    }
    return 1;
}

void Bookshelf::closeEvent(QCloseEvent* event)
{
    // Adding or deleting stops at its next look, keeping what it did: the
    // form may go once its loop has returned.
    if (mBusy)
        mStopWork = true;
    event->accept();
}

QString Bookshelf::title()
{
    return tr("Library");
}

QString Bookshelf::translationFileName(QString language)
{
    // For the language "de" this gives "library-de".
    return QStringLiteral("library-") + language;
}

QWidget* Bookshelf::widget()
{
    return this;
}

int Bookshelf::tabIndex()
{
    return TabIndex::Library;
}

void Bookshelf::setMainWindow(IMainWindow* mainWindow)
{
    // Drops every connection from the previous main window to this tab, so one fontChanged does
    // not redraw twice.
    if (mHost)
        disconnect(mHost, nullptr, this, nullptr);
    mHost = mainWindow;
    if (mFilter)
        mFilter->setMainWindow(mainWindow);
    if (mainWindow)
        connect(mainWindow, SIGNAL(fontChanged()), this, SLOT(redrawView()));
}

void Bookshelf::refreshData()
{
    if (!mInitialised)
        return;
    const QString name = userName();
    // mShownUserSet tells the first call apart from a user whose name is empty.
    if (mShownUserSet && name == mShownUser) {
        // The same user (a change of interface language): keep the study
        // list and the selections, read the lists again.
        const QList<qint64> exercises = selectedIds(mExerciseTable.get());
        const QList<qint64> lessons = selectedIds(mLessonTable.get());
        syncStudyList();
        searchLocal();
        reselect(tblExercise, exercises);
        reselect(tblLesson, lessons);
        refreshButtons();
        return;
    }
    mShownUser = name;
    mShownUserSet = true;

    // A different user: their selections, sound, study list and counts start empty. clearStudylist
    // does nothing while the tab is busy.
    tblExercise->clearSelection();
    tblLesson->clearSelection();
    mSoundDir.clear();
    mSoundFile.clear();
    btnPlay->setEnabled(false);
    clearStudylist();
    mExerciseCount = 0;
    mLessonCount = 0;
    resetResultTree();

    // The language this user chose last; without one (or one they no longer
    // have) "All Languages", never the filter of the learner before.
    {
        // Index 0 is "All Languages"; signals are blocked so the change starts no search, and
        // fill(true) then picks the language this user stored, if they still have it.
        const QSignalBlocker blocker(cmbLanguages);
        cmbLanguages->setCurrentIndex(0);
    }
    mFilter->fill(true);
    mFilterFilled = true;
    searchLocal();
    // Selecting the Exercises item makes currentItemChanged show the exercise table.
    if (QTreeWidgetItem* exercises = resultItem(0)) {
        trWidgetResults->setCurrentItem(exercises);
        exercises->setSelected(true);
    }
}

int Bookshelf::redrawView()
{
    if (!mInitialised)
        return 1;
    tblStudyList->redrawTable();
    // Without a display font the labels keep the fonts they have.
    if (mHost && mHost->mFont) {
        // For a 10-point display font: bold 10 points for the find label, 12 for Study Now and 15
        // for the study list heading.
        QFont bold(*mHost->mFont);
        bold.setWeight(QFont::Bold);
        lblFindContent->setFont(bold);
        QFont larger(bold);
        larger.setPointSize(bold.pointSize() + 2);
        btnStudyNow->setFont(larger);
        QFont heading(bold);
        heading.setPointSize(mHost->mFont->pointSize() + 5);
        lblStudylist->setFont(heading);
        // The fixed heights hold the display font, with the label's own margins.
        lblFindContent->setMaximumHeight(qMax(15, lblFindContent->sizeHint().height()));
        label_3->setMaximumHeight(qMax(15, label_3->sizeHint().height()));
        lblStudylist->setMaximumHeight(qMax(20, lblStudylist->sizeHint().height()));
    }
    fitResultTree();
    return 1;
}

void Bookshelf::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        redrawView();
}

// ---- Helpers ---------------------------------------------------------------

QString Bookshelf::userName() const
{
    // Empty when there is no user resource or no current user; refreshData compares this against
    // the name it last showed.
    ZoUser* user = mUsers ? mUsers->currentUser() : nullptr;
    return user ? user->username() : QString();
}

QTreeWidgetItem* Bookshelf::resultItem(int index)
{
    // Null past the last item, so callers can run before the tree has its items.
    return index < trWidgetResults->topLevelItemCount() ? trWidgetResults->topLevelItem(index) : nullptr;
}

bool Bookshelf::exercisesShown() const
{
    // Anything but the Lessons item, no current item included, counts as exercises, so before any
    // choice the exercise actions apply.
    return trWidgetResults->indexOfTopLevelItem(trWidgetResults->currentItem()) != 1;
}

void Bookshelf::resetResultTree()
{
    // Blocked so that clearing and adding items does not reach currentItemChanged.
    const QSignalBlocker blocker(trWidgetResults);
    trWidgetResults->clear();
    trWidgetResults->setHeaderLabel(tr("Content"));
    trWidgetResults->addTopLevelItem(new QTreeWidgetItem(QStringList(tr("Exercises (%1)").arg(mExerciseCount))));
    trWidgetResults->addTopLevelItem(new QTreeWidgetItem(QStringList(tr("Lessons (%1)").arg(mLessonCount))));
    fitResultTree();
}

// The tree never narrower than its words: the splitter shrinks the tables.
void Bookshelf::fitResultTree()
{
    const QAbstractItemView* view = trWidgetResults;
    // With a column hint of 90 pixels and a frame of 1, the minimum width is 92; never under 20.
    trWidgetResults->setMinimumWidth(qMax(20, view->sizeHintForColumn(0) + 2 * trWidgetResults->frameWidth()));
}

void Bookshelf::updateResultCounts()
{
    // While the store still reads its rows the count shows an ellipsis, not a 0 that would look
    // like an empty result.
    if (QTreeWidgetItem* item = resultItem(0))
        item->setText(0, mExercisesPending ? tr("Exercises (%1)").arg(kPendingCount)
                                           : tr("Exercises (%1)").arg(mExerciseCount));
    if (QTreeWidgetItem* item = resultItem(1))
        item->setText(0, tr("Lessons (%1)").arg(mLessonCount));
    fitResultTree();
}

// textKey is "Term" for exercises and "Title" for lessons; a language is added only when the
// helper has one.
QHash<QString, QString> Bookshelf::filterCriteria(const QString& textKey) const
{
    QHash<QString, QString> criteria;
    criteria.insert(textKey, lEditSearchField->text());
    if (mFilter->hasLanguage())
        criteria.insert(QStringLiteral("Language"), mFilter->language());
    return criteria;
}

// The id is taken from column 0 of each selected row; a text that is not a number gives 0.
QList<qint64> Bookshelf::selectedIds(ZoQueryTable* table) const
{
    QList<qint64> ids;
    const QAbstractItemModel* model = table ? table->model() : nullptr;
    if (!model)
        return ids;
    const QList<int> rows = table->selectedRows();
    ids.reserve(rows.size());
    for (int row : rows)
        ids << model->index(row, 0).data().toLongLong();
    return ids;
}

// Selects, by Id, the rows whose column 0 holds one of ids, as one range per run of neighbouring
// rows. The loop goes one past the last row so that a run reaching the end is closed too: wanted
// ids at rows 2, 3 and 5 give the ranges 2–3 and 5–5. With no ids, or none found, the current
// selection stays as it is.
void Bookshelf::reselect(QTableView* view, const QList<qint64>& ids)
{
    if (ids.isEmpty() || !view->model())
        return;
    QAbstractItemModel* model = view->model();
    const QSet<qint64> wanted(ids.cbegin(), ids.cend());
    const int lastColumn = model->columnCount() - 1;
    // One range for each run of neighbouring rows.
    QItemSelection selection;
    int first = -1;
    const int rows = model->rowCount();
    for (int row = 0; row <= rows; ++row) {
        const bool selected = row < rows && wanted.contains(model->index(row, 0).data().toLongLong());
        if (selected && first < 0) {
            first = row;
        } else if (!selected && first >= 0) {
            selection.append(QItemSelectionRange(model->index(first, 0), model->index(row - 1, lastColumn)));
            first = -1;
        }
    }
    if (!selection.isEmpty())
        view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// ---- Search ----------------------------------------------------------------

int Bookshelf::runQuery(ZoQueryTable* table, QTableView* view, const QString& type, const QString& textKey,
                        bool applyCriteria, const QHash<QString, QString>& otherwise)
{
    // The rows under the sound are about to change.
    stopSound();
    // A row height of 25 pixels when there is no main window.
    const int rowHeight = mHost ? mHost->mRowHeight : 25;
    table->query(type, applyCriteria ? filterCriteria(textKey) : otherwise, rowHeight);
    // The number of result rows, read from the view's vertical header.
    return view->verticalHeader()->count();
}

bool Bookshelf::storeReadingRows() const
{
    // A dynamic property of the store object; false when the store has no exerciseRowsReady
    // signal.
    return mStoreObject && mStoreObject->property("exerciseRowsLoading").toBool();
}

void Bookshelf::searchExercises(bool applyCriteria)
{
    // While busy, the search is only noted; setBusy(false) then runs searchLocal once, however
    // many searches were deferred.
    if (mBusy) {
        mSearchPending = true;
        return;
    }
    if (storeReadingRows()) {
        // Listed once the store has its rows: a search now would hold the
        // window until then. The list stays empty meanwhile.
        if (!mExercisesPending)
            mPendingSelection = selectedIds(mExerciseTable.get());
        mExercisesPending = true;
        mPendingCriteria = applyCriteria;
        // kNoExercises empties the table instead of leaving old rows, and its criteria hold no
        // term.
        runQuery(mExerciseTable.get(), tblExercise, QStringLiteral("Exercise"), QString(), false, kNoExercises);
        mExerciseCount = 0;
        updateResultCounts();
        refreshButtons();
        return;
    }
    mExercisesPending = false;
    mExerciseCount = runQuery(mExerciseTable.get(), tblExercise, QStringLiteral("Exercise"), QStringLiteral("Term"),
                              applyCriteria);
    updateResultCounts();
    refreshButtons();
}

void Bookshelf::exerciseRowsReady()
{
    // The signal is ignored when no search waits for it or when the store is still reading.
    if (!mInitialised || !mExercisesPending || storeReadingRows())
        return;
    // Copied and cleared first: storeReadingRows is now false, so the call below runs the real
    // query and a later deferral starts with a fresh selection.
    const QList<qint64> selection = mPendingSelection;
    mPendingSelection.clear();
    QElapsedTimer timer;
    timer.start();
    // Uses the criteria choice of the last search that was deferred.
    searchExercises(mPendingCriteria);
    qCDebug(lcLibrary).noquote() << QStringLiteral("[Exercise] [%1 ms] [%2] once the store's rows were in")
                                        .arg(timer.elapsed())
                                        .arg(mExerciseCount);
    reselect(tblExercise, selection);
    refreshButtons();
}

void Bookshelf::searchLessons(bool applyCriteria)
{
    if (mBusy) {
        mSearchPending = true;
        return;
    }
    mLessonCount = runQuery(mLessonTable.get(), tblLesson, QStringLiteral("Lesson"), QStringLiteral("Title"),
                            applyCriteria);
    updateResultCounts();
    refreshButtons();
}

void Bookshelf::searchLocal()
{
    if (!mInitialised)
        return;
    QElapsedTimer timer;
    timer.start();
    // Exercises first, then lessons; either may defer itself while the tab is busy.
    searchExercises(true);
    qCDebug(lcLibrary).noquote() << QStringLiteral("[Exercise] [%1 ms] [%2]").arg(timer.elapsed()).arg(mExerciseCount)
                                 << QDateTime::currentDateTime().toString(Qt::TextDate);
    timer.restart();
    searchLessons(true);
    qCDebug(lcLibrary).noquote() << QStringLiteral("[Lesson] [%1 ms] [%2]").arg(timer.elapsed()).arg(mLessonCount)
                                 << QDateTime::currentDateTime().toString(Qt::TextDate);
}

void Bookshelf::findAheadManager()
{
    // A new keystroke starts the wait again.
    mFindAheadTimer->start(kFindAheadMs);
}

// Stopping the timer here guards against a queued timeout searching a second time.
void Bookshelf::findAhead()
{
    mFindAheadTimer->stop();
    searchLocal();
}

void Bookshelf::lEditSearchEnterPressed()
{
    // Enter searches at once and cancels the pending find-ahead, which would otherwise repeat the
    // search later.
    mFindAheadTimer->stop();
    searchLocal();
}

void Bookshelf::findAll()
{
    {
        // Blocked so clearing the text starts no find-ahead; the search below runs at once with an
        // empty text.
        const QSignalBlocker blocker(lEditSearchField);
        lEditSearchField->clear();
    }
    mFindAheadTimer->stop();
    searchLocal();
    lEditSearchField->setFocus();
}

// ---- Selections and focus ----------------------------------------------------

void Bookshelf::lEditSearchFieldGotFocus()
{
    tblExercise->clearSelection();
    tblStudyList->clearSelection();
    refreshButtons();
    lEditSearchField->setFocus();
}

void Bookshelf::clearSearchSelections()
{
    tblExercise->clearSelection();
    tblLesson->clearSelection();
    refreshButtons();
}

void Bookshelf::clearListSelection()
{
    tblStudyList->clearSelection();
}

// An item that is neither of the two (index -1) leaves the tables as they are.
void Bookshelf::currentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem*)
{
    const int index = trWidgetResults->indexOfTopLevelItem(current);
    if (index == 0) {
        tblLesson->hide();
        tblExercise->show();
        btnAddAll->show();
    } else if (index == 1) {
        tblExercise->hide();
        tblLesson->show();
        btnAddAll->hide();
    }
    refreshButtons();
}

void Bookshelf::keyPressed(QKeyEvent* event)
{
    if (!event)
        return;
    // Enter and Delete act only when their buttons are enabled, so the keys follow the same rules
    // as the buttons.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (btnAdd->isEnabled())
            slotAdd();
        break;
    case Qt::Key_Delete:
        if (btnDelete->isEnabled())
            deleteObject();
        break;
    default:
        break;
    }
}

// ---- Language filter ---------------------------------------------------------

void Bookshelf::addLanguage(int)
{
    // The helper has stored the choice ("users/<name>/LibraryLanguage") and
    // run the wizard for "Add Language...".
    searchLocal();
}

// ---- Buttons ------------------------------------------------------------------

void Bookshelf::studyNow()
{
    if (mHost)
        mHost->refreshTabForms(TabIndex::Study);
}

void Bookshelf::btnHelpClicked()
{
    // One help window at a time: a new click replaces the one already open.
    delete mHelp;
    mHelp = new HelpBrowser(this, mTitle, {QStringLiteral("."), QStringLiteral("Docs/html")},
                            QStringLiteral("librarytab.html"));
    mHelp->setAttribute(Qt::WA_DeleteOnClose);
    mHelp->show();
}

bool Bookshelf::soundActive()
{
    // Sound counts as active while starting, while waiting to be replayed, or while the plug-in
    // reports it playing.
    return mAudio && (mPlayStarting || mPendingPlay || mAudio->isPlaying());
}

// Sets every button from the selections. A selected study-list row comes first (only Remove, and
// Play for its sound); then the lesson view (Delete and Add with a selection); then the exercise
// selection: none disables all three, several enable Delete and Add but not Play, exactly one also
// enables Play when its file exists and nothing plays. As a side effect it sets mSoundDir and
// mSoundFile, which playSound uses.
void Bookshelf::refreshButtons()
{
    // While the tab is busy the buttons stay as it set them.
    if (!mInitialised || mBusy)
        return;
    const bool playing = soundActive();
    // Stop is only switched off here; playSound switches it on.
    if (!playing)
        btnStop->setEnabled(false);
    const bool haveStudyRows = tblStudyList->numRows() > 0;
    btnClearStudylist->setEnabled(haveStudyRows);
    btnStudyNow->setEnabled(haveStudyRows);
    const bool exercises = exercisesShown();
    if (exercises) {
        btnAddAll->show();
        // Add All works when the exercise table has any rows.
        btnAddAll->setEnabled(tblExercise->verticalHeader()->count() > 0);
    } else {
        btnAddAll->hide();
    }

    const int studyRow = tblStudyList->currentRow();
    // The current row can outlive a cleared selection, so both are required.
    if (studyRow >= 0 && tblStudyList->selectionModel()->hasSelection()) {
        btnDelete->setEnabled(false);
        btnAdd->setEnabled(false);
        btnRemove->setEnabled(true);
        // The focus moves to the list that holds the selection, so Enter and Delete reach it.
        tblStudyList->setFocus();
        setSoundFromStudyRow(studyRow);
        // A row whose sound file is missing keeps Play off.
        btnPlay->setEnabled(mAudio && !playing && mAudio->fileExists(mSoundDir, mSoundFile));
        return;
    }

    btnRemove->setEnabled(false);
    if (!exercises) {
        btnPlay->setEnabled(false);
        const bool selected = !mLessonTable->selectedRows().isEmpty();
        btnDelete->setEnabled(selected);
        btnAdd->setEnabled(selected);
        if (selected)
            tblLesson->setFocus();
        return;
    }
    const QList<int> rows = mExerciseTable->selectedRows();
    if (rows.isEmpty()) {
        btnPlay->setEnabled(false);
        btnDelete->setEnabled(false);
        btnAdd->setEnabled(false);
    } else if (rows.size() > 1) {
        btnPlay->setEnabled(false);
        btnDelete->setEnabled(true);
        btnAdd->setEnabled(true);
        tblExercise->setFocus();
    } else {
        const Record record = mExerciseTable->rowData(rows.first());
        mSoundDir = record.value(QStringLiteral("MediaPath"));
        mSoundFile = record.value(QStringLiteral("MediaName"));
        btnPlay->setEnabled(mAudio && !playing && mAudio->fileExists(mSoundDir, mSoundFile));
        btnDelete->setEnabled(true);
        btnAdd->setEnabled(true);
        tblExercise->setFocus();
    }
}

// ---- Deletion -------------------------------------------------------------------

void Bookshelf::deleteObject()
{
    // Ignored while adding or deleting.
    if (mBusy)
        return;
    if (exercisesShown())
        deleteExercises();
    else
        deleteLessons();
}

QString Bookshelf::lessonTitleOf(const Record& record) const
{
    // The column may carry a name translated in the ZoDbLesson context; without it the English key
    // is read.
    const QString translated = QCoreApplication::translate("ZoDbLesson", "Lesson Title");
    if (record.contains(translated))
        return record.value(translated);
    return record.value(QStringLiteral("Lesson Title"));
}

void Bookshelf::removeFromStudyList(const QStringList& deletedIds)
{
    if (!mStudy || deletedIds.isEmpty())
        return;
    // Each entry of the list is looked at once per call, not once per id.
    const QStringList listed = mStudy->ids();
    const QSet<QString> onList(listed.cbegin(), listed.cend());
    int removed = 0;
    for (const QString& id : deletedIds) {
        if (onList.contains(id))
            removed += mStudy->removeById(id);
    }
    // The table is reloaded only when something was taken off the list.
    if (removed > 0)
        syncStudyList();
}

void Bookshelf::deleteExercises()
{
    QStringList ids;
    // Ids as text, from column 0 of each selected row.
    for (qint64 id : selectedIds(mExerciseTable.get()))
        ids << QString::number(id);
    if (ids.isEmpty() || !mStore)
        return;
    const QString question =
        ids.size() == 1
            ? tr("Do you want to permanently delete the Exercise '%1'?")
                  .arg(mExerciseTable->rowData(mExerciseTable->selectedRows().first()).value(QStringLiteral("Term")))
            : tr("Do you want to permanently delete the selected Exercises?");
    QPointer<Bookshelf> self(this);
    // The question is modal and runs an event loop, so the tab may be gone afterwards; answer 0 is
    // the first button, Yes.
    const int answer = MessageBoxHelper::question(this, mTitle, question, {tr("Yes"), tr("Cancel")});
    if (!self)
        return;
    if (answer != 0) {
        refreshButtons();
        return;
    }

    // Deleted off the window's thread, a slice at a time; the tab takes no
    // action on what the deleting reads or writes meanwhile.
    setBusy(true);
    // Holds what the deletion returns: the ids removed, and counts of exercises kept because
    // lessons hold them and of those that failed.
    ExerciseRemoval done;
    {
        WorkProgress progress(this, mTitle, tr("Deleting..."), int(ids.size()), true);
        int handled = 0;
        // The dialog follows in the window's own turns: the next slice does
        // not wait for it to be drawn.
        QTimer steps;
        // The lambda captures progress and handled by reference; the timer lives in the same block
        // and is destroyed before them.
        connect(&steps, &QTimer::timeout, this, [&] { progress.step(handled); });
        steps.start(kProgressMs);
        done = ExerciseDeletion::run(mStore, ids, [&](const ExerciseRemoval& slice) {
            // A false return ends the deletion.
            if (!self)
                return false;
            // The study list follows each slice: nothing deleted stays on it.
            removeFromStudyList(slice.removed);
            // Every id dealt with counts, whatever its outcome: a slice of 50 with 45 removed, 3
            // held by lessons and 2 failed adds 50.
            handled += int(slice.removed.size()) + slice.inLessons + slice.failed;
            // Abort stops after this slice; what it deleted stays deleted.
            return !progress.wasCanceled() && !mStopWork;
        });
    }
    // The form may have gone during the events run while deleting.
    if (!self)
        return;
    setBusy(false);
    // The upload count and the exercise list change only when something was deleted.
    if (!done.removed.isEmpty()) {
        if (mHost)
            mHost->updateUploadCount();
        searchExercises(true);
    }
    // Each message box runs its own loop, so self is checked again between and after them.
    if (done.inLessons > 0)
        MessageBoxHelper::information(this, mTitle,
                                      tr("Exercise is found in one or more Lessons and could not be deleted."));
    if (!self)
        return;
    if (done.failed > 0)
        MessageBoxHelper::information(this, mTitle, tr("%n Exercise(s) could not be deleted.", nullptr, done.failed));
    if (self)
        refreshButtons();
}

void Bookshelf::deleteLessons()
{
    QStringList ids;
    QString title;
    // title keeps the last selected row's title; it is used only when exactly one row is selected.
    for (int row : mLessonTable->selectedRows()) {
        const Record record = mLessonTable->rowData(row);
        ids << record.value(QStringLiteral("Id"));
        title = lessonTitleOf(record);
    }
    if (ids.isEmpty() || !mStore)
        return;
    const QString question = ids.size() == 1 ? tr("Do you want to permanently delete the Lesson '%1'?").arg(title)
                                             : tr("Do you want to permanently delete the selected Lessons?");
    QPointer<Bookshelf> self(this);
    const int answer = MessageBoxHelper::question(this, mTitle, question, {tr("Yes"), tr("Cancel")});
    if (!self)
        return;
    if (answer != 0) {
        refreshButtons();
        return;
    }
    // Unlike exercises, lessons are removed in one store call, without a progress dialog or the
    // busy state, and the study list is left as it is.
    mStore->remove(QStringLiteral("Lesson"), ids);
    if (mHost)
        mHost->updateUploadCount();
    searchLessons(true);
}

// ---- Context menus --------------------------------------------------------------

void Bookshelf::runMenu(const QList<MenuItem>& items)
{
    // An item without a button is a separator. Each action is enabled as its button is, so the
    // menu follows the refreshButtons run just before it; the map leads from the chosen action to
    // its member slot. exec returns null when the menu is dismissed, which the map does not hold,
    // and runs a loop in which the tab may go, hence self.
    QMenu menu(this);
    QHash<QAction*, void (Bookshelf::*)()> handlers;
    for (const MenuItem& item : items) {
        if (!item.button) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(item.text);
        action->setEnabled(item.button->isEnabled());
        handlers.insert(action, item.slot);
    }
    QPointer<Bookshelf> self(this);
    QAction* chosen = menu.exec(QCursor::pos());
    if (self && handlers.contains(chosen))
        (this->*handlers.value(chosen))();
}

void Bookshelf::exerciseRightClicked()
{
    refreshButtons();
    // The empty entries are separators.
    runMenu({{tr("Play"), btnPlay, &Bookshelf::playSound},
             {tr("Stop"), btnStop, &Bookshelf::stopSound},
             {},
             {tr("Delete"), btnDelete, &Bookshelf::deleteObject},
             {},
             {tr("Add"), btnAdd, &Bookshelf::slotAdd},
             {tr("Add All"), btnAddAll, &Bookshelf::slotAddAll}});
}

void Bookshelf::lessonRightClicked()
{
    refreshButtons();
    runMenu({{tr("Delete"), btnDelete, &Bookshelf::deleteObject}, {}, {tr("Add"), btnAdd, &Bookshelf::slotAdd}});
}

// ---- Study list -------------------------------------------------------------------

void Bookshelf::rebuildStudyList()
{
    // Reloads the model and records in mShownIds the ids now shown, the reference for
    // studyTableMirrorsList.
    tblStudyList->clearSelection();
    mStudyModel->reload();
    mShownIds = mStudy ? mStudy->ids() : QStringList();
    tblStudyList->redrawTable();
    tblStudyList->clearSelection();
}

void Bookshelf::takeUpAppended()
{
    // Takes up the rows appended to the study resource since the last look and extends mShownIds
    // with their ids, from the first new row on: with 3 ids shown and 5 rows in the model, the ids
    // at rows 3 and 4 are added. Relies on entries only being appended at the end.
    mStudyModel->takeUpAppended();
    for (int row = int(mShownIds.size()); row < mStudyModel->rowCount(); ++row)
        mShownIds << mStudy->idAt(row);
}

// The table mirrors the list when the count and the id at each row agree; with no study resource
// it always counts as mirrored.
bool Bookshelf::studyTableMirrorsList() const
{
    if (!mStudy)
        return true;
    if (mStudy->count() != mShownIds.size())
        return false;
    for (int row = 0; row < mShownIds.size(); ++row) {
        if (mStudy->idAt(row) != mShownIds.at(row))
            return false;
    }
    return true;
}

// always forces the reload; either way a reload clears the resource's changed flag.
void Bookshelf::syncStudyList(bool always)
{
    if (!mStudy || (!always && studyTableMirrorsList()))
        return;
    rebuildStudyList();
    mStudy->setChanged(false);
}

// A row number from the view may belong to a list changed elsewhere. Then the id shown at that row
// is saved, the table reloaded, and the row accepted only if that same id is still there: if row 2
// showed id 17 and row 0 was removed meanwhile, 17 is now at row 1 and nothing is removed. A row
// past mShownIds gives an empty id, which never matches.
bool Bookshelf::studyRowStillShown(int row)
{
    if (!mStudy || studyTableMirrorsList())
        return row >= 0 && row < tblStudyList->numRows();
    const QString id = mShownIds.value(row);
    syncStudyList();
    return row >= 0 && row < mStudy->count() && !id.isEmpty() && mStudy->idAt(row) == id;
}

void Bookshelf::removeStudyRow(int row)
{
    if (mBusy || row < 0 || !studyRowStillShown(row))
        return;
    // The resource, the mirror and the model lose the same row together, so the mirror still
    // matches without a reload.
    if (mStudy)
        mStudy->removeAt(row);
    mShownIds.removeAt(row);
    mStudyModel->removeRows(row, 1);
    // The current cell moves to the row that took its place; after the last row there is none.
    if (row < tblStudyList->numRows())
        tblStudyList->setCurrentCell(row, ColTerm);
    refreshButtons();
}

void Bookshelf::removeExerciseFromStudyList()
{
    removeStudyRow(tblStudyList->currentRow());
}

void Bookshelf::clearStudylist()
{
    if (mBusy)
        return;
    tblStudyList->clearSelection();
    if (mStudy) {
        // The changed flag is cleared too, so the next refresh does not reload again.
        mStudy->clearList();
        mStudy->setChanged(false);
    }
    rebuildStudyList();
    tblStudyList->setShowGrid(true);
    // No current cell, so refreshButtons sees no study row.
    tblStudyList->setCurrentCell(-1, -1);
    tblStudyList->setUpdatesEnabled(true);
    tblStudyList->repaint();
    refreshButtons();
}

void Bookshelf::addExerciseToStudyList(int row)
{
    if (mBusy)
        return;
    const Record record = mExerciseTable->rowData(row);
    // An invalid row gives an empty record and adds nothing.
    if (record.isEmpty())
        return;
    // Synced first, so takeUpAppended extends a mirror that matches the list.
    syncStudyList();
    if (mStudy)
        mStudy->appendExercise(record);
    takeUpAppended();
}

// mStopWork is reset at both the start and the end, so a close request met by one piece of work
// never stops the next. Disabling splitterResults disables the tree and both result tables with
// it. When the work ends, the list is synced, the buttons set again and one deferred search run.
void Bookshelf::setBusy(bool busy)
{
    mBusy = busy;
    mStopWork = false;
    for (QWidget* widget : std::initializer_list<QWidget*>{splitterResults, tblStudyList, btnAdd, btnAddAll, btnDelete,
                                                           btnRemove, btnClearStudylist, btnStudyNow})
        widget->setEnabled(!busy);
    if (busy)
        return;
    // A download may have appended meanwhile.
    syncStudyList();
    tblStudyList->redrawTable();
    tblStudyList->clearSelection();
    refreshButtons();
    if (mSearchPending) {
        mSearchPending = false;
        searchLocal();
    }
}

// Calls add for indexes 0 to total-1 in slices on the window's thread. The first slice has a limit
// of 0 ms, so it adds exactly one entry; later ones add until kAddSliceMs have passed, at least
// one each. At 0.1 ms per entry, 1000 rows give one, then about 200 per slice. After each slice
// the list takes up the new rows and events run, so the dialog and window respond. Returns false
// when Abort is pressed, the form closes or the tab goes.
bool Bookshelf::addInSlices(int total, WorkProgress* progress, int offset, const std::function<void(int)>& add)
{
    QPointer<Bookshelf> self(this);
    QElapsedTimer slice;
    // The first entry alone: the list shows it and an Abort is seen at once.
    int sliceMs = 0;
    for (int i = 0; i < total;) {
        slice.start();
        // The do-while adds at least one entry per slice, even with a limit of 0.
        do
            add(i++);
        while (i < total && slice.elapsed() < sliceMs);
        sliceMs = kAddSliceMs;
        takeUpAppended();
        // Abort keeps what was added before it.
        if (!progress->step(offset + i) || !self)
            return false;
        // Lets the dialog and window handle input between slices; the tab may be deleted inside,
        // hence self.
        QCoreApplication::processEvents();
        if (!self || progress->wasCanceled() || mStopWork)
            return false;
    }
    return true;
}

void Bookshelf::addExerciseRows(const QList<int>& rows)
{
    if (mBusy || rows.isEmpty())
        return;
    QPointer<Bookshelf> self(this);
    // Synced before the busy state, so takeUpAppended starts from a matching mirror.
    syncStudyList();
    setBusy(true);
    tblStudyList->clearSelection();
    {
        // The result of addInSlices is not needed: setBusy(false) below ends the work whether it
        // finished or stopped. Searches are deferred while busy, so the row indexes stay valid
        // throughout.
        WorkProgress progress(this, mTitle, tr("Adding Exercises to Studylist..."), int(rows.size()), true);
        // The result table stays as it is meanwhile: its rows are read as they are added.
        addInSlices(int(rows.size()), &progress, 0, [this, &rows](int i) {
            const Record record = mExerciseTable->rowData(rows.at(i));
            if (!record.isEmpty() && mStudy)
                mStudy->appendExercise(record);
        });
    }
    if (self)
        setBusy(false);
}

QList<Bookshelf::LessonMembers> Bookshelf::lessonMembers(const Record& record)
{
    QList<LessonMembers> found;
    const QString id = record.value(QStringLiteral("Id"));
    // An empty or "0" id, or no store, gives no members.
    if (id.isEmpty() || id == QLatin1String("0") || !mStore)
        return found;
    // Two paths: with background jobs, the members come from a future while events keep running,
    // under the title lessonTitleOf finds; otherwise the lesson is searched by Id and the title
    // taken from its "Title" field. A lesson without members is dropped on both.
    if (IDbBackground* jobs = dbBackgroundOf(mStore)) {
        // A long lesson's members are read on a thread of the store's own.
        QPointer<Bookshelf> self(this);
        const QFuture<QStringList> members = jobs->lessonMembers(id);
        runEventsUntilDone(members);
        // Events ran while waiting, so the tab may be gone.
        if (self && members.resultCount() > 0 && !members.result().isEmpty())
            found << LessonMembers{lessonTitleOf(record), members.result()};
        return found;
    }
    for (const Record& lesson : mStore->search(QStringLiteral("Lesson"), {{QStringLiteral("Id"), id}})) {
        LessonMembers members;
        members.title = lesson.value(QStringLiteral("Title"));
        members.ids = LessonRecords::memberIds(lesson);
        if (!members.ids.isEmpty())
            found << members;
    }
    return found;
}

// Adds the lesson's exercises in parts of StoredExercises::PartSize ids, each tagged with the
// lesson's title in "FromLesson". Lesson ids [5, 7, 5] add exercise 5 twice, in that order. An id
// the store no longer has is skipped but still counted in done, so the progress reaches its total.
// Returns false only when the tab goes or mStopWork is set.
bool Bookshelf::addLessonMembers(const LessonMembers& lesson, WorkProgress* progress, int* done)
{
    QPointer<Bookshelf> self(this);
    tblStudyList->clearSelection();
    // A part of the lesson at a time: its stored exercises are read, then
    // added in the lesson's order, repeats included (the store answers in its
    // own order and once per id).
    for (qsizetype first = 0; first < lesson.ids.size(); first += StoredExercises::PartSize) {
        const QStringList ids = lesson.ids.mid(first, StoredExercises::PartSize);
        QHash<QString, Record> byId;
        StoredExercises::byId(mStore, ids, &byId);
        for (const QString& id : ids) {
            const auto found = byId.constFind(id);
            if (found == byId.cend() || !mStudy)
                continue;
            Record entry = found.value();
            entry.insert(QStringLiteral("FromLesson"), lesson.title);
            mStudy->appendExercise(entry);
        }
        // The table takes up each part at once, so the list grows while the lesson is added.
        takeUpAppended();
        *done += int(ids.size());
        // A lesson is added whole: only a form that went stops it.
        progress->step(*done);
        // The return of step is not looked at: Abort does not stop a lesson partway.
        if (!self)
            return false;
        QCoreApplication::processEvents();
        if (!self || mStopWork)
            return false;
    }
    return true;
}

void Bookshelf::addLessonToStudyList(int row)
{
    addLessonRows({row});
}

void Bookshelf::addLessonRows(const QList<int>& rows)
{
    if (mBusy)
        return;
    QPointer<Bookshelf> self(this);
    // Synced first, so the appended rows extend a mirror that matches.
    syncStudyList();
    // From the reading of the members on: the members may take a while.
    setBusy(true);
    QList<LessonMembers> members;
    int total = 0;
    // Reads every lesson's members before adding any, adding up their ids for the progress
    // maximum; a close request stops the reading.
    for (int row : rows) {
        const QList<LessonMembers> found = lessonMembers(mLessonTable->rowData(row));
        if (!self)
            return;
        if (mStopWork)
            break;
        for (const LessonMembers& lesson : found) {
            members << lesson;
            total += int(lesson.ids.size());
        }
    }
    if (!members.isEmpty() && !mStopWork) {
        // A lesson is added whole: Abort is looked at between lessons only.
        WorkProgress progress(this, mTitle, tr("Adding Lessons to Studylist..."), total, members.size() > 1);
        int done = 0;
        for (const LessonMembers& lesson : std::as_const(members)) {
            if (progress.wasCanceled() || !addLessonMembers(lesson, &progress, &done) || !self)
                break;
        }
    }
    if (self)
        setBusy(false);
}

void Bookshelf::addExercisesToStudyList(bool all)
{
    QList<int> rows;
    if (all) {
        // Every row of the exercise table, shown or not.
        const int count = tblExercise->verticalHeader()->count();
        rows.reserve(count);
        for (int row = 0; row < count; ++row)
            rows << row;
    } else {
        rows = mExerciseTable->selectedRows();
    }
    addExerciseRows(rows);
}

void Bookshelf::addLessonsToStudyList(bool all)
{
    QList<int> rows;
    if (all) {
        for (int row = 0; row < tblLesson->verticalHeader()->count(); ++row)
            rows << row;
    } else {
        rows = mLessonTable->selectedRows();
    }
    addLessonRows(rows);
}

void Bookshelf::slotAdd()
{
    if (exercisesShown())
        addExercisesToStudyList(false);
    else
        addLessonsToStudyList(false);
}

void Bookshelf::slotAddAll()
{
    // Add All exists for exercises only; refreshButtons hides the button for lessons.
    if (exercisesShown())
        addExercisesToStudyList(true);
}

void Bookshelf::exerciseClicked(const QModelIndex& index)
{
    // A click on column 0 (the plus icon) adds; in other columns only a double click adds, so each
    // gesture adds the row once.
    if (index.isValid() && index.column() == 0)
        addExerciseToStudyList(index.row());
    tblStudyList->clearSelection();
    refreshButtons();
}

void Bookshelf::exerciseDoubleClicked(const QModelIndex& index)
{
    if (index.isValid() && index.column() > 0)
        addExerciseToStudyList(index.row());
    refreshButtons();
}

void Bookshelf::lessonClicked(const QModelIndex& index)
{
    // Lessons follow the same rule: a click on the plus column or a double click elsewhere.
    if (index.isValid() && index.column() == 0) {
        addLessonToStudyList(index.row());
        tblStudyList->clearSelection();
    }
    refreshButtons();
}

void Bookshelf::lessonDoubleClicked(const QModelIndex& index)
{
    if (index.isValid() && index.column() > 0) {
        addLessonToStudyList(index.row());
        tblStudyList->clearSelection();
        refreshButtons();
    }
}

void Bookshelf::studylistClicked(int row, int, int button, const QPoint& pos)
{
    tblExercise->clearSelection();
    tblLesson->clearSelection();
    if (button == Qt::LeftButton) {
        // Nothing to act on when the list is empty.
        if (tblStudyList->numRows() == 0)
            return;
        // A left click from x = 1 to 14 in the row removes it; for example, x = 8 removes it,
        // while x = 20 only selects.
        if (pos.x() > 0 && pos.x() < kMinusZoneEnd)
            removeStudyRow(row);
        refreshButtons();
    } else if (button == Qt::RightButton) {
        refreshButtons();
        runMenu({{tr("Play"), btnPlay, &Bookshelf::playSound},
                 {tr("Stop"), btnStop, &Bookshelf::stopSound},
                 {},
                 {tr("Remove"), btnRemove, &Bookshelf::removeExerciseFromStudyList},
                 {},
                 {tr("Clear Studylist"), btnClearStudylist, &Bookshelf::clearStudylist}});
    }
}

void Bookshelf::studylistTableDoubleClick(int row, int, int, const QPoint& pos)
{
    // A double click in the minus zone (x below 16) plays nothing, so removing clicks never start
    // a sound.
    if (pos.x() < kMinusZoneEnd + 1 || row == -1 || !mAudio)
        return;
    // The row must still show the same entry after any reload.
    if (!studyRowStillShown(row))
        return;
    setSoundFromStudyRow(row);
    // When the plug-in still reports playing after stop, the new sound waits: checkPlayStatus
    // plays it once playback ends, or drops it after kSoundWaitMs.
    if (mAudio->isPlaying()) {
        stopSound();
        if (mAudio->isPlaying()) {
            // Play once the plug-in reports the end, within the bound.
            mPendingPlay = true;
            mPlayClock.start();
            mPlayTimer->start(kPlayPollMs);
            return;
        }
    }
    playSound();
}

void Bookshelf::setSoundFromStudyRow(int row)
{
    // Read from the hidden media columns of that row.
    mSoundDir = tblStudyList->text(row, ColMediaPath);
    mSoundFile = tblStudyList->text(row, ColMediaName);
}

// ---- Sound ------------------------------------------------------------------------

void Bookshelf::playSound()
{
    // No sound chosen or no such file: nothing plays and the buttons stay as they are.
    if (!mAudio || mSoundDir.isEmpty() || mSoundFile.isEmpty() || !mAudio->fileExists(mSoundDir, mSoundFile))
        return;
    // Play is off and Stop on until checkPlayStatus sees the sound end.
    btnPlay->setEnabled(false);
    btnStop->setEnabled(true);
    btnStop->setFocus();
    mPendingPlay = false;
    mAudio->play(mSoundDir, mSoundFile);
    // The plug-in may report the start later; checkPlayStatus waits for it.
    mPlayStarting = !mAudio->isPlaying();
    mPlayClock.start();
    mPlayTimer->start(kPlayPollMs);
}

// Each poll handles one of three cases: a replay waiting for the old sound to end, a start not yet
// reported, or a sound that plays. A replay starts as soon as the plug-in stops; a wait longer
// than kSoundWaitMs is given up. Once nothing plays, Stop is disabled, the timer stops and the
// buttons are set again. Example: playback reported at 120 ms clears mPlayStarting, then polling
// goes on until it ends.
void Bookshelf::checkPlayStatus()
{
    if (!mAudio) {
        mPlayTimer->stop();
        return;
    }
    const bool playing = mAudio->isPlaying();
    if (mPendingPlay) {
        if (!playing) {
            mPendingPlay = false;
            playSound();
            return;
        }
        if (mPlayClock.elapsed() < kSoundWaitMs)
            return;
        // Still playing after 2000 ms: the replay is dropped.
        mPendingPlay = false;
    } else if (mPlayStarting) {
        if (playing) {
            mPlayStarting = false;
            return;
        }
        if (mPlayClock.elapsed() < kSoundWaitMs)
            return;
        // The plug-in never started: give the buttons back.
        mPlayStarting = false;
    } else if (playing) {
        // Keeps polling while the sound plays.
        return;
    }
    btnStop->setEnabled(false);
    mPlayTimer->stop();
    refreshButtons();
}

void Bookshelf::stopSound()
{
    // Does nothing when no sound is starting, waiting or playing.
    if (!soundActive())
        return;
    // Cleared before refreshButtons so soundActive depends only on the plug-in.
    mPlayStarting = false;
    mPendingPlay = false;
    mAudio->stop();
    refreshButtons();
}
