/*
 * Drives one download bar. Each constructor loads the network and database plugins for its
 * DownloadTransfer and records whether the job is an exercise or a lesson, and setUp wires the
 * transfer's progress, completion and failure signals to the bar. start() hands the content to the
 * transfer, which later reports through transferCompleted or transferFailed; these guard with
 * QPointer so that finished is emitted only from a bar still alive after the slots of
 * downloadComplete or the offline move have run. The error button doubles as the state display: it
 * shows a state word and opens mMessage. The flags mCancelled and mDestroying are shared by every
 * path: a cancelled start only reports itself done, and a destroying bar touches no widgets.
 */
#include "ZoDownload.h"

#include "ContentGate.h"
#include "IDbManager.h"
#include "IMainWindow.h"
#include "INetManager.h"
#include "MessageBoxHelper.h"
#include "PluginFiles.h"
#include "PluginLocator.h"
#include "SearchLog.h"
#include "SettingsKeys.h"
#include "TabIndex.h"

#include <QSettings>

namespace {

// mType holds one of these two; start and transferCompleted compare it with kExercise, so any
// value other than kExercise takes the lesson path.
const QString kExercise = QStringLiteral("Exercise");
const QString kLesson = QStringLiteral("Lesson");

} // namespace

// The exercise form of the bar; its title is the exercise's term.
ZoDownload::ZoDownload(const ZoExercise& exercise, QWidget* parent)
    : QWidget(parent)
    , mTransfer(PluginLocator::load<INetManager>(PluginFiles::Courier),
                PluginLocator::load<IDbManager>(PluginFiles::Storekeeper))
    , mExercise(exercise)
    , mType(kExercise)
{
    setUp(exercise.term());
}

// The lesson form of the bar; its title is the lesson's title.
ZoDownload::ZoDownload(const ZoLesson& lesson, QWidget* parent)
    : QWidget(parent)
    , mTransfer(PluginLocator::load<INetManager>(PluginFiles::Courier),
                PluginLocator::load<IDbManager>(PluginFiles::Storekeeper))
    , mLesson(lesson)
    , mType(kLesson)
{
    setUp(lesson.title());
}

void ZoDownload::setUp(const QString& title)
{
    setupUi(this);
    // Plain text keeps a title such as "<b>chat</b>" literal instead of rendering it as markup, as
    // titleIsPlainText checks.
    lblContentTitle->setTextFormat(Qt::PlainText);
    lblContentTitle->setText(title);
    // The title of the message box opened by displayErrorMessage is whatever setting is stored
    // under SettingsKeys::Version, read once here.
    mTitle = QSettings().value(SettingsKeys::Version).toString();
    // Both stay hidden until queue, an error or a completion shows one of them.
    btnDownloadComplete->hide();
    btnError->hide();
    connect(btnCancel, &QPushButton::clicked, this, &ZoDownload::cancelDownloadProcess);
    connect(btnError, &QPushButton::clicked, this, &ZoDownload::displayErrorMessage);
    connect(btnDownloadComplete, &QPushButton::clicked, this, &ZoDownload::goToStudyTab);
    // The transfer sets the progress bar's range directly, while each progress value goes through
    // setProgress.
    connect(&mTransfer, &DownloadTransfer::progressMaximum, pbStatus, &QProgressBar::setMaximum);
    connect(&mTransfer, &DownloadTransfer::progress, this, &ZoDownload::setProgress);
    connect(&mTransfer, &DownloadTransfer::completed, this, &ZoDownload::transferCompleted);
    connect(&mTransfer, &DownloadTransfer::failed, this, &ZoDownload::transferFailed);
}

ZoDownload::~ZoDownload()
{
    // abandon comes first so that a running transfer is stopped, and so that a setError reached
    // during teardown leaves the widgets alone.
    abandon();
}

void ZoDownload::abandon()
{
    // mDestroying blocks widget updates and signals in setError, networkFailure and
    // transferFailed; mCancelled keeps a later start() from running a transfer.
    mDestroying = true;
    mCancelled = true;
    mTransfer.abandon();
}

void ZoDownload::setMainWindow(IMainWindow* mainWindow)
{
    mMainWindow = mainWindow;
}

void ZoDownload::setTimeLimits(int zeroStatusMs, int stallMs)
{
    mTransfer.setTimeLimits(zeroStatusMs, stallMs);
}

QString ZoDownload::type() const
{
    return mType;
}

int ZoDownload::state() const
{
    return mState;
}

void ZoDownload::setState(int state)
{
    mState = state;
}

bool ZoDownload::isCancelled() const
{
    return mCancelled;
}

QString ZoDownload::message() const
{
    return mMessage;
}

const ZoExercise& ZoDownload::exercise() const
{
    return mExercise;
}

const ZoLesson& ZoDownload::lesson() const
{
    return mLesson;
}

