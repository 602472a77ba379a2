/*
 * Picks the folder of translations the program's texts come from. A stored choice is taken as it
 * stands once it passes as a plain file name; without one, the system locale's preferred languages
 * are matched against the folders' names.
 */
#include "InterfaceLanguage.h"

#include "ContentGate.h"
#include "SettingsKeys.h"

#include <QSettings>
#include <QStringList>

QString InterfaceLanguage::current()
{
    return current(QSettings().value(SettingsKeys::UiLanguage).toString(), QDir(translationsDir()), QLocale::system());
}

// A stored choice wins even when no folder of that name exists, and one that is not a plain name
// gives empty, the built-in English, not the system's language.
QString InterfaceLanguage::current(const QString& stored, const QDir& translations, const QLocale& system)
{
    // A language names a folder right below the translations, nothing else.
    if (!stored.isEmpty())
        return ContentGate::isPlainFileName(stored) ? stored : QString();
    return forLocale(translations, system);
}

QString InterfaceLanguage::forLocale(const QDir& translations, const QLocale& locale)
{
    const QStringList folders = translations.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::Name);
    // Example: languages "de-AT" then "en" give German first, whose own name "Deutsch" matches a
    // folder "deutsch" before English is tried.
    for (const QString& name : locale.uiLanguages()) {
        const QLocale::Language language = QLocale(name).language();
        if (language == QLocale::C || language == QLocale::AnyLanguage)
            continue;
        // A folder is named after its language in that language, as "Deutsch".
        const QString ownName = QLocale(language).nativeLanguageName();
        for (const QString& folder : folders) {
            if (!ownName.isEmpty() && folder.compare(ownName, Qt::CaseInsensitive) == 0)
                return folder;
        }
    }
    return QString();
}
