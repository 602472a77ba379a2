/*
 * Runs a wizard that collects one language fluency. The quick route goes from the top-languages
 * page straight to the details page. The full route walks the language, country and dialect pages
 * in stack order. The edit route opens on the details page with values preset. mRoute records the
 * route taken, which decides where Previous leads and how validate and saveFluencyData treat the
 * language. finish reads the details page and checks the level, then may write the fluency into
 * the user's hash and send it through the net manager; it maps the outcome to a message and to
 * accept or reject.
 */
#include "FluencyFormWizard.h"

#include "DialogFit.h"
#include "FluencyFormWizard1.h"
#include "FluencyFormWizard2.h"
#include "FluencyFormWizard3.h"
#include "FluencyFormWizard4.h"
#include "IMainWindow.h"
#include "INetManager.h"
#include "IUserResource.h"
#include "MessageBoxHelper.h"
#include "PluginFiles.h"
#include "PluginLocator.h"
#include "SettingsKeys.h"
#include "StoreWriteError.h"
#include "TopLangs.h"
#include "WidgetsLog.h"
#include "ZoUser.h"
#include "ZoUserFluency.h"

#include <QDir>

namespace {

// These are field name stems, each followed by the fluency's 1-based number. Their order matches
// the values array in saveFluencyData.
const char* const FluencyKeys[] = {"FLanguage", "FLocaleDesc",   "FCountry",   "FStateProv",
                                   "FLocality", "FFluencyLevel", "FIsStudying"};

} // namespace

FluencyFormWizard::FluencyFormWizard(IMainWindow* host, QWidget* parent, bool saveToProfile)
    : QDialog(parent)
    , mSaveToProfile(saveToProfile)
    , mHost(host)
{
    setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowSystemMenuHint, true);
    if (mHost && mHost->mFont)
        setFont(*mHost->mFont);
    mTitle = mSettings.value(SettingsKeys::Version).toString();

    connect(btnPrevious, &QPushButton::clicked, this, &FluencyFormWizard::processPrevious);
    connect(btnNext, &QPushButton::clicked, this, &FluencyFormWizard::processNext);
    connect(btnFinish, &QPushButton::clicked, this, &FluencyFormWizard::finish);
    connect(btnCancel, &QPushButton::clicked, this, &FluencyFormWizard::close);

    mNetManager = PluginLocator::load<INetManager>(PluginFiles::Courier);
    mUserResource = PluginLocator::load<IUserResource>(PluginFiles::ZoUserResource);

    mTopLangs = new TopLangs(mHost, wizardStack);
    mLanguagePage = new FluencyFormWizard1(mHost, wizardStack);
    mCountryPage = new FluencyFormWizard2(mHost, wizardStack);
    mDialectPage = new FluencyFormWizard3(mHost, wizardStack);
    mDetailsPage = new FluencyFormWizard4(mHost, wizardStack);
    // processNext and processPrevious step through the stack by index, so this order is the order
    // of the full route.
    for (QWidget* page :
         std::initializer_list<QWidget*>{mTopLangs, mLanguagePage, mCountryPage, mDialectPage, mDetailsPage})
        wizardStack->addWidget(page);

    // The top-languages page can hand over to the full language list, which starts the full route.
    connect(mTopLangs, &TopLangs::goToDetailedLanguageWizard, this, &FluencyFormWizard::goToPrimaryLanguageForm);
    connect(mTopLangs, &TopLangs::next, this, &FluencyFormWizard::processNext);
    connect(mLanguagePage, &FluencyFormWizard1::next, this, &FluencyFormWizard::processNext);
    connect(mCountryPage, &FluencyFormWizard2::next, this, &FluencyFormWizard::processNext);
    connect(mDialectPage, &FluencyFormWizard3::next, this, &FluencyFormWizard::processNext);
    connect(mLanguagePage, &FluencyFormWizard1::noNext, this, &FluencyFormWizard::processNoNext);
    connect(mCountryPage, &FluencyFormWizard2::noNext, this, &FluencyFormWizard::processNoNext);
    connect(mDialectPage, &FluencyFormWizard3::noNext, this, &FluencyFormWizard::processNoNext);
    connect(mTopLangs, &TopLangs::yesNext, this, &FluencyFormWizard::processYesNext);
    connect(mLanguagePage, &FluencyFormWizard1::yesNext, this, &FluencyFormWizard::processYesNext);
    connect(mCountryPage, &FluencyFormWizard2::yesNext, this, &FluencyFormWizard::processYesNext);
    connect(mDialectPage, &FluencyFormWizard3::yesNext, this, &FluencyFormWizard::processYesNext);

    // The wizard opens on the top-languages page with Next off until a page signals yesNext.
    showPage(mTopLangs);
    btnPrevious->setEnabled(false);
    btnNext->setEnabled(false);
    btnFinish->hide();
    // Within the screen at any text size, Previous, Next and Finish in sight.
    DialogFit::fit(this, QSize(470, 577));
}

