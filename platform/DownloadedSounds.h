#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

#include <functional>

// A downloaded sound arrives in "Content" as a partial file
// ".download-<digits>.part" and is placed under its own name as a second name
// of that file. The partial name stays until the exercise that names the
// sound is stored: a program killed in between tells the placed sound by it
// from every other file, the learner's own among them, which never shares
// its file with a partial one.
class DownloadedSounds
{
public:
    static bool isPartialName(const QString& name);

    // The partial files in content that are further names of content/name.
    static QStringList partialNamesOf(const QDir& content, const QString& name);

    // The exercise naming the sound is stored: its partial names go, the
    // sound stays for good.
    static void keep(const QDir& content, const QString& name);

    // The download of the sound failed: the sound goes with its partial
    // names. False, and nothing removed, when it has none (it is no placed
    // sound, or one kept already).
    static bool discard(const QDir& content, const QString& name);

    // At start, after a program that may have been killed: every partial
    // file goes, and a sound placed through one goes with it unless isKept
    // says a stored exercise names it. The names removed.
    static QStringList settle(const QDir& content, const std::function<bool(const QString&)>& isKept);
};
