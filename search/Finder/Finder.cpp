/*
 * The search tab of the program: it loads its managers as plugins, searches the network for
 * exercises or lessons by text and language, and shows the results in a table one page at a time.
 * Each fetched page is cached per kind, and up to four page buttons reach the pages of the last
 * query of that kind. Each download gets a bar in a scroll area, and the bars run one at a time:
 * mHead indexes the bar at the head of the queue, and a completion or failure advances it and
 * starts the next queued bar from the event loop. Several steps pump non-input events and then
 * check a QPointer, because the tab may be deleted meanwhile. Going offline idles the queued bars,
 * empties the shown results and disables searching.
 */
#include "Finder.h"

#include "ColumnFit.h"
#include "ContentGate.h"
#include "DownloadStore.h"
#include "HelpBrowser.h"
#include "IDbManager.h"
#include "ILogResource.h"
#include "IMainWindow.h"
#include "INetManager.h"
#include "IResource.h"
#include "IStudyResource.h"
#include "IUserResource.h"
#include "LanguageComboHelper.h"
#include "MessageBoxHelper.h"
#include "PluginFiles.h"
#include "PluginLocator.h"
#include "SearchLog.h"
#include "SearchRequest.h"
#include "SettingsKeys.h"
#include "TabIndex.h"
#include "ZoDbHelper.h"
#include "ZoDownload.h"
#include "ZoTableWidget.h"
#include "ZoTableWidgetItem.h"
#include "ZoUser.h"
#include "ZoUserFluency.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRect>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QSignalBlocker>
#include <QSplashScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

// Lets painting and timers run, for example to show a cleared table before a blocking request,
// while the learner's clicks and keys stay queued until later. Any caller must re-check its
// QPointer afterwards.
void processNonInputEvents()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

Finder::Finder()
{
    setObjectName(QStringLiteral("Finder"));
}

Finder::~Finder()
{
    // Runs the close steps when the tab is destroyed without being closed: the bars are abandoned
    // and the language is stored.
    if (mInitialized) {
        QCloseEvent event;
        closeEvent(&event);
    }
}

