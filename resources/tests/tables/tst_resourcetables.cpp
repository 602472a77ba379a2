/*
 * Checks the lookup-table plug-ins in TableFiles, each loaded through PluginLocator as an
 * IResource that maps names to ids and back and lists both in parallel order. The tests cover
 * single-instance loading, known and unknown lookups, id formats, sort order, a few rules of
 * single tables, and names under installed Qt translators. A language is switched by installing
 * every .qm file of its folder and then calling release() on a table; after that the tests expect
 * the table's names in the new language. cleanup() removes all translators and releases every
 * table after each test, so each test and data row starts in English.
 */
#include "IResource.h"
#include "PluginLocator.h"
#include "TestTree.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// The seven table plug-ins, by file name under plugins_dll/Resources; the data functions iterate
// this list to make one row per table.
const QStringList TableFiles = {
    QStringLiteral("ZoLanguageResource.dll"),     QStringLiteral("ZoCountryResource.dll"),
    QStringLiteral("ZoFluencyLevelResource.dll"), QStringLiteral("ZoLearnerLevelResource.dll"),
    QStringLiteral("ZoTagResource.dll"),          QStringLiteral("ZoManifestResource.dll"),
    QStringLiteral("ZoPluginResource.dll"),
};

// Each call asks PluginLocator again; everyTableLoadsAsOneInstance expects the same pointer each
// time, so a release or translation done through one call is seen by the next.
IResource* table(const QString& file)
{
    return PluginLocator::load<IResource>(QStringLiteral("plugins_dll/Resources/") + file);
}

// The names the fluency wizard's quick list passes on.
const QStringList QuickListNames = {
    "English",   "Chinese, Mandarin", "Arabic, Standard", "Bengali", "Chinese, Yue", "Dutch",  "German, Standard",
    "Hungarian", "Finnish",           "French",           "Italian", "Japanese",     "Korean", "Malay",
    "Polish",    "Portuguese",        "Russian",          "Spanish", "Swedish",      "Thai",
};

// Every message of a .ts file: context -> source -> translation.
QHash<QString, QHash<QString, QString>> readTs(const QString& path)
{
    // Answers an empty hash when the file cannot be opened, so an unreadable .ts file adds no
    // checks instead of failing.
    QHash<QString, QHash<QString, QString>> result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    QXmlStreamReader xml(&file);
    // These carry over between elements: context is the latest <name> read, and each <translation>
    // is filed under it with the latest <source>, which relies on the .ts order of name, then
    // source, then translation.
    QString context, source, translation;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation")) {
            translation = xml.readElementText();
            // Empty translations are stored as well; the caller skips them.
            result[context].insert(source, translation);
        }
    }
    return result;
}

} // namespace

class TestResourceTables : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestTree> mTree;
    // QCoreApplication::installTranslator keeps only a pointer, so each translator must stay alive
    // here until removeLanguage takes it out.
    std::vector<std::unique_ptr<QTranslator>> mTranslators;

    void installLanguage(const QString& language)
    {
        // distPath()/Translations/<language> holds the .qm files of one language, for example
        // Translations/Deutsch for the German names.
        const QDir dir(TestTree::distPath() + QStringLiteral("/Translations/") + language);
        for (const QString& qm : dir.entryList({QStringLiteral("*.qm")}, QDir::Files)) {
            auto translator = std::make_unique<QTranslator>();
            QVERIFY2(translator->load(dir.absoluteFilePath(qm)), qPrintable(qm));
            QCoreApplication::installTranslator(translator.get());
            mTranslators.push_back(std::move(translator));
        }
        // A QVERIFY failure inside this helper only returns from the helper; the calling test goes
        // on and is reported as failed.
        QVERIFY(!mTranslators.empty());
    }

    void removeLanguage()
    {
        // Translators are removed from the application before they are destroyed, so it never
        // holds a pointer to a freed one.
        for (auto& translator : mTranslators)
            QCoreApplication::removeTranslator(translator.get());
        mTranslators.clear();
    }

