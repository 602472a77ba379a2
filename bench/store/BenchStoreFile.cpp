/*
 * Builds a local database of generated exercises in vireda.db in the current directory. The schema
 * is made first through a named connection of its own, which is closed and removed before the
 * Storekeeper plug-in is loaded. The store then inserts at most StoredAtMost exercises one by one.
 * When size is larger, copyUpTo reaches it in SQL by copying those rows under shifted ids, then
 * checks the count against size.
 */
#include "BenchStoreFile.h"

#include "BenchExercises.h"
#include "IDbManager.h"
#include "PluginFiles.h"
#include "PluginLocator.h"
#include "ZoDbConnection.h"
#include "ZoDbSchema.h"
#include "ZoExercise.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <memory>

bool BenchStoreFile::fill(int size, QString* sample, QString* error)
{
    {
        QSqlDatabase db = ZoDbConnection::open(QStringLiteral("vireda.db"), QStringLiteral("benchSetup"));
        const bool ok = db.isOpen() && ZoDbSchema::create(db);
        db.close();
        if (!ok) {
            *error = QStringLiteral("the database could not be made");
            return false;
        }
    }
    // Qt warns on removing a connection that a live QSqlDatabase still holds, so the block above
    // has already destroyed db.
    QSqlDatabase::removeDatabase(QStringLiteral("benchSetup"));

    const std::unique_ptr<QObject> root(PluginLocator::instance(PluginFiles::Storekeeper));
    IDbManager* store = qobject_cast<IDbManager*>(root.get());
    if (!store) {
        *error = QStringLiteral("the store did not load");
        return false;
    }
    // Runs on the default connection; turning off SQLite's syncing speeds the many inserts, but a
    // crash mid-fill may leave the file damaged.
    QSqlQuery(QSqlDatabase::database()).exec(QStringLiteral("PRAGMA synchronous=OFF"));
    // Five languages are needed for the round-robin below; a store listing fewer gets this fixed
    // list instead.
    QStringList languages = store->languageList().mid(0, 5);
    if (languages.size() < 5)
        languages = {QStringLiteral("English"), QStringLiteral("French"), QStringLiteral("German"),
                     QStringLiteral("Italian"), QStringLiteral("Spanish")};
    // A fixed seed gives the same words on every fill, so runs search the same data.
    QRandomGenerator random(20240601);
    const int stored = std::min(size, StoredAtMost);
    for (int i = 0; i < stored; ++i) {
        const QString term = BenchExercises::word(random);
        // The middle exercise's term is handed back as a term known to be stored.
        if (i == stored / 2)
            *sample = term;
        // i % 5 spreads the exercises evenly over the five languages: exercise 7 gets the third.
        ZoExercise exercise = BenchExercises::exercise(term, languages.at(i % languages.size()), i);
        if (store->insertExercise(QStringLiteral("Exercise"), &exercise) != 1) {
            *error = QStringLiteral("insert failed at %1").arg(i);
            return false;
        }
    }
    // copyUpTo only makes whole copies, so size must be a multiple of stored. With stored 25,000
    // and size 100,000, copies 1 to 3 run. When size is at most StoredAtMost, stored equals size
    // and no copy runs, but the count is still checked.
    if (size % stored != 0 || !copyUpTo(stored, size)) {
        *error = QStringLiteral("copying failed");
        return false;
    }
    return true;
}

// Copies the manifests of the first stored exercises until there are size of
// them: the same rows under ids above every id there.
bool BenchStoreFile::copyUpTo(int stored, int size)
{
    QSqlDatabase db = QSqlDatabase::database();
    auto top = [&db](const char* sql) {
        QSqlQuery query(db);
        return query.exec(QLatin1String(sql)) && query.next() ? query.value(0).toLongLong() : -1;
    };
    // top gives -1 only when a query fails or yields no row; an empty m or crlt comes back as 0
    // from the null MAX.
    const qint64 lastManifest = top("SELECT MAX(lmid) FROM m");
    const qint64 lastLink = top("SELECT MAX(crid) FROM crlt");
    // An empty k gives 0, so its copy selects no rows.
    const qint64 lastField = top("SELECT COALESCE(MAX(kid), 0) FROM k");
    if (lastManifest < 0 || lastLink < 0 || lastField < 0 || !db.transaction())
        return false;
    // Each copy reads only rows at or below the original maxima, never earlier copies. Copy n adds
    // n times the maximum to each id, including the manifest ids that crlt and k point at, so
    // links stay within the same copy. With lastManifest 500, copy 2 turns manifest 7 into 1007.
    const char* const copies[] = {
        "INSERT INTO m SELECT lmid + :m, pmid, mtmtid, r, sbuid, sbun, dc, ip, id, ddl, dul, dnul FROM m "
        "WHERE lmid <= :lastm",
        "INSERT INTO tm SELECT mlmid + :m, tmttmtid, mt, mv, md, cccid, lclid, llllid, it, ir, sr FROM tm "
        "WHERE mlmid <= :lastm",
        "INSERT INTO mm SELECT mlmid + :m, mmtmmtid, mmfn, mmf, mms, mmd, mmh, mmp, v, ssssid, cccid, lclid, sp, l, "
        "ld, mmbr, flflid, mmsf, nc FROM mm WHERE mlmid <= :lastm",
        "INSERT INTO crlt SELECT crid + :c, mprmid + :m, mchmid + :m, sn, crtcrtid FROM crlt WHERE crid <= :lastc",
        "INSERT INTO k SELECT kid + :k, ktktid, mlmid + :m, kv, lclid FROM k WHERE kid <= :lastk",
    };
    // All copies run in one transaction; any failed statement rolls the whole lot back.
    for (int copy = 1; copy * stored < size; ++copy) {
        for (const char* sql : copies) {
            QSqlQuery query(db);
            query.prepare(QLatin1String(sql));
            const QString text = QLatin1String(sql);
            // Each statement gets only the placeholders its text uses: the crlt copy binds :c,
            // :lastc and :m, never :k.
            auto bind = [&](const char* name, qint64 value) {
                if (text.contains(QLatin1String(name)))
                    query.bindValue(QLatin1String(name), value);
            };
            bind(":m", copy * lastManifest);
            bind(":lastm", lastManifest);
            bind(":c", copy * lastLink);
            bind(":lastc", lastLink);
            bind(":k", copy * lastField);
            bind(":lastk", lastField);
            if (!query.exec()) {
                db.rollback();
                return false;
            }
        }
    }
    if (!db.commit())
        return false;
    // Into the file: a search reads a log this long page by page through its index.
    QSqlQuery checkpoint(db);
    checkpoint.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    QSqlQuery count(db);
    // The fill counts as done only when the tm rows with that type id come to exactly size.
    return count.exec(QStringLiteral("SELECT COUNT(*) FROM tm WHERE tmttmtid = 2")) && count.next()
           && count.value(0).toInt() == size;
}
