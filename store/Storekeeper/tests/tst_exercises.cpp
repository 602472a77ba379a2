/*
 * Tests the exercise side of the store through IDbManager and its background jobs: insert and
 * read-back, sharing of term and media rows, stored fields, search and query models, removal,
 * overwrite, transfer marks and the upload list. Each test writes its rows through the fixture
 * `f`, then checks both the store's answers and the raw tables, which it reads with `f->count`,
 * `f->value` and `f->exec`. Local ids exist only once rows are written, so data tables name
 * exercises as "$Term" placeholders. The helpers `withIds` swap these for real ids just before the
 * store is called. The row counts compared assume only the rows each test writes itself.
 */
#include "tst_storekeeper.h"

#include "IDbBackground.h"
#include "IDbManager.h"
#include "ZoExercise.h"
#include "ZoLesson.h"

#include <QHeaderView>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QThread>
#include <QtTest>

namespace {

// Kind name passed to the store for every exercise call; lesson calls pass "Lesson" instead.
const QString kExercise = QStringLiteral("Exercise");

// Collects the "Term" value of each row in row order; a row without that key adds an empty string,
// since `QHash::value` falls back to a default.
QStringList terms(const QList<QHash<QString, QString>>& rows)
{
    QStringList found;
    for (const auto& row : rows)
        found.append(row.value(QStringLiteral("Term")));
    return found;
}

// Reads the display text of one column for as many rows as `rowCount` reports at the moment of the
// call, so on a model that fetches lazily it sees only the rows fetched so far.
QStringList modelColumn(QAbstractItemModel* model, int column)
{
    QStringList values;
    for (int row = 0; row < model->rowCount(); ++row)
        values.append(model->data(model->index(row, column)).toString());
    return values;
}

// Replaces "$Name" by the local id stored for Name.
QString withIds(QString text, const QHash<QString, QString>& ids)
{
    // Keys are replaced in hash order, so a placeholder must not begin with another key's
    // placeholder: with both Haus and Hausboot stored, "$Hausboot" could become Haus's id followed
    // by "boot". Text holding no placeholder, such as "x" or "abc", passes through unchanged.
    for (auto it = ids.cbegin(); it != ids.cend(); ++it)
        text.replace(QLatin1Char('$') + it.key(), it.value());
    return text;
}

// Works on its own copy of the list, so the fetched test data stays as written.
QStringList withIds(QStringList items, const QHash<QString, QString>& ids)
{
    for (QString& item : items)
        item = withIds(item, ids);
    return items;
}

// Only the values are rewritten; the criterion keys such as "Id" or "IdList" are kept as they are.
QHash<QString, QString> withIds(QHash<QString, QString> criteria, const QHash<QString, QString>& ids)
{
    for (auto it = criteria.begin(); it != criteria.end(); ++it)
        it.value() = withIds(it.value(), ids);
    return criteria;
}

// The terms of every stored exercise, sorted.
QStringList sortedTerms(IDbManager* store)
{
    // Relies on the store treating an empty Term as matching every listed exercise, as the "empty
    // term matches all" search row checks. The result is sorted so comparisons do not depend on
    // the store's row order.
    QStringList found = terms(store->search(kExercise, {{QStringLiteral("Term"), QString()}}));
    found.sort();
    return found;
}

// Stores "A" with a translation and a note, "B" held by a lesson, and "C":
// their local ids by term, none when one could not be stored.
QHash<QString, QString> threeExercisesOneHeld(StoreFixture& f)
{
    // A is built and inserted by hand because it needs extra fields that `addExercise` does not
    // take.
    std::unique_ptr<ZoExercise> a(StoreFixture::exercise(QStringLiteral("A"), QStringLiteral("German")));
    a->addField(QStringLiteral("Translation"), {{QStringLiteral("Value"), QStringLiteral("T")},
                                                {QStringLiteral("Language"), QStringLiteral("English")}});
    a->addField(QStringLiteral("Note"), {{QStringLiteral("Value"), QStringLiteral("n")}});
    // An empty hash tells the caller that setup failed; callers check for a size of 3 before going
    // on.
    if (f.store()->insertExercise(kExercise, a.get()) != 1)
        return {};
    // `addExercise` yields an empty id on failure, which is checked below once the lesson has been
    // tried.
    QHash<QString, QString> ids{{"A", a->id()},
                                {"B", f.addExercise(QStringLiteral("B"), QStringLiteral("German"))},
                                {"C", f.addExercise(QStringLiteral("C"), QStringLiteral("German"))}};
    // The lesson lists B as its first exercise, which makes B the held one. The returned object is
    // only checked for existence and is deleted when the function returns.
    const std::unique_ptr<QObject> lesson(
        f.store()->insert(QStringLiteral("Lesson"), {{QStringLiteral("Title"), QStringLiteral("L")},
                                                     {QStringLiteral("Username"), QStringLiteral("alice")},
                                                     {QStringLiteral("EId1"), ids.value("B")}}));
    if (!lesson || ids.value("B").isEmpty() || ids.value("C").isEmpty())
        return {};
    return ids;
}

} // namespace

// An insert returns 1, writes the new local id into the object, and `getExercise` reads every
// column back. Values not set in this test come from `StoreFixture::exercise`.
void tst_Storekeeper::insertWritesIdAndGetReadsBack()
{
    std::unique_ptr<ZoExercise> e(StoreFixture::exercise(QStringLiteral("Maison"), QStringLiteral("French")));
    QCOMPARE(f->store()->insertExercise(kExercise, e.get()), 1);
    // The new id is the highest `mlmid` among `tm` rows of type 2, so the exercise row is the one
    // just written.
    QCOMPARE(e->id(), f->value(QStringLiteral("SELECT max(mlmid) FROM tm WHERE tmttmtid = 2")));

    std::unique_ptr<ZoExercise> read(f->store()->getExercise(kExercise, e->id()));
    QVERIFY(read);
    QCOMPARE(read->id(), e->id());
    QCOMPARE(read->term(), QStringLiteral("Maison"));
    QCOMPARE(read->language(), QStringLiteral("French"));
    QCOMPARE(read->languageId(), QStringLiteral("fra"));
    QCOMPARE(read->mediaPath(), QStringLiteral("Content"));
    QCOMPARE(read->mediaName(), QStringLiteral("Maison.wav"));
    QCOMPARE(read->country(), QStringLiteral("France"));
    QCOMPARE(read->stateProv(), QStringLiteral("Ile"));
    QCOMPARE(read->locality(), QStringLiteral("Paris"));
    QCOMPARE(read->voice(), QStringLiteral("alice"));
    QCOMPARE(read->fluencyLevel(), QStringLiteral("Native"));
    // With no persistent ids set, both ids read back as the string "0" rather than empty.
    QCOMPARE(read->pId(), QStringLiteral("0"));
    QCOMPARE(read->persistentTermId(), QStringLiteral("0"));
    // The term id read back must be the single `tm` row of type 1, and the media id the single
    // `mm` row.
    QCOMPARE(read->termId(), f->value(QStringLiteral("SELECT mlmid FROM tm WHERE tmttmtid = 1")));
    QCOMPARE(read->mediaId(), f->value(QStringLiteral("SELECT mlmid FROM mm")));
    QCOMPARE(f->value(QStringLiteral("SELECT mmf FROM mm")), QStringLiteral("Wav"));
    // The voice user given to the fixture is stored in `sbun` on the exercise's `m` row.
    QCOMPARE(f->value(QStringLiteral("SELECT sbun FROM m WHERE lmid = ") + e->id()), QStringLiteral("alice"));

    // An unknown id gives a null result, as does an id carrying extra SQL text; the " OR 1=1"
    // suffix must not widen the match to any row.
    QVERIFY(!f->store()->getExercise(kExercise, QStringLiteral("999")));
    QVERIFY(!f->store()->getExercise(kExercise, e->id() + QStringLiteral(" OR 1=1")));
}

