#pragma once

#include <QList>
#include <QSqlDatabase>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

class ExerciseSnapshot;

// The store's copy of the exercise rows, read again whenever the database
// has changed, on this connection or on another one. A snapshot handed out
// stays as it was for as long as its holder keeps it.
class ExerciseIndex
{
public:
    ExerciseIndex();
    ~ExerciseIndex();
    ExerciseIndex(const ExerciseIndex&) = delete;
    ExerciseIndex& operator=(const ExerciseIndex&) = delete;

    // The rows as they are now; null when they cannot be read this way (not
    // an SQLite connection, or a statement failed). While a background read
    // is under way, waits for it to end.
    std::shared_ptr<const ExerciseSnapshot> current(QSqlDatabase database);
    // Without a snapshot and a read under way: begins reading the rows as they
    // are now on a connection and thread of their own. Writes through the
    // brackets below meanwhile are read again into it when it is taken up.
    void startLoading(QSqlDatabase database);
    // When the rows kept are no longer those of the file (another connection
    // wrote, and no job of the store runs): forgets them and begins reading
    // them as startLoading does.
    void readAgainInBackground(QSqlDatabase database);
    bool isLoading() const { return mLoad != nullptr; }
    // Runs on the loading thread once its read has begun, before any row is read.
    void setLoadHook(std::function<void()> hook);
    // Runs on the loading thread once its rows can be taken up without a
    // wait; not when the read was stopped.
    void setLoadedCallback(std::function<void()> callback);
    // When the read has ended: makes its rows the snapshot and returns true.
    // Rows the store wrote to meanwhile are brought up to date in a read begun
    // anew, rows no longer those of the file are read again: then the result
    // is false, as it is while the read runs. Never waits.
    bool takeUpLoaded(QSqlDatabase database);
    // Lets a read under way end at its next row; it then gives no rows.
    void stopLoading();
    // How often every row was read on the caller's thread.
    int wholeReads() const { return mWholeReads; }
    // Bytes held by the current snapshot.
    qint64 memoryBytes() const;
    // Forgets the snapshot (the connection is about to close).
    void clear();

    // Bracket one of the store's own writes. When the snapshot was current
    // before it, it stays current: with rowsChanged the rows of the listed
    // exercises and of those the write added are read again into a copy;
    // without, the write is one that leaves the exercise rows as they were
    // (transfer marks, lessons, users).
    void beforeWrite(QSqlDatabase database);
    void afterWrite(QSqlDatabase database, bool rowsChanged, const QList<qint64>& exerciseIds);

    // Bracket a write of one of the store's background jobs, on a connection
    // of its own: jobBegins before the job is started, jobEnded on this
    // thread once it has ended, with what it may have changed as for
    // afterWrite; lastId is the highest manifest id before the job wrote (-1:
    // not known). While jobs run, a change of the file is taken for theirs;
    // each job's exercises are read again into the rows when it ends, off
    // this thread as a read (or into a read under way), so the rows stay
    // current without a whole read. A change by another connection while
    // jobs run is not seen.
    void jobBegins(QSqlDatabase database);
    void jobEnded(QSqlDatabase database, bool rowsChanged, const QList<qint64>& exerciseIds, qint64 lastId);

private:
    // A read on its own connection, and the store's writes since it began.
    struct Load
    {
        Load() = default;
        Load(const Load&) = delete;
        Load& operator=(const Load&) = delete;
        // Waits for the thread.
        ~Load();
        std::future<std::shared_ptr<ExerciseSnapshot>> rows;
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
        qint64 dataVersion = -1; // of the store's connection
        qint64 changes = -1;     // after the last write followed
        qint64 lastId = 0;       // no exercise at or below it was added since
        std::vector<qint64> ids; // exercises whose rows the writes changed
        bool rowsWritten = false;
        bool followed = true; // every write since has gone through the brackets
        bool inWrite = false;
    };
    // Begins a read as startLoading does; with a base, the exercises in ids
    // and above lastId are read into a copy of it instead of every row. False
    // when it could not be begun.
    bool beginRead(QSqlDatabase database, std::shared_ptr<const ExerciseSnapshot> base, std::vector<qint64> ids,
                   qint64 lastId);
    // Waits for the read and makes it the snapshot, brought up to date (here,
    // or else in a read begun anew); none when a write was not followed or
    // another connection wrote. False when rows were read but were not those
    // of the file any more.
    bool takeLoaded(QSqlDatabase database, bool followHere);
    // Whether a data version read now may stand for the one marked: the same,
    // or jobs run whose changes are followed when they end.
    bool sameVersion(qint64 now, qint64 marked) const { return marked >= 0 && (mJobs > 0 || now == marked); }

    std::unique_ptr<Load> mLoad;
    std::function<void()> mLoadHook;
    std::function<void()> mLoadedCallback;
    std::shared_ptr<ExerciseSnapshot> mSnapshot;
    int mWholeReads = 0;
    // Background jobs of the store begun and not yet ended.
    int mJobs = 0;
    // -1: the snapshot is not known to be current.
    qint64 mDataVersion = -1;
    qint64 mChanges = -1;
    // Set by beforeWrite when the snapshot was current: the highest manifest id then.
    bool mTracking = false;
    qint64 mLastId = 0;
};
