/*
 * Runs one download at a time, of a single exercise or of a lesson's members, through an
 * INetManager, and stores the results through its DownloadStore member. Control runs from
 * startExercise or startLesson to beginPolling and poll, which re-arms a single-shot timer with
 * growing waits until the client reports done, then through arrived to exerciseArrived or
 * memberArrived, a background read of translations, a queued turn that adds them, a store write
 * watched by a QFutureWatcher, and exerciseStored or memberStored, which complete or move to the
 * next member and finally storeLesson. mReading is a generation counter: each asynchronous step
 * captures it and drops its reply once it has moved, as stopPolling makes it do. complete and fail
 * end a run by clearing mRunning and emitting one signal; fail also removes the sound fetched
 * (mFetched) unless a running write still names it (mStoringSounds).
 */
#include "DownloadTransfer.h"

#include "ContentGate.h"
#include "DownloadedSounds.h"
#include "INetManager.h"
#include "SearchLog.h"
#include "WavReader.h"
#include "XmlPathMap.h"
#include "ZoTranslation.h"

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>

namespace {

// Passed as the kind to downloadManifest and getDownloadStatus.
const QString kKind = QStringLiteral("exercise");
// The status of an exercise whose sound and documents are all in.
constexpr int kDone = 100;
// File times may lag the clock by a tick of the system's coarse clock.
constexpr int kFileClockSlackMs = 50;

// The time a transfer asked for now begins, as file times tell it.
QDateTime transferBegins()
{
    // Set 50 ms back, so a sound written just as the transfer begins, with a coarse file time,
    // still counts as placed by it in removeSound.
    return QDateTime::currentDateTimeUtc().addMSecs(-kFileClockSlackMs);
}

} // namespace

// Both timers are single-shot; the zero-interval mNextMember makes nextMember run on a later turn
// of the event loop instead of inside memberStored.
DownloadTransfer::DownloadTransfer(INetManager* net, IDbManager* store, QObject* parent)
    : QObject(parent)
    , mNet(net)
    , mStore(store)
{
    mPoll.setSingleShot(true);
    mPoll.setTimerType(Qt::PreciseTimer);
    connect(&mPoll, &QTimer::timeout, this, &DownloadTransfer::poll);
    mNextMember.setSingleShot(true);
    mNextMember.setInterval(0);
    connect(&mNextMember, &QTimer::timeout, this, &DownloadTransfer::nextMember);
}

DownloadTransfer::~DownloadTransfer()
{
    // Stops any polled transfer at the client without emitting failed.
    abandon();
}

// Both limits are measured from the last rise of the status: zeroStatusMs bounds how long it may
// stay at 0, stallMs how long it may go without rising.
void DownloadTransfer::setTimeLimits(int zeroStatusMs, int stallMs)
{
    mZeroStatusMs = zeroStatusMs;
    mStallMs = stallMs;
}

bool DownloadTransfer::isRunning() const
{
    return mRunning;
}

const ZoExercise& DownloadTransfer::exercise() const
{
    return mExercise;
}

const ZoLesson& DownloadTransfer::lesson() const
{
    return mLesson;
}

const DownloadTransfer::MemberFailure& DownloadTransfer::memberFailure() const
{
    return mMemberFailure;
}

// Checks run in order: an empty id is Parsing, an exercise already stored completes from its
// stored copy without the network, a sound name that is not plain is refused before any download,
// and a negative handle is Network.
void DownloadTransfer::startExercise(const ZoExercise& exercise)
{
    mKind = Kind::Exercise;
    mExercise = exercise;
    mRunning = true;
    mSoundRefusal.clear();
    mRefusal.clear();
    emit progressMaximum(kDone);
    const QString pid = mExercise.pId();
    if (pid.isEmpty()) {
        fail(DownloadFailure::Parsing);
        return;
    }
    if (mStore.isExerciseStored(pid)) {
        if (mStore.takeStoredCopy(&mExercise))
            complete();
        else
            fail(DownloadFailure::NotStored);
        return;
    }
    // This is the name the search gave; the arriving document's name replaces it later.
    if (!ContentGate::isPlainFileName(mExercise.mediaName())) {
        fail(DownloadFailure::SoundNameNotPlain);
        return;
    }
    mBegan = transferBegins();
    const int handle = mNet ? mNet->downloadExercise(pid) : -1;
    if (handle < 0) {
        fail(DownloadFailure::Network);
        return;
    }
    beginPolling(handle);
}

