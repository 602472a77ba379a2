/*
 * Opens or reuses a named Qt SQLite connection, sets its busy timeout, and requires WAL
 * journaling, full sync and disabled foreign keys, closing what it opened on any failure. handle()
 * reaches the raw sqlite3 pointer behind an open connection through the driver's handle variant.
 */
#include "ZoDbConnection.h"

#include "StoreLog.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

QSqlDatabase ZoDbConnection::open(const QString& fileName, const QString& connectionName)
{
    const bool added = !QSqlDatabase::contains(connectionName);
    QSqlDatabase db = added ? QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName)
                            : QSqlDatabase::database(connectionName, false);
    bool ok = db.isOpen() && db.databaseName() == fileName;
    if (!ok) {
        db.close();
        db.setDatabaseName(fileName);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
        ok = db.open();
        if (!ok)
            qCWarning(lcStore) << "database open failed:" << fileName << db.lastError().text();
    }
    if (ok) {
        QSqlQuery query(db);
        // journal_mode answers the mode now in force, so any answer other than wal counts as
        // failure.
        ok = query.exec(QStringLiteral("pragma journal_mode=WAL")) && query.next()
             && query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
        ok = ok && query.exec(QStringLiteral("pragma synchronous=FULL"));
        ok = ok && query.exec(QStringLiteral("pragma foreign_keys=OFF"));
        if (!ok)
            qCWarning(lcStore) << "database settings failed:" << fileName << query.lastError().text();
    }
    if (!ok) {
        db.close();
        // Only a connection added here is removed; the local handle is cleared first so no copy of
        // it stays in use.
        if (added) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName);
        }
    }
    return db;
}

sqlite3* ZoDbConnection::handle(const QSqlDatabase& database)
{
    if (!database.isOpen() || !database.driver())
        return nullptr;
    const QVariant handle = database.driver()->handle();
    // A handle of any other type gives null.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}