QString FluencyFormWizard::language() const
{
    return mLanguage;
}

QString FluencyFormWizard::localeDesc() const
{
    return mLocaleDesc;
}

QString FluencyFormWizard::fluencyLevel() const
{
    return mFluencyLevel;
}

QString FluencyFormWizard::country() const
{
    return mCountry;
}

QString FluencyFormWizard::stateProv() const
{
    return mStateProv;
}

QString FluencyFormWizard::locality() const
{
    return mLocality;
}

QString FluencyFormWizard::isStudying() const
{
    return mIsStudying;
}

void FluencyFormWizard::showPage(QWidget* page)
{
    wizardStack->setCurrentWidget(page);
    // Without this, a page taller than the room would open scrolled to wherever the previous page
    // was left.
    DialogFit::scrollToStart(this);
    if (page == mTopLangs || page == mLanguagePage)
        setWindowTitle(tr("Select a Language"));
    else if (page == mCountryPage)
        setWindowTitle(tr("Country Name"));
    else if (page == mDialectPage)
        setWindowTitle(tr("Dialect or Alternate Language Name"));
    else
        setWindowTitle(tr("Fluency and Region Information"));
}

void FluencyFormWizard::showFinishOnly()
{
    btnPrevious->hide();
    btnNext->hide();
    btnFinish->show();
    // As the default button, Finish is what Enter presses.
    btnFinish->setDefault(true);
}

void FluencyFormWizard::makeNextDefault()
{
    btnNext->setEnabled(true);
    btnNext->setFocus(Qt::OtherFocusReason);
    btnNext->setAutoDefault(true);
    // Next becomes enabled and the default, so Enter moves forward.
    btnNext->setDefault(true);
}

void FluencyFormWizard::presetLanguage(QString language)
{
    mLanguage = language;
    mDetailsPage->setLanguage(language);
    showPage(mDetailsPage);
    // QuickRoute sends Previous from the details page back to the top-languages page.
    mRoute = QuickRoute;
    showFinishOnly();
}

void FluencyFormWizard::presetFluency(QString language, QString country, QString localeDesc, QString fluencyLevel,
                                      QString stateProv, QString locality, QString isStudying)
{
    mLanguage = language;
    mCountry = country;
    mLocaleDesc = localeDesc;
    mLocality = locality;
    mStateProv = stateProv;
    mFluencyLevel = fluencyLevel;
    mIsStudying = isStudying;
    showPage(mDetailsPage);
    showFinishOnly();
    mDetailsPage->setLanguage(language);
    mDetailsPage->setCountry(country);
    mDetailsPage->setLocality(locality);
    mDetailsPage->setStateProv(stateProv);
    mDetailsPage->setFluencyLevel(fluencyLevel);
    // EditRoute makes validate skip the duplicate check, and it makes saveFluencyData overwrite
    // the numbered entry with this language instead of adding a new one.
    mRoute = EditRoute;
}

void FluencyFormWizard::processYesNext()
{
    makeNextDefault();
}

void FluencyFormWizard::processNoNext()
{
    btnNext->setEnabled(false);
}

void FluencyFormWizard::close()
{
    // Cancel therefore ends the dialog with Rejected.
    reject();
}

void FluencyFormWizard::goToPrimaryLanguageForm()
{
    btnNext->setEnabled(false);
    btnPrevious->setEnabled(true);
    mRoute = FullRoute;
    showPage(mLanguagePage);
}

