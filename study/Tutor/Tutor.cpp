/*
 * Runs the study tab: it shows the entries of a study list, plays each entry's model sound,
 * records the learner's own take into one fixed recording file, and plays the two back alone, one
 * after the other or in a loop. The sound plug-in's state is read by polling timers, and each
 * timer tick sets the buttons to match what is playing or recording. init loads the plug-ins and
 * builds the view, and most entry points do nothing until it has run. The list can also be edited
 * from a context menu, and its stored exercises can be saved as a new lesson.
 * mModelDir/mModelFile, mShownId and the two compare flags are the state the display, sound and
 * editing paths share.
 */
#include "Tutor.h"

#include "BackgroundWait.h"
#include "ContentGate.h"
#include "CreateNew.h"
#include "ExerciseDeletion.h"
#include "HelpBrowser.h"
#include "IAudio.h"
#include "IDbManager.h"
#include "IMainWindow.h"
#include "IStudyResource.h"
#include "IUserResource.h"
#include "LessonSaving.h"
#include "LostRecording.h"
#include "MessageBoxHelper.h"
#include "PluginFiles.h"
#include "PluginLocator.h"
#include "SettingsStore.h"
#include "StoredExercises.h"
#include "StudyListModel.h"
#include "StudyLog.h"
#include "WavReader.h"
#include "WorkProgress.h"
#include "ZoExercise.h"
#include "ZoLesson.h"
#include "ZoUser.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTimer>

#include <memory>

namespace {

// The name the store files translations under.
const char* const kTranslationField = "Translation";

// The model sound is polled more often than the other sounds, so the loop and the buttons react
// quickly when it ends.
const int kModelPollMs = 50;
const int kSoundPollMs = 200;
// How long a recording keeps running after Stop is pressed.
const int kRecordStopDelayMs = 500;
// A playback stop goes through the same single-shot timer, but fires on almost the next turn of
// the event loop.
const int kPlayStopDelayMs = 1;
// How long playStudentSound waits for a sound it has just stopped before it tries to play again.
const int kRestartDelayMs = 500;
// Splitter widths for the exercise pane and the list pane; the list pane is set to 0 while the
// text is off.
const int kExercisePaneWidth = 500;
const int kListPaneWidth = 200;

// The parent owns each timer, so the timers are deleted together with the widget.
QTimer* makeTimer(QObject* parent, const char* name, int interval, bool singleShot)
{
    auto* timer = new QTimer(parent);
    timer->setObjectName(QLatin1String(name));
    timer->setInterval(interval);
    timer->setSingleShot(singleShot);
    return timer;
}

} // namespace

// Builds nothing: the UI, plug-ins and timers only exist after init.
Tutor::Tutor(QWidget* parent)
    : QWidget(parent)
{
}

// A sound that is still playing or recording is stopped before the widget goes away.
Tutor::~Tutor()
{
    if (mAudio && soundBusy())
        mAudio->stop();
    if (mStudy)
        mStudy->clearList();
}