void Finder::init()
{
    // A second call does nothing. setupUi must run before anything here touches a widget, and
    // mInitialized is set only near the end, so the guarded methods do nothing before then.
    if (mInitialized)
        return;
    setupUi(this);
    fitSearchKindBox();
    // A new font reaches the choices only after the host's fontChanged().
    rbSearchExercises->installEventFilter(this);
    rbSearchLessons->installEventFilter(this);
    // The stored version text serves as the title of every message box and of the help browser.
    mTitle = QSettings().value(SettingsKeys::Version).toString();

    // Any of these may come back null. Each use below checks for it, except the mNet calls in
    // fetchPage, which is reached only after canSearch has found mNet.
    mNet = PluginLocator::load<INetManager>(PluginFiles::Courier);
    mDb = PluginLocator::load<IDbManager>(PluginFiles::Storekeeper);
    mUsers = PluginLocator::load<IUserResource>(PluginFiles::ZoUserResource);
    mLanguages = PluginLocator::load<IResource>(PluginFiles::ZoLanguageResource);
    mLog = PluginLocator::load<ILogResource>(PluginFiles::ZoLogResource);
    mStudy = PluginLocator::load<IStudyResource>(PluginFiles::ZoStudyResource);

    mHelper = std::make_unique<ZoDbHelper>();

    // The help images are set only when the Icons directory exists. The download icon is set
    // either way.
    if (QDir(QStringLiteral("Icons")).exists()) {
        btnHelp->setNormalImage(QPixmap(QStringLiteral("Icons/smlNormalHelp.png")));
        btnHelp->setHighlightedImage(QPixmap(QStringLiteral("Icons/smlHighlightedHelp.png")));
    }
    btnDownload->setIcon(QIcon(QStringLiteral("Icons/download.png")));

    // The combo, "Add Language..." with the wizard and the stored choice.
    mLanguageHelper = new LanguageComboHelper(cmbLanguagesNative, LanguageComboHelper::SelectLanguage, mMainWindow);
    mLanguageHelper->setWizardParent(this);
    mLanguageHelper->setSettingKey(SettingsKeys::SearchLanguage, true);
    connect(lEditSearch, &QLineEdit::returnPressed, this, &Finder::searchMonitor);
    connect(btnSearch, &QPushButton::clicked, this, &Finder::searchMonitor);
    connect(btnHelp, &QToolButton::clicked, this, &Finder::btnHelpClicked);
    connect(btnDownload, &QPushButton::clicked, this, &Finder::downloadContent);
    connect(btnClear, &QPushButton::clicked, this, &Finder::clearDownloadedContent);
    connect(btnStudy, &QPushButton::clicked, this, &Finder::goToStudyTab);
    // The string-based connect needs mMainWindow to be a QObject. setMainWindow must run before
    // init, or font changes never reach redrawView.
    if (mMainWindow)
        connect(mMainWindow, SIGNAL(fontChanged()), this, SLOT(redrawView()));
    connect(tbl, &ZoTableWidget::signalClick, this, &Finder::mouseClickEvent);
    connect(tbl, &ZoTableWidget::zoItemDoubleClicked, this, &Finder::downloadContent);
    connect(btnPage1, &QPushButton::clicked, this, &Finder::goToPage1);
    connect(btnPage2, &QPushButton::clicked, this, &Finder::goToPage2);
    connect(btnPage3, &QPushButton::clicked, this, &Finder::goToPage3);
    connect(btnPage4, &QPushButton::clicked, this, &Finder::goToPage4);
    connect(splitterDownload, &QSplitter::splitterMoved, this, &Finder::splitterModedProcess);

    // The starting widths of the download list and the results.
    splitterDownload->setSizes({250, 550});
    // These buttons wait for a clicked row, an idle bar and a completed download, respectively.
    btnDownload->setEnabled(false);
    btnClear->setEnabled(false);
    btnStudy->setEnabled(false);

    // The download list: a scroll area whose frame holds one bar per job.
    auto* fieldLayout = new QVBoxLayout(frmDownloadField);
    fieldLayout->setObjectName(QStringLiteral("vboxLayoutGroupField"));
    fieldLayout->setSpacing(0);
    fieldLayout->setContentsMargins(0, 0, 0, 0);
    mScrollArea = new QScrollArea(frmDownloadField);
    mScrollArea->setFrameShape(QFrame::StyledPanel);
    mScrollArea->setFrameShadow(QFrame::Sunken);
    mScrollArea->setBackgroundRole(QPalette::Base);
    mDownloadFrame = new QFrame();
    mDownloadFrame->setObjectName(QStringLiteral("frmDownloadObject"));
    mDownloadFrame->setFrameShape(QFrame::NoFrame);
    mDownloadFrame->setBackgroundRole(QPalette::Window);
    mDownloadFrame->setAutoFillBackground(true);
    mDownloadLayout = new QVBoxLayout(mDownloadFrame);
    mDownloadLayout->setObjectName(QStringLiteral("vboxLayoutFrame"));
    mDownloadLayout->setSpacing(0);
    mDownloadLayout->setContentsMargins(0, 0, 0, 0);
    mDownloadLayout->setAlignment(Qt::AlignTop);
    mScrollArea->setWidget(mDownloadFrame);
    fieldLayout->addWidget(mScrollArea);

    hidePageButtons();
    tbl->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tbl->horizontalHeader()->setSortIndicatorShown(true);
    tbl->verticalHeader()->hide();
    tbl->setShowGrid(true);
    ColumnFit::of(tbl);

    // There are 20 rows per page and four page buttons, so at most 80 results of one query can be
    // reached.
    mPageSize = 20;
    mRowCount = 0;
    mRowKind = Exercises;
    mInitialized = true;
    setTableHeaders(Exercises);
    redrawView();
}

int Finder::customRefresh()
{
    // A login made offline turns the tab offline each time it is shown. The result is always 1.
    if (mNet && mNet->isOfflineLogin() != 0)
        moveToOfflineMode();
    if (lEditSearch)
        lEditSearch->setFocus();
    return 1;
}

QString Finder::userName() const
{
    ZoUser* user = mUsers ? mUsers->currentUser() : nullptr;
    return user ? user->username() : QString();
}

QString Finder::languageKey() const
{
    return SettingsKeys::userKey(userName(), SettingsKeys::SearchLanguage);
}

void Finder::storeLanguage()
{
    // Nothing is stored without a signed-in learner, a language resource or a chosen language. The
    // key includes the learner's name, so each learner keeps a language of their own.
    if (userName().isEmpty() || !mLanguages || !mLanguageHelper->hasLanguage())
        return;
    QSettings().setValue(languageKey(), mLanguages->idOf(mLanguageHelper->language()));
}

int Finder::updateViewLists()
{
    if (!mInitialized)
        return 0;
    // Gives 1 only when the helper could fill the combo again.
    return mLanguageHelper->fill(true) ? 1 : 0;
}

