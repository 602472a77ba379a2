/*
 * Drives the exercise editor (CreateExerciseView) on the authoring tree with the scripted sound
 * plug-in. Each case types a term, picks a language index, clicks Record, calls saveSession or
 * maybeSave, then checks the boxes the tree logged, the rows in the store and the files in
 * Content. Box answers are queued with answerBoxes before the action that shows the box, and the
 * box log is removed whenever only boxes from a later step should count. Two cases launch an agent
 * process in its own tree, where a preloaded library limits free space, then open the database it
 * wrote and check it directly. init resets the tree and the audio plug-in's scripting properties
 * so that one case's scripted failure does not carry into the next.
 */
#include "AgentTree.h"
#include "AuthoringTree.h"
#include "CreateExerciseView.h"
#include "CreateSession.h"
#include "ExerciseFields.h"
#include "FailingWrites.h"
#include "FieldTranslation.h"
#include "ScriptedRecording.h"
#include "WizardDriver.h"
#include "ZoExercise.h"
#include "ZoLesson.h"

#include <QAudioDevice>
#include <QDir>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Hash = QHash<QString, QString>;

namespace {

const QString kGerman = QStringLiteral("German, Standard");

QString info(const QString& text)
{
    // Produces the logged form of an information box, so expected lists can be compared with what
    // boxes() returns.
    return WizardTestTree::info(text);
}

// The saving agent in its own tree; with full, writes under the tree count
// against the free space the agent sets.
struct SavingAgent : AgentTree
{
    // Runs the agent's role; empty, or what went wrong.
    QString run(const QString& role, bool full)
    {
        // With full set, the agent's environment gets the tree's path, so only writes under that
        // tree count against the free space the agent sets.
        AgentProcess agent = AgentTree::agent(full);
        if (full)
            agent.setEnvironment(QStringLiteral("VIREDA_FULL_DISK_PATH"), tree.path());
        agent.run(QStringLiteral(AGENT_EXECUTABLE), {role}, 60000);
        // failure returns an empty string when the agent run succeeded; callers pass it to
        // QVERIFY2 so any failure text shows up in the report.
        return agent.failure(3);
    }
};

} // namespace

class TestExerciseSave : public QObject
{
    Q_OBJECT

    AuthoringTree mFixture;

    // Each view comes fresh from the fixture, so cases do not share editor state.
    std::unique_ptr<CreateExerciseView> newView() const { return mFixture.newEditor(); }

    static void record(CreateExerciseView& view)
    {
        // Waits until Play is enabled, which is when the scripted take has finished and can be
        // saved.
        QTest::mouseClick(view.btnRecord, Qt::LeftButton);
        QTRY_VERIFY(view.btnPlay->isEnabled());
    }

    // Every stored exercise: its term, with its id.
    static QHash<QString, QString> storedTerms()
    {
        // Keyed by Id, so two exercises with the same term stay as separate entries.
        QHash<QString, QString> terms;
        const auto rows = AuthoringTree::store()->search(QStringLiteral("Exercise"),
                                                         {{QStringLiteral("Term"), QString()}});
        for (const Hash& row : rows)
            terms.insert(row.value(QStringLiteral("Id")), row.value(QStringLiteral("Term")));
        return terms;
    }

    // A new exercise "Haus" in German with a translation, saved; its id.
    QString saveNew(CreateExerciseView& view, const QString& term = QStringLiteral("Haus"))
    {
        // Language index 1 is the German entry these tests store; refusedSaves uses index 0 for
        // "no language", and storedExercise uses 2 for another language.
        view.cmbLanguages->setCurrentIndex(1);
        view.tEditTerm->setPlainText(term);
        record(view);
        view.addField(QStringLiteral("Translation"), {{"Value", "house"}, {"Language", "French"}});
        // The new id is found by diffing ids before and after the save. An empty string is
        // returned if saveSession does not return 1 or no new id appears.
        const QStringList before = storedTerms().keys();
        if (view.saveSession() != 1)
            return {};
        const QStringList after = storedTerms().keys();
        for (const QString& id : after) {
            if (!before.contains(id))
                return id;
        }
        return {};
    }

