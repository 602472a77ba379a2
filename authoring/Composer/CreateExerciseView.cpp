/*
 * Lets a user compose one exercise from a term typed in the editor, a language picked through the
 * combo helper, a recorded sound and any number of extra field rows in a scrolling box. Each edit
 * sets one of four part flags, which recomputeModified folds into mModified; that value drives the
 * save question and the modified and notModified signals. Recording and playback go through the
 * audio plug-in and are polled by two 200 ms timers, while Stop runs stopButtonDelay through a
 * single-shot timer, and that is where the new recording file is taken. Saving hands a draft to
 * ExerciseSaveRules; on success showSaved adds the stored exercise to the session tab and tells
 * the import tab, which may keep the editor for its next term.
 */
#include "CreateExerciseView.h"

#include "AuthoringLog.h"
#include "CreateSession.h"
#include "CreateTemplate.h"
#include "ExerciseFields.h"
#include "ExerciseSaveRules.h"
#include "FieldInfoFactory.h"
#include "HelpBrowser.h"
#include "IAudio.h"
#include "IDbManager.h"
#include "IFieldInfo.h"
#include "IMainWindow.h"
#include "IResource.h"
#include "IUserResource.h"
#include "LanguageComboHelper.h"
#include "LostRecording.h"
#include "MessageBoxHelper.h"
#include "PluginFiles.h"
#include "PluginLocator.h"
#include "SettingsKeys.h"
#include "TabIndex.h"
#include "TerminationSignals.h"
#include "ZoExercise.h"
#include "ZoUser.h"
#include "ZoUserFluency.h"

#include <QDir>
#include <QFrame>
#include <QIcon>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

CreateExerciseView::CreateExerciseView(QWidget* parentForm)
    : mParentForm(parentForm)
{
    setupUi(this);
    // setupUi must build the widgets before init uses them, and the language helper only exists
    // once init has run, so its signal is connected after init.
    init();
    connect(mLanguageHelper, &LanguageComboHelper::languageChosen, this, &CreateExerciseView::cmbLanguagesChanged);
    connect(tEditTerm, &QTextEdit::textChanged, this, &CreateExerciseView::tEditTermChanged);
    connect(btnRecord, &QPushButton::clicked, this, &CreateExerciseView::recordSound);
    connect(btnStop, &QPushButton::clicked, this, &CreateExerciseView::stopSound);
    connect(btnPlay, &QPushButton::clicked, this, &CreateExerciseView::playSound);
    connect(btnSave, &QPushButton::clicked, this, &CreateExerciseView::saveSession);
    connect(btnAddField, &QPushButton::clicked, this, &CreateExerciseView::addFieldClicked);
}

// mHelpBrowser is a guarded pointer that turns null if the browser is destroyed elsewhere, so the
// check keeps it from being deleted twice.
CreateExerciseView::~CreateExerciseView()
{
    if (mHelpBrowser)
        delete mHelpBrowser.data();
}

