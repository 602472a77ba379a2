#include "Storekeeper.h"

#include "CountedWrite.h"
#include "ExerciseIndex.h"
#include "IdList.h"
#include "JobConnection.h"
#include "StatementCache.h"
#include "StoreLog.h"
#include "StoreWriteError.h"
#include "UploadCounter.h"
#include "ZoDbBase.h"
#include "ZoDbConnection.h"
#include "ZoDbExercise.h"
#include "ZoDbHelper.h"
#include "ZoDbLesson.h"
#include "ZoDbUser.h"
#include "ZoDbUserFluency.h"
#include "ZoExercise.h"
#include "ZoLesson.h"
#include "ZoUser.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFuture>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdlib>

namespace {

const QLatin1String kExercise("Exercise");
const QLatin1String kLesson("Lesson");
const QLatin1String kUser("User");
const QLatin1String kFluency("Fluency");
const char* const kFileName = "vireda.db";

Storekeeper* openStore = nullptr;

// Runs work(connection, helper) on a thread and a connection of its own to
// the file; a connection that does not open gives an empty result.
// The helper is made here, where the resource plug-ins may load: the jobs
// read no names.
template <class Work>
auto onOwnConnection(const QString& file, Work work,
                     std::shared_ptr<ZoDbHelper> helper = std::make_shared<ZoDbHelper>())
{
    return QtConcurrent::run([file, work, helper] {
        const JobConnection connection(file);
        using Result = decltype(work(connection.database(), helper.get()));
        return connection.isOpen() ? work(connection.database(), helper.get()) : Result();
    });
}

// Removes the exercises a slice at a time, each slice told to sliceDone on
// receiver's thread while this one waits; ends when it returns false.
ExerciseRemoval removeInSlices(QSqlDatabase database, ZoDbHelper* helper, const QStringList& localIds,
                               QObject* receiver, const std::function<bool(const ExerciseRemoval&)>& sliceDone)
{
    // A slice takes about this long, beside the first one's single exercise:
    // Abort is seen at once.
    const int sliceMs = 40;
    // One checkpoint at the end in place of one every few slices: a page the
    // slices change again and again goes into the file once, with one wait
    // for the disk. A slice's pages stay in memory until its commit.
    QSqlQuery(database).exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
    QSqlQuery(database).exec(QStringLiteral("PRAGMA cache_size = -32768"));
    ZoDbExercise exercises(database, nullptr, helper);
    ExerciseRemoval all;
    int budgetMs = 0;
    for (qsizetype next = 0; next < localIds.size(); budgetMs = sliceMs) {
        const ExerciseRemoval slice = exercises.removeSlice(localIds, &next, budgetMs);
        all.removed += slice.removed;
        all.inLessons += slice.inLessons;
        all.failed += slice.failed;
        bool goOn = true;
        if (receiver && sliceDone)
            QMetaObject::invokeMethod(
                receiver, [&] { goOn = sliceDone(slice); }, Qt::BlockingQueuedConnection);
        if (!goOn)
            break;
    }
    QSqlQuery(database).exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
    return all;
}

QList<qint64> oneId(const QString& text)
{
    qint64 id = 0;
    return IdList::toId(text, &id) ? QList<qint64>{id} : QList<qint64>{};
}

} // namespace

Storekeeper::Storekeeper()
    : QWidget(nullptr)
{
    open();
    mStatements = std::make_unique<StatementCache>(mDatabase);
    mHelper = std::make_unique<ZoDbHelper>(mDatabase);
    mExerciseIndex = std::make_unique<ExerciseIndex>();
    // Called on the loading thread; the store waits for that thread before it goes.
    mExerciseIndex->setLoadedCallback(
        [this] { QMetaObject::invokeMethod(this, &Storekeeper::takeUpExerciseRows, Qt::QueuedConnection); });
    mUploadCounter = std::make_unique<UploadCounter>();
    openStore = this;
    qAddPostRoutine(&Storekeeper::closeAtShutdown);
    // A process ended by exit() with the application object still there (a
    // library's exit) destroys the plug-in only after Qt SQL's registry.
    // Registered once the registry exists, this runs before it goes.
    static const bool closedAtExit = std::atexit(&Storekeeper::closeAtShutdown) == 0;
    Q_UNUSED(closedAtExit);
}

