/*
 * Checks InterfaceLanguage against a temporary folder of translation folders. Each row of
 * current_data gives a stored choice, the folders to make, a system locale and the language
 * expected. current makes that row's folders in a new temporary folder and asks
 * InterfaceLanguage::current with all three. aFileIsNoLanguage asks forLocale of a folder that
 * holds only a plain file.
 */
#include "InterfaceLanguage.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// The language the program speaks: the learner's choice, else the system's
// when the program has it, else its own English (empty).
class TestInterfaceLanguage : public QObject
{
    Q_OBJECT

private slots:
    void current_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("expected");
        const QStringList german{QStringLiteral("Deutsch")};
        // The region does not matter: de_DE, de_AT and de_CH all lead to the one Deutsch folder.
        QTest::newRow("none chosen, German system") << "" << german << "de_DE"
                                                    << "Deutsch";
        QTest::newRow("none chosen, Austrian German") << "" << german << "de_AT"
                                                      << "Deutsch";
        QTest::newRow("none chosen, Swiss German") << "" << german << "de_CH"
                                                   << "Deutsch";
        // The answer is the folder's name as it stands on disk, here in small letters.
        QTest::newRow("folder named in small letters") << "" << QStringList{QStringLiteral("deutsch")} << "de_DE"
                                                       << "deutsch";
        // A French system with only a German folder finds no match, so the answer is empty: the
        // program's own English.
        QTest::newRow("none chosen, French system") << "" << german << "fr_FR"
                                                    << "";
        QTest::newRow("none chosen, English system") << "" << german << "en_US"
                                                     << "";
        // The C locale names no language, so no folder is chosen.
        QTest::newRow("none chosen, no system language") << "" << german << "C"
                                                         << "";
        QTest::newRow("none chosen, no translations") << "" << QStringList() << "de_DE"
                                                      << "";
        // With two folders, fr_CA picks Français over Deutsch.
        QTest::newRow("none chosen, Canadian French among others")
            << "" << QStringList{QStringLiteral("Deutsch"), QStringLiteral("Français")} << "fr_CA"
            << "Français";
        // A stored choice wins over the system, and English is returned even though no English
        // folder exists.
        QTest::newRow("English chosen on a German system") << "English" << german << "de_DE"
                                                           << "English";
        QTest::newRow("German chosen on a French system") << "Deutsch" << german << "fr_FR"
                                                          << "Deutsch";
        // A stored name with a path in it gives empty, not the system's Deutsch that the same
        // folders would give without it.
        QTest::newRow("a path is no language") << "../Deutsch" << german << "de_DE"
                                               << "";
    }

    void current()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, folders);
        QFETCH(QString, system);
        QFETCH(QString, expected);
        // Each row gets a new empty folder, so only that row's folders exist.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const QString& folder : folders)
            QVERIFY(QDir(dir.path()).mkdir(folder));
        QCOMPARE(InterfaceLanguage::current(stored, QDir(dir.path()), QLocale(system)), expected);
    }

    // A file named like a language is no folder of translations.
    void aFileIsNoLanguage()
    {
        QTemporaryDir dir;
        QFile file(QDir(dir.path()).filePath(QStringLiteral("Deutsch")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Opening the file for writing creates it, so a plain file now bears the language's name,
        // and the answer must be empty.
        QCOMPARE(InterfaceLanguage::forLocale(QDir(dir.path()), QLocale(QStringLiteral("de_DE"))), QString());
    }
};

QTEST_GUILESS_MAIN(TestInterfaceLanguage)
#include "tst_interfacelanguage.moc"
