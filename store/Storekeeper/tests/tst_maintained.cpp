// The store answers exercise queries and upload counts (its own and those
// made in the background) from what it keeps in memory; after any mix of
// writes, its own and another connection's, the answers must be those of the
// plain statements on the file.
#include "tst_storekeeper.h"

#include "IDbBackground.h"
#include "IDbManager.h"
#include "ZoExercise.h"
#include "ZoLesson.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// The type name passed to every store call in this test.
const QString kExercise = QStringLiteral("Exercise");
// Indexed by the SortColumn number; a column value of 9 has no entry here, so that check adds no
// ORDER BY and compares only the set of rows.
const char* const kColumns[] = {"mlmid", "mv", "lclid", "mmp", "mmfn", "cccid", "sp", "l", "v"};
const QStringList kUsers = {"alice", "bob", "carol"};
// Paired by index with kLanguageIds: language 1 sends kLanguages.at(1) in the criteria and matches
// kLanguageIds.at(1) against lclid in the statement.
const QStringList kLanguages = {"English", "French", "German"};
const QStringList kLanguageIds = {"eng", "fra", "deu"};
// Terms differ in letter case: SQLite's LIKE ignores ASCII case, so APP matches Apple and apple
// pie, and ordering by lower() puts cheese before Cherry, where byte order would not.
const QStringList kTerms = {"Apple", "apple pie", "Banana", "bread", "Cherry", "cheese", "Tea", "tea cup"};
// zz occurs in none of kTerms, so some checks expect no rows.
const QStringList kFragments = {"", "a", "APP", "e", "ch", "tea", "zz"};

// Null renders as <null>, so a null field and an empty string stay different when rows are
// compared.
QString text(const QVariant& value)
{
    return value.isNull() ? QStringLiteral("<null>") : value.toString();
}

// A second connection on the same file: the writes of another program, and
// the statements the store's answers are checked against.
class OtherConnection
{
public:
    // The 5000 ms busy timeout makes statements wait for locks held by other connections rather
    // than fail at once; a failed open is only recorded, for isOpen() to report.
    explicit OtherConnection(const QString& file)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name());
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        mOpen = db.open();
    }
    // The queries made in rows() and exec() are locals and already gone here, so no query still
    // uses the connection being removed.
    ~OtherConnection() { QSqlDatabase::removeDatabase(name()); }

    static QString name() { return QStringLiteral("other-writer"); }
    bool isOpen() const { return mOpen; }
    QSqlDatabase db() const { return QSqlDatabase::database(name(), false); }

    // A failing statement only warns and yields no rows, so a count read as
    // rows(...).value(0).value(0).toInt() comes out 0.
    QList<QStringList> rows(const QString& sql, const QVariantList& values = {}) const
    {
        QSqlQuery query(db());
        query.prepare(sql);
        for (const QVariant& v : values)
            query.addBindValue(v);
        QList<QStringList> result;
        if (!query.exec()) {
            qWarning() << sql << query.lastError().text();
            return result;
        }
        while (query.next()) {
            QStringList row;
            for (int c = 0; c < query.record().count(); ++c)
                row << text(query.value(c));
            result << row;
        }
        return result;
    }
    // Succeeds even when the statement matches no row; only a statement that fails to run gives
    // false.
    bool exec(const QString& sql, const QVariantList& values = {}) const
    {
        QSqlQuery query(db());
        query.prepare(sql);
        for (const QVariant& v : values)
            query.addBindValue(v);
        if (!query.exec()) {
            qWarning() << sql << query.lastError().text();
            return false;
        }
        return true;
    }
    QStringList column(const QString& sql) const
    {
        QStringList values;
        for (const QStringList& row : rows(sql))
            values << row.value(0);
        return values;
    }

private:
    bool mOpen = false;
};

// Each field is rendered with text(), as rows() does, so model rows and statement rows compare
// field by field.
QList<QStringList> modelRows(QSqlQueryModel* model)
{
    QList<QStringList> rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model->columnCount(); ++c)
            row << text(model->index(r, c).data());
        rows << row;
    }
    return rows;
}

