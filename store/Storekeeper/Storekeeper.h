#pragma once

#include "IDbBackground.h"
#include "UploadCounter.h"

#include <QSqlDatabase>
#include <QWidget>

#include <memory>
#include <type_traits>

class StatementCache;
class ExerciseIndex;
class ZoDbHelper;

// The local database: opens "vireda.db" on the default connection and hands
// each call to a handler of the named kind ("Exercise", "Lesson", "User",
// "Fluency"; any other text selects nothing). Prepared statements and the
// name look-ups are kept for the life of the store.
//
// The exercise rows a term search answers from are read in the background
// after sign-in; while they are, exerciseRowsLoading is true and a term
// search waits for what is left of the read. exerciseRowsReady() follows
// once they are held.
//
// Its background jobs read and write on connections of their own; the rows
// of the exercises a job wrote are read into the kept rows in the background
// as well (exerciseRowsLoading meanwhile), so no job makes a search read
// every row.
class Storekeeper : public QWidget, public IDbManager, public IDbBackground
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IDbManager_iid)
    Q_INTERFACES(IDbManager IDbBackground)
    Q_PROPERTY(bool exerciseRowsLoading READ exerciseRowsLoading NOTIFY exerciseRowsReady)
    // How often a search read every exercise row on the window's thread.
    Q_PROPERTY(int exerciseWholeReads READ exerciseWholeReads)
public:
    Storekeeper();
    ~Storekeeper() override;

    QObject* create(QString type, QHash<QString, QString> data) override;
    QObject* insert(QString type, QHash<QString, QString> data) override;
    int insertExercise(QString type, ZoExercise* exercise) override;
    ZoExercise* getExercise(QString type, QString localId) override;
    bool remove(QString type, QStringList ids) override;
    QList<ZoUser*> select(QString type, QHash<QString, QString> criteria) override;
    QList<QHash<QString, QString>> search(QString type, QHash<QString, QString> criteria) override;
    QSqlQueryModel* queryModel(QString type, QHash<QString, QString> criteria, QList<int>* hiddenColumns,
                               QList<int>* resizedColumns, int* languageColumn, int* countryColumn,
                               int* learnerLevelColumn) override;
    bool update(QString type, QString id, QHash<QString, QString> data) override;
    bool overwrite(QString type, QString localId, ZoExercise* source) override;
    QList<QHash<QString, QString>> uploadableItems(QString userName) override;
    int uploadableCount(QString userName) override;
    int markTransferred(QString type, QString localId, QString direction) override;
    int setDoNotUpload(QString idList, QString flag) override;
    QStringList languagesOf(QStringList localIds) override;
    QStringList tagList() override;
    QStringList languageList() override;
    QStringList countryList() override;
    QStringList fluencyLevelList() override;
    QStringList learnerLevelList() override;
    QString dbVersion() override;
    void legacyMediaPath(QString out[2], QString manifestId) override;
    void releaseResources() override;

    QFuture<QStringList> storedExercises(QStringList localIds) override;
    QFuture<QStringList> exerciseLanguages(QStringList localIds) override;
    QFuture<Written> insertLesson(QHash<QString, QString> data, QStringList members) override;
    QFuture<Written> insertExercise(const ZoExercise& exercise) override;
    QFuture<ExerciseRemoval> removeExercises(QStringList localIds, QObject* receiver,
                                             std::function<bool(const ExerciseRemoval&)> sliceDone) override;
    QFuture<QStringList> lessonMembers(QString lessonId) override;
    QFuture<int> uploadCount(QString userName) override;

    bool exerciseRowsLoading() const;
    int exerciseWholeReads() const;

signals:
    void exerciseRowsReady();

private:
    // The upload count of exercises and lessons: -1 when either is.
    static int uploadSum(int exercises, int lessons);
    // On the window's thread, once the background read has ended.
    void takeUpExerciseRows();
    int open();
    // The file of the store's connection, for the connections of its jobs.
    QString fileName() const;
    // Runs write(connection, helper) as a job that may write only when the
    // store may, its cause of failure noted afresh; the store's kept rows
    // follow it: with rowsChanged, those of the listed exercises and of the
    // exercises it adds are read again.
    template <class Write, class Result = std::invoke_result_t<Write, QSqlDatabase, ZoDbHelper*>>
    QFuture<Result> writeInBackground(std::shared_ptr<ZoDbHelper> helper, bool rowsChanged,
                                      const QList<qint64>& exerciseIds, Write write);
    // A write's end as a job hands it on: the stored row's id, or else the
    // cause noted on the job's thread.
    static Written writtenAs(const QString& id);
    // Indexes the store's own statements need beyond those of the schema.
    void addIndexes();
    // Lets go of the connection; also run while the application object is
    // destroyed, or at exit() when it is not, before Qt SQL's registry goes
    // (the plug-in outlives it).
    void close();
    static void closeAtShutdown();

    QSqlDatabase mDatabase;
    std::unique_ptr<StatementCache> mStatements;
    std::unique_ptr<ZoDbHelper> mHelper;
    std::unique_ptr<ExerciseIndex> mExerciseIndex;
    std::unique_ptr<UploadCounter> mUploadCounter;
    // The upload counts being made in the background, by user, with where
    // the file stood when each began.
    struct PendingCount
    {
        UploadCounter::Marks then;
        QFuture<int> count;
    };
    QHash<QString, PendingCount> mPendingCounts;
    // The users' counts of uploadable lessons, with where the file stood
    // when each was made.
    struct LessonCount
    {
        UploadCounter::Marks then;
        int count = -1;
    };
    QHash<QString, LessonCount> mLessonCounts;
};