void FluencyFormWizard::processNext()
{
    QWidget* current = wizardStack->currentWidget();
    // Next has no step past the details page.
    if (current == mDetailsPage)
        return;
    // Every step from a page other than the top-languages page is on the full route.
    mRoute = FullRoute;
    QWidget* target = nullptr;
    if (current == mTopLangs) {
        const QString chosen = mTopLangs->selectedLanguage();
        // When no language is picked yet, nothing moves.
        if (chosen.isEmpty())
            return;
        mLanguage = chosen;
        mRoute = QuickRoute;
        // A dialect picked earlier on the full route belongs to another language.
        mLocaleDesc.clear();
        // The quick route skips the country and dialect pages, so no country or dialect is carried
        // to the details page.
        target = mDetailsPage;
    } else {
        // Otherwise the target is the next page in the stack, e.g. from the language page at index
        // 1 to the country page at index 2.
        target = wizardStack->widget(wizardStack->indexOf(current) + 1);
    }

    if (target == mCountryPage) {
        // The id and name are read from the page being left before the next page is given them.
        mLanguageId = mLanguagePage->getSelectedLangId();
        mLanguage = mLanguagePage->getSelectedLanguage();
        showPage(mCountryPage);
        mCountryPage->setLanguageId(mLanguageId);
        mCountryPage->setLanguage(mLanguage);
        mCountryPage->quickSearch(QString());
        mCountryPage->setInstruction(mLanguage);
    } else if (target == mDialectPage) {
        mCountryId = mCountryPage->selectedCountryId();
        mCountry = mCountryPage->selectedCountry();
        showPage(mDialectPage);
        mDialectPage->setLanguageId(mLanguageId);
        mDialectPage->setLanguage(mLanguage);
        mDialectPage->setCountryId(mCountryId);
        mDialectPage->setCountry(mCountry);
        mDialectPage->quickSearch(QString());
        mDialectPage->setInstruction(mLanguage);
    } else if (target == mDetailsPage) {
        // On the full route the dialect page's choice becomes mLocaleDesc; the quick route cleared
        // it earlier.
        if (mRoute == FullRoute)
            mLocaleDesc = mDialectPage->selectedName();
        showPage(mDetailsPage);
        btnNext->hide();
        btnFinish->show();
        btnFinish->setDefault(true);
        mDetailsPage->setLanguage(mLanguage);
        // Only the full route has a chosen country to pass on.
        if (mRoute == FullRoute)
            mDetailsPage->setCountry(mCountry);
    } else if (target) {
        showPage(target);
    }
    btnPrevious->setEnabled(true);
}

void FluencyFormWizard::processPrevious()
{
    // Next is enabled on every step back and switched off again below for the first two pages,
    // which wait for a new choice.
    makeNextDefault();
    QWidget* current = wizardStack->currentWidget();
    if (current == mLanguagePage) {
        mLanguagePage->gettingFocus();
        btnNext->setEnabled(false);
    }
    QWidget* target = nullptr;
    // From the details page on the quick route, the step back goes to the top-languages page, not
    // to the dialect page before it in the stack.
    if (current == mDetailsPage && mRoute == QuickRoute)
        target = mTopLangs;
    else
        target = wizardStack->widget(qMax(0, wizardStack->indexOf(current) - 1));
    showPage(target);

    // Back at the start, Previous is off and Next waits until a language is chosen again.
    if (target == mTopLangs) {
        btnFinish->hide();
        btnNext->show();
        btnPrevious->setEnabled(false);
        mTopLangs->gettingFocus();
        btnNext->setEnabled(false);
    } else if (target == mDialectPage) {
        btnFinish->hide();
        btnNext->show();
        makeNextDefault();
    }
}