void Finder::retranslateView()
{
    if (!mInitialized)
        return;
    // The Designer texts; page buttons and the combo keep their state.
    const QString search = lEditSearch->text();
    retranslateUi(this);
    fitSearchKindBox();
    lEditSearch->setText(search);
    for (ZoDownload* bar : std::as_const(mDownloads))
        bar->retranslate();
    tbl->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tbl->horizontalHeader()->setSortIndicatorShown(true);
    tbl->verticalHeader()->hide();
    tbl->setShowGrid(true);
    // The headers follow the kind of the rows shown.
    const int kind = mRowCount > 0 ? mRowKind : mKindShown;
    // When rows are shown and the column count matches their kind (6 for lessons, 5 for
    // exercises), only the labels are replaced. setTableHeaders would set the column count to 0
    // first and drop the rows' cells.
    if (mRowCount > 0 && tbl->columnCount() == (kind == Lessons ? 6 : 5)) {
        const QStringList labels = kind == Lessons
                                       ? QStringList{QStringLiteral("pmid"), tr("Title"),     tr("Description"),
                                                     tr("Learner Level"),    tr("Exercises"), tr("Username")}
                                       : QStringList{QStringLiteral("pmid"), tr("Study Term"), tr("Country"),
                                                     tr("Locality"), tr("Voice")};
        tbl->setHorizontalHeaderLabels(labels);
    } else {
        setTableHeaders(kind);
    }
}

int Finder::customLeave()
{
    return 1;
}

void Finder::closeEvent(QCloseEvent* event)
{
    // The tab's own signals stay blocked after this. Bars are removed from the end, so the indices
    // still to come stay valid.
    blockSignals(true);
    // A running poll sees its bar abandoned and returns; the bars go later.
    for (int i = int(mDownloads.size()) - 1; i >= 0; --i)
        removeBar(i);
    // No bars remain, so the queue starts again at index 0.
    mHead = 0;
    if (mInitialized)
        storeLanguage();
    event->accept();
}

QString Finder::title()
{
    return tr("Search");
}

QString Finder::translationFileName(QString language)
{
    return QStringLiteral("search-") + language;
}

QWidget* Finder::widget()
{
    return this;
}

int Finder::tabIndex()
{
    return TabIndex::Search;
}

void Finder::setMainWindow(IMainWindow* mainWindow)
{
    mMainWindow = mainWindow;
}

void Finder::clearResults()
{
    mExercises.clear();
    mLessons.clear();
    for (int i = 0; i < PageCount; ++i) {
        mExercisePages[i].clear();
        mLessonPages[i].clear();
    }
    // A default Query is not valid, so showPage then falls back to the widgets' query.
    mLastQuery[Exercises] = Query();
    mLastQuery[Lessons] = Query();
}

void Finder::refreshData()
{
    if (!mInitialized)
        return;
    // Nobody signed in counts as a learner of its own.
    const QString name = userName();
    // An empty name, when nobody is signed in, is compared like any other name.
    if (name != mShownUser) {
        // Another learner: nothing of the last one's searches stays.
        mShownUser = name;
        clearResults();
        clearTable();
        hidePageButtons();
        lEditSearch->clear();
        mCurrentPage = 1;
        btnDownload->setEnabled(false);
        // The stored language when this learner speaks it, else "Select Language".
        {
            // The reset happens with the combo's signals blocked, so the helper does not react to
            // the index change; fill(true) then picks the learner's language.
            const QSignalBlocker blocker(cmbLanguagesNative);
            cmbLanguagesNative->setCurrentIndex(0);
        }
        mLanguageHelper->fill(true);
    }
}

int Finder::redrawView()
{
    if (!mInitialized)
        return 1;
    // The label and the Study button are bold in the host's font; they are left alone when the
    // host has no font.
    if (mMainWindow && mMainWindow->mFont) {
        QFont bold(*mMainWindow->mFont);
        bold.setWeight(QFont::Bold);
        lblSearch->setFont(bold);
        btnStudy->setFont(bold);
    }
    fitSearchKindBox();
    fitResultsHeight();
    // showPage rebuilds the table from the cached page of the chosen kind, and searches again only
    // when that page is not cached.
    if (resultCount(mKindShown) > 0)
        showPage(mCurrentPage);
    return 1;
}

void Finder::fitResultsHeight()
{
    // Rows as high as the window's row height, or as a line of text needs;
    // room for a sideways scroll bar too, which a narrow tab brings.
    const int row = qMax(tbl->verticalHeader()->defaultSectionSize(), tbl->fontMetrics().height() + 2);
    const int header = tbl->horizontalHeader()->sizeHint().height();
    tbl->setMinimumHeight(header + 3 * row + 2 * tbl->frameWidth() + tbl->horizontalScrollBar()->sizeHint().height());
}

void Finder::fitSearchKindBox()
{
    // At least 195 wide, wider as its two choices need in the current font.
    groupBox->setMinimumWidth(0);
    // Example: choices needing 170 in a small font still give 195, and choices needing 230 in a
    // large one give 230.
    groupBox->setMinimumWidth(qMax(195, groupBox->minimumSizeHint().width()));
}

