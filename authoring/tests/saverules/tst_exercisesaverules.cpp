/*
 * Tests ExerciseSaveRules on a fresh authoring tree without the editor widget. Each case builds a
 * Draft, runs save with a scripted answer to the overwrite-or-new question, and checks the
 * Outcome's status, message and exercise against the store and the sound folder. The helpers
 * snapshot the sorted stored ids and the content file list before a save, so a refusal or a failed
 * write can be shown to leave both exactly as they were. record() has to run before a draft points
 * at the new recording file, because several cases depend on that file existing or being missing.
 * init() resets the tree and deletes any leftover recording so that every case starts without one.
 */
#include "AuthoringTree.h"
#include "ExerciseSaveRules.h"
#include "FailingWrites.h"
#include "ZoExercise.h"

#include <QDir>
#include <QFile>
#include <QTranslator>
#include <QtTest>

#include <memory>

using Hash = QHash<QString, QString>;
using Rules = ExerciseSaveRules;

namespace {

// Used both for new drafts and for mFixture.storeExercise, so a stored draft and a new draft carry
// the same language text. The "stored language" case swaps it for French to force a language
// change.
const QString kGerman = QStringLiteral("German, Standard");
const QString kNewRecording = QStringLiteral("new");

} // namespace

// The save rules without the editor: the real store and the scripted sound
// plug-in on a fresh tree, "maria" signed in with German and French.
class TestExerciseSaveRules : public QObject
{
    Q_OBJECT

    AuthoringTree mFixture;

    // Searches exercises with an empty Term filter and keeps each row's Id. The sort makes two
    // snapshots comparable with QCOMPARE whatever order the store returns rows in.
    static QStringList storedIds()
    {
        QStringList ids;
        const auto rows = AuthoringTree::store()->search(QStringLiteral("Exercise"),
                                                         {{QStringLiteral("Term"), QString()}});
        for (const Hash& row : rows)
            ids << row.value(QStringLiteral("Id"));
        ids.sort();
        return ids;
    }