void CreateExerciseView::init()
{
    // This title heads every message box the view shows.
    mVersionTitle = mSettings.value(SettingsKeys::Version).toString();
    // Any plug-in may fail to load and stay null; mAudio, mStore and mUsers are checked before
    // each use below.
    mAudio = PluginLocator::load<IAudio>(PluginFiles::ZoAudio);
    mStore = PluginLocator::load<IDbManager>(PluginFiles::Storekeeper);
    mUsers = PluginLocator::load<IUserResource>(PluginFiles::ZoUserResource);
    mLanguages = PluginLocator::load<IResource>(PluginFiles::ZoLanguageResource);

    // The plug-in reports the end of playback or recording only through isPlaying and isRecording,
    // so these timers poll it; the single-shot timer makes each Stop press run stopButtonDelay
    // once.
    mPlayTimer = new QTimer(this);
    mPlayTimer->setInterval(200);
    connect(mPlayTimer, &QTimer::timeout, this, &CreateExerciseView::checkPlayStatus);
    mRecordTimer = new QTimer(this);
    mRecordTimer->setInterval(200);
    connect(mRecordTimer, &QTimer::timeout, this, &CreateExerciseView::checkRecordStatus);
    mStopDelayTimer = new QTimer(this);
    mStopDelayTimer->setSingleShot(true);
    connect(mStopDelayTimer, &QTimer::timeout, this, &CreateExerciseView::stopButtonDelay);

    // A relative directory is resolved against the working directory; icons are set only when it
    // exists, the same rule setRecordIcon keeps.
    mIconDir = QDir(QStringLiteral("Icons"));
    if (mIconDir.exists()) {
        btnRecord->setIcon(QIcon(mIconDir.filePath(QStringLiteral("rec_act2.png"))));
        btnStop->setIcon(QIcon(mIconDir.filePath(QStringLiteral("stop_act.png"))));
        btnPlay->setIcon(QIcon(mIconDir.filePath(QStringLiteral("play_act.png"))));
    }
    // From here on, settings are read only from their own scope, without the system-wide or
    // organization-wide fallbacks.
    mSettings.setFallbacksEnabled(false);

    // The designed least height is kept so that resizeFields never sets the box below it.
    mFieldsBoxLeast = frmfield->minimumHeight();
    auto* groupLayout = new QVBoxLayout(frmfield);
    groupLayout->setObjectName(QStringLiteral("vboxLayoutGroupField"));
    groupLayout->setSpacing(0);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    // The nesting is frmfield, then its layout, then the scroll area, then mFieldsFrame, then
    // mFieldsLayout, which holds one widget per field row.
    mFieldsScroll = new QScrollArea(frmfield);
    mFieldsScroll->setFrameShape(QFrame::Box);
    mFieldsScroll->setFrameShadow(QFrame::Sunken);
    mFieldsFrame = new QFrame;
    mFieldsFrame->setObjectName(QStringLiteral("frmfieldInformation"));
    mFieldsFrame->setFrameShape(QFrame::NoFrame);
    mFieldsFrame->setFrameShadow(QFrame::Sunken);
    mFieldsLayout = new QVBoxLayout(mFieldsFrame);
    mFieldsLayout->setObjectName(QStringLiteral("vboxLayoutFrame"));
    mFieldsLayout->setSpacing(0);
    mFieldsLayout->setContentsMargins(0, 0, 0, 0);
    // With few rows, top alignment keeps them packed at the top instead of spread over the box.
    mFieldsLayout->setAlignment(Qt::AlignTop);
    // The rows keep the height their fonts need: the frame follows its layout.
    mFieldsScroll->setWidgetResizable(true);
    mFieldsScroll->setWidget(mFieldsFrame);
    // The filter lets eventFilter see the frame's LayoutRequest events.
    mFieldsFrame->installEventFilter(this);
    groupLayout->addWidget(mFieldsScroll);

    mSession = new CreateSession(mHost, this);
    mTemplate = new CreateTemplate(mHost, this);
    // All three signals go to the import tab: a save lets it mark the term, and a new or outside
    // object stops it from loading its next term.
    connect(this, &CreateExerciseView::saveExercise, mTemplate, &CreateTemplate::exerciseSaved);
    connect(this, &CreateExerciseView::newObject, mTemplate, &CreateTemplate::stopLoadingNext);
    connect(this, &CreateExerciseView::leftTermList, mTemplate, &CreateTemplate::stopLoadingNext);
    // showSaved reads this flag to decide whether the editor is cleared after a save.
    connect(mTemplate, &CreateTemplate::holdsEditorChanged, this, [this](bool holds) { mTermListHolds = holds; });
    tabCreateView->addTab(mSession, tr("Session List"));
    tabCreateView->addTab(mTemplate, tr("Import"));

    // The placeholder is added before the helper wraps the combo, so it sits at index 0;
    // retranslateView relies on that position.
    cmbLanguages->addItem(tr("Select Language"));
    mLanguageHelper = new LanguageComboHelper(cmbLanguages, LanguageComboHelper::SelectLanguage);
    mLanguageHelper->setWizardParent(this);
    mLanguageHelper->setSettingKey(SettingsKeys::CreateLanguage, false);
    // Without the sound plug-in, or while it plays, the language stays.
    mLanguageHelper->setChoiceGuard([this] { return mAudio && !mAudio->isPlaying(); });
    splitter->setSizes({300, 300});
    btnSave->setEnabled(false);
    btnStop->setEnabled(false);
    btnPlay->setEnabled(false);
    tEditTerm->setFocus();
    // refreshData compares the current user against this name to detect a change of user.
    mShownUser = userName();
}

// If the exercise being edited is no longer in the store, the editor starts over.
// mCurrentSoundPath holds the sound's directory in slot 0 and its file name in slot 1. Always
// returns 1.
int CreateExerciseView::customRefresh()
{
    if (!mCurrentId.isEmpty()) {
        std::unique_ptr<ZoExercise> stored(loadStored());
        if (!stored && mStore)
            newSession();
    }
    btnRecord->setEnabled(true);
    btnStop->setEnabled(false);
    resizeFields();
    if (mAudio)
        btnPlay->setEnabled(mAudio->fileExists(mCurrentSoundPath[0], mCurrentSoundPath[1]));
    mSession->refreshFromStore();
    mTemplate->verifyList();
    return 1;
}