// Two exercises share one term row only when the trimmed text and the language are equal. A case
// difference or a language difference gives two term rows, and quote characters are stored and
// matched as plain text.
void tst_Storekeeper::termSharing_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("firstLanguage");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("secondLanguage");
    QTest::addColumn<int>("termRows");
    QTest::newRow("same after trimming") << " Haus "
                                         << "German"
                                         << "Haus"
                                         << "German" << 1;
    QTest::newRow("letter case differs") << "Haus"
                                         << "German"
                                         << "haus"
                                         << "German" << 2;
    QTest::newRow("language differs") << "Haus"
                                      << "German"
                                      << "Haus"
                                      << "English" << 2;
    QTest::newRow("quotes in the text") << "l'a \"b\""
                                        << "French"
                                        << "l'a \"b\""
                                        << "French" << 1;
}

void tst_Storekeeper::termSharing()
{
    QFETCH(QString, first);
    QFETCH(QString, firstLanguage);
    QFETCH(QString, second);
    QFETCH(QString, secondLanguage);
    QFETCH(int, termRows);
    // An empty id from `addExercise` would mean the insert failed, which would make the counts
    // below meaningless.
    QVERIFY(!f->addExercise(first, firstLanguage).isEmpty());
    QVERIFY(!f->addExercise(second, secondLanguage).isEmpty());
    QCOMPARE(f->count(QStringLiteral("SELECT count(*) FROM tm WHERE tmttmtid = 1")), termRows);
    // Whether or not the term is shared, both exercises appear in `v_e`.
    QCOMPARE(f->count(QStringLiteral("SELECT count(*) FROM v_e")), 2);
    // The first term row holds the trimmed text: " Haus " is stored as "Haus".
    QCOMPARE(f->value(QStringLiteral("SELECT mv FROM tm WHERE tmttmtid = 1 ORDER BY mlmid LIMIT 1")), first.trimmed());
}

// "0" stands for no persistent term id. The same id reuses the term and a different id makes a new
// one. A local term with "0" takes on an incoming id, and two local terms share a row.
void tst_Storekeeper::persistentTermId_data()
{
    QTest::addColumn<QString>("storedTermId");
    QTest::addColumn<QString>("givenTermId");
    QTest::addColumn<int>("termRows");
    QTest::addColumn<QString>("firstTermPid");
    QTest::newRow("same persistent id reuses the term") << "T1"
                                                        << "T1" << 1 << "T1";
    QTest::newRow("other persistent id makes a new term") << "T1"
                                                          << "T2" << 2 << "T1";
    QTest::newRow("local term takes the persistent id") << "0"
                                                        << "T2" << 1 << "T2";
    QTest::newRow("no persistent ids") << "0"
                                       << "0" << 1 << "0";
}

void tst_Storekeeper::persistentTermId()
{
    QFETCH(QString, storedTermId);
    QFETCH(QString, givenTermId);
    QFETCH(int, termRows);
    QFETCH(QString, firstTermPid);
    std::unique_ptr<ZoExercise> a(StoreFixture::exercise(QStringLiteral("Brot"), QStringLiteral("German")));
    a->setPersistentTermId(storedTermId);
    QCOMPARE(f->store()->insertExercise(kExercise, a.get()), 1);
    std::unique_ptr<ZoExercise> b(StoreFixture::exercise(QStringLiteral("Brot"), QStringLiteral("German")));
    b->setPersistentTermId(givenTermId);
    QCOMPARE(f->store()->insertExercise(kExercise, b.get()), 1);
    QCOMPARE(f->count(QStringLiteral("SELECT count(*) FROM tm WHERE tmttmtid = 1")), termRows);
    // The lowest `mlmid` among term rows is the term written with the first exercise, whose `pmid`
    // the rows check.
    const QString firstTerm = f->value(QStringLiteral("SELECT min(mlmid) FROM tm WHERE tmttmtid = 1"));
    QCOMPARE(f->value(QStringLiteral("SELECT pmid FROM m WHERE lmid = ") + firstTerm), firstTermPid);
    // A term that came from the network carries its download time.
    const bool downloaded = firstTermPid != QLatin1String("0");
    // `ddl > 0` reads as 1 or 0. In the "local term takes the persistent id" row, T2 arrives with
    // the second insert, so adopting it must also set the download time on the older term.
    QCOMPARE(f->count(QStringLiteral("SELECT ddl > 0 FROM m WHERE lmid = ") + firstTerm), downloaded ? 1 : 0);
}

// A second exercise with a persistent id already stored is refused as a whole. The insert returns
// 0, no id is written back, and the snapshot of the store is unchanged, so nothing is left half
// written.
void tst_Storekeeper::storedPersistentIdIsRefused()
{
    std::unique_ptr<ZoExercise> a(StoreFixture::exercise(QStringLiteral("Apfel"), QStringLiteral("German")));
    a->setPId(QStringLiteral("E-1"));
    QCOMPARE(f->store()->insertExercise(kExercise, a.get()), 1);
    // An exercise inserted with a persistent id gets a download time, as a downloaded term does.
    QCOMPARE(f->count(QStringLiteral("SELECT ddl > 0 FROM m WHERE lmid = ") + a->id()), 1);
    const QStringList before = f->snapshot();

    std::unique_ptr<ZoExercise> b(StoreFixture::exercise(QStringLiteral("Birne"), QStringLiteral("German")));
    b->setPId(QStringLiteral("E-1"));
    QCOMPARE(f->store()->insertExercise(kExercise, b.get()), 0);
    QCOMPARE(b->id(), QString());
    QCOMPARE(f->snapshot(), before);
}

