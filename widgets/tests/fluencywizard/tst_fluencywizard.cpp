/*
 * Drives FluencyFormWizard through Qt Test. The quick route goes from TopLangs to the details
 * page, and the full route goes through the three search pages. The tests check the page order,
 * the getters, the message boxes and the updateFluency calls the wizard sends. WizardTestTree
 * scripts the network answers and records the message boxes and network calls. init resets it
 * before every test, along with the signed-in user. Translators that are installed for German
 * checks are kept in mTranslators until removeGerman takes them out. The sizing tests build
 * wizards on a TestHost with a given point size and measure fonts, rows and scrolling.
 */
#include "DialogFit.h"
#include "FluencyFormWizard.h"
#include "FluencyFormWizard1.h"
#include "FluencyFormWizard2.h"
#include "FluencyFormWizard3.h"
#include "FluencyFormWizard4.h"
#include "INetManager.h"
#include "IUserResource.h"
#include "PluginLocator.h"
#include "TestHost.h"
#include "TopLangs.h"
#include "WizardDriver.h"
#include "WizardTestTree.h"
#include "ZoDbHelper.h"
#include "ZoUser.h"
#include "ZoUserFluency.h"

#include <QDir>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTranslator>
#include <QtTest>

#include <memory>
#include <vector>

using Hash = QHash<QString, QString>;

namespace {

IUserResource* users()
{
    // Every test reaches the same user resource through this path, to sign a user in, read them
    // back or sign them out.
    return PluginLocator::load<IUserResource>(QStringLiteral("plugins_dll/Resources/ZoUserResource.dll"));
}

// A signed-in user "maria" with the given languages, fluency ids 11, 12, ...
void signIn(const QStringList& languages)
{
    // The i-th language (from 0) gets fluency id 11 + i. With English and Spanish, Spanish has id
    // 12, which editingReplacesTheEntry expects as FId2.
    QList<ZoUserFluency*> fluencies;
    for (int i = 0; i < languages.size(); ++i)
        fluencies.append(new ZoUserFluency(QString::number(11 + i), languages.at(i), QStringLiteral("accent %1").arg(i),
                                           QStringLiteral("Advanced"), QStringLiteral("Austria"),
                                           QStringLiteral("Tyrol"), QStringLiteral("Innsbruck"), QStringLiteral("1")));
    auto* user = new ZoUser(QStringLiteral("7"), QStringLiteral("maria"), QStringLiteral("secret1"),
                            QStringLiteral("Maria"), QStringLiteral("Huber"), QStringLiteral("maria@example.org"),
                            QStringLiteral("Austria"), QStringLiteral("Tyrol"), QStringLiteral("Innsbruck"),
                            QStringLiteral("0"), QStringLiteral("1"), fluencies);
    users()->setCurrentUser(user);
}

// The row of a search page's table whose column shows text.
QModelIndex findRow(QAbstractItemView* view, int column, const QString& text)
{
    const QAbstractItemModel* model = view->model();
    // Compares display text exactly and returns the first matching cell; with no model or no match
    // the index is invalid, which callers check with isValid.
    for (int row = 0; model && row < model->rowCount(); ++row) {
        if (model->index(row, column).data().toString() == text)
            return model->index(row, column);
    }
    return {};
}

} // namespace

class TestFluencyWizard : public QObject
{
    Q_OBJECT

    std::unique_ptr<WizardTestTree> mTree;
    std::unique_ptr<TestHost> mHost;
    // QCoreApplication::installTranslator does not take ownership, so each translator must stay
    // alive here until it is removed.
    std::vector<std::unique_ptr<QTranslator>> mTranslators;

    std::unique_ptr<FluencyFormWizard> open(bool saveToProfile)
    {
        // The window must be active before the test clicks, so that clicks and focus checks reach
        // the wizard; a window that stays inactive only logs a warning.
        auto wizard = std::make_unique<FluencyFormWizard>(mHost.get(), nullptr, saveToProfile);
        wizard->show();
        if (!QTest::qWaitForWindowActive(wizard.get()))
            qWarning("wizard window not active");
        return wizard;
    }

    static void quickRoute(FluencyFormWizard& wizard, const QString& shown, const QString& level)
    {
        QVERIFY2(WizardDriver::quickRoute(wizard, shown, level), qPrintable(shown));
    }

