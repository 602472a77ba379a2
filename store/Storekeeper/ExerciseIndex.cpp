#include "ExerciseIndex.h"

#include "ExerciseSnapshot.h"
#include "ZoDbConnection.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

namespace {

bool readNumber(sqlite3* handle, const char* sql, qint64* value)
{
    sqlite3_stmt* statement = nullptr;
    bool ok = sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) == SQLITE_OK
              && sqlite3_step(statement) == SQLITE_ROW;
    if (ok)
        *value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return ok;
}

// data_version moves with commits of other connections, total_changes()
// with every write of this one.
bool readVersion(sqlite3* handle, qint64* dataVersion, qint64* changes)
{
    return handle && readNumber(handle, "PRAGMA data_version", dataVersion)
           && readNumber(handle, "SELECT total_changes()", changes);
}

// Reads the rows on a connection whose read has begun, then closes it: all
// of them, or with a base those of the exercises in ids and above lastId into
// a copy of it.
std::shared_ptr<ExerciseSnapshot> readAndClose(sqlite3* reader, const std::function<void()>& hook,
                                               const std::atomic<bool>* stop,
                                               const std::shared_ptr<const ExerciseSnapshot>& base,
                                               const std::vector<qint64>& ids, qint64 lastId)
{
    if (hook)
        hook();
    std::shared_ptr<ExerciseSnapshot> rows = base ? base->withExercisesRead(reader, ids, lastId)
                                                  : ExerciseSnapshot::load(reader, stop);
    // The type-ahead's own order, made here rather than at the first search.
    if (rows)
        rows->prepareOrder(1);
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    return rows;
}

} // namespace

ExerciseIndex::ExerciseIndex() = default;

ExerciseIndex::~ExerciseIndex()
{
    clear();
}

ExerciseIndex::Load::~Load()
{
    if (thread.joinable())
        thread.join();
}

void ExerciseIndex::setLoadHook(std::function<void()> hook)
{
    mLoadHook = std::move(hook);
}

void ExerciseIndex::setLoadedCallback(std::function<void()> callback)
{
    mLoadedCallback = std::move(callback);
}

void ExerciseIndex::stopLoading()
{
    if (mLoad)
        mLoad->stop->store(true);
}