    QStringList soundFiles() const
    {
        // Includes hidden files and sorts by name, so any file a save adds or leaves behind in the
        // content folder shows up as a list difference.
        return QDir(mFixture.contentPath(QString())).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    std::unique_ptr<ZoExercise> load(const QString& id) const
    {
        // Takes ownership of the pointer getExercise returns. The result is null when the id is
        // not stored, which callers check with QVERIFY.
        return std::unique_ptr<ZoExercise>(AuthoringTree::store()->getExercise(QStringLiteral("Exercise"), id));
    }

    // A recording just made, as the sound plug-in leaves it.
    bool record() const
    {
        QFile file(mFixture.contentPath(Rules::newRecordingFile()));
        // Writes 12 bytes beginning with RIFF. It returns false if the file cannot be opened or
        // the write is short, so QVERIFY(record()) stops the case before any save runs.
        return file.open(QIODevice::WriteOnly) && file.write("RIFF----WAVE") == 12;
    }

    // A draft of a new exercise "Haus" in German with the recording just made.
    Rules::Draft newDraft() const
    {
        Rules::Draft draft;
        draft.term = QStringLiteral("Haus");
        draft.language = kGerman;
        // Points at the sound folder and the fixed new-recording name that record() fills.
        // modified is true because a new exercise always counts as a change.
        draft.soundDir = Rules::soundDir();
        draft.soundFile = Rules::newRecordingFile();
        draft.modified = true;
        return draft;
    }

    // A draft showing the stored exercise "id" unchanged.
    Rules::Draft storedDraft(const QString& id) const
    {
        // Copies term, language, media path and media name from the stored row, and marks the
        // draft as existing with its storedId. modified keeps its default, so each caller decides
        // whether the draft counts as changed. If the id cannot be loaded, the default draft comes
        // back instead.
        auto stored = load(id);
        Rules::Draft draft;
        if (!stored)
            return draft;
        draft.term = stored->term();
        draft.language = stored->language();
        draft.soundDir = stored->mediaPath();
        draft.soundFile = stored->mediaName();
        draft.storedId = id;
        draft.existing = true;
        return draft;
    }

    // Runs the rules with "answer" for the question; whether it was asked.
    static Rules::Outcome save(const Rules::Draft& draft, Rules::Choice answer, bool* asked, bool signedIn = true)
    {
        *asked = false;
        // A null user stands for nobody signed in; only the "signed out" row passes signedIn as
        // false.
        const ZoUser* user = signedIn ? AuthoringTree::users()->currentUser() : nullptr;
        // The lambda is the question callback. Only a save that reaches the question sets *asked,
        // so asked stays false for every refusal made before it.
        return Rules(AuthoringTree::audio(), AuthoringTree::store()).save(draft, user, [&] {
            *asked = true;
            return answer;
        });
    }

private slots:
    void initTestCase() { QVERIFY(mFixture.setUp()); }
    void cleanupTestCase() { mFixture.tearDown(); }
    void init()
    {
        // The recording is removed after the reset so that a file left by the previous case cannot
        // satisfy the "no recording" or "lost" rows.
        QVERIFY(mFixture.reset());
        QFile::remove(mFixture.contentPath(Rules::newRecordingFile()));
    }

    void refusals_data()
    {
        // Each row names a draft change, the answer to give if asked, the expected status, whether
        // the question must be asked, and the exact message. Cancelled rows expect an empty
        // message.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("message");
        // Statuses and answers go through int columns, so each case converts them back with
        // Rules::Choice and compares ints.
        const int refused = Rules::Refused;
        QTest::newRow("nobody signed in") << "signed out" << int(Rules::SaveAsNew) << refused << false
                                          << "You must be signed in to save this Exercise.";
        QTest::newRow("blank term") << "blank term" << int(Rules::SaveAsNew) << refused << false
                                    << "You must supply a Study Term to save this Exercise.";
        QTest::newRow("no language") << "no language" << int(Rules::SaveAsNew) << refused << false
                                     << "You must select a language for this Study Term.";
        QTest::newRow("no recording") << "no recording" << int(Rules::SaveAsNew) << refused << false
                                      << "You must supply a recording to save this Exercise.";
        // The editor knows why its last recording was lost: that is said instead.
        QTest::newRow("recording lost, the disk full") << "lost" << int(Rules::SaveAsNew) << refused << false
                                                       << "Your recording could not be written.\n\nThe disk is full.";
        QTest::newRow("recording outside the sound folder") << "outside" << int(Rules::SaveAsNew) << refused << false
                                                            << "Please supply a new recording for this Exercise.";
        QTest::newRow("recording with a folder in its name")
            << "folder in name" << int(Rules::SaveAsNew) << refused << false
            << "Please supply a new recording for this Exercise.";
        QTest::newRow("translation without language") << "translation" << int(Rules::SaveAsNew) << refused << false
                                                      << "Please select a language for the Translation.";
        QTest::newRow("subject area without language") << "subject" << int(Rules::SaveAsNew) << refused << false
                                                       << "Please select a language for the Subject Area.";
        QTest::newRow("stored, unchanged")
            << "stored unchanged" << int(Rules::SaveAsNew) << refused << false << "You haven't made any changes!";
        QTest::newRow("stored, other language, same recording")
            << "stored language" << int(Rules::SaveAsNew) << refused << false
            << "Please supply a new recording for this Exercise.";
        QTest::newRow("stored, cancelled")
            << "stored field" << int(Rules::Cancel) << int(Rules::Cancelled) << true << "";
        QTest::newRow("stored, a new recording lost, its own sound left")
            << "stored lost" << int(Rules::Cancel) << int(Rules::Cancelled) << true << "";
        // The fields are checked after the question, whatever its answer.
        QTest::newRow("stored, translation without language after the question")
            << "stored translation" << int(Rules::Overwrite) << refused << true
            << "Please select a language for the Translation.";
    }

    // Nothing is stored and no recording is copied; the learner is told why.
    void refusals()
    {
        QFETCH(QString, change);
        QFETCH(int, answer);
        QFETCH(int, status);
        QFETCH(bool, asked);
        QFETCH(QString, message);
        QVERIFY(record());
        Rules::Draft draft = newDraft();
        // Every "stored" row first stores "Haus" in German and starts from that row's draft. Only
        // "stored unchanged" keeps modified false, which gives the "no changes" refusal.
        if (change.startsWith(QLatin1String("stored"))) {
            const QString id = mFixture.storeExercise(QStringLiteral("Haus"), kGerman);
            QVERIFY(!id.isEmpty());
            draft = storedDraft(id);
            draft.modified = change != QLatin1String("stored unchanged");
            if (change == QLatin1String("stored language"))
                draft.language = QStringLiteral("French");
            // A Notes field is a change that leaves term, language and sound alone. That is the
            // kind of change that leads to the question; the Cancel rows then end as Cancelled.
            if (change == QLatin1String("stored field") || change == QLatin1String("stored lost"))
                draft.fields.append({QStringLiteral("Notes"), {{"Value", "a note"}, {"Language", kGerman}}});
            if (change == QLatin1String("stored lost"))
                draft.recordingFailure = QStringLiteral("Your recording could not be written.\n\nThe disk is full.");
        }
        // A term of only whitespace is refused like an empty one, so the term must be trimmed
        // before it is checked.
        if (change == QLatin1String("blank term"))
            draft.term = QStringLiteral("  \n ");
        if (change == QLatin1String("no language"))
            draft.language.clear();
        if (change == QLatin1String("no recording"))
            draft.soundFile = QStringLiteral("missing.wav");
        if (change == QLatin1String("lost")) {
            // The recording file is really gone and recordingFailure is set. The expected message
            // is that failure text, not the generic request for a recording.
            QVERIFY(QFile::remove(mFixture.contentPath(Rules::newRecordingFile())));
            draft.recordingFailure = QStringLiteral("Your recording could not be written.\n\nThe disk is full.");
        }
        if (change == QLatin1String("outside")) {
            // The file exists relative to the working directory but lies outside the sound folder;
            // the refusal asks for a new recording.
            draft.soundDir = QStringLiteral("Icons");
            draft.soundFile = QStringLiteral("checkSign.png");
            QVERIFY(QFileInfo::exists(QStringLiteral("Icons/checkSign.png")));
        }
        if (change == QLatin1String("folder in name")) {
            // The file truly exists under the content folder, yet a sound name with a folder in it
            // is refused with the same new-recording message.
            QVERIFY(QDir(mFixture.contentPath(QString())).mkpath(QStringLiteral("sub")));
            QFile inner(mFixture.contentPath(QStringLiteral("sub/inner.wav")));
            QVERIFY(inner.open(QIODevice::WriteOnly) && inner.write("RIFF") == 4);
            inner.close();
            draft.soundFile = QStringLiteral("sub/inner.wav");
        }
        // endsWith catches both "translation" and "stored translation". The latter shows the field
        // errors are checked after an Overwrite answer.
        if (change.endsWith(QLatin1String("translation")))
            draft.fields.append({QStringLiteral("Translation"),
                                 {{"Value", "house"}, {"TranslationFieldError", "No Language Selected"}}});
        if (change == QLatin1String("subject"))
            draft.fields.append(
                {QStringLiteral("Subject Area"), {{"Value", "home"}, {"ContextFieldError", "No Language Selected"}}});

        // Snapshots are taken after record(), so the recording itself is part of the "before" list
        // and only files a save adds would differ.
        const QStringList ids = storedIds();
        const QStringList sounds = soundFiles();
        bool wasAsked = false;
        // signedIn is false only for the "signed out" row, so every other refusal is reached with
        // a user present.
        const Rules::Outcome outcome = save(draft, Rules::Choice(answer), &wasAsked,
                                            change != QLatin1String("signed out"));
        QCOMPARE(int(outcome.status), status);
        QCOMPARE(outcome.message, message);
        QCOMPARE(wasAsked, asked);
        // Every refusal returns no exercise and leaves both the stored ids and the content files
        // unchanged, so no half-copied recording remains.
        QVERIFY(!outcome.exercise);
        QCOMPARE(storedIds(), ids);
        QCOMPARE(soundFiles(), sounds);
    }

    void newExerciseCopiesTheRecording()
    {
        QVERIFY(record());
        Rules::Draft draft = newDraft();
        // The padded term must be stored as "Haus", showing the term is trimmed on save.
        draft.term = QStringLiteral("  Haus ");
        // Two French translations check that duplicates of one field name are kept and stay in the
        // order given: house, then maison.
        draft.fields = {{QStringLiteral("Translation"), {{"Value", "house"}, {"Language", "French"}}},
                        {QStringLiteral("Translation"), {{"Value", "maison"}, {"Language", "French"}}}};
        const QStringList before = storedIds();
        bool asked = true;
        // The answer passed here does not matter, because a new exercise never reaches the
        // question; the test then checks asked is false.
        const Rules::Outcome outcome = save(draft, Rules::Overwrite, &asked);
        QCOMPARE(int(outcome.status), int(Rules::Saved));
        QCOMPARE(outcome.message, QString());
        QVERIFY(!asked);
        QVERIFY(outcome.exercise);
        const QString id = outcome.exercise->id();
        QVERIFY(!before.contains(id));
        QCOMPARE(storedIds().size(), before.size() + 1);

        auto stored = load(id);
        QVERIFY(stored);
        QCOMPARE(stored->term(), QStringLiteral("Haus"));
        QCOMPARE(stored->language(), kGerman);
        QCOMPARE(stored->voice(), AuthoringTree::userName());
        QCOMPARE(stored->creator(), AuthoringTree::userName());
        QCOMPARE(stored->mediaPath(), QStringLiteral("Content"));
        // The stored sound name differs from the new-recording name, so the recording was copied
        // under a name of its own. The file must exist in the content folder.
        QVERIFY(stored->mediaName() != Rules::newRecordingFile());
        QCOMPARE(stored->mediaName(), outcome.exercise->mediaName());
        QVERIFY(QFileInfo::exists(mFixture.contentPath(stored->mediaName())));
        QStringList translations;
        for (const auto& field : ExerciseFields::ordered(*stored))
            translations << field.second.value(QStringLiteral("Value"));
        QCOMPARE(translations, (QStringList{"house", "maison"}));
    }

    void storedExercise_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("overwritten");
        // Only a field-only change asks. A changed term, or a new language with a fresh recording,
        // is stored as a new exercise without a question, whatever answer is scripted.
        QTest::newRow("field, overwrite") << "field" << int(Rules::Overwrite) << true << true;
        QTest::newRow("field, save as new") << "field" << int(Rules::SaveAsNew) << true << false;
        QTest::newRow("term changed: new without asking") << "term" << int(Rules::Overwrite) << false << false;
        QTest::newRow("other language, new recording") << "language" << int(Rules::Overwrite) << false << false;
    }

