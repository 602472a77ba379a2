/*
 * Builds a lesson's ordered member list from its numbered "EId" fields, keeping repeats and
 * skipping members whose id is empty.
 */
#include "LessonRecords.h"

QStringList LessonRecords::memberIds(const Record& lesson)
{
    const int count = lesson.value(QStringLiteral("ExerciseCount")).toInt();
    QStringList ids;
    ids.reserve(qMax(count, 0));
    for (int i = 1; i <= count; ++i) {
        const QString member = lesson.value(QStringLiteral("EId%1").arg(i));
        if (!member.isEmpty())
            ids << member;
    }
    return ids;
}
