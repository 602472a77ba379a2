#pragma once

#include <QDir>
#include <QLocale>
#include <QString>

// The language of the program's texts, named as a folder of "Translations":
// the one the learner chose, or, while none was chosen, the system's own
// when the program has it. Empty for the program's built-in English.
class InterfaceLanguage
{
public:
    // The folder of translations (relative to the working directory).
    static QString translationsDir() { return QStringLiteral("Translations"); }

    // The language in use now: the stored choice, else the system's.
    static QString current();
    // The same with the folders of translations and the system's locale given.
    static QString current(const QString& stored, const QDir& translations, const QLocale& system);
    // The folder of translations in one of locale's languages, in the order
    // the locale prefers them; empty when the program has none of them.
    static QString forLocale(const QDir& translations, const QLocale& locale);
};