// Returns an empty name when the user plug-in is missing or nobody is logged in, so two such
// states compare as the same user.
QString CreateExerciseView::userName() const
{
    ZoUser* user = mUsers ? mUsers->currentUser() : nullptr;
    return user ? user->username() : QString();
}

void CreateExerciseView::refreshData()
{
    // Another user's work is not shown; the same user keeps what is unsaved.
    const QString name = userName();
    if (name == mShownUser)
        return;
    mShownUser = name;
    mSession->clear();
    mTemplate->clear();
    mTemplate->fillListCombo();
    newSession();
}

// Field rows refresh their own lists first. A failed fill returns 0 at once; a second fill runs
// only when no language is left chosen.
int CreateExerciseView::updateViewLists()
{
    for (IFieldInfo* field : std::as_const(mFields))
        field->updateViewLists();
    // The language shown stays where it is still listed; else the stored choice.
    if (!mLanguageHelper->fill(false))
        return 0;
    if (!mLanguageHelper->hasLanguage())
        mLanguageHelper->fill(true);
    return 1;
}

void CreateExerciseView::retranslateView()
{
    // The count is read first because index 0 and the last item are the fixed entries whose text
    // is reset. With 1 item only index 0 is renamed; with 5 items indexes 0 and 4 are, and the
    // language names between them stay as they are.
    const int count = cmbLanguages->count();
    retranslateUi(this);
    tabCreateView->setTabText(tabCreateView->indexOf(mSession), tr("Session List"));
    tabCreateView->setTabText(tabCreateView->indexOf(mTemplate), tr("Import"));
    mTemplate->retranslate();
    mSession->retranslate();
    for (IFieldInfo* field : std::as_const(mFields))
        field->retranslateView();
    if (count == 0) {
        cmbLanguages->addItem(tr("Select Language"));
        return;
    }
    cmbLanguages->setItemText(0, tr("Select Language"));
    if (count > 1)
        cmbLanguages->setItemText(count - 1, tr("Add Language..."));
}

void CreateExerciseView::stopAudio()
{
    // Through the view: a recording is kept as the Stop button keeps it, and the buttons follow.
    if (!mAudio || !(mAudio->isPlaying() || mAudio->isRecording()))
        return;
    // Any delayed stop still pending is cancelled, so the stop happens now and only once.
    mStopDelayTimer->stop();
    stopButtonDelay();
}

int CreateExerciseView::customLeave()
{
    // Leaving the tab stops the audio but never asks about saving.
    stopAudio();
    return 1;
}

int CreateExerciseView::canClose()
{
    // Only asks: a later view may still refuse, and the term list must then go on working.
    if (!maybeSave())
        return 0;
    // Returns 0 when the user cancels or the save fails.
    return mTemplate->canClose();
}

int CreateExerciseView::recomputeModified() const
{
    // Returns 1 when any one of the four part flags is set.
    return (mLanguageChanged || mTermChanged || mRecordingChanged || mFieldsChanged) ? 1 : 0;
}

int CreateExerciseView::maybeSave()
{
    // Audio is stopped first, so a recording in progress is taken and counted in the flags read
    // next.
    stopAudio();
    // Returns 1 when the caller may go on and 0 when it must stop.
    mModified = recomputeModified();
    if (!mModified)
        return 1;
    // Ended from outside (logout, a lost display): nobody answers a box.
    if (TerminationSignals::requested()) {
        qCWarning(lcAuthoring, "The program was ended from outside: the changes made to the Exercise are not saved.");
        return 1;
    }
    if (mHost)
        mHost->refreshTabForms(TabIndex::Create);
    const int answer = MessageBoxHelper::show(MessageBoxHelper::Question, this, mVersionTitle,
                                              tr("Do you want to save the changes made to the Exercise?"),
                                              {tr("&Yes"), tr("&No"), tr("Cancel")}, 0, 2);
    // Yes goes on only if the save succeeded; No goes on and drops the changes; any other answer
    // stops.
    if (answer == 0)
        return saveSession() > 0 ? 1 : 0;
    if (answer == 1)
        return 1;
    return 0;
}

QString CreateExerciseView::type()
{
    return QStringLiteral("Exercise");
}