    std::unique_ptr<ZoExercise> load(const QString& id)
    {
        // The test owns the loaded exercise; the pointer is null for an unknown id.
        return std::unique_ptr<ZoExercise>(AuthoringTree::store()->getExercise(QStringLiteral("Exercise"), id));
    }

private slots:
    void initTestCase() { QVERIFY(mFixture.setUp()); }
    void cleanupTestCase() { mFixture.tearDown(); }

    void init()
    {
        QVERIFY(mFixture.reset());
        // recordMs 200 gives every take a short fixed length. The other properties clear scripted
        // failures and a delayed first sample set by an earlier case.
        AuthoringTree::audioObject()->setProperty("recordMs", 200);
        AuthoringTree::audioObject()->setProperty("failWrite", QString());
        AuthoringTree::audioObject()->setProperty("failRecord", false);
        AuthoringTree::audioObject()->setProperty("firstSampleMs", 0);
    }

    void newExerciseIsStoredWithItsId()
    {
        auto view = newView();
        QSignalSpy saved(view.get(), SIGNAL(saveExercise(ZoExercise*)));
        // The padded term is stored trimmed. No box is logged after a successful save, and
        // saveExercise fires exactly once.
        const QString id = saveNew(*view, QStringLiteral("  Haus  "));
        QVERIFY(!id.isEmpty());
        QCOMPARE(mFixture.tree().boxes(), QStringList());
        QCOMPARE(saved.count(), 1);

        auto stored = load(id);
        QVERIFY(stored);
        QCOMPARE(stored->term(), QStringLiteral("Haus"));
        QCOMPARE(stored->language(), kGerman);
        QCOMPARE(stored->voice(), QStringLiteral("maria"));
        QCOMPARE(stored->creator(), QStringLiteral("maria"));
        // A new exercise is stored with pId "0", in the Content media path, with its single
        // Translation field.
        QCOMPARE(stored->pId(), QStringLiteral("0"));
        QCOMPARE(stored->mediaPath(), QStringLiteral("Content"));
        QVERIFY(QFileInfo::exists(mFixture.contentPath(stored->mediaName())));
        QCOMPARE(stored->fields().values(QStringLiteral("Translation")).size(), 1);

        // Cleared for the next exercise: fields stay, emptied; the recording is gone.
        QCOMPARE(view->tEditTerm->toPlainText(), QString());
        // One field widget remains with empty values, Save is off, the view is unmodified, and the
        // temporary take has been deleted.
        QCOMPARE(view->fieldWidgets().size(), 1);
        QCOMPARE(view->fieldWidgets().first()->values(), Hash());
        QVERIFY(!view->btnSave->isEnabled());
        QVERIFY(!view->isModified());
        QVERIFY(!QFileInfo::exists(mFixture.contentPath(QStringLiteral("AudioTemp.tmp"))));

        // The session page lists the newly saved id, which later cases use to reopen it.
        QCOMPARE(view->sessionPage()->ids(), QStringList{id});
    }

