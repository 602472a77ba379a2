#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Reads the lesson records the store's lesson search gives.
class LessonRecords
{
public:
    using Record = QHash<QString, QString>;

    // The lesson's members in order, repeats included: "EId1" up to
    // "EId<ExerciseCount>", those without an id left out.
    static QStringList memberIds(const Record& lesson);
};
