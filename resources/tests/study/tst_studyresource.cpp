/*
 * Drives the study-list plug-in with scripted appends and removals, then checks the ids, counts,
 * per-row getters and changed flag it reports. The plug-in is loaded through PluginLocator and
 * reached through study() in every test. The fixture creates and enters a TestTree before the
 * first load. init() empties the list and clears the changed flag, so each test function and each
 * data row starts from an empty, unchanged list. Every call goes to the same plug-in instance, so
 * list state carries over unless init() or a script step resets it.
 */
#include "IStudyResource.h"
#include "PluginLocator.h"
#include "TestTree.h"

#include <QtTest>

#include <memory>

namespace {

// Looks the plug-in up on each call instead of keeping a pointer; initTestCase requires repeated
// loads to yield the same object, so the list persists between calls.
IStudyResource* study()
{
    return PluginLocator::load<IStudyResource>(QStringLiteral("plugins_dll/Resources/ZoStudyResource.dll"));
}

// Builds a full entry whose Id, Term, Voice and MediaName carry the id, so each getter can be
// matched to a distinct value; for id "42" the term is "term 42" and the media name "42.wav".
QHash<QString, QString> entry(const QString& id)
{
    return {{"Id", id},
            {"Term", "term " + id},
            {"Language", "English"},
            {"Country", "Canada"},
            {"StateProv", "Ontario"},
            {"Locality", "Ottawa"},
            {"Voice", "voice" + id},
            {"MediaPath", "Content"},
            {"MediaName", id + ".wav"}};
}

} // namespace

class TestStudyResource : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestTree> mTree;

    // Runs a script of "+id" (append), "-id" (remove by id), "@row" (remove at) and "clear".
    // Returns the counts that "-id" steps answered.
    QList<int> run(const QStringList& script)
    {
        // Only "-id" steps add a count, so a script without removals answers an empty list; a step
        // that is not "clear" and has none of the three prefixes is skipped.
        QList<int> counts;
        for (const QString& step : script) {
            // The row after "@" goes through QString::toInt, so "@-1" passes -1 and a non-number
            // passes 0; checking the range is left to the plug-in.
            if (step == QLatin1String("clear"))
                study()->clearList();
            else if (step.startsWith(QLatin1Char('+')))
                study()->appendExercise(entry(step.mid(1)));
            else if (step.startsWith(QLatin1Char('-')))
                counts.append(study()->removeById(step.mid(1)));
            else if (step.startsWith(QLatin1Char('@')))
                study()->removeAt(step.mid(1).toInt());
        }
        return counts;
    }

