/*
 * Runs a Qt Test suite over the Create tab: the Composer form, its exercise editor and the
 * term-list and lesson pages it holds, all built on one shared AuthoringTree fixture. The fixture
 * is set up once in initTestCase and reset before every test by init, which also makes the fake
 * audio's recordings and playbacks last 300 ms; cleanup stops any sound still running. Small
 * helpers build a shown form or a lone editor, store exercises with a small recording file, and
 * record and save the open term. Message boxes are answered ahead of time through answerBoxes and
 * read back through boxes(), list files are checked through TermListSteps, and on-screen texts
 * through ScreenTexts.
 */
#include "AuthoringTree.h"
#include "ComboSteps.h"
#include "Composer.h"
#include "CreateExerciseView.h"
#include "CreateLessonView.h"
#include "CreateSession.h"
#include "CreateTemplate.h"
#include "ExerciseFields.h"
#include "FieldTranslation.h"
#include "HelpBrowser.h"
#include "IForm.h"
#include "IResource.h"
#include "ImportSteps.h"
#include "LanguageComboHelper.h"
#include "ScreenTexts.h"
#include "TermListSteps.h"
#include "WizardDriver.h"
#include "ZoDbHelper.h"
#include "ZoExercise.h"
#include "ZoLesson.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

using Hash = QHash<QString, QString>;
using namespace ComboSteps;

namespace {

// The study language of every stored exercise and list. It is also the English combo text that the
// German interface must translate and then give back after switching back.
const QString kGerman = QStringLiteral("German, Standard");
// The exact question the exercise editor asks before its changes are left; tests look for it in
// the first recorded box.
const QString kQuestion = QStringLiteral("Do you want to save the changes made to the Exercise?");

// Record, Stop, Play and Save as four digits, 1 for enabled.
QString buttons(const CreateExerciseView& view)
{
    // Digits are added in a fixed order, so a fresh editor with only Record on reads "1000", and a
    // saved recording with a term reads "1011".
    QString state;
    for (const QPushButton* button : {view.btnRecord, view.btnStop, view.btnPlay, view.btnSave})
        state += button->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return state;
}

} // namespace

// One fixture serves every test, so anything a test writes (Content files, list files, settings)
// stays unless init's reset clears it.
class TestComposer : public QObject
{
    Q_OBJECT

    AuthoringTree mFixture;

    // A lone exercise editor, without the Composer form around it, for tests that need no
    // form-level switching.
    std::unique_ptr<CreateExerciseView> newView() const { return mFixture.newEditor(); }

    // The host window is given before init, and the form is shown at 900x700, because isVisible
    // and the text-clipping checks only mean something for a shown widget.
    std::unique_ptr<Composer> newForm()
    {
        auto form = std::make_unique<Composer>();
        form->setMainWindow(mFixture.host());
        form->init();
        form->resize(900, 700);
        form->show();
        return form;
    }

    // Stores an exercise with a recording file in Content; its local id.
    QString storeExercise(const QString& term, const QString& language, const QList<ExerciseFields::Field>& fields = {})
    {
        // The counter is static so each call in the run writes a new file name (stored1.wav,
        // stored2.wav, ...) and no stored exercise shares another's recording.
        static int n = 0;
        const QString file = QStringLiteral("stored%1.wav").arg(++n);
        // The file holds only the four bytes "RIFF"; a failed open or a short write returns an
        // empty id, which callers test with isEmpty or QVERIFY.
        QFile sound(mFixture.contentPath(file));
        if (!sound.open(QIODevice::WriteOnly) || sound.write("RIFF") != 4)
            return {};
        sound.close();
        // MediaPath "Content" with the new file name lets the editor find the sound, so an opened
        // exercise has Play enabled; the id fields start at zero.
        ZoExercise exercise({{"Term", term},
                             {"Language", language},
                             {"MediaPath", "Content"},
                             {"MediaName", file},
                             {"MediaId", "0"},
                             {"Voice", "maria"},
                             {"PId", "0"},
                             {"PersistentTermId", "0"},
                             {"PersistentMediaId", "0"}});
        exercise.setCreator(QStringLiteral("maria"));
        // Extra fields are added in the order given, which openedFieldsKeepTheirOrder depends on.
        ExerciseFields::addOrdered(&exercise, fields);
        // When the insert fails the caller gets an empty id; otherwise the id read from the
        // exercise after the insert.
        if (!AuthoringTree::store()->insertExercise(QStringLiteral("Exercise"), &exercise))
            return {};
        return exercise.id();
    }

    std::unique_ptr<ZoExercise> loadExercise(const QString& id)
    {
        // The test owns what the store returns and deletes it at scope end; callers check it with
        // QVERIFY before use.
        return std::unique_ptr<ZoExercise>(AuthoringTree::store()->getExercise(QStringLiteral("Exercise"), id));
    }

    // Records the term in the editor and saves it; false when that failed.
    static bool recordAndSave(CreateExerciseView* view)
    {
        // With the 300 ms record time set in init, the fake recording ends by itself and Play
        // turns on; qWaitFor gives up after its default timeout, and the && skips the save in that
        // case.
        QTest::mouseClick(view->btnRecord, Qt::LeftButton);
        return QTest::qWaitFor([view] { return view->btnPlay->isEnabled(); }) && view->saveSession() == 1;
    }

    // The lesson editor holds a change: a lesson of the exercise id with its member removed.
    static bool holdLessonChange(Composer& form, const QString& id)
    {
        // A one-member lesson titled "Offen" is opened and its member is clicked off the term
        // column, so the lesson editor reports a change; a close then asks the lesson view too.
        ZoLesson open;
        open.setTitle(QStringLiteral("Offen"));
        open.addExerciseId(id);
        form.lessonEditor()->openSession(&open);
        form.lessonEditor()->tblListClicked(0, CreateLessonView::ColTerm, Qt::LeftButton, QPoint(1, 1));
        return form.lessonEditor()->isModified() == 1;
    }

private slots:
    // A fixture that cannot be set up fails the whole run here, before any test function.
    void initTestCase() { QVERIFY(mFixture.setUp()); }
    void cleanupTestCase() { mFixture.tearDown(); }

    void init()
    {
        // A failed reset stops the test before it runs; record and play times are properties of
        // the audio object, so tests may override them after this.
        QVERIFY(mFixture.reset());
        QObject* audio = AuthoringTree::audioObject();
        audio->setProperty("recordMs", 300);
        audio->setProperty("playMs", 300);
    }

