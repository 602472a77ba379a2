#pragma once

#include <QCoreApplication>
#include <QString>

class QSqlError;

// The cause of the last failed statement on the local database on this
// thread, kept for the message of a failed save: the learner is told when the
// disk is full or the file cannot be written instead of an unknown error. A
// write on another thread (a background job of the store) keeps its own
// cause and hands it on with its result.
class StoreWriteError
{
    Q_DECLARE_TR_FUNCTIONS(StoreWriteError)

public:
    enum Cause { None, DiskFull, ReadOnly, Other };

    // Called with each error of a connection to the local database.
    static void note(const QSqlError& error);
    // Forgets this thread's cause; call before a save.
    static void clear();
    static Cause last();

    // The cause of a failed save: the one noted on this thread, or else a
    // full disk found beside the file "folder"; None when neither is known.
    static Cause explain(const QString& folder);
    // The same for a write whose cause was noted as "noted".
    static Cause explain(const QString& folder, Cause noted);

    // The cause in words, then "failure", then what to do; "failure" alone
    // when the cause is unknown.
    static QString message(const QString& failure, Cause cause);
};