// Member counters and failure are reset before any check, since fail reads them to fill
// mMemberFailure; with mMembers at 0 no member failure is recorded.
void DownloadTransfer::startLesson(const ZoLesson& lesson)
{
    mKind = Kind::Lesson;
    mLesson = lesson;
    mRunning = true;
    mSoundRefusal.clear();
    mRefusal.clear();
    mMember = 0;
    mMembers = 0;
    mMemberFailure = {};
    qCDebug(lcSearch) << "downloading lesson" << mLesson.pId();
    if (mLesson.pId().isEmpty()) {
        fail(DownloadFailure::Parsing);
        return;
    }
    if (mStore.isLessonStored(mLesson.pId())) {
        qCDebug(lcSearch) << "lesson stored already";
        // A lesson stored already gets its member local ids rebuilt from the store.
        mStore.takeStoredMembers(&mLesson);
        complete();
        return;
    }
    const DownloadFailure refusal = DownloadStore::refusalOfLesson(mLesson);
    if (refusal != DownloadFailure::None) {
        fail(refusal);
        return;
    }
    mMembers = DownloadStore::memberCount(mLesson);
    // Members are numbered from 1 again as they are stored.
    mLesson.setExerciseIds({});
    // At least 1, so a lesson without members still has a nonzero range.
    emit progressMaximum(qMax(1, mMembers));
    // A slot connected to progressMaximum may have ended the run.
    if (mRunning)
        nextMember();
}

void DownloadTransfer::nextMember()
{
    // Members already stored are taken without the network: with three members of which the first
    // two are stored, progress reports 1 and 2 and the third is downloaded, after which
    // memberStored re-enters here through mNextMember.
    while (mRunning && mMember < mMembers) {
        const QString pid = mLesson.persistentExerciseId(mMember);
        if (!mStore.isExerciseStored(pid)) {
            // Cleared so a failure names this member by its id unless its term gets read.
            mMemberTerm.clear();
            mBegan = transferBegins();
            const int handle = mNet ? mNet->downloadManifest(pid, kKind) : -1;
            qCDebug(lcSearch) << "member" << pid << "handle" << handle;
            if (handle < 0)
                fail(DownloadFailure::Network);
            else
                beginPolling(handle);
            return;
        }
        const int localId = mStore.localIdOf(pid);
        if (localId <= 0) {
            fail(DownloadFailure::NotStored);
            return;
        }
        mLesson.addExerciseId(QString::number(localId));
        emit progress(++mMember);
    }
    // Reached once every member has its local id in order.
    if (mRunning)
        storeLesson();
}

void DownloadTransfer::beginPolling(int handle)
{
    // Each handle starts with no status seen, the first wait and a fresh stall clock.
    mHandle = handle;
    mPolling = true;
    mHighest = 0;
    mWaitMs = FirstWaitMs;
    mSinceProgress.start();
    // The status is looked at first: a finished transfer moves on at once.
    poll();
}