    void cleanup()
    {
        // A sound still running is stopped, so a long recording (60 s in
        // termListWorkSurvivesLeaving) cannot carry into the next test.
        if (AuthoringTree::audio()->isPlaying() || AuthoringTree::audio()->isRecording())
            AuthoringTree::audio()->stop();
    }

    void pluginAnswersAsTheCreateTab()
    {
        // The form is loaded as the built plug-in, the way the main window finds it: its title,
        // tab index 2, translation file pattern "create-<language>" and its .qm in the dist tree
        // are checked.
        IForm* form = PluginLocator::load<IForm>(QStringLiteral("plugins_dll/Forms/Composer.dll"));
        QVERIFY(form);
        QCOMPARE(form->title(), QStringLiteral("Create"));
        QCOMPARE(form->tabIndex(), 2);
        QCOMPARE(form->translationFileName(QStringLiteral("Deutsch")), QStringLiteral("create-Deutsch"));
        QCOMPARE(form->widget(), dynamic_cast<QWidget*>(form));
        QVERIFY(QFileInfo::exists(TestTree::distPath() + QStringLiteral("/Translations/Deutsch/create-Deutsch.qm")));
    }

    void initShowsExerciseViewAndStartsOnce()
    {
        // The temporary recording is made before the form exists, so its removal proves the form's
        // first selection started a new exercise.
        QFile temp(mFixture.contentPath(QStringLiteral("AudioTemp.tmp")));
        QVERIFY(temp.open(QIODevice::WriteOnly));
        temp.close();
        auto form = newForm();
        QCOMPARE(form->frmObject->currentWidget(), form->exerciseEditor());
        QCOMPARE(form->currentEditor(), form->exerciseEditor());
        QCOMPARE(form->lblType->text(), QStringLiteral("Create Exercises"));
        QVERIFY(form->frmToolbar->isVisible());
        QVERIFY(!form->btnOpen->isVisible());
        QCOMPARE(qobject_cast<ICreate*>(form->exerciseEditor())->type(), QStringLiteral("Exercise"));
        QCOMPARE(qobject_cast<ICreate*>(form->lessonEditor())->type(), QStringLiteral("Lesson"));
        // The first selection started a new exercise, which removed the old recording.
        QVERIFY(!temp.exists());

        // Made again, the file must survive a switch to the lesson page and back, since switching
        // pages does not start a new exercise.
        QVERIFY(temp.open(QIODevice::WriteOnly));
        temp.close();
        form->lstViewChoices->setCurrentRow(1);
        QCOMPARE(form->lblType->text(), QStringLiteral("Create Lessons"));
        QCOMPARE(form->frmObject->currentWidget(), form->lessonEditor());
        form->lstViewChoices->setCurrentRow(0);
        QCOMPARE(form->frmObject->currentWidget(), form->exerciseEditor());
        QVERIFY(temp.exists());

        // Editing the term marks the editor changed but leaves the page label as it was.
        form->exerciseEditor()->tEditTerm->setPlainText(QStringLiteral("Haus"));
        QVERIFY(form->exerciseEditor()->isModified());
        QCOMPARE(form->lblType->text(), QStringLiteral("Create Exercises"));
    }

    void aNewFormStartsAgain()
    {
        // The first form is gone before the file is made, so its removal by the second form shows
        // every form starts a new exercise of its own.
        auto first = newForm();
        first.reset();
        QFile temp(mFixture.contentPath(QStringLiteral("AudioTemp.tmp")));
        QVERIFY(temp.open(QIODevice::WriteOnly));
        temp.close();
        auto second = newForm();
        QVERIFY(!temp.exists());
    }

    void languageCombo_data()
    {
        // Expected items: the "Select Language" placeholder, the user's fluencies in the order
        // given, then "Add Language..." last.
        QTest::addColumn<QStringList>("fluencies");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no fluency") << QStringList{} << QStringList{"Select Language", "Add Language..."};
        QTest::newRow("two fluencies") << QStringList{"French", kGerman}
                                       << QStringList{"Select Language", "French", kGerman, "Add Language..."};
    }

    void languageCombo()
    {
        QFETCH(QStringList, fluencies);
        QFETCH(QStringList, expected);
        QVERIFY(mFixture.signIn(fluencies));
        auto view = newView();
        QCOMPARE(items(view->cmbLanguages), expected);
        QCOMPARE(view->cmbLanguages->currentIndex(), 0);
        // updateViewLists returns 1 while a user is signed in; with no current user it returns 0
        // and leaves the combo empty.
        QCOMPARE(view->updateViewLists(), 1);
        AuthoringTree::users()->clearCurrentUser();
        QCOMPARE(view->updateViewLists(), 0);
        QCOMPARE(view->cmbLanguages->count(), 0);
    }

    void chosenLanguageIsStoredAsId()
    {
        // The preference lives under users/<name>/CreateLanguage and holds the language id, not
        // its shown name, so it survives a change of interface language.
        const QString key = QStringLiteral("users/maria/CreateLanguage");
        auto view = newView();
        activate(view->cmbLanguages, 2);
        QCOMPARE(QSettings().value(key).toString(), languages()->idOf(QStringLiteral("French")));
        QVERIFY(view->isModified());

        // A second editor reads the stored preference back and shows French selected.
        auto again = newView();
        QCOMPARE(again->cmbLanguages->currentText(), QStringLiteral("French"));

        // A preference outside the user's languages selects nothing.
        QSettings().setValue(key, languages()->idOf(QStringLiteral("Spanish")));
        auto other = newView();
        QCOMPARE(other->cmbLanguages->currentIndex(), 0);
    }

    void refillKeepsShownLanguage()
    {
        // Index 1 is activated, then index 2 is set without activation; after retranslating and
        // refilling, the shown choice (French) stays rather than the last activated one.
        auto view = newView();
        activate(view->cmbLanguages, 1);
        view->cmbLanguages->setCurrentIndex(2);
        view->retranslateView();
        view->updateViewLists();
        QCOMPARE(view->cmbLanguages->currentText(), QStringLiteral("French"));
    }