// Runs only once, because mInitialized guards it. The study plug-in must be loaded before the list
// model is made, since the model reads from it. Any plug-in can be null; the code that uses them
// checks for that.
void Tutor::init()
{
    if (mInitialized)
        return;
    setupUi(this);
    // Every use of mDb further down first checks it for null.
    mDb = PluginLocator::load<IDbManager>(PluginFiles::Storekeeper);

    connect(tbl, qOverload<int, int, int, const QPoint&>(&ZoListView::clicked), this, &Tutor::showOptions);
    connect(tbl, &ZoListView::mouseDoubleClick, this, &Tutor::studylistDoubleClick);
    connect(tbl, &ZoListView::tableSelectionChanged, this, &Tutor::tableSelectionChanged);
    connect(btnModelStop, &QAbstractButton::clicked, this, &Tutor::stopModelSound);
    connect(btnModelPlay, &QAbstractButton::clicked, this, &Tutor::playModelSound);
    connect(btnStudentRecord, &QAbstractButton::clicked, this, &Tutor::recordStudentSound);
    connect(btnStudentStop, &QAbstractButton::clicked, this, &Tutor::stopStudentSound);
    connect(btnStudentPlay, &QAbstractButton::clicked, this, &Tutor::playStudentSound);
    connect(btnPlayCompare, &QAbstractButton::clicked, this, &Tutor::playCompareSound);
    connect(btnHelp, &QAbstractButton::clicked, this, &Tutor::btnHelpClicked);
    connect(btnPrevious, &QAbstractButton::clicked, this, &Tutor::previousExercise);
    connect(btnNext, &QAbstractButton::clicked, this, &Tutor::nextExercise);
    connect(rbTextOn, &QAbstractButton::clicked, this, &Tutor::rbTextOnClicked);
    connect(rbTextOff, &QAbstractButton::clicked, this, &Tutor::rbTextOffClicked);
    connect(btnShowText, &QAbstractButton::clicked, this, &Tutor::btnShowTextClicked);
    connect(btnCreateLesson, &QAbstractButton::clicked, this, &Tutor::btnCreateLessonClicked);

    mMsgTitle = SettingsStore::versionTitle();
    loadIcons();

    mAudio = PluginLocator::load<IAudio>(PluginFiles::ZoAudio);
    mStudy = PluginLocator::load<IStudyResource>(PluginFiles::ZoStudyResource);
    mUsers = PluginLocator::load<IUserResource>(PluginFiles::ZoUserResource);

    // The list is read from the study list as its rows are shown.
    mListModel = new StudyListModel(mStudy, {StudyListModel::Id, StudyListModel::Term}, this);
    tbl->setModel(mListModel);
    tbl->horizontalHeader()->setStretchLastSection(true);
    tbl->horizontalHeader()->setSectionsClickable(false);
    // Column 0 holds the entry's id and stays hidden; column 1 holds the term, which
    // tbl->text(row, 1) reads.
    tbl->setColumnHidden(0, true);
    mListModel->setColumnLabels({tr("Id"), tr("Studylist")});

    // With no entry shown, modelExists is false until showCurrentEntry fills these two in.
    mModelDir.clear();
    mModelFile.clear();
    // The four poll timers repeat; the stop delay and the restart delay fire only once.
    mModelPlayTimer = makeTimer(this, "modelPlayPoll", kModelPollMs, false);
    mStudentPlayTimer = makeTimer(this, "studentPlayPoll", kSoundPollMs, false);
    mRecordTimer = makeTimer(this, "recordPoll", kSoundPollMs, false);
    mStopDelayTimer = makeTimer(this, "stopDelay", kRecordStopDelayMs, true);
    mCompareTimer = makeTimer(this, "comparePoll", kSoundPollMs, false);
    mDeferredPlayTimer = makeTimer(this, "restartDelay", kRestartDelayMs, true);
    connect(mModelPlayTimer, &QTimer::timeout, this, &Tutor::checkModelPlayStatus);
    connect(mStudentPlayTimer, &QTimer::timeout, this, &Tutor::checkStudentPlayStatus);
    connect(mRecordTimer, &QTimer::timeout, this, &Tutor::checkStudentRecordStatus);
    connect(mStopDelayTimer, &QTimer::timeout, this, &Tutor::stopStudentButtonDelay);
    connect(mCompareTimer, &QTimer::timeout, this, &Tutor::checkPlayCompareStatus);
    connect(mDeferredPlayTimer, &QTimer::timeout, this, &Tutor::startDeferredStudentPlay);

    // Matches rbTextOn, which starts out checked.
    mTextShown = true;
    // Its room stays while it is hidden: Record does not widen the row.
    QSizePolicy recordingPolicy = lblRecording->sizePolicy();
    recordingPolicy.setRetainSizeWhenHidden(true);
    lblRecording->setSizePolicy(recordingPolicy);
    lblRecording->hide();
    btnShowText->hide();
    // The read-only text boxes get the window colour as their base in every palette group, so they
    // blend into the background.
    for (QTextEdit* edit : {teStudyTerm, teFieldData}) {
        QPalette palette = edit->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, QPalette::Base, palette.color(group, QPalette::Window));
        edit->setPalette(palette);
    }
    studySplitter->setSizes({kExercisePaneWidth, kListPaneWidth});

    // Without a sound plug-in nothing can be recorded or played.
    if (!mAudio) {
        for (QWidget* button :
             std::initializer_list<QWidget*>{btnModelPlay, btnModelStop, btnLoopSound, btnStudentRecord, btnStudentStop,
                                             btnStudentPlay, btnPlayCompare})
            button->setEnabled(false);
    }
    // Remembered so that refreshData can tell when a different learner has logged in.
    mShownUser = currentUserName();
    mInitialized = true;
}

// The icons are read from an "Icons" folder relative to the current directory. If that folder is
// missing, the buttons keep their designer icons, and later icon swaps check mIconDir the same
// way.
void Tutor::loadIcons()
{
    mIconDir = QDir(QStringLiteral("Icons"));
    if (!mIconDir.exists())
        return;
    const auto icon = [this](const char* name) { return QIcon(mIconDir.filePath(QLatin1String(name))); };
    btnModelStop->setIcon(icon("stop_act.png"));
    btnModelPlay->setIcon(icon("play_act.png"));
    btnStudentRecord->setIcon(icon("rec_act2.png"));
    btnStudentStop->setIcon(icon("stop_act.png"));
    btnStudentPlay->setIcon(icon("play_act.png"));
    btnHelp->setNormalImage(QPixmap(mIconDir.filePath(QStringLiteral("smlNormalHelp.png"))));
    btnHelp->setHighlightedImage(QPixmap(mIconDir.filePath(QStringLiteral("smlHighlightedHelp.png"))));
}

// Gives an empty name when there is no user plug-in or no current user.
QString Tutor::currentUserName() const
{
    ZoUser* user = mUsers ? mUsers->currentUser() : nullptr;
    return user ? user->username() : QString();
}

// Always returns 1. When no sound is running, the play buttons are set to match the files on disk.
// The display is then cleared and the list refilled before tableSelectionChanged reads the current
// row to show the entry again.
int Tutor::customRefresh()
{
    qCDebug(lcStudy) << "study tab refreshed";
    if (!mInitialized)
        return 1;
    if (mAudio && !soundBusy()) {
        btnModelPlay->setEnabled(modelExists());
        if (btnModelPlay->isEnabled())
            btnModelPlay->setFocus();
        const bool recorded = recordingExists();
        btnStudentPlay->setEnabled(recorded);
        btnPlayCompare->setEnabled(recorded);
    }
    teStudyTerm->clear();
    lblMetadata1->clear();
    lblMetadata2->clear();
    teFieldData->clear();
    refillList();
    tbl->setFocus();
    redrawView();
    tableSelectionChanged();
    return 1;
}

// Reloads the list with tbl's signals blocked, so the reload itself does not fire a selection
// change. The old row is kept only while it still shows the same entry. For example, if row 3
// showed id "a" but after the reload holds "b", the cursor moves to row 0 instead.
void Tutor::refillList()
{
    const int oldRow = tbl->currentRow();
    {
        const QSignalBlocker blocker(tbl);
        mListModel->reload();
        const int count = tbl->numRows();
        if (count > 0) {
            const bool keep = oldRow >= 0 && oldRow < count && mListModel->idAt(oldRow) == mShownId;
            tbl->setCurrentCell(keep ? oldRow : 0, 1);
        }
    }
    // Repaints the list once after the reload, since the blocked signals did not trigger it.
    tbl->viewport()->update();
    // A lesson can only be made from a list that has entries.
    btnCreateLesson->setEnabled(tbl->numRows() > 0);
}