bool Finder::eventFilter(QObject* watched, QEvent* event)
{
    // Fitted once the choice has taken its new font in (after this filter).
    if ((watched == rbSearchExercises || watched == rbSearchLessons) && event->type() == QEvent::FontChange)
        QMetaObject::invokeMethod(this, &Finder::fitSearchKindBox, Qt::QueuedConnection);
    // The event is never consumed here.
    return QWidget::eventFilter(watched, event);
}

int Finder::resultCount(int kind) const
{
    return kind == Lessons ? mLessons.size() : mExercises.size();
}

void Finder::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!mInitialized)
        return;
    // 22 pixels are left for a visible vertical scroll bar, 4 otherwise. The last bar is then kept
    // in view.
    fitDownloadFrame(mScrollArea->verticalScrollBar()->isVisible() ? -22 : -4);
    if (mDownloadLayout->count() > 0) {
        if (QWidget* last = mDownloadLayout->itemAt(mDownloadLayout->count() - 1)->widget())
            mScrollArea->ensureWidgetVisible(last, 10, 10);
    }
    event->accept();
}

void Finder::splitterModedProcess(int, int)
{
    if (!mInitialized)
        return;
    // During a drag the need for a bar is judged from the heights. Example: bars wanting 300 in a
    // viewport of 250 leave the 22 pixels.
    const bool needsBar = mDownloadFrame->sizeHint().height() > mScrollArea->viewport()->height();
    fitDownloadFrame(needsBar ? -22 : -4);
}

// The download frame as wide as the scroll area's contents and as high as its bars.
void Finder::fitDownloadFrame(int widthAdjust)
{
    // Example: a scroll area 300 wide with a frame of 1 and an adjustment of -4 gives 300-2-4 =
    // 294; qMax keeps the width from going negative.
    const int width = qMax(0, mScrollArea->width() - 2 * mScrollArea->frameWidth() + widthAdjust);
    mDownloadFrame->resize(width, mDownloadFrame->sizeHint().height());
}

void Finder::btnHelpClicked()
{
    // Any earlier browser is deleted first, so at most one is open. The page is looked for under
    // "." and "Docs/html".
    delete mHelpBrowser;
    mHelpBrowser = new HelpBrowser(this, mTitle, {QStringLiteral("."), QStringLiteral("Docs/html")},
                                   QStringLiteral("searchtab.html"));
    mHelpBrowser->show();
}

void Finder::goToStudyTab()
{
    if (mMainWindow)
        mMainWindow->refreshTabForms(TabIndex::Study);
}

void Finder::removeBar(int index)
{
    ZoDownload* bar = mDownloads.takeAt(index);
    // The bar's job is stopped before the bar leaves the layout. Deletion is deferred to the event
    // loop, so callers up the stack can still use the pointer.
    bar->abandon();
    bar->hide();
    if (mDownloadLayout)
        mDownloadLayout->removeWidget(bar);
    bar->deleteLater();
}

void Finder::clearDownloadedContent()
{
    for (int i = int(mDownloads.size()) - 1; i >= 0; --i) {
        // Only idle bars go. Queued and active bars stay.
        if (mDownloads.at(i)->state() != ZoDownload::Idle)
            continue;
        removeBar(i);
        // mHead keeps pointing at the same bar. Example: bars [idle, idle, active] with mHead 2
        // end as [active] with mHead 0.
        if (i < mHead)
            --mHead;
    }
    fitDownloadFrame(-4);
    btnClear->setEnabled(false);
}

void Finder::enableClearDownloadedBtn()
{
    btnClear->setEnabled(true);
}

void Finder::addDownloadBar(ZoDownload* download)
{
    download->setBackgroundRole(QPalette::Button);
    download->setAutoFillBackground(true);
    mDownloads.append(download);
    connect(download, &ZoDownload::downloadComplete, this, &Finder::downloadCompleteProcess);
    connect(download, &ZoDownload::signalMoveNextToHeadOfQueue, this, &Finder::moveNextDownloadToHeadOfQueue);
    connect(download, &ZoDownload::signalMoveToOfflineMode, this, &Finder::moveToOfflineMode);
    connect(download, &ZoDownload::enableClearDownloadedButton, this, &Finder::enableClearDownloadedBtn);
    // With updates off, the area repaints once, after the bar is placed, fitted and scrolled into
    // view.
    mScrollArea->setUpdatesEnabled(false);
    mDownloadLayout->addWidget(download);
    download->show();
    fitDownloadFrame(-4);
    mScrollArea->ensureWidgetVisible(download, 10, 10);
    mScrollArea->setUpdatesEnabled(true);
}

