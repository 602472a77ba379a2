#pragma once

#include "IAudio.h"

#include <QObject>
#include <QString>
#include <QtPlugin>

// What a sound plug-in tells of a recording it could not keep. Kept apart from
// IAudio: a sound plug-in built before it still loads, and tells nothing.
class IRecordingFailure
{
public:
    virtual ~IRecordingFailure() = default;
    // What the learner is told of the last recording that ended without a
    // file of its own, in sentences: that it could not be written and why
    // (the disk filled), or why nothing was recorded (no microphone, a take
    // too short to hold a sound); the earlier recording then stays as it
    // was. Empty while it runs, when it was kept, or when none was made.
    virtual QString recordingFailure() = 0;
};

#define IRecordingFailure_iid "RecordingFailureInterface/1.0"
Q_DECLARE_INTERFACE(IRecordingFailure, IRecordingFailure_iid)

// The recording failures a sound plug-in tells, null when it tells none.
inline IRecordingFailure* recordingFailureOf(IAudio* audio)
{
    return qobject_cast<IRecordingFailure*>(dynamic_cast<QObject*>(audio));
}
