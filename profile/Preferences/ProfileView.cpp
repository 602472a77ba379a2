/*
 * Shows the signed-in user's details and a six-column table of their language fluencies, and runs
 * the Add, Edit and Remove actions on them. Each use reads the user anew from the user resource.
 * Each row carries its fluency's id under kIdRole, so the actions find the stored fluency by id
 * rather than by row position. mBusy is set while a wizard, question or network call runs.
 * Together with the selection, it decides in tableSelectionChanged which buttons are enabled. An
 * event filter recomputes column widths on resizes and header font changes, and the licence part's
 * height on resizes and layout requests; sharedWidths divides the room by shares.
 */
#include "ProfileView.h"

#include "FluencyFormWizard.h"
#include "IDbManager.h"
#include "IMainWindow.h"
#include "INetManager.h"
#include "IResource.h"
#include "IUserResource.h"
#include "LanguageComboHelper.h"
#include "MessageBoxHelper.h"
#include "PluginFiles.h"
#include "PluginLocator.h"
#include "ProfileLog.h"
#include "SettingsStore.h"
#include "StoreWriteError.h"
#include "ZoUser.h"
#include "ZoUserFluency.h"

#include <QDir>
#include <QEvent>
#include <QHeaderView>
#include <QPixmap>
#include <QPointer>
#include <QStyle>

namespace {

// Column order is language, dialect, level, country, state/province, locality; fillFluencyTable
// and fitColumns index cells by it.
const int kColumns = 6;
// Each column has this width until fitColumns first runs.
const int kInitialColumnWidth = 120;
// The fluency's id rides on the language cell.
const int kIdRole = Qt::UserRole;

// Widths in the given shares of the room, each at least what its header
// needs; what a widened column takes comes from the others by their shares.
QVector<int> sharedWidths(const QVector<int>& shares, const QVector<int>& least, int room)
{
    const int n = int(shares.size());
    QVector<int> widths(n, 0);
    QVector<bool> held(n, false);
    // Each pass divides what the held columns leave among the others by their shares. A column
    // that comes out under its least is held at that least, and the pass repeats. Example: shares
    // {25,15,15,15,15,15}, room 1000, least 100 except 200 for the second column. The first pass
    // gives 250, 150 (held at 200), then 150 each. The second pass divides 800 over 85 shares,
    // giving 235 and 141 each, with no column under its least. Each repeat holds one more column,
    // so the loop ends after at most n+1 passes.
    for (bool changed = true; changed;) {
        changed = false;
        int free = room;
        int freeShares = 0;
        for (int i = 0; i < n; ++i) {
            if (held.at(i))
                free -= widths.at(i);
            else
                freeShares += shares.at(i);
        }
        for (int i = 0; i < n; ++i) {
            if (held.at(i))
                continue;
            // Integer division rounds down, so the free columns take no more than what is free. A
            // negative remainder counts as zero, and with no free shares a column gets 0.
            widths[i] = freeShares > 0 ? qMax(0, free) * shares.at(i) / freeShares : 0;
            // Holding a column here does not change free for the rest of this pass; the next pass
            // recomputes it.
            if (widths.at(i) < least.at(i)) {
                widths[i] = least.at(i);
                held[i] = true;
                changed = true;
            }
        }
    }
    return widths;
}

} // namespace