void ZoDownload::queue()
{
    // A queued bar hides its progress and shows "Queued" on an enabled error button, so that
    // clicking it explains the wait.
    mState = Queued;
    pbStatus->hide();
    showState(QT_TR_NOOP("Queued"));
    btnError->setEnabled(true);
    // For an exercise this gives "This Exercise will be downloaded soon.", which cancelWhileQueued
    // expects.
    mMessage = tr("This %1 will be downloaded soon.").arg(mType == kLesson ? tr("Lesson") : tr("Exercise"));
    btnError->show();
}

void ZoDownload::showState(const char* word)
{
    // Keeping the untranslated source lets retranslate apply tr again after a language change;
    // QT_TR_NOOP leaves a string literal, so the pointer stays valid for the program's life.
    mStateWord = word;
    btnError->setText(tr(word));
}

void ZoDownload::retranslate()
{
    // The Designer texts; the title is the content's own and stays.
    const QString title = lblContentTitle->text();
    // retranslateUi resets every Designer text, the title label included, so the title is saved
    // before this call and put back after it.
    retranslateUi(this);
    lblContentTitle->setText(title);
    // This is null until showState first runs; until then btnError keeps its Designer text.
    if (mStateWord)
        btnError->setText(tr(mStateWord));
}

void ZoDownload::moveToHeadOfQueue()
{
    // A cancelled bar keeps its Cancelled face when its turn in the queue comes.
    if (!mCancelled) {
        btnError->hide();
        pbStatus->show();
        btnCancel->show();
    }
}

void ZoDownload::setProgress(int value)
{
    pbStatus->setValue(value);
}

void ZoDownload::displayErrorMessage()
{
    MessageBoxHelper::information(this, mTitle, mMessage);
}

void ZoDownload::goToStudyTab()
{
    if (mMainWindow)
        mMainWindow->refreshTabForms(TabIndex::Study);
}

void ZoDownload::setError(const QString& text)
{
    // The line is logged even during teardown; the early return then skips all widgets and
    // signals.
    qCDebug(lcSearch) << "download of" << lblContentTitle->text() << "ended:" << text;
    if (mDestroying)
        return;
    pbStatus->hide();
    btnDownloadComplete->hide();
    btnCancel->hide();
    // The word depends on mCancelled at the time of the call: a user's cancel shows "Cancelled"
    // with the button off, and any other error shows "Error" with the button on, so that the
    // message can be read.
    showState(mCancelled ? QT_TR_NOOP("Cancelled") : QT_TR_NOOP("Error"));
    btnError->setEnabled(!mCancelled);
    mMessage = text;
    btnError->show();
    // Together these let the queue enable its clear button and start the next job.
    emit enableClearDownloadedButton();
    emit signalMoveNextToHeadOfQueue();
}

// An error that ends the job; nothing more of it runs.
void ZoDownload::fail(const QString& text)
{
    // mCancelled is set only after setError, so the bar shows "Error" rather than "Cancelled", and
    // any later start() only reports itself done.
    setError(text);
    mCancelled = true;
}

void ZoDownload::cancelDownloadProcess()
{
    // The state is read first to choose between stopping a running transfer and marking a queued
    // bar.
    const bool active = mState == Active;
    mCancelled = true;
    if (active) {
        qCDebug(lcSearch) << "cancelling a running download";
        // The bar's face changes only when the transfer reports its end through transferFailed;
        // cancelWhilePolling expects "Cancelled (off)" and "You cancelled it.".
        mTransfer.cancel();
    } else if (!mDestroying) {
        qCDebug(lcSearch) << "cancelling a queued download";
        // A queued bar goes Idle at once and sends no next-in-queue signal; when the queue reaches
        // it, start() emits downloadComplete and finished without using the network.
        mState = Idle;
        btnCancel->hide();
        pbStatus->hide();
        showState(QT_TR_NOOP("Cancelled"));
        btnError->setEnabled(false);
        btnError->show();
        emit enableClearDownloadedButton();
    }
}

void ZoDownload::networkFailure()
{
    // The main window's offline move and the emitted signal each run outside code, so self is
    // checked after each call to stop before a deleted bar is touched.
    QPointer<ZoDownload> self(this);
    if (mMainWindow)
        mMainWindow->moveToOfflineMode();
    if (!self || mDestroying)
        return;
    emit signalMoveToOfflineMode();
    if (!self)
        return;
    // This follows the same order as fail: first the Error face with an enabled button, then the
    // bar is marked cancelled.
    setError(tr("Network Error."));
    mCancelled = true;
}

void ZoDownload::start()
{
    // A bar cancelled while queued, or abandoned, reports itself done so the queue moves on; the
    // transfer is never started.
    if (mCancelled) {
        QPointer<ZoDownload> self(this);
        emit downloadComplete(this);
        if (self)
            emit finished();
        return;
    }
    // cancelDownloadProcess checks for Active to decide whether to cancel the transfer or only
    // mark the bar.
    mState = Active;
    if (mType == kExercise)
        mTransfer.startExercise(mExercise);
    else
        mTransfer.startLesson(mLesson);
}

