#pragma once

#include <QSqlDatabase>
#include <QString>

// A connection of its own to the store's file for one background job, on the
// thread that makes it; closed and forgotten when it goes. Handlers made on
// it must go first.
class JobConnection
{
public:
    explicit JobConnection(const QString& fileName);
    ~JobConnection();
    JobConnection(const JobConnection&) = delete;
    JobConnection& operator=(const JobConnection&) = delete;

    bool isOpen() const;
    QSqlDatabase database() const;

private:
    QString mName;
    QSqlDatabase mDatabase;
};