    // Overwriting keeps the exercise's id and its recording; anything else adds one.
    void storedExercise()
    {
        QFETCH(QString, change);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, overwritten);
        const QString id = mFixture.storeExercise(QStringLiteral("Haus"), kGerman);
        QVERIFY(!id.isEmpty());
        auto original = load(id);
        QVERIFY(original);
        Rules::Draft draft = storedDraft(id);
        draft.modified = true;
        draft.fields.append({QStringLiteral("Notes"), {{"Value", "a note"}, {"Language", kGerman}}});
        if (change == QLatin1String("term"))
            draft.term = QStringLiteral("Häuser");
        // A language change is accepted only together with a new recording; the refusals table
        // shows the same change with the stored sound being refused.
        if (change == QLatin1String("language")) {
            QVERIFY(record());
            draft.language = QStringLiteral("French");
            draft.soundDir = Rules::soundDir();
            draft.soundFile = Rules::newRecordingFile();
        }
        const QStringList before = storedIds();
        bool wasAsked = false;
        const Rules::Outcome outcome = save(draft, Rules::Choice(answer), &wasAsked);
        QCOMPARE(int(outcome.status), int(Rules::Saved));
        QCOMPARE(wasAsked, asked);
        QVERIFY(outcome.exercise);
        // Overwriting keeps the stored id and adds no row; every other outcome adds exactly one
        // row with a new id.
        QCOMPARE(outcome.exercise->id() == id, overwritten);
        QCOMPARE(storedIds().size(), before.size() + (overwritten ? 0 : 1));