QWidget* CreateExerciseView::widget()
{
    return this;
}

void CreateExerciseView::setMainWindow(IMainWindow* mainWindow)
{
    // The host is handed to the helper and to both tabs; each field row receives it in addField.
    mHost = mainWindow;
    mLanguageHelper->setMainWindow(mainWindow);
    mSession->setMainWindow(mainWindow);
    mTemplate->setMainWindow(mainWindow);
}

int CreateExerciseView::isModified()
{
    return mModified;
}

int CreateExerciseView::redrawView()
{
    mTemplate->redrawView();
    mSession->redrawView();
    if (mHost && mHost->mFont)
        tEditTerm->setFont(*mHost->mFont);
    for (IFieldInfo* field : std::as_const(mFields))
        field->redrawView();
    return 1;
}

void CreateExerciseView::deleteFields()
{
    // The member list is emptied before the rows are torn down, so mFields never names a row
    // queued for deletion; deleteLater destroys each row once control returns to the event loop.
    const QList<IFieldInfo*> fields = mFields;
    mFields.clear();
    for (IFieldInfo* field : fields) {
        field->hide();
        mFieldsLayout->removeWidget(field);
        field->deleteLater();
    }
}

int CreateExerciseView::newSession()
{
    // Both steps are needed: clearExercise leaves the field rows in place, and showSaved relies on
    // that when it keeps empty rows after a save.
    deleteFields();
    clearExercise();
    return 1;
}

void CreateExerciseView::clearExercise()
{
    resizeFields();
    resetView();
    updateViewLists();
    // With no id and mExisting at 0, the next save is treated as a new exercise.
    mExisting = 0;
    mCurrentId.clear();
    objectNotModified();
    emit newObject();
    btnSave->setEnabled(false);
    if (mHost && mHost->mFont)
        tEditTerm->setFont(*mHost->mFont);
    tEditTerm->setFocus();
}

// Returns 0 only for a null object. When displayObject refuses the object, the editor is left
// empty with no fields and 1 is still returned.
int CreateExerciseView::openSession(void* object)
{
    if (!object)
        return 0;
    // An object from elsewhere ends the term list's hold on the editor.
    if (!mShowingListTerm)
        emit leftTermList();
    resetView();
    deleteFields();
    mExisting = 0;
    if (mHost && mHost->mFont)
        tEditTerm->setFont(*mHost->mFont);
    if (!displayObject(object))
        return 1;
    // The exercise counts as existing only when it carried a stored id.
    mExisting = mCurrentId.isEmpty() ? 0 : 1;
    btnSave->setEnabled(true);
    // Adding the rows in displayObject set mFieldsChanged; this reset makes an opened exercise
    // count as unchanged.
    objectNotModified();
    return 1;
}

bool CreateExerciseView::agreesToLeave()
{
    // True unless the user cancels or the save fails.
    return maybeSave() != 0;
}

bool CreateExerciseView::showTerm(ZoExercise* exercise)
{
    const QString term = exercise->term();
    // openSession can show boxes and run the fluency wizard, during which the view may be
    // destroyed; the guard turns null in that case and false is returned before any member is
    // touched.
    const QPointer<CreateExerciseView> self(this);
    mShowingListTerm = true;
    openSession(exercise);
    if (!self)
        return false;
    mShowingListTerm = false;
    objectNotModified();
    // Comparing the editor with the term tells the list whether the exercise was actually shown
    // rather than refused.
    return termText() == term;
}

void CreateExerciseView::startNew()
{
    newSession();
}

