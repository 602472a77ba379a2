#pragma once

#include <QCoreApplication>
#include <QString>

class IAudio;

// What the learner is told when the recording that just ended left no file
// of its own.
class LostRecording
{
    Q_DECLARE_TR_FUNCTIONS(LostRecording)

public:
    // Empty when the recording was kept. Otherwise what the sound plug-in
    // tells (its file could not be written; nothing was recorded, and why). A
    // plug-in that tells nothing has lost the recording when its file
    // (directory, fileName) is not there: "Your recording could not be
    // written.", with no reason.
    static QString message(IAudio* audio, const QString& directory, const QString& fileName);
};
