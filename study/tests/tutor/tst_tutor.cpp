/*
 * Qt Test suite that drives the study tab only through its widgets, named slots and the fixture's
 * records. Each test fills the shared study list and the stored exercises through StudyFixture,
 * opens the form in a TestHost, and then clicks buttons, invokes slots by name and reads back the
 * table rows, the term text, the polling timers and the message boxes the fixture's tree records.
 * initTestCase builds the fixture and signs in "learner" once for the whole run. init then resets
 * the list, the learner's recording and the scripted audio before each test, and cleanup deletes
 * the form, any dialog poll still waiting and the sound, so no state carries over. Modal dialogs
 * and menus block in their own event loops, so they are answered from timers that fire inside
 * those loops.
 */
#include "StudyFixture.h"

#include "MessageBoxHelper.h"
#include "ProgressWatch.h"
#include "QueryTableFixture.h"
#include "ScreenTexts.h"
#include "ScriptedRecording.h"
#include "WorkProgress.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDomDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The learner's take, relative to the fixture's tree: Tutor::RecordingDir joined with
// Tutor::RecordingFile. The tests write, read and delete the file here to check what the tab does
// with it.
const char* const kRecording = "Content/StudentTemp.tmp";
// The authoring tab's take. Tests write it first and later check it is unchanged, to show the
// study tab neither plays it as the learner's take nor writes over it.
const char* const kAuthoringRecording = "Content/AudioTemp.tmp";

// The exact information text expected when a looped model file disappears, double blank included.
// It is compared against the recorded boxes, so the form's wording and this text must change
// together.
QString missingModelText()
{
    return QStringLiteral("Exercise doesn't exist.  Removing it from list.");
}

} // namespace

class TutorTest : public QObject
{
    Q_OBJECT

private:
    // Owns the study resource, the stored exercises, the scripted audio object and the recorded
    // message boxes for the whole run. It is built once in initTestCase and reset last in
    // cleanupTestCase.
    std::unique_ptr<StudyFixture> mFx;
    // The host window handed to each opened form. Tests read its uploadCountUpdates counter and
    // call changeFont on it.
    std::unique_ptr<TestHost> mHost;
    // Set by openForm and reset to null by cleanup. Every helper below dereferences it, so they
    // may only be called between openForm and cleanup.
    IForm* mForm = nullptr;
    // Dialog answers still waiting; they go with their test.
    QList<QPointer<QTimer>> mPolls;

    QWidget* form() const { return mForm->widget(); }
    // Finds a widget or timer of the form by object name, searching all descendants. A missing
    // name gives null, so renaming a widget or poll timer in the form breaks the tests that look
    // it up.
    template <class T>
    T* child(const char* name) const
    {
        return form()->findChild<T*>(QLatin1String(name));
    }
    QAbstractButton* button(const char* name) const { return child<QAbstractButton>(name); }
    QTableView* table() const { return child<QTableView>("tbl"); }
    QString term() const { return child<QTextEdit>("teStudyTerm")->toPlainText(); }
    QString fieldText() const { return child<QTextEdit>("teFieldData")->toPlainText(); }
    // The form's polls are QTimer children with fixed object names. anyPollActive and the QTRY
    // checks wait on them to learn when a playback or recording has ended.
    QTimer* timer(const char* name) const { return child<QTimer>(name); }
    // True while any of the four playback or recording polls runs. The stop delay and deferred
    // play timers are not included, and failedRecordingKeepsTheEarlierTake checks "stopDelay" on
    // its own.
    bool anyPollActive() const
    {
        return timer("modelPlayPoll")->isActive() || timer("studentPlayPoll")->isActive()
               || timer("comparePoll")->isActive() || timer("recordPoll")->isActive();
    }
    // Null when the fixture's audio object does not implement IAudio. cleanup tests for that
    // before calling stop.
    IAudio* audio() const { return qobject_cast<IAudio*>(mFx->audio()); }

    void openForm()
    {
        mForm = mFx->openForm(mHost.get());
        QVERIFY(mForm);
    }

    // Fails with the button's name when it is missing, disabled or hidden. Every click therefore
    // also checks that the learner could press the button. invoke is used instead where a slot
    // must be reached while its button is off.
    void click(const char* name)
    {
        QAbstractButton* b = button(name);
        QVERIFY2(b && b->isEnabled() && b->isVisible(), name);
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Calls the slot by name through the meta-object system, bypassing the button's enabled state.
    // This shows the slot itself refuses to act, as nextExercise does at the last row or while
    // recording.
    void invoke(const char* slot) { QVERIFY(QMetaObject::invokeMethod(form(), slot)); }

    // Column 1 holds the term, as the tests that read index(row, 1) show. Clicking its centre hits
    // the row's visible cell.
    QPoint rowCentre(int row) const { return table()->visualRect(table()->model()->index(row, 1)).center(); }

    // Right-clicks the row and chooses the item of the context menu that opens.
    void chooseFromMenu(int row, const QString& item)
    {
        // A left click first makes the row current, so that the context menu acts on the clicked
        // row.
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, rowCentre(row));
        bool chosen = false;
        // Queued before the right click: the context menu runs its own event loop, and this
        // zero-delay timer fires inside it while the menu is open. When no popup appears, or the
        // item is not in it, chosen stays false and the menu is closed so the test ends instead of
        // hanging.
        QTimer::singleShot(0, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions()) {
                if (action->text() == item) {
                    menu->setActiveAction(action);
                    // Return on the active action triggers it, as a learner's choice would, and
                    // closes the menu so the right click returns.
                    QTest::keyClick(menu, Qt::Key_Return);
                    chosen = true;
                    return;
                }
            }
            menu->close();
        });
        QTest::mouseClick(table()->viewport(), Qt::RightButton, {}, rowCentre(row));
        // Fails with the item's text when the menu never opened or lacked that item.
        QVERIFY2(chosen, qPrintable(item));
    }

    // Runs the next modal dialog but a progress display through fill, which
    // accepts or rejects it; the dialog may come once work before it is done.
    void answerNextDialog(std::function<void(QDialog*)> fill, bool* seen)
    {
        // Parented to the test and kept in mPolls as a QPointer. cleanup can then delete a poll
        // still waiting because its test failed before the dialog came, while a poll already gone
        // reads as null.
        auto* poll = new QTimer(this);
        mPolls << poll;
        connect(poll, &QTimer::timeout, this, [=] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // Progress dialogs can open before the wanted dialog, so they are passed over and
            // polling goes on.
            if (!dialog || qobject_cast<QProgressDialog*>(dialog))
                return;
            // Stopped before fill runs, because fill clicks OK or rejects, and the next tick must
            // not answer the same or a following dialog. deleteLater is used because the timer is
            // still inside its own timeout slot.
            poll->stop();
            poll->deleteLater();
            *seen = true;
            fill(dialog);
        });
        // A 1 ms interval keeps the poll ticking inside the modal dialog's event loop, which is
        // the only loop running while the form waits on it.
        poll->start(1);
    }

    // Ids start at 800000 on every call, so a second call repeats them. In
    // enteringShowsEntriesAddedMeanwhile "un" gets 800000, then "deux" gets 800000 again and
    // "trois" 800001. No stored exercise has these ids, so these entries show no fields and cannot
    // play a model.
    void appendTerms(const QStringList& terms)
    {
        for (int i = 0; i < terms.size(); ++i)
            mFx->appendEntry({{"Id", QString::number(800000 + i)}, {"Term", terms.at(i)}});
    }