// Returns 1 when the exercise was stored and 0 otherwise, with the reason already shown to the
// user.
int CreateExerciseView::saveSession()
{
    if (!mAudio) {
        MessageBoxHelper::warning(this, mVersionTitle, tr("Audio Plugin not loaded."));
        btnRecord->setFocus();
        return 0;
    }
    // The record poll is stopped so it cannot take the recording alongside stopButtonDelay; the
    // recording state is read before stopping, because afterwards isRecording is false.
    mRecordTimer->stop();
    const bool recording = mAudio->isRecording();
    if (recording || mAudio->isPlaying()) {
        mStopDelayTimer->stop();
        // stopButtonDelay may show a warning box, during which the view may be destroyed.
        const QPointer<CreateExerciseView> self(this);
        stopButtonDelay();
        if (!self)
            return 0;
        // A recording lost as it stopped has been told of; nothing is saved.
        if (recording && !mRecordingFailure.isEmpty()) {
            btnRecord->setFocus();
            return 0;
        }
    }
    mPlayTimer->stop();

    ExerciseSaveRules::Draft draft;
    draft.term = termText();
    // The language is empty while the placeholder is shown.
    draft.language = mLanguageHelper->hasLanguage() ? cmbLanguages->currentText() : QString();
    draft.soundDir = mCurrentSoundPath[0];
    draft.soundFile = mCurrentSoundPath[1];
    draft.recordingFailure = mRecordingFailure;
    draft.storedId = mCurrentId;
    draft.existing = mExisting != 0;
    // For an exercise already stored, the modified state is rebuilt from the part flags so the
    // rules see the current edits.
    if (mExisting)
        mModified = recomputeModified();
    draft.modified = mModified != 0;
    for (IFieldInfo* field : std::as_const(mFields))
        draft.fields.append({field->fieldType(), field->values()});

    ZoUser* user = mUsers ? mUsers->currentUser() : nullptr;
    // The rules call this only when they need a choice. Answer 0 maps to SaveAsNew, 1 to
    // Overwrite, and anything else to Cancel.
    const ExerciseSaveRules::Outcome outcome = ExerciseSaveRules(mAudio, mStore).save(draft, user, [this] {
        const int answer = MessageBoxHelper::question(
            this, mVersionTitle, tr("Do you want to save this as a new Exercise or overwrite the existing one?"),
            {tr("Save as New"), tr("Overwrite"), tr("Cancel")});
        return answer == 0   ? ExerciseSaveRules::SaveAsNew
               : answer == 1 ? ExerciseSaveRules::Overwrite
                             : ExerciseSaveRules::Cancel;
    });
    if (outcome.status != ExerciseSaveRules::Saved) {
        if (!outcome.message.isEmpty())
            MessageBoxHelper::information(this, mVersionTitle, outcome.message);
        // Focus goes back to Record when nobody is logged in or the user cancelled.
        if (!user || outcome.status == ExerciseSaveRules::Cancelled)
            btnRecord->setFocus();
        return 0;
    }
    showSaved(outcome.exercise.get());
    return 1;
}

void CreateExerciseView::showSaved(ZoExercise* exercise)
{
    btnPlay->setEnabled(true);
    btnStop->setEnabled(false);
    btnRecord->setEnabled(true);
    // The play paths now point at the stored media and no longer at the new-recording file.
    mCurrentSoundPath[0] = exercise->mediaPath();
    mCurrentSoundPath[1] = exercise->mediaName();
    mExisting = 1;
    mCurrentId = exercise->id();
    mSession->addExercise(exercise);
    objectNotModified();
    // The term list marks the term and may hand the editor its next one.
    emit saveExercise(exercise);
    if (mHost)
        mHost->updateUploadCount();
    const bool cleared = !mTermListHolds;
    if (cleared) {
        // clearExercise keeps the field rows, so they are emptied for the next exercise; clearing
        // them may report field changes, so the flags are reset afterwards.
        clearExercise();
        for (IFieldInfo* field : std::as_const(mFields))
            field->clear();
        objectNotModified();
    }
    btnSave->setEnabled(false);
    if (cleared)
        tEditTerm->setFocus();
    else
        btnRecord->setFocus();
    qCDebug(lcAuthoring) << "save finished";
}

// Returns 0 when there is no exercise, no logged-in user, or the user declines to add a missing
// language fluency, and 1 once the editor shows the exercise.
int CreateExerciseView::displayObject(void* object)
{
    auto* exercise = static_cast<ZoExercise*>(object);
    ZoUser* user = mUsers ? mUsers->currentUser() : nullptr;
    if (!exercise || !user)
        return 0;
    const QHash<QString, QString> values = exercise->toHash();
    const QString language = values.value(QStringLiteral("Language"));
    // By id: a list keeps the names of the interface language it was read under.
    const QString languageId = LanguageComboHelper::idOf(language);
    bool known = false;
    // The language counts as known as soon as any fluency has the same id.
    for (ZoUserFluency* fluency : user->fluencies())
        known = known || LanguageComboHelper::idOf(fluency->language()) == languageId;
    if (!known) {
        const int answer = MessageBoxHelper::information(
            this, mVersionTitle, tr("You do not have '%1' set as one of your language fluencies.").arg(language),
            {tr("Add Language"), tr("Cancel")});
        if (answer != 0)
            return 0;
        // A null result from the wizard means no fluency was added.
        if (LanguageComboHelper::runFluencyWizard(mHost, this, language).isNull())
            return 0;
        // A language added by the wizard but not yet in the combo makes the lists refill before it
        // is selected.
        if (mLanguageHelper->indexOf(language) < 0)
            updateViewLists();
    }

    mLanguageHelper->selectLanguage(language);
    mCurrentId = values.value(QStringLiteral("Id"));
    tEditTerm->setPlainText(values.value(QStringLiteral("Term")));
    mCurrentSoundPath[0] = values.value(QStringLiteral("MediaPath"));
    mCurrentSoundPath[1] = values.value(QStringLiteral("MediaName"));
    // Play is enabled when both path parts are present; whether the file exists is not checked
    // here.
    btnPlay->setEnabled(!mCurrentSoundPath[0].isEmpty() && !mCurrentSoundPath[1].isEmpty());

    // Each addField marks the fields as changed; openSession resets that afterwards.
    for (const ExerciseFields::Field& field : ExerciseFields::ordered(*exercise))
        addField(field.first, field.second);

    mSession->addExercise(exercise);
    tEditTerm->setFocus();
    return 1;
}

