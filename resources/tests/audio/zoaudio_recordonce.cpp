// Records one take of the given milliseconds with the sound server of its
// environment, stops it and quits at once: writes what the plug-in tells the
// learner to standard output, in the language whose translations it is given.
//   zoaudio_recordonce <tree> <ms> [<language> <translations folder>]
// The event loop's end (where the plug-in lets go of its devices) is part of
// the run; the libraries' teardown after it is not: Qt's sound engine may
// assert as the process ends when its source never sent a sample.
#include "IAudio.h"
#include "IRecordingFailure.h"
#include "PluginLocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    QDir::setCurrent(QString::fromLocal8Bit(argv[1]));
    QTranslator translator;
    if (argc > 4) {
        if (!translator.load(QStringLiteral("ZoAudio-") + QString::fromLocal8Bit(argv[3]),
                             QString::fromLocal8Bit(argv[4])))
            return 2;
        QCoreApplication::installTranslator(&translator);
    }
    IAudio* audio = PluginLocator::load<IAudio>(QStringLiteral("plugins_dll/Managers/ZoAudio.dll"));
    IRecordingFailure* failure = recordingFailureOf(audio);
    if (!audio || !failure)
        return 2;
    audio->record(1, 16000, 30);
    QTimer::singleShot(QByteArray(argv[2]).toInt(), &app, [audio] {
        audio->stop();
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    std::fputs(failure->recordingFailure().toUtf8().constData(), stdout);
    std::fflush(stdout);
    std::_Exit(0);
}