ProfileView::ProfileView(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
    connect(btnAddFluency, &QPushButton::clicked, this, &ProfileView::showFluencyDialog);
    connect(btnRemoveFluency, &QPushButton::clicked, this, &ProfileView::removeUserFluency);
    connect(btnEditFluency, &QPushButton::clicked, this, &ProfileView::showFluencyDialogEditView);
    connect(tblUserFluency, &ZoTable::tableSelectionChanged, this, &ProfileView::tableSelectionChanged);

    btnChangePassword->hide();
    mTitle = SettingsStore::versionTitle();
    mHorizontalSplitter->setSizes({200, 200});
    mVerticalSplitter->setSizes({200, 200});

    // Each plugin may fail to load; every use below checks its pointer first.
    mDbManager = PluginLocator::load<IDbManager>(PluginFiles::Storekeeper);
    mNetManager = PluginLocator::load<INetManager>(PluginFiles::Courier);
    mUserResource = PluginLocator::load<IUserResource>(PluginFiles::ZoUserResource);

    tblUserFluency->setNumCols(kColumns);
    for (int col = 0; col < kColumns; ++col)
        tblUserFluency->setColumnWidth(col, kInitialColumnWidth);
    tblUserFluency->setReadOnly(true);
    tblUserFluency->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblUserFluency->setSingleRowSelection();
    tblUserFluency->setLeftMargin(0);
    // The table's resizes and its header's font changes refit the columns, and the licence part's
    // resizes and layout requests refit its height; see eventFilter.
    tblUserFluency->installEventFilter(this);
    tblUserFluency->horizontalHeader()->installEventFilter(this);
    licensing->installEventFilter(this);
    lblLanguageError->setPixmap(QPixmap(QStringLiteral("Icons/fieldError.png")));
    lblLanguageError->hide();
    lblUserInformation->hide();
    applyFonts(font());

    // Filled here without ids; fillUserFields rebuilds the list with each country's id as item
    // data.
    if (mDbManager)
        cmbCountries->addItems(mDbManager->countryList());
    // No country is selected until a user is shown.
    cmbCountries->setCurrentIndex(-1);
    // Nothing is selected yet, so Edit and Remove start disabled.
    btnEditFluency->setEnabled(false);
    btnRemoveFluency->setEnabled(false);
}

ProfileView::~ProfileView() = default;

void ProfileView::setMainWindow(IMainWindow* host)
{
    mHost = host;
}

ZoUser* ProfileView::currentUser() const
{
    // Null without the user resource plugin; every caller checks for null before use.
    return mUserResource ? mUserResource->currentUser() : nullptr;
}

void ProfileView::fillUserFields()
{
    const ZoUser* user = currentUser();
    lEditUsername->setText(user ? user->username() : QString());
    lEditFirstName->setText(user ? user->firstName() : QString());
    lEditLastName->setText(user ? user->lastName() : QString());
    lEditEmail->setText(user ? user->email() : QString());
    // The names follow the interface language; the user's country is found by its id.
    auto* countries = PluginLocator::load<IResource>(PluginFiles::ZoCountryResource);
    // Rebuilt at each fill so the names follow the current translation. Each item's data is the
    // country's id, empty when the country resource is missing.
    if (mDbManager) {
        cmbCountries->clear();
        for (const QString& name : mDbManager->countryList())
            cmbCountries->addItem(name, countries ? countries->idOf(name) : QString());
    }
    // A country that is not in the list selects nothing.
    int index = user ? cmbCountries->findText(user->country(), Qt::MatchExactly) : -1;
    // When the name is not in the list, the id of the user's country name is looked up in the
    // items' data. An empty id selects nothing rather than matching an item whose data is empty.
    if (user && index < 0 && countries) {
        const QString id = countries->idOf(user->country());
        index = id.isEmpty() ? -1 : cmbCountries->findData(id);
    }
    cmbCountries->setCurrentIndex(index);
    lEditStateProvince->setText(user ? user->stateProv() : QString());
}

void ProfileView::layoutColumns()
{
    // Updates are off while labels and widths change, so the table paints once at redrawTable.
    tblUserFluency->setUpdatesEnabled(false);
    tblUserFluency->setNumCols(kColumns);
    // w only feeds the debug line.
    const int w = tblUserFluency->width();
    qCDebug(lcProfile, "width is %i", w);
    tblUserFluency->setColumnLabels({tr("Language"), tr("Dialect/Alternate Name"), tr("Fluency"), tr("Country"),
                                     tr("State/Province"), tr("Locality")});
    // The labels are set first because fitColumns takes each column's least width from its
    // header's size hint.
    fitColumns();
    tblUserFluency->setUpdatesEnabled(true);
    tblUserFluency->redrawTable();
    retranslateUi(this);
}