// Two exercises with the same persistent media id share one `mm` row, and the second reads back
// the first's local media id.
void tst_Storekeeper::storedMediaIsLinked()
{
    std::unique_ptr<ZoExercise> a(StoreFixture::exercise(QStringLiteral("eins"), QStringLiteral("German")));
    a->setPersistentMediaId(QStringLiteral("M-1"));
    QCOMPARE(f->store()->insertExercise(kExercise, a.get()), 1);
    std::unique_ptr<ZoExercise> b(StoreFixture::exercise(QStringLiteral("zwei"), QStringLiteral("German")));
    b->setPersistentMediaId(QStringLiteral("M-1"));
    QCOMPARE(f->store()->insertExercise(kExercise, b.get()), 1);
    QCOMPARE(f->count(QStringLiteral("SELECT count(*) FROM mm")), 1);
    std::unique_ptr<ZoExercise> readA(f->store()->getExercise(kExercise, a->id()));
    std::unique_ptr<ZoExercise> readB(f->store()->getExercise(kExercise, b->id()));
    QVERIFY(readA && readB);
    QCOMPARE(readB->mediaId(), readA->mediaId());
    QCOMPARE(readB->persistentMediaId(), QStringLiteral("M-1"));
}

// An empty media path stores no `mm` row. `getExercise` still finds the exercise, but `search`,
// `queryModel` and `uploadableCount` all leave it out.
void tst_Storekeeper::exerciseWithoutMedia()
{
    std::unique_ptr<ZoExercise> e(StoreFixture::exercise(QStringLiteral("stumm"), QStringLiteral("German")));
    e->setMediaPath(QString());
    QCOMPARE(f->store()->insertExercise(kExercise, e.get()), 1);
    QCOMPARE(f->count(QStringLiteral("SELECT count(*) FROM mm")), 0);
    std::unique_ptr<ZoExercise> read(f->store()->getExercise(kExercise, e->id()));
    QVERIFY(read);
    QCOMPARE(read->term(), QStringLiteral("stumm"));
    QCOMPARE(read->language(), QStringLiteral("German"));
    QVERIFY(f->store()->search(kExercise, {{QStringLiteral("Term"), QStringLiteral("stumm")}}).isEmpty());
    // The out-parameters for column layout may be null when the caller does not need them.
    std::unique_ptr<QSqlQueryModel> model(f->store()->queryModel(kExercise, {{QStringLiteral("Term"), QString()}},
                                                                 nullptr, nullptr, nullptr, nullptr, nullptr));
    QVERIFY(model);
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(f->store()->uploadableCount(QStringLiteral("alice")), 0);
}

// One note and two translations, only one of them with a context, are stored and then read back as
// a multimap keyed by field name.
void tst_Storekeeper::fieldsAndTranslations()
{
    std::unique_ptr<ZoExercise> e(StoreFixture::exercise(QStringLiteral("Haus"), QStringLiteral("German")));
    e->addField(QStringLiteral("Note"), {{QStringLiteral("Value"), QStringLiteral("das Haus")},
                                         {QStringLiteral("Language"), QStringLiteral("German")}});
    e->addField(QStringLiteral("Translation"), {{QStringLiteral("Value"), QStringLiteral("house")},
                                                {QStringLiteral("Language"), QStringLiteral("English")},
                                                {QStringLiteral("Context"), QStringLiteral("building")},
                                                {QStringLiteral("Context_Language"), QStringLiteral("English")}});
    e->addField(QStringLiteral("Translation"), {{QStringLiteral("Value"), QStringLiteral("maison")},
                                                {QStringLiteral("Language"), QStringLiteral("French")}});
    QCOMPARE(f->store()->insertExercise(kExercise, e.get()), 1);
    // The note leaves exactly one `k` row of type 3 for this exercise, and each translation leaves
    // its own `tm` row of type 7.
    QCOMPARE(f->count(QStringLiteral("SELECT count(*) FROM k WHERE ktktid = 3 AND mlmid = ") + e->id()), 1);
    QCOMPARE(f->count(QStringLiteral("SELECT count(*) FROM tm WHERE tmttmtid = 7")), 2);

    std::unique_ptr<ZoExercise> read(f->store()->getExercise(kExercise, e->id()));
    QVERIFY(read);
    const ZoExercise::FieldMap fields = read->fields();
    QCOMPARE(fields.count(QStringLiteral("Note")), 1);
    QCOMPARE(fields.value(QStringLiteral("Note")).value(QStringLiteral("Value")), QStringLiteral("das Haus"));
    QCOMPARE(fields.value(QStringLiteral("Note")).value(QStringLiteral("Language")), QStringLiteral("German"));
    // Translations are keyed by their value because the order of `values()` is not part of what
    // the store promises here.
    QHash<QString, QHash<QString, QString>> byValue;
    for (const auto& translation : fields.values(QStringLiteral("Translation")))
        byValue.insert(translation.value(QStringLiteral("Value")), translation);
    QCOMPARE(byValue.size(), 2);
    QCOMPARE(byValue.value(QStringLiteral("house")).value(QStringLiteral("Language")), QStringLiteral("English"));
    QCOMPARE(byValue.value(QStringLiteral("house")).value(QStringLiteral("Context")), QStringLiteral("building"));
    QCOMPARE(byValue.value(QStringLiteral("maison")).value(QStringLiteral("Language")), QStringLiteral("French"));
    // A translation stored without context reads back without the key at all, not with an empty
    // value.
    QVERIFY(!byValue.value(QStringLiteral("maison")).contains(QStringLiteral("Context")));
}

// Rows show how the store reads criteria. Id wins over Term, and a non-numeric Id matches nothing.
// IdList works with or without a trailing comma, matches nothing when empty even with a Term, and
// drops non-numeric items. Term matches contained text with ASCII case ignored. "%" and "_" match
// themselves, not as wildcards, and a quote matches nothing.
void tst_Storekeeper::search_data()
{
    QTest::addColumn<Criteria>("criteria");
    QTest::addColumn<QStringList>("expected");
    using H = QHash<QString, QString>;
    const QString id = QStringLiteral("Id"), idList = QStringLiteral("IdList"), term = QStringLiteral("Term"),
                  language = QStringLiteral("Language");
    QTest::newRow("id") << H{{id, "$Haus"}, {term, "Maus"}} << QStringList{"Haus"};
    QTest::newRow("id not a number") << H{{id, "abc"}} << QStringList{};
    QTest::newRow("id list with trailing comma") << H{{idList, "$Haus,$Maus,"}} << QStringList{"Haus", "Maus"};
    QTest::newRow("id list without trailing comma") << H{{idList, "$Haus,$Maus"}} << QStringList{"Haus", "Maus"};
    QTest::newRow("empty id list matches nothing") << H{{idList, ""}, {term, "Haus"}} << QStringList{};
    QTest::newRow("id list item not a number") << H{{idList, "$Haus,1) OR (1=1"}} << QStringList{"Haus"};
    QTest::newRow("contained text") << H{{term, "aus"}} << QStringList{"Haus", "Hausboot", "Maus"};
    QTest::newRow("ascii letter case") << H{{term, "AUS"}} << QStringList{"Haus", "Hausboot", "Maus"};
    QTest::newRow("language filter") << H{{term, "aus"}, {language, "English"}} << QStringList{};
    QTest::newRow("language match") << H{{term, "o"}, {language, "English"}} << QStringList{"house"};
    QTest::newRow("percent is literal") << H{{term, "%"}} << QStringList{"100%"};
    QTest::newRow("underscore is literal") << H{{term, "_"}} << QStringList{"a_b"};
    QTest::newRow("quote is literal") << H{{term, "\""}} << QStringList{};
    QTest::newRow("empty term matches all")
        << H{{term, ""}} << QStringList{"100%", "Haus", "Hausboot", "Maus", "a_b", "house"};
}