    void addLanguageCancelledReturnsToPrevious()
    {
        // The last combo item opens the wizard; once cancelled, languageChosen fires once, the
        // combo goes back to French, and no fluency update reaches the network.
        auto view = newView();
        activate(view->cmbLanguages, 2);
        QSignalSpy chosen(view->findChild<LanguageComboHelper*>(), &LanguageComboHelper::languageChosen);
        activate(view->cmbLanguages, view->cmbLanguages->count() - 1);
        cancelNextWizard();
        QTRY_COMPARE(chosen.count(), 1);
        QCOMPARE(view->cmbLanguages->currentText(), QStringLiteral("French"));
        QVERIFY(mFixture.tree().netCalls(QStringLiteral("updateFluency")).isEmpty());
    }

    void addLanguageAcceptedSelectsIt()
    {
        auto view = newView();
        // Accepting the wizard must make the host refill its view lists exactly once, add Italian
        // to the user, and keep "Add Language..." as the last item.
        const int refills = mFixture.host()->viewListUpdates;
        bool done = false;
        activate(view->cmbLanguages, view->cmbLanguages->count() - 1);
        WizardDriver::finishNextWizard(QStringLiteral("Italian"), QStringLiteral("Beginner"), {}, &done);
        QTRY_VERIFY(done);
        QTRY_COMPARE(view->cmbLanguages->currentText(), QStringLiteral("Italian"));
        QCOMPARE(mFixture.host()->viewListUpdates, refills + 1);
        QCOMPARE(ComboSteps::items(view->cmbLanguages).last(), QStringLiteral("Add Language..."));
        QVERIFY(SignedInUser::currentLanguages().contains(QStringLiteral("Italian")));
        QCOMPARE(mFixture.tree().netCalls(QStringLiteral("updateFluency")).size(), 1);
        QVERIFY(AuthoringTree::users()->currentUser());
    }

    void missingFluencyQuestion_data()
    {
        // Answers to the fluency box: 0 is "Add Language", 1 "Cancel", -1 the box closed; wizard
        // says whether the wizard that follows is finished or cancelled, shown whether the
        // exercise then opens.
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("wizard");
        QTest::addColumn<bool>("shown");
        QTest::newRow("cancel") << QList<int>{1} << false << false;
        QTest::newRow("closed") << QList<int>{-1} << false << false;
        QTest::newRow("wizard cancelled") << QList<int>{0} << false << false;
        QTest::newRow("language added") << QList<int>{0} << true << true;
    }

    void missingFluencyQuestion()
    {
        QFETCH(QList<int>, answers);
        QFETCH(bool, wizard);
        QFETCH(bool, shown);
        // The exercise is stored in Italian, which the default user does not have as a fluency, so
        // opening it asks first.
        const QString id = storeExercise(QStringLiteral("casa"), QStringLiteral("Italian"));
        QVERIFY(!id.isEmpty());
        auto exercise = loadExercise(id);
        auto view = newView();
        // Answers are queued before openSession, because the box is shown from inside that call.
        mFixture.tree().answerBoxes(answers);
        bool done = false;
        if (wizard)
            WizardDriver::finishNextWizard(QStringLiteral("Italian"), QStringLiteral("Beginner"), {}, &done);
        else
            cancelNextWizard();
        // openSession returns 1 in every row, even when the exercise is not shown; the editor's
        // fields tell whether it opened.
        QCOMPARE(view->openSession(exercise.get()), 1);
        QCOMPARE(mFixture.tree().boxes(),
                 QStringList{WizardTestTree::box(
                     MessageBoxHelper::Information,
                     QStringLiteral("You do not have 'Italian' set as one of your language fluencies."),
                     {QStringLiteral("Add Language"), QStringLiteral("Cancel")})});
        QCOMPARE(done, wizard);
        QCOMPARE(view->tEditTerm->toPlainText(), shown ? QStringLiteral("casa") : QString());
        QCOMPARE(view->currentId(), shown ? id : QString());
        QCOMPARE(view->isExisting(), shown);
        if (shown)
            QCOMPARE(view->cmbLanguages->currentText(), QStringLiteral("Italian"));
        // The object stays the caller's.
        QCOMPARE(exercise->term(), QStringLiteral("casa"));
    }

    void openedExerciseShowsPlainTextAndTracksTerm()
    {
        // A term with markup is kept as plain text, not rendered, both when shown and when
        // compared.
        const QString id = storeExercise(QStringLiteral("<b>x</b>"), kGerman);
        auto exercise = loadExercise(id);
        auto view = newView();
        QCOMPARE(view->openSession(exercise.get()), 1);
        QSignalSpy modified(view.get(), SIGNAL(modified()));
        QCOMPARE(view->tEditTerm->toPlainText(), QStringLiteral("<b>x</b>"));
        QCOMPARE(view->cmbLanguages->currentText(), kGerman);
        QVERIFY(!view->isModified());
        QVERIFY(view->btnSave->isEnabled());
        QVERIFY(view->btnPlay->isEnabled());

        // One edit emits modified once; setting the term back with spaces around it counts as
        // unchanged again, so the comparison ignores surrounding whitespace.
        view->tEditTerm->setPlainText(QStringLiteral("<b>y</b>"));
        QVERIFY(view->isModified());
        QCOMPARE(modified.count(), 1);
        view->tEditTerm->setPlainText(QStringLiteral("  <b>x</b> "));
        QVERIFY(!view->isModified());
    }

    void openedFieldsKeepTheirOrder()
    {
        // Three translations with their languages interleaved; their order must survive two rounds
        // of open and rewrite.
        const QList<ExerciseFields::Field> fields{{"Translation", {{"Value", "one"}, {"Language", "French"}}},
                                                  {"Translation", {{"Value", "two"}, {"Language", kGerman}}},
                                                  {"Translation", {{"Value", "three"}, {"Language", "French"}}}};
        const QString id = storeExercise(QStringLiteral("Haus"), kGerman, fields);
        auto view = newView();
        QStringList shown;
        // The second round reads back what the first round wrote, so a rewrite that reorders the
        // fields fails there.
        for (int round = 0; round < 2; ++round) {
            auto exercise = loadExercise(id);
            QVERIFY(exercise);
            QCOMPARE(view->openSession(exercise.get()), 1);
            shown.clear();
            for (IFieldInfo* field : view->fieldWidgets())
                shown << field->values().value(QStringLiteral("Value"));
            QCOMPARE(shown, (QStringList{"one", "two", "three"}));

            // Written back in display order, read back the same way.
            ZoExercise rewritten(exercise->toHash());
            QList<ExerciseFields::Field> again;
            for (IFieldInfo* field : view->fieldWidgets())
                again.append({field->fieldType(), field->values()});
            ExerciseFields::addOrdered(&rewritten, again);
            QVERIFY(AuthoringTree::store()->overwrite(QStringLiteral("Exercise"), id, &rewritten));
        }
    }

