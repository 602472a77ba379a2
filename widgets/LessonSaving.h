#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class IDbManager;
class QWidget;
class ZoLesson;

// Writes a lesson the learner made on a thread and a connection of the
// store's own while the window answers, a busy display over parent; only
// members that are stored exercises are kept.
class LessonSaving
{
    Q_DECLARE_TR_FUNCTIONS(LessonSaving)

public:
    // True when the lesson was stored; when it was not and parent is still
    // there, the learner is told why. parent may be gone on return: the
    // caller checks before it goes on.
    static bool save(QWidget* parent, const QString& title, IDbManager* store, const ZoLesson& lesson,
                     const QStringList& members);
    // The same with the lesson's own members.
    static bool save(QWidget* parent, const QString& title, IDbManager* store, const ZoLesson& lesson);
    // The lesson's members "EId1" onwards, up to the first gap.
    static QStringList membersOf(const ZoLesson& lesson);
};