// The sort keys of ordered rows, as lower() makes them.
QStringList keys(const QList<QStringList>& rows, int column)
{
    // Callers compare only the sort column, since rows with equal keys, such as two exercises with
    // the term tea, may come in either order.
    QStringList result;
    for (const QStringList& row : rows) {
        QString key = row.value(column);
        // Only A to Z are lowered, as SQLite's built-in lower() does; other letters stay as they
        // are.
        for (QChar& c : key) {
            if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                c = c.toLower();
        }
        result << key;
    }
    return result;
}

// Sorting both lists gives an order-free comparison; joining with the character 1 keeps [a, bc]
// apart from [ab, c].
QList<QStringList> sorted(QList<QStringList> rows)
{
    std::sort(rows.begin(), rows.end(),
              [](const QStringList& a, const QStringList& b) { return a.join(QChar(1)) < b.join(QChar(1)); });
    return rows;
}

} // namespace

// Each seed gives its own sequence of 120 steps, and the same seed repeats the same random
// choices.
void tst_Storekeeper::maintainedCopiesMatchStatements_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::newRow("seed 1") << quint32(1);
    QTest::newRow("seed 7") << quint32(7);
    QTest::newRow("seed 2024") << quint32(2024);
}

void tst_Storekeeper::maintainedCopiesMatchStatements()
{
    QFETCH(quint32, seed);
    IDbManager* store = f->store();
    IDbBackground* jobs = dbBackgroundOf(store);
    QVERIFY(jobs);
    OtherConnection other(f->treePath() + QStringLiteral("/vireda.db"));
    QVERIFY(other.isOpen());
    // Every random choice below draws from this generator, so adding or moving a draw changes
    // every later step of a seed.
    QRandomGenerator random(seed);
    // Uniform pick; the list must not be empty, which anyExercise checks before calling it.
    auto pick = [&](const QStringList& list) { return list.at(int(random.bounded(quint32(list.size())))); };
    // Reads the ids of tm rows with tmttmtid 2 afresh on each call, through the second connection,
    // so deletes made by either side are seen; empty when none are left.
    auto anyExercise = [&]() {
        const QStringList ids = other.column(QStringLiteral("SELECT mlmid FROM tm WHERE tmttmtid = 2"));
        return ids.isEmpty() ? QString() : pick(ids);
    };
    // The media name is the term, a number below 1000 and .wav, so two exercises can share one;
    // the caller owns the returned exercise.
    auto newExercise = [&](const QString& creator) {
        auto* e = StoreFixture::exercise(pick(kTerms), pick(kLanguages), creator);
        e->setMediaName(e->term() + QString::number(random.bounded(1000)) + QStringLiteral(".wav"));
        return e;
    };

    // How often the checks saw pending uploads and matching rows.
    int pending = 0;
    int matched = 0;
    // Checks every answer the store keeps in memory against the statements.
    auto check = [&](const QString& step) {
        for (const QString& user : kUsers) {
            // Exercises from v_e of this user whose m row has dnul, dul and ddl all 0.
            const int exercises =
                other
                    .rows(
                        QStringLiteral(
                            "SELECT COUNT(mlmid) FROM v_e, m WHERE v_e.mlmid = m.lmid AND m.dnul=0 AND m.dul=0 AND m.ddl=0 "
                            "AND sbun = ?"),
                        {user})
                    .value(0)
                    .value(0)
                    .toInt();
            // Lessons from v_l with the same three flags at 0, minus any listed as mprmid in crlt
            // rows of crtcrtid 3 whose mchmid is an m row with sbuid -1.
            const int lessons =
                other
                    .rows(
                        QStringLiteral(
                            "SELECT COUNT (mlmid) FROM v_l WHERE dnul=0 AND dul=0 AND ddl=0 AND unm = ? AND mlmid NOT IN "
                            "(SELECT DISTINCT mprmid FROM crlt WHERE crtcrtid=3 AND mchmid IN (SELECT lmid FROM m WHERE "
                            "sbuid='-1'))"),
                        {user})
                    .value(0)
                    .value(0)
                    .toInt();
            // The window's count, made in the background, first: what it keeps
            // is what the store answers next.
            const int background = resultOf(jobs->uploadCount(user));
            QVERIFY2(background == exercises + lessons,
                     qPrintable(QStringLiteral("%1: background count of %2 is %3, statements give %4")
                                    .arg(step, user)
                                    .arg(background)
                                    .arg(exercises + lessons)));
            QVERIFY2(store->uploadableCount(user) == exercises + lessons,
                     qPrintable(QStringLiteral("%1: count of %2 is %3, statements give %4")
                                    .arg(step, user)
                                    .arg(store->uploadableCount(user))
                                    .arg(exercises + lessons)));
            // Only the number of listed Id values is checked against the sum, not which ids they
            // are.
            QStringList listed;
            for (const auto& item : store->uploadableItems(user))
                listed << item.value(QStringLiteral("Id"));
            QCOMPARE(listed.size(), exercises + lessons);
            pending += exercises + lessons > 0;
        }
        const QString fragment = pick(kFragments);
        // bounded(4) gives 0 to 3, so -1, one draw in four, sends no language to either the store
        // or the statement.
        const int language = int(random.bounded(4)) - 1;
        // bounded(11) gives 0 to 10, so column runs from -1 to 9: -1 sends no sort, 0 to 8 name a
        // kColumns entry, and 9 reaches the store with no ORDER BY in the statement.
        const int column = int(random.bounded(11)) - 1;
        const bool descending = random.bounded(2) == 1;
        Criteria criteria{{QStringLiteral("Term"), fragment}};
        // The model must give these nine columns in this order, since rows are compared field by
        // field and keys() takes the same index from both.
        QString sql = QStringLiteral("SELECT mlmid, mv, lclid, mmp, mmfn, cccid, sp, l, v FROM v_e WHERE mv like ?");
        QVariantList values{QStringLiteral("%") + fragment + QStringLiteral("%")};
        if (language >= 0) {
            criteria.insert(QStringLiteral("Language"), kLanguages.at(language));
            sql += QStringLiteral(" AND lclid like ?");
            values << kLanguageIds.at(language);
        }
        if (column >= 0) {
            criteria.insert(QStringLiteral("SortColumn"), QString::number(column));
            criteria.insert(QStringLiteral("SortOrder"), descending ? QStringLiteral("1") : QStringLiteral("0"));
            if (column < 9)
                sql += QStringLiteral(" ORDER BY lower(%1)%2")
                           .arg(QLatin1String(kColumns[column]), descending ? QStringLiteral(" DESC") : QString());
        }
        const QList<QStringList> expected = other.rows(sql, values);
        std::unique_ptr<QSqlQueryModel> model(
            store->queryModel(kExercise, criteria, nullptr, nullptr, nullptr, nullptr, nullptr));
        QVERIFY(model);
        const QList<QStringList> got = modelRows(model.get());
        // Both sides are sorted, so this compares the rows whatever their order; order is checked
        // separately below.
        QVERIFY2(sorted(got) == sorted(expected), qPrintable(step + QStringLiteral(": rows of '") + fragment + "'"));
        if (column >= 0 && column < 9)
            QVERIFY2(keys(got, column) == keys(expected, column), qPrintable(step + QStringLiteral(": order")));
        // search() must find as many items as the statement has rows, for the same criteria.
        QCOMPARE(store->search(kExercise, criteria).size(), expected.size());
        matched += !expected.isEmpty();
    };

    // op runs 0 to 15: values 0 to 2 insert, three chances in sixteen, and each other value has a
    // case of its own.
    for (int step = 0; step < 120; ++step) {
        const int op = int(random.bounded(16));
        QString name;
        switch (op) {
        case 0:
        case 1:
        case 2: {
            name = QStringLiteral("insert");
            std::unique_ptr<ZoExercise> e(newExercise(pick(kUsers)));
            QCOMPARE(store->insertExercise(kExercise, e.get()), 1);
            break;
        }
        case 3: {
            name = QStringLiteral("insert downloaded");
            std::unique_ptr<ZoExercise> e(newExercise(pick(kUsers)));
            // Seed and step in the PId keep it unique within a run.
            e->setPId(QStringLiteral("p-%1-%2").arg(seed).arg(step));
            QCOMPARE(store->insertExercise(kExercise, e.get()), 1);
            break;
        }
        case 4:
        case 14: {
            name = op == 4 ? QStringLiteral("overwrite") : QStringLiteral("overwrite with a translation");
            // Skipped when no exercise is stored; op 14 also gives the new content a Translation
            // field.
            const QString id = anyExercise();
            if (id.isEmpty())
                break;
            std::unique_ptr<ZoExercise> e(newExercise(pick(kUsers)));
            if (op == 14)
                e->addField(QStringLiteral("Translation"),
                            {{QStringLiteral("Value"), pick(kTerms)}, {QStringLiteral("Language"), pick(kLanguages)}});
            e->setId(id);
            store->overwrite(kExercise, id, e.get());
            break;
        }
        case 5:
            name = QStringLiteral("remove");
            store->remove(kExercise, {anyExercise()});
            break;
        case 6:
            name = QStringLiteral("mark transferred");
            store->markTransferred(kExercise, anyExercise(),
                                   random.bounded(2) ? QStringLiteral("up") : QStringLiteral("down"));
            break;
        case 7:
            name = QStringLiteral("do not upload");
            // Two ids joined by a comma, possibly the same one twice, or empty parts when none is
            // stored.
            store->setDoNotUpload(anyExercise() + QLatin1Char(',') + anyExercise(),
                                  random.bounded(2) ? QStringLiteral("1") : QStringLiteral("0"));
            break;
        case 8: {
            name = QStringLiteral("lesson");
            Criteria lesson{{QStringLiteral("Title"), QStringLiteral("L%1").arg(step)},
                            {QStringLiteral("Language"), pick(kLanguages)},
                            {QStringLiteral("Username"), pick(kUsers)},
                            {QStringLiteral("UserId"), QStringLiteral("u-x")}};
            const QString member = anyExercise();
            if (!member.isEmpty())
                lesson.insert(QStringLiteral("EId1"), member);
            // The caller owns what insert returns; deleting a null pointer does nothing.
            delete store->insert(QStringLiteral("Lesson"), lesson);
            break;
        }
        case 9:
            name = QStringLiteral("other: flags and owner");
            // sbuid becomes u in three draws of four, else -1, the value the lessons statement's
            // subquery selects on; dul becomes 0 or 5.
            QVERIFY(other.exec(QStringLiteral("UPDATE m SET dul = ?, sbun = ?, sbuid = ? WHERE lmid = ?"),
                               {random.bounded(2) ? 0 : 5, pick(kUsers),
                                random.bounded(4) ? QStringLiteral("u") : QStringLiteral("-1"), anyExercise()}));
            break;
        case 10:
            name = QStringLiteral("other: term text");
            // Changes mv of the lowest mchmid among the exercise's crlt rows with crtcrtid 2.
            QVERIFY(other.exec(QStringLiteral("UPDATE tm SET mv = ? WHERE mlmid = (SELECT mchmid FROM crlt WHERE "
                                              "mprmid = ? AND crtcrtid = 2 ORDER BY mchmid LIMIT 1)"),
                               {pick(kTerms), anyExercise()}));
            break;
        case 11:
            name = QStringLiteral("other: delete");
            QVERIFY(other.exec(QStringLiteral("DELETE FROM m WHERE lmid = ?"), {anyExercise()}));
            break;
        case 13: {
            // Ids that are not stored, twice the same one, one that may sit in a lesson.
            name = QStringLiteral("remove several");
            const QString id = anyExercise();
            store->remove(kExercise, {anyExercise(), id, QStringLiteral("999999"), id, anyExercise()});
            break;
        }
        case 15: {
            // Refused while the exercise's rows are there; nothing may change.
            name = QStringLiteral("insert under a stored id");
            std::unique_ptr<ZoExercise> e(newExercise(pick(kUsers)));
            e->setId(anyExercise());
            // The return value is not compared; the check() after the step shows whether the
            // answers moved.
            store->insertExercise(kExercise, e.get());
            break;
        }
        case 12: {
            // As the upload dialog's helper writes: the store's connection, not the store.
            name = QStringLiteral("own connection");
            const QString id = anyExercise();
            if (!id.isEmpty())
                QVERIFY(f->exec(QStringLiteral("UPDATE m SET ddl = %1 WHERE lmid = %2")
                                    .arg(random.bounded(2) ? 0 : 7)
                                    .arg(id.toLongLong())));
            break;
        }
        }
        check(QStringLiteral("step %1 (%2)").arg(step).arg(name));
        // A failed QVERIFY inside check returns only from the lambda, so the loop stops here
        // instead of running more steps.
        if (QTest::currentTestFailed())
            return;
    }
    // Over 360 user checks (120 steps, 3 users) and 120 query checks, a seed whose steps leave
    // most answers empty fails here.
    QVERIFY(pending > 100);
    QVERIFY(matched > 30);
}