// Returns false and leaves the list alone when there is no study plug-in or while the model
// reports inStep. Callers run it before they read rows, so the row numbers match the study list.
bool Tutor::syncList()
{
    // Behind the tab the list only grows (a download finished); every other
    // change is made here, or in another tab, and entering this one refills it.
    if (!mStudy || mListModel->inStep())
        return false;
    refillList();
    return true;
}

// Has nothing to update; it always returns 1.
int Tutor::updateViewLists()
{
    return 1;
}

// The column labels belong to the model rather than the generated UI, so retranslateUi alone would
// not change them.
void Tutor::retranslateView()
{
    if (!mInitialized)
        return;
    mListModel->setColumnLabels({tr("Id"), tr("Studylist")});
    retranslateUi(this);
}

// Always returns 1; it only acts when a sound is running.
int Tutor::customLeave()
{
    if (mAudio && soundBusy()) {
        // A loop must not start the sound again behind another tab.
        mCompareTimer->stop();
        mDeferredPlayTimer->stop();
        btnLoopSound->setChecked(false);
        mAudio->stop();
    }
    return 1;
}

// The tab never refuses to close.
void Tutor::closeEvent(QCloseEvent* event)
{
    event->accept();
}

QString Tutor::title()
{
    return tr("Study");
}

// For example, "de" gives "study-de".
QString Tutor::translationFileName(QString language)
{
    return QStringLiteral("study-") + language;
}

QWidget* Tutor::widget()
{
    return this;
}

int Tutor::tabIndex()
{
    return 1;
}

// The old host is disconnected first, so redrawView is never connected to two hosts or to the same
// host twice. These string-based connections are only checked at run time.
void Tutor::setMainWindow(IMainWindow* mainWindow)
{
    if (mHost)
        disconnect(mHost, SIGNAL(fontChanged()), this, SLOT(redrawView()));
    mHost = mainWindow;
    if (mHost)
        connect(mHost, SIGNAL(fontChanged()), this, SLOT(redrawView()));
}

// When a different learner has logged in, the whole view is reset, including that learner's
// recording. When it is the same learner, only the list is refreshed.
void Tutor::refreshData()
{
    if (!mInitialized)
        return;
    const QString user = currentUserName();
    if (user != mShownUser) {
        mShownUser = user;
        resetView();
        return;
    }
    // Same learner: the list, the current entry and the text switch stay.
    refillList();
    showCurrentEntry();
}

// Stops every timer and sound and unlocks the list, which a recording may have locked. The compare
// flags return to their start state and the text is switched back on. The cleared current cell
// makes refillList pick row 0, and customRefresh then rebuilds the display.
void Tutor::resetView()
{
    stopAllPolls();
    mDeferredPlayTimer->stop();
    mStopDelayTimer->stop();
    btnLoopSound->setChecked(false);
    if (mAudio) {
        if (soundBusy())
            mAudio->stop();
        // The recording belongs to the learner who made it.
        if (recordingExists())
            mAudio->removeFile(QLatin1String(RecordingDir), QLatin1String(RecordingFile));
    }
    mComparePhaseModel = true;
    mCompareFirst = true;
    lblRecording->hide();
    tbl->setEnabled(true);
    if (mAudio) {
        btnModelStop->setEnabled(false);
        btnStudentStop->setEnabled(false);
        btnStudentRecord->setEnabled(true);
        if (mIconDir.exists())
            btnStudentRecord->setIcon(QIcon(mIconDir.filePath(QStringLiteral("rec_act2.png"))));
    }
    rbTextOn->setChecked(true);
    rbTextOnClicked();
    tbl->setCurrentCell(-1, -1);
    customRefresh();
}

// For example, with a line spacing of 20, a document margin of 4 and a frame of 1, the term box
// gets at most 3*20 + 8 + 2 = 70 pixels.
void Tutor::fitTermHeight()
{
    // Room for three lines of the term; the fields or, with the text off,
    // the space below take the rest.
    const int margins = 2 * int(teStudyTerm->document()->documentMargin()) + 2 * teStudyTerm->frameWidth();
    teStudyTerm->setMaximumHeight(3 * QFontMetrics(teStudyTerm->font()).lineSpacing() + margins);
}

// Always returns 1. Without a host font, only the term height is fitted. With one, the labels use
// it in bold, the fields use its size plus 4 and the term uses its size plus 10 in bold, so a
// 10-point host font gives 14 and 20. A font set in pixels reports a point size of -1; in that
// case the sizes are left alone and the term just uses the bold host font.
int Tutor::redrawView()
{
    if (!mInitialized)
        return 1;
    tbl->redrawTable();
    if (!mHost || !mHost->mFont) {
        fitTermHeight();
        return 1;
    }
    QFont bold(*mHost->mFont);
    bold.setBold(true);
    lblMetadata1->setFont(bold);
    lblMetadata2->setFont(bold);
    const int size = mHost->mFont->pointSize();
    if (size > 0) {
        QFont fieldFont = teFieldData->font();
        fieldFont.setPointSize(size + 4);
        teFieldData->setFont(fieldFont);
        bold.setPointSize(size + 10);
    }
    teStudyTerm->setFont(bold);
    fitTermHeight();
    return 1;
}

