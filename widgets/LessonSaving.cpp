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
    const QPointer<QWidget> shown(parent);
    bool saved = false;
    {
        // One transaction: no steps, no Abort halfway.
        WorkProgress progress(parent, title, tr("Saving Lesson..."), 0);
        const QFuture<bool> saving = LessonStore::writeInBackground(store, lesson, members);
        runEventsUntilDone(saving);
        saved = saving.resultCount() > 0 && saving.result();
    }
    if (!saved && shown)
        LessonStore::sayWhyNot(shown, title);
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
    for (int n = 1;; ++n) {
        const QString id = ids.value(QStringLiteral("EId%1").arg(n));
        if (id.isEmpty())
            return members;
        members << id;
    }
}