void tst_Storekeeper::search()
{
    QFETCH(Criteria, criteria);
    QFETCH(QStringList, expected);
    QHash<QString, QString> ids;
    // "100%" and "a_b" exist only so that the "%" and "_" rows can tell a literal match from a
    // wildcard one.
    for (const auto& [term, language] : QList<QPair<QString, QString>>{{"Haus", "German"},
                                                                       {"Hausboot", "German"},
                                                                       {"Maus", "German"},
                                                                       {"house", "English"},
                                                                       {"100%", "English"},
                                                                       {"a_b", "English"}})
        ids.insert(term, f->addExercise(term, language));
    // Placeholders are replaced only now that the ids exist; the id-list row with "1) OR (1=1"
    // keeps that item as text and must still match only Haus.
    const auto rows = f->store()->search(kExercise, withIds(criteria, ids));
    QStringList found = terms(rows);
    found.sort();
    QCOMPARE(found, expected);
    // Each row carries the exercise's own id plus the fixture's country and media name, e.g. term
    // Maus gives MediaName "Maus.wav".
    for (const auto& row : rows) {
        QCOMPARE(row.value(QStringLiteral("Id")), ids.value(row.value(QStringLiteral("Term"))));
        QCOMPARE(row.value(QStringLiteral("Country")), QStringLiteral("France"));
        QVERIFY(row.value(QStringLiteral("Language")) == QLatin1String("German")
                || row.value(QStringLiteral("Language")) == QLatin1String("English"));
        QCOMPARE(row.value(QStringLiteral("MediaName")), row.value(QStringLiteral("Term")) + QStringLiteral(".wav"));
    }
}

// SortColumn picks a model column and SortOrder is 0 for ascending and 1 for descending. Sorting
// by term ignores case, so "haus" comes before "Hausboot". Column 9 lies past the last column, so
// its row asks for no order and is compared sorted.
void tst_Storekeeper::queryModel_data()
{
    QTest::addColumn<Criteria>("criteria");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("ordered");
    using H = QHash<QString, QString>;
    const QString term = QStringLiteral("Term"), column = QStringLiteral("SortColumn"),
                  order = QStringLiteral("SortOrder");
    QTest::newRow("term ascending") << H{{term, "aus"}, {column, "1"}, {order, "0"}}
                                    << QStringList{"haus", "Hausboot", "Maus"} << true;
    QTest::newRow("term descending") << H{{term, "aus"}, {column, "1"}, {order, "1"}}
                                     << QStringList{"Maus", "Hausboot", "haus"} << true;
    QTest::newRow("by voice") << H{{term, ""}, {column, "8"}, {order, "0"}}
                              << QStringList{"Maus", "haus", "Hausboot", "house"} << true;
    QTest::newRow("no ordering") << H{{term, "aus"}, {column, "9"}} << QStringList{"Hausboot", "Maus", "haus"} << false;
    QTest::newRow("id sorted descending")
        << H{{"Id", "$Maus"}, {column, "1"}, {order, "1"}} << QStringList{"Maus"} << true;
    QTest::newRow("id list") << H{{"IdList", "$Maus,$house,"}, {column, "1"}} << QStringList{"house", "Maus"} << true;
    QTest::newRow("empty id list") << H{{"IdList", ""}, {column, "1"}} << QStringList{} << true;
    QTest::newRow("language") << H{{term, ""}, {"Language", "English"}, {column, "1"}} << QStringList{"house"} << true;
}

void tst_Storekeeper::queryModel()
{
    QFETCH(Criteria, criteria);
    QFETCH(QStringList, expected);
    QFETCH(bool, ordered);
    QHash<QString, QString> ids;
    // Voices a–d are handed out so that sorting by voice gives an order unlike sorting by term:
    // Maus, haus, Hausboot, house.
    for (const auto& [term, voice] :
         QList<QPair<QString, QString>>{{"haus", "b"}, {"Hausboot", "c"}, {"Maus", "a"}, {"house", "d"}}) {
        std::unique_ptr<ZoExercise> e(StoreFixture::exercise(term, term == QLatin1String("house")
                                                                       ? QStringLiteral("English")
                                                                       : QStringLiteral("German")));
        e->setVoice(voice);
        QCOMPARE(f->store()->insertExercise(kExercise, e.get()), 1);
        ids.insert(term, e->id());
    }
    QList<int> hidden, resized;
    int languageColumn = 0, countryColumn = 0, levelColumn = 0;
    // The store reports its layout through the out-parameters: hidden columns, columns to resize,
    // and the positions of the language, country and level columns.
    std::unique_ptr<QSqlQueryModel> model(f->store()->queryModel(kExercise, withIds(criteria, ids), &hidden, &resized,
                                                                 &languageColumn, &countryColumn, &levelColumn));
    QVERIFY(model);
    QVERIFY2(!model->lastError().isValid(), qPrintable(model->lastError().text()));
    const QStringList found = modelColumn(model.get(), 1);
    QStringList compared = found;
    // Without an order the row order is unspecified, so both lists are sorted before comparing.
    if (!ordered) {
        compared.sort();
        expected.sort();
    }
    QCOMPARE(compared, expected);
    QCOMPARE(model->columnCount(), 9);
    // Id, MediaPath, MediaName and State/Province are hidden. There is no level column, which the
    // store reports as -1.
    QCOMPARE(hidden, (QList<int>{0, 3, 4, 6}));
    QCOMPARE(resized, QList<int>{1});
    QCOMPARE(languageColumn, 2);
    QCOMPARE(countryColumn, 5);
    QCOMPARE(levelColumn, -1);
    const QStringList captions{"",        "Study Term",     "Language", "MediaPath", "MediaName",
                               "Country", "State/Province", "Locality", "Voice"};
    for (int c = 0; c < captions.size(); ++c)
        QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), captions.at(c));
    // Column 0 holds the local id of the row's exercise, and each record also carries a `cccid`
    // field that reads "FR".
    for (int row = 0; row < model->rowCount(); ++row) {
        QCOMPARE(model->data(model->index(row, 0)).toString(), ids.value(found.at(row)));
        QCOMPARE(model->record(row).value(QStringLiteral("cccid")).toString(), QStringLiteral("FR"));
    }
}

