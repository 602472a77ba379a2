/*
 * Drives the registration dialog end to end through the test fixture `f` and checks what the user
 * sees and what the form sends. Each test opens a fresh form with `open()`, adds fluency rows by
 * running the fluency wizard through `addFluency`, and fills the fields with `fill`. It then
 * presses OK or another button and reads back three things from the fixture's tree: the message
 * boxes shown since a recorded mark, the recorded network calls, and the settings written. The
 * fixture is set up once, reset before every test function and torn down at the end, so scripted
 * network answers and box answers set inside one test do not leak into the next.
 */
#include "DialogFixture.h"
#include "LoginForm.h"
#include "RealBoxes.h"
#include "RegistrationForm.h"
#include "WizardDriver.h"
#include "ZoDbHelper.h"

#include <QHeaderView>
#include <QSettings>
#include <QStyle>
#include <QtTest>

#include <memory>

using Hash = QHash<QString, QString>;

namespace {

// Field values that pass every check in `validation`, so `fill(*form, {})` yields a form that OK
// accepts once at least one fluency row exists.
struct Entries
{
    QString username = QStringLiteral("bob.smith_1");
    QString password = QStringLiteral("pass.word_9");
    QString retyped = QStringLiteral("pass.word_9");
    QString email = QStringLiteral("bob@example.org");
    // True selects the "Canada" entry of the country box; false selects index 0, the "Select"
    // placeholder that `validation` expects to be refused.
    bool country = true;
};

// Writes the entries straight into the widgets with `setText`, so no key events, input limits or
// validators run on the way in; `fieldLimits` covers typing separately.
void fill(RegistrationForm& form, const Entries& e)
{
    form.lEditUsername->setText(e.username);
    form.lEditPassword->setText(e.password);
    form.lEditRetypePassword->setText(e.retyped);
    form.lEditEmail->setText(e.email);
    form.cmbCountries->setCurrentIndex(e.country ? form.cmbCountries->findText(QStringLiteral("Canada")) : 0);
}

// Returns the text of column 0 of every row in the order the table currently shows. After a header
// click that is the sorted order, not the order the rows were added.
QStringList column0(const RegistrationForm& form)
{
    QStringList languages;
    for (int row = 0; row < form.tblUserFluency->rowCount(); ++row)
        languages << form.tblUserFluency->item(row, 0)->text();
    return languages;
}

// Collects the object names of the error markers that would be visible if the form were shown.
// `isVisibleTo(&form)` ignores whether the form window itself is on screen, and only the six
// listed labels are checked.
QStringList shownMarkers(const RegistrationForm& form)
{
    QStringList shown;
    for (QLabel* marker : {form.lblUsernameError, form.lblPasswordError, form.lblRetypePasswordError,
                           form.lblEmailError, form.lblCountryError, form.lblLanguageError}) {
        if (marker->isVisibleTo(&form))
            shown << marker->objectName();
    }
    return shown;
}

} // namespace

class TestRegistration : public QObject
{
    Q_OBJECT

    DialogFixture<> f;

    // Every test gets a new dialog owned by the returned pointer, so no rows or entries carry over
    // between tests. A window that never gets exposed only produces a warning here; the test goes
    // on and fails later if it depends on it.
    std::unique_ptr<RegistrationForm> open()
    {
        auto form = f.show<RegistrationForm>(nullptr);
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("registration window not exposed");
        return form;
    }

    // Adds a fluency through the wizard's quick route.
    static bool addFluency(RegistrationForm& form, const QString& shown,
                           const QString& level = QStringLiteral("Fluent"),
                           std::function<void(FluencyFormWizard4*)> extra = {})
    {
        // Set by the driver to report whether it managed to run the wizard through to its end; a
        // test that expects a row therefore verifies this result.
        bool done = false;
        // The driver is armed before the click because the click returns only after the wizard it
        // opens has closed. `extra` lets a caller set more fields on the wizard's last page, as
        // `requestFollowsTheShownOrder` does.
        WizardDriver::finishNextWizard(shown, level, extra, &done);
        QTest::mouseClick(form.btnAddFluency, Qt::LeftButton);
        return done;
    }