Storekeeper::~Storekeeper()
{
    qRemovePostRoutine(&Storekeeper::closeAtShutdown);
    close();
    if (openStore == this)
        openStore = nullptr;
}

void Storekeeper::closeAtShutdown()
{
    if (openStore)
        openStore->close();
}

void Storekeeper::close()
{
    mStatements.reset();
    mHelper.reset();
    if (mExerciseIndex)
        mExerciseIndex->clear();
    if (mUploadCounter)
        mUploadCounter->clear();
    mLessonCounts.clear();
    const bool opened = mDatabase.isValid();
    mDatabase = QSqlDatabase();
    if (opened)
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

int Storekeeper::open()
{
    mDatabase = ZoDbConnection::open(QString::fromLatin1(kFileName));
    if (mDatabase.isOpen()) {
        addIndexes();
        return 1;
    }
    qCWarning(lcStore).noquote().nospace() << "cannot open " << kFileName;
    return 0;
}

void Storekeeper::addIndexes()
{
    // Lead from a user to their pending manifests, and from a manifest to its
    // links; made when missing, the tables stay as they are. A file that cannot
    // take them still works, only slower.
    static const char* const indexes[] = {
        "CREATE INDEX IF NOT EXISTS idx_m_upload ON m (sbun, ddl, dul, dnul)",
        "CREATE INDEX IF NOT EXISTS idx_crlt_link ON crlt (mprmid, mchmid)",
    };
    QSqlQuery query(mDatabase);
    for (const char* sql : indexes) {
        if (!query.exec(QLatin1String(sql)))
            qCWarning(lcStore) << "index not made:" << sql << query.lastError().text();
    }
}

QObject* Storekeeper::create(QString type, QHash<QString, QString> data)
{
    if (type == kExercise)
        return ZoDbExercise(mDatabase, mStatements.get(), mHelper.get()).create(data);
    if (type == kLesson)
        return ZoDbLesson(mDatabase, mStatements.get(), mHelper.get()).create(data);
    if (type == kUser)
        qCDebug(lcStore, "Create New User");
    return nullptr;
}

QObject* Storekeeper::insert(QString type, QHash<QString, QString> data)
{
    // Lessons and users leave the exercise rows as they are.
    const CountedWrite write(mUploadCounter.get(), mExerciseIndex.get(), mDatabase, CountedWrite::RowsUnchanged);
    if (type == kLesson)
        return ZoDbLesson(mDatabase, mStatements.get(), mHelper.get()).insert(data);
    if (type == kUser) {
        qCDebug(lcStore, "Create New User");
        return ZoDbUser(mDatabase, mStatements.get(), mHelper.get()).insert(data);
    }
    return nullptr;
}

int Storekeeper::insertExercise(QString type, ZoExercise* exercise)
{
    if (type != kExercise)
        return 0;
    // 1 when the exercise was stored, 0 when the write failed and nothing was
    // kept: a failure reported as success would let the caller go on (an
    // import or a download) as if the exercise were in the library. An
    // exercise whose id names a stored row is written again under that id.
    const CountedWrite write(mUploadCounter.get(), mExerciseIndex.get(), mDatabase, CountedWrite::RowsOfListed,
                             exercise ? oneId(exercise->id()) : QList<qint64>());
    return ZoDbExercise(mDatabase, mStatements.get(), mHelper.get()).insert(exercise);
}

ZoExercise* Storekeeper::getExercise(QString type, QString localId)
{
    if (type != kExercise)
        return nullptr;
    return ZoDbExercise(mDatabase, mStatements.get(), mHelper.get()).get(localId);
}

bool Storekeeper::remove(QString type, QStringList ids)
{
    const bool exercises = type == kExercise;
    const CountedWrite write(mUploadCounter.get(), mExerciseIndex.get(), mDatabase,
                             exercises ? CountedWrite::RowsOfListed : CountedWrite::RowsUnchanged,
                             exercises ? IdList::parse(ids) : QList<qint64>());
    if (type == kExercise)
        return ZoDbExercise(mDatabase, mStatements.get(), mHelper.get()).remove(ids) != 0;
    if (type == kLesson)
        return ZoDbLesson(mDatabase, mStatements.get(), mHelper.get()).remove(ids) != 0;
    if (type == kUser)
        return ZoDbUser(mDatabase, mStatements.get(), mHelper.get()).remove(ids) != 0;
    if (type == kFluency)
        return ZoDbUserFluency(mDatabase, mStatements.get(), mHelper.get()).remove(ids) != 0;
    return false;
}

QList<ZoUser*> Storekeeper::select(QString type, QHash<QString, QString> criteria)
{
    if (type == kUser)
        return ZoDbUser(mDatabase, mStatements.get(), mHelper.get()).select(criteria);
    if (type == kExercise)
        return ZoDbExercise(mDatabase, mStatements.get(), mHelper.get()).select(criteria);
    if (type == kLesson)
        return ZoDbLesson(mDatabase, mStatements.get(), mHelper.get()).select(criteria);
    return {};
}

QList<QHash<QString, QString>> Storekeeper::search(QString type, QHash<QString, QString> criteria)
{
    if (type == kExercise)
        return ZoDbExercise(mDatabase, mStatements.get(), mHelper.get()).search(criteria);
    if (type == kLesson)
        return ZoDbLesson(mDatabase, mStatements.get(), mHelper.get()).search(criteria);
    return {};
}

QSqlQueryModel* Storekeeper::queryModel(QString type, QHash<QString, QString> criteria, QList<int>* hiddenColumns,
                                        QList<int>* resizedColumns, int* languageColumn, int* countryColumn,
                                        int* learnerLevelColumn)
{
    if (type == kExercise)
        return ZoDbExercise(mDatabase, mStatements.get(), mHelper.get(), mExerciseIndex.get())
            .queryModel(criteria, hiddenColumns, resizedColumns, languageColumn, countryColumn, learnerLevelColumn);
    if (type == kLesson)
        return ZoDbLesson(mDatabase, mStatements.get(), mHelper.get())
            .queryModel(criteria, hiddenColumns, resizedColumns, languageColumn, countryColumn, learnerLevelColumn);
    return nullptr;
}

bool Storekeeper::update(QString type, QString id, QHash<QString, QString> data)
{
    const CountedWrite write(mUploadCounter.get(), mExerciseIndex.get(), mDatabase,
                             type == kExercise ? CountedWrite::RowsChange : CountedWrite::RowsUnchanged);
    if (type == kExercise)
        return ZoDbExercise(mDatabase, mStatements.get(), mHelper.get()).update(id, data) != 0;
    if (type == kLesson)
        return ZoDbLesson(mDatabase, mStatements.get(), mHelper.get()).update(id, data) != 0;
    if (type == kUser)
        return ZoDbUser(mDatabase, mStatements.get(), mHelper.get()).update(data) != 0;
    return false;
}

bool Storekeeper::overwrite(QString type, QString localId, ZoExercise* source)
{
    const CountedWrite write(mUploadCounter.get(), mExerciseIndex.get(), mDatabase,
                             type == kExercise ? CountedWrite::RowsOfListed : CountedWrite::RowsChange,
                             type == kExercise ? oneId(localId) : QList<qint64>());
    if (type == kExercise)
        return ZoDbExercise(mDatabase, mStatements.get(), mHelper.get()).overwrite(localId, source) != 0;
    if (type == kLesson)
        return ZoDbLesson(mDatabase, mStatements.get(), mHelper.get()).overwrite() != 0;
    if (type == kUser)
        return ZoDbUser(mDatabase, mStatements.get(), mHelper.get()).overwrite(localId) != 0;
    return false;
}

QList<QHash<QString, QString>> Storekeeper::uploadableItems(QString userName)
{
    ZoDbExercise exercises(mDatabase, mStatements.get(), mHelper.get());
    ZoDbLesson lessons(mDatabase, mStatements.get(), mHelper.get());
    return lessons.uploadableItems(userName) + exercises.uploadableItems(userName);
}

int Storekeeper::uploadableCount(QString userName)
{
    // The window asks as soon as a learner has signed in: the exercise rows
    // are read meanwhile, ready for the first search.
    if (!userName.isEmpty())
        mExerciseIndex->startLoading(mDatabase);
    ZoDbLesson lessons(mDatabase, mStatements.get(), mHelper.get());
    return uploadSum(mUploadCounter->count(mDatabase, userName), lessons.uploadableCount(userName));
}

QFuture<int> Storekeeper::uploadCount(QString userName)
{
    if (!userName.isEmpty())
        mExerciseIndex->startLoading(mDatabase);
    int exercises = 0;
    UploadCounter::Marks then;
    const bool exercisesKnown = mUploadCounter->known(mDatabase, userName, &exercises, &then);
    const auto lessons = mLessonCounts.constFind(userName);
    if (exercisesKnown && lessons != mLessonCounts.constEnd() && lessons->then == then)
        return QtFuture::makeReadyFuture(uploadSum(exercises, lessons->count));
    // A count of the file as it stands that is being made already is not
    // made twice.
    const auto pending = mPendingCounts.constFind(userName);
    if (pending != mPendingCounts.constEnd() && pending->then == then)
        return pending->count;
    // Each statement may read many rows (every exercise of the user's, every
    // member of the user's lessons): not on this thread.
    struct Counts
    {
        int exercises = -1;
        int lessons = -1;
    };
    const QFuture<int> count =
        onOwnConnection(fileName(), [userName, exercisesKnown, exercises](QSqlDatabase database, ZoDbHelper* helper) {
            return Counts{exercisesKnown ? exercises
                                         : ZoDbExercise(database, nullptr, helper).uploadableCount(userName),
                          ZoDbLesson(database, nullptr, helper).uploadableCount(userName)};
        }).then(this, [this, userName, then, exercisesKnown](const Counts& counts) {
            const auto made = mPendingCounts.constFind(userName);
            if (made != mPendingCounts.constEnd() && made->then == then)
                mPendingCounts.erase(made);
            if (mUploadCounter && mDatabase.isValid()) {
                if (!exercisesKnown)
                    mUploadCounter->remember(mDatabase, userName, counts.exercises, then);
                // Kept while the file stands as it did then.
                int known = 0;
                UploadCounter::Marks now;
                mUploadCounter->known(mDatabase, userName, &known, &now);
                if (counts.lessons >= 0 && then.dataVersion >= 0 && now == then)
                    mLessonCounts.insert(userName, {then, counts.lessons});
            }
            return uploadSum(counts.exercises, counts.lessons);
        });
    // A job that had ended already was taken up at once.
    if (!count.isFinished())
        mPendingCounts.insert(userName, {then, count});
    return count;
}

int Storekeeper::uploadSum(int exercises, int lessons)
{
    // Unknown when either count could not be read.
    return exercises < 0 || lessons < 0 ? -1 : exercises + lessons;
}

bool Storekeeper::exerciseRowsLoading() const
{
    return mExerciseIndex && mExerciseIndex->isLoading();
}

int Storekeeper::exerciseWholeReads() const
{
    return mExerciseIndex ? mExerciseIndex->wholeReads() : 0;
}

void Storekeeper::takeUpExerciseRows()
{
    if (!mExerciseIndex || !mDatabase.isValid())
        return;
    // A search may have taken the rows up already.
    if (mExerciseIndex->takeUpLoaded(mDatabase) || !mExerciseIndex->isLoading())
        emit exerciseRowsReady();
}

int Storekeeper::markTransferred(QString type, QString localId, QString direction)
{
    if (type != kExercise)
        return 0;
    const CountedWrite write(mUploadCounter.get(), mExerciseIndex.get(), mDatabase, CountedWrite::RowsUnchanged,
                             oneId(localId));
    return ZoDbExercise(mDatabase, mStatements.get(), mHelper.get()).markTransferred(localId, direction);
}

int Storekeeper::setDoNotUpload(QString idList, QString flag)
{
    const CountedWrite write(mUploadCounter.get(), mExerciseIndex.get(), mDatabase, CountedWrite::RowsUnchanged,
                             IdList::parse(idList));
    return ZoDbBase(mDatabase, mStatements.get(), mHelper.get()).setDoNotUpload(idList, flag);
}

QStringList Storekeeper::languagesOf(QStringList localIds)
{
    return ZoDbHelper(mDatabase).languagesOf(localIds);
}

QStringList Storekeeper::tagList()
{
    return ZoDbHelper(mDatabase).tagList();
}

QStringList Storekeeper::languageList()
{
    return ZoDbHelper(mDatabase).languageList();
}

QStringList Storekeeper::countryList()
{
    return ZoDbHelper(mDatabase).countryList();
}

QStringList Storekeeper::fluencyLevelList()
{
    return ZoDbHelper(mDatabase).fluencyLevelList();
}

QStringList Storekeeper::learnerLevelList()
{
    return ZoDbHelper(mDatabase).learnerLevelList();
}

QString Storekeeper::dbVersion()
{
    return ZoDbHelper(mDatabase).userVersion();
}

void Storekeeper::legacyMediaPath(QString out[2], QString manifestId)
{
    ZoDbHelper(mDatabase).legacyMediaPath(out, manifestId);
}

void Storekeeper::releaseResources()
{
    ZoDbHelper(mDatabase).releaseResources();
}

QString Storekeeper::fileName() const
{
    return mDatabase.isValid() ? QFileInfo(mDatabase.databaseName()).absoluteFilePath() : QString();
}

QFuture<QStringList> Storekeeper::storedExercises(QStringList localIds)
{
    return onOwnConnection(fileName(), [localIds](QSqlDatabase database, ZoDbHelper* helper) {
        return ZoDbExercise(database, nullptr, helper).storedIds(localIds);
    });
}

QFuture<QStringList> Storekeeper::lessonMembers(QString lessonId)
{
    return onOwnConnection(fileName(), [lessonId](QSqlDatabase database, ZoDbHelper* helper) {
        return ZoDbLesson(database, nullptr, helper).memberIds(lessonId);
    });
}

QFuture<QStringList> Storekeeper::exerciseLanguages(QStringList localIds)
{
    return onOwnConnection(fileName(),
                           [localIds](QSqlDatabase database, ZoDbHelper*) {
                               return ZoDbHelper::languageIdsOf(database, localIds);
                           })
        .then(this, [](const QStringList& ids) {
            // The names on this thread, where the resource plug-ins live.
            const ZoDbHelper names;
            QStringList languages;
            for (const QString& id : ids)
                languages.append(names.languageName(id));
            return languages;
        });
}

IDbBackground::Written Storekeeper::writtenAs(const QString& id)
{
    Written written;
    written.id = id;
    if (id.isEmpty())
        written.cause = StoreWriteError::last();
    return written;
}

template <class Write, class Result>
QFuture<Result> Storekeeper::writeInBackground(std::shared_ptr<ZoDbHelper> helper, bool rowsChanged,
                                               const QList<qint64>& exerciseIds, Write write)
{
    // A store that may not write makes its jobs not write either.
    bool queryOnly = false;
    if (mDatabase.isOpen()) {
        QSqlQuery query(mDatabase);
        queryOnly = query.exec(QStringLiteral("PRAGMA query_only")) && query.next() && query.value(0).toInt() != 0;
    }
    struct Ended
    {
        Result result;
        // The highest manifest id before the job wrote; -1 when not known.
        qint64 lastId = -1;
    };
    if (mExerciseIndex && mDatabase.isValid())
        mExerciseIndex->jobBegins(mDatabase);
    return onOwnConnection(
               fileName(),
               [write, queryOnly](QSqlDatabase database, ZoDbHelper* jobHelper) {
                   if (queryOnly)
                       QSqlQuery(database).exec(QStringLiteral("PRAGMA query_only = 1"));
                   // The cause of a failure is this job's own.
                   StoreWriteError::clear();
                   Ended ended;
                   QSqlQuery last(database);
                   if (last.exec(QStringLiteral("SELECT COALESCE(MAX(lmid), 0) FROM m")) && last.next())
                       ended.lastId = last.value(0).toLongLong();
                   last.finish();
                   ended.result = write(database, jobHelper);
                   return ended;
               },
               std::move(helper))
        .then(this, [this, rowsChanged, exerciseIds](const Ended& ended) {
            // The rows kept follow what the job wrote; when they cannot, they
            // are read again, not on this thread. The upload counts see the
            // file changed and are counted again when next asked for.
            if (mExerciseIndex && mDatabase.isValid()) {
                mExerciseIndex->jobEnded(mDatabase, rowsChanged, exerciseIds, ended.lastId);
                mExerciseIndex->readAgainInBackground(mDatabase);
            }
            return ended.result;
        });
}

QFuture<IDbBackground::Written> Storekeeper::insertLesson(QHash<QString, QString> data, QStringList members)
{
    // The names become ids here, where the resource plug-ins live.
    const ZoDbHelper names;
    const QString languageId = names.languageId(data.value(QStringLiteral("Language")));
    const QString learnerLevelId = names.learnerLevelId(data.value(QStringLiteral("LearnerLevel")));
    // A lesson leaves the exercise rows as they are.
    return writeInBackground(
        std::make_shared<ZoDbHelper>(), false, {},
        [data, members, languageId, learnerLevelId](QSqlDatabase database, ZoDbHelper* helper) {
            const std::unique_ptr<ZoLesson> lesson(
                ZoDbLesson(database, nullptr, helper).insert(data, languageId, learnerLevelId, members, true));
            return writtenAs(lesson ? lesson->id() : QString());
        });
}

QFuture<IDbBackground::Written> Storekeeper::insertExercise(const ZoExercise& exercise)
{
    // The job's own copy, and the ids of its names looked up here, where the
    // resource plug-ins live.
    auto copy = std::make_shared<ZoExercise>(exercise);
    auto helper = std::make_shared<ZoDbHelper>(ZoDbExercise::namesOf(*copy, ZoDbHelper()));
    // An exercise whose id names a stored row is written again under that id.
    return writeInBackground(
        std::move(helper), true, oneId(copy->id()), [copy](QSqlDatabase database, ZoDbHelper* jobHelper) {
            return writtenAs(ZoDbExercise(database, nullptr, jobHelper).insert(copy.get()) ? copy->id() : QString());
        });
}

QFuture<ExerciseRemoval> Storekeeper::removeExercises(QStringList localIds, QObject* receiver,
                                                      std::function<bool(const ExerciseRemoval&)> sliceDone)
{
    // The rows kept follow the exercises removed.
    return writeInBackground(std::make_shared<ZoDbHelper>(), true, IdList::parse(localIds),
                             [localIds, receiver, sliceDone](QSqlDatabase database, ZoDbHelper* helper) {
                                 return removeInSlices(database, helper, localIds, receiver, sliceDone);
                             });
}