// Keeps spaces and puts one "X" in place of every other character, tabs and punctuation included,
// so "ab c" becomes "XX X". Masked text shows the length of the term without showing its letters.
QString Tutor::maskText(const QString& text)
{
    QString masked;
    masked.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(' ')) {
            masked.append(c);
            continue;
        }
        // One "X" for each character, also for one written as a surrogate pair.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        masked.append(QLatin1Char('X'));
    }
    return masked;
}

// ---- display ----

void Tutor::tableSelectionChanged()
{
    // Changing the entry stops a running model sound. The stop goes through the single audio stop,
    // so it also ends a student playback.
    if (!mInitialized)
        return;
    if (mAudio && mAudio->isPlaying())
        stopModelSound();
    showCurrentEntry();
}

// Fills the exercise pane from the current row and records that row's id in mShownId, which
// refillList later uses to keep the row. The row must lie inside both the study list and the
// table, because the two are only brought back into step by a reload.
void Tutor::showCurrentEntry()
{
    teFieldData->clear();
    teStudyTerm->clear();
    lblMetadata1->clear();
    lblMetadata2->clear();

    const int row = tbl->currentRow();
    const bool haveEntry = mStudy && row >= 0 && row < mStudy->count() && row < tbl->numRows();
    mShownId = haveEntry ? mStudy->idAt(row) : QString();
    // This text is replaced below when there is an entry, so it stays only when the list is empty.
    if (!mStudy || mStudy->count() == 0 || tbl->numRows() == 0)
        teStudyTerm->setPlainText(tr("Studylist currently empty."));
    if (!haveEntry) {
        // Nothing to drill: the model of a removed entry is not offered.
        lblMetadata2->hide();
        mModelDir.clear();
        mModelFile.clear();
        if (mAudio && !soundBusy()) {
            btnModelStop->setEnabled(false);
            btnModelPlay->setEnabled(false);
        }
        updatePreviousNextButton();
        return;
    }

    // The entry is a hash of named values, and a missing key reads as an empty string.
    const QHash<QString, QString> entry = mStudy->exerciseAt(row);
    const QString term = entry.value(QStringLiteral("Term"));
    teStudyTerm->setPlainText(mTextShown ? term : maskText(term));

    // Language and country in the interface language of now.
    QString details = mListModel->shownName(StudyListModel::Language, entry.value(QStringLiteral("Language")))
                      + tr(", ") + entry.value(QStringLiteral("Voice"));
    // The line reads language, voice, and then country and locality, each of these last two only
    // when it is not empty.
    const QString country = mListModel->shownName(StudyListModel::Country, entry.value(QStringLiteral("Country")));
    for (const QString& value : {country, entry.value(QStringLiteral("Locality"))}) {
        if (!value.isEmpty())
            details += tr(", ") + value;
    }
    lblMetadata1->setText(details);

    const QString lesson = entry.value(QStringLiteral("FromLesson"));
    lblMetadata2->setText(lesson.isEmpty() ? QString() : tr("From Lesson: ") + lesson);
    lblMetadata2->setVisible(!lesson.isEmpty());

    // While another sound runs, the play buttons are left as they are, and the poll that ends that
    // sound sets them again from these values.
    mModelDir = entry.value(QStringLiteral("MediaPath"));
    mModelFile = entry.value(QStringLiteral("MediaName"));
    if (mAudio && !soundBusy()) {
        btnModelStop->setEnabled(false);
        btnModelPlay->setEnabled(modelExists());
    }

    // The fields are looked up by the id the list model shows for this row.
    showEntryFields(mListModel->idAt(row));
    updatePreviousNextButton();
}

// Rebuilds the field pane as HTML. The fonts are applied again first, and nothing more is shown
// when there is no store, no id or no stored exercise. The exercise the store returns is owned
// here and deleted at the end of the method.
void Tutor::showEntryFields(const QString& id)
{
    teFieldData->clear();
    redrawView();
    if (!mDb || id.isEmpty())
        return;
    const std::unique_ptr<ZoExercise> exercise(mDb->getExercise(QStringLiteral("Exercise"), id));
    if (!exercise)
        return;
    const ZoExercise::FieldMap fields = exercise->fields();
    const QString translation = QLatin1String(kTranslationField);
    // Translation is taken out of the tag list and added back at the end. It is therefore listed
    // exactly once, and last, even when the tag list does not have it.
    QStringList kinds = mDb->tagList();
    kinds.removeAll(translation);
    kinds.append(translation);

    // Every value is escaped: the texts may come from other learners.
    const auto esc = [](const QString& text) { return text.toHtmlEscaped(); };
    QString html;
    for (const QString& kind : std::as_const(kinds)) {
        QList<QHash<QString, QString>> values = fields.values(kind);
        if (values.isEmpty())
            continue;
        // The hash gives the values last-added first.
        std::reverse(values.begin(), values.end());
        const bool isTranslation = kind == translation;
        // Each kind that has values gets a bold heading; kinds with no values get no heading at
        // all.
        html += QStringLiteral("<b>%1</b><br><br>").arg(isTranslation ? esc(tr("Translation(s)")) : esc(kind));
        for (const QHash<QString, QString>& v : std::as_const(values)) {
            const QString value = esc(v.value(QStringLiteral("Value")));
            const QString language = esc(v.value(QStringLiteral("Language")));
            const QString context = v.value(QStringLiteral("Context"));
            // A translation with a context gives two lines, "Translation: value (language)" and
            // "Context: context (context language)". Every other value gives one line, "value
            // (language)".
            if (isTranslation && !context.isEmpty()) {
                html += esc(tr("Translation")) + QStringLiteral(": %1 (%2)<br>").arg(value, language)
                        + esc(tr("Context"))
                        + QStringLiteral(": %1 (%2)<br><br>")
                              .arg(esc(context), esc(v.value(QStringLiteral("Context_Language"))));
            } else {
                html += QStringLiteral("%1 (%2)<br><br>").arg(value, language);
            }
        }
    }
    teFieldData->setHtml(html);
}