bool ExerciseIndex::takeUpLoaded(QSqlDatabase database)
{
    if (!mLoad || mLoad->rows.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    const bool taken = takeLoaded(database, false);
    // Written to meanwhile: brought up to date off this thread.
    if (isLoading())
        return false;
    if (taken)
        return true;
    // Read before the file changed: read again, still off this thread.
    startLoading(database);
    return !isLoading();
}

void ExerciseIndex::startLoading(QSqlDatabase database)
{
    if (!mSnapshot)
        beginRead(database, nullptr, {}, 0);
}

bool ExerciseIndex::beginRead(QSqlDatabase database, std::shared_ptr<const ExerciseSnapshot> base,
                              std::vector<qint64> ids, qint64 lastId)
{
    sqlite3* handle = ZoDbConnection::handle(database);
    // Not inside a transaction of the store's connection: the reader would
    // not see what it wrote so far.
    if (mSnapshot || mLoad || !handle || sqlite3_threadsafe() == 0 || sqlite3_get_autocommit(handle) == 0)
        return false;
    const char* file = sqlite3_db_filename(handle, "main");
    if (!file || !*file)
        return false;
    auto load = std::make_unique<Load>();
    if (!readVersion(handle, &load->dataVersion, &load->changes))
        return false;
    sqlite3* reader = nullptr;
    if (sqlite3_open_v2(file, &reader, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(reader);
        return false;
    }
    sqlite3_busy_timeout(reader, 5000);
    // The read begins here, before the store's next write: the rows are
    // those of this moment whenever the thread gets to them.
    if (sqlite3_exec(reader, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK
        || !readNumber(reader, "SELECT COALESCE(MAX(lmid), 0) FROM m", &load->lastId)) {
        sqlite3_close(reader);
        return false;
    }
    // The rows are there for the taking before the callback runs. A base is
    // read only: nothing on this thread touches it while the read runs.
    std::packaged_task<std::shared_ptr<ExerciseSnapshot>()> read(
        [reader, hook = mLoadHook, stop = load->stop, base = std::move(base), ids = std::move(ids), lastId] {
            return readAndClose(reader, hook, stop.get(), base, ids, lastId);
        });
    load->rows = read.get_future();
    try {
        load->thread = std::thread([read = std::move(read), loaded = mLoadedCallback, stop = load->stop]() mutable {
            read();
            if (loaded && !stop->load())
                loaded();
        });
    } catch (const std::system_error&) {
        sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(reader);
        return false;
    }
    mLoad = std::move(load);
    return true;
}

void ExerciseIndex::readAgainInBackground(QSqlDatabase database)
{
    qint64 dataVersion = 0;
    qint64 changes = 0;
    if (!mSnapshot || mLoad || mJobs > 0 || !readVersion(ZoDbConnection::handle(database), &dataVersion, &changes)
        || (sameVersion(dataVersion, mDataVersion) && changes == mChanges))
        return;
    mSnapshot.reset();
    startLoading(database);
}

bool ExerciseIndex::takeLoaded(QSqlDatabase database, bool followHere)
{
    const std::unique_ptr<Load> load = std::move(mLoad);
    std::shared_ptr<ExerciseSnapshot> rows = load->rows.get();
    if (!rows)
        return true;
    sqlite3* handle = ZoDbConnection::handle(database);
    qint64 dataVersion = 0;
    qint64 changes = 0;
    if (!load->followed || load->inWrite || !readVersion(handle, &dataVersion, &changes)
        || !sameVersion(dataVersion, load->dataVersion) || changes != load->changes)
        return false;
    if (load->rowsWritten) {
        if (!followHere && beginRead(database, rows, load->ids, load->lastId))
            return true;
        rows = rows->withExercisesRead(handle, load->ids, load->lastId);
        if (!rows)
            return true;
    }
    mSnapshot = std::move(rows);
    mDataVersion = dataVersion;
    mChanges = changes;
    return true;
}

std::shared_ptr<const ExerciseSnapshot> ExerciseIndex::current(QSqlDatabase database)
{
    if (mLoad)
        takeLoaded(database, true);
    sqlite3* handle = ZoDbConnection::handle(database);
    if (!handle)
        return nullptr;
    // One read transaction, so the tables are read as of one moment; the
    // marks are taken first, so a later commit is never taken as read.
    const bool own = sqlite3_get_autocommit(handle) != 0;
    if (own && sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return nullptr;
    qint64 dataVersion = 0;
    qint64 changes = 0;
    bool ok = readVersion(handle, &dataVersion, &changes);
    if (ok && (!mSnapshot || !sameVersion(dataVersion, mDataVersion) || changes != mChanges)) {
        mSnapshot.reset();
        mSnapshot = ExerciseSnapshot::load(handle);
        ++mWholeReads;
        ok = mSnapshot != nullptr;
        mDataVersion = dataVersion;
        mChanges = changes;
    }
    if (own)
        sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
    if (!ok) {
        mSnapshot.reset();
        return nullptr;
    }
    return mSnapshot;
}

qint64 ExerciseIndex::memoryBytes() const
{
    return mSnapshot ? mSnapshot->memoryBytes() : 0;
}

void ExerciseIndex::clear()
{
    stopLoading();
    if (mLoad)
        mLoad->rows.wait();
    mLoad.reset();
    mSnapshot.reset();
    mDataVersion = -1;
    mChanges = -1;
    mTracking = false;
    mJobs = 0;
}

void ExerciseIndex::beforeWrite(QSqlDatabase database)
{
    mTracking = false;
    sqlite3* handle = ZoDbConnection::handle(database);
    qint64 dataVersion = 0;
    qint64 changes = 0;
    if (mLoad) {
        Load& load = *mLoad;
        qint64 lastId = 0;
        if (!load.followed)
            return;
        if (!readVersion(handle, &dataVersion, &changes) || !sameVersion(dataVersion, load.dataVersion)
            || changes != load.changes || !readNumber(handle, "SELECT COALESCE(MAX(lmid), 0) FROM m", &lastId)) {
            load.followed = false;
            return;
        }
        // Exercises this write adds lie above the highest id now.
        load.lastId = std::min(load.lastId, lastId);
        load.inWrite = true;
        return;
    }
    if (!mSnapshot || !readVersion(handle, &dataVersion, &changes) || !sameVersion(dataVersion, mDataVersion)
        || changes != mChanges || !readNumber(handle, "SELECT COALESCE(MAX(lmid), 0) FROM m", &mLastId))
        return;
    mTracking = true;
}

void ExerciseIndex::afterWrite(QSqlDatabase database, bool rowsChanged, const QList<qint64>& exerciseIds)
{
    if (mLoad) {
        Load& load = *mLoad;
        if (!load.inWrite)
            return;
        load.inWrite = false;
        sqlite3* handle = ZoDbConnection::handle(database);
        qint64 dataVersion = 0;
        qint64 changes = 0;
        if (!readVersion(handle, &dataVersion, &changes) || !sameVersion(dataVersion, load.dataVersion)) {
            load.followed = false;
            return;
        }
        if (rowsChanged && changes != load.changes) {
            load.ids.insert(load.ids.end(), exerciseIds.cbegin(), exerciseIds.cend());
            load.rowsWritten = true;
        }
        load.changes = changes;
        return;
    }
    if (!mTracking)
        return;
    mTracking = false;
    sqlite3* handle = ZoDbConnection::handle(database);
    qint64 dataVersion = 0;
    qint64 changes = 0;
    // Another connection's commit in between: the next query reads everything.
    if (!readVersion(handle, &dataVersion, &changes) || !sameVersion(dataVersion, mDataVersion))
        return;
    if (changes == mChanges)
        return;
    if (!rowsChanged) {
        mChanges = changes;
        return;
    }
    std::shared_ptr<ExerciseSnapshot> changed =
        mSnapshot->withExercisesRead(handle, std::vector<qint64>(exerciseIds.cbegin(), exerciseIds.cend()), mLastId);
    if (!changed)
        return;
    mSnapshot = std::move(changed);
    mChanges = changes;
}

void ExerciseIndex::jobBegins(QSqlDatabase database)
{
    if (mJobs++ > 0)
        return;
    // From here on a change of the file is taken for the jobs': one made
    // before by another connection must not be.
    qint64 dataVersion = 0;
    qint64 changes = 0;
    const bool read = readVersion(ZoDbConnection::handle(database), &dataVersion, &changes);
    if (mLoad) {
        if (!read || dataVersion != mLoad->dataVersion)
            mLoad->followed = false;
    } else if (!read || dataVersion != mDataVersion) {
        mDataVersion = -1;
    }
}

void ExerciseIndex::jobEnded(QSqlDatabase database, bool rowsChanged, const QList<qint64>& exerciseIds, qint64 lastId)
{
    if (mJobs == 0)
        return;
    --mJobs;
    sqlite3* handle = ZoDbConnection::handle(database);
    qint64 dataVersion = 0;
    qint64 changes = 0;
    const bool followed = readVersion(handle, &dataVersion, &changes) && (!rowsChanged || lastId >= 0);
    if (mLoad) {
        Load& load = *mLoad;
        if (!followed) {
            load.followed = false;
        } else if (rowsChanged) {
            load.ids.insert(load.ids.end(), exerciseIds.cbegin(), exerciseIds.cend());
            load.lastId = std::min(load.lastId, lastId);
            load.rowsWritten = true;
        }
        if (mJobs == 0 && load.followed)
            load.dataVersion = dataVersion;
        return;
    }
    if (!mSnapshot || mDataVersion < 0)
        return;
    if (!followed || changes != mChanges) {
        mDataVersion = -1;
        return;
    }
    if (mJobs == 0)
        mDataVersion = dataVersion;
    if (!rowsChanged)
        return;
    // The job's exercises are read into a copy off this thread; a search
    // meanwhile waits for it. Only when that cannot be begun, here.
    std::vector<qint64> ids(exerciseIds.cbegin(), exerciseIds.cend());
    std::shared_ptr<const ExerciseSnapshot> base = std::move(mSnapshot);
    if (beginRead(database, base, ids, lastId))
        return;
    mSnapshot = base->withExercisesRead(handle, ids, lastId);
    if (!mSnapshot)
        mDataVersion = -1;
}
