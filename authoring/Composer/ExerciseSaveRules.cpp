/*
 * Checks and saves an exercise drafted in the editor. save loads the stored version when the draft
 * has a stored id, and runs check for the rules a save must meet, which may ask the learner
 * whether to overwrite. It then copies a new recording under the user's name, builds the exercise
 * from the draft with build and stores it with write. Any refusal or failure comes back as the
 * Outcome's message, with failure turning the store's last write error into text. A failed write
 * removes the recording copy made for it.
 */
#include "ExerciseSaveRules.h"

#include "AuthoringLog.h"
#include "ContentGate.h"
#include "IAudio.h"
#include "IDbManager.h"
#include "StoreWriteError.h"
#include "ZoExercise.h"
#include "ZoUser.h"
#include "ZoUserFluency.h"

#include <QDir>
#include <QHash>

ExerciseSaveRules::ExerciseSaveRules(IAudio* audio, IDbManager* store)
    : mAudio(audio)
    , mStore(store)
{
}

bool ExerciseSaveRules::isKeptRecording(const Draft& draft) const
{
    // Only a plain file name in the sound folder may travel with a saved exercise.
    return draft.soundDir == soundDir() && ContentGate::isPlainFileName(draft.soundFile)
           && mAudio->fileExists(draft.soundDir, draft.soundFile);
}

QString ExerciseSaveRules::failure()
{
    // The cause is worked out from the current folder; None and Other give the same generic text,
    // so only a known cause adds detail.
    const StoreWriteError::Cause cause = StoreWriteError::explain(QDir::currentPath());
    if (cause == StoreWriteError::None || cause == StoreWriteError::Other)
        return tr("Unknown error.  Exercise could not be saved.");
    return StoreWriteError::message(tr("Exercise could not be saved."), cause);
}

// The rules are tried in a fixed order and the first that fails gives the message. *choice turns
// to Overwrite or Cancel only for an existing draft that matches its stored version.
ExerciseSaveRules::Outcome ExerciseSaveRules::check(const Draft& draft, const ZoUser* user,
                                                    const QHash<QString, QString>& stored,
                                                    const std::function<Choice()>& askOverwrite, Choice* choice) const
{
    Outcome verdict;
    // A refusal carries only a message; the status keeps the Outcome's initial value.
    auto refuse = [&verdict](const QString& text) {
        verdict.message = text;
        return std::move(verdict);
    };
    *choice = SaveAsNew;
    if (!mAudio)
        return refuse(tr("Unknown error.  Exercise could not be saved."));
    if (!user)
        return refuse(tr("You must be signed in to save this Exercise."));
    const QString term = draft.term.trimmed();
    if (term.isEmpty())
        return refuse(tr("You must supply a Study Term to save this Exercise."));
    if (draft.language.isEmpty())
        return refuse(tr("You must select a language for this Study Term."));
    if (!mAudio->fileExists(draft.soundDir, draft.soundFile)) {
        // A failure the recorder reported explains a missing file better than the generic request.
        if (!draft.recordingFailure.isEmpty())
            return refuse(draft.recordingFailure);
        return refuse(tr("You must supply a recording to save this Exercise."));
    }

    if (draft.existing) {
        if (!draft.modified)
            return refuse(tr("You haven't made any changes!"));
        const bool sameRecording = stored.value(QStringLiteral("MediaName")) == draft.soundFile;
        const bool sameLanguage = stored.value(QStringLiteral("Language")) == draft.language;
        // The stored term is trimmed like the draft's, so a stored "cat " with the same recording
        // and language counts as a match. Only then is the learner asked; without a question to
        // ask, it is Cancel.
        if (!stored.isEmpty() && stored.value(QStringLiteral("Term")).trimmed() == term && sameRecording
            && sameLanguage) {
            *choice = askOverwrite ? askOverwrite() : Cancel;
        } else if (sameRecording && !sameLanguage) {
            return refuse(tr("Please supply a new recording for this Exercise."));
        }
    }

    // A field without its language is named even when the learner cancelled.
    for (const ExerciseFields::Field& field : draft.fields) {
        if (field.second.value(QStringLiteral("TranslationFieldError")) == QLatin1String("No Language Selected"))
            return refuse(tr("Please select a language for the Translation."));
        if (field.second.value(QStringLiteral("ContextFieldError")) == QLatin1String("No Language Selected"))
            return refuse(tr("Please select a language for the Subject Area."));
    }
    // Reached only after the field checks, so a cancel still reports a field without its language.
    // It carries no message.
    if (*choice == Cancel) {
        verdict.status = Cancelled;
        return verdict;
    }
    // The recording must be either the fresh one or one kept in the sound folder.
    if (draft.soundFile != newRecordingFile() && !isKeptRecording(draft))
        return refuse(tr("Please supply a new recording for this Exercise."));
    if (!mStore)
        return refuse(tr("Unknown error.  Exercise could not be saved."));
    verdict.status = Saved;
    return verdict;
}