// The list is hidden and its pane collapsed even when the list is empty. With entries, the term is
// masked from the table's text, the fields are hidden and Show Text is offered.
void Tutor::rbTextOffClicked()
{
    if (tbl->numRows() > 0) {
        btnShowText->show();
        btnShowText->setEnabled(true);
        mTextShown = false;
        const int row = tbl->currentRow();
        if (row >= 0)
            teStudyTerm->setPlainText(maskText(tbl->text(row, 1)));
        teFieldData->hide();
    }
    tbl->hide();
    studySplitter->setSizes({kExercisePaneWidth, 0});
}

// Undoes rbTextOffClicked: the list is shown again at its normal width, and with entries the real
// term and the fields come back.
void Tutor::rbTextOnClicked()
{
    if (tbl->numRows() > 0) {
        btnShowText->hide();
        mTextShown = true;
        const int row = tbl->currentRow();
        if (row >= 0)
            teStudyTerm->setPlainText(tbl->text(row, 1));
        teFieldData->show();
    } else {
        mTextShown = true;
    }
    tbl->show();
    studySplitter->setSizes({kExercisePaneWidth, kListPaneWidth});
}

// Reveals the current exercise only. The button stays disabled until moveToRow enables it again
// for the next entry.
void Tutor::btnShowTextClicked()
{
    teFieldData->show();
    const int row = tbl->currentRow();
    if (row >= 0)
        teStudyTerm->setPlainText(tbl->text(row, 1));
    btnShowText->setEnabled(false);
}

// ---- navigation ----

void Tutor::moveToRow(int row)
{
    // After every move Compare is disabled, until a later call such as restorePlayButtons enables
    // it again.
    tbl->setCurrentCell(row, 1);
    tbl->setFocus();
    updatePreviousNextButton();
    btnPlayCompare->setEnabled(false);
    btnShowText->setEnabled(true);
}

void Tutor::nextExercise()
{
    // The list stays put while recording.
    if (!tbl->isEnabled())
        return;
    const int row = tbl->currentRow();
    // For example, with 5 rows and the cursor on row 4, the cursor is already on the last row, so
    // nothing moves.
    if (tbl->numRows() == 0 || row >= tbl->numRows() - 1)
        return;
    moveToRow(row + 1);
}

void Tutor::previousExercise()
{
    if (!tbl->isEnabled())
        return;
    const int row = tbl->currentRow();
    if (row <= 0)
        return;
    moveToRow(row - 1);
}

// Both buttons are off while the list is locked. With no current row (-1) and 5 rows, Next is on,
// because -1 < 4, and pressing it moves to row 0.
void Tutor::updatePreviousNextButton()
{
    const int rows = tbl->numRows();
    const int row = tbl->currentRow();
    const bool free = tbl->isEnabled();
    btnNext->setEnabled(free && rows > 0 && row < rows - 1);
    btnPrevious->setEnabled(free && rows > 0 && row > 0);
}

// A double click plays the model only when no sound is running.
void Tutor::studylistDoubleClick(int row, int, int, const QPoint&)
{
    if (mAudio && row >= 0 && !soundBusy())
        playModelSound();
    tbl->setFocus();
}

// Each click closes the previous help window and opens a new one. Deleting a null pointer does
// nothing, so the first click works too.
void Tutor::btnHelpClicked()
{
    delete mHelp.data();
    mHelp = new HelpBrowser(this, mMsgTitle, {QStringLiteral("."), QStringLiteral("Docs/html")},
                            QStringLiteral("studytab.html"));
    mHelp->show();
}

// ---- sound ----

bool Tutor::soundBusy()
{
    // Counts as busy while either playing or recording.
    return mAudio && (mAudio->isPlaying() || mAudio->isRecording());
}

bool Tutor::modelExists()
{
    // Both the folder and the file name must be set before the plug-in is asked whether the file
    // exists.
    return mAudio && !mModelDir.isEmpty() && !mModelFile.isEmpty() && mAudio->fileExists(mModelDir, mModelFile);
}

bool Tutor::recordingExists()
{
    // There is one recording at a fixed place, shared by every entry, so playing or comparing
    // always uses the last take.
    return mAudio && mAudio->fileExists(QLatin1String(RecordingDir), QLatin1String(RecordingFile));
}

// Each play button is enabled only when its file is on disk; Compare needs the recording.
void Tutor::restorePlayButtons()
{
    btnModelPlay->setEnabled(modelExists());
    const bool recorded = recordingExists();
    btnStudentPlay->setEnabled(recorded);
    btnPlayCompare->setEnabled(recorded);
}

// Only the three playback polls are stopped; callers stop the record poll and the delay timers
// themselves.
void Tutor::stopAllPolls()
{
    mModelPlayTimer->stop();
    mStudentPlayTimer->stop();
    mCompareTimer->stop();
}

