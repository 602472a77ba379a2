/*
 * Runs the profile tab through Qt Test. initTestCase loads the Preferences plugin over a fresh
 * test database in a WizardTestTree and shows it. Before each test, init resets the scripted
 * network, box answers, box log, host counters and sign-in. Tests sign users in through showUser
 * and drive the view by clicks, invoked slots and wizard callbacks. They then compare the table
 * with the store read by storedFluencies, and check the logged boxes, the recorded network calls
 * and the host's offline moves and list updates. Layout tests fix the table's width, font or
 * language and set them back before the next test.
 */
#include "DialogFit.h"
#include "FluencyFormWizard.h"
#include "FluencyFormWizard4.h"
#include "IDbManager.h"
#include "IForm.h"
#include "INetManager.h"
#include "LanguageComboHelper.h"
#include "PluginLocator.h"
#include "ScreenTexts.h"
#include "SignedInUser.h"
#include "TestDatabase.h"
#include "TestHost.h"
#include "WizardDriver.h"
#include "WizardTestTree.h"
#include "ZoDbHelper.h"
#include "ZoUser.h"
#include "ZoUserFluency.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTranslator>
#include <QtTest>

#include <memory>

using Hash = QHash<QString, QString>;

namespace {

// A main window that refills every tab's lists as the real one does.
class FormHost : public TestHost
{
public:
    // Set after the form's init and cleared before its widget is deleted, so list updates reach
    // the form only while it exists.
    IForm* form = nullptr;
    void updateAllViewLists() override
    {
        TestHost::updateAllViewLists();
        // Forwarding lets a user reload inside the view refill the form's lists, as the main
        // window does.
        if (form)
            form->updateViewLists();
    }
};

// The stored fluencies of a user: language, dialect and level of each, in order.
QStringList storedFluencies(const QString& name)
{
    QStringList rows;
    // A fresh select from the store, not the signed-in user's objects, so the result shows what
    // was written. The selected users are deleted here after reading.
    QList<ZoUser*> users = SignedInUser::store()->select(QStringLiteral("User"), {{QStringLiteral("Username"), name}});
    if (!users.isEmpty()) {
        for (const ZoUserFluency* f : users.first()->fluencies())
            rows << f->language() + QLatin1Char('|') + f->localeDesc() + QLatin1Char('|') + f->fluencyLevel();
    }
    qDeleteAll(users);
    return rows;
}

QStringList fluencyIds()
{
    QStringList ids;
    // Ids of the signed-in user's fluencies as held in memory; empty when nobody is signed in.
    if (const ZoUser* user = SignedInUser::current()) {
        for (const ZoUserFluency* f : user->fluencies())
            ids << f->id();
    }
    return ids;
}

} // namespace

class TestProfile : public QObject
{
    Q_OBJECT

    std::unique_ptr<WizardTestTree> mTree;
    std::unique_ptr<FormHost> mHost;
    IForm* mForm = nullptr;
    QWidget* mView = nullptr;

    template <class T>
    T* child(const char* name) const
    {
        // Looks a widget up by object name inside the view; a missing one is logged and returned
        // as null.
        T* widget = mView ? mView->findChild<T*>(QLatin1String(name)) : nullptr;
        if (!widget)
            qWarning("no %s", name);
        return widget;
    }
    QTableWidget* table() const { return child<QTableWidget>("tblUserFluency"); }
    QPushButton* addButton() const { return child<QPushButton>("btnAddFluency"); }
    QPushButton* editButton() const { return child<QPushButton>("btnEditFluency"); }
    QPushButton* removeButton() const { return child<QPushButton>("btnRemoveFluency"); }

    // The rows of the fluency table: language, dialect and level.
    QStringList shownFluencies() const
    {
        QStringList rows;
        QTableWidget* t = table();
        // Uses the same language|dialect|level format as storedFluencies, so the two lists compare
        // directly.
        for (int row = 0; row < t->rowCount(); ++row)
            rows << t->item(row, 0)->text() + QLatin1Char('|') + t->item(row, 1)->text() + QLatin1Char('|')
                        + t->item(row, 2)->text();
        return rows;
    }

    // Signs a stored user in and lets the tab show them, as a sign-in does.
    void showUser(const QString& name, const QStringList& languages)
    {
        // Retranslation, list update and refresh run in the order a sign-in drives them. The row
        // count proves one row per given language.
        QVERIFY(SignedInUser::signIn(name, languages));
        mForm->retranslateView();
        mForm->updateViewLists();
        mForm->refreshData();
        QCOMPARE(table()->rowCount(), languages.size());
    }

