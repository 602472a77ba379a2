#pragma once

#include <QFuture>
#include <QHash>
#include <QString>
#include <QStringList>

class IDbManager;

// The stored exercises among a list of local ids, read a part at a time so
// that a progress display follows a list of 100,000 and the window's events
// run between parts.
class StoredExercises
{
public:
    using Record = QHash<QString, QString>;
    // Ids read at once: small enough that the window's thread reads them in
    // a few dozen ms.
    static constexpr int PartSize = 500;

    // Each stored exercise among ids (repeats and empty ids allowed) by its
    // id; the window's events run between parts.
    static void byId(IDbManager* store, const QStringList& ids, QHash<QString, Record>* found);

    // Of the ids, those of stored exercises in the list's order, repeats
    // kept; and the languages of exercises. Read on a thread and a connection
    // of the store's own when it has them, else at once on this thread.
    static QFuture<QStringList> storedIds(IDbManager* store, const QStringList& ids);
    static QFuture<QStringList> languagesOf(IDbManager* store, const QStringList& ids);
};