void FluencyFormWizard::finish()
{
    // No page or preset gave a language, so there is nothing to record.
    if (mLanguage.isEmpty()) {
        MessageBoxHelper::warning(this, mTitle, tr("Unknown error."));
        reject();
        return;
    }
    mCountry = mDetailsPage->country();
    mLocality = mDetailsPage->locality();
    mStateProv = mDetailsPage->stateProv();
    mFluencyLevel = mDetailsPage->fluencyLevel();
    // An empty level is a stored level that no longer resolves.
    if (mFluencyLevel.isEmpty() || mFluencyLevel == tr("Select")) {
        MessageBoxHelper::information(this, mTitle, tr("Please select your fluency level."));
        return;
    }
    // Native gives "0"; any other level gives "1".
    mIsStudying = mFluencyLevel == tr("Native") ? QStringLiteral("0") : QStringLiteral("1");

    // validate gives 1, 0 (nobody signed in) or AlreadyListed. saveFluencyData, run only when
    // validate passes and saving is asked for, gives 1, 0, -1, NotStored or Refused. A 0 falls to
    // the default case.
    int code = validate();
    if (code == 1 && mSaveToProfile)
        code = saveFluencyData();

    switch (code) {
    case 1:
        accept();
        break;
    // There is no net manager, or the send reported -1. The dialog still accepts, so the caller
    // keeps the values.
    case -1:
        MessageBoxHelper::information(this, mTitle,
                                      tr("No network connection present.  This fluency change will not be saved."));
        accept();
        break;
    case Refused:
        // The local store has the change already; the caller refreshes its lists.
        MessageBoxHelper::information(this, mTitle, tr("The network did not accept this fluency change."));
        accept();
        break;
    case NotStored:
        // Nothing was written nor sent: the dialog stays as if cancelled.
        MessageBoxHelper::warning(this, mTitle,
                                  StoreWriteError::message(tr("The fluency change could not be saved."),
                                                           StoreWriteError::explain(QDir::currentPath())));
        reject();
        break;
    case AlreadyListed:
        MessageBoxHelper::information(this, mTitle, tr("'%1' is already in your list of fluencies.").arg(mLanguage));
        reject();
        break;
    default:
        MessageBoxHelper::warning(this, mTitle, tr("Unknown Error."));
        reject();
        break;
    }
}

int FluencyFormWizard::validate()
{
    qCDebug(lcWidgets, "FluencyFormWizard::validate()");
    // When nothing is saved to the profile there is no user or duplicate to check.
    if (!mSaveToProfile)
        return 1;
    const ZoUser* user = mUserResource ? mUserResource->currentUser() : nullptr;
    if (!user)
        return 0;
    // On the edit route the language is expected to be listed already, so no duplicate check is
    // made.
    if (mRoute == EditRoute)
        return 1;
    for (const ZoUserFluency* fluency : user->fluencies()) {
        if (fluency && fluency->language() == mLanguage)
            return AlreadyListed;
    }
    return 1;
}

int FluencyFormWizard::saveFluencyData()
{
    qCDebug(lcWidgets, "FluencyFormWizard::saveFluencyData()");
    const ZoUser* user = mUserResource ? mUserResource->currentUser() : nullptr;
    if (!user)
        return 0;
    if (!mNetManager)
        return -1;
    QHash<QString, QString> hash = user->toHash();
    const int count = user->fluencyCount();
    int n = 0;
    // Editing reuses the first number whose FLanguage matches; the n == 0 test ends the search at
    // that match.
    if (mRoute == EditRoute) {
        for (int i = 1; i <= count && n == 0; ++i) {
            if (hash.value(QStringLiteral("FLanguage") + QString::number(i)) == mLanguage)
                n = i;
        }
    }
    // A new fluency, or an edited one that was not found, takes the next number. Example: a user
    // with 2 fluencies gets keys FLanguage3 to FIsStudying3.
    if (n == 0)
        n = count + 1;
    const QString number = QString::number(n);
    // The old fields for that number are removed before the seven new ones go in.
    for (const char* key : FluencyKeys)
        hash.remove(QLatin1String(key) + number);
    const QString values[] = {mLanguage, mLocaleDesc, mCountry, mStateProv, mLocality, mFluencyLevel, mIsStudying};
    for (int i = 0; i < 7; ++i)
        hash.insert(QLatin1String(FluencyKeys[i]) + number, values[i]);

    StoreWriteError::clear();
    const int result = mNetManager->updateFluency(user->username(), user->password(), hash);
    // NotStoredLocally maps to NotStored, -1 passes through, 0 becomes Refused, and any other
    // result becomes 1.
    if (result == INetManager::NotStoredLocally)
        return NotStored;
    if (result == -1)
        return -1;
    return result == 0 ? int(Refused) : 1;
}