void Finder::downloadCompleteProcess(ZoDownload* download)
{
    // A cancelled download lists nothing, yet it still marks the study list changed and advances
    // the queue.
    if (mStudy && !download->isCancelled()) {
        QList<QHash<QString, QString>> exercises;
        if (download->type() == QLatin1String("Exercise")) {
            exercises << download->exercise().toHash();
        } else {
            const ZoLesson& lesson = download->lesson();
            qCDebug(lcSearch) << "lesson downloaded with" << lesson.exerciseCount() << "exercises";
            // Each member's persistent id is turned into a local id, and the stored exercise is
            // read back. A member without a local id, or one the store cannot return, is skipped.
            // The unique_ptr owns what getExercise returns.
            for (int n = 1; n <= lesson.exerciseCount(); ++n) {
                const int localId = mHelper->localIdOf(lesson.persistentExerciseId(n - 1));
                std::unique_ptr<ZoExercise> exercise(
                    localId > 0 && mDb ? mDb->getExercise(QStringLiteral("Exercise"), QString::number(localId))
                                       : nullptr);
                if (exercise)
                    exercises << exercise->toHash();
            }
        }
        // A download puts each exercise on the study list once: one listed
        // already, by an earlier download or by a lesson, is not added again.
        QSet<QString> unlisted;
        for (const auto& exercise : std::as_const(exercises))
            unlisted.insert(exercise.value(QStringLiteral("Id")));
        for (int row = 0; row < mStudy->count() && !unlisted.isEmpty(); ++row)
            unlisted.remove(mStudy->idAt(row));
        for (const auto& exercise : std::as_const(exercises)) {
            // remove() succeeds only the first time, so an id found twice in one download is also
            // appended once. Example: ids 5, 7, 5 with 7 already listed append 5 a single time.
            if (unlisted.remove(exercise.value(QStringLiteral("Id"))))
                mStudy->appendExercise(exercise);
        }
    }
    if (mStudy)
        mStudy->setChanged(true);
    // The completed bar is the head. Moving past it and scheduling runHead starts the next queued
    // bar.
    ++mHead;
    download->setState(ZoDownload::Idle);
    btnStudy->setEnabled(true);
    btnClear->setEnabled(true);
    scheduleHead();
}

void Finder::moveNextDownloadToHeadOfQueue()
{
    // A failure met while the queue advances is handled there.
    if (mAdvancing)
        return;
    // The head bar, when there is one, is idled before the head moves past it. runHead itself
    // marks and passes over bars without this signal, so its own failures are not counted twice.
    if (mHead < mDownloads.size())
        mDownloads.at(mHead)->setState(ZoDownload::Idle);
    ++mHead;
    scheduleHead();
}

void Finder::scheduleHead()
{
    // With a zero timer, runHead runs from the event loop after the emitting bar has returned.
    QTimer::singleShot(0, this, &Finder::runHead);
}

// The job at the head starts when it is queued; one cancelled while queued,
// or idled when the program went offline, is passed over.
void Finder::runHead()
{
    mAdvancing = true;
    // The loop stops at an active bar, since it is already running, and starts the first queued
    // one. Any other bar gets the network error text and stays idle. Example: a head of 2 at an
    // idle bar and a queued bar at 3 gives mHead 3, and bar 3 starts.
    while (mHead >= 0 && mHead < mDownloads.size()) {
        ZoDownload* bar = mDownloads.at(mHead);
        if (bar->state() == ZoDownload::Active)
            break;
        if (bar->state() == ZoDownload::Queued) {
            // The flag is cleared before start(), so a failure signalled from within start()
            // advances the queue normally.
            mAdvancing = false;
            bar->moveToHeadOfQueue();
            qCDebug(lcSearch) << "starting the next download of the queue";
            bar->start();
            return;
        }
        bar->setError(tr("Network Error."));
        bar->setState(ZoDownload::Idle);
        ++mHead;
    }
    mAdvancing = false;
}

void Finder::information(const QString& text)
{
    MessageBoxHelper::information(this, mTitle, text);
}

int Finder::chosenKind() const
{
    return rbSearchLessons->isChecked() ? Lessons : Exercises;
}

Finder::Query Finder::queryFromWidgets() const
{
    Query query;
    // valid marks a query taken from the widgets. A default Query is not valid.
    query.valid = true;
    query.text = lEditSearch->text();
    query.languageName = mLanguageHelper->language();
    return query;
}

void Finder::hidePageButtons()
{
    label->hide();
    btnPage1->hide();
    btnPage2->hide();
    btnPage3->hide();
    btnPage4->hide();
}

void Finder::markCurrentPage()
{
    QPushButton* buttons[PageCount] = {btnPage1, btnPage2, btnPage3, btnPage4};
    // The current page's button is shown flat. The others are raised.
    for (int i = 0; i < PageCount; ++i)
        buttons[i]->setFlat(i + 1 == mCurrentPage);
}