void ProfileView::fitColumns()
{
    // Resize and font events can reach the filter while the table has another column count; widths
    // are set only for the six columns.
    if (tblUserFluency->columnCount() != kColumns)
        return;
    // The room inside the frame, less a vertical scroll bar that more rows bring.
    const int room = tblUserFluency->contentsRect().width()
                     - (tblUserFluency->verticalHeader()->isVisible() ? tblUserFluency->verticalHeader()->width() : 0)
                     - tblUserFluency->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tblUserFluency);
    QHeaderView* header = tblUserFluency->horizontalHeader();
    // Percent shares summing to 100, the language a quarter. At room 1000, with every header
    // needing under 141, the widths are 250 and 150 each.
    const QVector<int> shares{25, 15, 15, 15, 15, 15};
    QVector<int> least;
    int leastSum = 0;
    for (int col = 0; col < kColumns; ++col) {
        least << header->sectionSizeHint(col);
        leastSum += least.last();
    }
    QVector<int> widths;
    if (leastSum <= room) {
        widths = sharedWidths(shares, least, room);
    } else {
        // The headers cannot all show without scrolling: each column keeps its
        // share of the table's width where its header fits in it.
        const int w = tblUserFluency->width();
        for (int col = 0; col < kColumns; ++col)
            widths << qMax(least.at(col), w * shares.at(col) / 100);
    }
    for (int col = 0; col < kColumns; ++col)
        tblUserFluency->setColumnWidth(col, widths.at(col));
}

void ProfileView::fitLicence()
{
    // A splitter gives a part no more than its least height, which for
    // wrapped text is one line's: the lines at the part's width count here.
    QLayout* layout = licensing->layout();
    if (!layout)
        return;
    // With height-for-width items, as wrapped labels are, the layout's height at the part's
    // current width; otherwise its minimum height.
    const int need = layout->hasHeightForWidth() ? layout->totalHeightForWidth(licensing->width())
                                                 : layout->totalMinimumSize().height();
    // Compared first, so a repeat with the same need leaves the widget untouched.
    if (licensing->minimumHeight() != need)
        licensing->setMinimumHeight(need);
}

