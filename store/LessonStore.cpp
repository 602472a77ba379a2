/*
 * Saves a lesson through the store, either at once or as a background job, and turns a failed
 * save's cause into a message for the learner. Each direct insert first clears this thread's
 * StoreWriteError, so a cause read afterwards belongs to that write alone.
 */
#include "LessonStore.h"

#include "MessageBoxHelper.h"
#include "ZoLesson.h"

#include <QDir>

#include <memory>

bool LessonStore::write(IDbManager* store, const ZoLesson& lesson)
{
    StoreWriteError::clear();
    if (!store)
        return false;
    // The inserted object is only tested for null; the temporary unique_ptr deletes it at the end
    // of the statement.
    return std::unique_ptr<QObject>(store->insert(QStringLiteral("Lesson"), lesson.toHash())) != nullptr;
}

QFuture<IDbBackground::Written> LessonStore::writeInBackground(IDbManager* store, const ZoLesson& lesson,
                                                               const QStringList& members)
{
    QHash<QString, QString> data = lesson.toHash();
    // Any EId keys the lesson carries are dropped, so only the given members are stored.
    data.removeIf(
        [](const QHash<QString, QString>::iterator& it) { return it.key().startsWith(QLatin1String("EId")); });
    if (IDbBackground* jobs = dbBackgroundOf(store))
        return jobs->insertLesson(data, members);
    for (int i = 0; i < members.size(); ++i)
        data.insert(QStringLiteral("EId%1").arg(i + 1), members.at(i));
    StoreWriteError::clear();
    const std::unique_ptr<QObject> stored(store ? store->insert(QStringLiteral("Lesson"), data) : nullptr);
    auto* storedLesson = qobject_cast<ZoLesson*>(stored.get());
    IDbBackground::Written written;
    if (storedLesson)
        written.id = storedLesson->id();
    else
        written.cause = StoreWriteError::last();
    return QtFuture::makeReadyFuture(written);
}

void LessonStore::sayWhyNot(QWidget* parent, const QString& title, StoreWriteError::Cause noted)
{
    const StoreWriteError::Cause cause = StoreWriteError::explain(QDir::currentPath(), noted);
    // None and Other both give the unknown-error text.
    const bool known = cause != StoreWriteError::None && cause != StoreWriteError::Other;
    MessageBoxHelper::information(parent, title,
                                  known ? StoreWriteError::message(tr("Lesson could not be saved."), cause)
                                        : tr("Unknown error.  Lesson could not be saved."));
}