// A plain `QSqlQueryModel` reports only the rows fetched so far. This test checks that the store's
// model gives the full count at once, reads distant rows correctly, and still matches after a view
// and the event loop have fetched everything.
void tst_Storekeeper::queryModelFullCountOnLargeResult()
{
    const int total = 700;
    for (int i = 0; i < total; ++i) {
        // Terms are written in reverse, from w0699 at i = 0 down to w0000, so an ascending term
        // sort must reorder every row.
        const QString term = QStringLiteral("w%1").arg(total - 1 - i, 4, 10, QLatin1Char('0'));
        QVERIFY(!f->addExercise(term, QStringLiteral("German")).isEmpty());
    }
    // "other" holds no "w" and must stay out of the count.
    QVERIFY(!f->addExercise(QStringLiteral("other"), QStringLiteral("German")).isEmpty());
    std::unique_ptr<QSqlQueryModel> model(f->store()->queryModel(kExercise,
                                                                 {{QStringLiteral("Term"), QStringLiteral("w")},
                                                                  {QStringLiteral("SortColumn"), QStringLiteral("1")}},
                                                                 nullptr, nullptr, nullptr, nullptr, nullptr));
    QVERIFY(model);
    QCOMPARE(model->rowCount(), total);
    // Nothing is left to fetch, so a view asks for no further rows.
    QVERIFY(!model->canFetchMore());
    // Rows far from the first screen read the same as a fully fetched model.
    QCOMPARE(model->data(model->index(total - 1, 1)).toString(), QStringLiteral("w0699"));
    QCOMPARE(model->record(350).value(QStringLiteral("mv")).toString(), QStringLiteral("w0350"));
    QCOMPARE(model->data(model->index(0, 1)).toString(), QStringLiteral("w0000"));
    QTableView view;
    view.setModel(model.get());
    QCOMPARE(view.verticalHeader()->count(), total);
    // Once the event loop has run, every row is read and the count holds.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(model->rowCount(), total);
    QCOMPARE(modelColumn(model.get(), 1).size(), total);
    QCOMPARE(model->data(model->index(total - 2, 1)).toString(), QStringLiteral("w0698"));
    // The store writes while the model lives; the next count sees the write.
    QVERIFY(!f->addExercise(QStringLiteral("W9999"), QStringLiteral("German")).isEmpty());
    // German and an empty language both give 701 rows, so an empty Language applies no filter;
    // English matches none.
    for (const auto& [language, rows] :
         QList<QPair<QString, int>>{{"German", total + 1}, {"English", 0}, {"", total + 1}}) {
        std::unique_ptr<QSqlQueryModel> again(
            f->store()->queryModel(kExercise,
                                   {{QStringLiteral("Term"), QStringLiteral("w")},
                                    {QStringLiteral("Language"), language},
                                    {QStringLiteral("SortColumn"), QStringLiteral("1")},
                                    {QStringLiteral("SortOrder"), QStringLiteral("1")}},
                                   nullptr, nullptr, nullptr, nullptr, nullptr));
        QCOMPARE(again->rowCount(), rows);
        if (rows > 0) {
            QCOMPARE(again->data(again->index(0, 1)).toString(), QStringLiteral("W9999"));
            QCOMPARE(again->data(again->index(rows - 1, 1)).toString(), QStringLiteral("w0000"));
        }
    }
}

// `remove` returns false only when some exercise is held by a lesson. The free ones in the same
// call are still removed, and an item that is not an id is skipped without turning the result
// false.
void tst_Storekeeper::removeExercises_data()
{
    QTest::addColumn<QStringList>("remove");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("remaining");
    QTest::newRow("free exercise") << QStringList{"$A"} << true << QStringList{"B", "C"};
    QTest::newRow("lesson member stays, free one goes") << QStringList{"$B", "$A"} << false << QStringList{"B", "C"};
    QTest::newRow("not an id") << QStringList{"$A", "x"} << true << QStringList{"B", "C"};
    QTest::newRow("nothing") << QStringList{} << true << QStringList{"A", "B", "C"};
}

void tst_Storekeeper::removeExercises()
{
    QFETCH(QStringList, remove);
    QFETCH(bool, result);
    QFETCH(QStringList, remaining);
    const QHash<QString, QString> ids = threeExercisesOneHeld(*f);
    QCOMPARE(ids.size(), 3);
    // Placeholders become ids here; "x" stays "x".
    QCOMPARE(f->store()->remove(kExercise, withIds(remove, ids)), result);
    QCOMPARE(sortedTerms(f->store()), remaining);
    const bool removedA = !remaining.contains(QStringLiteral("A"));
    // A's translation group goes with it; its term and the translation stay.
    QCOMPARE(f->count(QStringLiteral("SELECT count(*) FROM tm WHERE tmttmtid = 7")), removedA ? 0 : 1);
    QCOMPARE(f->count(QStringLiteral("SELECT count(*) FROM k")), removedA ? 0 : 1);
    // While A exists, three relation rows name it as parent or child; none remain once it is
    // removed.
    QCOMPARE(f->count(QStringLiteral("SELECT count(*) FROM crlt WHERE mprmid = %1 OR mchmid = %1").arg(ids.value("A"))),
             removedA ? 0 : 3);
    // The term rows of A and of its translation T stay whether or not A is removed.
    QCOMPARE(f->count(QStringLiteral("SELECT count(*) FROM tm WHERE tmttmtid = 1 AND mv IN ('A', 'T')")), 2);
}

// The removal as a background job: the same outcome as on the store's
// connection, told slice by slice on the caller's thread; a slice refused
// ends it, keeping what was removed.
void tst_Storekeeper::removeExercisesAsAJob_data()
{
    // slicesTaken -1 means the callback never stops the job, and 1 means it refuses after the
    // first slice. `removed` lists terms in the order the job removed them.
    QTest::addColumn<QStringList>("remove");
    QTest::addColumn<int>("slicesTaken");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<int>("inLessons");
    QTest::addColumn<int>("failed");
    QTest::addColumn<QStringList>("remaining");
    QTest::newRow("free exercises") << QStringList{"$A", "$C"} << -1 << QStringList{"A", "C"} << 0 << 0
                                    << QStringList{"B"};
    QTest::newRow("lesson member stays") << QStringList{"$B", "$A"} << -1 << QStringList{"A"} << 1 << 0
                                         << QStringList{"B", "C"};
    QTest::newRow("not an id") << QStringList{"x", "$A"} << -1 << QStringList{"A"} << 0 << 1 << QStringList{"B", "C"};
    QTest::newRow("stopped after the first slice")
        << QStringList{"$C", "$A"} << 1 << QStringList{"C"} << 0 << 0 << QStringList{"A", "B"};
    QTest::newRow("nothing") << QStringList{} << -1 << QStringList{} << 0 << 0 << QStringList{"A", "B", "C"};
}