void DownloadTransfer::poll()
{
    if (!mPolling)
        return;
    // The program went offline meanwhile (another tab, a failed search):
    // the transfer stops and leaves nothing behind.
    if (mNet && mNet->isOfflineLogin() != 0) {
        stopPolling(true);
        fail(DownloadFailure::WentOffline);
        return;
    }
    const int status = mNet ? mNet->getDownloadStatus(mHandle, kKind) : -1;
    // Only a rise restarts the stall clock; a repeated or lower status is not progress.
    if (status > mHighest) {
        mHighest = status;
        mSinceProgress.restart();
    }
    // The client's refusal codes are matched before the general negative-status case.
    if (status == ContentRefused || status == DiskFullHere || status == NotWrittenHere) {
        stopPolling(false);
        fail(clientRefusal(status));
        return;
    }
    if (status < 0) {
        qCDebug(lcSearch) << "transfer" << mHandle << "failed with status" << status;
        stopPolling(false);
        fail(DownloadFailure::Network);
        return;
    }
    if (status == kDone) {
        stopPolling(false);
        // Lesson progress counts members, so only an exercise reports the client's percentage.
        if (mKind == Kind::Exercise)
            emit progress(status);
        // A slot connected to progress may have ended the run.
        if (mRunning)
            arrived();
        return;
    }
    const qint64 elapsed = mSinceProgress.elapsed();
    // With stallMs 30000 and zeroStatusMs 10000, a transfer still at 0 after 10 s fails, and one
    // stuck at 40 fails 30 s after first reaching 40.
    if (elapsed > mStallMs || (elapsed > mZeroStatusMs && status == 0)) {
        // Cancelled, so that the client removes its partial file.
        stopPolling(true);
        fail(DownloadFailure::Network);
        return;
    }
    if (mKind == Kind::Exercise)
        emit progress(status);
    // Waits grow, so that a short transfer is seen done soon after it ends
    // and a long one is looked at five times a second.
    if (mPolling) {
        mPoll.start(mWaitMs);
        mWaitMs = qMin(LastWaitMs, mWaitMs * 2);
    }
}

void DownloadTransfer::arrived()
{
    if (mKind == Kind::Exercise)
        exerciseArrived();
    else
        memberArrived();
}

void DownloadTransfer::exerciseArrived()
{
    // glance runs before parsing and sets mFetched, so a later failure can remove the fetched
    // sound.
    const QString text = mNet->getDownloadXml(mHandle);
    // Without a document the found exercise is stored as it is.
    if (!text.isEmpty()) {
        // Any failure glance gives is reported as TooManyFields, the only one it returns.
        if (glance(text) != DownloadFailure::None) {
            fail(DownloadFailure::TooManyFields);
            return;
        }
        QDomDocument document;
        const QDomElement element = DownloadStore::exerciseElement(text, &document);
        if (element.isNull()) {
            fail(DownloadFailure::Parsing);
            return;
        }
        QString mediaName;
        DownloadFailure refusal = DownloadStore::refusalOf(element, &mediaName);
        // The document must describe the exercise that was asked for; a different persistent id
        // gives OtherExercise.
        if (refusal == DownloadFailure::None && DownloadStore::persistentIdOf(element) != mExercise.pId())
            refusal = DownloadFailure::OtherExercise;
        if (refusal != DownloadFailure::None) {
            fail(refusal);
            return;
        }
        // The client names the sound afresh when its name is taken.
        mExercise.setMediaName(mediaName);
    }
    // mSoundRefusal receives the reason when the sound on disk does not play.
    const DownloadFailure refusal = DownloadStore::soundRefusal(mExercise, &mSoundRefusal);
    if (refusal != DownloadFailure::None) {
        fail(refusal);
        return;
    }
    // Continues asynchronously: translations are read and added, then storeExercise runs.
    addTranslations(&mExercise, &DownloadTransfer::storeExercise);
}

void DownloadTransfer::storeExercise()
{
    store(&mExercise, &DownloadTransfer::exerciseStored);
}

void DownloadTransfer::exerciseStored()
{
    DownloadFailure failure = DownloadFailure::None;
    // mStoreCause was set from the write's result by the watcher in store before this ran.
    if (mStore.storedIdOf(mExercise) <= 0)
        failure = DownloadStore::failureOf(mStoreCause);
    // The study list gets the stored copy, with its local id.
    if (failure == DownloadFailure::None && !mStore.takeStoredCopy(&mExercise))
        failure = DownloadFailure::NotStored;
    if (failure != DownloadFailure::None) {
        fail(failure);
        return;
    }
    // mExercise now holds the stored copy, so the sound kept is the one the store names.
    keepStored(mExercise.mediaName());
    complete();
}