void Finder::searchMonitor()
{
    if (!mInitialized)
        return;
    QPointer<Finder> self(this);
    QElapsedTimer timer;
    timer.start();
    mCurrentPage = 1;
    const int kind = chosenKind();
    // Only the chosen kind's cache is emptied; the other kind's pages stay for its own last query.
    for (int i = 0; i < PageCount; ++i) {
        if (kind == Lessons)
            mLessonPages[i].clear();
        else
            mExercisePages[i].clear();
    }
    search(queryFromWidgets());
    // The search may have deleted the tab while it pumped events or showed dialogs.
    if (!self)
        return;
    refreshTableData();
    if (mLog) {
        // The log line records the kind, the time in milliseconds and the row count after the
        // table was filled.
        mLog->writeLine(QStringLiteral("Network Search (%1): In [%2] ms, [%3] results found, on: ")
                            .arg(kind == Exercises ? QStringLiteral("exerciseQuery") : QStringLiteral("lessonQuery"))
                            .arg(timer.elapsed())
                            .arg(tbl->rowCount())
                        + QDateTime::currentDateTime().toString(Qt::TextDate));
    }
}

void Finder::search(const Query& query)
{
    // The buttons are hidden first, so a refused query leaves none showing.
    hidePageButtons();
    const int kind = chosenKind();
    if (!canSearch() || !acceptsQuery(kind, query))
        return;
    clearTable();
    QPointer<Finder> self(this);
    // The cleared table is painted before the blocking request.
    processNonInputEvents();
    if (!self)
        return;
    // Written only on success; a failed search has no total.
    int status = 0;
    int total = 0;
    fetchPage(kind, query, &status, &total);
    // When total stays 0, no page button is shown.
    showPageButtons(total);
    reportStatus(status);
    // The status report can open dialogs or take the program offline, which may delete the tab.
    if (self)
        markCurrentPage();
}

// The network manager is there, online and its search service started;
// otherwise the tab goes offline or says why.
bool Finder::canSearch()
{
    if (!mNet) {
        // Without a network manager the tab can only go offline.
        goOffline();
        return false;
    }
    // A nonzero value means the login was offline. The learner is told instead of the tab going
    // offline.
    if (mNet->isOfflineLogin() != 0) {
        information(tr("Please login online to enable search, upload and download."));
        return false;
    }
    if (!mNet->isQueryServiceStarted()) {
        goOffline();
        return false;
    }
    return true;
}

bool Finder::acceptsQuery(int kind, const Query& query)
{
    // The switch has no default, so any other outcome counts as accepted.
    switch (SearchRequest::refusalOf(kind, query.text, query.languageName)) {
    case SearchRequest::NoTerms:
        information(tr("There were no search terms entered."));
        return false;
    case SearchRequest::NoLanguage:
        information(tr("No language selected."));
        return false;
    case SearchRequest::Accepted:
        break;
    }
    return true;
}

// Asks for the current page behind a splash screen and keeps its results.
void Finder::fetchPage(int kind, const Query& query, int* status, int* total)
{
    // The criteria carry the query text, the language's id, the page size and the current page.
    const QHash<QString, QString> criteria = SearchRequest::criteria(kind, query.text,
                                                                     mHelper->languageId(query.languageName), mPageSize,
                                                                     mCurrentPage);
    // The picture's words are drawn here, in the interface language.
    QPixmap picture(QStringLiteral("Icons/pleaseWait.png"));
    // When the picture is missing, the splash shows only its message.
    if (!picture.isNull()) {
        QPainter painter(&picture);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(22);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(0x1f, 0x5f, 0x8b));
        painter.drawText(QRect(100, 40, picture.width() - 108, 40), Qt::AlignLeft | Qt::AlignVCenter,
                         tr("Please wait..."));
    }
    auto splash = std::make_unique<QSplashScreen>(picture, Qt::WindowStaysOnTopHint);
    splash->setEnabled(false);
    splash->show();
    splash->showMessage(tr("Searching the Vireda Network..."), Qt::AlignHCenter | Qt::AlignBottom, Qt::black);
    // The kind and query are recorded before the request, so the page buttons can repeat this
    // query later.
    mKindShown = kind;
    mLastQuery[kind] = query;
    // Only pages 1 to 4 are cached, and only when the status is nonzero. The results replace the
    // shown ones whatever the status.
    const bool keep = mCurrentPage >= 1 && mCurrentPage <= PageCount;
    if (kind == Exercises) {
        mExercises = mNet->queryExercises(criteria, status, total);
        if (*status != 0 && keep)
            mExercisePages[mCurrentPage - 1] = mExercises;
    } else {
        mLessons = mNet->queryLessons(criteria, status, total);
        if (*status != 0 && keep)
            mLessonPages[mCurrentPage - 1] = mLessons;
    }
    // The splash also goes when the unique_ptr leaves scope.
    splash->close();
    qCDebug(lcSearch) << "search of kind" << kind << "page" << mCurrentPage << "status" << *status << "total" << *total;
}