// When the model file exists, every other sound button is locked, the model is played and then
// polled until it ends; a play that does not start is reported through soundFailed. When the file
// is missing, everything is stopped, the learner is told, and every occurrence of the entry is
// removed from the list. The message box runs its own event loop, so the tab may be gone when it
// returns; self checks for that.
void Tutor::playModelSound()
{
    if (!mAudio || mModelDir.isEmpty() || mModelFile.isEmpty())
        return;
    if (modelExists()) {
        btnPlayCompare->setEnabled(false);
        btnStudentRecord->setEnabled(false);
        btnStudentStop->setEnabled(false);
        btnStudentPlay->setEnabled(false);
        btnModelPlay->setEnabled(false);
        btnModelStop->setEnabled(true);
        btnModelStop->setFocus();
        mAudio->play(mModelDir, mModelFile);
        if (!mAudio->isPlaying()) {
            soundFailed(mModelDir, mModelFile);
            return;
        }
        mModelPlayTimer->start();
        return;
    }
    // Nothing may start the sound again while the message is open.
    stopAllPolls();
    mDeferredPlayTimer->stop();
    btnLoopSound->setChecked(false);
    btnModelStop->setEnabled(false);
    btnStudentRecord->setEnabled(!mAudio->isRecording());
    restorePlayButtons();
    const QPointer<Tutor> self(this);
    MessageBoxHelper::information(this, mMsgTitle, tr("Exercise doesn't exist.  Removing it from list."));
    if (!self)
        return;
    removeExercise(true);
}

// The path is relative to the current directory, so "Media" and "a.wav" are read as "Media/a.wav".
// The reader's reason is added only when the file itself cannot be played.
QString Tutor::whyNotPlayed(const QString& directory, const QString& fileName)
{
    const QString path = directory.isEmpty() ? fileName : directory + QLatin1Char('/') + fileName;
    const WavReader::Sound sound = WavReader::readFile(QDir::current().absoluteFilePath(path));
    // A sound that should play, but the output did not start.
    if (sound.isPlayable())
        return tr("The sound \"%1\" could not be played.").arg(fileName);
    return tr("The sound \"%1\" could not be played: %2.").arg(fileName, sound.localReason());
}

// Stops the loop, the comparison and the pending restart before the message opens. Otherwise a
// timer could start the sound again and report the same failure once more.
void Tutor::soundFailed(const QString& directory, const QString& fileName)
{
    // Said once: nothing plays it again until the learner asks.
    stopAllPolls();
    mDeferredPlayTimer->stop();
    btnLoopSound->setChecked(false);
    btnModelStop->setEnabled(false);
    btnStudentStop->setEnabled(false);
    btnStudentRecord->setEnabled(!mAudio->isRecording());
    restorePlayButtons();
    MessageBoxHelper::information(this, mMsgTitle, whyNotPlayed(directory, fileName));
}

// While the model plays, each tick does nothing. When it has ended, the buttons are restored, and
// the loop plays the model again, unless a comparison is running: the compare timer then decides
// what plays next.
void Tutor::checkModelPlayStatus()
{
    if (!mAudio) {
        mModelPlayTimer->stop();
        return;
    }
    if (mAudio->isPlaying())
        return;
    btnModelStop->setEnabled(false);
    restorePlayButtons();
    btnStudentRecord->setEnabled(true);
    if (btnLoopSound->isChecked() && !mCompareTimer->isActive())
        playModelSound();
    else
        mModelPlayTimer->stop();
}

// Acts only while something plays. A manual stop ends the loop and any comparison as well.
void Tutor::stopModelSound()
{
    if (!mAudio || !mAudio->isPlaying())
        return;
    mCompareTimer->stop();
    mAudio->stop();
    btnModelStop->setEnabled(false);
    btnLoopSound->setChecked(false);
    restorePlayButtons();
    if (btnModelPlay->isEnabled())
        btnModelPlay->setFocus();
    btnStudentRecord->setEnabled(true);
}

// The list is locked so that the entry cannot change during a take. A take that does not start
// goes straight to checkStudentRecordStatus, which unlocks everything again and reports a lost
// recording.
void Tutor::recordStudentSound()
{
    if (!mAudio || soundBusy())
        return;
    tbl->setEnabled(false);
    updatePreviousNextButton();
    mAudio->recordInto(QLatin1String(RecordingFile), 1, 16000, 30);
    // One that does not start (no microphone) is told of at once.
    if (!mAudio->isRecording()) {
        checkStudentRecordStatus();
        return;
    }
    lblRecording->show();
    btnPlayCompare->setEnabled(false);
    btnModelPlay->setEnabled(false);
    btnModelStop->setEnabled(false);
    btnStudentPlay->setEnabled(false);
    btnStudentStop->setEnabled(true);
    btnStudentStop->setFocus();
    if (mIconDir.exists())
        btnStudentRecord->setIcon(QIcon(mIconDir.filePath(QStringLiteral("rec_act1.png"))));
    mRecordTimer->start();
}

// Runs on each record tick, or once straight after a failed start. Once recording has ended, the
// list and buttons are unlocked and the focus moves to the learner's playback. LostRecording gives
// a non-empty message only when there is something to warn about.
void Tutor::checkStudentRecordStatus()
{
    if (!mAudio) {
        mRecordTimer->stop();
        return;
    }
    if (mAudio->isRecording())
        return;
    tbl->setEnabled(true);
    btnStudentRecord->setEnabled(true);
    btnStudentStop->setEnabled(false);
    mRecordTimer->stop();
    if (mIconDir.exists())
        btnStudentRecord->setIcon(QIcon(mIconDir.filePath(QStringLiteral("rec_act2.png"))));
    lblRecording->hide();
    restorePlayButtons();
    updatePreviousNextButton();
    btnStudentPlay->setFocus();
    const QString lost = LostRecording::message(mAudio, QLatin1String(RecordingDir), QLatin1String(RecordingFile));
    if (!lost.isEmpty()) {
        qCWarning(lcStudy) << "the recording was lost:" << lost;
        MessageBoxHelper::warning(this, mMsgTitle, lost);
    }
}

