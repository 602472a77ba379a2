#pragma once

#include "DownloadFailure.h"
#include "DownloadStore.h"
#include "ZoExercise.h"
#include "ZoLesson.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class IDbManager;
class INetManager;

// The transfer of one download: asks the network manager for an exercise
// (with its sound and translations) or for a lesson's members not stored yet,
// one after another, polls each transfer's status from the event loop and
// stores what arrived. Ends with completed() or failed(), each at most once;
// nothing of the job runs after either is emitted, so a receiver may delete
// the transfer (later).
class DownloadTransfer : public QObject
{
    Q_OBJECT

public:
    // The status of a transfer the client refused for its content (a sound
    // missing, too large or not a WAV file, or a name that is not plain).
    static constexpr int ContentRefused = -2;
    // The status of a transfer whose sound the client could not write here:
    // the disk is full, or for another reason.
    static constexpr int DiskFullHere = -3;
    static constexpr int NotWrittenHere = -4;
    // The waits between two looks at a status grow from the first to the last.
    static constexpr int FirstWaitMs = 2;
    static constexpr int LastWaitMs = 200;

    // net and store may be null: a job then fails as a network failure or
    // cannot be stored.
    DownloadTransfer(INetManager* net, IDbManager* store, QObject* parent = nullptr);
    ~DownloadTransfer() override;

    // A transfer fails when its status stays 0 for zeroStatusMs, or when it
    // makes no progress for stallMs.
    void setTimeLimits(int zeroStatusMs, int stallMs);

    void startExercise(const ZoExercise& exercise);
    void startLesson(const ZoLesson& lesson);
    // The learner stops the job: a running transfer is cancelled and the job
    // fails as Cancelled.
    void cancel();
    // Stops for good without a word: a running transfer is cancelled.
    void abandon();
    bool isRunning() const;
    // A write of the store begun by this transfer has not ended yet.
    bool isStoring() const;

    // After completion the stored copy, with its local id.
    const ZoExercise& exercise() const;
    // After completion with the local ids of its members.
    const ZoLesson& lesson() const;
    // After a failure as SoundRefused: why the sound was refused, in the
    // learner's language where it is known there; empty when the network
    // client gave no reason.
    QString soundRefusal() const { return mSoundRefusal; }
    // After a failure as Refused or NotWritten: the network client's reason.
    QString refusal() const { return mRefusal; }
    // A reason of the network client in the learner's language where it is
    // known there; any other text as it is.
    static QString localReason(const QString& reason);

    // A lesson that failed on one of its members: which one (counted from
    // 0; -1 when the lesson failed otherwise), of how many, and its term, or
    // its persistent id when its document was not read. The members before
    // it are stored.
    struct MemberFailure
    {
        int index = -1;
        int members = 0;
        QString name;
    };
    const MemberFailure& memberFailure() const;

signals:
    // Progress runs to maximum: 100 for an exercise, the members of a lesson.
    void progressMaximum(int maximum);
    void progress(int value);
    void completed();
    // Network: the manager failed or the transfer stalled; the program
    // should go offline.
    void failed(DownloadFailure reason);

private:
    enum class Kind { Exercise, Lesson };

    // Fetches the lesson's members from mMember on until one is to be downloaded.
    void nextMember();
    void beginPolling(int handle);
    void poll();
    void arrived();
    void exerciseArrived();
    void storeExercise();
    void exerciseStored();
    void memberArrived();
    void storeMember();
    void memberStored();
    // Stores target off the window's thread when the store can, then goes on
    // with then; a job stopped meanwhile hears nothing of it.
    void store(ZoExercise* target, void (DownloadTransfer::*then)());
    // Reads the exercise element of a member document into member.
    DownloadFailure readMember(const QString& text, const QString& persistentId, ZoExercise* member);
    // Adds the running transfer's translations to target, then goes on with
    // then; a document that cannot be read fails the job.
    void addTranslations(ZoExercise* target, void (DownloadTransfer::*then)());
    // Why the client ended the running transfer with this status (-2 to
    // -4), from the reason it gives and the document that came; a lesson's
    // member is named by its term from that document.
    DownloadFailure clientRefusal(int status);
    void storeLesson();
    void complete();
    void fail(DownloadFailure reason);
    void stopPolling(bool cancelTransfer);
    // Reads the document of the running transfer: TooManyFields before any of
    // it is parsed; remembers the sound it names as fetched.
    DownloadFailure glance(const QString& text);
    // The exercise naming that sound is stored: the sound is kept.
    void keepFetched(const QString& name);
    // The exercise is stored, naming storedSound: that sound is kept, and the
    // one fetched goes when it is another.
    void keepStored(const QString& storedSound);
    static void keepSound(const QString& name);
    // Removes the sound the running transfer fetched: a plain name in
    // "Content" written since the transfer began, never a file already there.
    void removeFetched();
    // Removes that sound unless a stored exercise names it (asked only when
    // there is a store).
    static void removeSound(const QString& name, const QDateTime& began, bool hasStore);

    INetManager* mNet = nullptr;
    DownloadStore mStore;
    Kind mKind = Kind::Exercise;
    ZoExercise mExercise;
    ZoLesson mLesson;
    bool mRunning = false;
    int mMember = 0;
    int mMembers = 0;
    // The term of the member whose document was read last.
    QString mMemberTerm;
    MemberFailure mMemberFailure;
    // The lesson's member that arrived, while its translations are read.
    ZoExercise mArrivedMember;
    // Counts the readings of translations and the writes begun and given up:
    // only the last one begun goes on with the job.
    int mReading = 0;
    // The sounds of the writes running: each stays until its write ends.
    QStringList mStoringSounds;
    int mHandle = -1;
    // When the running transfer was asked for, and the sound its document names.
    QDateTime mBegan;
    QString mFetched;
    QString mSoundRefusal;
    QString mRefusal;
    // The cause of the last write that stored nothing (a StoreWriteError::Cause).
    int mStoreCause = 0;
    bool mPolling = false;
    int mHighest = 0;
    int mWaitMs = FirstWaitMs;
    int mZeroStatusMs = 20000;
    int mStallMs = 30000;
    QElapsedTimer mSinceProgress;
    QTimer mPoll;
    // Moves on to the next member from the event loop, so that a long lesson
    // of finished transfers does not nest.
    QTimer mNextMember;
};
