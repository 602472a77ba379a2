#pragma once

#include <QObject>
#include <QString>

// Recordings of the scripted sound plug-in (ScriptedAudio) that leave nothing
// new, for the tabs' tests: the plug-in's switches for each, and what it then
// tells the learner.
class ScriptedRecording
{
public:
    enum Failure { DiskFull, NoMicrophone, TooShort };

    static QString told(Failure failure)
    {
        switch (failure) {
        case DiskFull:
            return QStringLiteral("Your recording could not be written.\n\nThe disk is full. Please free some space on "
                                  "it, then record again.");
        case NoMicrophone:
            return QStringLiteral("No microphone was found, so nothing was recorded.");
        case TooShort:
            break;
        }
        return QStringLiteral("The recording was too short to hold any sound, so nothing was recorded.");
    }

    // Sets the switches of the plug-in's root object: its next recordings end with failure.
    static void fail(QObject* audio, Failure failure)
    {
        audio->setProperty("failWrite", failure == DiskFull ? told(DiskFull) : QString());
        audio->setProperty("failRecord", failure == NoMicrophone);
        // Longer than any take of a test.
        audio->setProperty("firstSampleMs", failure == TooShort ? 60000 : 0);
    }
};