void DownloadTransfer::memberArrived()
{
    const QString pid = mLesson.persistentExerciseId(mMember);
    const QString text = mNet->getDownloadXml(mHandle);
    mArrivedMember = ZoExercise();
    // Unlike a single exercise, a member without a document is a Network failure.
    DownloadFailure failure = text.isEmpty() ? DownloadFailure::Network : readMember(text, pid, &mArrivedMember);
    if (failure == DownloadFailure::None)
        failure = DownloadStore::soundRefusal(mArrivedMember, &mSoundRefusal);
    if (failure != DownloadFailure::None) {
        fail(failure);
        return;
    }
    addTranslations(&mArrivedMember, &DownloadTransfer::storeMember);
}

void DownloadTransfer::storeMember()
{
    store(&mArrivedMember, &DownloadTransfer::memberStored);
}

void DownloadTransfer::memberStored()
{
    const int localId = mStore.storedIdOf(mArrivedMember);
    if (localId <= 0) {
        fail(DownloadStore::failureOf(mStoreCause));
        return;
    }
    // The stored copy's sound may differ from the one fetched when another write stored the member
    // first.
    keepStored(mStore.storedSoundOf(mArrivedMember));
    qCDebug(lcSearch) << "stored member" << mArrivedMember.pId() << "as" << localId;
    mLesson.addExerciseId(QString::number(localId));
    emit progress(++mMember);
    // Scheduled on a later turn rather than called here.
    if (mRunning)
        mNextMember.start();
}

DownloadFailure DownloadTransfer::readMember(const QString& text, const QString& persistentId, ZoExercise* member)
{
    // The same order of checks as exerciseArrived, with a missing persistent id counted as Parsing
    // before refusalOf runs.
    if (glance(text) != DownloadFailure::None)
        return DownloadFailure::TooManyFields;
    QDomDocument document;
    const QDomElement element = DownloadStore::exerciseElement(text, &document);
    if (element.isNull() || DownloadStore::persistentIdOf(element).isEmpty())
        return DownloadFailure::Parsing;
    QString mediaName;
    const DownloadFailure refusal = DownloadStore::refusalOf(element, &mediaName);
    if (refusal != DownloadFailure::None)
        return refusal;
    if (DownloadStore::persistentIdOf(element) != persistentId)
        return DownloadFailure::OtherExercise;
    QDomDocument single;
    // The element gets a document of its own so the path map reads only the exercise.
    single.appendChild(single.importNode(element, true));
    *member = mNet->exerciseFromXml(XmlPathMap(single), mStore.lookup());
    if (member->pId().isEmpty())
        return DownloadFailure::Parsing;
    // The checked name from the document overrides whatever exerciseFromXml set.
    member->setMediaName(mediaName);
    // Kept so a later failure of this member names it by its term.
    mMemberTerm = member->term();
    return DownloadFailure::None;
}

void DownloadTransfer::addTranslations(ZoExercise* target, void (DownloadTransfer::*then)())
{
    // Fetched and read off the window's thread: the document may be long. A
    // job stopped meanwhile hears nothing of it.
    const int reading = ++mReading;
    // reading is compared twice, when the reply comes and again in the queued turn, since
    // stopPolling or a new step may bump mReading between them; an empty reply, "OK" or
    // "ExerciseHasNoTranslations" are accepted, any other reply is Parsing.
    mNet->readTranslationsInBackground(mHandle, this,
                                       [this, target, then, reading](const QString& reply,
                                                                     const QList<ZoTranslation>& translations,
                                                                     const QList<ZoExercise>& terms) {
                                           if (reading != mReading || !mRunning)
                                               return;
                                           // No document, or none of its own: the exercise has no translations.
                                           if (!reply.isEmpty() && reply != QLatin1String("OK")
                                               && reply != QLatin1String("ExerciseHasNoTranslations")) {
                                               qCDebug(lcSearch) << "translations not read:" << reply;
                                               fail(DownloadFailure::Parsing);
                                               return;
                                           }
                                           // Added in a turn of its own: making them took this one.
                                           QMetaObject::invokeMethod(
                                               this,
                                               [this, target, then, reading, translations, terms] {
                                                   if (reading != mReading || !mRunning)
                                                       return;
                                                   mStore.addTranslations(translations, terms, target);
                                                   (this->*then)();
                                               },
                                               Qt::QueuedConnection);
                                       });
}