    void refusedSaves_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<QString>("fieldLanguage");
        QTest::addColumn<QString>("message");
        // An empty term and a whitespace-only term give the same refusal. A Translation whose
        // language is "Select Language" is refused for its missing language.
        QTest::newRow("no term") << "" << 1 << true << ""
                                 << "You must supply a Study Term to save this Exercise.";
        QTest::newRow("blank term") << "  \n " << 1 << true << ""
                                    << "You must supply a Study Term to save this Exercise.";
        QTest::newRow("no language") << "Haus" << 0 << true << ""
                                     << "You must select a language for this Study Term.";
        QTest::newRow("no recording") << "Haus" << 1 << false << ""
                                      << "You must supply a recording to save this Exercise.";
        QTest::newRow("translation without language") << "Haus" << 1 << true << "Select Language"
                                                      << "Please select a language for the Translation.";
    }

    void refusedSaves()
    {
        QFETCH(QString, term);
        QFETCH(int, language);
        QFETCH(bool, recording);
        QFETCH(QString, fieldLanguage);
        QFETCH(QString, message);
        auto view = newView();
        view->cmbLanguages->setCurrentIndex(language);
        view->tEditTerm->setPlainText(term);
        if (recording)
            record(*view);
        if (!fieldLanguage.isEmpty())
            view->addField(QStringLiteral("Translation"), {{"Value", "house"}, {"Language", fieldLanguage}});
        const auto before = storedTerms();
        // A refused save returns 0, logs one information box, stores nothing, and leaves the typed
        // term in the editor.
        QCOMPARE(view->saveSession(), 0);
        QCOMPARE(mFixture.tree().boxes(), QStringList{info(message)});
        QCOMPARE(storedTerms(), before);
        QCOMPARE(view->tEditTerm->toPlainText(), term);
    }

    void maybeSaveYesSaves_data()
    {
        QTest::addColumn<bool>("recording");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("newRows");
        QTest::newRow("complete exercise is stored") << true << 1 << 1;
        QTest::newRow("refused save keeps the user here") << false << 0 << 0;
    }

    void maybeSaveYesSaves()
    {
        QFETCH(bool, recording);
        QFETCH(int, result);
        QFETCH(int, newRows);
        auto view = newView();
        view->cmbLanguages->setCurrentIndex(1);
        view->tEditTerm->setPlainText(QStringLiteral("Haus"));
        if (recording)
            record(*view);
        const auto before = storedTerms();
        // Answer 0 picks Yes in the "save the changes?" box, so maybeSave goes on to save.
        mFixture.tree().answerBoxes({0});
        QCOMPARE(view->maybeSave(), result);
        QCOMPARE(storedTerms().size(), before.size() + newRows);
        QStringList expected{
            WizardTestTree::box(MessageBoxHelper::Question,
                                QStringLiteral("Do you want to save the changes made to the Exercise?"),
                                {QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("Cancel")})};
        // Without a recording, Yes leads to the refusal box after the question, and maybeSave
        // returns 0 so the user stays in the editor.
        if (!recording)
            expected << info(QStringLiteral("You must supply a recording to save this Exercise."));
        QCOMPARE(mFixture.tree().boxes(), expected);
    }

    // A recording that leaves nothing new: its file could not be written (the
    // disk fills while it runs), no microphone was found, or the take was too
    // short to hold a sample. The learner is told at once and why, the earlier
    // recording (a take not yet saved, or the stored sound) stays and can be
    // played and saved, and without one a later save names the cause instead
    // of asking for a recording.
    void lostRecording_data()
    {
        QTest::addColumn<int>("cause"); // ScriptedRecording::Failure
        QTest::addColumn<QString>("ending");
        // "none" has no earlier sound, "take" has an unsaved take in AudioTemp.tmp, and "stored"
        // reopens a saved exercise whose stored sound must survive.
        QTest::addColumn<QString>("earlier"); // "none", "take", "stored"
        const int full = ScriptedRecording::DiskFull;
        const int noMicrophone = ScriptedRecording::NoMicrophone;
        const int tooShort = ScriptedRecording::TooShort;
        QTest::newRow("disk full, ends by itself") << full << "by itself"
                                                   << "none";
        QTest::newRow("disk full, stopped") << full << "stop"
                                            << "none";
        QTest::newRow("disk full, leaving the exercise stops it") << full << "leave"
                                                                  << "none";
        QTest::newRow("disk full, the stored sound stays") << full << "by itself"
                                                           << "stored";
        QTest::newRow("disk full, the earlier take stays") << full << "stop"
                                                           << "take";
        QTest::newRow("no microphone") << noMicrophone << "never"
                                       << "none";
        QTest::newRow("no microphone, the earlier take stays") << noMicrophone << "never"
                                                               << "take";
        QTest::newRow("no microphone, the stored sound stays") << noMicrophone << "never"
                                                               << "stored";
        QTest::newRow("too short") << tooShort << "stop"
                                   << "none";
        QTest::newRow("too short, the earlier take stays") << tooShort << "stop"
                                                           << "take";
        QTest::newRow("too short, leaving the exercise stops it") << tooShort << "leave"
                                                                  << "take";
    }

    void lostRecording()
    {
        QFETCH(int, cause);
        QFETCH(QString, ending);
        QFETCH(QString, earlier);
        // The warning text each scripted failure should raise; the same text appears later as an
        // information box when a save has no recording.
        const QString told = ScriptedRecording::told(ScriptedRecording::Failure(cause));
        auto view = newView();
        QString earlierSound;
        QByteArray earlierTake;
        // The stored exercise is reopened and given a Notes field, so the view has a change and
        // Save can be enabled once the failed take is over.
        if (earlier == QLatin1String("stored")) {
            const QString id = saveNew(*view);
            QVERIFY(!id.isEmpty());
            auto exercise = load(id);
            QVERIFY(view->openSession(exercise.get()));
            earlierSound = exercise->mediaName();
            view->addField(QStringLiteral("Notes"), {{"Value", "a note"}, {"Language", kGerman}});
        } else {
            view->cmbLanguages->setCurrentIndex(1);
            view->tEditTerm->setPlainText(QStringLiteral("Haus"));
            if (earlier == QLatin1String("take")) {
                record(*view);
                earlierSound = QStringLiteral("AudioTemp.tmp");
                QFile take(mFixture.contentPath(earlierSound));
                QVERIFY(take.open(QIODevice::ReadOnly));
                // The take's bytes are kept to prove later that the failed recording did not
                // overwrite or truncate AudioTemp.tmp.
                earlierTake = take.readAll();
                QVERIFY(earlierTake.startsWith("RIFF"));
            }
        }
        QObject* audio = AuthoringTree::audioObject();
        ScriptedRecording::fail(audio, ScriptedRecording::Failure(cause));
        // Only "by itself" rows give the take a length of 200 ms. The other rows end it with Stop,
        // by leaving the exercise, or fail before Stop lights.
        audio->setProperty("recordMs", ending == QLatin1String("by itself") ? 200 : -1);
        // Removing the log means the boxes compared below come only from this recording.
        QFile::remove(mFixture.tree().boxLogPath());

        QTest::mouseClick(view->btnRecord, Qt::LeftButton);
        if (ending == QLatin1String("stop") || ending == QLatin1String("leave")) {
            QVERIFY(AuthoringTree::audio()->isRecording());
            QVERIFY(view->btnStop->isEnabled());
            if (ending == QLatin1String("stop"))
                QTest::mouseClick(view->btnStop, Qt::LeftButton);
            else
                QCOMPARE(view->customLeave(), 1);
        }
        if (ending == QLatin1String("never")) {
            // Told at once: Stop never lights.
            QVERIFY(!view->btnStop->isEnabled());
            // A failure with no microphone is reported before Stop ever lights, so the warning is
            // already logged right after the click.
            QCOMPARE(mFixture.tree().boxes(), QStringList{WizardTestTree::warning(told)});
        }
        QTRY_VERIFY(!view->btnStop->isEnabled());
        QVERIFY(!AuthoringTree::audio()->isRecording());
        // Told once, at once: the next polls add nothing.
        QTest::qWait(500);
        QCOMPARE(mFixture.tree().boxes(), QStringList{WizardTestTree::warning(told)});
        const bool kept = earlier != QLatin1String("none");
        // AudioTemp.tmp exists only when an earlier take exists. A failed take never leaves one
        // behind in the "none" and "stored" rows.
        QCOMPARE(QFileInfo::exists(mFixture.contentPath(QStringLiteral("AudioTemp.tmp"))),
                 earlier == QLatin1String("take"));
        if (earlier == QLatin1String("take")) {
            QFile take(mFixture.contentPath(QStringLiteral("AudioTemp.tmp")));
            QVERIFY(take.open(QIODevice::ReadOnly));
            QCOMPARE(take.readAll(), earlierTake);
        }
        QVERIFY(view->btnRecord->isEnabled());
        QCOMPARE(view->btnPlay->isEnabled(), kept);
        QCOMPARE(view->btnSave->isEnabled(), kept);
        // The view's sound file falls back to the earlier take or the stored sound, or to none,
        // which is what Play and Save depend on.
        QCOMPARE(view->soundFile(), earlierSound);
        if (earlier == QLatin1String("stored"))
            return;

        // Leaving with "Yes" to saving: the earlier take is saved; without
        // one, the cause, not a request for a recording.
        QFile::remove(mFixture.tree().boxLogPath());
        mFixture.tree().answerBoxes({0});
        const auto before = storedTerms();
        // maybeSave returns 1 and adds a row only when an earlier take was kept. Otherwise the
        // second box, after the question, names the recording failure.
        QCOMPARE(view->maybeSave(), kept ? 1 : 0);
        QCOMPARE(storedTerms().size(), before.size() + (kept ? 1 : 0));
        if (!kept)
            QCOMPARE(mFixture.tree().boxes().value(1), info(told));
    }

    void noSignedInUserSaysWhy()
    {
        auto view = newView();
        view->cmbLanguages->setCurrentIndex(1);
        view->tEditTerm->setPlainText(QStringLiteral("Haus"));
        record(*view);
        // The user is cleared after recording, so every other condition for a save is met and only
        // the sign-in refusal can apply.
        AuthoringTree::users()->clearCurrentUser();
        const auto before = storedTerms();
        QCOMPARE(view->saveSession(), 0);
        QCOMPARE(mFixture.tree().boxes(),
                 QStringList{info(QStringLiteral("You must be signed in to save this Exercise."))});
        QCOMPARE(storedTerms(), before);
    }

    void noStoreIsAFailedSave()
    {
        TestTree& tree = mFixture.tree().tree();
        // The link's target is saved first so that the plug-in can be put back after the editor
        // has been built without it.
        const QString link = tree.filePath(QStringLiteral("Plugins_dll/Managers/Storekeeper.so"));
        const QString target = QFileInfo(link).symLinkTarget();
        QVERIFY(tree.removePlugin(QStringLiteral("Managers"), QStringLiteral("Storekeeper.so")));
        auto view = newView();
        // The store plug-in is back for the test's own queries, while the view keeps what it got
        // when it was built.
        QVERIFY(tree.addPlugin(target, QStringLiteral("Managers")));
        const auto before = storedTerms();
        view->cmbLanguages->setCurrentIndex(1);
        view->tEditTerm->setPlainText(QStringLiteral("Haus"));
        record(*view);
        QCOMPARE(view->saveSession(), 0);
        QCOMPARE(mFixture.tree().boxes(),
                 QStringList{info(QStringLiteral("Unknown error.  Exercise could not be saved."))});
        QCOMPARE(storedTerms(), before);
        // After the failed save the typed term stays and Save remains enabled, so the user can try
        // again.
        QCOMPARE(view->tEditTerm->toPlainText(), QStringLiteral("Haus"));
        QVERIFY(view->btnSave->isEnabled());
    }

    void failedWriteSaysWhy_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("reason");
        QTest::newRow("disk full") << "full"
                                   << "The disk is full.  Exercise could not be saved.\n\n"
                                      "Please free some space on it, then save again.";
        QTest::newRow("database read-only")
            << "readonly"
            << "The local database cannot be written: the file or its folder is read-only.  "
               "Exercise could not be saved.\n\n"
               "Please make sure that you may write to them, then start Vireda again.";
    }

    // The cause SQLite reports is named, and the recording copied for the
    // failed save does not stay behind in "Content".
    void failedWriteSaysWhy()
    {
        QFETCH(QString, cause);
        QFETCH(QString, reason);
        auto view = newView();
        view->cmbLanguages->setCurrentIndex(1);
        view->tEditTerm->setPlainText(QStringLiteral("Haus"));
        record(*view);
        const auto before = storedTerms();
        // The listing is taken after recording, so it includes the take. Equality afterwards shows
        // the copy made for the failed save was removed.
        const QStringList content = QDir(mFixture.contentPath(QString())).entryList(QDir::Files | QDir::Hidden);

        const bool full = cause == QLatin1String("full");
        // A long note needs pages of its own, which the full file cannot give.
        if (full)
            view->addField(QStringLiteral("Notes"),
                           {{"Value", QString(6000, QLatin1Char('n'))}, {"Language", kGerman}});
        int result = -1;
        {
            FailingWrites failing(full ? FailingWrites::DiskFull : FailingWrites::ReadOnly);
            QVERIFY(failing.isValid());
            // The failing scope ends before the checks read the store again.
            result = view->saveSession();
        }
        QCOMPARE(result, 0);
        QCOMPARE(mFixture.tree().boxes(), QStringList{info(reason)});
        QCOMPARE(storedTerms(), before);
        QCOMPARE(QDir(mFixture.contentPath(QString())).entryList(QDir::Files | QDir::Hidden), content);
        QCOMPARE(view->tEditTerm->toPlainText(), QStringLiteral("Haus"));
        QVERIFY(view->btnSave->isEnabled());
    }

    // A real full disk in the saving process: the preloaded library makes
    // writes under the tree fail with ENOSPC as SQLite writes its pages.
    void fullDiskLosesNothing()
    {
        SavingAgent agent;
        QVERIFY(agent.prepare(true));
        TestTree& tree = agent.tree;
        // The database the agent wrote in its own tree; it is opened directly after each run.
        const QString db = tree.filePath(QStringLiteral("vireda.db"));
        const auto run = [&agent](const QString& role, bool full) { return agent.run(role, full); };
        const auto boxes = [&agent] { return agent.boxes(); };
        // The database holds what it should and every sound in "Content" is a stored exercise's.
        const auto check = [&](const QStringList& terms) {
            QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("afterwards"));
            file.setDatabaseName(db);
            QVERIFY(file.open());
            {
                QSqlQuery q(file);
                // integrity_check must return the single row "ok" after the interrupted write.
                QVERIFY(q.exec(QStringLiteral("pragma integrity_check")) && q.next());
                QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
                // Exercises with their term and sound; no term or sound row of a failed save.
                QVERIFY(q.exec(QStringLiteral("select mv, mmfn from v_e order by mv")));
                QStringList stored;
                QStringList sounds;
                while (q.next()) {
                    stored << q.value(0).toString();
                    sounds << q.value(1).toString();
                }
                QCOMPARE(stored, terms);
                // Both counts must equal the number of stored terms, so neither table keeps a row
                // from the failed save.
                QVERIFY(q.exec(QStringLiteral("select (select count(*) from tm where tmttmtid = 1), "
                                              "(select count(*) from mm)"))
                        && q.next());
                QCOMPARE(q.value(0).toInt(), terms.size());
                QCOMPARE(q.value(1).toInt(), terms.size());
                // Both lists are sorted, so the comparison shows each .wav in Content belongs to a
                // stored exercise and each stored sound has its file.
                sounds.sort();
                QStringList files =
                    QDir(tree.filePath(QStringLiteral("Content"))).entryList({QStringLiteral("*.wav")}, QDir::Files);
                files.sort();
                QCOMPARE(files, sounds);
            }
            // The handle is closed and released before removeDatabase, which Qt requires when no
            // QSqlDatabase copy of the connection should still be in use.
            file.close();
            file = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("afterwards"));
        };

        // The first run saves "Haus", then fails to save "Baum" under the limited free space; it
        // must log exactly the disk-full box.
        QString failure = run(QStringLiteral("fullDisk"), true);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(boxes(), QStringList{info(QStringLiteral("The disk is full.  Exercise could not be saved.\n\n"
                                                          "Please free some space on it, then save again."))});
        check({QStringLiteral("Haus")});
        // Stop here if the database check failed, so the restart run does not start from a damaged
        // file.
        if (QTest::currentTestFailed())
            return;

        // The second run has no space limit. It finds "Haus", stores "Baum", and the log still
        // holds one box in all.
        failure = run(QStringLiteral("afterRestart"), false);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(boxes().size(), 1);
        check({QStringLiteral("Baum"), QStringLiteral("Haus")});
    }

    // The disk fills while the real sound plug-in records: the recording ends
    // at once, nothing of it stays in "Content", and the learner is told that
    // the disk is full, with Play and Save off.
    void fullDiskWhileRecording()
    {
        // The real sound plug-in needs an audio input; without one the case is skipped.
        if (QMediaDevices::defaultAudioInput().isNull())
            QSKIP("No PulseAudio server reachable: start one and set PULSE_SERVER (scripts/test does).");
        SavingAgent agent;
        QVERIFY(agent.prepare(false));
        const QString failure = agent.run(QStringLiteral("fullDiskWhileRecording"), true);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(agent.boxes(), QStringList{WizardTestTree::warning(
                                    QStringLiteral("Your recording could not be written.\n\nThe disk is full. Please "
                                                   "free some space on it, then record again."))});
        // No file matching AudioTemp, hidden or not, stays in the agent's Content after the failed
        // recording.
        QCOMPARE(QDir(agent.tree.filePath(QStringLiteral("Content")))
                     .entryList({QStringLiteral("*AudioTemp*")}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    void storedExercise_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("newRows");
        QTest::addColumn<bool>("overwritten");
        // "question" means the overwrite-or-new box is expected; an empty message means no box at
        // all. The answers 0, 1, 2 and -1 pick Save as New, Overwrite, Cancel, or close the box.
        const QString question = QStringLiteral("question");
        QTest::newRow("unchanged") << "none" << QList<int>{} << "You haven't made any changes!" << 0 << 0 << false;
        QTest::newRow("field, save as new") << "field" << QList<int>{0} << question << 1 << 1 << false;
        QTest::newRow("field, overwrite") << "field" << QList<int>{1} << question << 1 << 0 << true;
        QTest::newRow("field, cancel") << "field" << QList<int>{2} << question << 0 << 0 << false;
        QTest::newRow("field, box closed") << "field" << QList<int>{-1} << question << 0 << 0 << false;
        QTest::newRow("term changed: new without asking") << "term" << QList<int>{} << "" << 1 << 1 << false;
        QTest::newRow("language changed, old recording")
            << "language" << QList<int>{} << "Please supply a new recording for this Exercise." << 0 << 0 << false;
        QTest::newRow("language changed, new recording") << "language+record" << QList<int>{} << "" << 1 << 1 << false;
    }

    void storedExercise()
    {
        QFETCH(QString, change);
        QFETCH(QList<int>, answers);
        QFETCH(QString, message);
        QFETCH(int, result);
        QFETCH(int, newRows);
        QFETCH(bool, overwritten);
        auto view = newView();
        const QString id = saveNew(*view);
        QVERIFY(!id.isEmpty());
        auto original = load(id);
        // Right after opening, the view is unmodified and reports the stored id as its current
        // one.
        QVERIFY(view->openSession(original.get()));
        QVERIFY(!view->isModified());
        QCOMPARE(view->currentId(), id);

        if (change.startsWith(QLatin1String("field"))) {
            view->addField(QStringLiteral("Notes"), {{"Value", "a note"}, {"Language", kGerman}});
        } else if (change == QLatin1String("term")) {
            view->tEditTerm->setPlainText(QStringLiteral("Häuser"));
        } else if (change.startsWith(QLatin1String("language"))) {
            // Index 2 selects another language. Without a new recording the old sound is refused;
            // with one, a new exercise is stored.
            view->cmbLanguages->setCurrentIndex(2);
            if (change.endsWith(QLatin1String("record")))
                record(*view);
        }
        QFile::remove(mFixture.tree().boxLogPath());
        // Answers are queued after the log is cleared, so only boxes from this save are compared
        // and answered.
        mFixture.tree().answerBoxes(answers);
        const auto before = storedTerms();
        QCOMPARE(view->saveSession(), result);

        QStringList expectedBoxes;
        if (message == QLatin1String("question"))
            expectedBoxes << WizardTestTree::box(
                MessageBoxHelper::Question,
                QStringLiteral("Do you want to save this as a new Exercise or overwrite the existing one?"),
                {QStringLiteral("Save as New"), QStringLiteral("Overwrite"), QStringLiteral("Cancel")});
        else if (!message.isEmpty())
            expectedBoxes << info(message);
        QCOMPARE(mFixture.tree().boxes(), expectedBoxes);

        const auto after = storedTerms();
        QCOMPARE(after.size(), before.size() + newRows);
        auto stored = load(id);
        QVERIFY(stored);
        // Only an overwrite adds Notes to the original row. It also keeps its media id and a
        // single Translation, so no field is duplicated.
        QCOMPARE(stored->fields().contains(QStringLiteral("Notes")), overwritten);
        if (overwritten) {
            QCOMPARE(stored->mediaId(), original->mediaId());
            QCOMPARE(stored->fields().values(QStringLiteral("Translation")).size(), 1);
        }
    }

    void savedExerciseReopensUnchanged()
    {
        auto view = newView();
        const QString id = saveNew(*view);
        QCOMPARE(view->sessionPage()->ids(), QStringList{id});
        // Reopening goes through the session page's selection, and the reopened view must treat
        // the exercise as unchanged.
        view->sessionPage()->tblSession->selectRow(0);
        QCOMPARE(view->sessionPage()->selectedId(), id);
        view->sessionPage()->openExercise();
        QCOMPARE(view->currentId(), id);
        QCOMPARE(view->tEditTerm->toPlainText(), QStringLiteral("Haus"));
        QCOMPARE(view->saveSession(), 0);
        QCOMPARE(mFixture.tree().boxes(), QStringList{info(QStringLiteral("You haven't made any changes!"))});
    }

    void sessionListAsksBeforeOpeningAnother()
    {
        auto view = newView();
        const QString first = saveNew(*view, QStringLiteral("eins"));
        const QString second = saveNew(*view, QStringLiteral("zwei"));
        QCOMPARE(view->sessionPage()->ids(), (QStringList{first, second}));
        view->tEditTerm->setPlainText(QStringLiteral("unsaved"));
        view->sessionPage()->tblSession->selectRow(0);
        // Answer 2 cancels the "save changes?" question, so the unsaved term stays and one box was
        // shown. Answer 1 later declines saving, and the first exercise opens.
        mFixture.tree().answerBoxes({2});
        QTest::keyClick(view->sessionPage()->tblSession, Qt::Key_Return);
        QCOMPARE(view->tEditTerm->toPlainText(), QStringLiteral("unsaved"));
        QCOMPARE(mFixture.tree().boxes().size(), 1);

        mFixture.tree().answerBoxes({1});
        QTest::keyClick(view->sessionPage()->tblSession, Qt::Key_Return);
        QCOMPARE(view->tEditTerm->toPlainText(), QStringLiteral("eins"));
        QCOMPARE(view->currentId(), first);
    }

    void sessionListDropsChangedAndDeletedRows()
    {
        auto view = newView();
        const QString kept = saveNew(*view, QStringLiteral("bleibt"));
        const QString changed = saveNew(*view, QStringLiteral("ändert"));
        const QString deleted = saveNew(*view, QStringLiteral("geht"));
        QCOMPARE(view->sessionPage()->ids(), (QStringList{kept, changed, deleted}));
        auto source = load(changed);
        // One row's term is changed and another row is deleted directly in the store; after
        // customRefresh the list keeps only the untouched id.
        source->setTerm(QStringLiteral("anders"));
        QVERIFY(AuthoringTree::store()->overwrite(QStringLiteral("Exercise"), changed, source.get()));
        QVERIFY(AuthoringTree::store()->remove(QStringLiteral("Exercise"), {deleted}));
        view->customRefresh();
        QCOMPARE(view->sessionPage()->ids(), QStringList{kept});
    }

    void minusIconRemovesRow()
    {
        auto view = newView();
        const QString first = saveNew(*view, QStringLiteral("eins"));
        const QString second = saveNew(*view, QStringLiteral("zwei"));
        CreateSession* page = view->sessionPage();
        // A left click at x 15, a right click, and a click in column 2 all leave both rows. Only a
        // left click at x 5 in column 1 removes the row.
        page->tblSessionClicked(0, 1, Qt::LeftButton, QPoint(15, 3));
        page->tblSessionClicked(0, 1, Qt::RightButton, QPoint(5, 3));
        page->tblSessionClicked(0, 2, Qt::LeftButton, QPoint(5, 3));
        QCOMPARE(page->ids(), (QStringList{first, second}));
        page->tblSessionClicked(0, 1, Qt::LeftButton, QPoint(5, 3));
        QCOMPARE(page->ids(), QStringList{second});
        QCOMPARE(page->tblSession->rowCount(), 1);
        QCOMPARE(page->tblSession->text(0, 0), second);
    }

    void saveAsLessonStoresTheListInOrder()
    {
        auto view = newView();
        const QString a = saveNew(*view, QStringLiteral("a"));
        const QString b = saveNew(*view, QStringLiteral("b"));
        const QString c = saveNew(*view, QStringLiteral("c"));
        // The timer fires once saveAsLesson's dialog runs its event loop. It fills in the title
        // and accepts; a failed QVERIFY in it only leaves the lambda.
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto* title = dialog->findChild<QLineEdit*>(QStringLiteral("lEditTitle"));
            QVERIFY(title);
            title->setText(QStringLiteral("Drei Wörter"));
            QMetaObject::invokeMethod(dialog, "btnOkClicked");
        });
        QMetaObject::invokeMethod(view->sessionPage(), "saveAsLesson");
        QCOMPARE(mFixture.tree().boxes(), QStringList{info(QStringLiteral("Lesson Saved."))});
        // After saving, the session list is empty, and the one lesson with that title stores the
        // three ids in list order as EId1 to EId3.
        QVERIFY(view->sessionPage()->ids().isEmpty());
        const auto lessons = AuthoringTree::store()->search(QStringLiteral("Lesson"), {{"Title", "Drei Wörter"}});
        QCOMPARE(lessons.size(), 1);
        QCOMPARE(lessons.first().value("EId1"), a);
        QCOMPARE(lessons.first().value("EId2"), b);
        QCOMPARE(lessons.first().value("EId3"), c);
    }
};

QTEST_MAIN(TestExerciseSave)
#include "tst_exercisesave.moc"