// A take is stopped after the delay. Playback is stopped through the same timer on the next turn,
// and the loop and the comparison are ended first so neither can restart it.
void Tutor::stopStudentSound()
{
    if (!mAudio)
        return;
    const bool recording = mAudio->isRecording();
    if (recording) {
        // The end of a take is kept: the recording runs on a little.
        mStopDelayTimer->start(kRecordStopDelayMs);
        return;
    }
    if (mAudio->isPlaying()) {
        btnLoopSound->setChecked(false);
        mCompareTimer->stop();
        mStopDelayTimer->start(kPlayStopDelayMs);
    }
    if (modelExists())
        btnModelPlay->setEnabled(true);
    if (recordingExists()) {
        btnStudentPlay->setEnabled(true);
        btnPlayCompare->setEnabled(true);
    }
}

// Fires when the stop delay ends and stops the sound. For a take it only resets the record button
// and the label; the record poll then sees that recording has ended and does the rest. For
// playback it stops the student poll here.
void Tutor::stopStudentButtonDelay()
{
    if (!mAudio)
        return;
    if (mAudio->isRecording()) {
        lblRecording->hide();
        if (mIconDir.exists())
            btnStudentRecord->setIcon(QIcon(mIconDir.filePath(QStringLiteral("rec_act2.png"))));
    } else {
        mStudentPlayTimer->stop();
    }
    btnStudentRecord->setEnabled(true);
    btnStudentStop->setEnabled(false);
    mAudio->stop();
    restorePlayButtons();
    if (btnStudentPlay->isEnabled())
        btnStudentPlay->setFocus();
}

// When a sound is running, it is stopped, and playback is tried again after kRestartDelayMs. If
// the sound is still busy at that point, startDeferredStudentPlay does nothing.
void Tutor::playStudentSound()
{
    if (!mAudio)
        return;
    if (soundBusy()) {
        // Playback starts once the sound in progress has been stopped.
        stopStudentSound();
        stopModelSound();
        mDeferredPlayTimer->start();
        return;
    }
    btnPlayCompare->setEnabled(false);
    btnStudentPlay->setEnabled(false);
    btnStudentStop->setEnabled(true);
    btnStudentRecord->setEnabled(false);
    btnModelPlay->setEnabled(false);
    btnModelStop->setEnabled(false);
    mAudio->play(QLatin1String(RecordingDir), QLatin1String(RecordingFile));
    if (!mAudio->isPlaying()) {
        soundFailed(QLatin1String(RecordingDir), QLatin1String(RecordingFile));
        return;
    }
    mStudentPlayTimer->start();
    btnStudentStop->setFocus();
}

void Tutor::startDeferredStudentPlay()
{
    if (mAudio && !soundBusy())
        playStudentSound();
}

// Mirrors checkModelPlayStatus for the learner's take. Again the loop only replays when no
// comparison is running.
void Tutor::checkStudentPlayStatus()
{
    if (!mAudio) {
        mStudentPlayTimer->stop();
        return;
    }
    if (mAudio->isPlaying())
        return;
    btnStudentRecord->setEnabled(true);
    btnStudentStop->setEnabled(false);
    restorePlayButtons();
    btnStudentPlay->setFocus();
    if (btnLoopSound->isChecked() && !mCompareTimer->isActive())
        playStudentSound();
    else
        mStudentPlayTimer->stop();
}

// Only arms the timer; the first tick starts the model.
void Tutor::playCompareSound()
{
    if (!mAudio)
        return;
    // Every comparison starts with the model.
    mComparePhaseModel = true;
    mCompareFirst = true;
    mCompareTimer->start();
}

// Each tick moves the comparison on one step: the model is started once, then the learner's take
// starts after the model ends, and after that take ends the flags are reset. With Loop checked,
// the next tick starts the model again. If the model fails, soundFailed stops this timer, and the
// return below ends the comparison.
void Tutor::checkPlayCompareStatus()
{
    if (!mAudio) {
        mCompareTimer->stop();
        return;
    }
    if (mComparePhaseModel) {
        if (mCompareFirst) {
            mCompareFirst = false;
            const QPointer<Tutor> self(this);
            playModelSound();
            if (!self || !mCompareTimer->isActive())
                return;
        }
        if (mAudio->isPlaying())
            return;
        mComparePhaseModel = false;
        playStudentSound();
        return;
    }
    if (mAudio->isPlaying())
        return;
    mComparePhaseModel = true;
    mCompareFirst = true;
    if (!btnLoopSound->isChecked())
        mCompareTimer->stop();
}

// ---- list editing ----