void Finder::showPageButtons(int total)
{
    QPushButton* buttons[PageCount] = {btnPage1, btnPage2, btnPage3, btnPage4};
    // Only shows buttons. Hiding them is left to hidePageButtons.
    const int shown = SearchRequest::pageButtons(total, mPageSize, PageCount);
    if (shown > 0)
        label->show();
    for (int i = 0; i < shown; ++i)
        buttons[i]->show();
}

void Finder::reportStatus(int status)
{
    switch (SearchRequest::outcomeOf(status)) {
    case SearchRequest::Offline:
        goOffline();
        break;
    case SearchRequest::NoResults:
        information(tr("Search found no results."));
        break;
    case SearchRequest::PastLimit:
        MessageBoxHelper::warning(
            this, mTitle,
            tr("The reply to this search was refused because it is larger than the program accepts: more than %1 "
               "results, a lesson of more than %2 exercises, or more than %3 MB.\n"
               "Nothing of it is shown. Please search with other words.")
                .arg(ContentGate::MaxResultRows)
                .arg(ContentGate::MaxLessonMembers)
                .arg(ContentGate::MaxReplyBytes >> 20));
        break;
    case SearchRequest::ServiceDown:
        MessageBoxHelper::warning(this, mTitle,
                                  tr("The Vireda search service is not working right now.\n"
                                     "Please check your Internet connection and try again in a few minutes."));
        break;
    case SearchRequest::Shown:
        break;
    }
}

// The main window and then the tab go offline.
void Finder::goOffline()
{
    // The main window goes offline first and may delete this tab meanwhile.
    QPointer<Finder> self(this);
    if (mMainWindow)
        mMainWindow->moveToOfflineMode();
    if (self)
        moveToOfflineMode();
}

void Finder::goToPage1()
{
    showPage(1);
}

void Finder::goToPage2()
{
    showPage(2);
}

void Finder::goToPage3()
{
    showPage(3);
}

void Finder::goToPage4()
{
    showPage(4);
}

void Finder::showPage(int page)
{
    // Page numbers outside 1 to 4 are ignored.
    if (!mInitialized || page < 1 || page > PageCount)
        return;
    mCurrentPage = page;
    // The page belongs to the kind chosen now, which may differ from the kind that was shown.
    const int kind = chosenKind();
    mKindShown = kind;
    bool cached = false;
    if (kind == Lessons) {
        mLessons.clear();
        // An empty cached page counts as not cached and is searched again.
        cached = !mLessonPages[page - 1].isEmpty();
        if (cached)
            mLessons = mLessonPages[page - 1];
    } else {
        mExercises.clear();
        cached = !mExercisePages[page - 1].isEmpty();
        if (cached)
            mExercises = mExercisePages[page - 1];
    }
    QPointer<Finder> self(this);
    if (!cached) {
        // A page belongs to the last search of its kind, whatever the widgets show now.
        search(mLastQuery[kind].valid ? mLastQuery[kind] : queryFromWidgets());
        if (!self)
            return;
    }
    markCurrentPage();
    clearTable();
    processNonInputEvents();
    if (!self)
        return;
    refreshTableData();
}

void Finder::setTableHeaders(int kind)
{
    tbl->setUpdatesEnabled(true);
    // Dropping every column also drops every item before the new headers are set.
    tbl->setColumnCount(0);
    QHeaderView* header = tbl->horizontalHeader();
    if (kind == Lessons) {
        tbl->setColumnCount(6);
        tbl->setHorizontalHeaderLabels({QStringLiteral("pmid"), tr("Title"), tr("Description"), tr("Learner Level"),
                                        tr("Exercises"), tr("Username")});
        for (int i = 0; i < 6; ++i)
            header->setSectionResizeMode(i, i == 1 || i == 2 ? QHeaderView::Stretch : QHeaderView::Interactive);
    } else {
        tbl->setColumnCount(5);
        tbl->setHorizontalHeaderLabels(
            {QStringLiteral("pmid"), tr("Study Term"), tr("Country"), tr("Locality"), tr("Voice")});
        for (int i = 0; i < 5; ++i)
            header->setSectionResizeMode(i, i == 1 ? QHeaderView::Stretch : QHeaderView::Interactive);
    }
    // Column 0 holds the persistent id, which is hidden but read by downloadContent.
    tbl->hideColumn(0);
    if (mMainWindow)
        tbl->verticalHeader()->setDefaultSectionSize(mMainWindow->mRowHeight);
    fitResultsHeight();
    tbl->repaint();
    // This can run other events; the callers re-check their QPointer.
    processNonInputEvents();
}

void Finder::clearTable()
{
    // The sort state is kept as it was. Setting the indicator to -1 removes it, so an earlier sort
    // is not applied to the next rows.
    const bool sorting = tbl->isSortingEnabled();
    tbl->setSortingEnabled(false);
    tbl->clearContents();
    tbl->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    tbl->setRowCount(0);
    mRowCount = 0;
    tbl->setSortingEnabled(sorting);
    tbl->repaint();
}