private slots:
    void initTestCase()
    {
        mTree = std::make_unique<TestTree>();
        QVERIFY(mTree->isValid());
        mTree->enter();
        // Fails the case if the plug-in cannot be found; the next check expects a load under a
        // path spelled with a capital P to return the very same instance.
        QVERIFY2(study(), "ZoStudyResource missing");
        QCOMPARE(PluginLocator::load<IStudyResource>(QStringLiteral("Plugins_dll/Resources/ZoStudyResource.dll")),
                 study());
    }

    void init()
    {
        // Runs before every test function and every data row, because the plug-in instance and its
        // list outlive each test.
        study()->clearList();
        study()->setChanged(false);
    }

    void listScripts_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QList<int>>("removed");
        // Each row gives a script, the ids expected afterwards in order, and the counts its "-id"
        // steps must return.
        QTest::newRow("order kept") << QStringList{"+3", "+1", "+2"} << QStringList{"3", "1", "2"} << QList<int>{};
        QTest::newRow("duplicates kept") << QStringList{"+1", "+1", "+2", "+1"} << QStringList{"1", "1", "2", "1"}
                                         << QList<int>{};
        // Trace: +1 +2 +1 +3 +1 leaves [1,2,1,3,1]; -1 removes all three copies of 1, answers 3
        // and leaves [2,3].
        QTest::newRow("remove by id takes every copy")
            << QStringList{"+1", "+2", "+1", "+3", "+1", "-1"} << QStringList{"2", "3"} << QList<int>{3};
        // -9 finds nothing and answers 0, the first -1 answers 1, and the second answers 0 because
        // the list is already empty.
        QTest::newRow("remove by id, none there")
            << QStringList{"+1", "-9", "-1", "-1"} << QStringList{} << QList<int>{0, 1, 0};
        QTest::newRow("id compared whole") << QStringList{"+1", "+11", "-1"} << QStringList{"11"} << QList<int>{1};
        QTest::newRow("remove at") << QStringList{"+1", "+2", "+3", "@1"} << QStringList{"1", "3"} << QList<int>{};
        // Rows -1, 1 and 5 all lie outside a one-entry list, so none removes anything and entry 1
        // remains.
        QTest::newRow("remove at outside") << QStringList{"+1", "@-1", "@1", "@5"} << QStringList{"1"} << QList<int>{};
        QTest::newRow("clear") << QStringList{"+1", "+2", "clear", "+4"} << QStringList{"4"} << QList<int>{};
    }

    void listScripts()
    {
        QFETCH(QStringList, script);
        QFETCH(QStringList, ids);
        QFETCH(QList<int>, removed);
        // ids(), count() and idAt() are each checked against the same expected ids, so all three
        // readers must agree.
        QCOMPARE(run(script), removed);
        QCOMPARE(study()->ids(), ids);
        QCOMPARE(study()->count(), ids.size());
        for (int row = 0; row < ids.size(); ++row)
            QCOMPARE(study()->idAt(row), ids.at(row));
    }

    void changedFlag_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QStringList>("step");
        QTest::addColumn<bool>("changed");
        // setup builds the list before the flag is cleared; only step's effect on the flag is
        // measured.
        QTest::newRow("append") << QStringList{} << QStringList{"+1"} << true;
        QTest::newRow("remove at") << QStringList{"+1"} << QStringList{"@0"} << true;
        QTest::newRow("remove by id") << QStringList{"+1"} << QStringList{"-1"} << true;
        QTest::newRow("clear") << QStringList{"+1"} << QStringList{"clear"} << true;
        // A removal that finds nothing, by row or by id, must leave the flag false.
        QTest::newRow("remove at outside") << QStringList{"+1"} << QStringList{"@3"} << false;
        QTest::newRow("remove by absent id") << QStringList{"+1"} << QStringList{"-2"} << false;
    }

    void changedFlag()
    {
        QFETCH(QStringList, setup);
        QFETCH(QStringList, step);
        QFETCH(bool, changed);
        run(setup);
        study()->setChanged(false);
        QVERIFY(!study()->isChanged());
        run(step);
        QCOMPARE(study()->isChanged(), changed);
        study()->setChanged(true);
        QVERIFY(study()->isChanged());
    }

    void gettersReadTheAppendedEntry()
    {
        // The second entry carries an extra FromLesson key, which exerciseAt must return along
        // with the standard ones.
        QHash<QString, QString> fields = entry(QStringLiteral("42"));
        fields.insert(QStringLiteral("FromLesson"), QStringLiteral("Lesson A"));
        study()->appendExercise(entry(QStringLiteral("7")));
        study()->appendExercise(fields);
        QCOMPARE(study()->exerciseAt(1), fields);
        QCOMPARE(study()->idAt(1), QStringLiteral("42"));
        QCOMPARE(study()->termAt(1), QStringLiteral("term 42"));
        QCOMPARE(study()->languageAt(1), QStringLiteral("English"));
        QCOMPARE(study()->countryAt(1), QStringLiteral("Canada"));
        QCOMPARE(study()->stateProvAt(1), QStringLiteral("Ontario"));
        QCOMPARE(study()->localityAt(1), QStringLiteral("Ottawa"));
        QCOMPARE(study()->voiceAt(1), QStringLiteral("voice42"));
        QCOMPARE(study()->mediaPathAt(1), QStringLiteral("Content"));
        QCOMPARE(study()->mediaNameAt(1), QStringLiteral("42.wav"));
        // indexOf matches the whole id: "4" is only a prefix of "42" and answers -1.
        QCOMPARE(study()->indexOf(QStringLiteral("42")), 1);
        QCOMPARE(study()->indexOf(QStringLiteral("4")), -1);
        // Rows outside the list answer empty values, never a crash.
        QCOMPARE(study()->idAt(2), QString());
        QCOMPARE(study()->termAt(-1), QString());
        QVERIFY(study()->exerciseAt(5).isEmpty());
    }

    // Entries of different keys, interleaved and many times over: each
    // comes back with exactly the keys and values it was given, also after
    // entries before it went.
    void entriesComeBackAsGiven_data()
    {
        using Hash = QHash<QString, QString>;
        QTest::addColumn<QList<Hash>>("entries");
        QTest::addColumn<int>("copies");
        const Hash library = entry(QStringLiteral("5"));
        Hash fromLesson = entry(QStringLiteral("6"));
        fromLesson.insert(QStringLiteral("FromLesson"), QStringLiteral("Lesson A"));
        const Hash download{{"Id", "9"},           {"PId", "p-9"},         {"Term", "neuf"}, {"Language", "French"},
                            {"LanguageID", "fra"}, {"MediaName", "9.ogg"}, {"Status", ""},   {"Creator", "bob"}};
        const Hash noId{{"Term", "lonely"}, {"Voice", "ann"}};
        const Hash emptyValues{{"Id", ""}, {"Term", ""}, {"Country", ""}};
        // copies is how many times the whole list of entries is appended; 1500 copies of two
        // entries append 3000.
        QTest::newRow("one kind") << QList<Hash>{library} << 3;
        QTest::newRow("kinds interleaved") << QList<Hash>{library, fromLesson, download, library, noId} << 2;
        QTest::newRow("empty values and no id") << QList<Hash>{noId, emptyValues, library} << 2;
        // Past the number of values after which unrepeated ones are kept as given.
        QTest::newRow("thousands of distinct values") << QList<Hash>{library, download} << 1500;
        QTest::newRow("nothing") << QList<Hash>{Hash{}} << 2;
    }

    void entriesComeBackAsGiven()
    {
        using Hash = QHash<QString, QString>;
        QFETCH(QList<Hash>, entries);
        QFETCH(int, copies);
        QList<Hash> given;
        for (int copy = 0; copy < copies; ++copy) {
            // fields is taken by value, so the edits below change this copy only and each round
            // starts from the data row's entry.
            for (Hash fields : entries) {
                // Every copy its own term, and ids that repeat now and then.
                if (fields.contains(QStringLiteral("Term")))
                    fields.insert(QStringLiteral("Term"), fields.value(QStringLiteral("Term")) + QString::number(copy));
                // An Id that is missing or empty stays as is; any other gets copy % 7 appended, so
                // three copies of library get the ids "50", "51" and "52".
                if (!fields.value(QStringLiteral("Id")).isEmpty())
                    fields.insert(QStringLiteral("Id"), fields.value(QStringLiteral("Id")) + QString::number(copy % 7));
                study()->appendExercise(fields);
                given << fields;
            }
        }
        // The first entry goes, then every entry of the last entry's id.
        study()->removeAt(0);
        given.removeFirst();
        // The id may be empty: for entries without an Id key value() answers an empty string, so
        // removeIf counts them as matching and the plug-in must remove them too. With three copies
        // of library, "50" goes by row, then "52" by id, answering 1 and leaving "51".
        const QString id = given.last().value(QStringLiteral("Id"));
        const int removed = study()->removeById(id);
        const int before = int(given.size());
        given.removeIf([&id](const Hash& fields) { return fields.value(QStringLiteral("Id")) == id; });
        // The answer of removeById must equal the number of mirror entries dropped, which checks
        // that ids repeated across copies are all removed.
        QCOMPARE(removed, before - int(given.size()));
        QCOMPARE(study()->count(), given.size());
        QStringList ids;
        for (int row = 0; row < given.size(); ++row) {
            const Hash& fields = given.at(row);
            // exerciseAt must return exactly the keys given: no key added for fields the entry
            // lacked, and none dropped for empty values.
            QCOMPARE(study()->exerciseAt(row), fields);
            QCOMPARE(study()->idAt(row), fields.value(QStringLiteral("Id")));
            QCOMPARE(study()->termAt(row), fields.value(QStringLiteral("Term")));
            QCOMPARE(study()->languageAt(row), fields.value(QStringLiteral("Language")));
            QCOMPARE(study()->countryAt(row), fields.value(QStringLiteral("Country")));
            QCOMPARE(study()->voiceAt(row), fields.value(QStringLiteral("Voice")));
            QCOMPARE(study()->mediaNameAt(row), fields.value(QStringLiteral("MediaName")));
            ids << fields.value(QStringLiteral("Id"));
        }
        QCOMPARE(study()->ids(), ids);
    }
};

// Generates the main() that creates the application object and runs every private slot as a test.
QTEST_MAIN(TestStudyResource)
#include "tst_studyresource.moc"