    // Full route through the three search pages; stops on the details page.
    static void fullRoute(FluencyFormWizard& wizard, const QString& languageText, const QString& country,
                          const QString& dialect)
    {
        // Next becomes enabled after the text is typed only when the search narrows to one row, as
        // languageSearch checks, so languageText must match a single language.
        QTest::mouseClick(wizard.findChild<TopLangs*>()->btnViewAllLanguages, Qt::LeftButton);
        auto* languagePage = wizard.findChild<FluencyFormWizard1*>();
        QCOMPARE(wizard.wizardStack->currentWidget(), languagePage);
        languagePage->lEditFind->setText(languageText);
        QVERIFY(wizard.btnNext->isEnabled());
        QTest::mouseClick(wizard.btnNext, Qt::LeftButton);

        auto* countryPage = wizard.findChild<FluencyFormWizard2*>();
        QCOMPARE(wizard.wizardStack->currentWidget(), countryPage);
        // The country name is looked for in column 1 of the country table and the dialect in
        // column 0 of the alternatives table.
        const QModelIndex countryRow = findRow(countryPage->tblCountry, 1, country);
        QVERIFY2(countryRow.isValid(), qPrintable(country));
        WizardDriver::clickIndex(countryPage->tblCountry, countryRow);
        QVERIFY(wizard.btnNext->isEnabled());
        QTest::mouseClick(wizard.btnNext, Qt::LeftButton);

        auto* dialectPage = wizard.findChild<FluencyFormWizard3*>();
        QCOMPARE(wizard.wizardStack->currentWidget(), dialectPage);
        const QModelIndex dialectRow = findRow(dialectPage->tblAlternative, 0, dialect);
        QVERIFY2(dialectRow.isValid(), qPrintable(dialect));
        WizardDriver::clickIndex(dialectPage->tblAlternative, dialectRow);
        QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
        QCOMPARE(wizard.wizardStack->currentWidget(), wizard.findChild<FluencyFormWizard4*>());
    }

    void installGerman()
    {
        const QDir dir(TestTree::distPath() + QStringLiteral("/Translations/Deutsch"));
        // Loads every .qm file in the German translation folder, then checks that the wizard's own
        // file is among them, so a missing file fails the test instead of leaving English text.
        for (const QString& qm : dir.entryList({QStringLiteral("*.qm")}, QDir::Files)) {
            auto translator = std::make_unique<QTranslator>();
            QVERIFY2(translator->load(dir.absoluteFilePath(qm)), qPrintable(qm));
            QCoreApplication::installTranslator(translator.get());
            mTranslators.push_back(std::move(translator));
        }
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("FluencyFormWizard-Deutsch.qm"))));
        ZoDbHelper().releaseResources();
    }

    void removeGerman()
    {
        for (auto& translator : mTranslators)
            QCoreApplication::removeTranslator(translator.get());
        mTranslators.clear();
        ZoDbHelper().releaseResources();
    }