void ZoDownload::transferCompleted()
{
    // The transfer's stored copy replaces the found one, so callers see the local id;
    // exerciseArrives compares it with the database row.
    if (mType == kExercise)
        mExercise = mTransfer.exercise();
    else
        mLesson = mTransfer.lesson();
    pbStatus->hide();
    btnCancel->hide();
    btnDownloadComplete->show();
    QPointer<ZoDownload> self(this);
    emit downloadComplete(this);
    if (self)
        emit finished();
}

void ZoDownload::transferFailed(DownloadFailure reason)
{
    QPointer<ZoDownload> self(this);
    // Network failures also move the program offline; Cancelled needs only setError, because
    // cancelDownloadProcess already set mCancelled; a lesson member's failure, unless the program
    // went offline, gets memberRefusal's wording; every other failure goes to fail with textOf.
    if (reason == DownloadFailure::Network)
        networkFailure();
    else if (reason == DownloadFailure::Cancelled)
        setError(textOf(reason));
    else if (mTransfer.memberFailure().index >= 0 && reason != DownloadFailure::WentOffline)
        fail(memberRefusal(mTransfer.memberFailure(), reason));
    else
        fail(textOf(reason));
    // setError has already emitted the next-in-queue signal; finished follows unless the bar was
    // deleted meanwhile or is being torn down.
    if (self && !mDestroying)
        emit finished();
}

QString ZoDownload::memberRefusal(const DownloadTransfer::MemberFailure& member, DownloadFailure reason) const
{
    // A member this computer could not keep was not refused; a reason after
    // it says only what it adds.
    const bool notStored = reason == DownloadFailure::NotStored || reason == DownloadFailure::DiskFull
                           || reason == DownloadFailure::NotWritten;
    // NotStored, DiskFull and NotWritten are worded as "could not be stored on this computer"
    // rather than "was refused".
    const QString what = notStored
                             ? tr("Exercise %1 of %2 in this lesson (\"%3\") could not be stored on this computer.")
                             : tr("Exercise %1 of %2 in this lesson (\"%3\") was refused.");
    // For example, index 2 of 5 members named "chat" with reason Refused gives "Exercise 3 of 5 in
    // this lesson ("chat") was refused.", then a line break and textOf(Refused), then a blank line
    // and "Kept on this computer: 2 of the lesson's 5 exercises". NotStored adds no second line,
    // because the first line already says it.
    return what.arg(member.index + 1).arg(member.members).arg(member.name)
           + (reason == DownloadFailure::NotStored ? QString() : QLatin1Char('\n') + textOf(reason))
           + QStringLiteral("\n\n")
           + tr("Kept on this computer: %1 of the lesson's %2 exercises (those before it). The lesson itself was "
                "not stored; downloading it again fetches only what is missing.")
                 .arg(member.index)
                 .arg(member.members);
}

QString ZoDownload::textOf(DownloadFailure reason) const
{
    switch (reason) {
    // None falls through to the empty string after the switch.
    case DownloadFailure::None:
        break;
    case DownloadFailure::Parsing:
        return tr("Parsing Error.");
    case DownloadFailure::Network:
        return tr("Network Error.");
    case DownloadFailure::NotStored:
        return tr("The download could not be stored.");
    case DownloadFailure::Cancelled:
        return tr("You cancelled it.");
    case DownloadFailure::WentOffline:
        return tr("The program went offline, so the download was stopped.");
    case DownloadFailure::NotOneSound:
        return tr("The exercise does not name exactly one sound.");
    case DownloadFailure::SoundNameNotPlain:
        return tr("The name of the exercise's sound is not a plain file name.");
    case DownloadFailure::TooManyFields:
        return tr("The exercise has more than %1 fields.").arg(ContentGate::MaxFieldsPerExercise);
    case DownloadFailure::OtherExercise:
        return tr("The peer sent another exercise than the one asked for.");
    case DownloadFailure::SoundRefused:
        // The transfer's own refusal text is used when it has one; otherwise a generic text is
        // shown, where >> 20 turns MaxSoundBytes into whole megabytes, which the tests expect as
        // 32.
        if (!mTransfer.soundRefusal().isEmpty())
            return tr("The exercise's sound was refused: %1.").arg(mTransfer.soundRefusal());
        return tr("The exercise's sound was refused: the peer does not have it, or it is not a WAV sound "
                  "of at most %1 MB.")
            .arg(ContentGate::MaxSoundBytes >> 20);
    case DownloadFailure::Refused:
        return tr("The exercise was refused: %1.").arg(mTransfer.refusal());
    case DownloadFailure::DiskFull:
        return tr("The disk is full: what arrived could not be written on this computer, and nothing of it was "
                  "kept. Please free some space on the disk, then download again.");
    case DownloadFailure::NotWritten:
        return tr("What arrived could not be written on this computer, and nothing of it was kept: %1.")
            .arg(mTransfer.refusal());
    case DownloadFailure::TooManyMembers:
        return tr("The lesson has more than %1 exercises.").arg(ContentGate::MaxLessonMembers);
    case DownloadFailure::ListsItself:
        return tr("The lesson lists itself as one of its exercises.");
    }
    return QString();
}
