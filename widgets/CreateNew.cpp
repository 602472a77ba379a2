/*
 * Fills a lesson dialog from a lesson and the languages of its exercises, checks the input when OK
 * is pressed, and only then copies the fields into the lesson and accepts. Both constructors lay
 * out the form first and then call init, which loads the store and user interfaces through
 * PluginLocator. The one-argument init asks the store for the exercises' languages and hands them
 * to the two-argument init. The store, user resource and lesson pointers may be null, and each use
 * checks them.
 */
#include "CreateNew.h"

#include "IDbManager.h"
#include "IMainWindow.h"
#include "IUserResource.h"
#include "MessageBoxHelper.h"
#include "PluginFiles.h"
#include "PluginLocator.h"
#include "SettingsKeys.h"
#include "ZoLesson.h"
#include "ZoUser.h"

#include <QSettings>

CreateNew::CreateNew(IMainWindow* mainWindow, ZoLesson* lesson)
    : QDialog(mainWindow, Qt::WindowSystemMenuHint)
    , mMainWindow(mainWindow)
{
    setUp();
    init(lesson);
}

CreateNew::CreateNew(IMainWindow* mainWindow, ZoLesson* lesson, const QStringList& languages)
    : QDialog(mainWindow, Qt::WindowSystemMenuHint)
    , mMainWindow(mainWindow)
{
    setUp();
    init(lesson, languages);
}

void CreateNew::setUp()
{
    setupUi(this);
    if (mMainWindow && mMainWindow->mFont)
        setFont(*mMainWindow->mFont);
    // The dialog is never smaller than 404 by 281, but it grows where the layout needs more in the
    // current font.
    resize(minimumSizeHint().expandedTo(QSize(404, 281)));
    connect(btnOk, &QPushButton::clicked, this, &CreateNew::btnOkClicked);
}

// QStringLiteral("") is empty but not null, unlike a default-constructed QString.
QString CreateNew::nonNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

void CreateNew::loadPlugins()
{
    mMessageTitle = QSettings().value(SettingsKeys::Version).toString();
    mDbManager = PluginLocator::load<IDbManager>(PluginFiles::Storekeeper);
    mUserResource = PluginLocator::load<IUserResource>(PluginFiles::ZoUserResource);
}

void CreateNew::init(ZoLesson* lesson)
{
    loadPlugins();
    QStringList exerciseIds;
    // A null lesson gives no ids. With no ids or no store the language list stays empty and the
    // store is not asked.
    for (int i = 0; lesson && i < lesson->exerciseCount(); ++i)
        exerciseIds.append(lesson->exerciseId(i));
    init(lesson, mDbManager && !exerciseIds.isEmpty() ? mDbManager->languagesOf(exerciseIds) : QStringList());
}

void CreateNew::init(ZoLesson* lesson, const QStringList& languages)
{
    loadPlugins();
    // With exactly one language the list is emptied first, so that language becomes the only entry
    // and the selected one. Otherwise the languages go in after the first existing entry, or at
    // the start of an empty list.
    if (languages.size() == 1)
        cmbLanguages->clear();
    cmbLanguages->insertItems(cmbLanguages->count() == 0 ? 0 : 1, languages);
    cmbLanguages->setCurrentIndex(0);

    cmbLearnerLevels->clear();
    if (mDbManager)
        cmbLearnerLevels->addItems(mDbManager->learnerLevelList());

    if (lesson) {
        lEditTitle->setText(lesson->title());
        tEditDescription->setPlainText(lesson->description());
        // A null text means "not chosen"; an empty one names no entry either.
        if (!lesson->language().isNull()) {
            const int index = cmbLanguages->findText(lesson->language(), Qt::MatchExactly);
            if (index >= 0)
                cmbLanguages->setCurrentIndex(index);
        }
        if (!lesson->learnerLevel().isNull()) {
            const int index = cmbLearnerLevels->findText(lesson->learnerLevel(), Qt::MatchExactly);
            if (index >= 0)
                cmbLearnerLevels->setCurrentIndex(index);
        }
    }
    mLesson = lesson;
}

int CreateNew::validate()
{
    if (lEditTitle->text().isEmpty()) {
        MessageBoxHelper::information(this, mMessageTitle, tr("Please enter a title for the Lesson."));
        return 0;
    }
    if (cmbLanguages->currentText() == tr("Select Language")) {
        MessageBoxHelper::information(this, mMessageTitle, tr("Please select a language for the Lesson."));
        return 0;
    }
    return 1;
}

int CreateNew::btnOkClicked()
{
    if (validate() == 0)
        return 0;
    // The user is checked before the lesson is touched, so every refusal leaves the lesson
    // unchanged.
    ZoUser* user = mUserResource ? mUserResource->currentUser() : nullptr;
    if (!user) {
        MessageBoxHelper::information(this, mMessageTitle,
                                      tr("Nobody is signed in. Sign in again to save the lesson."));
        return 0;
    }
    if (!mLesson)
        return 0;
    // An empty pId becomes "0" before the other fields are written; a pId that is already set is
    // kept.
    if (mLesson->pId().isEmpty())
        mLesson->setPId(QStringLiteral("0"));
    // Each field passes through nonNull, so the lesson is given empty texts, never null ones.
    mLesson->setTitle(nonNull(lEditTitle->text()));
    mLesson->setDescription(nonNull(tEditDescription->toPlainText()));
    mLesson->setLanguage(nonNull(cmbLanguages->currentText()));
    mLesson->setLearnerLevel(nonNull(cmbLearnerLevels->currentText()));
    mLesson->setUsername(nonNull(user->username()));
    mLesson->setUserId(nonNull(user->id()));
    // accept ends the modal run with Accepted; the 1 is for callers that call this slot directly.
    accept();
    return 1;
}