    void addTranslationAddsFieldEachTime()
    {
        auto view = newView();
        // Each click adds one more translation row.
        QTest::mouseClick(view->btnAddField, Qt::LeftButton);
        QTest::mouseClick(view->btnAddField, Qt::LeftButton);
        QCOMPARE(view->fieldWidgets().size(), 2);
        for (IFieldInfo* field : view->fieldWidgets())
            QCOMPARE(QString::fromLatin1(field->metaObject()->className()), QStringLiteral("FieldTranslation"));
        QVERIFY(view->isModified());

        // The QPointer shows the row's deletion, which may come after the click returns, hence the
        // QTRY; objectNotModified first clears the flag so the removal alone must set it again.
        QPointer<IFieldInfo> first = view->fieldWidgets().first();
        view->objectNotModified();
        QTest::mouseClick(static_cast<FieldTranslation*>(first.data())->btnRemove, Qt::LeftButton);
        QCOMPARE(view->fieldWidgets().size(), 1);
        QVERIFY(view->isModified());
        QTRY_VERIFY(first.isNull());
    }

    void fieldRowsWholeAtLargeFont_data()
    {
        // Three form sizes, each with the font grown before the rows are added and after.
        QTest::addColumn<bool>("fontFirst");
        QTest::addColumn<QSize>("formSize");
        for (const QSize size : {QSize(900, 700), QSize(900, 420), QSize(640, 420)}) {
            QTest::addRow("font grown, then rows added, %dx%d", size.width(), size.height()) << true << size;
            QTest::addRow("rows added, then font grown, %dx%d", size.width(), size.height()) << false << size;
        }
    }

    // At the largest font each row of fields gets the height it asks for:
    // labels and combos whole, a whole line of text in each box.
    void fieldRowsWholeAtLargeFont()
    {
        QFETCH(bool, fontFirst);
        QFETCH(QSize, formSize);
        // The scope guard restores the font even when a check fails and leaves the test early.
        const int before = mFixture.host()->mFont->pointSize();
        const auto restore = qScopeGuard([&] { mFixture.host()->changeFont(before); });
        std::unique_ptr<ScreenTexts::PointSize> size;
        // Point size 12 is the largest font; the PointSize object is kept until the test ends.
        auto grow = [&] {
            size = std::make_unique<ScreenTexts::PointSize>(12);
            mFixture.host()->changeFont(12);
        };
        auto form = newForm();
        // A low form squeezes the editor's half of the splitter; in a narrow
        // one the rows scroll sideways as well.
        form->resize(formSize);
        CreateExerciseView* view = form->exerciseEditor();
        if (fontFirst)
            grow();
        QTest::mouseClick(view->btnAddField, Qt::LeftButton);
        QTest::mouseClick(view->btnAddField, Qt::LeftButton);
        // The first row gets a word with an umlaut in its text box.
        static_cast<FieldTranslation*>(view->fieldWidgets().first())
            ->tEditFieldValue1->setPlainText(QStringLiteral("Übung"));
        if (!fontFirst)
            grow();
        // Each row is checked three ways: height below its size hint, texts cut by
        // ScreenTexts::cut, and part of the row still out of sight after its nearest scroll area
        // scrolls to it. An empty list means every row is whole.
        auto cutRows = [&] {
            QStringList cut;
            for (IFieldInfo* field : view->fieldWidgets()) {
                if (field->height() < field->sizeHint().height())
                    cut << QStringLiteral("row %1 px high, needs %2")
                               .arg(field->height())
                               .arg(field->sizeHint().height());
                cut << ScreenTexts::cut(field);
                // Scrolled to, the row shows whole: no box around it clips it.
                QWidget* row = field;
                for (QWidget* p = row->parentWidget(); p; p = p->parentWidget()) {
                    if (auto* scroll = qobject_cast<QScrollArea*>(p)) {
                        scroll->ensureWidgetVisible(row, 0, 0);
                        break;
                    }
                }
                const int seen = ScreenTexts::heightInSight(row, view);
                if (seen < row->height())
                    cut << QStringLiteral("row %1 px high, %2 px in sight").arg(row->height()).arg(seen);
            }
            return cut;
        };
        // Retried for up to 2000 ms because the layout settles through events; the failure message
        // comes from a second run of the check.
        QTRY_VERIFY2_WITH_TIMEOUT(cutRows().isEmpty(), qPrintable(cutRows().join(QStringLiteral("; "))), 2000);
    }

    void recordingButtons_data()
    {
        // Rows with -1 are the ones that end recording or playback with Stop rather than waiting
        // for it to end.
        QTest::addColumn<int>("recordMs");
        QTest::addColumn<int>("playMs");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("states");
        // Each step's state as Record, Stop, Play, Save; "wait" lets the sound plug-in and the timers go on.
        QTest::newRow("fresh") << 300 << 300 << QStringList{"none"} << QStringList{"1000"};
        // Example row: Record gives "1100" (Record and Stop on); after the recording ends Play
        // turns on, and Save only when a term was typed, so "1010" without a term and "1011" with
        // one.
        QTest::newRow("stopped recording: Record at once, recorded after the delay")
            << -1 << 300 << QStringList{"record", "stop", "wait"} << QStringList{"1100", "1100", "1011"};
        QTest::newRow("recording ends by itself without term")
            << 300 << 300 << QStringList{"record", "wait"} << QStringList{"1100", "1010"};
        QTest::newRow("recording ends by itself with term")
            << 300 << 300 << QStringList{"term", "record", "wait"} << QStringList{"1000", "1100", "1011"};
        QTest::newRow("playback stopped") << 300 << -1 << QStringList{"term", "record", "wait", "play", "stop", "wait"}
                                          << QStringList{"1000", "1100", "1011", "0101", "0101", "1011"};
        QTest::newRow("playback ends by itself, Save unchanged")
            << 300 << 300 << QStringList{"record", "wait", "play", "wait"}
            << QStringList{"1100", "1010", "0100", "1010"};
    }