void Finder::refreshTableData()
{
    QPointer<Finder> self(this);
    const int kind = mKindShown;
    setTableHeaders(kind);
    if (!self)
        return;
    tbl->setUpdatesEnabled(false);
    // Rows are filled unsorted so that each row's cells stay together.
    tbl->setSortingEnabled(false);
    // The rows come from the list of the kind last searched or shown, not from the radio buttons.
    const int rows = resultCount(kind);
    tbl->setRowCount(rows);
    auto put = [this](int row, int column, const QString& text) {
        auto* item = new ZoTableWidgetItem(text);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        tbl->setItem(row, column, item);
    };
    if (kind == Exercises) {
        for (int row = 0; row < rows; ++row) {
            const ZoExercise& exercise = mExercises.at(row);
            put(row, 0, exercise.pId());
            put(row, 1, exercise.term());
            put(row, 2, exercise.country());
            put(row, 3, exercise.locality());
            put(row, 4, exercise.voice());
        }
    } else {
        for (int row = 0; row < rows; ++row) {
            const ZoLesson& lesson = mLessons.at(row);
            put(row, 0, lesson.pId());
            put(row, 1, lesson.title());
            put(row, 2, lesson.description());
            put(row, 3, mHelper->learnerLevelName(lesson.learnerLevel()));
            // This column holds DownloadStore's count of the lesson's members.
            put(row, 4, QString::number(DownloadStore::memberCount(lesson)));
            put(row, 5, lesson.username());
        }
    }
    tbl->setSortingEnabled(true);
    mRowCount = rows;
    mRowKind = kind;
    // Download stays off until a row is clicked again.
    btnDownload->setEnabled(false);
    tbl->setUpdatesEnabled(true);
    tbl->repaint();

    // SearchRequest decides from the page, the row count, the page size and the page count whether
    // results were cut off.
    if (SearchRequest::isCutOff(mCurrentPage, rows, mPageSize, PageCount))
        information(tr("Not all results are shown. Please narrow your search to see more results."));
}

void Finder::mouseClickEvent(QMouseEvent* event)
{
    if (!event)
        return;
    // A click on any cell enables Download.
    if (tbl->itemAt(event->position().toPoint()))
        btnDownload->setEnabled(true);
    if (event->button() == Qt::RightButton && tbl->currentRow() >= 0) {
        QPointer<Finder> self(this);
        auto* menu = new QMenu(this);
        QAction* download = menu->addAction(tr("Download"));
        connect(download, &QAction::triggered, this, &Finder::downloadContent);
        // exec() blocks until the menu closes. The menu is a child of the tab, so if the tab went
        // meanwhile, the menu went with it.
        menu->exec(QCursor::pos());
        if (self)
            menu->deleteLater();
    }
}

void Finder::downloadContent()
{
    if (!mInitialized || tbl->currentRow() < 0 || !tbl->item(tbl->currentRow(), 0))
        return;
    // The persistent id comes from hidden column 0 of the current row.
    const QString pid = tbl->item(tbl->currentRow(), 0)->text();
    if (pid.isEmpty())
        return;
    ZoDownload* download = nullptr;
    // The lookup uses the kind of the rows in the table, not the radio buttons.
    if (mRowKind == Lessons) {
        for (const ZoLesson& lesson : std::as_const(mLessons)) {
            if (lesson.pId() == pid) {
                download = new ZoDownload(lesson);
                break;
            }
        }
    } else {
        for (const ZoExercise& exercise : std::as_const(mExercises)) {
            if (exercise.pId() == pid) {
                download = new ZoDownload(exercise);
                break;
            }
        }
    }
    // The table and the results disagree: nothing to download.
    if (!download)
        return;
    addDownloadBar(download);
    download->setMainWindow(mMainWindow);
    // The new bar starts at once only when it sits at the head index. Example: after two completed
    // bars mHead is 2, and a third bar makes the size 3, so it starts. Any other new bar waits in
    // the queue.
    if (mDownloads.size() == mHead + 1)
        download->start();
    else
        download->queue();
}

void Finder::moveToOfflineMode()
{
    if (!mInitialized)
        return;
    // Only the bars after the head are idled. The head bar's own job ends by itself.
    for (int i = mHead + 1; i < mDownloads.size(); ++i)
        mDownloads.at(i)->setState(ZoDownload::Idle);
    if (mKindShown == Lessons)
        mLessons.clear();
    else
        mExercises.clear();
    // The table is rebuilt empty, and searching stays disabled.
    refreshTableData();
    btnSearch->setEnabled(false);
    btnDownload->setEnabled(false);
    lEditSearch->clear();
    hidePageButtons();
}