void DownloadTransfer::store(ZoExercise* target, void (DownloadTransfer::*then)())
{
    // An exercise may bring many translations: written off the window's
    // thread. A job stopped meanwhile hears nothing of it; the sound it
    // fetched follows what the write did, also when the job is gone.
    const int storing = ++mReading;
    // Copied now and listed in mStoringSounds, so removeFetched leaves this sound alone while the
    // write runs; the handler removes one entry when it ends.
    const QString fetched = mFetched;
    mStoringSounds.append(fetched);
    const QDateTime began = mBegan;
    const QString pid = target->pId();
    const bool hasStore = mStore.canStore();
    const QPointer<DownloadTransfer> job(this);
    // The watcher has no parent and deletes itself once finished; it is connected before setFuture
    // so the finished signal of an already-ready future still reaches the handler.
    auto* watcher = new QFutureWatcher<IDbBackground::Written>();
    connect(watcher, &QFutureWatcherBase::finished, watcher,
            [job, watcher, storing, then, fetched, began, pid, hasStore] {
                watcher->deleteLater();
                if (job) {
                    job->mStoringSounds.removeOne(fetched);
                    if (storing == job->mReading && job->mRunning) {
                        const QFuture<IDbBackground::Written> written = watcher->future();
                        // A future without a result counts as cause 0.
                        job->mStoreCause = written.resultCount() > 0 ? written.result().cause : 0;
                        (job.data()->*then)();
                        return;
                    }
                }
                // Another write may have stored the exercise first, with a
                // sound of its own: this one stays only when it is named.
                if (hasStore && ZoDbHelper().isSoundFileStored(fetched))
                    keepSound(fetched);
                else
                    removeSound(fetched, began, hasStore);
            });
    watcher->setFuture(mStore.beginStoring(target));
}

bool DownloadTransfer::isStoring() const
{
    // True while any write started by store has not finished; the same name may be listed more
    // than once.
    return !mStoringSounds.isEmpty();
}

DownloadFailure DownloadTransfer::clientRefusal(int status)
{
    // The client's reason and document are read for every refusal status; glance also sets
    // mFetched so fail can remove the sound.
    const QString reason = mNet ? mNet->getDownloadRefusal(mHandle) : QString();
    const QString text = mNet ? mNet->getDownloadXml(mHandle) : QString();
    DownloadFailure refusal = DownloadFailure::None;
    if (!text.isEmpty()) {
        refusal = glance(text);
        QDomDocument document;
        const QDomElement element = refusal == DownloadFailure::None ? DownloadStore::exerciseElement(text, &document)
                                                                     : QDomElement();
        if (!element.isNull()) {
            // A term already read for this member is kept.
            if (mMemberTerm.isEmpty())
                mMemberTerm = DownloadStore::termOf(element);
            refusal = DownloadStore::refusalOf(element);
        }
    }
    // Precedence: DiskFullHere and NotWrittenHere win over the document, which wins over the
    // reason text; for NotWritten the reason is kept as the client worded it.
    if (status == DiskFullHere)
        return DownloadFailure::DiskFull;
    if (status == NotWrittenHere) {
        mRefusal = reason;
        return DownloadFailure::NotWritten;
    }
    // What the document shows is said in the program's own words.
    if (refusal != DownloadFailure::None)
        return refusal;
    // A reason "sound: it arrived cut short" with a clean document gives SoundRefused and the
    // translated "it arrived cut short"; a refusal with no reason at all is also SoundRefused.
    const QString sound = QStringLiteral("sound: ");
    if (reason.startsWith(sound)) {
        mSoundRefusal = localReason(reason.mid(sound.size()));
        return DownloadFailure::SoundRefused;
    }
    if (!reason.isEmpty()) {
        mRefusal = localReason(reason);
        return DownloadFailure::Refused;
    }
    return DownloadFailure::SoundRefused;
}

QString DownloadTransfer::localReason(const QString& reason)
{
    // The client's own reasons for refusing a sound, as it words them.
    static const char* const own[] = {QT_TR_NOOP("the peer does not have it"),
                                      QT_TR_NOOP("it is longer than the peer said"),
                                      QT_TR_NOOP("it arrived cut short")};
    for (const char* text : own) {
        if (reason == QLatin1String(text))
            return tr(text);
    }
    return WavReader::localReasonOf(reason);
}