void tst_Storekeeper::removeExercisesAsAJob()
{
    QFETCH(QStringList, remove);
    QFETCH(int, slicesTaken);
    QFETCH(QStringList, removed);
    QFETCH(int, inLessons);
    QFETCH(int, failed);
    QFETCH(QStringList, remaining);
    const QHash<QString, QString> ids = threeExercisesOneHeld(*f);
    QCOMPARE(ids.size(), 3);
    // The id list is built once, so the job and the later checks see the same ids.
    const QStringList list = withIds(remove, ids);

    QList<ExerciseRemoval> slices;
    bool onThisThread = true;
    QObject receiver;
    // Each slice is handed to the callback, and the combined result comes back through `resultOf`.
    const ExerciseRemoval outcome = resultOf(
        dbBackgroundOf(f->store())->removeExercises(list, &receiver, [&](const ExerciseRemoval& slice) {
            // `thread()` is the test object's thread, so this stays true only if every slice is
            // delivered on the caller's thread.
            onThisThread = onThisThread && QThread::currentThread() == thread();
            slices << slice;
            // Returning false stops the job. With slicesTaken 1, the first call sees one slice, 1
            // < 1 is false, and the job ends after it.
            return slicesTaken < 0 || slices.size() < slicesTaken;
        }));
    QStringList removedTerms;
    // Ids map back to terms; an id not in the hash would show up as an empty term.
    for (const QString& id : outcome.removed)
        removedTerms << ids.key(id);
    QCOMPARE(removedTerms, removed);
    QCOMPARE(outcome.inLessons, inLessons);
    QCOMPARE(outcome.failed, failed);
    QCOMPARE(sortedTerms(f->store()), remaining);

    QVERIFY(onThisThread);
    // An empty list produces no slice at all, while any non-empty list produces at least one.
    QCOMPARE(slices.isEmpty(), list.isEmpty());
    if (slicesTaken > 0)
        QCOMPARE(slices.size(), slicesTaken);
    // The first slice looks at one exercise; the slices add up to the whole.
    ExerciseRemoval sum;
    for (const ExerciseRemoval& slice : std::as_const(slices)) {
        sum.removed += slice.removed;
        sum.inLessons += slice.inLessons;
        sum.failed += slice.failed;
    }
    if (!slices.isEmpty())
        QCOMPARE(slices.first().removed.size() + slices.first().inLessons + slices.first().failed, 1);
    QCOMPARE(sum.removed, outcome.removed);
    QCOMPARE(sum.inLessons, outcome.inLessons);
    QCOMPARE(sum.failed, outcome.failed);
}

// The store's own writes right after a removal job ended: the rows searched
// are those written, whatever the job removed.
void tst_Storekeeper::ownWritesAfterARemovalJob_data()
{
    QTest::addColumn<QStringList>("remove");
    QTest::newRow("nothing removed, the one held") << QStringList{"$B"};
    QTest::newRow("one removed") << QStringList{"$A"};
}

// After the job ends, every lesson and exercise is removed on the store's own connection and 40
// new exercises are added. The search must return exactly those 40, with nothing left over from
// before the job.
void tst_Storekeeper::ownWritesAfterARemovalJob()
{
    QFETCH(QStringList, remove);
    const QHash<QString, QString> ids = threeExercisesOneHeld(*f);
    QCOMPARE(ids.size(), 3);
    QObject receiver;
    // The callback always continues, so the job runs to its end.
    resultOf(dbBackgroundOf(f->store())->removeExercises(withIds(remove, ids), &receiver, [](const ExerciseRemoval&) {
        return true;
    }));
    QStringList lessons;
    for (const auto& lesson : f->store()->search(QStringLiteral("Lesson"), {{QStringLiteral("Title"), QString()}}))
        lessons << lesson.value(QStringLiteral("Id"));
    // Lessons go first so that B is no longer held and the exercise removal can return true.
    QVERIFY(f->store()->remove(QStringLiteral("Lesson"), lessons));
    QStringList exercises;
    for (const auto& exercise : f->store()->search(kExercise, {{QStringLiteral("Term"), QString()}}))
        exercises << exercise.value(QStringLiteral("Id"));
    QVERIFY(f->store()->remove(kExercise, exercises));
    QStringList added;
    for (int i = 0; i < 40; ++i) {
        // Zero padding (w00–w39) makes the sorted terms come out in insertion order, so they
        // compare directly with `added`.
        added << QStringLiteral("w%1").arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY(!f->addExercise(added.last(), QStringLiteral("French")).isEmpty());
    }
    QCOMPARE(sortedTerms(f->store()), added);
}

// A lesson that holds an exercise is written by a background job while the
// exercise is removed: the removal waits for the lesson's write, finds the
// exercise held and keeps it; the lesson stays whole.
void tst_Storekeeper::removalRacingALessonWriteIsRefused_data()
{
    QTest::addColumn<bool>("asJob");
    QTest::newRow("on the store's connection") << false;
    QTest::newRow("as a background job") << true;
}

