#pragma once

#include "IDbBackground.h"
#include "StoreWriteError.h"

#include <QCoreApplication>
#include <QFuture>
#include <QString>
#include <QStringList>

class IDbManager;
class QWidget;
class ZoLesson;

// Stores a lesson the learner made and, when that fails, tells them why.
class LessonStore
{
    Q_DECLARE_TR_FUNCTIONS(LessonStore)

public:
    // Writes the lesson and its members through the store in one
    // transaction; false when nothing was stored (or there is no store).
    static bool write(IDbManager* store, const ZoLesson& lesson);
    // The same with the members given as a list in place of the lesson's
    // own, on a thread and a connection of the store's own when it has them,
    // else at once; the future gives the stored lesson's id, or the cause of
    // this write's failure.
    static QFuture<IDbBackground::Written> writeInBackground(IDbManager* store, const ZoLesson& lesson,
                                                             const QStringList& members);

    // Tells the learner that a write failed, with its cause when that is
    // known (a full disk, a read-only database).
    static void sayWhyNot(QWidget* parent, const QString& title, StoreWriteError::Cause cause);
};
