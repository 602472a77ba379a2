/*
 * Gives each object its own uniquely named database connection to a file, opened on construction,
 * then closed and removed from Qt's registry on destruction.
 */
#include "JobConnection.h"

#include "ZoDbConnection.h"

#include <atomic>

namespace {

// Atomic across threads: the first connection is named vireda-job-1, the next vireda-job-2.
std::atomic<int> gJobs{0};

} // namespace

JobConnection::JobConnection(const QString& fileName)
    : mName(QStringLiteral("vireda-job-%1").arg(++gJobs))
{
    mDatabase = ZoDbConnection::open(fileName, mName);
}

JobConnection::~JobConnection()
{
    const bool added = mDatabase.isValid();
    mDatabase.close();
    // Released before removeDatabase, which otherwise finds the connection still in use.
    mDatabase = QSqlDatabase();
    if (added)
        QSqlDatabase::removeDatabase(mName);
}

bool JobConnection::isOpen() const
{
    return mDatabase.isOpen();
}

QSqlDatabase JobConnection::database() const
{
    return mDatabase;
}