    static QString question(const QString& language)
    {
        // The box record that removeUserFluency's question leaves for that language, with Yes and
        // Cancel as its buttons.
        return WizardTestTree::box(MessageBoxHelper::Question,
                                   QStringLiteral("Do you want to delete the fluency '%1'?").arg(language),
                                   {QStringLiteral("Yes"), QStringLiteral("Cancel")});
    }

private slots:
    void initTestCase()
    {
        mTree = std::make_unique<WizardTestTree>();
        QVERIFY(mTree->isValid());
        // A fresh database file inside the test tree for the store to use.
        QVERIFY(TestDatabase::createFile(mTree->tree().filePath(QStringLiteral("vireda.db"))));
        mHost = std::make_unique<FormHost>();
        mForm = PluginLocator::load<IForm>(QStringLiteral("plugins_dll/Forms/Preferences.dll"));
        QVERIFY(mForm);
        // The plugin's tab index, title, translation file name and widget name, checked before any
        // view exists.
        QCOMPARE(mForm->tabIndex(), 4);
        QCOMPARE(mForm->title(), QStringLiteral("Profile"));
        QCOMPARE(mForm->translationFileName(QStringLiteral("Deutsch")), QStringLiteral("settings-Deutsch"));
        QCOMPARE(mForm->widget()->objectName(), QStringLiteral("Preferences"));

        // Before init there is no view; the view operations do nothing.
        QVERIFY(!mForm->widget()->findChild<QWidget*>(QStringLiteral("ProfileView")));
        // Each returns 1, and refreshData returns quietly, while no view exists.
        QCOMPARE(mForm->customRefresh(), 1);
        QCOMPARE(mForm->updateViewLists(), 1);
        mForm->refreshData();

        // The host is set before init creates the view. The form is handed to the host afterwards,
        // so list updates reach it from then on.
        mForm->setMainWindow(mHost.get());
        mForm->init();
        mHost->form = mForm;
        mView = mForm->widget()->findChild<QWidget*>(QStringLiteral("ProfileView"));
        QVERIFY(mView);
        auto* stack = mForm->widget()->findChild<QStackedWidget*>(QStringLiteral("mSettingsViewStack"));
        QVERIFY(stack);
        // The profile view is the stack's page at index 1.
        QCOMPARE(stack->currentIndex(), 1);
        QCOMPARE(stack->currentWidget(), mView);
        // Nothing selected yet: neither Edit nor Remove.
        QVERIFY(!editButton()->isEnabled());
        QVERIFY(!removeButton()->isEnabled());

        // Shown and exposed at a real size, so widths and the event filter's fits run as on
        // screen.
        mForm->widget()->resize(900, 700);
        mForm->widget()->show();
        QVERIFY(QTest::qWaitForWindowExposed(mForm->widget()));
    }

    void init()
    {
        // Every test starts with the network on its defaults, no box answers, an empty box log,
        // zeroed host counters and nobody signed in.
        QVERIFY(mTree->scriptNet({}));
        mTree->answerBoxes({});
        QFile::remove(mTree->boxLogPath());
        mHost->offlineMoves = 0;
        mHost->viewListUpdates = 0;
        SignedInUser::signOut();
    }

    void cleanupTestCase()
    {
        // Detached first, so deleting the widget leaves the host with no form to call.
        mHost->form = nullptr;
        delete mForm->widget();
        // The Storekeeper plugin's instance goes before the host and tree it worked with.
        delete PluginLocator::instance(QStringLiteral("plugins_dll/Managers/Storekeeper.dll"));
        mHost.reset();
        mTree.reset();
    }

