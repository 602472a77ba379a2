/*
 * Chooses what to tell about a recording: nothing without audio, the plug-in's own failure text if
 * it has one, else a file check.
 */
#include "LostRecording.h"

#include "IRecordingFailure.h"

QString LostRecording::message(IAudio* audio, const QString& directory, const QString& fileName)
{
    if (!audio)
        return QString();
    if (IRecordingFailure* failure = recordingFailureOf(audio))
        return failure->recordingFailure();
    return audio->fileExists(directory, fileName) ? QString() : tr("Your recording could not be written.");
}