void tst_Storekeeper::removalRacingALessonWriteIsRefused()
{
    QFETCH(bool, asJob);
    const QString held = f->addExercise(QStringLiteral("held"), QStringLiteral("German"));
    const QString other = f->addExercise(QStringLiteral("other"), QStringLiteral("German"));
    // Long enough to be caught writing.
    QStringList members(50000, held);
    members << other;
    IDbBackground* jobs = dbBackgroundOf(f->store());
    const QFuture<IDbBackground::Written> saving =
        jobs->insertLesson({{QStringLiteral("Title"), QStringLiteral("Long")},
                            {QStringLiteral("Language"), QStringLiteral("German")},
                            {QStringLiteral("Username"), QStringLiteral("alice")},
                            {QStringLiteral("PId"), QStringLiteral("0")}},
                           members);
    // Waits until the lesson's job holds the write lock: another connection
    // cannot take it then.
    bool writing = false;
    {
        // The probe is a separate SQLite connection to the store's file. With a busy timeout of 0,
        // `BEGIN IMMEDIATE` fails at once while another connection holds the write lock.
        QSqlDatabase probe = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lockProbe"));
        probe.setDatabaseName(f->treePath() + QStringLiteral("/vireda.db"));
        probe.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QVERIFY(probe.open());
        QSqlQuery query(probe);
        while (!writing && !saving.isFinished()) {
            // A successful `BEGIN IMMEDIATE` means nobody else is writing; the rollback releases
            // the lock at once so the lesson job is not blocked by the probe.
            writing = !query.exec(QStringLiteral("BEGIN IMMEDIATE"));
            if (!writing)
                query.exec(QStringLiteral("ROLLBACK"));
            QThread::msleep(2);
        }
        probe.close();
    }
    // The probe database and its query are out of scope here, which Qt requires before a
    // connection name is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("lockProbe"));
    // If the lesson finished before the lock was seen, the race never happened, so the test fails
    // rather than passing without having checked anything.
    QVERIFY2(writing, "the lesson was stored before its write could be caught");

    if (asJob) {
        // No receiver and no callback are given; only the final outcome is checked.
        const ExerciseRemoval outcome = resultOf(jobs->removeExercises({held}, nullptr, {}));
        QVERIFY(outcome.removed.isEmpty());
        QCOMPARE(outcome.inLessons, 1);
    } else {
        QVERIFY(!f->store()->remove(kExercise, {held}));
    }
    const QString lessonId = resultOf(saving).id;
    QVERIFY(!lessonId.isEmpty());
    const auto lessons = f->store()->search(QStringLiteral("Lesson"), {{QStringLiteral("Id"), lessonId}});
    QCOMPARE(lessons.size(), 1);
    // The lesson keeps every member entry, duplicates included, so its count is 50001.
    QCOMPARE(lessons.first().value(QStringLiteral("ExerciseCount")), QString::number(members.size()));
    QCOMPARE(f->store()->search(kExercise, {{QStringLiteral("Id"), held}}).size(), 1);
}

// An overwrite keeps the exercise's local id and replaces its term, language, fields and supplier.
// It clears the persistent id and the transfer and do-not-upload marks, and it drops the old
// translation group.
void tst_Storekeeper::overwriteReplacesContent()
{
    std::unique_ptr<ZoExercise> e(StoreFixture::exercise(QStringLiteral("Haus"), QStringLiteral("German")));
    e->addField(QStringLiteral("Note"), {{QStringLiteral("Value"), QStringLiteral("old")}});
    e->addField(QStringLiteral("Translation"), {{QStringLiteral("Value"), QStringLiteral("house")},
                                                {QStringLiteral("Language"), QStringLiteral("English")},
                                                {QStringLiteral("Context"), QStringLiteral("c")}});
    QCOMPARE(f->store()->insertExercise(kExercise, e.get()), 1);
    const QString id = e->id();
    // The parent of the translation relation of type 7 is the group row that the overwrite must
    // remove.
    const QString oldGroup = f->value(QStringLiteral("SELECT mprmid FROM crlt WHERE crtcrtid = 7"));
    // All four columns are set to non-zero values first, so their reset by the overwrite can be
    // seen.
    QVERIFY(f->exec(QStringLiteral("UPDATE m SET pmid = 'P9', dul = 5, ddl = 6, dnul = 1 WHERE lmid = ") + id));

    std::unique_ptr<ZoExercise> source(
        StoreFixture::exercise(QStringLiteral("House"), QStringLiteral("English"), QStringLiteral("bob")));
    source->setId(id);
    source->addField(QStringLiteral("Note"), {{QStringLiteral("Value"), QStringLiteral("new")}});
    source->addField(QStringLiteral("Translation"), {{QStringLiteral("Value"), QStringLiteral("Haus")},
                                                     {QStringLiteral("Language"), QStringLiteral("German")}});
    QVERIFY(f->store()->overwrite(kExercise, id, source.get()));

    std::unique_ptr<ZoExercise> read(f->store()->getExercise(kExercise, id));
    QVERIFY(read);
    QCOMPARE(read->term(), QStringLiteral("House"));
    QCOMPARE(read->language(), QStringLiteral("English"));
    QCOMPARE(read->pId(), QStringLiteral("0"));
    const ZoExercise::FieldMap fields = read->fields();
    QCOMPARE(fields.values(QStringLiteral("Note")).size(), 1);
    QCOMPARE(fields.value(QStringLiteral("Note")).value(QStringLiteral("Value")), QStringLiteral("new"));
    QCOMPARE(fields.values(QStringLiteral("Translation")).size(), 1);
    QCOMPARE(fields.value(QStringLiteral("Translation")).value(QStringLiteral("Value")), QStringLiteral("Haus"));
    // Only one `tm` row carries this id, so the exercise row is rewritten in place rather than
    // duplicated.
    QCOMPARE(f->count(QStringLiteral("SELECT count(*) FROM tm WHERE mlmid = ") + id), 1);
    // The old group and its context are gone; only the new group is left.
    QCOMPARE(f->count(QStringLiteral("SELECT count(*) FROM tm WHERE tmttmtid = 7")), 1);
    QCOMPARE(f->count(QStringLiteral("SELECT count(*) FROM k WHERE ktktid = 2")), 0);
    // The relations from the old group to this exercise must number the same as the old group's
    // rows, so no relation is left pointing at a group that is gone.
    QCOMPARE(f->count(QStringLiteral("SELECT count(*) FROM crlt WHERE crtcrtid = 7 AND mprmid = %1 AND mchmid = %2")
                          .arg(oldGroup, id)),
             f->count(QStringLiteral("SELECT count(*) FROM tm WHERE tmttmtid = 7 AND mlmid = ") + oldGroup));
    QCOMPARE(f->count(QStringLiteral("SELECT count(*) FROM v_e WHERE mlmid = ") + id), 1);
    // Supplier name and id become bob and u-bob; the three marks concatenate to "000".
    QCOMPARE(f->value(QStringLiteral("SELECT sbun || '/' || sbuid || '/' || dul || ddl || dnul FROM m WHERE lmid = ")
                      + id),
             QStringLiteral("bob/u-bob/000"));

    std::unique_ptr<ZoExercise> other(StoreFixture::exercise(QStringLiteral("x")));
    // Overwriting an id that does not exist returns false.
    QVERIFY(!f->store()->overwrite(kExercise, QStringLiteral("9999"), other.get()));
}

// Only "up" and "down", in lower case, are understood: "up" sets `dul`, "down" sets `ddl`, and
// anything else returns 0 and changes no row.
void tst_Storekeeper::markTransferred_data()
{
    QTest::addColumn<QString>("direction");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("column");
    QTest::newRow("up") << "up" << 1 << "dul";
    QTest::newRow("down") << "down" << 1 << "ddl";
    QTest::newRow("capital") << "Up" << 0 << "";
    QTest::newRow("other") << "sideways" << 0 << "";
}