void Tutor::btnCreateLessonClicked()
{
    // One lesson at a time.
    if (mSaving)
        return;
    // Synced first, so that the ids below match the rows the learner sees.
    syncList();
    if (!mDb || tbl->numRows() == 0)
        return;
    // Only stored exercises become members; the list's order and repeats stay.
    QStringList ids;
    ids.reserve(tbl->numRows());
    for (int row = 0; row < tbl->numRows(); ++row)
        ids.append(mListModel->idAt(row));
    const QPointer<Tutor> self(this);
    // Nothing the saving reads is deleted meanwhile.
    mSaving = true;
    btnCreateLesson->setEnabled(false);
    // The guard runs on every return path below, so mSaving and the button are always restored
    // when the tab still exists.
    const auto done = qScopeGuard([self] {
        if (!self)
            return;
        self->mSaving = false;
        self->btnCreateLesson->setEnabled(self->tbl->numRows() > 0);
    });
    // The store reads and writes on a thread of its own; the window answers meanwhile.
    auto progress = std::make_unique<WorkProgress>(this, mMsgTitle, tr("Reading the Studylist..."), 0);
    const QFuture<QStringList> stored = StoredExercises::storedIds(mDb, ids);
    // The tab may be deleted while events run; self is checked after every wait, dialog or
    // message.
    runEventsUntilDone(stored);
    if (!self)
        return;
    // The dialog asks for the lesson's details; its members go to the store as a list.
    ZoLesson lesson;
    // A future with no result counts as no stored member.
    const QStringList members = stored.resultCount() > 0 ? stored.result() : QStringList();
    if (members.isEmpty()) {
        progress.reset();
        MessageBoxHelper::information(this, mMsgTitle,
                                      tr("No Exercise of the Studylist is stored in the Library.  "
                                         "Lesson could not be saved."));
        return;
    }
    const QFuture<QStringList> languages = StoredExercises::languagesOf(mDb, members);
    runEventsUntilDone(languages);
    if (!self)
        return;
    // The progress dialog closes before the lesson dialog opens.
    progress.reset();

    // The dialog's parent is the main window, which outlives the tab.
    CreateNew dialog(mHost, &lesson, languages.resultCount() > 0 ? languages.result() : QStringList());
    const int result = dialog.exec();
    if (!self || result != QDialog::Accepted)
        return;
    // On success, the host's upload count is refreshed before the message box confirms the save.
    const bool saved = LessonSaving::save(this, mMsgTitle, mDb, lesson, members);
    if (!self || !saved)
        return;
    if (mHost)
        mHost->updateUploadCount();
    MessageBoxHelper::information(this, mMsgTitle, tr("Lesson Saved."));
}

// Acts only for a right click on a row, and only while a row is current. The menu belongs to tbl
// and is kept through a QPointer, because its exec runs an event loop that may delete it.
void Tutor::showOptions(int row, int, int button, const QPoint&)
{
    if (button != Qt::RightButton || row < 0 || tbl->currentRow() < 0)
        return;
    const QPointer<Tutor> self(this);
    const QPointer<QMenu> menu = new QMenu(tbl);
    QAction* remove = menu->addAction(tr("Remove From Studylist"));
    menu->addSeparator();
    QAction* erase = menu->addAction(tr("Delete From Library"));
    QAction* chosen = menu->exec(QCursor::pos());
    if (!self)
        return;
    const bool removeChosen = chosen && chosen == remove;
    const bool deleteChosen = chosen && chosen == erase;
    if (menu)
        menu->deleteLater();
    if (removeChosen)
        removeExercise();
    else if (deleteChosen)
        deleteExercise();
}

// Takes off only the current row, not the other occurrences of the same exercise.
void Tutor::removeExercise()
{
    removeExercise(false);
}

// With all set, every occurrence of the current entry's id leaves the list.
void Tutor::removeExercise(bool all)
{
    syncList();
    const int row = tbl->currentRow();
    if (!mStudy || row < 0 || row >= tbl->numRows())
        return;
    removeEntries(row, all);
}

// The new current row is the old one minus each earlier row with the same id. For ids [a, b, a, c]
// and row 2 with all set, row 0 matches, so next is 1. After the removal the list is [b, c], and
// row 1 is c, the entry that followed. A single removal updates the model in place instead of
// reloading it. The selection handler then runs once, after the signals are unblocked.
void Tutor::removeEntries(int row, bool all)
{
    const QString id = mListModel->idAt(row);
    // The entry that followed the removed one becomes current.
    int next = row;
    for (int r = 0; all && r < row; ++r) {
        if (mStudy->idAt(r) == id)
            --next;
    }
    {
        const QSignalBlocker blocker(tbl);
        if (all) {
            mStudy->removeById(id);
            mListModel->reload();
        } else {
            mStudy->removeAt(row);
            mListModel->removeRows(row, 1);
        }
        const int rows = tbl->numRows();
        if (rows > 0)
            tbl->setCurrentCell(qMin(next, rows - 1), 1);
    }
    btnCreateLesson->setEnabled(tbl->numRows() > 0);
    tableSelectionChanged();
}

// mDeleting stops a second deletion from starting while ExerciseDeletion::run is still working.
void Tutor::deleteExercise()
{
    // A lesson being saved may hold it; one deletion at a time.
    if (mSaving || mDeleting)
        return;
    syncList();
    const int row = tbl->currentRow();
    if (!mDb || !mStudy || row < 0 || row >= tbl->numRows())
        return;
    const QString id = mStudy->idAt(row);
    // Asked first: the exercise goes from the library for good, and the entry
    // sits right below "Remove From Studylist", which only takes it off the list.
    const QPointer<Tutor> self(this);
    const int answer = MessageBoxHelper::question(
        this, mMsgTitle, tr("Do you want to permanently delete the Exercise '%1'?").arg(tbl->text(row, 1)),
        {tr("Yes"), tr("Cancel")});
    // The question returns the index of the chosen button, and 0 is Yes.
    if (!self || answer != 0)
        return;
    // Deleted on a thread of the store's own: the window never waits for
    // another write of the store.
    mDeleting = true;
    const ExerciseRemoval done = ExerciseDeletion::run(mDb, {id}, {});
    if (!self)
        return;
    mDeleting = false;
    if (!done.removed.isEmpty()) {
        syncList();
        // removeEntries with all set removes every occurrence of the id, so the first match is
        // enough.
        for (int r = 0; r < tbl->numRows(); ++r) {
            if (mListModel->idAt(r) == id) {
                removeEntries(r, true);
                break;
            }
        }
        if (mHost)
            mHost->updateUploadCount();
        return;
    }
    // An exercise that belongs to lessons is not deleted, and the learner is told why.
    if (done.inLessons > 0)
        MessageBoxHelper::information(this, mMsgTitle,
                                      tr("Exercise is found in one or more Lessons and could not be deleted."));
    else
        MessageBoxHelper::information(this, mMsgTitle, tr("The Exercise could not be deleted."));
}