private slots:
    void initTestCase()
    {
        mTree = std::make_unique<TestTree>();
        QVERIFY(mTree->isValid());
        mTree->enter();
    }

    void cleanup()
    {
        removeLanguage();
        // Runs after the translators are gone, so the next test starts from tables released under
        // English.
        for (const QString& file : TableFiles) {
            if (IResource* r = table(file))
                r->release();
        }
    }

    void everyTableLoadsAsOneInstance_data()
    {
        QTest::addColumn<QString>("file");
        for (const QString& file : TableFiles)
            QTest::newRow(qPrintable(file)) << file;
    }

    void everyTableLoadsAsOneInstance()
    {
        QFETCH(QString, file);
        IResource* first = table(file);
        QVERIFY2(first, "plug-in missing or not an IResource");
        // Requires a lowercased file name to reach the very same instance, not a second copy of
        // the plug-in.
        QCOMPARE(table(file.toLower()), first);
        QVERIFY(!first->listAll().isEmpty());
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::newRow("English") << "ZoLanguageResource.dll"
                                 << "English"
                                 << "eng";
        QTest::newRow("German, Standard") << "ZoLanguageResource.dll"
                                          << "German, Standard"
                                          << "deu";
        QTest::newRow("German, Swiss") << "ZoLanguageResource.dll"
                                       << "German, Swiss"
                                       << "gsw";
        QTest::newRow("Chinese, Mandarin") << "ZoLanguageResource.dll"
                                           << "Chinese, Mandarin"
                                           << "cmn";
        QTest::newRow("Chinese, Yue") << "ZoLanguageResource.dll"
                                      << "Chinese, Yue"
                                      << "yue";
        QTest::newRow("Arabic, Standard") << "ZoLanguageResource.dll"
                                          << "Arabic, Standard"
                                          << "arb";
        QTest::newRow("Malay") << "ZoLanguageResource.dll"
                               << "Malay"
                               << "zlm";
        QTest::newRow("Germany") << "ZoCountryResource.dll"
                                 << "Germany"
                                 << "DE";
        QTest::newRow("South Korea") << "ZoCountryResource.dll"
                                     << "South Korea"
                                     << "KR";
        QTest::newRow("Bonaire") << "ZoCountryResource.dll"
                                 << "Bonaire, Sint Eustatius and Saba"
                                 << "BQ";
        QTest::newRow("Native") << "ZoFluencyLevelResource.dll"
                                << "Native"
                                << "5";
        QTest::newRow("Beginner level") << "ZoLearnerLevelResource.dll"
                                        << "Beginner"
                                        << "1";
        QTest::newRow("Idiom") << "ZoTagResource.dll"
                               << "Idiom"
                               << "3";
        QTest::newRow("Translation kind") << "ZoManifestResource.dll"
                                          << "Translation"
                                          << "7";
    }

    void roundTrip()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        QFETCH(QString, id);
        IResource* r = table(file);
        QVERIFY(r);
        // Both directions are checked per row, for example "German, Standard" to "deu" and "deu"
        // back to the same name.
        QCOMPARE(r->idOf(name), id);
        QCOMPARE(r->nameOf(id), name);
    }

    void unknownAnswersEmpty_data()
    {
        QTest::addColumn<QString>("file");
        for (const QString& file : TableFiles)
            QTest::newRow(qPrintable(file)) << file;
    }

    void unknownAnswersEmpty()
    {
        QFETCH(QString, file);
        IResource* r = table(file);
        QVERIFY(r);
        // A null string, a wrong-cased "english" and names that are not in any table must all map
        // to no id; "english" must fail even though "English" is a language.
        for (const QString& name : {QStringLiteral("All Languages"), QStringLiteral("Select"), QString(),
                                    QStringLiteral("english"), QStringLiteral("nosuchname")}) {
            const QString id = r->idOf(name);
            // The answer must be empty but not a null QString, even when the input is null.
            QVERIFY2(id.isEmpty() && !id.isNull(), qPrintable(file + ": " + name));
        }
        // The ids "0" and "99" must be unknown to every table, numeric or not.
        for (const QString& id : {QStringLiteral("zzz"), QString(), QStringLiteral("0"), QStringLiteral("99")}) {
            const QString name = r->nameOf(id);
            QVERIFY2(name.isEmpty() && !name.isNull(), qPrintable(file + ": " + id));
        }
    }

    // Every name and id of every table, in both directions, in both shipped languages.
    void wholeTablesRoundTrip_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("language");
        // A null language means no translator is installed, and the row name says English for it.
        for (const QString& language : {QString(), QStringLiteral("Deutsch")})
            for (const QString& file : TableFiles)
                QTest::newRow(qPrintable(file + " " + (language.isEmpty() ? "English" : language))) << file << language;
    }

    void wholeTablesRoundTrip()
    {
        QFETCH(QString, file);
        QFETCH(QString, language);
        if (!language.isEmpty())
            installLanguage(language);
        IResource* r = table(file);
        QVERIFY(r);
        const QStringList names = r->listAll();
        const QStringList ids = r->listIds();
        // listAll and listIds must be parallel: index i of one names index i of the other, and
        // their sizes match.
        QCOMPARE(ids.size(), names.size());
        // A set drops duplicates, so equal sizes show that every name and every id is unique,
        // which lookups in either direction need.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
        for (int i = 0; i < names.size(); ++i) {
            QVERIFY2(!names.at(i).isEmpty(), qPrintable(ids.at(i)));
            QCOMPARE(r->idOf(names.at(i)), ids.at(i));
            QCOMPARE(r->nameOf(ids.at(i)), names.at(i));
        }
    }

    void idsFitTheirColumns_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("minimum");
        QTest::newRow("languages") << "ZoLanguageResource.dll"
                                   << "[a-z]{3}" << 7000;
        QTest::newRow("countries") << "ZoCountryResource.dll"
                                   << "[A-Z]{2}" << 240;
        QTest::newRow("fluency levels") << "ZoFluencyLevelResource.dll"
                                        << "[1-9][0-9]*" << 2;
        QTest::newRow("learner levels") << "ZoLearnerLevelResource.dll"
                                        << "[1-9][0-9]*" << 2;
        QTest::newRow("tags") << "ZoTagResource.dll"
                              << "[1-9][0-9]*" << 3;
        QTest::newRow("manifest kinds") << "ZoManifestResource.dll"
                                        << "[1-9][0-9]*" << 4;
    }

    void idsFitTheirColumns()
    {
        QFETCH(QString, file);
        QFETCH(QString, pattern);
        QFETCH(int, minimum);
        IResource* r = table(file);
        QVERIFY(r);
        // anchoredPattern makes the whole id match: "eng" fits [a-z]{3} but "engl" does not.
        const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
        const QStringList ids = r->listIds();
        // Besides the format, each table must hold at least its minimum number of ids, 7000 for
        // languages.
        QVERIFY(ids.size() >= minimum);
        for (const QString& id : ids)
            QVERIFY2(re.match(id).hasMatch(), qPrintable(id));
    }

    void quickListNamesExist_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString& name : QuickListNames)
            QTest::newRow(qPrintable(name)) << name;
    }

    void quickListNamesExist()
    {
        QFETCH(QString, name);
        IResource* r = table(QStringLiteral("ZoLanguageResource.dll"));
        QVERIFY(r);
        const QString id = r->idOf(name);
        // Each quick-list name must resolve, lead back to itself and appear among the listed
        // names, since it is passed on exactly as written here.
        QVERIFY2(!id.isEmpty(), qPrintable(name));
        QCOMPARE(r->nameOf(id), name);
        QVERIFY(r->listAll().contains(name));
    }

    void namesAreSortedForChoosers_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("languages") << "ZoLanguageResource.dll";
        QTest::newRow("countries") << "ZoCountryResource.dll";
    }

    void namesAreSortedForChoosers()
    {
        QFETCH(QString, file);
        IResource* r = table(file);
        QVERIFY(r);
        const QStringList names = r->listAll();
        // The default QCollator follows the current locale; with case ignored, neighbours may
        // compare equal but never out of order.
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        for (int i = 1; i < names.size(); ++i)
            QVERIFY2(collator.compare(names.at(i - 1), names.at(i)) <= 0,
                     qPrintable(names.at(i - 1) + " > " + names.at(i)));
    }

    void fluencyLevels()
    {
        IResource* r = table(QStringLiteral("ZoFluencyLevelResource.dll"));
        QVERIFY(r);
        QCOMPARE(r->idOf(QStringLiteral("Native")), QStringLiteral("5"));
        // The conversion of old databases reads id 5 as "not studying": no other level may reach it.
        for (const QString& id : r->listIds()) {
            if (id != QLatin1String("5"))
                QVERIFY2(id.toInt() < 5, qPrintable(id));
        }
        // The table holds exactly five levels, with Native at 5 and every other id below it.
        QCOMPARE(r->listAll().size(), 5);
    }

    void tagsLeaveTranslationToTheStore()
    {
        IResource* r = table(QStringLiteral("ZoTagResource.dll"));
        QVERIFY(r);
        QVERIFY(r->listAll().contains(QStringLiteral("Idiom")));
        QVERIFY(!r->listAll().contains(QStringLiteral("Translation")));
        // An absent name or id answers empty, like any unknown lookup; "Translation" is a manifest
        // kind (id 7), not a tag.
        QCOMPARE(r->idOf(QStringLiteral("Translation")), QString(""));
        QVERIFY(!r->listIds().contains(QStringLiteral("2")));
        QCOMPARE(r->nameOf(QStringLiteral("2")), QString(""));
    }

    void formPluginRows()
    {
        IResource* r = table(QStringLiteral("ZoPluginResource.dll"));
        QVERIFY(r);
        const QStringList rows = r->listAll();
        const QStringList expected = {"Bookshelf.dll", "Tutor.dll", "Composer.dll", "Finder.dll", "Preferences.dll"};
        QCOMPARE(rows.size(), expected.size());
        for (int i = 0; i < rows.size(); ++i) {
            // Each row is one comma-separated line: plug-in file, .png icon, a third field that
            // must not be "0" in the first three rows, and a non-negative integer last.
            const QStringList fields = rows.at(i).split(QLatin1Char(','));
            QCOMPARE(fields.size(), 4);
            QCOMPARE(fields.at(0), expected.at(i));
            QVERIFY(fields.at(1).endsWith(QLatin1String(".png")));
            bool ok = false;
            // ok must also be true, because toInt answers 0 for text that is not a number and 0
            // alone would pass the comparison.
            QVERIFY(fields.at(3).toInt(&ok) >= 0 && ok);
            // The tabs switch to positions 1 and 2: the first three rows load offline too.
            if (i <= 2)
                QVERIFY2(fields.at(2) != QLatin1String("0"), qPrintable(rows.at(i)));
        }
    }

    void translatedNamesAfterRelease_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        QTest::newRow("language") << "ZoLanguageResource.dll"
                                  << "deu"
                                  << "German, Standard"
                                  << "Deutsch";
        QTest::newRow("language, menu form") << "ZoLanguageResource.dll"
                                             << "cmn"
                                             << "Chinese, Mandarin"
                                             << "Chinesisch (Mandarin)";
        QTest::newRow("country") << "ZoCountryResource.dll"
                                 << "DE"
                                 << "Germany"
                                 << "Deutschland";
        QTest::newRow("fluency level") << "ZoFluencyLevelResource.dll"
                                       << "5"
                                       << "Native"
                                       << "Muttersprache";
        QTest::newRow("learner level") << "ZoLearnerLevelResource.dll"
                                       << "1"
                                       << "Beginner"
                                       << "Anfänger";
        // Manifest kinds keep their English name while German is installed.
        QTest::newRow("manifest kind stays") << "ZoManifestResource.dll"
                                             << "7"
                                             << "Translation"
                                             << "Translation";
    }

    void translatedNamesAfterRelease()
    {
        QFETCH(QString, file);
        QFETCH(QString, id);
        QFETCH(QString, english);
        QFETCH(QString, german);
        IResource* r = table(file);
        QVERIFY(r);
        QCOMPARE(r->nameOf(id), english);

        // The translators go in first and release() follows; the test expects the table's names to
        // change only after both steps.
        installLanguage(QStringLiteral("Deutsch"));
        r->release();
        QCOMPARE(r->nameOf(id), german);
        QCOMPARE(r->idOf(german), id);
        // Names passed on untranslated (the wizard's quick list) still resolve.
        QCOMPARE(r->idOf(english), id);
        QVERIFY(r->listAll().contains(german));

        // Removing the translators and releasing again must bring back the English name.
        removeLanguage();
        r->release();
        QCOMPARE(r->nameOf(id), english);
        // A name kept from before (an entry of the study list) still names its entry.
        QCOMPARE(r->idOf(german), id);
    }

    // The wizard compares the chosen level with its own translation of "Native".
    void nativeAgreesInEveryShippedLanguage()
    {
        // A subfolder of Translations counts as a language only if it ships
        // FluencyLevel-<language>.qm; other folders are skipped.
        const QDir translations(TestTree::distPath() + QStringLiteral("/Translations"));
        const QStringList languages = translations.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        int shipped = 0;
        for (const QString& language : languages) {
            if (!QFileInfo::exists(translations.filePath(language + "/FluencyLevel-" + language + ".qm")))
                continue;
            ++shipped;
            installLanguage(language);
            IResource* r = table(QStringLiteral("ZoFluencyLevelResource.dll"));
            QVERIFY(r);
            // The translated name of id 5 is the reference that every .ts file of this language
            // must match; if it is still "Native", the fluency translation did not take effect.
            const QString native = r->nameOf(QStringLiteral("5"));
            QVERIFY2(native != QLatin1String("Native"), qPrintable(language + ": \"Native\" untranslated"));

            // Every other translation of "Native" shipped for this language must agree.
            QDirIterator it(QStringLiteral(VIREDA_SOURCE_DIR), {QStringLiteral("*-") + language + ".ts"}, QDir::Files,
                            QDirIterator::Subdirectories);
            // Walks the whole source tree named by the macro, in every subfolder, for .ts files
            // ending in -<language>.ts.
            while (it.hasNext()) {
                const QString ts = it.next();
                const auto contexts = readTs(ts);
                for (auto c = contexts.cbegin(); c != contexts.cend(); ++c) {
                    // Looks up the source text "Native" in each context; entries with an empty
                    // translation are ignored.
                    const auto m = c.value().constFind(QStringLiteral("Native"));
                    if (m != c.value().cend() && !m.value().isEmpty())
                        QVERIFY2(m.value() == native,
                                 qPrintable(QStringLiteral("%1 [%2]: \"%3\" but the fluency levels say \"%4\"")
                                                .arg(ts, c.key(), m.value(), native)));
                }
            }
            // The translators come out at the end of each language, so the next language is
            // installed alone.
            removeLanguage();
        }
        // Fails if no language folder shipped the fluency .qm, so the test cannot pass by checking
        // nothing.
        QVERIFY2(shipped >= 1, "no translation of the fluency levels shipped");
    }
};

// Generates main(), which creates the application object that the translators are installed into
// and runs the private slots.
QTEST_MAIN(TestResourceTables)
#include "tst_resourcetables.moc"