    void detailsAreShownReadOnly()
    {
        showUser(QStringLiteral("maria"), {QStringLiteral("French"), QStringLiteral("Italian")});
        QCOMPARE(child<QLineEdit>("lEditUsername")->text(), QStringLiteral("maria"));
        QCOMPARE(child<QLineEdit>("lEditFirstName")->text(), QStringLiteral("Maria"));
        QCOMPARE(child<QLineEdit>("lEditLastName")->text(), QStringLiteral("Huber"));
        QCOMPARE(child<QLineEdit>("lEditEmail")->text(), QStringLiteral("maria@example.org"));
        QCOMPARE(child<QLineEdit>("lEditStateProvince")->text(), QStringLiteral("Tyrol"));
        QCOMPARE(child<QComboBox>("cmbCountries")->currentText(), QStringLiteral("Austria"));
        // Every detail field and the country combo are disabled, so the details can only be read.
        for (const char* name :
             {"lEditUsername", "lEditFirstName", "lEditLastName", "lEditEmail", "lEditStateProvince"})
            QVERIFY2(!child<QLineEdit>(name)->isEnabled(), name);
        QVERIFY(!child<QComboBox>("cmbCountries")->isEnabled());
        QVERIFY(child<QPushButton>("btnChangePassword")->isHidden());
        // More than a hundred entries shows the full country list was loaded.
        QVERIFY(child<QComboBox>("cmbCountries")->count() > 100);

        // The table rows match the store's rows in stored order.
        QCOMPARE(shownFluencies(), storedFluencies(QStringLiteral("maria")));
        // The first row's country, state and locality columns.
        QCOMPARE(table()->item(0, 3)->text(), QStringLiteral("Austria"));
        QCOMPARE(table()->item(0, 4)->text(), QStringLiteral("Tyrol"));
        QCOMPARE(table()->item(0, 5)->text(), QStringLiteral("Innsbruck"));
        QCOMPARE(table()->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    void countryNotInListSelectsNothing()
    {
        showUser(QStringLiteral("maria"), {QStringLiteral("French")});
        QCOMPARE(child<QComboBox>("cmbCountries")->currentText(), QStringLiteral("Austria"));
        // The country name is set in memory only; refreshData reads it from the current user. The
        // name is in no list, so neither name nor id selects an item.
        SignedInUser::current()->setCountry(QStringLiteral("Atlantis"));
        mForm->refreshData();
        QCOMPARE(child<QComboBox>("cmbCountries")->currentIndex(), -1);
        QCOMPARE(child<QComboBox>("cmbCountries")->currentText(), QString());
    }

    void nobodySignedIn()
    {
        showUser(QStringLiteral("maria"), {QStringLiteral("French"), QStringLiteral("Italian")});
        // A selection made before signing out must not survive the empty refill.
        table()->selectRow(0);
        SignedInUser::signOut();
        mForm->updateViewLists();
        mForm->refreshData();
        QCOMPARE(table()->rowCount(), 0);
        QCOMPARE(child<QLineEdit>("lEditUsername")->text(), QString());
        QCOMPARE(child<QComboBox>("cmbCountries")->currentIndex(), -1);
        QVERIFY(!editButton()->isEnabled());
        QVERIFY(!removeButton()->isEnabled());
        // No wizard opens and nothing is sent.
        QTest::mouseClick(addButton(), Qt::LeftButton);
        QVERIFY(!QApplication::activeModalWidget());
        // Invoked directly because the button is disabled; with no user and no selection it
        // returns at once.
        QVERIFY(QMetaObject::invokeMethod(mView, "removeUserFluency"));
        QVERIFY(mTree->netCalls(QStringLiteral("updateFluency")).isEmpty());
        QVERIFY(mTree->boxes().isEmpty());
    }

    // Where every header fits its share, the language has a quarter of the
    // room and the others 15 % each, filling the table without a scroll bar.
    void columnWidths_data()
    {
        QTest::addColumn<int>("width");
        // Two wide tables where every header fits its share; the odd width checks the rounding
        // too.
        QTest::newRow("1400") << 1400;
        QTest::newRow("1801") << 1801;
    }

    void columnWidths()
    {
        QFETCH(int, width);
        // setFixedWidth sets both minimum and maximum; they are reset at the end so later tests
        // can resize the table.
        table()->setFixedWidth(width);
        QTRY_COMPARE(table()->width(), width);
        QCOMPARE(mForm->customRefresh(), 1);
        QCOMPARE(table()->columnCount(), 6);
        const int first = table()->columnWidth(0);
        const int other = table()->columnWidth(1);
        int sum = first;
        for (int col = 1; col < 6; ++col) {
            // All five other columns come out equal.
            QCOMPARE(table()->columnWidth(col), other);
            sum += other;
        }
        // first and other stand as 25 to 15 within a rounding step. At room 1000 they are 250 and
        // 150, and 250·15 − 150·25 = 0; a pixel lost to rounding moves the difference by 15 or 25.
        QVERIFY2(qAbs(first * 15 - other * 25) <= 25, qPrintable(QStringLiteral("%1 and %2").arg(first).arg(other)));
        // The columns fill the viewport apart from the scroll bar extent that fitColumns holds
        // back, with a few pixels of slack.
        const int room = table()->viewport()->width();
        QVERIFY2(sum <= room && sum >= room - table()->verticalScrollBar()->sizeHint().width() - 6,
                 qPrintable(QStringLiteral("%1 in %2").arg(sum).arg(room)));
        const QStringList labels = {"Language", "Dialect/Alternate Name", "Fluency",
                                    "Country",  "State/Province",         "Locality"};
        // The header labels are the English ones, in column order.
        for (int col = 0; col < 6; ++col)
            QCOMPARE(table()->horizontalHeaderItem(col)->text(), labels.at(col));
        table()->setMinimumWidth(0);
        table()->setMaximumWidth(QWIDGETSIZE_MAX);
    }

    // Too narrow for every header: those that fit their share of the table's
    // width (a quarter, then 15 % each) keep it, the others show whole.
    void narrowTableKeepsShares_data()
    {
        QTest::addColumn<int>("width");
        // 400 and 401 give the same shares after rounding down: 100 and 60 (401·25/100 = 100.25,
        // 401·15/100 = 60.15).
        QTest::newRow("400") << 400;
        QTest::newRow("401") << 401;
    }

    void narrowTableKeepsShares()
    {
        QFETCH(int, width);
        table()->setFixedWidth(width);
        QTRY_COMPARE(table()->width(), width);
        QCOMPARE(mForm->customRefresh(), 1);
        // Lets pending resize and font events reach the view's filter before the sections are
        // read.
        QApplication::processEvents();
        QHeaderView* header = table()->horizontalHeader();
        int kept = 0;
        for (int col = 0; col < 6; ++col) {
            // The same integer rounding as fitColumns applies to the share of the table's whole
            // width.
            const int share = (col == 0 ? 25 : 15) * width / 100;
            // Each section is its share, or its header's size hint when that is larger.
            QCOMPARE(header->sectionSize(col), qMax(share, header->sectionSizeHint(col)));
            kept += header->sectionSizeHint(col) <= share ? 1 : 0;
        }
        // "Fluency", "Country" and "Locality" fit in 60 pixels at the test's font.
        QVERIFY(kept >= 3);
        table()->setMinimumWidth(0);
        table()->setMaximumWidth(QWIDGETSIZE_MAX);
    }

    // In English and German, at the smallest and largest font, every header
    // is shown whole and the table needs no horizontal scroll bar.
    void headersFitWithoutScrollBar_data()
    {
        QTest::addColumn<bool>("german");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("width");
        // Eight rows: each language at each of two font sizes and two widths.
        for (bool german : {false, true})
            for (int points : {8, 12})
                for (int width : {760, 1000})
                    QTest::addRow("%s %d pt %d", german ? "de" : "en", points, width) << german << points << width;
    }

    void headersFitWithoutScrollBar()
    {
        QFETCH(bool, german);
        QFETCH(int, points);
        QFETCH(int, width);
        QTranslator translator;
        // Loaded in every row, so a missing file fails the English rows too; installed only for
        // German.
        QVERIFY(translator.load(TestTree::distPath() + QStringLiteral("/Translations/Deutsch/settings-Deutsch.qm")));
        if (german)
            QCoreApplication::installTranslator(&translator);
        const QFont before = QApplication::font();
        QFont font = before;
        font.setPointSize(points);
        QApplication::setFont(font);
        mHost->changeFont(points);
        showUser(QStringLiteral("maria"), {QStringLiteral("French"), QStringLiteral("Italian")});
        table()->setFixedWidth(width);
        QTRY_COMPARE(table()->width(), width);
        // Retranslated after the width is fixed, so the header labels are those of the language
        // under test.
        mForm->retranslateView();
        QCOMPARE(mForm->customRefresh(), 1);
        QApplication::processEvents();

        QStringList cut;
        QHeaderView* header = table()->horizontalHeader();
        int sum = 0;
        for (int col = 0; col < table()->columnCount(); ++col) {
            sum += header->sectionSize(col);
            if (header->sectionSize(col) < header->sectionSizeHint(col))
                cut << QStringLiteral("%1 %2 < %3")
                           .arg(table()->horizontalHeaderItem(col)->text())
                           .arg(header->sectionSize(col))
                           .arg(header->sectionSizeHint(col));
        }
        // Read before anything is restored, since restoring the font and texts changes the
        // sections.
        const bool scrolls = table()->horizontalScrollBar()->isVisible();
        const int room = table()->viewport()->width();
        // The width, font, translator and texts go back before the checks, because a failing check
        // returns from the test and would leave them changed for later tests.
        table()->setMinimumWidth(0);
        table()->setMaximumWidth(QWIDGETSIZE_MAX);
        QApplication::setFont(before);
        mHost->changeFont(10);
        QCoreApplication::removeTranslator(&translator);
        mForm->retranslateView();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String(", "))));
        QVERIFY2(!scrolls && sum <= room, qPrintable(QStringLiteral("columns %1 wide in %2").arg(sum).arg(room)));
    }

    void editAndRemoveFollowSelection_data()
    {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<int>("select");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("remove");
        const QStringList one = {"French"};
        const QStringList two = {"French", "Italian"};
        // With one fluency, Edit is enabled but Remove is not, since the last fluency stays.
        QTest::newRow("one fluency, selected") << one << 0 << true << false;
        QTest::newRow("two fluencies, first") << two << 0 << true << true;
        QTest::newRow("two fluencies, last") << two << 1 << true << true;
        // -1 leaves the selection cleared.
        QTest::newRow("two fluencies, none") << two << -1 << false << false;
    }

    void editAndRemoveFollowSelection()
    {
        QFETCH(QStringList, languages);
        QFETCH(int, select);
        QFETCH(bool, edit);
        QFETCH(bool, remove);
        showUser(QStringLiteral("maria"), languages);
        table()->clearSelection();
        if (select >= 0)
            table()->selectRow(select);
        QCOMPARE(editButton()->isEnabled(), edit);
        QCOMPARE(removeButton()->isEnabled(), remove);
        // Losing the selection disables both again.
        table()->clearSelection();
        QVERIFY(!editButton()->isEnabled());
        QVERIFY(!removeButton()->isEnabled());
    }

    void refreshKeepsSelectionOfSameUser()
    {
        showUser(QStringLiteral("maria"), {QStringLiteral("French"), QStringLiteral("Italian")});
        table()->selectRow(1);
        // Same user: Italian is selected again after the refill.
        mForm->refreshData();
        QCOMPARE(table()->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(table()->selectionModel()->selectedRows().first().row(), 1);
        QVERIFY(removeButton()->isEnabled());

        // Another user with the same languages: the selection is dropped, since it survives only
        // for the same user.
        showUser(QStringLiteral("jonas"), {QStringLiteral("French"), QStringLiteral("Italian")});
        QVERIFY(table()->selectionModel()->selectedRows().isEmpty());
        QVERIFY(!editButton()->isEnabled());
    }

    void removal_data()
    {
        QTest::addColumn<Hash>("script");
        QTest::addColumn<int>("offlineMoves");
        QTest::addColumn<QString>("message");
        const QString offline = QStringLiteral(
            "A working internet connection could not be found.  This fluency change will not be saved for the next "
            "time you log in.");
        // Each row gives the network script, how often the host must move offline, and the box
        // expected after the question, if any. Accepted shows none.
        QTest::newRow("accepted") << Hash{} << 0 << QString();
        // A failed update while signed in online moves the host offline once.
        QTest::newRow("network down while online")
            << Hash{{"updateFluency", "-1"}} << 1 << WizardTestTree::info(offline);
        // Signed in offline gives the same message but no move. The fill's network check returns
        // early too.
        QTest::newRow("signed in offline")
            << Hash{{"updateFluency", "-1"}, {"isOfflineLogin", "1"}, {"isNetworkReady", "0"}} << 0
            << WizardTestTree::info(offline);
        // A refusal (0) informs without moving offline.
        QTest::newRow("refused by the network")
            << Hash{{"updateFluency", "0"}} << 0
            << WizardTestTree::info(QStringLiteral("The network did not accept this fluency change."));
        // NotStoredLocally gives a warning rather than information.
        QTest::newRow("list not stored again")
            << Hash{{"updateFluency", QString::number(INetManager::NotStoredLocally)}} << 0
            << WizardTestTree::warning(
                   QStringLiteral("The fluency change could not be saved for the next time you log in."));
    }

    void removal()
    {
        QFETCH(Hash, script);
        QFETCH(int, offlineMoves);
        QFETCH(QString, message);
        showUser(QStringLiteral("maria"), {QStringLiteral("French"), QStringLiteral("Italian")});
        // Scripted after showUser, so that fill used the defaults. The counter is zeroed so only
        // the removal's moves count.
        QVERIFY(mTree->scriptNet(script));
        mHost->offlineMoves = 0;
        // The question is answered with its first button, Yes.
        mTree->answerBoxes({0});
        table()->selectRow(0);
        QTest::mouseClick(removeButton(), Qt::LeftButton);

        QStringList expectedBoxes = {question(QStringLiteral("French"))};
        if (!message.isEmpty())
            expectedBoxes << message;
        QCOMPARE(mTree->boxes(), expectedBoxes);
        // Whatever the network answered, French is gone from the store, the table and the
        // signed-in user's languages.
        QCOMPARE(storedFluencies(QStringLiteral("maria")), QStringList{"Italian|accent 2|Advanced"});
        QCOMPARE(shownFluencies(), QStringList{"Italian|accent 2|Advanced"});
        QCOMPARE(SignedInUser::currentLanguages(), QStringList{"Italian"});
        QCOMPARE(mHost->offlineMoves, offlineMoves);
        QVERIFY(mHost->viewListUpdates > 0);

        // One update carrying maria's name and password and the remaining list, keys numbered from
        // 1, with only Italian in it.
        const QList<ScriptedNet::Call> calls = mTree->netCalls(QStringLiteral("updateFluency"));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().arg(0), QStringLiteral("maria"));
        QCOMPARE(calls.first().arg(1), QStringLiteral("secret1"));
        const Hash sent = calls.first().hashArg(2);
        QCOMPARE(sent.value("FLanguage1"), QStringLiteral("Italian"));
        QVERIFY(!sent.contains("FLanguage2"));

        // The last fluency cannot go, and the ids shown are the stored ones.
        QVERIFY(!removeButton()->isEnabled());
        table()->selectRow(0);
        QVERIFY(editButton()->isEnabled());
        QVERIFY(!removeButton()->isEnabled());
        // Called directly despite the disabled button; with one fluency left it deletes nothing.
        QVERIFY(QMetaObject::invokeMethod(mView, "removeUserFluency"));
        QCOMPARE(storedFluencies(QStringLiteral("maria")).size(), 1);
        // After the update wrote the fluencies again, the row's id matches the one stored now.
        QCOMPARE(table()->item(0, 0)->data(Qt::UserRole).toString(), fluencyIds().value(0));
    }

    void cancelRemovesNothing()
    {
        showUser(QStringLiteral("maria"), {QStringLiteral("French"), QStringLiteral("Italian")});
        const QStringList before = storedFluencies(QStringLiteral("maria"));
        // Answer 1 is Cancel.
        mTree->answerBoxes({1});
        table()->selectRow(1);
        QTest::mouseClick(removeButton(), Qt::LeftButton);
        QCOMPARE(mTree->boxes(), QStringList{question(QStringLiteral("Italian"))});
        QCOMPARE(storedFluencies(QStringLiteral("maria")), before);
        QCOMPARE(table()->rowCount(), 2);
        // Both buttons come back once mBusy is cleared and the selection stays.
        QVERIFY(editButton()->isEnabled());
        QVERIFY(removeButton()->isEnabled());
        QVERIFY(mTree->netCalls(QStringLiteral("updateFluency")).isEmpty());
    }

    void refillBeforeRemovalDeletesConfirmedFluency()
    {
        showUser(QStringLiteral("maria"),
                 {QStringLiteral("French"), QStringLiteral("German, Standard"), QStringLiteral("Italian")});
        // German, Standard is in row 1.
        table()->selectRow(1);
        // Another writer drops the first fluency; the table still shows three rows.
        QVERIFY(SignedInUser::store()->remove(QStringLiteral("Fluency"), {fluencyIds().value(0)}));
        QCOMPARE(table()->rowCount(), 3);
        mTree->answerBoxes({0});
        QTest::mouseClick(removeButton(), Qt::LeftButton);
        // The question names what the row showed.
        QCOMPARE(mTree->boxes().value(0), question(QStringLiteral("German, Standard")));
        // German was deleted by its id, although row 1 would be Italian after the reload; French
        // was already gone.
        QCOMPARE(storedFluencies(QStringLiteral("maria")), QStringList{"Italian|accent 3|Advanced"});
        QCOMPARE(shownFluencies(), QStringList{"Italian|accent 3|Advanced"});
    }

    void removalOfVanishedFluencyDeletesNothing()
    {
        showUser(QStringLiteral("maria"), {QStringLiteral("French"), QStringLiteral("Italian")});
        table()->selectRow(0);
        // The selected French fluency is removed by another writer before the click.
        QVERIFY(SignedInUser::store()->remove(QStringLiteral("Fluency"), {fluencyIds().value(0)}));
        mTree->answerBoxes({0});
        QTest::mouseClick(removeButton(), Qt::LeftButton);
        // Confirming finds no fluency with that id. Nothing more is deleted, no update is sent,
        // and the table is refilled from the store.
        QCOMPARE(storedFluencies(QStringLiteral("maria")), QStringList{"Italian|accent 2|Advanced"});
        QCOMPARE(shownFluencies(), QStringList{"Italian|accent 2|Advanced"});
        QVERIFY(mTree->netCalls(QStringLiteral("updateFluency")).isEmpty());
    }

    void editingLevelKeepsLanguageAndDialect()
    {
        showUser(QStringLiteral("maria"), {QStringLiteral("French"), QStringLiteral("Italian")});
        table()->selectRow(1);
        bool finished = false;
        // Runs once the wizard's modal loop is going. Any page but the details page with Finish
        // shown is rejected, so the click returns and finished stays false.
        QTimer::singleShot(0, [&] {
            auto* wizard = qobject_cast<FluencyFormWizard*>(QApplication::activeModalWidget());
            if (!wizard)
                return;
            auto* details = wizard->findChild<FluencyFormWizard4*>();
            if (wizard->wizardStack->currentWidget() != details || !wizard->btnFinish->isVisible()) {
                wizard->reject();
                return;
            }
            details->setFluencyLevel(QStringLiteral("Native"));
            QTest::mouseClick(wizard->btnFinish, Qt::LeftButton);
            finished = true;
        });
        QTest::mouseClick(editButton(), Qt::LeftButton);
        QVERIFY(finished);

        // Only the level changed; the language and dialect come from the preset.
        const QStringList expected = {"French|accent 1|Advanced", "Italian|accent 2|Native"};
        QCOMPARE(storedFluencies(QStringLiteral("maria")), expected);
        QCOMPARE(shownFluencies(), expected);
        // The store wrote the fluencies again: the table carries the ids stored now.
        QCOMPARE(table()->item(0, 0)->data(Qt::UserRole).toString(), fluencyIds().value(0));
        QCOMPARE(table()->item(1, 0)->data(Qt::UserRole).toString(), fluencyIds().value(1));
        // The edited row stays selected.
        QCOMPARE(table()->selectionModel()->selectedRows().value(0).row(), 1);

        const QList<ScriptedNet::Call> calls = mTree->netCalls(QStringLiteral("updateFluency"));
        QCOMPARE(calls.size(), 1);
        const Hash sent = calls.first().hashArg(2);
        // The second fluency's keys end in 2. The dialect and studying state are kept from the
        // preset.
        QCOMPARE(sent.value("FLanguage2"), QStringLiteral("Italian"));
        QCOMPARE(sent.value("FLocaleDesc2"), QStringLiteral("accent 2"));
        QCOMPARE(sent.value("FFluencyLevel2"), QStringLiteral("Native"));
        QCOMPARE(sent.value("FIsStudying2"), QStringLiteral("0"));
        QVERIFY(mHost->viewListUpdates > 0);
    }

    void addingThroughWizard()
    {
        showUser(QStringLiteral("maria"), {QStringLiteral("French")});
        // Zeroed after showUser so only the wizard's reload counts.
        mHost->viewListUpdates = 0;
        bool finished = false;
        // Answers the next wizard with English at Beginner and sets finished when it has done so.
        WizardDriver::finishNextWizard(QStringLiteral("English"), QStringLiteral("Beginner"), {}, &finished);
        QTest::mouseClick(addButton(), Qt::LeftButton);
        QVERIFY(finished);
        // The new fluency is appended after French, in the user's languages and the table alike.
        QCOMPARE(SignedInUser::currentLanguages(), (QStringList{"French", "English"}));
        QCOMPARE(table()->rowCount(), 2);
        QCOMPARE(table()->item(1, 0)->text(), QStringLiteral("English"));
        QCOMPARE(table()->item(1, 2)->text(), QStringLiteral("Beginner"));
        QVERIFY(mHost->viewListUpdates > 0);
    }

    void fillingMovesOfflineWhenNetworkDown_data()
    {
        QTest::addColumn<Hash>("script");
        QTest::addColumn<int>("offlineMoves");
        // Once the network's start has ended (at once when it was not starting).
        QTest::addColumn<int>("movesOnceStarted");
        QTest::newRow("network ready") << Hash{} << 0 << 0;
        QTest::newRow("network down") << Hash{{"isNetworkReady", "0"}} << 1 << 1;
        QTest::newRow("signed in offline") << Hash{{"isNetworkReady", "0"}, {"isOfflineLogin", "1"}} << 0 << 0;
        // Starting at both fills, ended when the view is told.
        QTest::newRow("still starting, then up") << Hash{{"isNetworkStarting", "1 | 1 | 0"}} << 0 << 0;
        QTest::newRow("still starting, then down")
            << Hash{{"isNetworkStarting", "1 | 1 | 0"}, {"isNetworkReady", "0"}} << 0 << 1;
        QTest::newRow("signed in offline while starting")
            << Hash{{"isNetworkStarting", "1"}, {"isNetworkReady", "0"}, {"isOfflineLogin", "1"}} << 0 << 0;
    }

    // The network's readiness is asked without waiting: while its start runs
    // (asking then would wait for its end) the view is told when it ends.
    void fillingMovesOfflineWhenNetworkDown()
    {
        QFETCH(Hash, script);
        QFETCH(int, offlineMoves);
        QFETCH(int, movesOnceStarted);
        // Signed in without showUser, so the fill under test is the first one.
        QVERIFY(SignedInUser::signIn(QStringLiteral("maria"), {QStringLiteral("French")}));
        QVERIFY(mTree->scriptNet(script));
        QCOMPARE(mForm->updateViewLists(), 1);
        QCOMPARE(mHost->offlineMoves, offlineMoves);
        QCOMPARE(table()->rowCount(), 1);
        const bool starting = script.value(QStringLiteral("isNetworkStarting")).startsWith(QLatin1Char('1'));
        // While the network is starting, readiness is not asked at the first fill.
        if (starting)
            QVERIFY(mTree->netCalls(QStringLiteral("isNetworkReady")).isEmpty());
        // A second fill while it still starts asks to be told only once.
        QCOMPARE(mForm->updateViewLists(), 1);
        // No callback is registered when signed in offline, since checkNetwork returns before
        // asking.
        QCOMPARE(mTree->netCalls(QStringLiteral("whenNetworkStarted")).size(),
                 starting && !script.contains(QStringLiteral("isOfflineLogin")) ? 1 : 0);
        // Lets the scripted end of the start reach the waiting view.
        QCoreApplication::processEvents();
        // Not starting, each of the two fills checks, so network down gives 2 moves. Starting,
        // only the callback checks, once.
        QCOMPARE(mHost->offlineMoves, starting ? movesOnceStarted : 2 * movesOnceStarted);
    }

    void fontFollowsHost()
    {
        auto* fluencies = child<QLabel>("lblUserFluencies");
        auto* licensing = child<QLabel>("lblContentLicensing");
        // The labels are bold at the host's size, and the fluencies heading is 5 points larger: 12
        // gives 17, 10 gives 15.
        mHost->changeFont(12);
        QCOMPARE(fluencies->font().pointSize(), 17);
        QVERIFY(fluencies->font().bold());
        QCOMPARE(licensing->font().pointSize(), 12);
        QVERIFY(licensing->font().bold());
        mHost->changeFont(10);
        QCOMPARE(fluencies->font().pointSize(), 15);
        QCOMPARE(mForm->redrawView(), 1);
    }

    // At a change of the interface language the country names change; the user's stays chosen.
    void countryStaysAcrossLanguageSwitch()
    {
        showUser(QStringLiteral("maria"), {QStringLiteral("French")});
        QCOMPARE(child<QComboBox>("cmbCountries")->currentText(), QStringLiteral("Austria"));
        QTranslator translator;
        QVERIFY(translator.load(TestTree::distPath() + QStringLiteral("/Translations/Deutsch/Country-Deutsch.qm")));
        auto switchLanguage = [this] {
            // Releases the cached resources so the country names are read in the new language. It
            // then reloads and shows the user as a language change does.
            ZoDbHelper().releaseResources();
            QVERIFY(LanguageComboHelper::reloadCurrentUser());
            mForm->retranslateView();
            mForm->updateViewLists();
            mForm->refreshData();
        };
        QCoreApplication::installTranslator(&translator);
        switchLanguage();
        // The user's country is found again among the German names.
        QCOMPARE(child<QComboBox>("cmbCountries")->currentText(), QStringLiteral("Österreich"));
        QCoreApplication::removeTranslator(&translator);
        switchLanguage();
        // Back in English, the English name is selected again.
        QCOMPARE(child<QComboBox>("cmbCountries")->currentText(), QStringLiteral("Austria"));
    }

    void fitsATabAtLargeText_data() { ScreenTexts::addLanguageAndFontRows(); }

    // In English and German at the smallest and largest font the form needs
    // no more width than a maximised window gives its tab at large text.
    void fitsATabAtLargeText()
    {
        QFETCH(bool, german);
        QFETCH(int, pointSize);
        // Sets the font and texts back even when a check returns early.
        const auto restore = qScopeGuard([this] {
            mHost->changeFont(10);
            mForm->retranslateView();
        });
        ScreenTexts::PointSize size(pointSize);
        mHost->changeFont(pointSize);
        std::unique_ptr<ScreenTexts::German> de;
        if (german)
            de = std::make_unique<ScreenTexts::German>();
        mForm->retranslateView();
        showUser(QStringLiteral("maria"), {QStringLiteral("French"), QStringLiteral("Italian")});
        QCoreApplication::processEvents();
        // Names any widget wider than the tab allows; empty when everything fits.
        const QString wide = ScreenTexts::widerThanLargeTextTab(mForm->widget());
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    void germanTexts()
    {
        QTranslator translator;
        QVERIFY(translator.load(TestTree::distPath() + QStringLiteral("/Translations/Deutsch/settings-Deutsch.qm")));
        QCoreApplication::installTranslator(&translator);
        mForm->retranslateView();
        // Title, button, label and header texts all follow the German translation.
        QCOMPARE(mForm->title(), QStringLiteral("Profil"));
        QCOMPARE(removeButton()->text(), QStringLiteral("Entfernen"));
        QCOMPARE(child<QLabel>("label_9")->text(), QStringLiteral("Wir geben Ihre Angaben an niemanden weiter."));
        QCOMPARE(table()->horizontalHeaderItem(0)->text(), QStringLiteral("Sprache"));
        QCOMPARE(table()->horizontalHeaderItem(1)->text(), QStringLiteral("Dialekt/anderer Name"));

        showUser(QStringLiteral("maria"), {QStringLiteral("French"), QStringLiteral("Italian")});
        // Cancel, so the German question deletes nothing.
        mTree->answerBoxes({1});
        table()->selectRow(0);
        QTest::mouseClick(removeButton(), Qt::LeftButton);
        QCOMPARE(mTree->boxes(),
                 QStringList{WizardTestTree::box(MessageBoxHelper::Question,
                                                 QStringLiteral("Möchten Sie die Sprachkenntnis 'French' löschen?"),
                                                 {QStringLiteral("Ja"), QStringLiteral("Abbrechen")})});
        // Removed and retranslated so later tests see English again.
        QCoreApplication::removeTranslator(&translator);
        mForm->retranslateView();
        QCOMPARE(removeButton()->text(), QStringLiteral("Remove"));
    }

    void licenceTextWhole_data() { ScreenTexts::addFontAndSizeRows({QSize(900, 700), QSize(545, 330)}); }

    // In the window's tab, which scrolls the form, the licence text keeps the
    // height its lines need in a narrow tab; the tab scrolls instead. (Last:
    // the form stays in its scroll area.)
    void licenceTextWhole()
    {
        QFETCH(int, points);
        QFETCH(QSize, size);
        DialogFit::scrollContent(mForm->widget());
        const auto restore = qScopeGuard([&] { mHost->changeFont(10); });
        ScreenTexts::PointSize font(points);
        ScreenTexts::German de;
        mHost->changeFont(points);
        showUser(QStringLiteral("maria"), {QStringLiteral("French")});
        // A larger size first, so shrinking to the row's size is a real change of width that
        // fitLicence must follow.
        mForm->widget()->resize(QSize(800, 500));
        QApplication::processEvents();
        mForm->widget()->resize(size);
        auto* text = child<QLabel>("label_11");
        QVERIFY(text && text->wordWrap());
        auto seen = [&] { return ScreenTexts::heightInSight(text, mView); };
        // Waits for the layouts to settle. The part in sight must be at least as high as the
        // label's text needs at its width.
        QTRY_VERIFY2(seen() >= text->heightForWidth(text->width()),
                     qPrintable(QStringLiteral("%1 px in sight, the text needs %2")
                                    .arg(seen())
                                    .arg(text->heightForWidth(text->width()))));
    }
};

// Creates the application that widget tests need and runs the private slots in declaration order,
// each data row in turn.
QTEST_MAIN(TestProfile)
#include "tst_profile.moc"