void CreateExerciseView::objectModified()
{
    const int before = mModified;
    mModified = recomputeModified();
    // modified is emitted only when the state goes from unchanged to changed, so a run of edits
    // signals once.
    if (mModified && !before)
        emit modified();
}

void CreateExerciseView::objectNotModified()
{
    mModified = 0;
    mLanguageChanged = 0;
    // This snapshot of the chosen language id is what cmbLanguagesChanged compares against for an
    // exercise that is not yet stored; it is empty when no language is chosen.
    mUnchangedLanguageId = mLanguageHelper && mLanguageHelper->hasLanguage()
                               ? LanguageComboHelper::idOf(mLanguageHelper->language())
                               : QString();
    mTermChanged = 0;
    mRecordingChanged = 0;
    mFieldsChanged = 0;
    emit notModified();
}

void CreateExerciseView::resetView()
{
    tEditTerm->clear();
    mRecordingFailure.clear();
    if (mAudio) {
        // A leftover new-recording file is removed so it cannot be taken as the sound of the next
        // exercise.
        if (mAudio->fileExists(ExerciseSaveRules::soundDir(), ExerciseSaveRules::newRecordingFile()))
            mAudio->removeFile(ExerciseSaveRules::soundDir(), ExerciseSaveRules::newRecordingFile());
        mCurrentSoundPath[0].clear();
        mCurrentSoundPath[1].clear();
    }
    btnRecord->setEnabled(true);
    btnStop->setEnabled(false);
    btnPlay->setEnabled(false);
    objectNotModified();
}

void CreateExerciseView::fieldModified()
{
    mFieldsChanged = 1;
    objectModified();
}

void CreateExerciseView::addFieldClicked()
{
    // The button always adds a Translation row with no values.
    addField(QStringLiteral("Translation"), {});
}

void CreateExerciseView::addField(QString name, QHash<QString, QString> values)
{
    // The translated "About Fields" name opens help instead of adding a row; any browser already
    // open is deleted first, so only one stays open.
    if (name == tr("About Fields")) {
        if (mHelpBrowser)
            delete mHelpBrowser.data();
        mHelpBrowser = new HelpBrowser(this, mVersionTitle, {QStringLiteral("."), QStringLiteral("Docs/html")},
                                       QStringLiteral("createtab.html"));
        mHelpBrowser->show();
        return;
    }
    IFieldInfo* field = FieldInfoFactory::create(name, values);
    mFields.append(field);
    // String-based connections join the row's signals by their signatures.
    connect(field, SIGNAL(removeField(IFieldInfo*)), this, SLOT(removeFieldInfo(IFieldInfo*)));
    connect(field, SIGNAL(fieldModified()), this, SLOT(fieldModified()));
    // The host is set and the row redrawn before it is laid out, so its font is in place when
    // resizeFields measures it.
    field->setMainWindow(mHost);
    field->redrawView();
    mFieldsLayout->addWidget(field);
    field->show();
    resizeFields();
    mFieldsScroll->ensureWidgetVisible(field, 10, 10);
    mFieldsScroll->setFocus();
    field->setValueFocus();
    mFieldsChanged = 1;
    objectModified();
}

void CreateExerciseView::removeFieldInfo(IFieldInfo* field)
{
    // A row that is not in the list, such as one already removed, is ignored.
    if (!mFields.removeOne(field))
        return;
    field->hide();
    mFieldsLayout->removeWidget(field);
    // The field's own button is still on the stack.
    field->deleteLater();
    resizeFields();
    mFieldsChanged = 1;
    objectModified();
}

