/*
 * Saves a lesson through LessonStore's background write while a busy dialog without Abort covers
 * the parent. A failure is reported only when the parent still exists. A lesson's members are read
 * from its numbered exercise ids.
 */
#include "LessonSaving.h"

#include "BackgroundWait.h"
#include "LessonStore.h"
#include "WorkProgress.h"
#include "ZoLesson.h"

#include <QPointer>
#include <QWidget>

bool LessonSaving::save(QWidget* parent, const QString& title, IDbManager* store, const ZoLesson& lesson,
                        const QStringList& members)
{
    // QPointer becomes null if the parent is deleted while events run during the wait, so no
    // message is then shown over a deleted widget.
    const QPointer<QWidget> shown(parent);
    IDbBackground::Written written;
    {
        // One transaction: no steps, no Abort halfway.
        WorkProgress progress(parent, title, tr("Saving Lesson..."), 0);
        const QFuture<IDbBackground::Written> saving = LessonStore::writeInBackground(store, lesson, members);
        runEventsUntilDone(saving);
        // A future with no result leaves written default-built; its empty id counts as not saved.
        if (saving.resultCount() > 0)
            written = saving.result();
    }
    const bool saved = !written.id.isEmpty();
    if (!saved && shown)
        LessonStore::sayWhyNot(shown, title, StoreWriteError::Cause(written.cause));
    return saved;
}

bool LessonSaving::save(QWidget* parent, const QString& title, IDbManager* store, const ZoLesson& lesson)
{
    return save(parent, title, store, lesson, membersOf(lesson));
}

QStringList LessonSaving::membersOf(const ZoLesson& lesson)
{
    const QHash<QString, QString> ids = lesson.exerciseIds();
    QStringList members;
    // With EId1 and EId2 set and EId3 missing, two ids are returned and any EId4 is never looked
    // at.
    for (int n = 1;; ++n) {
        const QString id = ids.value(QStringLiteral("EId%1").arg(n));
        if (id.isEmpty())
            return members;
        members << id;
    }
}
