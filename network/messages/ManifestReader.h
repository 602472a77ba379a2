#pragma once

#include "XmlPathMap.h"
#include "ZoExercise.h"
#include "ZoLesson.h"
#include "ZoTranslation.h"

#include <QList>
#include <QString>

class ZoDbHelper;

// Turns downloaded and found manifests into data objects: an exercise, a
// lesson or a translation read from its path map, and the reply of a
// translation download.
class ManifestReader
{
public:
    // Where a found exercise names its voice, and where a downloaded translation does.
    static const QString FoundVoicePath;
    static const QString TranslationVoicePath;

    // The exercise of an element's path map; names looked up through lookup.
    static ZoExercise exercise(const XmlPathMap& map, const ZoDbHelper& lookup, const QString& voicePath);
    // The same with its fields: each kvp whose type the tag table knows.
    static ZoExercise exerciseWithFields(const XmlPathMap& map, const ZoDbHelper& lookup);
    // The lesson of an uploaded-lesson map (or of the lesson element itself); a
    // blank lesson when it holds another number of members than it claims.
    static ZoLesson lesson(const XmlPathMap& map);
    // The translation of a downloaded-translation map (or of the element itself).
    static ZoTranslation translation(const XmlPathMap& map);
    // A translation download taken apart, with no name looked up yet: the
    // part of reading it that may run on a thread of its own.
    struct TranslationReply
    {
        // "OK", "setContent failed" (unreadable, or past a limit: a row
        // count, or a text longer than a term) or "ExerciseHasNoTranslations"
        // (status -1).
        QString result;
        // The paths of each exercise element of the reply, in document order.
        QList<XmlPathMap> exercises;
        // The entries of each translation element, in document order.
        QList<QHash<QString, QString>> translations;
    };

    // Reads a translation download: each translation goes out with the one
    // exercise of the reply it names; returns the result of readTranslations.
    static QString translations(const QString& xml, const ZoDbHelper& lookup, QList<ZoTranslation>* translations,
                                QList<ZoExercise>* exercises);
    // The first part of that, touching nothing but the text.
    static TranslationReply readTranslations(const QString& xml);
    // The second part, on the thread of lookup and of the store.
    static QString translations(const TranslationReply& reply, const ZoDbHelper& lookup,
                                QList<ZoTranslation>* translations, QList<ZoExercise>* exercises);
};