private slots:
    void initTestCase()
    {
        // The tree must be valid and the user plugin loaded before any test runs; the host serves
        // every wizard opened through open().
        mTree = std::make_unique<WizardTestTree>();
        QVERIFY(mTree->isValid());
        QVERIFY(users());
        mHost = std::make_unique<TestHost>();
    }

    void init()
    {
        // Runs before each test function. It gives the network script no entries and the message
        // boxes no answers, and signs the user out, so that no state carries over from the test
        // before.
        QVERIFY(mTree->scriptNet({}));
        mTree->answerBoxes({});
        users()->clearCurrentUser();
    }

    void cleanupTestCase()
    {
        removeGerman();
        // The store closes its database while the application object lives.
        delete PluginLocator::instance(QStringLiteral("plugins_dll/Managers/Storekeeper.dll"));
        // The host and tree go after the store, which the existing comment says must close while
        // the application object is alive.
        mHost.reset();
        mTree.reset();
    }

    void quickListPassesOnTableNames_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("passedOn");
        // Each row pairs a name shown in the quick list with the name the details page receives.
        // For example, "German" is passed on as "German, Standard". Thai is the quick list's last
        // row.
        QTest::newRow("English") << "English"
                                 << "English";
        QTest::newRow("Chinese, Mandarin") << "Chinese, Mandarin"
                                           << "Chinese, Mandarin";
        QTest::newRow("Arabic") << "Arabic"
                                << "Arabic, Standard";
        QTest::newRow("Cantonese") << "Chinese, Yue (Cantonese)"
                                   << "Chinese, Yue";
        QTest::newRow("German") << "German"
                                << "German, Standard";
        QTest::newRow("Thai, last row") << "Thai"
                                        << "Thai";
    }

    void quickListPassesOnTableNames()
    {
        QFETCH(QString, shown);
        QFETCH(QString, passedOn);
        auto wizard = open(false);
        // Nothing is chosen when the wizard opens. After the quick route the language box shows
        // the passed-on name and is locked, and no dialect is recorded.
        QCOMPARE(wizard->findChild<TopLangs*>()->selectedLanguage(), QString());
        quickRoute(*wizard, shown, QStringLiteral("Beginner"));
        auto* details = wizard->findChild<FluencyFormWizard4*>();
        QCOMPARE(details->cmbLanguage->currentText(), passedOn);
        QVERIFY(!details->cmbLanguage->isEnabled());
        QTest::mouseClick(wizard->btnFinish, Qt::LeftButton);
        QCOMPARE(wizard->result(), int(QDialog::Accepted));
        QCOMPARE(wizard->language(), passedOn);
        QCOMPARE(wizard->localeDesc(), QString());
        // Collecting only: nothing goes to the network.
        QVERIFY(mTree->netCalls(QStringLiteral("updateFluency")).isEmpty());
    }

    void nextWithoutChosenRowDoesNothing()
    {
        auto wizard = open(false);
        QVERIFY(!wizard->btnNext->isEnabled());
        // processNext is called directly, which bypasses the disabled button; the wizard must
        // still stay on TopLangs.
        QMetaObject::invokeMethod(wizard.get(), "processNext");
        QCOMPARE(wizard->wizardStack->currentWidget(), wizard->findChild<TopLangs*>());
        QCOMPARE(wizard->windowTitle(), QStringLiteral("Select a Language"));
    }

    void languageSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("single");
        // The one-match text has blanks before and after it, so the search must find the single
        // language despite them.
        QTest::newRow("one match") << "  Chinese, Yue " << true;
        QTest::newRow("several matches") << "German" << false;
        QTest::newRow("no match") << "qqxqq" << false;
    }

    void languageSearch()
    {
        QFETCH(QString, text);
        QFETCH(bool, single);
        auto wizard = open(false);
        QTest::mouseClick(wizard->findChild<TopLangs*>()->btnViewAllLanguages, Qt::LeftButton);
        auto* page = wizard->findChild<FluencyFormWizard1*>();
        QCOMPARE(wizard->windowTitle(), QStringLiteral("Select a Language"));
        QVERIFY(!wizard->btnNext->isEnabled());
        QVERIFY(wizard->btnPrevious->isEnabled());

        // A single match moves the focus to Next; back in the field, the
        // earlier choice is dropped before the next search.
        page->lEditFind->setText(QStringLiteral("Yue Chinese"));
        QVERIFY(wizard->btnNext->isEnabled());
        QVERIFY(wizard->btnNext->hasFocus());
        QTest::mouseClick(page->lEditFind, Qt::LeftButton);
        QVERIFY(!wizard->btnNext->isEnabled());
        page->lEditFind->setText(text);

        QCOMPARE(page->tblLanguage->model()->rowCount() == 1, single);
        QCOMPARE(wizard->btnNext->isEnabled(), single);
        // Column 0 stays hidden. A single match selects row 0 and puts the current cell in column
        // 1; otherwise nothing is selected and focus stays in the field.
        QVERIFY(page->tblLanguage->isColumnHidden(0));
        if (single) {
            QCOMPARE(page->getSelectedLanguage(), QStringLiteral("Chinese, Yue"));
            QCOMPARE(page->getSelectedLangId(), QStringLiteral("yue"));
            QCOMPARE(page->tblLanguage->currentIndex().column(), 1);
            QVERIFY(page->tblLanguage->selectionModel()->isRowSelected(0, {}));
        } else {
            QVERIFY(!page->tblLanguage->selectionModel()->hasSelection());
            QCOMPARE(page->getSelectedLanguage(), QString());
            QVERIFY(page->lEditFind->hasFocus());
        }
    }

    void fullRouteFillsTheGetters()
    {
        auto wizard = open(false);
        // The full route with a dialect. On the details page only Finish shows, and it is the
        // default button. After Finish, every getter returns what was chosen or typed, and
        // Intermediate counts as studying ("1").
        fullRoute(*wizard, QStringLiteral("German, Standard"), QStringLiteral("Switzerland"),
                  QStringLiteral("Swiss High German"));
        QCOMPARE(wizard->windowTitle(), QStringLiteral("Fluency and Region Information"));
        QVERIFY(wizard->btnNext->isHidden());
        QVERIFY(!wizard->btnFinish->isHidden());
        QVERIFY(wizard->btnFinish->isDefault());
        auto* details = wizard->findChild<FluencyFormWizard4*>();
        QCOMPARE(details->cmbLanguage->currentText(), QStringLiteral("German, Standard"));
        QCOMPARE(details->country(), QStringLiteral("Switzerland"));
        details->setFluencyLevel(QStringLiteral("Intermediate"));
        QTest::keyClicks(details->lEditStateProvince, QStringLiteral("Zurich"));
        QTest::keyClicks(details->lEditCity, QStringLiteral("Winterthur"));
        QTest::mouseClick(wizard->btnFinish, Qt::LeftButton);

        QCOMPARE(wizard->result(), int(QDialog::Accepted));
        QCOMPARE(wizard->language(), QStringLiteral("German, Standard"));
        QCOMPARE(wizard->localeDesc(), QStringLiteral("Swiss High German"));
        QCOMPARE(wizard->country(), QStringLiteral("Switzerland"));
        QCOMPARE(wizard->stateProv(), QStringLiteral("Zurich"));
        QCOMPARE(wizard->locality(), QStringLiteral("Winterthur"));
        QCOMPARE(wizard->fluencyLevel(), QStringLiteral("Intermediate"));
        QCOMPARE(wizard->isStudying(), QStringLiteral("1"));
    }

    void previousFollowsTheRoute()
    {
        auto wizard = open(false);
        fullRoute(*wizard, QStringLiteral("German, Standard"), QStringLiteral("Austria"),
                  QStringLiteral("Austrian German"));
        // Previous walks back one page at a time, and each page keeps its choice, so Next stays
        // enabled until TopLangs, where both Next and Previous are disabled.
        QTest::mouseClick(wizard->btnPrevious, Qt::LeftButton);
        QCOMPARE(wizard->wizardStack->currentWidget(), wizard->findChild<FluencyFormWizard3*>());
        QCOMPARE(wizard->windowTitle(), QStringLiteral("Dialect or Alternate Language Name"));
        QVERIFY(!wizard->btnNext->isHidden());
        QVERIFY(wizard->btnNext->isEnabled());
        QVERIFY(wizard->btnFinish->isHidden());
        QTest::mouseClick(wizard->btnPrevious, Qt::LeftButton);
        QCOMPARE(wizard->windowTitle(), QStringLiteral("Country Name"));
        QTest::mouseClick(wizard->btnPrevious, Qt::LeftButton);
        QCOMPARE(wizard->wizardStack->currentWidget(), wizard->findChild<FluencyFormWizard1*>());
        QVERIFY(wizard->btnNext->isEnabled());
        QTest::mouseClick(wizard->btnPrevious, Qt::LeftButton);
        QCOMPARE(wizard->wizardStack->currentWidget(), wizard->findChild<TopLangs*>());
        QVERIFY(!wizard->btnNext->isEnabled());
        QVERIFY(!wizard->btnPrevious->isEnabled());

        // Now the quick route: the dialect chosen above belongs to another language.
        quickRoute(*wizard, QStringLiteral("French"), QStringLiteral("Fluent"));
        // Going back from the details page after a quick route lands on TopLangs with the choice
        // cleared, and the earlier dialect is not carried into the French entry.
        QTest::mouseClick(wizard->btnPrevious, Qt::LeftButton);
        QCOMPARE(wizard->wizardStack->currentWidget(), wizard->findChild<TopLangs*>());
        QCOMPARE(wizard->findChild<TopLangs*>()->selectedLanguage(), QString());
        QVERIFY(!wizard->btnNext->isEnabled());
        QVERIFY(wizard->btnFinish->isHidden());
        quickRoute(*wizard, QStringLiteral("French"), QStringLiteral("Fluent"));
        QTest::mouseClick(wizard->btnFinish, Qt::LeftButton);
        QCOMPARE(wizard->result(), int(QDialog::Accepted));
        QCOMPARE(wizard->language(), QStringLiteral("French"));
        QCOMPARE(wizard->localeDesc(), QString());
    }

    void levelDecidesStudying_data()
    {
        QTest::addColumn<bool>("german");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("studying");
        // Native and its German form give "0"; every other level gives "1". The German rows
        // install the translations, so the level is chosen by its translated text.
        QTest::newRow("Native") << false << "Native"
                                << "0";
        QTest::newRow("Beginner") << false << "Beginner"
                                  << "1";
        QTest::newRow("Fluent") << false << "Fluent"
                                << "1";
        QTest::newRow("German: Muttersprache") << true << QString::fromUtf8("Muttersprache") << "0";
        QTest::newRow("German: Fließend") << true << QString::fromUtf8("Fließend") << "1";
    }

    void levelDecidesStudying()
    {
        QFETCH(bool, german);
        QFETCH(QString, level);
        QFETCH(QString, studying);
        // The translators are installed before the wizard is built, so its level list is filled
        // with the German texts.
        if (german)
            installGerman();
        auto wizard = open(false);
        quickRoute(*wizard, QStringLiteral("Polish"), level);
        QCOMPARE(wizard->findChild<FluencyFormWizard4*>()->fluencyLevel(), level);
        QTest::mouseClick(wizard->btnFinish, Qt::LeftButton);
        QCOMPARE(wizard->result(), int(QDialog::Accepted));
        QCOMPARE(wizard->fluencyLevel(), level);
        QCOMPARE(wizard->isStudying(), studying);
        removeGerman();
    }

    // The headings naming the language read German in a German run.
    void headingsInGerman()
    {
        installGerman();
        FluencyFormWizard2 country(nullptr, nullptr);
        FluencyFormWizard3 dialect(nullptr, nullptr);
        // The instructions are set while German is installed and read after it is removed, so the
        // labels must keep the text made when setInstruction ran.
        country.setInstruction(QStringLiteral("Polnisch"));
        dialect.setInstruction(QStringLiteral("Polnisch"));
        removeGerman();
        QCOMPARE(country.lblInstruction->text(), QString::fromUtf8("Land für Polnisch wählen"));
        QCOMPARE(dialect.lblInstruction->text(),
                 QString::fromUtf8("Ihren Dialekt oder anderen Namen für Polnisch wählen"));
    }

    void finishNeedsALevel_data()
    {
        QTest::addColumn<QString>("level");
        // "Select" is the details page's placeholder level, and the other row is a level text the
        // page does not resolve.
        QTest::newRow("Select") << "Select";
        QTest::newRow("level that no longer resolves") << "Retired level";
    }

    void finishNeedsALevel()
    {
        QFETCH(QString, level);
        auto wizard = open(true);
        // saveToProfile is true and a user with no languages is signed in, so the check on the
        // level is the only thing that stops the save.
        signIn({});
        quickRoute(*wizard, QStringLiteral("Korean"), level);
        auto* details = wizard->findChild<FluencyFormWizard4*>();
        details->lEditCity->setText(QStringLiteral("Busan"));
        // mark counts the boxes shown so far, so boxesSince lists only the box raised by this
        // Finish. One information box is expected; the wizard stays open on the details page with
        // the typed city, and nothing is sent.
        const int mark = int(mTree->boxes().size());
        QTest::mouseClick(wizard->btnFinish, Qt::LeftButton);
        QCOMPARE(mTree->boxesSince(mark),
                 QStringList{WizardTestTree::box(MessageBoxHelper::Information, "Please select your fluency level.")});
        QVERIFY(wizard->isVisible());
        QCOMPARE(wizard->result(), 0);
        QCOMPARE(wizard->wizardStack->currentWidget(), details);
        QCOMPARE(details->locality(), QStringLiteral("Busan"));
        QVERIFY(mTree->netCalls(QStringLiteral("updateFluency")).isEmpty());
    }

    void detailsPage()
    {
        auto wizard = open(false);
        auto* details = wizard->findChild<FluencyFormWizard4*>();
        QCOMPARE(details->country(), QString());
        QCOMPARE(details->fluencyLevel(), QStringLiteral("Select"));
        // Only an exact, case-sensitive match changes the country, so "japan" and "Atlantis" leave
        // "Japan" in place. A level that matches in a different case gives an empty level instead.
        details->setCountry(QStringLiteral("Japan"));
        details->setCountry(QStringLiteral("japan"));
        details->setCountry(QStringLiteral("Atlantis"));
        QCOMPARE(details->country(), QStringLiteral("Japan"));
        details->setFluencyLevel(QStringLiteral("Advanced"));
        QCOMPARE(details->fluencyLevel(), QStringLiteral("Advanced"));
        details->setFluencyLevel(QStringLiteral("advanced"));
        QCOMPARE(details->fluencyLevel(), QString());
        const QString long33 = QString(33, QLatin1Char('x'));
        details->setStateProv(long33);
        details->setLocality(long33);
        // The field takes 32 characters; a value it was given stays whole until the learner edits it.
        QCOMPARE(details->lEditStateProvince->text(), long33.left(32));
        QCOMPARE(details->stateProv(), long33);
        QCOMPARE(details->locality(), long33);
        QTest::keyClick(details->lEditCity, Qt::Key_Backspace);
        QCOMPARE(details->locality(), long33.left(31));
        QCOMPARE(details->stateProv(), long33);
    }

    void editingOnlyTheLevelKeepsLongPlaces()
    {
        signIn({QStringLiteral("English"), QStringLiteral("Spanish")});
        const QString longPlace = QStringLiteral("Provincia de Santa Cruz de Tenerife, Islas Canarias");
        auto wizard = open(true);
        // Spanish is the second of the user's two fluencies, so its fields are sent under keys
        // ending in 2. The 51-character places are sent whole, because only the level was edited.
        wizard->presetFluency(QStringLiteral("Spanish"), QStringLiteral("Austria"), QStringLiteral("accent 1"),
                              QStringLiteral("Advanced"), longPlace, longPlace + QStringLiteral(" (town)"),
                              QStringLiteral("1"));
        wizard->findChild<FluencyFormWizard4*>()->setFluencyLevel(QStringLiteral("Native"));
        QTest::mouseClick(wizard->btnFinish, Qt::LeftButton);
        QCOMPARE(wizard->result(), int(QDialog::Accepted));

        const auto calls = mTree->netCalls(QStringLiteral("updateFluency"));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.at(0).hashArg(2).value(QStringLiteral("FStateProv2")), longPlace);
        QCOMPARE(calls.at(0).hashArg(2).value(QStringLiteral("FLocality2")), longPlace + QStringLiteral(" (town)"));
        QCOMPARE(calls.at(0).hashArg(2).value(QStringLiteral("FFluencyLevel2")), QStringLiteral("Native"));
    }

    void presetLanguageOffersOnlyFinish()
    {
        auto wizard = open(false);
        // A preset language skips the search pages: only Finish and Cancel show, and the preset
        // name is passed on as it is.
        wizard->presetLanguage(QStringLiteral("Swahili"));
        QCOMPARE(wizard->wizardStack->currentWidget(), wizard->findChild<FluencyFormWizard4*>());
        QCOMPARE(wizard->windowTitle(), QStringLiteral("Fluency and Region Information"));
        QVERIFY(wizard->btnPrevious->isHidden());
        QVERIFY(wizard->btnNext->isHidden());
        QVERIFY(!wizard->btnFinish->isHidden());
        QVERIFY(!wizard->btnCancel->isHidden());
        QVERIFY(wizard->btnFinish->isDefault());
        wizard->findChild<FluencyFormWizard4*>()->setFluencyLevel(QStringLiteral("Beginner"));
        QTest::mouseClick(wizard->btnFinish, Qt::LeftButton);
        QCOMPARE(wizard->result(), int(QDialog::Accepted));
        QCOMPARE(wizard->language(), QStringLiteral("Swahili"));
    }

    void addingSendsEveryFluency()
    {
        signIn({QStringLiteral("English"), QStringLiteral("Spanish")});
        // before holds the user's fields from before the wizard opened. The new fluency is added
        // as the third entry, so the expected hash is that one plus keys ending in 3.
        const Hash before = users()->currentUser()->toHash();
        auto wizard = open(true);
        quickRoute(*wizard, QStringLiteral("German"), QStringLiteral("Beginner"));
        auto* details = wizard->findChild<FluencyFormWizard4*>();
        details->setCountry(QStringLiteral("Germany"));
        details->setStateProv(QStringLiteral("Bavaria"));
        details->setLocality(QStringLiteral("Munich"));
        QTest::mouseClick(wizard->btnFinish, Qt::LeftButton);
        QCOMPARE(wizard->result(), int(QDialog::Accepted));

        const auto calls = mTree->netCalls(QStringLiteral("updateFluency"));
        QCOMPARE(calls.size(), 1);
        // The first two call arguments are the signed-in user's name and password; the third is
        // the whole fluency hash.
        QCOMPARE(calls.at(0).arg(0), QStringLiteral("maria"));
        QCOMPARE(calls.at(0).arg(1), QStringLiteral("secret1"));
        Hash expected = before;
        expected.insert(Hash{{"FLanguage3", "German, Standard"},
                             {"FLocaleDesc3", ""},
                             {"FCountry3", "Germany"},
                             {"FStateProv3", "Bavaria"},
                             {"FLocality3", "Munich"},
                             {"FFluencyLevel3", "Beginner"},
                             {"FIsStudying3", "1"}});
        QCOMPARE(calls.at(0).hashArg(2), expected);
    }

    void editingReplacesTheEntry()
    {
        signIn({QStringLiteral("English"), QStringLiteral("Spanish"), QStringLiteral("Thai")});
        const Hash before = users()->currentUser()->toHash();
        auto wizard = open(true);
        // Editing the second fluency (id 12) replaces entry 2 in place. StateProv keeps Tyrol
        // because it was not changed, and Native sends "0" for studying.
        wizard->presetFluency(QStringLiteral("Spanish"), QStringLiteral("Austria"), QStringLiteral("accent 1"),
                              QStringLiteral("Advanced"), QStringLiteral("Tyrol"), QStringLiteral("Innsbruck"),
                              QStringLiteral("1"));
        QVERIFY(wizard->btnPrevious->isHidden());
        QVERIFY(wizard->btnNext->isHidden());
        auto* details = wizard->findChild<FluencyFormWizard4*>();
        QCOMPARE(details->country(), QStringLiteral("Austria"));
        QCOMPARE(details->stateProv(), QStringLiteral("Tyrol"));
        details->setFluencyLevel(QStringLiteral("Native"));
        details->setCountry(QStringLiteral("Mexico"));
        details->setLocality(QStringLiteral("Puebla"));
        QTest::mouseClick(wizard->btnFinish, Qt::LeftButton);
        QCOMPARE(wizard->result(), int(QDialog::Accepted));

        const auto calls = mTree->netCalls(QStringLiteral("updateFluency"));
        QCOMPARE(calls.size(), 1);
        Hash expected = before;
        expected.insert(Hash{{"FLanguage2", "Spanish"},
                             {"FLocaleDesc2", "accent 1"},
                             {"FCountry2", "Mexico"},
                             {"FStateProv2", "Tyrol"},
                             {"FLocality2", "Puebla"},
                             {"FFluencyLevel2", "Native"},
                             {"FIsStudying2", "0"}});
        QCOMPARE(calls.at(0).hashArg(2), expected);
        QCOMPARE(calls.at(0).hashArg(2).value(QStringLiteral("FId2")), QStringLiteral("12"));
    }

    void finishOutcomes_data()
    {
        QTest::addColumn<QStringList>("userLanguages");
        QTest::addColumn<QString>("netResult");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("sent");
        const QStringList two{QStringLiteral("English"), QStringLiteral("Dutch")};
        const QString info = MessageBoxHelper::kindName(MessageBoxHelper::Information);
        const QString warning = MessageBoxHelper::kindName(MessageBoxHelper::Warning);
        // netResult is the scripted reply to updateFluency, and box is "kind|text", with an empty
        // string for no box. A reply of "-1" or "0" still accepts the wizard with an information
        // box; NotStoredLocally rejects it with a warning. An exact duplicate name is refused
        // without a call, while the same name in another case is sent. With nobody signed in or no
        // language, the wizard rejects with a warning and sends nothing.
        QTest::newRow("accepted") << two << "1"
                                  << "Italian"
                                  << "" << int(QDialog::Accepted) << 1;
        QTest::newRow("network down") << two << "-1"
                                      << "Italian"
                                      << info
                                             + "|No network connection present.  This fluency change will not be saved."
                                      << int(QDialog::Accepted) << 1;
        QTest::newRow("refused") << two << "0"
                                 << "Italian" << info + "|The network did not accept this fluency change."
                                 << int(QDialog::Accepted) << 1;
        QTest::newRow("not stored") << two << QString::number(INetManager::NotStoredLocally) << "Italian"
                                    << warning + "|The fluency change could not be saved." << int(QDialog::Rejected)
                                    << 1;
        QTest::newRow("already listed") << QStringList{QStringLiteral("German, Standard")} << "1"
                                        << "German"
                                        << info + "|'German, Standard' is already in your list of fluencies."
                                        << int(QDialog::Rejected) << 0;
        QTest::newRow("same name, other case") << QStringList{QStringLiteral("german, standard")} << "1"
                                               << "German"
                                               << "" << int(QDialog::Accepted) << 1;
        QTest::newRow("nobody signed in") << QStringList() << "1"
                                          << "Italian" << warning + "|Unknown Error." << int(QDialog::Rejected) << 0;
        QTest::newRow("no language") << two << "1"
                                     << "" << warning + "|Unknown error." << int(QDialog::Rejected) << 0;
    }

    void finishOutcomes()
    {
        QFETCH(QStringList, userLanguages);
        QFETCH(QString, netResult);
        QFETCH(QString, shown);
        QFETCH(QString, box);
        QFETCH(int, result);
        QFETCH(int, sent);
        QVERIFY(mTree->scriptNet({{QStringLiteral("updateFluency"), netResult}}));
        if (!userLanguages.isEmpty())
            signIn(userLanguages);
        auto wizard = open(true);
        // An empty shown value presets an empty language instead of taking a route, which is the
        // "no language" case.
        if (shown.isEmpty())
            wizard->presetLanguage(QString());
        else
            quickRoute(*wizard, shown, QStringLiteral("Intermediate"));
        wizard->findChild<FluencyFormWizard4*>()->setFluencyLevel(QStringLiteral("Intermediate"));
        const int mark = int(mTree->boxes().size());
        QTest::mouseClick(wizard->btnFinish, Qt::LeftButton);

        QStringList expected;
        if (!box.isEmpty()) {
            // section splits at the first '|' only, so the text may contain its own bars. Any kind
            // other than the literal "warning" is expected as an information box.
            const QString kind = box.section(QLatin1Char('|'), 0, 0);
            const QString text = box.section(QLatin1Char('|'), 1);
            expected << WizardTestTree::box(kind == QLatin1String("warning") ? MessageBoxHelper::Warning
                                                                             : MessageBoxHelper::Information,
                                            text);
        }
        QCOMPARE(mTree->boxesSince(mark), expected);
        QCOMPARE(wizard->result(), result);
        // Every outcome closes the wizard; result and the number of calls sent tell the cases
        // apart.
        QVERIFY(!wizard->isVisible());
        QCOMPARE(int(mTree->netCalls(QStringLiteral("updateFluency")).size()), sent);
    }

    void fontsFollowTheHost()
    {
        // A host with 12-point fonts gives 16-point bold for the heading, 14-point for the button
        // and the other pages' titles, and rows 25 high in the 20-row short list.
        TestHost bigHost(12);
        FluencyFormWizard wizard(&bigHost, nullptr, false);
        auto* top = wizard.findChild<TopLangs*>();
        QCOMPARE(top->font().pointSize(), 12);
        QCOMPARE(top->lblSelectLanguage->font().pointSize(), 16);
        QVERIFY(top->lblSelectLanguage->font().bold());
        QCOMPARE(top->btnViewAllLanguages->font().pointSize(), 14);
        QCOMPARE(top->tblTopLangs->rowHeight(0), 25);
        QCOMPARE(top->tblTopLangs->rowCount(), 20);
        QCOMPARE(wizard.findChild<FluencyFormWizard2*>()->lblInstruction->font().pointSize(), 14);
        QCOMPARE(wizard.findChild<FluencyFormWizard4*>()->lblTitle->font().pointSize(), 14);
    }

    // The short list's rows are 2.1 times the point size high, in a table 400
    // wide whose one column is 380 wide and does not stretch.
    void topLangsSizes_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("rowHeight");
        // The row height is 2.1 times the points with the fraction dropped: 8 gives 16.8, which
        // becomes 16, and 12 gives 25.2, which becomes 25.
        QTest::newRow("8 pt") << 8 << 16;
        QTest::newRow("10 pt") << 10 << 21;
        QTest::newRow("12 pt") << 12 << 25;
    }

    void topLangsSizes()
    {
        QFETCH(int, points);
        QFETCH(int, rowHeight);
        TestHost host(points);
        FluencyFormWizard wizard(&host, nullptr, false);
        auto* top = wizard.findChild<TopLangs*>();
        QTableWidget* table = top->tblTopLangs;
        // Every row is checked, not only the first. A minimum width equal to the maximum means the
        // table cannot be resized sideways.
        for (int row = 0; row < table->rowCount(); ++row)
            QCOMPARE(table->rowHeight(row), rowHeight);
        QCOMPARE(table->width(), 400);
        QCOMPARE(table->minimumWidth(), table->maximumWidth());
        QCOMPARE(table->minimumHeight(), 380);
        QCOMPARE(table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(table->columnWidth(0), 380);
    }

    void nextPageShowsFromItsTop_data()
    {
        QTest::addColumn<int>("points");
        QTest::newRow("10 pt") << 10;
        QTest::newRow("12 pt") << 12;
    }

    // On a screen too low for the wizard its pages scroll; a page that comes
    // next shows from its top, its heading in sight, wherever the page before
    // was scrolled to.
    void nextPageShowsFromItsTop()
    {
        QFETCH(int, points);
        TestHost host(points);
        FluencyFormWizard wizard(&host, nullptr, false);
        // 1280x800 at 144 dots per inch, in the program's pixels.
        DialogFit::fit(&wizard, QSize(470, 577), QRect(0, 0, 853, 533), QMargins(4, 30, 4, 4));
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        auto* scroll = wizard.findChild<QScrollArea*>();
        QVERIFY(scroll && scroll->verticalScrollBar()->maximum() > 0);
        // The scroll area is moved to its bottom before French is chosen, so the next page starts
        // from a scrolled position.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QVERIFY(WizardDriver::chooseTopLanguage(wizard, QStringLiteral("French")));
        QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
        auto* details = wizard.findChild<FluencyFormWizard4*>();
        QCOMPARE(wizard.wizardStack->currentWidget(), details);
        // The heading's rectangle is mapped into the viewport's coordinates and must lie wholly
        // inside it; on failure the message gives its top and the scroll value.
        const QRect title(details->lblTitle->mapTo(scroll->viewport(), QPoint()), details->lblTitle->size());
        QVERIFY2(scroll->viewport()->rect().contains(title),
                 qPrintable(QStringLiteral("heading at %1, scrolled by %2")
                                .arg(title.top())
                                .arg(scroll->verticalScrollBar()->value())));
    }
};

// Creates the application object that widgets need, then runs every private slot of the class in
// order, with init before each one.
QTEST_MAIN(TestFluencyWizard)
#include "tst_fluencywizard.moc"
