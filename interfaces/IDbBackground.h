#pragma once

#include "IDbManager.h"

#include <QFuture>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QtPlugin>

#include <functional>

class QObject;
class ZoExercise;

// What a removal of exercises did: the local ids removed, in the order
// given, and how many were kept because a lesson holds them or because
// removing them failed.
struct ExerciseRemoval
{
    QStringList removed;
    int inLessons = 0;
    int failed = 0;
};

// The local database's long work, each job on a thread and a connection of
// its own: the caller's thread goes on and watches the future. A job reads
// and writes exactly as the IDbManager call it names would.
class IDbBackground
{
public:
    // The end of a write job: the local id of what it stored, empty when
    // nothing was stored, and then why not when that is known (a
    // StoreWriteError::Cause of the job's own, whatever other writes met).
    struct Written
    {
        QString id;
        int cause = 0;
    };

    virtual ~IDbBackground() = default;
    // Of these local ids, those a search by "IdList" finds, in the order
    // given, repeats kept.
    virtual QFuture<QStringList> storedExercises(QStringList localIds) = 0;
    // IDbManager::languagesOf(localIds).
    virtual QFuture<QStringList> exerciseLanguages(QStringList localIds) = 0;
    // IDbManager::insert("Lesson", data) with the members "EId1" onwards
    // given as a list, of which only stored exercises are kept (looked up in
    // the write's own transaction; when none of them is, nothing is stored):
    // the stored lesson's local id.
    virtual QFuture<Written> insertLesson(QHash<QString, QString> data, QStringList members) = 0;
    // IDbManager::insertExercise("Exercise", copy of exercise): the stored
    // exercise's local id.
    virtual QFuture<Written> insertExercise(const ZoExercise& exercise) = 0;
    // IDbManager::remove("Exercise", localIds) a slice of the list at a time:
    // each slice is one transaction, in which an exercise a lesson holds by
    // then is kept, and each exercise goes whole or not at all. The first
    // slice holds one exercise. After each slice the job waits while
    // sliceDone(slice) runs on receiver's thread, and goes on only when it
    // returns true; receiver must outlive the job. The result: every slice
    // done, together.
    virtual QFuture<ExerciseRemoval> removeExercises(QStringList localIds, QObject* receiver,
                                                     std::function<bool(const ExerciseRemoval&)> sliceDone) = 0;
    // The members of the stored lesson, in order, as the "EId" values of
    // IDbManager::search("Lesson", {"Id": lessonId}) give them.
    virtual QFuture<QStringList> lessonMembers(QString lessonId) = 0;
    // IDbManager::uploadableCount(userName), counted off the caller's thread;
    // finished at once when the store knows the count for the file as it
    // stands.
    virtual QFuture<int> uploadCount(QString userName) = 0;
};

#define IDbBackground_iid "DbBackgroundInterface/1.0"
Q_DECLARE_INTERFACE(IDbBackground, IDbBackground_iid)

// The background jobs of a store, null when it has none.
inline IDbBackground* dbBackgroundOf(IDbManager* store)
{
    return qobject_cast<IDbBackground*>(dynamic_cast<QObject*>(store));
}