void DownloadTransfer::storeLesson()
{
    const DownloadFailure failure = mStore.storeLesson(&mLesson);
    if (failure != DownloadFailure::None)
        fail(failure);
    else
        complete();
}

void DownloadTransfer::cancel()
{
    // A job not running ignores cancel; otherwise fail still records the member failure and
    // removes the fetched sound.
    if (!mRunning)
        return;
    stopPolling(true);
    fail(DownloadFailure::Cancelled);
}

void DownloadTransfer::abandon()
{
    // Ends the run without a signal and leaves mFetched in place.
    stopPolling(true);
    mRunning = false;
}

void DownloadTransfer::stopPolling(bool cancelTransfer)
{
    mPoll.stop();
    mNextMember.stop();
    // Translations still being read are not wanted any more.
    ++mReading;
    // Only a handle still being polled is cancelled at the client; a second call finds mPolling
    // false.
    if (mPolling && cancelTransfer && mNet)
        mNet->cancelDownload(mHandle);
    mPolling = false;
}

void DownloadTransfer::complete()
{
    mRunning = false;
    emit completed();
}

DownloadFailure DownloadTransfer::glance(const QString& text)
{
    QString name;
    const DownloadFailure failure = DownloadStore::glance(text, &name);
    // Overwritten on each look, empty when no name was read.
    mFetched = name;
    return failure;
}

void DownloadTransfer::keepFetched(const QString& name)
{
    // Cleared before keeping, so a later fail does not remove the kept sound.
    mFetched.clear();
    keepSound(name);
}

void DownloadTransfer::keepStored(const QString& storedSound)
{
    // Another write stored the exercise first, with the sound it fetched:
    // the one this transfer fetched is no one's.
    if (!mFetched.isEmpty() && !storedSound.isEmpty() && mFetched != storedSound)
        removeFetched();
    // When the names agree or either is empty, only the stored sound is kept and mFetched cleared.
    keepFetched(storedSound);
}

void DownloadTransfer::keepSound(const QString& name)
{
    // Names that are not plain file names are never handed on.
    if (ContentGate::isPlainFileName(name))
        DownloadedSounds::keep(QDir(QStringLiteral("Content")), name);
}

void DownloadTransfer::removeFetched()
{
    const QString name = mFetched;
    mFetched.clear();
    // A write running may name it: it is settled when the write ends.
    if (!mStoringSounds.contains(name))
        removeSound(name, mBegan, mStore.canStore());
}

void DownloadTransfer::removeSound(const QString& name, const QDateTime& began, bool hasStore)
{
    // A sound with no valid start time is never removed.
    if (!ContentGate::isPlainFileName(name) || !began.isValid())
        return;
    // Placed by the download and not kept: it still has its partial name.
    if (DownloadedSounds::discard(QDir(QStringLiteral("Content")), name))
        return;
    const QString path = ContentGate::filePathIn(QStringLiteral("Content"), name);
    const QFileInfo info(path);
    // Only a regular file, not a link, written at or after the transfer began is removed: a file
    // older than began is left.
    if (!info.isFile() || info.isSymLink() || info.lastModified().toUTC() < began)
        return;
    // A stored exercise that names it keeps it.
    if (hasStore && ZoDbHelper().isSoundFileStored(name))
        return;
    qCDebug(lcSearch) << "removing the refused download's sound" << name;
    QFile::remove(path);
}

void DownloadTransfer::fail(DownloadFailure reason)
{
    // Recorded only while a lesson member is current: its index, the member count, and its term or
    // else its id.
    if (mKind == Kind::Lesson && mMember < mMembers) {
        const QString pid = mLesson.persistentExerciseId(mMember);
        mMemberFailure = {mMember, mMembers, mMemberTerm.isEmpty() ? pid : mMemberTerm};
    }
    // Polling stops and the sound goes before mRunning is cleared and failed is emitted, so slots
    // see a stopped job.
    stopPolling(false);
    removeFetched();
    mRunning = false;
    emit failed(reason);
}
