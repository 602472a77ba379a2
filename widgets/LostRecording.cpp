#include "LostRecording.h"

#include "IRecordingFailure.h"

QString LostRecording::message(IAudio* audio, const QString& directory, const QString& fileName)
{
    if (!audio)
        return QString();
    const QString lost = tr("Your recording could not be written.");
    if (IRecordingFailure* failure = recordingFailureOf(audio)) {
        const QString why = failure->recordingFailure();
        return why.isEmpty() ? QString() : lost + QLatin1String("\n\n") + why;
    }
    return audio->fileExists(directory, fileName) ? QString() : lost;
}