    // Clicks the middle of a header section in the viewport's coordinates.
    // `sectionViewportPosition` accounts for horizontal scrolling; a plain section offset would
    // miss it.
    static void clickHeader(RegistrationForm& form, int column)
    {
        QHeaderView* header = form.tblUserFluency->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    // Formats a text the way the fixture records an information box, so it compares equal with
    // entries from `boxesSince`.
    static QString info(const QString& text) { return WizardTestTree::info(text); }
    static QString warning(const QString& text) { return WizardTestTree::warning(text); }

private slots:
    // The fixture is set up once for the whole run; if setup fails, every test function is
    // skipped.
    void initTestCase() { QVERIFY(f.setUp()); }
    // Qt runs `init` before each test function and before each data row, so every row starts from
    // a reset fixture.
    void init() { QVERIFY(f.reset()); }
    void cleanupTestCase() { f.tearDown(); }

    void startsEmpty()
    {
        auto form = open();
        // The expected title keeps its trailing blank; the comparison is exact.
        QCOMPARE(form->windowTitle(), QStringLiteral("Registration "));
        QCOMPARE(form->cmbCountries->itemText(0), QStringLiteral("Select"));
        QStringList countries;
        // Index 0 is the "Select" placeholder, so the country list is compared from index 1 on, in
        // the order the helper returns.
        for (int i = 1; i < form->cmbCountries->count(); ++i)
            countries << form->cmbCountries->itemText(i);
        QCOMPARE(countries, ZoDbHelper().countryList());
        QVERIFY(!form->btnRemoveFluency->isEnabled());
        QVERIFY(shownMarkers(*form).isEmpty());
        // Seven columns, of which column 6 is hidden and never shown to the user.
        QCOMPARE(form->tblUserFluency->columnCount(), 7);
        QVERIFY(form->tblUserFluency->isColumnHidden(6));
        QCOMPARE(form->tblUserFluency->horizontalHeaderItem(4)->text(), QStringLiteral("State\\Province"));
        // Nothing is registered until a registration succeeds, so the name starts empty.
        QCOMPARE(form->registeredUserName(), QString());
        // The network takes a name in any case of letters as the same account.
        QCOMPARE(form->lEditUsername->toolTip(),
                 QStringLiteral("Usernames are not case sensitive: \"Anna\" and \"anna\" are the same user"));
    }

    // Each row names a line edit by object name and gives its maximum length in characters.
    void fieldLimits_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("limit");
        QTest::newRow("user name") << "lEditUsername" << 16;
        QTest::newRow("password") << "lEditPassword" << 16;
        QTest::newRow("retyped password") << "lEditRetypePassword" << 16;
        QTest::newRow("first name") << "lEditFirstName" << 32;
        QTest::newRow("last name") << "lEditLastName" << 32;
        QTest::newRow("state or province") << "lEditStateProvince" << 32;
        QTest::newRow("e-mail") << "lEditEmail" << 64;
    }

    void fieldLimits()
    {
        QFETCH(QString, field);
        QFETCH(int, limit);
        auto form = open();
        auto* edit = form->findChild<QLineEdit*>(field);
        QVERIFY(edit);
        // Types one character more than the limit, for example 17 `a`s into the user name, and
        // expects the edit to keep exactly 16.
        QTest::keyClicks(edit, QString(limit + 1, QLatin1Char('a')));
        QCOMPARE(edit->text().size(), limit);
    }

    // Each row describes one bad form and names the single information box and the markers it must
    // produce. `country` and `fluency` choose whether a country is picked and whether one row is
    // added first.
    void validation_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("retyped");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("country");
        QTest::addColumn<bool>("fluency");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("markers");

