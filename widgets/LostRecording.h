#pragma once

#include <QCoreApplication>
#include <QString>

class IAudio;

// What the learner is told when the sound plug-in could not keep the
// recording that just ended.
class LostRecording
{
    Q_DECLARE_TR_FUNCTIONS(LostRecording)

public:
    // Empty when nothing was lost. Otherwise "Your recording could not be
    // written." and the plug-in's reason. A plug-in that tells no reasons has
    // lost the recording when its file (directory, fileName) is not there, and
    // the message gives no reason.
    static QString message(IAudio* audio, const QString& directory, const QString& fileName);
};
