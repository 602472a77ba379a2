/*
 * Points help lookups at the interface language's folder or page, falling back to the given ones;
 * a language that ContentGate::isPlainFileName rejects leaves everything unchanged.
 */
#include "HelpPages.h"

#include "ContentGate.h"
#include "InterfaceLanguage.h"

#include <QDir>
#include <QFileInfo>

QString HelpPages::language()
{
    return InterfaceLanguage::current();
}

QStringList HelpPages::searchPaths(const QStringList& paths, const QString& language)
{
    if (!ContentGate::isPlainFileName(language))
        return paths;
    QStringList all;
    for (const QString& path : paths)
        all << QDir(path).filePath(language) << path;
    return all;
}

QString HelpPages::localFile(const QString& path, const QString& language)
{
    if (!ContentGate::isPlainFileName(language))
        return path;
    const QFileInfo page(path);
    const QString local = page.dir().filePath(language + QLatin1Char('/') + page.fileName());
    // A page with no copy in the language's folder keeps its given path.
    return QFileInfo(local).isFile() ? local : path;
}