    void recordingButtons()
    {
        QFETCH(int, recordMs);
        QFETCH(int, playMs);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, states);
        QObject* audio = AuthoringTree::audioObject();
        audio->setProperty("recordMs", recordMs);
        audio->setProperty("playMs", playMs);
        auto view = newView();
        // Each step acts, then its state is compared: at once for actions, polled for up to 5 s
        // for "wait"; "none" only compares.
        for (int i = 0; i < steps.size(); ++i) {
            const QString& step = steps.at(i);
            if (step == QLatin1String("term"))
                view->tEditTerm->setPlainText(QStringLiteral("Haus"));
            else if (step == QLatin1String("record"))
                QTest::mouseClick(view->btnRecord, Qt::LeftButton);
            else if (step == QLatin1String("stop"))
                QTest::mouseClick(view->btnStop, Qt::LeftButton);
            else if (step == QLatin1String("play"))
                QTest::mouseClick(view->btnPlay, Qt::LeftButton);
            if (step == QLatin1String("wait"))
                QTRY_COMPARE_WITH_TIMEOUT(buttons(*view), states.at(i), 5000);
            else
                QCOMPARE(buttons(*view), states.at(i));
        }
    }

    void recordingMakesTheTemporaryFileAndNewRemovesIt()
    {
        // A recording is written to Content/AudioTemp.tmp; newSession deletes it, resets the
        // buttons to "1000" and clears the changed flag.
        auto view = newView();
        QTest::mouseClick(view->btnRecord, Qt::LeftButton);
        QTRY_VERIFY(view->btnPlay->isEnabled());
        QCOMPARE(view->soundPath(), QStringLiteral("Content"));
        QCOMPARE(view->soundFile(), QStringLiteral("AudioTemp.tmp"));
        QVERIFY(QFileInfo::exists(mFixture.contentPath(QStringLiteral("AudioTemp.tmp"))));
        QVERIFY(view->isModified());
        view->newSession();
        QVERIFY(!QFileInfo::exists(mFixture.contentPath(QStringLiteral("AudioTemp.tmp"))));
        QCOMPARE(buttons(*view), QStringLiteral("1000"));
        QVERIFY(!view->isModified());
    }

    void enteringWithMissingSoundLeavesPlayOff()
    {
        // The recording is deleted after opening, so only customRefresh can see it gone and turn
        // Play off while keeping the exercise open.
        const QString id = storeExercise(QStringLiteral("Haus"), kGerman);
        auto exercise = loadExercise(id);
        auto view = newView();
        view->openSession(exercise.get());
        QVERIFY(QFile::remove(mFixture.contentPath(exercise->mediaName())));
        view->customRefresh();
        QVERIFY(!view->btnPlay->isEnabled());
        QCOMPARE(view->currentId(), id);

        // An exercise gone from the store makes the view start anew.
        QVERIFY(AuthoringTree::store()->remove(QStringLiteral("Exercise"), {id}));
        view->customRefresh();
        QCOMPARE(view->currentId(), QString());
        QCOMPARE(view->tEditTerm->toPlainText(), QString());
    }

    void maybeSaveAnswers_data()
    {
        // Answers: 1 is No, 2 Cancel, -1 the box closed; maybeSave returns 1 to let the leaving go
        // on and 0 to stop it, and an unchanged editor asks nothing.
        QTest::addColumn<bool>("change");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("result");
        QTest::newRow("unchanged: no question") << false << 0 << 1;
        QTest::newRow("No") << true << 1 << 1;
        QTest::newRow("Cancel") << true << 2 << 0;
        QTest::newRow("closed") << true << -1 << 0;
    }

    void maybeSaveAnswers()
    {
        QFETCH(bool, change);
        QFETCH(int, answer);
        QFETCH(int, result);
        auto view = newView();
        if (change)
            view->tEditTerm->setPlainText(QStringLiteral("Haus"));
        mFixture.tree().answerBoxes({answer});
        QCOMPARE(view->maybeSave(), result);
        // The expected box text built the same way the fixture records it, with Yes, No and
        // Cancel.
        const QStringList expected = change ? QStringList{WizardTestTree::box(
                                         MessageBoxHelper::Question, kQuestion,
                                         {QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("Cancel")})}
                                            : QStringList{};
        QCOMPARE(mFixture.tree().boxes(), expected);
    }

    void closeRefusedByExerciseViewNeverReachesLessonView()
    {
        // Answering Cancel refuses the close after one box, so the lesson view never asked;
        // answering No lets the next close go through.
        auto form = newForm();
        form->exerciseEditor()->tEditTerm->setPlainText(QStringLiteral("Haus"));
        mFixture.tree().answerBoxes({2});
        QCloseEvent refused;
        form->closeEvent(&refused);
        QVERIFY(!refused.isAccepted());
        QCOMPARE(mFixture.tree().boxes().size(), 1);
        QVERIFY(mFixture.tree().boxes().first().contains(kQuestion));

        mFixture.tree().answerBoxes({1});
        QCloseEvent allowed;
        form->closeEvent(&allowed);
        QVERIFY(allowed.isAccepted());
    }

    // The learner leaves a term of the open list while it is still recording. The
    // recording is stopped through the editor and kept, the question comes first,
    // and on "Yes" the term is saved and marked in the list file.
    void termListWorkSurvivesLeaving_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QList<int>>("answers");
        // Answer 0 is Yes to the exercise question; in the close row the second answer, 2, is
        // Cancel from the lesson view.
        QTest::newRow("close refused by the lesson view") << "close" << QList<int>{0, 2};
        QTest::newRow("Save As Lesson") << "lesson" << QList<int>{0};
        QTest::newRow("New") << "new" << QList<int>{0};
        QTest::newRow("another list") << "list" << QList<int>{0};
        QTest::newRow("import") << "import" << QList<int>{0};
    }

    void termListWorkSurvivesLeaving()
    {
        QFETCH(QString, step);
        QFETCH(QList<int>, answers);
        // The list directory is emptied first so only the two lists written here exist.
        ZoWordList::listDirectory().removeRecursively();
        QVERIFY(TermListSteps::writeList(QStringLiteral("Tiere"), {"Hund", "Katze", "Maus"}, kGerman));
        QVERIFY(TermListSteps::writeList(QStringLiteral("Farben"), {"rot"}, kGerman));
        auto form = newForm();
        CreateExerciseView* view = form->exerciseEditor();
        CreateTemplate* page = view->templatePage();
        QVERIFY(TermListSteps::choose(page, QStringLiteral("Tiere")));
        // Hund is recorded and saved, which moves the editor to the next term, Katze.
        QVERIFY(recordAndSave(view));
        QCOMPARE(view->tEditTerm->toPlainText(), QStringLiteral("Katze"));
        // Hund's id as the list file now holds it, compared against the lesson or the file later.
        const QString hundId = TermListSteps::idsInFile(QStringLiteral("Tiere")).value(0);
        QVERIFY(!hundId.isEmpty());

        // A 60 s recording is still running when the step leaves the term, so the leaving itself
        // must stop it.
        AuthoringTree::audioObject()->setProperty("recordMs", 60000);
        QTest::mouseClick(view->btnRecord, Qt::LeftButton);
        QVERIFY(AuthoringTree::audio()->isRecording());
        mFixture.tree().answerBoxes(answers);
        // Each row leaves the term a different way: a refused close, Save As Lesson, New, an
        // import, or choosing another list.
        if (step == QLatin1String("close")) {
            QVERIFY(holdLessonChange(*form, hundId));
            QCloseEvent event;
            form->closeEvent(&event);
            QVERIFY(!event.isAccepted());
        } else if (step == QLatin1String("lesson")) {
            TermListSteps::acceptLessonDialogWhenShown(QStringLiteral("Aus Tiere"));
            page->saveAsLesson();
        } else if (step == QLatin1String("new")) {
            QTest::mouseClick(form->btnNew, Qt::LeftButton);
        } else if (step == QLatin1String("import")) {
            // A two-line text file in Import is turned into a new list titled Vogel, which must
            // replace the open one.
            QVERIFY(QDir().mkpath(QStringLiteral("Import")));
            QFile text(QDir(QStringLiteral("Import")).absoluteFilePath(QStringLiteral("vogel.txt")));
            QVERIFY(text.open(QIODevice::WriteOnly) && text.write("Amsel\r\nMeise\r\n") > 0);
            text.close();
            ImportSteps::answerNextImport({{"Study Term", kGerman}}, QStringLiteral("Vogel"));
            page->importFile(text.fileName());
            QVERIFY(page->list());
            QCOMPARE(page->list()->title(), QStringLiteral("Vogel"));
        } else {
            QVERIFY(TermListSteps::choose(page, QStringLiteral("Farben")));
        }
        // Every way out stops the recording, turns Stop off and asks the save question first.
        QVERIFY(!AuthoringTree::audio()->isRecording());
        QVERIFY(!view->btnStop->isEnabled());
        QVERIFY(!mFixture.tree().boxes().isEmpty());
        QVERIFY(mFixture.tree().boxes().first().contains(kQuestion));

        QString katzeId;
        // Save As Lesson puts Hund and Katze into the lesson as EId1 and EId2; idsInFile then
        // gives the one empty id checked here.
        if (step == QLatin1String("lesson")) {
            const auto lessons = AuthoringTree::store()->search(QStringLiteral("Lesson"), {{"Title", "Aus Tiere"}});
            QCOMPARE(lessons.size(), 1);
            QCOMPARE(lessons.first().value(QStringLiteral("EId1")), hundId);
            katzeId = lessons.first().value(QStringLiteral("EId2"));
            QCOMPARE(TermListSteps::idsInFile(QStringLiteral("Tiere")), QStringList{QString()});
        } else {
            // Otherwise the file holds three ids, Hund's and Katze's first; Maus has none yet,
            // which the close row checks later.
            const QStringList ids = TermListSteps::idsInFile(QStringLiteral("Tiere"));
            QCOMPARE(ids.size(), 3);
            QCOMPARE(ids.at(0), hundId);
            katzeId = ids.at(1);
            if (step != QLatin1String("close"))
                QCOMPARE(ids.at(2), QString());
        }
        std::unique_ptr<ZoExercise> saved = loadExercise(katzeId);
        QVERIFY(saved);
        QCOMPARE(saved->term(), QStringLiteral("Katze"));
        // A WAV header alone is 44 bytes, so a larger file shows the stopped recording's sound was
        // kept.
        QVERIFY(QFileInfo(mFixture.contentPath(saved->mediaName())).size() > 44);
        if (step != QLatin1String("close"))
            return;
        // The refused close left the list working: the next term loads, records and is marked.
        QVERIFY(page->list());
        QCOMPARE(view->tEditTerm->toPlainText(), QStringLiteral("Maus"));
        AuthoringTree::audioObject()->setProperty("recordMs", 300);
        QVERIFY(recordAndSave(view));
        const QStringList ids = TermListSteps::idsInFile(QStringLiteral("Tiere"));
        QCOMPARE(ids.size(), 3);
        QVERIFY(!ids.at(2).isEmpty());
    }

    // A list chosen on the term-list page while a close writes the open list:
    // when the lesson view then refuses the close, the choice is carried out,
    // not dropped without a word; when the close goes on and the form goes,
    // nothing is left to run. The open list is written whole either way.
    void listChosenWhileACloseWrites_data()
    {
        // Rows: the lesson view refuses the close, or the close goes on and the form is destroyed.
        QTest::addColumn<bool>("refused");
        QTest::newRow("the lesson view refuses") << true;
        QTest::newRow("the close goes on and the form goes") << false;
    }

    void listChosenWhileACloseWrites()
    {
        QFETCH(bool, refused);
        ZoWordList::listDirectory().removeRecursively();
        QStringList terms;
        // 2000 terms make writing the list take long enough for the posted key to be handled
        // during the write.
        for (int i = 0; i < 2000; ++i)
            terms << QStringLiteral("Wort %1").arg(i);
        // The names put c-Kurz right after a-Lang in the combo, so the single Down key picks it.
        QVERIFY(TermListSteps::writeList(QStringLiteral("a-Lang"), terms, kGerman));
        QVERIFY(TermListSteps::writeList(QStringLiteral("c-Kurz"), {"eins", "zwei"}, kGerman));
        auto form = newForm();
        CreateExerciseView* view = form->exerciseEditor();
        CreateTemplate* page = view->templatePage();
        QVERIFY(TermListSteps::choose(page, QStringLiteral("a-Lang")));
        QVERIFY(recordAndSave(view));
        // The first term's id, expected at the head of the written file.
        const QString recorded = page->list()->exerciseAt(0)->id();
        QVERIFY(!recorded.isEmpty());
        if (refused) {
            // The lesson editor holds a change, which the learner does not give up.
            QVERIFY(holdLessonChange(*form, storeExercise(QStringLiteral("Haus"), kGerman)));
            mFixture.tree().answerBoxes({2});
        }
        // Taken while the open list is written.
        QCoreApplication::postEvent(page->cmbTemplateList,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
        QCloseEvent event;
        form->closeEvent(&event);
        QCOMPARE(event.isAccepted(), !refused);
        // Chosen while the list was written; the list it names is not open yet.
        QCOMPARE(page->cmbTemplateList->currentText(), QStringLiteral("c-Kurz"));
        // The open list is still a-Lang and its file was written with the recorded id first.
        QCOMPARE(page->list()->title(), QStringLiteral("a-Lang"));
        QCOMPARE(TermListSteps::idsInFile(QStringLiteral("a-Lang")).value(0), recorded);
        if (!refused) {
            // After the form is gone, 50 ms of events must run nothing left over, and the file
            // still holds all 2000 terms.
            form.reset();
            QTest::qWait(50);
            QCOMPARE(TermListSteps::idsInFile(QStringLiteral("a-Lang")).size(), terms.size());
            return;
        }
        // The choice made during the write is carried out after the refused close: c-Kurz opens
        // with two rows and its first term.
        QTRY_VERIFY(page->list() && page->list()->title() == QStringLiteral("c-Kurz"));
        // Only the lesson view spoke.
        QCOMPARE(mFixture.tree().boxes().size(), 1);
        QCOMPARE(page->cmbTemplateList->currentText(), QStringLiteral("c-Kurz"));
        QCOMPARE(page->tblTemplate->model()->rowCount(), 2);
        QCOMPARE(view->tEditTerm->toPlainText(), QStringLiteral("eins"));
        QCOMPARE(TermListSteps::idsInFile(QStringLiteral("a-Lang")).size(), terms.size());
    }

    // The interface turns German while a term of a list read under English is open with a
    // translation in French: the next term asks nothing and every combo keeps its choice.
    void germanSwitchKeepsEveryChoice()
    {
        // Hund and Katze in German; a French translation is added to the first term before the
        // switch.
        ZoWordList::listDirectory().removeRecursively();
        QVERIFY(TermListSteps::writeList(QStringLiteral("Tiere"), {"Hund", "Katze"}, kGerman));
        auto form = newForm();
        CreateExerciseView* view = form->exerciseEditor();
        QVERIFY(TermListSteps::choose(view->templatePage(), QStringLiteral("Tiere")));
        QTest::mouseClick(view->btnAddField, Qt::LeftButton);
        auto* field = static_cast<FieldTranslation*>(view->fieldWidgets().first());
        field->tEditFieldValue1->setPlainText(QStringLiteral("chien"));
        field->cmbLanguages1->setCurrentIndex(field->cmbLanguages1->findText(QStringLiteral("French")));
        QCOMPARE(field->cmbLanguages1->currentText(), QStringLiteral("French"));

        // Each loaded translator lives in the vector; clearing it later destroys them, which also
        // removes them from the application.
        std::vector<std::unique_ptr<QTranslator>> german;
        const QDir dir(TestTree::distPath() + QStringLiteral("/Translations/Deutsch"));
        for (const QString& qm : dir.entryList({QStringLiteral("*.qm")}, QDir::Files)) {
            german.push_back(std::make_unique<QTranslator>());
            QVERIFY2(german.back()->load(dir.absoluteFilePath(qm)), qPrintable(qm));
            QCoreApplication::installTranslator(german.back().get());
        }
        // What the main window does at a change of the interface language.
        auto switchLanguage = [&form] {
            ZoDbHelper().releaseResources();
            QVERIFY(LanguageComboHelper::reloadCurrentUser());
            form->retranslateView();
            form->updateViewLists();
            form->refreshData();
        };
        switchLanguage();
        // The combos show translated names while keeping the same choices, and the open term is
        // unchanged.
        QCOMPARE(view->cmbLanguages->currentText(), QStringLiteral("Deutsch"));
        QCOMPARE(field->cmbLanguages1->currentText(), QStringLiteral("Französisch"));
        QCOMPARE(view->tEditTerm->toPlainText(), QStringLiteral("Hund"));

        // Saving after the switch asks nothing and moves on; the saved exercise keeps German's
        // language id although the shown name is Deutsch.
        QVERIFY(recordAndSave(view));
        QCOMPARE(view->tEditTerm->toPlainText(), QStringLiteral("Katze"));
        QCOMPARE(view->cmbLanguages->currentText(), QStringLiteral("Deutsch"));
        QCOMPARE(mFixture.tree().boxes(), QStringList());
        QCOMPARE(view->isModified(), 0);
        std::unique_ptr<ZoExercise> saved = loadExercise(TermListSteps::idsInFile(QStringLiteral("Tiere")).value(0));
        QVERIFY(saved);
        QCOMPARE(saved->term(), QStringLiteral("Hund"));
        QCOMPARE(ZoDbHelper().languageId(saved->language()), ZoDbHelper().languageId(kGerman));

        // With the translators gone, a second switch shows the English name again.
        german.clear();
        switchLanguage();
        QCOMPARE(view->cmbLanguages->currentText(), kGerman);
    }

    // Cancelling "Add Language..." leaves an untouched new exercise unchanged.
    void cancelledAddLanguageChangesNothing()
    {
        // An untouched new exercise stays unchanged after the wizard is cancelled, so maybeSave
        // asks nothing.
        auto view = newView();
        QCOMPARE(view->isModified(), 0);
        const int before = view->cmbLanguages->currentIndex();
        QSignalSpy chosen(view->findChild<LanguageComboHelper*>(), &LanguageComboHelper::languageChosen);
        activate(view->cmbLanguages, view->cmbLanguages->count() - 1);
        cancelNextWizard();
        QTRY_COMPARE(chosen.count(), 1);
        QCOMPARE(view->cmbLanguages->currentIndex(), before);
        QCOMPARE(view->isModified(), 0);
        QVERIFY(view->maybeSave());
        QCOMPARE(mFixture.tree().boxes(), QStringList());
    }

    void openChosenTakesTheObject()
    {
        const QString id = storeExercise(QStringLiteral("Baum"), kGerman);
        auto form = newForm();
        // The form takes ownership and deletes the exercise, which the QPointer shows as null.
        QPointer<ZoExercise> chosen = loadExercise(id).release();
        form->openChosen(chosen.data());
        QVERIFY(chosen.isNull());
        QCOMPARE(form->exerciseEditor()->tEditTerm->toPlainText(), QStringLiteral("Baum"));
        QCOMPARE(form->exerciseEditor()->currentId(), id);
    }

    void refreshDataResetsOnlyForAnotherUser()
    {
        // An opened exercise leaves its id on the session page; newSession then starts an unsaved
        // exercise with a language, a term and one field.
        const QString id = storeExercise(QStringLiteral("Baum"), kGerman);
        auto form = newForm();
        CreateExerciseView* view = form->exerciseEditor();
        auto stored = loadExercise(id);
        QVERIFY(view->openSession(stored.get()));
        view->newSession();
        activate(view->cmbLanguages, 2);
        view->tEditTerm->setPlainText(QStringLiteral("unsaved"));
        QTest::mouseClick(view->btnAddField, Qt::LeftButton);
        // A change of the interface language: same user.
        form->retranslateView();
        form->updateViewLists();
        form->refreshData();
        QCOMPARE(view->tEditTerm->toPlainText(), QStringLiteral("unsaved"));
        QCOMPARE(view->cmbLanguages->currentText(), QStringLiteral("French"));
        QCOMPARE(view->fieldWidgets().size(), 1);
        QVERIFY(view->isModified());
        QCOMPARE(view->sessionPage()->ids(), QStringList{id});

        // A different user clears everything without asking and fills the combo with that user's
        // only fluency.
        QVERIFY(SignedInUser::signIn(QStringLiteral("otto"), {QStringLiteral("Spanish")}));
        form->retranslateView();
        form->updateViewLists();
        form->refreshData();
        QCOMPARE(view->tEditTerm->toPlainText(), QString());
        QVERIFY(view->fieldWidgets().isEmpty());
        QVERIFY(!view->isModified());
        QVERIFY(view->sessionPage()->ids().isEmpty());
        QCOMPARE(ComboSteps::items(view->cmbLanguages), (QStringList{"Select Language", "Spanish", "Add Language..."}));
        QCOMPARE(mFixture.tree().boxes(), QStringList());
    }

    void helpTwiceLeavesOneWindow()
    {
        // A second Help click must reuse the first browser rather than open another.
        auto form = newForm();
        form->btnHelpClicked();
        form->btnHelpClicked();
        QCOMPARE(form->findChildren<HelpBrowser*>().size(), 1);
    }

    // The rows come from ScreenTexts: English or German, at the smallest and largest font.
    void textsOnScreen_data() { ScreenTexts::addLanguageAndFontRows(); }

    // Every page of the tab (exercise editor with its session list and term
    // list, lesson editor with its search table) shows its texts in full at
    // the smallest and largest font; in German after a switch none stays English.
    void textsOnScreen()
    {
        QFETCH(bool, german);
        QFETCH(int, pointSize);
        // A list, a stored exercise and a lesson containing it fill every page, so the tables and
        // field rows have content to show.
        ZoWordList::listDirectory().removeRecursively();
        QVERIFY(TermListSteps::writeList(QStringLiteral("Tiere"), {"Hund", "Katze"}, kGerman));
        const QString stored = storeExercise(QStringLiteral("Maus"), kGerman);
        QVERIFY(!stored.isEmpty());
        // The font is changed before the form is built, so the form is laid out at that size.
        ScreenTexts::PointSize size(pointSize);
        mFixture.host()->changeFont(pointSize);
        auto form = newForm();
        CreateExerciseView* view = form->exerciseEditor();
        QVERIFY(TermListSteps::choose(view->templatePage(), QStringLiteral("Tiere")));
        QTest::mouseClick(view->btnAddField, Qt::LeftButton);
        ZoLesson lesson;
        lesson.setTitle(QStringLiteral("Garten"));
        lesson.addExerciseId(stored);
        form->lessonEditor()->openSession(&lesson);
        form->lessonEditor()->findAll();

        // Each page in turn, as the learner opens it.
        auto everyPage = [&](const std::function<void(const QString&)>& look) {
            form->lstViewChoices->setCurrentRow(0);
            for (int tab = 0; tab < view->tabCreateView->count(); ++tab) {
                view->tabCreateView->setCurrentIndex(tab);
                QCoreApplication::processEvents();
                look(QStringLiteral("exercise page %1").arg(tab));
            }
            form->lstViewChoices->setCurrentRow(1);
            QCoreApplication::processEvents();
            look(QStringLiteral("lesson page"));
            form->lstViewChoices->setCurrentRow(0);
        };
        // The English texts are gathered first, to find any that stay the same after the switch to
        // German.
        QList<ScreenTexts::Shown> english;
        everyPage([&](const QString&) { english << ScreenTexts::shown(form.get(), true); });

        std::unique_ptr<ScreenTexts::German> de;
        if (german) {
            // The callback releases database resources and reloads the user, as a real switch of
            // interface language does.
            de = std::make_unique<ScreenTexts::German>([] {
                ZoDbHelper().releaseResources();
                LanguageComboHelper::reloadCurrentUser();
            });
            form->retranslateView();
            form->updateViewLists();
            form->refreshData();
            QList<ScreenTexts::Shown> shown;
            everyPage([&](const QString&) { shown << ScreenTexts::shown(form.get(), true); });
            // Words that are the same in both languages, the terms, the titles and the user's name
            // may stay as they were.
            const QStringList untranslated = ScreenTexts::untranslated(english, shown, ScreenTexts::sameWords(),
                                                                       {"Hund", "Katze", "Maus", "Tiere", "Garten",
                                                                        AuthoringTree::userName()});
            QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QStringLiteral("; "))));
        }
        // On every page, no text may be cut (retried while the layout settles), and the form's
        // least width must fit a maximised window's tab at large text.
        everyPage([&](const QString& page) {
            QTRY_VERIFY2(ScreenTexts::cut(form.get()).isEmpty(),
                         qPrintable(page + QStringLiteral(": ") + ScreenTexts::cut(form.get()).join("; ")));
            // Its least width fits a maximised window's tab at large text.
            const QString wide = ScreenTexts::widerThanLargeTextTab(form.get());
            QVERIFY2(wide.isEmpty(), qPrintable(page + QStringLiteral(": ") + wide));
        });
    }
};

// QTEST_MAIN builds the application and runs the suite; the moc include is needed because the test
// class is declared in this .cpp with Q_OBJECT.
QTEST_MAIN(TestComposer)
#include "tst_composer.moc"
