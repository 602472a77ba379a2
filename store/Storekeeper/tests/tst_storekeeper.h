/*
 * Declares the Storekeeper test class and two helpers for its tests: Criteria, the string map
 * handed to store queries, searches and inserts, and resultOf(), which waits on a background job's
 * future. Qt Test calls init() before and cleanup() after each private slot, and gives a slot that
 * has a matching _data slot one call per data row. The slots are grouped by the store's areas,
 * from dispatch and exercises through lessons and users to background jobs, and the fixture held
 * in f is the one data member they share.
 */
#pragma once

#include "StoreFixture.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTest>
#include <memory>

using Criteria = QHash<QString, QString>;

// The result of a background job, with this thread's events run meanwhile
// (continuations run on it); T() when none came within 10 s.
template <class T>
T resultOf(const QFuture<T>& future)
{
    QElapsedTimer waited;
    waited.start();
    // qWait runs this thread's events between 5 ms polls, which is what lets continuations on it
    // complete; the future is checked again after the loop, so one that finishes on the last poll
    // still counts.
    while (!future.isFinished() && waited.elapsed() < 10000)
        QTest::qWait(5);
    return future.isFinished() && future.resultCount() > 0 ? future.result() : T();
}

class tst_Storekeeper : public QObject
{
    Q_OBJECT

private slots:
    // Run by Qt Test around every test function, once per data row.
    void init();
    void cleanup();

    // dispatch
    void unknownTypeChangesNothing_data();
    void unknownTypeChangesNothing();
    void createBuildsObjectsWithoutRows();
    void fixedAnswers();

    // exercises
    void insertWritesIdAndGetReadsBack();
    void termSharing_data();
    void termSharing();
    void persistentTermId_data();
    void persistentTermId();
    void storedPersistentIdIsRefused();
    void storedMediaIsLinked();
    void exerciseWithoutMedia();
    void fieldsAndTranslations();
    void search_data();
    void search();
    void queryModel_data();
    void queryModel();
    void queryModelFullCountOnLargeResult();
    void queryModelOrder_data();
    void queryModelOrder();
    void queryModelKeepsItsRows();
    void removeExercises_data();
    void removeExercises();
    void removeExercisesAsAJob_data();
    void removeExercisesAsAJob();
    void ownWritesAfterARemovalJob_data();
    void ownWritesAfterARemovalJob();
    void removalRacingALessonWriteIsRefused_data();
    void removalRacingALessonWriteIsRefused();
    void overwriteReplacesContent();
    void markTransferred_data();
    void markTransferred();
    void setDoNotUpload_data();
    void setDoNotUpload();
    void uploadable();

    // lessons
    void lessonInsertKeepsOrder();
    void lessonRejectsBadMember();
    void lessonUpdate();
    void lessonRemoveKeepsExercises();
    void lessonSearch_data();
    void lessonSearch();
    void lessonModel_data();
    void lessonModel();

    // users
    void userInsertAndSelect();
    void userSelect_data();
    void userSelect();
    void userUpdateReplacesFluencies();
    void userAndFluencyRemove();

    // statements and failures
    void statementPlans_data();
    void statementPlans();
    void failedWriteLeavesDatabaseUnchanged_data();
    void failedWriteLeavesDatabaseUnchanged();
    void exitWithTheStoreOpen();
    void killedWriterLeavesCompleteExercises();

    // what the store keeps in memory
    void maintainedCopiesMatchStatements_data();
    void maintainedCopiesMatchStatements();
    void writesDuringBackgroundRead_data();
    void writesDuringBackgroundRead();
    void jobWritesAreFollowed_data();
    void jobWritesAreFollowed();
    void searchBeforeBackgroundReadWaits();
    void signInStartsTheRead();
    void takingUpTheReadNeverWaits();
    void storeTellsWhenTheRowsAreIn();
    void stoppedReadIsNotTakenUp();

    // background jobs
    void backgroundJobsAnswerAsTheirCalls_data();
    void backgroundJobsAnswerAsTheirCalls();
    void backgroundWriteKeepsItsCause_data();
    void backgroundWriteKeepsItsCause();
    void backgroundLessonKeepsStoredMembers_data();
    void backgroundLessonKeepsStoredMembers();
    void rowsFollowBackgroundWrites();
    void backgroundExerciseAsInsert_data();
    void backgroundExerciseAsInsert();
    void sameExerciseStoredOnce_data();
    void sameExerciseStoredOnce();
    void uploadCountInBackground();
    void writeWaitsForAnotherWriter();

private:
    // Held through unique_ptr, so each reset destroys the fixture it held.
    std::unique_ptr<StoreFixture> f;
};
