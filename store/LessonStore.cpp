#include "LessonStore.h"

#include "IDbBackground.h"
#include "MessageBoxHelper.h"
#include "StoreWriteError.h"
#include "ZoLesson.h"

#include <QDir>

#include <memory>

bool LessonStore::write(IDbManager* store, const ZoLesson& lesson)
{
    StoreWriteError::clear();
    if (!store)
        return false;
    return std::unique_ptr<QObject>(store->insert(QStringLiteral("Lesson"), lesson.toHash())) != nullptr;
}

QFuture<bool> LessonStore::writeInBackground(IDbManager* store, const ZoLesson& lesson, const QStringList& members)
{
    StoreWriteError::clear();
    QHash<QString, QString> data = lesson.toHash();
    data.removeIf(
        [](const QHash<QString, QString>::iterator& it) { return it.key().startsWith(QLatin1String("EId")); });
    if (IDbBackground* jobs = dbBackgroundOf(store))
        return jobs->insertLesson(data, members).then([](const QString& id) { return !id.isEmpty(); });
    for (int i = 0; i < members.size(); ++i)
        data.insert(QStringLiteral("EId%1").arg(i + 1), members.at(i));
    return QtFuture::makeReadyFuture(store && std::unique_ptr<QObject>(store->insert(QStringLiteral("Lesson"), data)));
}

void LessonStore::sayWhyNot(QWidget* parent, const QString& title)
{
    const StoreWriteError::Cause cause = StoreWriteError::explain(QDir::currentPath());
    const bool known = cause != StoreWriteError::None && cause != StoreWriteError::Other;
    MessageBoxHelper::information(parent, title,
                                  known ? StoreWriteError::message(tr("Lesson could not be saved."), cause)
                                        : tr("Unknown error.  Lesson could not be saved."));
}