        const QString userLength = QStringLiteral(
            "Please select a username with a minimum of 6 characters and a maximum of 16 characters.");
        const QString userChars = QStringLiteral(
            "Invalid username.  Please use only letters, numbers, \"_\" and \".\".");
        const QString passLength = QStringLiteral(
            "Please select a password with a minimum of 6 characters and a maximum of 16 characters.");
        const QString passChars = QStringLiteral("Invalid password.  Please use only letters, numbers, '_' and '.'.");
        const QString mismatch = QStringLiteral("Your passwords do not match.  Please retype your passwords.");
        const QString badEmail = QStringLiteral("Invalid email address.  Please enter a valid email address.");
        const QString noCountry = QStringLiteral("Please select a country.");
        const QString noFluency = QStringLiteral("You must enter at least one fluency.");
        // Only a retype mismatch shows two markers, on both password fields; every other failure
        // shows one.
        const QStringList user{"lblUsernameError"}, pass{"lblPasswordError"},
            both{"lblPasswordError", "lblRetypePasswordError"}, mail{"lblEmailError"}, land{"lblCountryError"},
            lang{"lblLanguageError"};
        const QString pw = QStringLiteral("pass.word_9");
        const QString ok = QStringLiteral("bob@example.org");

        QTest::newRow("user name of 5") << "abcde" << pw << pw << ok << true << true << userLength << user;
        QTest::newRow("user name with a blank") << "abc def" << pw << pw << ok << true << true << userChars << user;
        // A trailing newline must count as a bad character, not be trimmed away, for both the user
        // name and the e-mail.
        QTest::newRow("user name with a final newline") << "abcdef\n"
                                                        << pw << pw << ok << true << true << userChars << user;
        // Every field is bad here, yet only the user name length message and its one marker are
        // expected, so checks stop at the first failure in field order.
        QTest::newRow("user name and password bad: first only") << "abc"
                                                                << "x"
                                                                << "y"
                                                                << "" << false << false << userLength << user;
        QTest::newRow("user name of 16, password of 5") << "abcdefghij.klm_1"
                                                        << "abcde"
                                                        << "abcde" << ok << true << true << passLength << pass;
        QTest::newRow("password with a blank") << "bob.smith"
                                               << "pass word"
                                               << "pass word" << ok << true << true << passChars << pass;
        // Passwords are compared case-sensitively, unlike user names.
        QTest::newRow("password differs in case")
            << "bob.smith" << pw << "Pass.word_9" << ok << true << true << mismatch << both;
        QTest::newRow("empty e-mail") << "bob.smith" << pw << pw << "" << true << true << badEmail << mail;
        // Endings of one letter and of five letters are both refused, while `.org` in the default
        // and `.info` in the `%` row pass.
        QTest::newRow("one-letter ending")
            << "bob.smith" << pw << pw << "bob@example.o" << true << true << badEmail << mail;
        QTest::newRow("five-letter ending")
            << "bob.smith" << pw << pw << "bob@example.orgxy" << true << true << badEmail << mail;
        QTest::newRow("blank in e-mail") << "bob.smith" << pw << pw << "bob @example.org" << true << true << badEmail
                                         << mail;
        QTest::newRow("e-mail with a final newline") << "bob.smith" << pw << pw << "bob@example.org\n"
                                                     << true << true << badEmail << mail;
        // The `%` and `-` characters must pass the e-mail check, so the failure reported is the
        // missing country.
        QTest::newRow("% and - pass, no country")
            << "bob.smith" << pw << pw << "b%o-b@ex-ample.info" << false << true << noCountry << land;
        QTest::newRow("no fluency") << "bob.smith" << pw << pw << ok << true << false << noFluency << lang;
    }

    void validation()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, retyped);
        QFETCH(QString, email);
        QFETCH(bool, country);
        QFETCH(bool, fluency);
        QFETCH(QString, message);
        QFETCH(QStringList, markers);
        auto form = open();
        // The wizard row is added before the fields are filled, so `fill` does not race with the
        // modal wizard.
        if (fluency)
            QVERIFY(addFluency(*form, QStringLiteral("Dutch")));
        fill(*form, {username, password, retyped, email, country});
        // Markers of an earlier failure go when OK is pressed again.
        form->lblCountryError->show();
        // Records how many boxes exist so far; `boxesSince(mark)` then returns only those raised
        // by this OK click.
        const int mark = int(f.tree().boxes().size());
        QTest::mouseClick(form->btnOk, Qt::LeftButton);
        // Exactly one box is expected, so a second message on the same click fails the test.
        QCOMPARE(f.tree().boxesSince(mark), QStringList{info(message)});
        // Both lists are sorted so that the order of the markers does not matter, only which ones
        // are shown.
        std::sort(markers.begin(), markers.end());
        QStringList shown = shownMarkers(*form);
        std::sort(shown.begin(), shown.end());
        QCOMPARE(shown, markers);
        QVERIFY(form->isVisible());
        // A refused form must never reach the network call.
        QVERIFY(f.tree().netCalls(QStringLiteral("registerAccount")).isEmpty());
    }

    void networkNotReady()
    {
        // Makes the readiness query answer "0" for this test only; `init` resets it for the next
        // one.
        QVERIFY(f.tree().scriptNet({{QStringLiteral("isNetworkReady"), QStringLiteral("0")}}));
        auto form = open();
        const int mark = int(f.tree().boxes().size());
        // The form is empty here, yet the only box is the network warning and no marker is shown,
        // so readiness is checked before any field.
        QTest::mouseClick(form->btnOk, Qt::LeftButton);
        QCOMPARE(f.tree().boxesSince(mark), QStringList{warning("Sorry, network error.")});
        QVERIFY(shownMarkers(*form).isEmpty());
        QVERIFY(form->isVisible());
        QVERIFY(f.tree().netCalls(QStringLiteral("registerAccount")).isEmpty());
    }

    void duplicateLanguages()
    {
        auto form = open();
        // After the first row exists, Remove becomes enabled.
        QVERIFY(addFluency(*form, QStringLiteral("German")));
        QVERIFY(form->btnRemoveFluency->isEnabled());
        const int mark = int(f.tree().boxes().size());
        // The wizard still runs to its end, so `addFluency` reports true even though the form then
        // refuses the row.
        QVERIFY(addFluency(*form, QStringLiteral("German"), QStringLiteral("Native")));
        QCOMPARE(f.tree().boxesSince(mark),
                 QStringList{info("'German, Standard' is already in your list of fluencies.")});
        // The wizard's "German" appears in the table as "German, Standard", and that table text is
        // what the duplicate message quotes.
        QCOMPARE(column0(*form), QStringList{QStringLiteral("German, Standard")});
        // The refused second entry leaves the first row's level at Fluent rather than replacing it
        // with Native.
        QCOMPARE(form->tblUserFluency->item(0, 2)->text(), QStringLiteral("Fluent"));

        // Only the exact same text is a duplicate.
        form->tblUserFluency->item(0, 0)->setText(QStringLiteral("german, standard"));
        // With the first row's text lowered in case, the same wizard choice is accepted again and
        // makes a second row.
        QVERIFY(addFluency(*form, QStringLiteral("German")));
        QCOMPARE(column0(*form).size(), 2);
    }

    // A language with its variety, a level and a country are shown whole in
    // their cells.
    void cellsShownWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("level");
        QTest::newRow("German, Standard") << QStringLiteral("German") << QStringLiteral("Native");
        QTest::newRow("Dutch") << QStringLiteral("Dutch") << QStringLiteral("Fluent");
    }

    // Checks each visible, non-empty cell of the single row for truncation. A cell passes when its
    // column width is at least the text's pixel advance plus twice the focus frame margin plus one
    // pixel on each side. For example, a text of 60 pixels with a margin of 2 needs a width of 66.
    void cellsShownWhole()
    {
        QFETCH(QString, language);
        QFETCH(QString, level);
        auto form = open();
        QVERIFY(addFluency(*form, language, level));
        QTableWidget* table = form->tblUserFluency;
        QCOMPARE(table->rowCount(), 1);
        QStringList cut;
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem* item = table->item(0, column);
            if (table->isColumnHidden(column) || !item || item->text().isEmpty())
                continue;
            const int need = table->fontMetrics().horizontalAdvance(item->text());
            if (table->columnWidth(column) < need + 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1))
                cut << QStringLiteral("%1 in %2").arg(item->text()).arg(table->columnWidth(column));
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String("; "))));
    }

    void cancelledWizardAddsNothing()
    {
        auto form = open();
        // The zero-delay timer fires inside the wizard's modal event loop, which the click below
        // starts, and cancels whatever wizard is then the active modal widget.
        QTimer::singleShot(0, [] {
            if (auto* wizard = qobject_cast<FluencyFormWizard*>(QApplication::activeModalWidget()))
                QTest::mouseClick(wizard->btnCancel, Qt::LeftButton);
        });
        QTest::mouseClick(form->btnAddFluency, Qt::LeftButton);
        QCOMPARE(form->tblUserFluency->rowCount(), 0);
        QVERIFY(!form->btnRemoveFluency->isEnabled());
    }

    void removing_data()
    {
        // `answer` is the index of the button the fixture presses in the question box, 0 for Yes
        // and 1 for No. `boxes` is how many boxes the Remove click must raise.
        QTest::addColumn<int>("currentRow");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<int>("boxes");
        QTest::newRow("yes") << 0 << 0 << QStringList{"Thai"} << 1;
        QTest::newRow("no") << 1 << 1 << QStringList{"Korean", "Thai"} << 1;
        QTest::newRow("no current row") << -1 << 0 << QStringList{"Korean", "Thai"} << 0;
    }

    void removing()
    {
        QFETCH(int, currentRow);
        QFETCH(int, answer);
        QFETCH(QStringList, left);
        QFETCH(int, boxes);
        auto form = open();
        QVERIFY(addFluency(*form, QStringLiteral("Korean")));
        QVERIFY(addFluency(*form, QStringLiteral("Thai")));
        // A click on column 1 selects the row. With -1 no cell is current, and the form must then
        // ask nothing and remove nothing.
        if (currentRow >= 0)
            WizardDriver::clickIndex(form->tblUserFluency, form->tblUserFluency->model()->index(currentRow, 1));
        else
            form->tblUserFluency->setCurrentCell(-1, -1);
        QCOMPARE(form->tblUserFluency->currentRow(), currentRow);
        // The language name is read before removal so that the expected question text can quote
        // it.
        const QString language = currentRow >= 0 ? column0(*form).at(currentRow) : QString();
        // Queues the answer the fixture gives to the next question box instead of waiting for a
        // user.
        f.tree().answerBoxes({answer});
        const int mark = int(f.tree().boxes().size());
        QTest::mouseClick(form->btnRemoveFluency, Qt::LeftButton);
        const QStringList shown = f.tree().boxesSince(mark);
        QCOMPARE(int(shown.size()), boxes);
        if (boxes)
            QCOMPARE(shown.first(), WizardTestTree::box(MessageBoxHelper::Question,
                                                        QStringLiteral("Are you sure you want to remove %1\nas one of "
                                                                       "your fluencies?")
                                                            .arg(language),
                                                        {QStringLiteral("Yes"), QStringLiteral("No")}));
        QCOMPARE(column0(*form), left);
        // Remove stays enabled in every row, because at least one row is always left.
        QVERIFY(form->btnRemoveFluency->isEnabled());
    }

    void removingTheLastDisablesRemove()
    {
        auto form = open();
        QVERIFY(addFluency(*form, QStringLiteral("Malay")));
        WizardDriver::clickIndex(form->tblUserFluency, form->tblUserFluency->model()->index(0, 0));
        // Answers Yes, so the only row goes and Remove is disabled again.
        f.tree().answerBoxes({0});
        QTest::mouseClick(form->btnRemoveFluency, Qt::LeftButton);
        QCOMPARE(form->tblUserFluency->rowCount(), 0);
        QVERIFY(!form->btnRemoveFluency->isEnabled());
    }

    // A real question box: Escape answers No and keeps the row.
    void removingEscapedKeepsTheRow()
    {
        auto form = open();
        QVERIFY(addFluency(*form, QStringLiteral("Malay")));
        WizardDriver::clickIndex(form->tblUserFluency, form->tblUserFluency->model()->index(0, 0));
        {
            // Within this scope, boxes are real and answered with the Escape key. `texts` records
            // what they showed, and `stuck` is expected to be zero.
            RealBoxes boxes(Qt::Key_Escape);
            QTest::mouseClick(form->btnRemoveFluency, Qt::LeftButton);
            QCOMPARE(boxes.texts, QStringList{"Are you sure you want to remove Malay\nas one of your fluencies?"});
            QCOMPARE(boxes.stuck, 0);
        }
        QCOMPARE(column0(*form), QStringList{"Malay"});
    }

    void requestFollowsTheShownOrder()
    {
        auto form = open();
        // The Spanish row gets a country, state and locality on the wizard's last page, while the
        // English row leaves those empty.
        QVERIFY(addFluency(*form, QStringLiteral("Spanish"), QStringLiteral("Native"), [](FluencyFormWizard4* page) {
            page->setCountry(QStringLiteral("Mexico"));
            page->setStateProv(QStringLiteral("Puebla"));
            page->setLocality(QStringLiteral("Cholula"));
        }));
        QVERIFY(addFluency(*form, QStringLiteral("English"), QStringLiteral("Beginner")));
        // Added rows stay in the order they came until a header is clicked.
        QCOMPARE(column0(*form), (QStringList{"Spanish", "English"}));
        // The first click sorts the table ascending and the second descending. The request below
        // must list English first, so it follows the order the third click leaves on screen, not
        // the order the rows were added.
        clickHeader(*form, 0);
        QCOMPARE(column0(*form), (QStringList{"English", "Spanish"}));
        clickHeader(*form, 0);
        QCOMPARE(column0(*form), (QStringList{"Spanish", "English"}));
        clickHeader(*form, 0);

        fill(*form, {});
        // Leading and trailing blanks in the names and province must be gone in the request, for
        // example "  Bob " becomes "Bob".
        form->lEditFirstName->setText(QStringLiteral("  Bob "));
        form->lEditLastName->setText(QStringLiteral("Smith"));
        form->lEditStateProvince->setText(QStringLiteral(" Ontario"));
        QTest::mouseClick(form->btnOk, Qt::LeftButton);

        const auto calls = f.tree().netCalls(QStringLiteral("registerAccount"));
        QCOMPARE(calls.size(), 1);
        // The request has seven account keys plus seven keys for each fluency, numbered from 1 in
        // the shown order. Empty wizard fields still appear as empty strings.
        const Hash expected{{"Username", "bob.smith_1"},
                            {"Password", "pass.word_9"},
                            {"FirstName", "Bob"},
                            {"LastName", "Smith"},
                            {"Email", "bob@example.org"},
                            {"Country", "Canada"},
                            {"StateProv", "Ontario"},
                            {"FLanguage1", "English"},
                            {"FLocaleDesc1", ""},
                            {"FFluencyLevel1", "Beginner"},
                            {"FCountry1", ""},
                            {"FStateProv1", ""},
                            {"FLocality1", ""},
                            {"FNonSpeaking1", "1"},
                            {"FLanguage2", "Spanish"},
                            {"FLocaleDesc2", ""},
                            {"FFluencyLevel2", "Native"},
                            {"FCountry2", "Mexico"},
                            {"FStateProv2", "Puebla"},
                            {"FLocality2", "Cholula"},
                            {"FNonSpeaking2", "0"}};
        QCOMPARE(calls.at(0).hashArg(0), expected);
    }

    void secondRequestIsBuiltAfresh()
    {
        // The scripted value must make the first OK leave the form open and the second accept it.
        // This matches the -1 ("name taken") and 1 ("registered") rows of `registrationResults`.
        QVERIFY(f.tree().scriptNet({{QStringLiteral("registerAccount"), QStringLiteral("-1 | 1")}}));
        auto form = open();
        for (const QString& language : {QStringLiteral("Finnish"), QStringLiteral("Swedish"), QStringLiteral("Polish")})
            QVERIFY(addFluency(*form, language));
        fill(*form, {});
        QTest::mouseClick(form->btnOk, Qt::LeftButton);
        QVERIFY(form->isVisible());

        // Selects the middle row, Swedish, and removes it with Yes between the two attempts.
        WizardDriver::clickIndex(form->tblUserFluency, form->tblUserFluency->model()->index(1, 0));
        f.tree().answerBoxes({0});
        QTest::mouseClick(form->btnRemoveFluency, Qt::LeftButton);
        form->lEditUsername->setText(QStringLiteral("bob.smith_2"));
        QTest::mouseClick(form->btnOk, Qt::LeftButton);

        const auto calls = f.tree().netCalls(QStringLiteral("registerAccount"));
        QCOMPARE(calls.size(), 2);
        // 7 account keys plus 7 for each of the 3 fluencies gives 28 keys in the first request.
        QCOMPARE(calls.at(0).hashArg(0).size(), 7 + 3 * 7);
        const Hash second = calls.at(1).hashArg(0);
        // With 2 fluencies left, 7 + 14 gives 21 keys. The missing `FLanguage3` shows that keys
        // from the first request were not kept, and Polish moves up to number 2.
        QCOMPARE(second.size(), 7 + 2 * 7);
        QCOMPARE(second.value("Username"), QStringLiteral("bob.smith_2"));
        QCOMPARE(second.value("FLanguage1"), QStringLiteral("Finnish"));
        QCOMPARE(second.value("FLanguage2"), QStringLiteral("Polish"));
        QVERIFY(!second.contains("FLanguage3"));
        QCOMPARE(form->result(), int(QDialog::Accepted));
    }

    void registrationResults_data()
    {
        // `result` is the scripted reply to the registration call. `open` says whether the form
        // must stay shown, and `registered` gives the name the form must report afterwards.
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("dialogResult");
        QTest::addColumn<QString>("registered");
        QTest::newRow("registered") << "1" << QStringList() << false << int(QDialog::Accepted) << "carla.b";
        QTest::newRow("name taken") << "-1"
                                    << QStringList{info("Username already taken. Please enter a different username.")}
                                    << true << 0 << "";
        QTest::newRow("too many registrations")
            << "-4"
            << QStringList{warning("Sorry, too many registrations came from this computer.\nPlease try again later.")}
            << true << 0 << "";
        QTest::newRow("not stored by the peer")
            << "-7"
            << QStringList{warning(
                   "Sorry, the Vireda network could not store this registration.\nPlease try again later.")}
            << true << 0 << "";
        // Unlike the other failures, this one closes the form as rejected.
        QTest::newRow("network unavailable")
            << "0" << QStringList{warning("Sorry, the Vireda network is presently unavailable.  Registration failed.")}
            << false << int(QDialog::Rejected) << "";
        QTest::newRow("entries refused") << "-3"
                                         << QStringList{warning("Sorry, the Vireda network refused this registration.\n"
                                                                "Please check your entries and try again.")}
                                         << true << 0 << "";
        // An answer outside the handled ones raises no box and leaves the form open, neither
        // accepted nor rejected.
        QTest::newRow("other answer") << "7" << QStringList() << true << 0 << "";
    }

    void registrationResults()
    {
        QFETCH(QString, result);
        QFETCH(QStringList, boxes);
        QFETCH(bool, open);
        QFETCH(int, dialogResult);
        QFETCH(QString, registered);
        QVERIFY(f.tree().scriptNet({{QStringLiteral("registerAccount"), result}}));
        // Removes any settings left by an earlier row, so the `FirstTime` check below sees only
        // this row's writing.
        QSettings().remove(QStringLiteral("users/carla.b"));
        auto form = this->open();
        // Waits for the window to be active, so the focus checks below see real focus changes.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QVERIFY(addFluency(*form, QStringLiteral("Italian")));
        Entries entries;
        entries.username = QStringLiteral("carla.b");
        fill(*form, entries);
        // Focus starts on the e-mail field, so a move to the user name after a "name taken" answer
        // is visible.
        form->lEditEmail->setFocus();
        const int mark = int(f.tree().boxes().size());
        QTest::mouseClick(form->btnOk, Qt::LeftButton);

        QCOMPARE(f.tree().boxesSince(mark), boxes);
        QCOMPARE(form->isVisible(), open);
        QCOMPARE(form->result(), dialogResult);
        QCOMPARE(form->registeredUserName(), registered);
        QCOMPARE(f.tree().netCalls(QStringLiteral("registerAccount")).size(), 1);
        if (result == QLatin1String("-1"))
            QCOMPARE(form->focusWidget(), form->lEditUsername);
        // Every entry stays for another try.
        if (open)
            QCOMPARE(form->lEditUsername->text(), QStringLiteral("carla.b"));

        QSettings settings;
        // Per-user settings must be written only on success: `FirstTime` set to 1 and both splash
        // flags set to 0.
        const bool written = result == QLatin1String("1");
        QCOMPARE(settings.contains(QStringLiteral("users/carla.b/FirstTime")), written);
        if (written) {
            QCOMPARE(settings.value(QStringLiteral("users/carla.b/FirstTime")), QVariant(1));
            QCOMPARE(settings.value(QStringLiteral("users/carla.b/ExerciseSplash")), QVariant(0));
            QCOMPARE(settings.value(QStringLiteral("users/carla.b/LibrarySplash")), QVariant(0));
        }
    }

    void registerButtonOpensTheDialog_data()
    {
        // `complete` chooses whether the registration runs to success or is cancelled.
        // `networkLost` makes readiness fail just before the cancel, which must close the login
        // dialog too.
        QTest::addColumn<bool>("complete");
        QTest::addColumn<bool>("networkLost");
        QTest::addColumn<QString>("username");
        QTest::addColumn<bool>("loginOpen");
        QTest::newRow("registered") << true << false << "dora.n" << true;
        QTest::newRow("cancelled") << false << false << "kept.name" << true;
        QTest::newRow("cancelled, network gone") << false << true << "kept.name" << false;
    }

    void registerButtonOpensTheDialog()
    {
        QFETCH(bool, complete);
        QFETCH(bool, networkLost);
        QFETCH(QString, username);
        QFETCH(bool, loginOpen);
        // Stored last-user values give the login dialog its starting user name and password, which
        // a cancel must leave in place.
        QSettings().setValue(QStringLiteral("users/lastUser"), QStringLiteral("kept.name"));
        QSettings().setValue(QStringLiteral("users/lastPassword"), QStringLiteral("kept.pass"));
        LoginForm login(f.host());
        login.show();
        QVERIFY(QTest::qWaitForWindowActive(&login));

        bool opened = false;
        // Runs inside the registration dialog's modal loop, which `btnRegister` starts, and drives
        // the dialog from there. If the run cannot go on, it still closes the dialog so that the
        // click below returns.
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<RegistrationForm*>(QApplication::activeModalWidget());
            if (!form)
                return;
            opened = true;
            if (!QTest::qWaitForWindowExposed(form) || !complete) {
                if (networkLost)
                    f.tree().scriptNet({{QStringLiteral("isNetworkReady"), QStringLiteral("0")}});
                QTest::mouseClick(form->btnCancel, Qt::LeftButton);
                return;
            }
            if (!addFluency(*form, QStringLiteral("Japanese"))) {
                form->reject();
                return;
            }
            Entries entries;
            entries.username = QStringLiteral("dora.n");
            fill(*form, entries);
            QTest::mouseClick(form->btnOk, Qt::LeftButton);
            // A form still open after OK is rejected so that the modal loop ends; the checks below
            // then fail on the user name.
            if (form->isVisible())
                form->reject();
        });
        login.lEditUsername->setFocus();
        QTest::mouseClick(login.btnRegister, Qt::LeftButton);

        QVERIFY(opened);
        // The registration dialog must be gone once its loop ends, not left as a child of the
        // login dialog.
        QVERIFY(!login.findChild<RegistrationForm*>());
        QCOMPARE(login.lEditUsername->text(), username);
        QCOMPARE(login.isVisible(), loginOpen);
        // After a registration the login takes over the new name, clears the password and puts
        // focus on the password field; a cancel keeps the stored password.
        if (complete) {
            QCOMPARE(login.lEditPassword->text(), QString());
            QCOMPARE(login.focusWidget(), login.lEditPassword);
        } else {
            QCOMPARE(login.lEditPassword->text(), QStringLiteral("kept.pass"));
        }
        if (!loginOpen)
            QCOMPARE(login.result(), int(QDialog::Rejected));
    }
};

// Builds the test program's `main` with an application object. The `.moc` include is needed
// because the `Q_OBJECT` class is declared in this source file.
QTEST_MAIN(TestRegistration)
#include "tst_registration.moc"