// No row ever shows partly: the least height fits the tallest row. For example, with a tallest row
// of 40, zero margins and a frame width of 1, least is 40 + 0 + 0 + 2 = 42; if the rows are wider
// than the room, a horizontal scroll bar of height 16 raises it to 58. With no rows least is 0,
// and the box falls back to its designed height.
void CreateExerciseView::resizeFields()
{
    if (!mFieldsFrame)
        return;
    // A whole row of fields stays in sight at any font; more rows scroll.
    int row = 0;
    for (IFieldInfo* field : std::as_const(mFields))
        row = qMax(row, field->sizeHint().height());
    const QMargins margins = mFieldsLayout->contentsMargins();
    int least = row > 0 ? row + margins.top() + margins.bottom() + 2 * mFieldsScroll->frameWidth() : 0;
    // A row wider than the box scrolls sideways, and that scroll bar takes
    // height of its own (room counted as if more rows showed a vertical one).
    const int room = mFieldsScroll->width() - 2 * mFieldsScroll->frameWidth()
                     - mFieldsScroll->verticalScrollBar()->sizeHint().width();
    if (row > 0 && mFieldsFrame->minimumSizeHint().width() > room)
        least += mFieldsScroll->horizontalScrollBar()->sizeHint().height();
    mFieldsScroll->setMinimumHeight(least);
    // The box's own least height would win over its layout's: the splitter
    // could squeeze the box and clip the row without a scroll bar.
    frmfield->setMinimumHeight(qMax(mFieldsBoxLeast, least));
}

void CreateExerciseView::resizeEvent(QResizeEvent* event)
{
    // A change of width changes the room, and with it whether a horizontal scroll bar is needed.
    ICreate::resizeEvent(event);
    resizeFields();
}

bool CreateExerciseView::eventFilter(QObject* watched, QEvent* event)
{
    // A row's needs change with its font and texts.
    if (watched == mFieldsFrame && event->type() == QEvent::LayoutRequest)
        resizeFields();
    // The base result is returned, so the event still reaches the frame.
    return ICreate::eventFilter(watched, event);
}

void CreateExerciseView::setRecordIcon(const char* name)
{
    if (mIconDir.exists())
        btnRecord->setIcon(QIcon(mIconDir.filePath(QLatin1String(name))));
}

QString CreateExerciseView::termText() const
{
    return tEditTerm->toPlainText();
}

void CreateExerciseView::recordSound()
{
    if (!mAudio)
        return;
    // An earlier failure message is cleared so it cannot block a later save.
    mRecordingFailure.clear();
    mAudio->record(1, 16000, 30);
    // One that does not start (no microphone) is told of at once.
    if (!mAudio->isRecording()) {
        checkRecordStatus();
        return;
    }
    // Save and Play stay disabled while recording; Stop is the only way out apart from the
    // recording ending on its own.
    btnSave->setEnabled(false);
    btnPlay->setEnabled(false);
    btnStop->setEnabled(true);
    btnStop->setFocus();
    mStoppedRecording = false;
    mRecordTimer->start();
    setRecordIcon("rec_act1.png");
}

void CreateExerciseView::checkRecordStatus()
{
    // This runs when the plug-in stops recording without Stop being pressed, and it takes the file
    // then.
    if (!mAudio || mAudio->isRecording())
        return;
    btnStop->setEnabled(false);
    mRecordTimer->stop();
    setRecordIcon("rec_act2.png");
    if (!takeRecording())
        return;
    btnPlay->setEnabled(true);
    // Save is enabled only when there is a term to save with the sound.
    btnSave->setEnabled(!termText().isEmpty());
}

// Returns true only when no loss was reported and the new file exists. The current paths then
// point at it and the recording counts as changed; otherwise the earlier sound, if its file still
// exists, keeps Play and Save enabled.
bool CreateExerciseView::takeRecording()
{
    const QString dir = ExerciseSaveRules::soundDir();
    const QString file = ExerciseSaveRules::newRecordingFile();
    mRecordingFailure = LostRecording::message(mAudio, dir, file);
    if (mRecordingFailure.isEmpty() && mAudio->fileExists(dir, file)) {
        mRecordingChanged = 1;
        mCurrentSoundPath[0] = dir;
        mCurrentSoundPath[1] = file;
        objectModified();
        return true;
    }
    const bool kept = mAudio->fileExists(mCurrentSoundPath[0], mCurrentSoundPath[1]);
    btnPlay->setEnabled(kept);
    btnSave->setEnabled(kept && !termText().isEmpty());
    if (!mRecordingFailure.isEmpty()) {
        qCWarning(lcAuthoring) << "the recording was lost:" << mRecordingFailure;
        MessageBoxHelper::warning(this, mVersionTitle, mRecordingFailure);
    }
    return false;
}