// The first fluency in the draft's language supplies the locale fields; without one they are left
// out. Id is set only for Overwrite, so a new exercise gets its id from the store.
std::unique_ptr<ZoExercise> ExerciseSaveRules::build(const Draft& draft, const ZoUser& user, Choice choice,
                                                     const QString& mediaId, const QString sound[2])
{
    const ZoUserFluency* fluency = nullptr;
    for (const ZoUserFluency* candidate : user.fluencies()) {
        if (candidate->language() == draft.language) {
            fluency = candidate;
            break;
        }
    }
    QHash<QString, QString> params;
    params.insert(QStringLiteral("MediaId"), mediaId);
    if (choice == Overwrite)
        params.insert(QStringLiteral("Id"), draft.storedId);
    params.insert(QStringLiteral("Voice"), user.username());
    params.insert(QStringLiteral("VoiceUid"), user.id());
    if (fluency) {
        params.insert(QStringLiteral("Country"), fluency->country());
        params.insert(QStringLiteral("StateProv"), fluency->stateProv());
        params.insert(QStringLiteral("Locality"), fluency->locality());
        params.insert(QStringLiteral("LocaleDesc"), fluency->localeDesc());
        params.insert(QStringLiteral("FluencyLevel"), fluency->fluencyLevel());
    }
    params.insert(QStringLiteral("Term"), draft.term.trimmed());
    params.insert(QStringLiteral("Language"), draft.language);
    params.insert(QStringLiteral("MediaPath"), sound[0]);
    params.insert(QStringLiteral("MediaName"), sound[1]);
    params.insert(QStringLiteral("PId"), QStringLiteral("0"));
    params.insert(QStringLiteral("PersistentTermId"), QStringLiteral("0"));
    params.insert(QStringLiteral("PersistentMediaId"), QStringLiteral("0"));

    auto exercise = std::make_unique<ZoExercise>(params);
    exercise->dump();
    exercise->setCreator(user.username());
    exercise->setCreatorUid(user.id());
    ExerciseFields::addOrdered(exercise.get(), draft.fields);
    return exercise;
}

// Errors are cleared first, so failure() afterwards describes this write alone.
bool ExerciseSaveRules::write(ZoExercise* exercise, Choice choice, const QString& storedId) const
{
    StoreWriteError::clear();
    if (choice == Overwrite) {
        qCDebug(lcAuthoring) << "overwriting exercise" << storedId;
        return mStore->overwrite(QStringLiteral("Exercise"), storedId, exercise);
    }
    qCDebug(lcAuthoring) << "storing a new exercise";
    // Any id the draft carried is replaced, so the store's insert can write back the new one.
    exercise->setId(QStringLiteral("0"));
    if (!mStore->insertExercise(QStringLiteral("Exercise"), exercise))
        return false;
    // The store writes the new local id back; "0" means nothing was stored.
    return !exercise->id().isEmpty() && exercise->id() != QLatin1String("0");
}

ExerciseSaveRules::Outcome ExerciseSaveRules::save(const Draft& draft, const ZoUser* user,
                                                   const std::function<Choice()>& askOverwrite) const
{
    QHash<QString, QString> stored;
    // With no store, no id or no stored exercise, stored stays empty and no overwrite is offered.
    if (mStore && !draft.storedId.isEmpty()) {
        if (std::unique_ptr<ZoExercise> exercise{mStore->getExercise(QStringLiteral("Exercise"), draft.storedId)})
            stored = exercise->toHash();
    }
    Choice choice = SaveAsNew;
    Outcome outcome = check(draft, user, stored, askOverwrite, &choice);
    if (outcome.status != Saved)
        return outcome;
    // From here every early return is a refusal; only a completed write sets Saved.
    outcome.status = Refused;

    // A new recording is copied under the user's name; a stored one is kept.
    const bool newRecording = draft.soundFile == newRecordingFile();
    QString sound[2] = {draft.soundDir, draft.soundFile};
    // A kept recording keeps the stored media id, or "0" when there is none; a new recording
    // always starts at "0".
    QString mediaId = stored.value(QStringLiteral("MediaId"), QStringLiteral("0"));
    if (newRecording) {
        StoreWriteError::clear();
        const QString current[2] = {draft.soundDir, draft.soundFile};
        // sound then names the copy's folder and file; an empty name or a missing file counts as a
        // failed copy.
        mAudio->storeRecording(sound, current, user->username());
        if (sound[1].isEmpty() || !mAudio->fileExists(sound[0], sound[1])) {
            outcome.message = failure();
            return outcome;
        }
        mediaId = QStringLiteral("0");
    }

    // choice is already final here: SaveAsNew or Overwrite, since Cancel returned from check.
    std::unique_ptr<ZoExercise> exercise = build(draft, *user, choice, mediaId, sound);
    if (!write(exercise.get(), choice, draft.storedId)) {
        // The copy made for this save is no one's recording.
        if (newRecording)
            mAudio->removeFile(sound[0], sound[1]);
        outcome.message = failure();
        return outcome;
    }
    qCDebug(lcAuthoring) << "exercise saved" << exercise->id();
    outcome.status = Saved;
    outcome.exercise = std::move(exercise);
    return outcome;
}