bool ProfileView::eventFilter(QObject* watched, QEvent* event)
{
    // A new width, or new texts or fonts in the licence's part.
    if (watched == licensing && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        fitLicence();
    // A new size, or a new font, which reaches the header after the host's
    // fontChanged().
    if ((watched == tblUserFluency && event->type() == QEvent::Resize)
        || (watched == tblUserFluency->horizontalHeader() && event->type() == QEvent::FontChange))
        fitColumns();
    // The base returns false, so every watched event still reaches its widget.
    return QWidget::eventFilter(watched, event);
}

void ProfileView::reloadUser()
{
    // Without a user nothing is reloaded and the host's lists stay as they are.
    if (!currentUser())
        return;
    // On a failed reload the host's lists are not refreshed either.
    if (!LanguageComboHelper::reloadCurrentUser()) {
        qCWarning(lcProfile, "Internal Error");
        return;
    }
    if (mHost)
        mHost->updateAllViewLists();
}

void ProfileView::checkNetwork()
{
    // Signed in offline, the network's state does not matter here.
    if (!mNetManager || !mHost || mNetManager->isOfflineLogin() != 0)
        return;
    // A network still starting is asked about once its start has ended.
    if (mNetManager->isNetworkStarting()) {
        // The flag keeps a second call during the start from registering a second callback. The
        // callback clears it and checks again, waiting anew if the network is still starting.
        if (!mAwaitingNetwork) {
            mAwaitingNetwork = true;
            mNetManager->whenNetworkStarted(this, [this] {
                mAwaitingNetwork = false;
                checkNetwork();
            });
        }
        return;
    }
    // Only a finished, not-ready network moves the host offline, and each such check moves it
    // again.
    if (!mNetManager->isNetworkReady())
        mHost->moveToOfflineMode();
}

int ProfileView::fillFluencyTable()
{
    checkNetwork();

    const ZoUser* user = currentUser();
    const QString userName = user ? user->username() : QString();
    // The selected language stays selected while the same user is shown.
    QString selectedLanguage;
    // Read before the table is cleared. The language text is kept, and the first row with that
    // language is selected again after the refill.
    const int row = selectedRow();
    if (row >= 0 && userName == mShownUser)
        selectedLanguage = tblUserFluency->text(row, 0);
    mShownUser = userName;

    tblUserFluency->setUpdatesEnabled(false);
    const QList<ZoUserFluency*> fluencies = user ? user->fluencies() : QList<ZoUserFluency*>();
    tblUserFluency->clearSelection();
    // Zero rows first drops the old items, so every row is built from the current user's
    // fluencies.
    tblUserFluency->setNumRows(0);
    tblUserFluency->setNumRows(int(fluencies.size()));
    int reselect = -1;
    for (int i = 0; i < fluencies.size(); ++i) {
        const ZoUserFluency* fluency = fluencies.at(i);
        const QStringList cells = {fluency->language(), fluency->localeDesc(), fluency->fluencyLevel(),
                                   fluency->country(),  fluency->stateProv(),  fluency->locality()};
        for (int col = 0; col < kColumns; ++col)
            tblUserFluency->setText(i, col, cells.at(col));
        // The id lets Edit and Remove find the stored fluency even when the table no longer
        // matches the store.
        tblUserFluency->item(i, 0)->setData(kIdRole, fluency->id());
        if (reselect < 0 && !selectedLanguage.isEmpty() && fluency->language() == selectedLanguage)
            reselect = i;
    }
    if (reselect >= 0)
        tblUserFluency->selectRow(reselect);
    tblUserFluency->setUpdatesEnabled(true);
    tblUserFluency->redrawTable();
    // Sets Edit and Remove from the selection the refill left, whether reselected or empty.
    tableSelectionChanged();
    // Returns 1 in every case.
    return 1;
}

void ProfileView::refreshData()
{
    fillUserFields();
    // The user is reloaded between the two fills, so the table reads the user as stored now.
    reloadUser();
    fillFluencyTable();
}

void ProfileView::applyFonts(const QFont& base)
{
    QFont bold(base);
    bold.setWeight(QFont::Bold);
    lblUserInformation->setFont(bold);
    lblContentLicensing->setFont(bold);
    QFont larger(bold);
    // A font sized in pixels has point size -1 and keeps its size. At 12 points the heading
    // becomes 17.
    if (larger.pointSize() > 0)
        larger.setPointSize(larger.pointSize() + 5);
    lblUserFluencies->setFont(larger);
}

int ProfileView::redrawView()
{
    if (mHost && mHost->mFont)
        applyFonts(*mHost->mFont);
    // Returns 1 whether or not the host has a font.
    return 1;
}

int ProfileView::selectedRow() const
{
    const QModelIndexList rows = tblUserFluency->selectionModel()->selectedRows();
    // No selection or several selected rows give -1, which every action treats as nothing
    // selected.
    return rows.size() == 1 ? rows.first().row() : -1;
}

ZoUserFluency* ProfileView::fluencyById(const QString& id) const
{
    const ZoUser* user = currentUser();
    // An empty id returns null, so a row without an id matches no fluency.
    if (!user || id.isEmpty())
        return nullptr;
    for (ZoUserFluency* fluency : user->fluencies()) {
        if (fluency->id() == id)
            return fluency;
    }
    return nullptr;
}

bool ProfileView::runWizard(const ZoUserFluency* edited)
{
    // The view may be deleted while the modal wizard is open; the guard is checked before any
    // member is touched again.
    QPointer<ProfileView> self(this);
    mBusy = true;
    // Accepted: the helper has reloaded the user and refreshed every tab's lists.
    const QString language = LanguageComboHelper::runFluencyWizard(mHost, this, [edited](FluencyFormWizard& wizard) {
        if (edited)
            wizard.presetFluency(edited->language(), edited->country(), edited->localeDesc(), edited->fluencyLevel(),
                                 edited->stateProv(), edited->locality(), edited->isStudying());
    });
    if (!self)
        return false;
    mBusy = false;
    // A null language counts as not accepted. mBusy is cleared first, so the caller's button
    // update sees it clear.
    return !language.isNull();
}

void ProfileView::showFluencyDialog()
{
    // Ignored while another action of this view runs or nobody is signed in.
    if (mBusy || !currentUser())
        return;
    // When cancelled, the buttons are set again from the selection now that mBusy is clear.
    if (runWizard(nullptr))
        fillFluencyTable();
    else
        tableSelectionChanged();
}

void ProfileView::showFluencyDialogEditView()
{
    const int row = selectedRow();
    if (mBusy || row < 0)
        return;
    // Looked up by the row's id, not its position, so a store changed since the last fill is
    // noticed.
    const ZoUserFluency* fluency = fluencyById(tblUserFluency->item(row, 0)->data(kIdRole).toString());
    // When the fluency is gone from the store, the table is refilled instead of opening the
    // wizard.
    if (!fluency) {
        fillFluencyTable();
        return;
    }
    if (runWizard(fluency))
        fillFluencyTable();
    else
        tableSelectionChanged();
}

void ProfileView::removeUserFluency()
{
    const int row = selectedRow();
    const ZoUser* user = currentUser();
    // The last fluency stays.
    if (mBusy || row < 0 || !user || user->fluencyCount() < 2)
        return;
    // What the user confirms is what gets deleted, whatever refills the table meanwhile.
    const QString id = tblUserFluency->item(row, 0)->data(kIdRole).toString();
    const QString language = tblUserFluency->text(row, 0);

    QPointer<ProfileView> self(this);
    mBusy = true;
    // Answer 0 is Yes; Cancel or any other answer deletes nothing.
    const int answer = MessageBoxHelper::question(this, mTitle,
                                                  tr("Do you want to delete the fluency '%1'?").arg(language),
                                                  {tr("Yes"), tr("Cancel")});
    // The view may be deleted while the question is open.
    if (!self)
        return;
    if (answer != 0) {
        mBusy = false;
        return;
    }

    // Disabled at once; mBusy stays set until the outcome is known.
    btnRemoveFluency->setEnabled(false);
    // The user is reloaded so the checks below see the store as it is now. The id must still
    // exist, with the confirmed language, and the user must still have another fluency.
    reloadUser();
    const ZoUserFluency* confirmed = fluencyById(id);
    const bool removed = confirmed && confirmed->language() == language && currentUser()->fluencyCount() > 1
                         && mDbManager && mDbManager->remove(QStringLiteral("Fluency"), {id});
    // Reloaded again after the delete so the table and the host's lists show the store. When a
    // check failed, the table is refilled with nothing deleted.
    reloadUser();
    fillFluencyTable();
    // Nothing was deleted, so no network call is made.
    if (!removed) {
        mBusy = false;
        tableSelectionChanged();
        return;
    }

    // result stays -1 when there is no user or no network plugin. Otherwise the whole remaining
    // list is sent with the user's name and password.
    int result = -1;
    StoreWriteError::clear();
    if (const ZoUser* changed = currentUser(); changed && mNetManager)
        result = mNetManager->updateFluency(changed->username(), changed->password(), changed->toHash());
    // Checked again after the network call, as after the question.
    if (!self)
        return;
    // The update writes the fluencies again under new ids.
    mBusy = false;
    reloadUser();
    fillFluencyTable();

    // NotStoredLocally warns, -1 informs and may move offline, and 0 informs. Any other result
    // shows nothing.
    if (result == INetManager::NotStoredLocally) {
        MessageBoxHelper::warning(this, mTitle,
                                  StoreWriteError::message(tr("The fluency change could not be saved for the next "
                                                              "time you log in."),
                                                           StoreWriteError::explain(QDir::currentPath())));
    } else if (result == -1) {
        // A user signed in offline is not moved offline again, but is still told the change will
        // not be kept.
        if (!(mNetManager && mNetManager->isOfflineLogin() != 0) && mHost)
            mHost->moveToOfflineMode();
        MessageBoxHelper::information(this, mTitle,
                                      tr("A working internet connection could not be found.  "
                                         "This fluency change will not be saved for the next time you log in."));
    } else if (result == 0) {
        MessageBoxHelper::information(this, mTitle, tr("The network did not accept this fluency change."));
    }
}

void ProfileView::tableSelectionChanged()
{
    // Edit and Remove need exactly one selected row and no running action of this view.
    const bool one = selectedRow() >= 0;
    btnEditFluency->setEnabled(one && !mBusy);
    // The last fluency cannot be removed.
    btnRemoveFluency->setEnabled(one && !mBusy && tblUserFluency->numRows() != 1);
}