void CreateExerciseView::stopSound()
{
    if (!mAudio)
        return;
    // A recording stops half a second after the press and playback on the next timer turn; with
    // neither running nothing happens. Restarting a running single-shot timer resets it.
    if (mAudio->isRecording())
        mStopDelayTimer->start(500);
    else if (mAudio->isPlaying())
        mStopDelayTimer->start(1);
}

void CreateExerciseView::stopButtonDelay()
{
    if (!mAudio)
        return;
    // The state must be read before stop(), after which isRecording is false.
    const bool stoppedRecording = mAudio->isRecording();
    if (stoppedRecording) {
        mRecordTimer->stop();
        setRecordIcon("rec_act2.png");
    } else {
        mPlayTimer->stop();
        btnSave->setFocus();
    }
    btnStop->setEnabled(false);
    btnRecord->setEnabled(true);
    mAudio->stop();
    // The recording is written as it stops: only then is it known to be kept.
    if (stoppedRecording && !takeRecording())
        return;
    // After playback, or after a recording was taken, Save and Play are enabled only when the
    // current sound file exists.
    if (mAudio->fileExists(mCurrentSoundPath[0], mCurrentSoundPath[1])) {
        btnSave->setEnabled(true);
        btnPlay->setEnabled(true);
        if (stoppedRecording)
            btnPlay->setFocus();
    }
}

void CreateExerciseView::playSound()
{
    if (!mAudio)
        return;
    // Any playback or recording in progress is stopped and taken first, so the newest sound is the
    // one played.
    if (mAudio->isPlaying() || mAudio->isRecording()) {
        mStopDelayTimer->stop();
        stopButtonDelay();
    }
    btnStop->setEnabled(true);
    btnRecord->setEnabled(false);
    btnPlay->setEnabled(false);
    mAudio->play(mCurrentSoundPath[0], mCurrentSoundPath[1]);
    mPlayTimer->start();
    btnStop->setFocus();
}

void CreateExerciseView::checkPlayStatus()
{
    // Once playback ends the buttons return to their idle state and the poll stops.
    if (!mAudio || mAudio->isPlaying())
        return;
    btnRecord->setEnabled(true);
    btnPlay->setEnabled(true);
    btnStop->setEnabled(false);
    mPlayTimer->stop();
}

// The caller owns the returned exercise; both callers wrap it in a unique_ptr. Returns null
// without an id or a store.
ZoExercise* CreateExerciseView::loadStored() const
{
    if (mCurrentId.isEmpty() || !mStore)
        return nullptr;
    return mStore->getExercise(QStringLiteral("Exercise"), mCurrentId);
}

void CreateExerciseView::tEditTermChanged()
{
    // For an exercise that is not yet stored, any edit counts as a change, even one back to an
    // empty term.
    if (mCurrentId.isEmpty()) {
        mTermChanged = 1;
    } else if (std::unique_ptr<ZoExercise> stored{loadStored()}) {
        // Surrounding whitespace is ignored: "cat " against a stored "cat" is unchanged. When the
        // stored exercise is not found, the flag keeps its value.
        mTermChanged = stored->term().trimmed() != termText().trimmed() ? 1 : 0;
    }
    objectModified();
}

void CreateExerciseView::cmbLanguagesChanged(QString)
{
    // By id, against the language shown when the exercise was last unchanged: a
    // cancelled "Add Language..." or a renamed entry changes nothing.
    const QString shown = mLanguageHelper->hasLanguage() ? LanguageComboHelper::idOf(mLanguageHelper->language())
                                                         : QString();
    if (mCurrentId.isEmpty()) {
        mLanguageChanged = shown != mUnchangedLanguageId ? 1 : 0;
    } else if (std::unique_ptr<ZoExercise> stored{loadStored()}) {
        // For a stored exercise the comparison is against its stored language, also by id.
        mLanguageChanged = shown != LanguageComboHelper::idOf(stored->language()) ? 1 : 0;
    }
    objectModified();
}

void CreateExerciseView::importWordlist()
{
    // The import tab is brought to the front so the imported list is shown.
    mTemplate->import();
    tabCreateView->setCurrentWidget(mTemplate);
}