void tst_Storekeeper::markTransferred()
{
    QFETCH(QString, direction);
    QFETCH(int, result);
    QFETCH(QString, column);
    const QString id = f->addExercise(QStringLiteral("Zug"), QStringLiteral("German"));
    const QString other = f->addExercise(QStringLiteral("Bahn"), QStringLiteral("German"));
    QCOMPARE(f->store()->markTransferred(kExercise, id, direction), result);
    // Counting over all `m` rows shows that only the target row was marked.
    QCOMPARE(f->count(QStringLiteral("SELECT count(*) FROM m WHERE dul > 0 OR ddl > 0")), result);
    if (!column.isEmpty()) {
        QCOMPARE(f->count(QStringLiteral("SELECT %1 > 0 FROM m WHERE lmid = %2").arg(column, id)), 1);
        // The second exercise keeps 0 in the same column.
        QCOMPARE(f->count(QStringLiteral("SELECT %1 FROM m WHERE lmid = %2").arg(column, other)), 0);
    }
}

// The result is 1 whenever the flag is a number, even when no row matches, as with an empty list
// or injected text. Non-numeric list items are dropped. A non-numeric flag returns 0 and changes
// nothing.
void tst_Storekeeper::setDoNotUpload_data()
{
    QTest::addColumn<QString>("idList");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("flagged");
    QTest::newRow("two ids") << "$A,$C"
                             << "1" << 1 << QStringList{"A", "C"};
    QTest::newRow("trailing comma") << "$A,$C,"
                                    << "1" << 1 << QStringList{"A", "C"};
    QTest::newRow("empty") << ""
                           << "1" << 1 << QStringList{};
    QTest::newRow("item not a number") << "$B,x"
                                       << "1" << 1 << QStringList{"B"};
    QTest::newRow("injected text") << "0) OR (1=1"
                                   << "1" << 1 << QStringList{};
    QTest::newRow("flag not a number") << "$A"
                                       << "1, pmid = 'x'" << 0 << QStringList{};
}

void tst_Storekeeper::setDoNotUpload()
{
    QFETCH(QString, idList);
    QFETCH(QString, flag);
    QFETCH(int, result);
    QFETCH(QStringList, flagged);
    QHash<QString, QString> ids;
    for (const QString& term : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
        ids.insert(term, f->addExercise(term));
    QCOMPARE(f->store()->setDoNotUpload(withIds(idList, ids), flag), result);
    // The flag row carrying "pmid = 'x'" must not reach `pmid`; every row keeps '0'.
    QCOMPARE(f->count(QStringLiteral("SELECT count(*) FROM m WHERE pmid <> '0'")), 0);
    for (auto it = ids.cbegin(); it != ids.cend(); ++it)
        QCOMPARE(f->count(QStringLiteral("SELECT dnul FROM m WHERE lmid = ") + it.value()),
                 flagged.contains(it.key()) ? 1 : 0);
    // No row other than those listed is flagged.
    QCOMPARE(f->count(QStringLiteral("SELECT count(*) FROM m WHERE dnul <> 0")), flagged.size());
}

// The upload list for a user holds lessons first, then exercises by term. It leaves out other
// users' rows and exercises without media, as well as anything flagged do-not-upload, already
// uploaded or downloaded. A lesson holding an exercise with supplier id '-1' is left out too.
void tst_Storekeeper::uploadable()
{
    IDbManager* store = f->store();
    const QString a = f->addExercise(QStringLiteral("A"));
    const QString b = f->addExercise(QStringLiteral("B"));
    const QString c = f->addExercise(QStringLiteral("C"));
    // D belongs to bob and must appear only in bob's list.
    f->addExercise(QStringLiteral("D"), QStringLiteral("English"), QStringLiteral("bob"));
    std::unique_ptr<ZoExercise> silent(StoreFixture::exercise(QStringLiteral("E")));
    silent->setMediaPath(QString());
    QCOMPARE(store->insertExercise(kExercise, silent.get()), 1);
    // Builds a lesson holding one exercise and returns its id, or an empty string when the insert
    // failed. The lesson object is deleted once its id is copied.
    auto lesson = [&](const QString& title, const QString& member) {
        std::unique_ptr<QObject> l(
            store->insert(QStringLiteral("Lesson"), {{QStringLiteral("Title"), title},
                                                     {QStringLiteral("Language"), QStringLiteral("English")},
                                                     {QStringLiteral("Username"), QStringLiteral("alice")},
                                                     {QStringLiteral("UserId"), QStringLiteral("u-alice")},
                                                     {QStringLiteral("EId1"), member}}));
        return l ? qobject_cast<ZoLesson*>(l.get())->id() : QString();
    };
    const QString l1 = lesson(QStringLiteral("L1"), a);
    lesson(QStringLiteral("L2"), c);
    // An exercise carried over without a recorded supplier keeps its lessons off the list.
    QVERIFY(f->exec(QStringLiteral("UPDATE m SET sbuid = '-1' WHERE lmid = ") + c));

    auto listed = [&](const QString& user) {
        QStringList rows;
        for (const auto& item : store->uploadableItems(user))
            rows.append(item.value(QStringLiteral("Kind")) + QLatin1Char(':') + item.value(QStringLiteral("Title")));
        return rows;
    };
    // L2 is missing because it holds C, whose supplier id is '-1', while C itself is still listed.
    // E has no media and is not listed.
    QCOMPARE(listed(QStringLiteral("alice")), (QStringList{"Lesson:L1", "Exercise:A", "Exercise:B", "Exercise:C"}));
    QCOMPARE(store->uploadableCount(QStringLiteral("alice")), 4);
    const auto items = store->uploadableItems(QStringLiteral("alice"));
    QCOMPARE(items.first().value(QStringLiteral("Id")), l1);
    QCOMPARE(items.first().value(QStringLiteral("Type")), QStringLiteral("Lesson"));
    QCOMPARE(items.first().value(QStringLiteral("Language")), QStringLiteral("English"));
    QCOMPARE(items.at(1).value(QStringLiteral("Type")), QStringLiteral("Exercise"));
    QCOMPARE(items.at(1).value(QStringLiteral("Language")), QStringLiteral("English"));
    // User names match case-sensitively, and "%" in a name is literal, not a wildcard.
    QCOMPARE(listed(QStringLiteral("Alice")), QStringList{});
    QCOMPARE(store->uploadableCount(QStringLiteral("al%")), 0);

    // A is flagged do-not-upload, B is marked uploaded and L1 gets a download time, which leaves
    // only C for alice.
    QCOMPARE(store->setDoNotUpload(a, QStringLiteral("1")), 1);
    QCOMPARE(store->markTransferred(kExercise, b, QStringLiteral("up")), 1);
    QVERIFY(f->exec(QStringLiteral("UPDATE m SET ddl = 9 WHERE lmid = ") + l1));
    QCOMPARE(listed(QStringLiteral("alice")), QStringList{"Exercise:C"});
    QCOMPARE(store->uploadableCount(QStringLiteral("alice")), 1);
    QCOMPARE(listed(QStringLiteral("bob")), QStringList{"Exercise:D"});
}