private slots:
    void initTestCase()
    {
        mFx = std::make_unique<StudyFixture>();
        QVERIFY(mFx->isValid());
        // The learner every test runs as. A saved lesson's Username is expected to be "learner",
        // and refreshDataResetsForAnotherLearner signs in "learner" again after switching to
        // "other".
        QVERIFY(mFx->signIn(QStringLiteral("learner")));
        mHost = std::make_unique<TestHost>();
    }

    void init()
    {
        // Each test starts with an empty study list and no learner take, so the student play and
        // compare buttons start off unless a test writes a take.
        mFx->study()->clearList();
        QFile::remove(mFx->path(QLatin1String(kRecording)));
        // Scripted audio settings, restored for each test. Playback lasts playMs and a take lasts
        // recordMs. Tests set -1 where the sound must last until stopped, and failRecord,
        // failWrite and firstSampleMs back to their no-failure values.
        mFx->audio()->setProperty("playMs", 300);
        mFx->audio()->setProperty("recordMs", 500);
        mFx->audio()->setProperty("failRecord", false);
        mFx->audio()->setProperty("failWrite", QString());
        mFx->audio()->setProperty("firstSampleMs", 0);
        mFx->clearAudioCalls();
        // Clears the scripted answers to message boxes. A test that expects a question sets its
        // own answers, such as {0} for Yes.
        mFx->tree().answerBoxes({});
    }

    // Runs even after a failed test. The form's widget is deleted so its destructor runs here, and
    // destructorEmptiesStudyList shows the destructor empties the study list. The sound is stopped
    // so a take or loop cannot reach the next test.
    void cleanup()
    {
        for (const QPointer<QTimer>& poll : std::as_const(mPolls))
            delete poll.data();
        mPolls.clear();
        if (mForm)
            delete form();
        mForm = nullptr;
        if (audio())
            audio()->stop();
    }

    void cleanupTestCase()
    {
        // The host goes before the fixture, so it is gone while the fixture that built the forms
        // is still there.
        mHost.reset();
        mFx.reset();
    }

    // ---- list and navigation ----

    void emptyListSaysSo()
    {
        // With no entries the term shows the placeholder text, and navigation, saving and model
        // play are all off.
        openForm();
        QCOMPARE(table()->model()->rowCount(), 0);
        QCOMPARE(term(), QStringLiteral("Studylist currently empty."));
        QVERIFY(!button("btnNext")->isEnabled());
        QVERIFY(!button("btnPrevious")->isEnabled());
        QVERIFY(!button("btnCreateLesson")->isEnabled());
        QVERIFY(!button("btnModelPlay")->isEnabled());
    }

    // Three entries: Previous is off at row 0 and Next is off at row 2. Invoking the slots past
    // either end leaves the row where it is, so the clamp is in the slots and not only in the
    // buttons.
    void navigationStopsAtBothEnds()
    {
        appendTerms({"un", "deux", "trois"});
        openForm();
        QCOMPARE(table()->model()->rowCount(), 3);
        QCOMPARE(table()->currentIndex().row(), 0);
        QCOMPARE(term(), QStringLiteral("un"));
        QVERIFY(!button("btnPrevious")->isEnabled());
        QVERIFY(button("btnNext")->isEnabled());
        QVERIFY(button("btnCreateLesson")->isEnabled());

        click("btnNext");
        click("btnNext");
        QCOMPARE(table()->currentIndex().row(), 2);
        QCOMPARE(term(), QStringLiteral("trois"));
        QVERIFY(!button("btnNext")->isEnabled());
        QVERIFY(button("btnPrevious")->isEnabled());
        invoke("nextExercise");
        QCOMPARE(table()->currentIndex().row(), 2);

        click("btnPrevious");
        click("btnPrevious");
        QCOMPARE(table()->currentIndex().row(), 0);
        QVERIFY(!button("btnPrevious")->isEnabled());
        invoke("previousExercise");
        QCOMPARE(table()->currentIndex().row(), 0);
        QCOMPARE(term(), QStringLiteral("un"));
    }

    // Entries appended while the tab was away appear on customRefresh, which returns 1. Row 0
    // still holds "un", so it stays current.
    void enteringShowsEntriesAddedMeanwhile()
    {
        appendTerms({"un"});
        openForm();
        appendTerms({"deux", "trois"});
        QCOMPARE(mForm->customRefresh(), 1);
        QCOMPARE(table()->model()->rowCount(), 3);
        QCOMPARE(table()->model()->index(2, 1).data().toString(), QStringLiteral("trois"));
        QCOMPARE(table()->currentIndex().row(), 0);
        QCOMPARE(term(), QStringLiteral("un"));
    }

    // The list belongs to the study session: deleting the form leaves the study resource empty.
    void destructorEmptiesStudyList()
    {
        appendTerms({"un", "deux"});
        openForm();
        delete form();
        mForm = nullptr;
        QCOMPARE(mFx->study()->count(), 0);
    }

    // For the same learner, retranslateView and refreshData keep row 1, the text-off choice and
    // the hidden table, so "deux" still shows masked as "XXXX".
    void refreshDataKeepsPlaceForSameLearner()
    {
        appendTerms({"un", "deux", "trois"});
        openForm();
        click("btnNext");
        click("rbTextOff");
        mForm->retranslateView();
        mForm->refreshData();
        QCOMPARE(mFx->study()->count(), 3);
        QCOMPARE(table()->currentIndex().row(), 1);
        QCOMPARE(term(), QStringLiteral("XXXX"));
        QVERIFY(child<QRadioButton>("rbTextOff")->isChecked());
        QVERIFY(table()->isHidden());
    }

    // removeAt(1) takes "deux" away, and "trois" moves up to row 1. The shown entry no longer
    // stands at its row, so the view falls back to row 0 and "un".
    void refreshDataLeavesAnEntryThatMovedAway()
    {
        appendTerms({"un", "deux", "trois"});
        openForm();
        click("btnNext");
        QCOMPARE(term(), QStringLiteral("deux"));
        // Taken off the list behind the tab: "trois" now stands at its row.
        mFx->study()->removeAt(1);
        mForm->refreshData();
        QCOMPARE(table()->model()->rowCount(), 2);
        QCOMPARE(table()->currentIndex().row(), 0);
        QCOMPARE(term(), QStringLiteral("un"));
    }

    // The third entry was appended after the table was built, so the table is stale when the menu
    // is used. The removal must rebuild first and take the entry at the chosen row, 800001,
    // leaving 800002 and 800003 in both the list and the table.
    void removeAfterADownloadTakesTheChosenEntry()
    {
        mFx->appendEntry({{"Id", "800001"}, {"Term", "un"}});
        mFx->appendEntry({{"Id", "800002"}, {"Term", "deux"}});
        openForm();
        // A download finishing while the tab is shown.
        mFx->appendEntry({{"Id", "800003"}, {"Term", "trois"}});
        chooseFromMenu(0, QStringLiteral("Remove From Studylist"));
        QCOMPARE(mFx->study()->ids(), QStringList({"800002", "800003"}));
        QCOMPARE(table()->model()->rowCount(), 2);
        QCOMPARE(table()->model()->index(0, 1).data().toString(), QStringLiteral("deux"));
        QCOMPARE(table()->model()->index(1, 1).data().toString(), QStringLiteral("trois"));
        QCOMPARE(term(), QStringLiteral("deux"));
    }

    // Another learner resets the view to its start state: row 0, text on, table visible. The
    // previous take is deleted, so Student play goes off. Signing back in as "learner" keeps the
    // later tests' user.
    void refreshDataResetsForAnotherLearner()
    {
        appendTerms({"un", "deux"});
        QVERIFY(mFx->writeFile(QLatin1String(kRecording), "take of learner"));
        openForm();
        QVERIFY(button("btnStudentPlay")->isEnabled());
        click("btnNext");
        click("rbTextOff");
        QVERIFY(mFx->signIn(QStringLiteral("other")));
        mForm->refreshData();
        QVERIFY(mFx->signIn(QStringLiteral("learner")));
        QCOMPARE(table()->currentIndex().row(), 0);
        QVERIFY(child<QRadioButton>("rbTextOn")->isChecked());
        QCOMPARE(term(), QStringLiteral("un"));
        QVERIFY(table()->isVisible());
        // The other learner does not hear this one's take.
        QVERIFY(!QFile::exists(mFx->path(QLatin1String(kRecording))));
        QVERIFY(!button("btnStudentPlay")->isEnabled());
    }

    // One row per language and font size, as ScreenTexts provides.
    void fitsATabAtLargeText_data() { ScreenTexts::addLanguageAndFontRows(); }

    // In English and German at the smallest and largest font the form needs
    // no more width than a maximised window gives its tab at large text, also
    // while it records: the list shrinks and scrolls, not the form.
    void fitsATabAtLargeText()
    {
        QFETCH(bool, german);
        QFETCH(int, pointSize);
        mFx->appendStored(mFx->addExercise(QStringLiteral("chat")));
        // Kept until the test ends, so the chosen font size and German texts apply while the form
        // is measured.
        ScreenTexts::PointSize size(pointSize);
        std::unique_ptr<ScreenTexts::German> de;
        if (german)
            de = std::make_unique<ScreenTexts::German>();
        openForm();
        mHost->changeFont(pointSize);
        mForm->retranslateView();
        // widerThanLargeTextTab returns an empty string when everything fits, and otherwise a
        // description of what is too wide, which becomes the failure message.
        QVERIFY2(ScreenTexts::widerThanLargeTextTab(form()).isEmpty(),
                 qPrintable(ScreenTexts::widerThanLargeTextTab(form())));
        // Measured again while recording, because the "Recording..." label is then visible. The
        // take is stopped at the end so it does not run on into cleanup.
        click("btnStudentRecord");
        QVERIFY(child<QLabel>("lblRecording")->isVisible());
        QVERIFY2(ScreenTexts::widerThanLargeTextTab(form()).isEmpty(),
                 qPrintable(ScreenTexts::widerThanLargeTextTab(form())));
        click("btnStudentStop");
    }

    // At a host font of 12 the term is 22 points and bold, the fields 16 and the second metadata
    // label 12. At 8 the term is 18, so the term stays ten points above the host font.
    void fontChangeReachesTheTexts()
    {
        appendTerms({"un", "deux"});
        mFx->appendEntry({{"Id", "800009"}, {"Term", "trois"}, {"FromLesson", "Lesson"}});
        openForm();
        mHost->changeFont(12);
        const auto* termEdit = child<QTextEdit>("teStudyTerm");
        QCOMPARE(termEdit->font().pointSize(), 22);
        QVERIFY(termEdit->font().bold());
        QCOMPARE(child<QTextEdit>("teFieldData")->font().pointSize(), 16);
        QVERIFY(child<QLabel>("lblMetadata1")->font().bold());
        QCOMPARE(child<QLabel>("lblMetadata2")->font().pointSize(), 12);
        // Every row takes the header's height.
        const int height = table()->rowHeight(0);
        QCOMPARE(table()->rowHeight(2), height);
        mHost->changeFont(8);
        QCOMPARE(termEdit->font().pointSize(), 18);
        QVERIFY(table()->rowHeight(2) <= height);
    }

    // ---- display ----

    void maskedTerm_data()
    {
        // Each character but the blank becomes "X": "a bcd efg" gives "X XXX XXX". A tab counts as
        // a character, and blanks keep their places, leading and doubled ones included.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        QTest::newRow("three words") << "a bcd efg"
                                     << "X XXX XXX";
        QTest::newRow("tab is masked") << "ab\tcd"
                                       << "XXXXX";
        QTest::newRow("leading and trailing blanks") << "  ab "
                                                     << "  XX ";
        QTest::newRow("double blank") << "a  b"
                                      << "X  X";
        QTest::newRow("accents") << QStringLiteral("été") << "XXX";
        // Characters outside the basic plane take two UTF-16 units each but give one "X" each:
        // "\U0001F600 \U00020000b" becomes "X XX", so masking counts code points.
        QTest::newRow("outside the basic plane") << QStringLiteral("\U0001F600 \U00020000b") << "X XX";
        QTest::newRow("markup") << "<b>x</b>"
                                << "XXXXXXXX";
    }

    // Text off hides the table and the fields and masks the term. Show Text reveals only the
    // current entry: after Next, "suivant" shows masked as "XXXXXXX" again. Text on hides Show
    // Text altogether.
    void maskedTerm()
    {
        QFETCH(QString, text);
        QFETCH(QString, masked);
        appendTerms({text, "suivant"});
        openForm();
        QCOMPARE(term(), text);
        click("rbTextOff");
        QCOMPARE(term(), masked);
        QVERIFY(table()->isHidden());
        QVERIFY(child<QTextEdit>("teFieldData")->isHidden());
        QVERIFY(button("btnShowText")->isEnabled());

        click("btnShowText");
        QCOMPARE(term(), text);
        QVERIFY(!button("btnShowText")->isEnabled());

        // The next entry is masked again and can be shown again.
        click("btnNext");
        QCOMPARE(term(), QStringLiteral("XXXXXXX"));
        QVERIFY(button("btnShowText")->isEnabled());

        click("rbTextOn");
        QCOMPARE(term(), QStringLiteral("suivant"));
        QVERIFY(table()->isVisible());
        QVERIFY(button("btnShowText")->isHidden());
    }

    // The first metadata line is the language and the voice, followed by the country and the
    // locality when present, joined by ", ". The lesson never enters it and shows only in the
    // second label.
    void metadata_data()
    {
        QTest::addColumn<QString>("voice");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("locality");
        QTest::addColumn<QString>("lesson");
        QTest::addColumn<QString>("line");
        QTest::newRow("language and voice") << "Ana"
                                            << ""
                                            << ""
                                            << ""
                                            << "L, Ana";
        QTest::newRow("locality without country") << "Ana"
                                                  << ""
                                                  << "Lyon"
                                                  << ""
                                                  << "L, Ana, Lyon";
        QTest::newRow("country and locality") << "Ana"
                                              << "France"
                                              << "Lyon"
                                              << ""
                                              << "L, Ana, France, Lyon";
        QTest::newRow("country only") << "Ana"
                                      << "France"
                                      << ""
                                      << ""
                                      << "L, Ana, France";
        QTest::newRow("from a lesson") << "Ana"
                                       << ""
                                       << ""
                                       << "Greetings"
                                       << "L, Ana";
        QTest::newRow("markup stays text") << "<b>Ana</b>"
                                           << ""
                                           << "<i>x</i>"
                                           << "<u>Les</u>"
                                           << "L, <b>Ana</b>, <i>x</i>";
    }

    // Both labels use plain text format, so markup in the fields shows as written. The lesson
    // label is visible only when the entry came from a lesson, and then reads "From Lesson: "
    // followed by the lesson.
    void metadata()
    {
        QFETCH(QString, voice);
        QFETCH(QString, country);
        QFETCH(QString, locality);
        QFETCH(QString, lesson);
        QFETCH(QString, line);
        mFx->appendEntry(
            {{"Language", "L"}, {"Voice", voice}, {"Country", country}, {"Locality", locality}, {"FromLesson", lesson}});
        openForm();
        auto* details = child<QLabel>("lblMetadata1");
        auto* fromLesson = child<QLabel>("lblMetadata2");
        QCOMPARE(details->text(), line);
        QCOMPARE(details->textFormat(), Qt::PlainText);
        QCOMPARE(fromLesson->textFormat(), Qt::PlainText);
        QCOMPARE(fromLesson->isVisible(), !lesson.isEmpty());
        if (!lesson.isEmpty())
            QCOMPARE(fromLesson->text(), QStringLiteral("From Lesson: ") + lesson);
    }

    // Language and country are shown in the interface language, whichever
    // language the entry was added in.
    void detailsInTheInterfaceLanguage_data()
    {
        QTest::addColumn<bool>("german");
        QTest::addColumn<QString>("line");
        QTest::newRow("English") << false << "French, Ana, France, Lyon";
        QTest::newRow("German") << true << "Französisch, Ana, Frankreich, Lyon";
    }

    void detailsInTheInterfaceLanguage()
    {
        QFETCH(bool, german);
        QFETCH(QString, line);
        mFx->appendEntry({{"Language", "French"}, {"Voice", "Ana"}, {"Country", "France"}, {"Locality", "Lyon"}});
        // The translators stay alive in this vector while installed. They are removed right after
        // reading the label, before the comparison, so a failure cannot leave German texts for
        // later tests.
        std::vector<std::unique_ptr<QTranslator>> translators;
        const QStringList files = german ? QStringList{"Language-Deutsch", "Country-Deutsch"} : QStringList{};
        for (const QString& file : files) {
            translators.push_back(std::make_unique<QTranslator>());
            QVERIFY(translators.back()->load(file, QStringLiteral("Translations/Deutsch")));
            QCoreApplication::installTranslator(translators.back().get());
        }
        openForm();
        const QString shown = child<QLabel>("lblMetadata1")->text();
        for (auto& translator : translators)
            QCoreApplication::removeTranslator(translator.get());
        QCOMPARE(shown, line);
    }

    // Delete From Library while another connection writes a lesson that
    // holds the exercise: the deletion waits for that write without holding
    // up the window (the window's own timer ends it), then keeps the exercise.
    void deletionRacingALessonWriteIsRefused()
    {
        // A second connection holds SQLite's write lock with BEGIN IMMEDIATE while it stores a
        // lesson linking the held exercise. It commits from a timer 100 ms later that fires while
        // deleteExercise waits, and the deletion must then find the link and refuse.
        const QString held = mFx->addExercise(QStringLiteral("nu"));
        mFx->appendStored(held);
        openForm();
        table()->setCurrentIndex(table()->model()->index(0, 1));
        const int mark = mFx->tree().boxes().size();
        // Answers the delete question with its first button, "Yes", so the refusal comes from the
        // lesson link and not from the learner.
        mFx->tree().answerBoxes({0});
        bool committed = false;
        {
            QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
            writer.setDatabaseName(mFx->path(QStringLiteral("vireda.db")));
            QVERIFY(writer.open());
            QSqlQuery query(writer);
            QVERIFY(query.exec(QStringLiteral("BEGIN IMMEDIATE")));
            QVERIFY(query.exec(QStringLiteral("INSERT INTO m (lmid, pmid, mtmtid, sbuid, sbun, dc) "
                                              "VALUES (NULL, '0', 1, 'u-1', 'learner', strftime('%s','now'))")));
            const QString lesson = query.lastInsertId().toString();
            QVERIFY(query.exec(
                QStringLiteral("INSERT INTO tm (mlmid, tmttmtid, mt, md, lclid) VALUES (%1, 3, 'Racing', '', 'fra')")
                    .arg(lesson)));
            QVERIFY(query.exec(QStringLiteral("INSERT INTO crlt (mprmid, mchmid, crtcrtid, sn) VALUES (%1, %2, 3, 1)")
                                   .arg(lesson, held)));
            QTimer commit;
            commit.setSingleShot(true);
            connect(&commit, &QTimer::timeout, this,
                    [&] { committed = QSqlQuery(writer).exec(QStringLiteral("COMMIT")); });
            commit.start(100);
            // Returns only after the deletion has finished. By then the commit must have run
            // inside its wait, which committed confirms.
            invoke("deleteExercise");
            writer.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
        QVERIFY(committed);
        // Exactly two boxes: the question, then the information that the exercise is in a lesson.
        // The exercise stays stored and on the list.
        QCOMPARE(mFx->tree().boxesSince(mark),
                 (QStringList{WizardTestTree::box(MessageBoxHelper::Question,
                                                  QStringLiteral("Do you want to permanently delete the Exercise 'nu'?"),
                                                  {"Yes", "Cancel"}),
                              WizardTestTree::info(QStringLiteral(
                                  "Exercise is found in one or more Lessons and could not be deleted."))}));
        std::unique_ptr<ZoExercise> stored(mFx->store()->getExercise(QStringLiteral("Exercise"), held));
        QVERIFY(stored);
        QCOMPARE(mFx->study()->ids(), QStringList{held});
    }

    // Markup in the term, notes, translations and contexts shows as literal text. Notes come first
    // and then one "Translation(s)" heading, each value followed by its language in brackets, and
    // a context on its own line after its translation.
    void fieldsShowMarkupLiterally()
    {
        const QString id = mFx->addExercise(QStringLiteral("<b>bonjour</b>"),
                                            {{"<i>hello</i>", ""}, {"hi & bye", "<u>greeting</u>"}},
                                            QStringLiteral("<p>a note</p>"));
        QVERIFY(!id.isEmpty());
        mFx->appendStored(id);
        openForm();
        QCOMPARE(term(), QStringLiteral("<b>bonjour</b>"));
        const QString other = mFx->otherLanguage();
        const QString text = fieldText();
        QCOMPARE(text.count(QStringLiteral("Translation(s)")), 1);
        // Other kinds come first, under their own name.
        QVERIFY2(text.startsWith(
                     QStringLiteral("Notes\n\n<p>a note</p> (%1)\n\nTranslation(s)\n\n").arg(mFx->language())),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("<i>hello</i> (%1)").arg(other)), qPrintable(text));
        // The line with a context names it on a line of its own.
        QVERIFY2(text.contains(QStringLiteral("Translation: hi & bye (%1)\nContext: <u>greeting</u> (%1)").arg(other)),
                 qPrintable(text));
    }

    // An entry with no stored exercise shows its term but no fields and no model to play.
    void entryWithoutStoredExerciseShowsNoFields()
    {
        appendTerms({"orphan"});
        openForm();
        QCOMPARE(term(), QStringLiteral("orphan"));
        QVERIFY(fieldText().isEmpty());
        QVERIFY(!button("btnModelPlay")->isEnabled());
    }

    // ---- the drill ----

    void learnerButtonsFollowRecording_data()
    {
        QTest::addColumn<bool>("recorded");
        QTest::newRow("no recording") << false;
        QTest::newRow("recording") << true;
    }

    // Only the learner's take enables Student play and Compare. The authoring take written before
    // does not count. Recording is on in both rows, and both Stop buttons are off.
    void learnerButtonsFollowRecording()
    {
        QFETCH(bool, recorded);
        // Only the authoring tab's recording: not the learner's.
        QVERIFY(mFx->writeFile(QLatin1String(kAuthoringRecording), "authoring take"));
        if (recorded)
            QVERIFY(mFx->writeFile(QLatin1String(kRecording), "learner take"));
        const QString id = mFx->addExercise(QStringLiteral("chat"));
        mFx->appendStored(id);
        openForm();
        QVERIFY(button("btnModelPlay")->isEnabled());
        QCOMPARE(button("btnStudentPlay")->isEnabled(), recorded);
        QCOMPARE(button("btnPlayCompare")->isEnabled(), recorded);
        QVERIFY(button("btnStudentRecord")->isEnabled());
        QVERIFY(!button("btnModelStop")->isEnabled());
        QVERIFY(!button("btnStudentStop")->isEnabled());
    }

    // While the model plays only Model Stop is on. When the poll ends, the other buttons come back
    // on and the model has played once, since the loop is off.
    void modelPlayButtonStates()
    {
        const QString id = mFx->addExercise(QStringLiteral("chien"));
        mFx->appendStored(id);
        QVERIFY(mFx->writeFile(QLatin1String(kRecording), "learner take"));
        openForm();
        click("btnModelPlay");
        QVERIFY(audio()->isPlaying());
        QCOMPARE(mFx->audioCallCount(QStringLiteral("play Content/chien.wav")), 1);
        QVERIFY(button("btnModelStop")->isEnabled());
        for (const char* name :
             {"btnModelPlay", "btnStudentRecord", "btnStudentStop", "btnStudentPlay", "btnPlayCompare"})
            QVERIFY2(!button(name)->isEnabled(), name);

        QTRY_VERIFY(!timer("modelPlayPoll")->isActive());
        QVERIFY(!button("btnModelStop")->isEnabled());
        for (const char* name : {"btnModelPlay", "btnStudentRecord", "btnStudentPlay", "btnPlayCompare"})
            QVERIFY2(button(name)->isEnabled(), name);
        QCOMPARE(mFx->audioCallCount(QStringLiteral("play Content/chien.wav")), 1);
    }

    void doubleClickPlaysModel()
    {
        const QString id = mFx->addExercise(QStringLiteral("pomme"));
        mFx->appendStored(id);
        openForm();
        QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, rowCentre(0));
        QCOMPARE(mFx->audioCallCount(QStringLiteral("play Content/pomme.wav")), 1);
        QVERIFY(button("btnModelStop")->isEnabled());
    }

    // With a 60 ms playback and the loop on, the model plays at least three times. Stop unchecks
    // the loop, and once every poll has ended the play count is unchanged, so no repeat starts
    // after Stop.
    void loopRepeatsModelUntilStopped()
    {
        mFx->audio()->setProperty("playMs", 60);
        const QString id = mFx->addExercise(QStringLiteral("loup"));
        mFx->appendStored(id);
        openForm();
        click("btnLoopSound");
        click("btnModelPlay");
        QTRY_VERIFY(mFx->audioCallCount(QStringLiteral("play Content/loup.wav")) >= 3);
        QTRY_VERIFY(audio()->isPlaying() && button("btnModelStop")->isEnabled());
        click("btnModelStop");
        QVERIFY(!button("btnLoopSound")->isChecked());
        QVERIFY(!audio()->isPlaying());
        const int plays = mFx->audioCallCount(QStringLiteral("play Content/loup.wav"));
        QTRY_VERIFY(!anyPollActive());
        QCOMPARE(mFx->audioCallCount(QStringLiteral("play Content/loup.wav")), plays);
        QVERIFY(button("btnModelPlay")->isEnabled());
    }

    // recordMs -1 keeps the take running until Stop. The recordInto call must match this exact
    // string. While recording, the table and navigation are off and invoking nextExercise leaves
    // row 0.
    void recordStopAndPlayBack()
    {
        mFx->audio()->setProperty("recordMs", -1);
        const QByteArray pending("authoring take, not yet saved");
        QVERIFY(mFx->writeFile(QLatin1String(kAuthoringRecording), pending));
        const QString first = mFx->addExercise(QStringLiteral("maison"));
        const QString second = mFx->addExercise(QStringLiteral("jardin"));
        mFx->appendStored(first);
        mFx->appendStored(second);
        openForm();
        const int leastWidth = form()->minimumSizeHint().width();

        click("btnStudentRecord");
        QVERIFY(audio()->isRecording());
        QCOMPARE(mFx->audioCallCount(QStringLiteral("recordInto StudentTemp.tmp 1 16000 30")), 1);
        QVERIFY(child<QLabel>("lblRecording")->isVisible());
        // The shown "Recording..." takes room kept for it: the form asks no more.
        QCOMPARE(form()->minimumSizeHint().width(), leastWidth);
        QVERIFY(!table()->isEnabled());
        QVERIFY(!button("btnNext")->isEnabled());
        QVERIFY(button("btnStudentStop")->isEnabled());
        for (const char* name : {"btnModelPlay", "btnModelStop", "btnStudentPlay", "btnPlayCompare"})
            QVERIFY2(!button(name)->isEnabled(), name);
        invoke("nextExercise");
        QCOMPARE(table()->currentIndex().row(), 0);

        // Stop lets the take run on briefly, then ends it.
        click("btnStudentStop");
        QVERIFY(audio()->isRecording());
        QTRY_VERIFY(!audio()->isRecording());
        QTRY_VERIFY(!timer("recordPoll")->isActive());
        QVERIFY(child<QLabel>("lblRecording")->isHidden());
        QVERIFY(table()->isEnabled());
        QVERIFY(button("btnNext")->isEnabled());
        QVERIFY(button("btnStudentRecord")->isEnabled());
        QVERIFY(!button("btnStudentStop")->isEnabled());
        QVERIFY(button("btnStudentPlay")->isEnabled());
        QVERIFY(button("btnPlayCompare")->isEnabled());
        QVERIFY(button("btnModelPlay")->isEnabled());

        QVERIFY(QFileInfo(mFx->path(QLatin1String(kRecording))).size() > 0);
        QCOMPARE(mFx->readFile(QLatin1String(kAuthoringRecording)), pending);

        // While the learner's take plays, only Student Stop is on. When its poll ends, play and
        // record come back on, and the authoring take is still untouched.
        click("btnStudentPlay");
        QCOMPARE(mFx->audioCallCount(QStringLiteral("play Content/StudentTemp.tmp")), 1);
        QVERIFY(button("btnStudentStop")->isEnabled());
        for (const char* name : {"btnStudentPlay", "btnStudentRecord", "btnModelPlay", "btnPlayCompare"})
            QVERIFY2(!button(name)->isEnabled(), name);
        QTRY_VERIFY(!timer("studentPlayPoll")->isActive());
        QVERIFY(button("btnStudentPlay")->isEnabled());
        QVERIFY(!button("btnStudentStop")->isEnabled());
        QVERIFY(button("btnStudentRecord")->isEnabled());
        QCOMPARE(mFx->readFile(QLatin1String(kAuthoringRecording)), pending);
    }

    // A recording that leaves nothing new: no microphone was found, the take
    // was too short to hold a sample, or its file could not be written (a
    // full disk). The learner is told at once and why; the earlier take, if
    // any, stays and can be played, and without one no playback is offered.
    void failedRecordingKeepsTheEarlierTake_data()
    {
        // The cause is stored as an int and cast back to ScriptedRecording::Failure in the test.
        // stopped tells whether the learner presses Stop, and earlier whether a previous take
        // exists.
        QTest::addColumn<int>("cause"); // ScriptedRecording::Failure
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<bool>("earlier");
        const int full = ScriptedRecording::DiskFull;
        const int noMicrophone = ScriptedRecording::NoMicrophone;
        const int tooShort = ScriptedRecording::TooShort;
        QTest::newRow("no microphone") << noMicrophone << false << false;
        QTest::newRow("no microphone, an earlier take") << noMicrophone << false << true;
        QTest::newRow("too short") << tooShort << true << false;
        QTest::newRow("too short, an earlier take") << tooShort << true << true;
        QTest::newRow("disk full, ends by itself") << full << false << false;
        QTest::newRow("disk full, stopped") << full << true << false;
        QTest::newRow("disk full, an earlier take") << full << true << true;
    }

    void failedRecordingKeepsTheEarlierTake()
    {
        QFETCH(int, cause);
        QFETCH(bool, stopped);
        QFETCH(bool, earlier);
        const QString told = ScriptedRecording::told(ScriptedRecording::Failure(cause));
        ScriptedRecording::fail(mFx->audio(), ScriptedRecording::Failure(cause));
        // -1 keeps the take running until the learner stops it, while 200 lets it end by itself
        // after 200 ms.
        mFx->audio()->setProperty("recordMs", stopped ? -1 : 200);
        if (earlier)
            QVERIFY(mFx->writeFile(QLatin1String(kRecording), "take of learner"));
        appendTerms({"rien"});
        openForm();
        QCOMPARE(button("btnStudentPlay")->isEnabled(), earlier);
        const int boxesBefore = int(mFx->tree().boxes().size());
        click("btnStudentRecord");
        QCOMPARE(mFx->audioCallCount(QStringLiteral("recordInto StudentTemp.tmp 1 16000 30")), 1);
        // A missing microphone is told as soon as recording is asked for, so Student Stop never
        // comes on.
        if (cause == ScriptedRecording::NoMicrophone) {
            // Told at once: Stop never lights.
            QVERIFY(!button("btnStudentStop")->isEnabled());
            QCOMPARE(mFx->tree().boxes().mid(boxesBefore), QStringList{WizardTestTree::warning(told)});
        }
        if (stopped)
            click("btnStudentStop");
        QTRY_VERIFY(!timer("recordPoll")->isActive());
        QVERIFY(!timer("stopDelay")->isActive());
        // Waits out any late second message. Exactly one warning must have been shown, whether the
        // failure came at the start, at Stop or at the end of the take.
        QTest::qWait(300);
        QCOMPARE(mFx->tree().boxes().mid(boxesBefore), QStringList{WizardTestTree::warning(told)});
        // The earlier take, when there was one, keeps its bytes and stays playable, and without
        // one no file is left behind.
        QCOMPARE(QFile::exists(mFx->path(QLatin1String(kRecording))), earlier);
        if (earlier)
            QCOMPARE(mFx->readFile(QLatin1String(kRecording)), QByteArray("take of learner"));
        QVERIFY(table()->isEnabled());
        QVERIFY(child<QLabel>("lblRecording")->isHidden());
        QCOMPARE(button("btnStudentPlay")->isEnabled(), earlier);
        QCOMPARE(button("btnPlayCompare")->isEnabled(), earlier);
        QVERIFY(button("btnStudentRecord")->isEnabled());
        QVERIFY(!button("btnStudentStop")->isEnabled());
    }

    // Compare plays the model first and then the learner's take, once each with the loop off, and
    // leaves the buttons on afterwards.
    void compareTheModelThenTheLearner()
    {
        mFx->audio()->setProperty("playMs", 80);
        const QString id = mFx->addExercise(QStringLiteral("lune"));
        mFx->appendStored(id);
        QVERIFY(mFx->writeFile(QLatin1String(kRecording), "learner take"));
        openForm();
        click("btnPlayCompare");
        QTRY_VERIFY(!timer("comparePoll")->isActive());
        QTRY_VERIFY(!anyPollActive());
        const QStringList plays = mFx->audioCalls().filter(QStringLiteral("play "));
        QCOMPARE(plays, QStringList(
                            {QStringLiteral("play Content/lune.wav"), QStringLiteral("play Content/StudentTemp.tmp")}));
        QVERIFY(button("btnPlayCompare")->isEnabled());
        QVERIFY(button("btnModelPlay")->isEnabled());
    }

    // With the loop on, the plays alternate model, learner, model, learner. Either Stop ends it,
    // depending on which part plays when clicked. Stop unchecks the loop and stops the compare
    // poll at once.
    void compareLoopsUntilStopped()
    {
        mFx->audio()->setProperty("playMs", 60);
        const QString id = mFx->addExercise(QStringLiteral("soleil"));
        mFx->appendStored(id);
        QVERIFY(mFx->writeFile(QLatin1String(kRecording), "learner take"));
        openForm();
        click("btnLoopSound");
        click("btnPlayCompare");
        QTRY_VERIFY(mFx->audioCallCount(QStringLiteral("play Content/StudentTemp.tmp")) >= 2);
        const QStringList plays = mFx->audioCalls().filter(QStringLiteral("play "));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(plays.at(i), i % 2 ? QStringLiteral("play Content/StudentTemp.tmp")
                                        : QStringLiteral("play Content/soleil.wav"));
        QTRY_VERIFY(audio()->isPlaying()
                    && (button("btnModelStop")->isEnabled() || button("btnStudentStop")->isEnabled()));
        click(button("btnModelStop")->isEnabled() ? "btnModelStop" : "btnStudentStop");
        QVERIFY(!button("btnLoopSound")->isChecked());
        QVERIFY(!timer("comparePoll")->isActive());
        QTRY_VERIFY(!anyPollActive());
        QVERIFY(!audio()->isPlaying());
    }

    // The list holds "perdu", "garde", "perdu". Its model file is deleted while the loop plays it.
    // Only one information box may appear however often the loop tries, and both "perdu" entries
    // leave the list, so "garde" becomes row 0.
    void missingModelWithLoopShowsOneMessage()
    {
        mFx->audio()->setProperty("playMs", 40);
        const QString gone = mFx->addExercise(QStringLiteral("perdu"));
        const QString kept = mFx->addExercise(QStringLiteral("garde"));
        mFx->appendStored(gone);
        mFx->appendStored(kept);
        mFx->appendStored(gone);
        openForm();
        const int mark = mFx->tree().boxes().size();
        click("btnLoopSound");
        click("btnModelPlay");
        QTRY_VERIFY(mFx->audioCallCount(QStringLiteral("play Content/perdu.wav")) >= 2);
        QVERIFY(QFile::remove(mFx->path(QStringLiteral("Content/perdu.wav"))));
        QTRY_VERIFY(!mFx->tree().boxesSince(mark).isEmpty());
        QTRY_VERIFY(!anyPollActive());
        QCOMPARE(mFx->tree().boxesSince(mark), QStringList{WizardTestTree::info(missingModelText())});
        QVERIFY(!button("btnLoopSound")->isChecked());
        // Every entry of that exercise left the list.
        QCOMPARE(mFx->study()->ids(), QStringList{kept});
        QCOMPARE(table()->model()->rowCount(), 1);
        QCOMPARE(table()->currentIndex().row(), 0);
        QCOMPARE(term(), QStringLiteral("garde"));
        QVERIFY(button("btnModelPlay")->isEnabled());
    }

    // customLeave returns 1 and stops both the playback, which would not end by itself, and the
    // loop, so the model played only once.
    void leavingTheTabStopsTheLoop()
    {
        mFx->audio()->setProperty("playMs", -1);
        const QString id = mFx->addExercise(QStringLiteral("fleuve"));
        mFx->appendStored(id);
        openForm();
        click("btnLoopSound");
        click("btnModelPlay");
        QCOMPARE(mForm->customLeave(), 1);
        QVERIFY(!audio()->isPlaying());
        QVERIFY(!button("btnLoopSound")->isChecked());
        QTRY_VERIFY(!anyPollActive());
        QCOMPARE(mFx->audioCallCount(QStringLiteral("play Content/fleuve.wav")), 1);
    }

    // ---- list editing ----

    void removeFromStudylistTakesOneEntry()
    {
        const QString a = mFx->addExercise(QStringLiteral("arbre"));
        const QString b = mFx->addExercise(QStringLiteral("bois"));
        mFx->appendStored(a);
        mFx->appendStored(b);
        mFx->appendStored(a);
        openForm();
        chooseFromMenu(2, QStringLiteral("Remove From Studylist"));
        QCOMPARE(mFx->study()->ids(), QStringList({a, b}));
        QCOMPARE(table()->model()->rowCount(), 2);
        QCOMPARE(table()->currentIndex().row(), 1);
        QCOMPARE(term(), QStringLiteral("bois"));

        chooseFromMenu(0, QStringLiteral("Remove From Studylist"));
        QCOMPARE(mFx->study()->ids(), QStringList{b});
        QCOMPARE(table()->currentIndex().row(), 0);
        QCOMPARE(term(), QStringLiteral("bois"));

        chooseFromMenu(0, QStringLiteral("Remove From Studylist"));
        QCOMPARE(mFx->study()->count(), 0);
        QCOMPARE(term(), QStringLiteral("Studylist currently empty."));
        QVERIFY(!button("btnCreateLesson")->isEnabled());
        QVERIFY(!button("btnModelPlay")->isEnabled());
    }

    // The lesson keeps the list's order and its repeat: a, b, a as EId1 to EId3. The "absent"
    // entry has no stored exercise and is left out, so there is no EId4. Saving also updates the
    // host's upload count once and leaves the four entries on the list.
    void saveAsLessonKeepsOrderAndRepeats()
    {
        const QString a = mFx->addExercise(QStringLiteral("alpha"));
        const QString b = mFx->addExercise(QStringLiteral("beta"));
        mFx->appendStored(a);
        mFx->appendStored(b);
        mFx->appendStored(a);
        // An entry whose exercise is not stored is left out.
        appendTerms({"absent"});
        openForm();
        const int lessonsBefore = mFx->lessons().size();
        const int mark = mFx->tree().boxes().size();
        const int counted = mHost->uploadCountUpdates;
        bool seen = false;
        // Answered from inside the modal loop, since click only returns after the lesson dialog
        // closes.
        answerNextDialog(
            [](QDialog* dialog) {
                dialog->findChild<QLineEdit*>(QStringLiteral("lEditTitle"))->setText(QStringLiteral("Drill"));
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
            },
            &seen);
        click("btnCreateLesson");
        QVERIFY(seen);
        QCOMPARE(mFx->tree().boxesSince(mark), QStringList{WizardTestTree::info(QStringLiteral("Lesson Saved."))});
        const auto lessons = mFx->lessons();
        QCOMPARE(lessons.size(), lessonsBefore + 1);
        QHash<QString, QString> saved;
        for (const auto& lesson : lessons) {
            if (lesson.value(QStringLiteral("Title")) == QLatin1String("Drill"))
                saved = lesson;
        }
        QCOMPARE(saved.value(QStringLiteral("EId1")), a);
        QCOMPARE(saved.value(QStringLiteral("EId2")), b);
        QCOMPARE(saved.value(QStringLiteral("EId3")), a);
        QVERIFY(!saved.contains(QStringLiteral("EId4")));
        QCOMPARE(saved.value(QStringLiteral("Language")), mFx->language());
        QCOMPARE(saved.value(QStringLiteral("Username")), QStringLiteral("learner"));
        QCOMPARE(mHost->uploadCountUpdates, counted + 1);
        // The list is unchanged.
        QCOMPARE(mFx->study()->count(), 4);
    }

    // A lesson the database cannot take is refused with the cause in words.
    void saveAsLessonOnReadOnlyDatabaseSaysWhy()
    {
        const QString a = mFx->addExercise(QStringLiteral("delta"));
        mFx->appendStored(a);
        openForm();
        const int lessonsBefore = mFx->lessons().size();
        const int mark = mFx->tree().boxes().size();
        // query_only on the default connection makes every write fail. It is turned off right
        // after the click so later tests can write again.
        QSqlQuery q(QSqlDatabase::database());
        QVERIFY(q.exec(QStringLiteral("pragma query_only = 1")));
        bool seen = false;
        answerNextDialog(
            [](QDialog* dialog) {
                dialog->findChild<QLineEdit*>(QStringLiteral("lEditTitle"))->setText(QStringLiteral("Locked"));
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
            },
            &seen);
        click("btnCreateLesson");
        QVERIFY(q.exec(QStringLiteral("pragma query_only = 0")));
        QVERIFY(seen);
        QCOMPARE(mFx->tree().boxesSince(mark),
                 QStringList{WizardTestTree::info(
                     QStringLiteral("The local database cannot be written: the file or its folder is read-only.  "
                                    "Lesson could not be saved.\n\n"
                                    "Please make sure that you may write to them, then start Vireda again."))});
        QCOMPARE(mFx->lessons().size(), lessonsBefore);
    }

    void cancelledLessonStoresNothing()
    {
        const QString a = mFx->addExercise(QStringLiteral("gamma"));
        mFx->appendStored(a);
        openForm();
        const int lessonsBefore = mFx->lessons().size();
        const int mark = mFx->tree().boxes().size();
        const int counted = mHost->uploadCountUpdates;
        bool seen = false;
        // Rejecting the dialog stores nothing, shows no box and leaves the upload count alone.
        answerNextDialog([](QDialog* dialog) { dialog->reject(); }, &seen);
        click("btnCreateLesson");
        QVERIFY(seen);
        QCOMPARE(mFx->lessons().size(), lessonsBefore);
        QVERIFY(mFx->tree().boxesSince(mark).isEmpty());
        QCOMPARE(mHost->uploadCountUpdates, counted);
    }

    // While the lesson is written the learner acts again: a second "Save as
    // Lesson" and "Delete From Library" of a member do nothing; one lesson is
    // stored and its members stay. The test holds the database's write lock
    // until it has acted, so the writing cannot end before.
    void actionsWhileTheLessonIsWritten()
    {
        const QString a = mFx->addExercise(QStringLiteral("kappa"));
        const QString b = mFx->addExercise(QStringLiteral("lambda"));
        mFx->appendStored(a);
        mFx->appendStored(b);
        openForm();
        table()->setCurrentIndex(table()->model()->index(0, 1));
        const int lessonsBefore = mFx->lessons().size();
        const int mark = mFx->tree().boxes().size();
        mFx->tree().answerBoxes({0});
        QSqlDatabase lock = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lock"));
        lock.setDatabaseName(mFx->path(QStringLiteral("vireda.db")));
        QVERIFY(lock.open());
        bool accepted = false;
        bool acted = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            auto* title = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("lEditTitle")) : nullptr;
            if (title && !accepted) {
                accepted = true;
                title->setText(QStringLiteral("Held"));
                QVERIFY(QSqlQuery(lock).exec(QStringLiteral("BEGIN IMMEDIATE")));
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
                return;
            }
            bool writing = false;
            for (auto* progress : form()->findChildren<QProgressDialog*>())
                writing = writing || progress->labelText() == QLatin1String("Saving Lesson...");
            if (!accepted || acted || !writing)
                return;
            acted = true;
            invoke("btnCreateLessonClicked");
            invoke("deleteExercise");
            QVERIFY(QSqlQuery(lock).exec(QStringLiteral("COMMIT")));
        });
        poll.start(1);
        click("btnCreateLesson");
        poll.stop();
        lock.close();
        // The copy in lock is dropped before removeDatabase, which expects no live QSqlDatabase
        // for that connection.
        lock = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("lock"));
        QVERIFY(accepted && acted);
        QCOMPARE(mFx->tree().boxesSince(mark), QStringList{WizardTestTree::info(QStringLiteral("Lesson Saved."))});
        QCOMPARE(mFx->lessons().size(), lessonsBefore + 1);
        std::unique_ptr<ZoExercise> stored(mFx->store()->getExercise(QStringLiteral("Exercise"), a));
        QVERIFY(stored);
        QCOMPARE(mFx->study()->ids(), QStringList({a, b}));
        // Save as Lesson is on again once the save has ended.
        QVERIFY(button("btnCreateLesson")->isEnabled());
    }

    void saveAsLessonWithoutStoredExercisesSaysSo()
    {
        appendTerms({"absent", "missing"});
        openForm();
        const int lessonsBefore = mFx->lessons().size();
        const int mark = mFx->tree().boxes().size();
        // A lesson dialog opened by mistake is closed again.
        bool seen = false;
        // Rejects any dialog that opens by mistake, so the test fails on seen instead of hanging
        // in a dialog nobody answers.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, this, [&seen] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                seen = true;
                dialog->reject();
            }
        });
        guard.start(0);
        click("btnCreateLesson");
        // With no stored exercise on the list, the learner gets only this information and no
        // lesson dialog opens.
        QCOMPARE(mFx->tree().boxesSince(mark),
                 QStringList{WizardTestTree::info(QStringLiteral(
                     "No Exercise of the Studylist is stored in the Library.  Lesson could not be saved."))});
        QVERIFY(!seen);
        QCOMPARE(mFx->lessons().size(), lessonsBefore);
    }

    // Answered Yes: the question names the exercise's term, the exercise is deleted from the
    // library, every one of its entries leaves the list, and the host's upload count is updated
    // once.
    void deleteAsksThenRemovesEveryEntry()
    {
        const QString a = mFx->addExercise(QStringLiteral("delta"));
        const QString b = mFx->addExercise(QStringLiteral("epsilon"));
        mFx->appendStored(a);
        mFx->appendStored(b);
        mFx->appendStored(a);
        openForm();
        const int mark = mFx->tree().boxes().size();
        const int counted = mHost->uploadCountUpdates;
        mFx->tree().answerBoxes({0});
        chooseFromMenu(0, QStringLiteral("Delete From Library"));
        QCOMPARE(mHost->uploadCountUpdates, counted + 1);
        QCOMPARE(mFx->tree().boxesSince(mark),
                 QStringList{
                     WizardTestTree::box(MessageBoxHelper::Question,
                                         QStringLiteral("Do you want to permanently delete the Exercise 'delta'?"),
                                         {QStringLiteral("Yes"), QStringLiteral("Cancel")})});
        std::unique_ptr<ZoExercise> stored(mFx->store()->getExercise(QStringLiteral("Exercise"), a));
        QVERIFY(!stored);
        QCOMPARE(mFx->study()->ids(), QStringList{b});
        QCOMPARE(table()->model()->rowCount(), 1);
        QCOMPARE(term(), QStringLiteral("epsilon"));
    }

    void deleteCancelledKeepsExercise()
    {
        const QString a = mFx->addExercise(QStringLiteral("zeta"));
        mFx->appendStored(a);
        openForm();
        // The second button, "Cancel", leaves both the stored exercise and its entry.
        mFx->tree().answerBoxes({1});
        chooseFromMenu(0, QStringLiteral("Delete From Library"));
        std::unique_ptr<ZoExercise> stored(mFx->store()->getExercise(QStringLiteral("Exercise"), a));
        QVERIFY(stored);
        QCOMPARE(mFx->study()->ids(), QStringList{a});
    }

    // A question followed by the information that the exercise is in a lesson. The exercise is not
    // deleted and its entry stays.
    void deleteOfLessonMemberKeepsEntry()
    {
        const QString a = mFx->addExercise(QStringLiteral("eta"));
        QVERIFY(!mFx->addLesson(QStringLiteral("Holds eta"), {a}).isEmpty());
        mFx->appendStored(a);
        openForm();
        const int mark = mFx->tree().boxes().size();
        mFx->tree().answerBoxes({0});
        chooseFromMenu(0, QStringLiteral("Delete From Library"));
        const QStringList boxes = mFx->tree().boxesSince(mark);
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes.at(1), WizardTestTree::info(QStringLiteral(
                                  "Exercise is found in one or more Lessons and could not be deleted.")));
        std::unique_ptr<ZoExercise> stored(mFx->store()->getExercise(QStringLiteral("Exercise"), a));
        QVERIFY(stored);
        QCOMPARE(mFx->study()->ids(), QStringList{a});
        QCOMPARE(table()->model()->rowCount(), 1);
    }

    // A second click on Help reuses the open help window instead of adding another. It shows the
    // study tab's page.
    void helpOpensTheStudyPageOnce()
    {
        openForm();
        click("btnHelp");
        click("btnHelp");
        const QList<QDialog*> windows = form()->findChildren<QDialog*>();
        QCOMPARE(windows.size(), 1);
        QVERIFY(windows.first()->isVisible());
        QCOMPARE(windows.first()->windowTitle(), WizardTestTree::title());
        auto* page = windows.first()->findChild<QTextBrowser*>();
        QVERIFY(page);
        QVERIFY(page->source().toString().endsWith(QLatin1String("studytab.html")));
        QVERIFY(page->toPlainText().contains(QLatin1String("The Study tab")));
    }

    // ---- texts ----

    void germanTextsComplete()
    {
        // Each message of the German translation file must have a non-empty translation without a
        // type attribute, which Qt Linguist uses to mark unfinished or obsolete texts. More than
        // 40 messages guards against a file that parsed to nothing.
        QFile file(QStringLiteral(VIREDA_SOURCE_DIR "/study/translations/study-Deutsch.ts"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QDomDocument document;
        QVERIFY(document.setContent(&file));
        const QDomNodeList messages = document.elementsByTagName(QStringLiteral("message"));
        QVERIFY(messages.size() > 40);
        for (int i = 0; i < messages.size(); ++i) {
            const QDomElement message = messages.at(i).toElement();
            const QString source = message.firstChildElement(QStringLiteral("source")).text();
            const QDomElement translation = message.firstChildElement(QStringLiteral("translation"));
            QVERIFY2(!translation.text().isEmpty() && !translation.hasAttribute(QStringLiteral("type")),
                     qPrintable(source));
        }

        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral("study-Deutsch"), QStringLiteral("Translations/Deutsch")));
        QCoreApplication::installTranslator(&translator);
        openForm();
        const QString title = mForm->title();
        mForm->retranslateView();
        const QString next = button("btnNext")->text();
        // Removed before the comparisons, so a failure cannot leave German texts installed for
        // later tests.
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(title, QStringLiteral("Lernen"));
        QCOMPARE(next, QStringLiteral("Weiter"));
    }

    // A list of more than two reading parts: the progress display shows, the window
    // answers while it does, and the lesson holds every stored entry in order.
    void saveAsLessonOfALongListShowsProgress()
    {
        // 12345 stored exercises, with "absent" placed after the 7001st entry and the first
        // exercise repeated at the end. The lesson then counts 12346 exercises, and the list
        // counts 12347 entries.
        const int many = 12345;
        QSqlQuery query(QSqlDatabase::database());
        QVERIFY(query.exec(QStringLiteral("SELECT COALESCE(MAX(lmid), 0) FROM m")) && query.next());
        const qint64 before = query.value(0).toLongLong();
        QVERIFY(QueryTableFixture::addManyExercises(mFx->tree().tree().filePath(QStringLiteral("vireda.db")), many));
        QStringList ids;
        // Picks the ids of exercises added after the previous largest lesson-table id, in id
        // order, to match the order they are appended below.
        QVERIFY(query.exec(
            QStringLiteral("SELECT mlmid FROM tm WHERE tmttmtid = 2 AND mlmid > %1 ORDER BY mlmid").arg(before)));
        while (query.next())
            ids << query.value(0).toString();
        QCOMPARE(ids.size(), many);
        for (int i = 0; i < many; ++i) {
            mFx->appendEntry({{"Id", ids.at(i)}, {"Term", QStringLiteral("t%1").arg(i)}});
            if (i == 7000)
                appendTerms({"absent"});
        }
        mFx->appendEntry({{"Id", ids.first()}, {"Term", QStringLiteral("t0")}});
        openForm();
        const int mark = mFx->tree().boxes().size();

        const int showAfter = WorkProgress::showAfterMs();
        // A zero delay shows the progress display at once. The previous delay is restored after
        // the click, so later tests keep their timing.
        WorkProgress::setShowAfterMs(0);
        ProgressWatch watch;
        // The lesson dialog, whatever progress display comes before it.
        bool seen = false;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            auto* title = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("lEditTitle")) : nullptr;
            if (!title)
                return;
            // Still open after OK: given up, the checks below fail.
            if (seen) {
                dialog->reject();
                return;
            }
            seen = true;
            title->setText(QStringLiteral("Lang"));
            // The stored exercises are in several languages: the lesson's is chosen.
            auto* languages = dialog->findChild<QComboBox*>(QStringLiteral("cmbLanguages"));
            languages->setCurrentIndex(languages->findText(mFx->language()));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
        });
        answer.start(1);
        click("btnCreateLesson");
        answer.stop();
        WorkProgress::setShowAfterMs(showAfter);
        QVERIFY(seen);
        // The reading display comes before the lesson dialog, and the saving display after it. The
        // window must have handled events while either was shown.
        QCOMPARE(watch.shown(), (QStringList{"Reading the Studylist...", "Saving Lesson..."}));
        QVERIFY(watch.answeredWhileShown() > 0);
        QCOMPARE(mFx->tree().boxesSince(mark), QStringList{WizardTestTree::info(QStringLiteral("Lesson Saved."))});

        QHash<QString, QString> saved;
        for (const auto& lesson : mFx->lessons()) {
            if (lesson.value(QStringLiteral("Title")) == QLatin1String("Lang"))
                saved = lesson;
        }
        QCOMPARE(saved.value(QStringLiteral("ExerciseCount")).toInt(), many + 1);
        for (int i = 0; i < many; ++i)
            QCOMPARE(saved.value(QStringLiteral("EId%1").arg(i + 1)), ids.at(i));
        QCOMPARE(saved.value(QStringLiteral("EId%1").arg(many + 1)), ids.first());
        QCOMPARE(mFx->study()->count(), many + 2);
    }
};

// Creates the application object the widgets need and runs every private slot in order, with init
// and cleanup around each test.
QTEST_MAIN(TutorTest)
#include "tst_tutor.moc"