        auto kept = load(id);
        QVERIFY(kept);
        // Either way the original row keeps its media name and media id. Only an overwrite adds
        // the Notes field to it.
        QCOMPARE(kept->fields().contains(QStringLiteral("Notes")), overwritten);
        QCOMPARE(kept->mediaName(), original->mediaName());
        QCOMPARE(kept->mediaId(), original->mediaId());
        if (!overwritten) {
            // A newly added exercise carries the draft's term, language and Notes, while the
            // original stays as it was.
            auto added = load(outcome.exercise->id());
            QVERIFY(added);
            QCOMPARE(added->term(), draft.term);
            QCOMPARE(added->language(), draft.language);
            QVERIFY(added->fields().contains(QStringLiteral("Notes")));
        }
    }

    void failedWriteLeavesNothing_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("reason");
        // Each row pairs a FailingWrites mode with the exact message the rules must return for it.
        QTest::newRow("disk full") << "full"
                                   << "The disk is full.  Exercise could not be saved.\n\n"
                                      "Please free some space on it, then save again.";
        QTest::newRow("database read-only")
            << "readonly"
            << "The local database cannot be written: the file or its folder is read-only.  "
               "Exercise could not be saved.\n\n"
               "Please make sure that you may write to them, then start Vireda again.";
    }

    // No rows and no copied recording stay behind; the cause is named.
    void failedWriteLeavesNothing()
    {
        QFETCH(QString, cause);
        QFETCH(QString, reason);
        QVERIFY(record());
        Rules::Draft draft = newDraft();
        const QStringList ids = storedIds();
        const QStringList sounds = soundFiles();

        const bool full = cause == QLatin1String("full");
        // A long note needs pages of its own, which the full file cannot give.
        if (full)
            draft.fields.append(
                {QStringLiteral("Notes"), {{"Value", QString(6000, QLatin1Char('n'))}, {"Language", kGerman}}});
        bool asked = true;
        Rules::Outcome outcome;
        {
            // The braces end the FailingWrites object before the store and the folder are read
            // again for the checks.
            FailingWrites failing(full ? FailingWrites::DiskFull : FailingWrites::ReadOnly);
            QVERIFY(failing.isValid());
            outcome = save(draft, Rules::SaveAsNew, &asked);
        }
        QCOMPARE(int(outcome.status), int(Rules::Refused));
        QCOMPARE(outcome.message, reason);
        QVERIFY(!outcome.exercise);
        // A new draft is refused by the failed write without the question ever being asked.
        QVERIFY(!asked);
        QCOMPARE(storedIds(), ids);
        QCOMPARE(soundFiles(), sounds);
    }

    // The learner reads the refusals in the interface language.
    void refusalsInGerman_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("message");
        // Each row is checked after the German translator is installed, so these strings come from
        // the translation file.
        QTest::newRow("nobody signed in") << false << "Sie müssen angemeldet sein, um diese Übung zu speichern.";
        QTest::newRow("no store") << true << "Unbekannter Fehler.  Die Übung konnte nicht gespeichert werden.";
    }

    void refusalsInGerman()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, message);
        QTranslator german;
        QVERIFY(german.load(TestTree::distPath() + QStringLiteral("/Translations/Deutsch/create-Deutsch.qm")));
        // The translator is removed before the comparisons. A failing QCOMPARE returns early, and
        // otherwise the translator could stay installed for later cases after it is destroyed.
        QCoreApplication::installTranslator(&german);
        QVERIFY(record());
        const ZoUser* user = signedIn ? AuthoringTree::users()->currentUser() : nullptr;
        // With a null store and a signed-in user the save fails as "Unknown error". The empty
        // callback is never called, because no question is reached.
        const Rules::Outcome outcome = Rules(AuthoringTree::audio(), nullptr).save(newDraft(), user, {});
        QCoreApplication::removeTranslator(&german);
        QCOMPARE(int(outcome.status), int(Rules::Refused));
        QCOMPARE(outcome.message, message);
    }

    void noStoreSavesNothing()
    {
        QVERIFY(record());
        const QStringList sounds = soundFiles();
        // Without a store the recording must not be copied into the content folder either; the
        // file list stays the same.
        const Rules::Outcome outcome =
            Rules(AuthoringTree::audio(), nullptr).save(newDraft(), AuthoringTree::users()->currentUser(), {});
        QCOMPARE(int(outcome.status), int(Rules::Refused));
        QCOMPARE(outcome.message, QStringLiteral("Unknown error.  Exercise could not be saved."));
        QCOMPARE(soundFiles(), sounds);
    }
};

QTEST_MAIN(TestExerciseSaveRules)
#include "tst_exercisesaverules.moc"
