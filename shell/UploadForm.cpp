/*
 * Lists the current user's content that the store plugin reports as uploadable, lets the user tick
 * rows, and sends the ticked exercises and lessons to the network plugin. The constructor connects
 * the controls, then init() loads the plugins, fills the table with every row ticked and sets up
 * its columns. upload() walks the ticked ids, sending a lesson's member exercises before its
 * manifest, and each exercise before the other exercises and translations of its groups. Each
 * reply's persistent ids are written locally through ZoDbHelper and recorded, so a failure later
 * in the same exercise's groups can clear them again.
 */
#include "UploadForm.h"

#include "ColumnFit.h"
#include "DialogFit.h"
#include "IDbManager.h"
#include "IMainWindow.h"
#include "INetManager.h"
#include "IUserResource.h"
#include "MessageBoxHelper.h"
#include "PluginFiles.h"
#include "PluginLocator.h"
#include "SettingsKeys.h"
#include "ShellLog.h"
#include "ZoDbHelper.h"
#include "ZoExercise.h"
#include "ZoTableWidgetItem.h"
#include "ZoUser.h"

#include <QApplication>
#include <QColor>
#include <QHeaderView>
#include <QProgressDialog>
#include <QSettings>

#include <memory>

namespace {

// IdColumn holds the store's id and is hidden; checkedIds reads it. The order must match the
// header labels in setupTable.
const int IdColumn = 0;
const int CheckColumn = 1;
const int TypeColumn = 2;
const int TitleColumn = 3;
const int LanguageColumn = 4;
const int ColumnCount = 5;

const Qt::WindowFlags ProgressFlags = Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;

// No persistent id yet means the item has never been uploaded: "" and "0" give true, "17" gives
// false. The upload methods skip anything that already has one.
bool isLocalOnly(const QString& persistentId)
{
    return persistentId.isEmpty() || persistentId == QLatin1String("0");
}

// What an upload reply means: Uploaded when it names a persistent id,
// TimedOut, SessionEnded or Failed otherwise; operation names the call in the
// debug output.
int replyResult(const QHash<QString, QString>& reply, const char* operation)
{
    // Tested in this order, so a timed-out reply that also carries an Error counts as TimedOut,
    // which ends the whole upload.
    if (reply.value(QStringLiteral("timedOut")) == QLatin1String("yes")) {
        qCDebug(lcShell, "%s timed out", operation);
        return UploadForm::TimedOut;
    }
    if (reply.value(QStringLiteral("sessionEnded")) == QLatin1String("yes")) {
        qCDebug(lcShell, "%s: the network no longer knows the sign-in", operation);
        return UploadForm::SessionEnded;
    }
    if (reply.contains(QStringLiteral("Error"))) {
        qCDebug(lcShell, "%s", qPrintable(reply.value(QStringLiteral("Error"))));
        return UploadForm::Failed;
    }
    // A reply without an error yet without PId is still a failure, since callers store PId as the
    // item's persistent id.
    if (reply.value(QStringLiteral("PId")).isEmpty()) {
        qCDebug(lcShell, "%s returned a blank pmid; aborting", operation);
        return UploadForm::Failed;
    }
    return UploadForm::Uploaded;
}

ZoTableWidgetItem* textItem(const QString& text)
{
    auto* item = new ZoTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

// The connections are made before init(), so the select-all box that fillTable ticks already
// drives selectAll.
UploadForm::UploadForm(IMainWindow* mainWindow)
    : QDialog(mainWindow, Qt::WindowSystemMenuHint)
    , mMainWindow(mainWindow)
{
    setupUi(this);
    if (mMainWindow && mMainWindow->mFont)
        setFont(*mMainWindow->mFont);
    connect(chkSelection, &QCheckBox::stateChanged, this, &UploadForm::selectAll);
    connect(btnRemove, &QPushButton::clicked, this, &UploadForm::remove);
    connect(btnCancel, &QPushButton::clicked, this, &UploadForm::reject);
    connect(btnUpload, &QPushButton::clicked, this, &UploadForm::upload);
    init();
    // 800 by 580, larger as its texts need, within the screen.
    DialogFit::fit(this, QSize(800, 580));
}

// Defined here, where ZoDbHelper is a complete type, as destroying mDbHelper's std::unique_ptr
// requires.
UploadForm::~UploadForm() = default;

void UploadForm::init()
{
    qCDebug(lcShell, "UploadForm::init()");
    if (mMainWindow && mMainWindow->mFont)
        setFont(*mMainWindow->mFont);
    // Each load may yield null; currentUserName, readItems, pendingCount and remove test for it.
    mDbManager = PluginLocator::load<IDbManager>(PluginFiles::Storekeeper);
    mNetManager = PluginLocator::load<INetManager>(PluginFiles::Courier);
    mUserResource = PluginLocator::load<IUserResource>(PluginFiles::ZoUserResource);
    mAppName = QSettings().value(SettingsKeys::Version).toString();
    // Made unconditionally, so the upload methods use it without a null test.
    mDbHelper = std::make_unique<ZoDbHelper>();
    treeFolders->hide();
    listFolders->hide();
    fillTable();
    setupTable();
}

// Empty when there is no user plugin or no signed-in user; readItems and pendingCount then report
// nothing.
QString UploadForm::currentUserName() const
{
    ZoUser* user = mUserResource ? mUserResource->currentUser() : nullptr;
    return user ? user->username() : QString();
}

QList<QHash<QString, QString>> UploadForm::readItems() const
{
    const QString user = currentUserName();
    if (!mDbManager || user.isEmpty())
        return {};
    return mDbManager->uploadableItems(user);
}

int UploadForm::pendingCount()
{
    const QString user = currentUserName();
    if (!mDbManager || user.isEmpty())
        return 0;
    // The store answers -1 when its count yields no row.
    return qMax(0, mDbManager->uploadableCount(user));
}

// mItems keeps the store's order, but sorting may reorder the rows afterwards, so a row's index is
// not its index in mItems; itemWithId looks items up by id instead.
void UploadForm::fillTable()
{
    mItems = readItems();

    tbl->setUpdatesEnabled(false);
    // Rows would move while they are filled.
    tbl->setSortingEnabled(false);
    tbl->setShowGrid(true);
    tbl->setRowCount(mItems.size());
    tbl->setColumnCount(ColumnCount);
    for (int row = 0; row < mItems.size(); ++row) {
        const QHash<QString, QString>& item = mItems.at(row);
        tbl->setItem(row, IdColumn, textItem(item.value(QStringLiteral("Id"))));
        // The checkbox cell has no text and cannot be selected or edited, only toggled.
        auto* check = new ZoTableWidgetItem(QString());
        check->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        check->setCheckState(Qt::Checked);
        check->setForeground(QColor(0, 55, 0));
        tbl->setItem(row, CheckColumn, check);
        tbl->setItem(row, TypeColumn, textItem(item.value(QStringLiteral("Type"))));
        tbl->setItem(row, TitleColumn, textItem(item.value(QStringLiteral("Title"))));
        tbl->setItem(row, LanguageColumn, textItem(item.value(QStringLiteral("Language"))));
    }
    // Checking the box checks every row; when it is checked already, no signal comes.
    if (chkSelection->isChecked())
        selectAll(Qt::Checked);
    else
        chkSelection->setChecked(true);
    tbl->clearSelection();
    tbl->setSortingEnabled(true);
    tbl->setUpdatesEnabled(true);
    tbl->repaint();
}

void UploadForm::setupTable()
{
    // Runs after fillTable, so setting the same column count again keeps the rows.
    tbl->setColumnCount(ColumnCount);
    tbl->hideColumn(IdColumn);
    tbl->setHorizontalHeaderLabels({QStringLiteral("Id"), QString(), tr("Type"), tr("Title"), tr("Language")});
    tbl->horizontalHeader()->setSectionResizeMode(TitleColumn, QHeaderView::Stretch);
    tbl->setColumnWidth(CheckColumn, 25);
    tbl->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tbl->horizontalHeader()->setSortIndicatorShown(true);
    tbl->verticalHeader()->hide();
    tbl->setShowGrid(true);
    tbl->setAlternatingRowColors(true);
    tbl->setSelectionMode(QAbstractItemView::NoSelection);
    tbl->setSelectionBehavior(QAbstractItemView::SelectRows);
    tbl->setSortingEnabled(true);
    ColumnFit::of(tbl);
}

void UploadForm::selectAll(int state)
{
    // Any nonzero state counts as checked: 2 and the partial state 1 both tick every row, 0 clears
    // them. Rows without a check item are skipped.
    const Qt::CheckState checkState = state != 0 ? Qt::Checked : Qt::Unchecked;
    for (int row = 0; row < tbl->rowCount(); ++row) {
        if (QTableWidgetItem* item = tbl->item(row, CheckColumn))
            item->setCheckState(checkState);
    }
}

// Ids in the table's current, sorted order, which is the order upload() sends them.
QStringList UploadForm::checkedIds() const
{
    QStringList ids;
    for (int row = 0; row < tbl->rowCount(); ++row) {
        QTableWidgetItem* check = tbl->item(row, CheckColumn);
        QTableWidgetItem* id = tbl->item(row, IdColumn);
        if (check && id && check->checkState() == Qt::Checked)
            ids << id->text();
    }
    return ids;
}

// Linear search; an unknown id yields an empty hash, whose empty Kind upload() counts as a
// failure.
QHash<QString, QString> UploadForm::itemWithId(const QString& id) const
{
    for (const QHash<QString, QString>& item : mItems) {
        if (item.value(QStringLiteral("Id")) == id)
            return item;
    }
    return {};
}

void UploadForm::remove()
{
    const QStringList ids = checkedIds();
    if (ids.isEmpty()) {
        MessageBoxHelper::information(this, mAppName, tr("You haven't selected anything to remove."));
        return;
    }
    const int answer = MessageBoxHelper::show(MessageBoxHelper::Question, this, mAppName,
                                              tr("Are you sure you want to never upload the selected content?"),
                                              {tr("Yes, I'm sure"), tr("No, cancel")}, 0, -1);
    // Only answer 0, the first button, marks the items.
    if (answer != 0)
        return;
    // All ids go in one comma-joined string, such as "4,9"; the dialog accepts whether or not a
    // store was loaded.
    if (mDbManager)
        mDbManager->setDoNotUpload(ids.join(QLatin1Char(',')), QStringLiteral("1"));
    accept();
}

void UploadForm::upload()
{
    // Re-read so Kind comes from the store's current state; the ids still come from the rows
    // ticked in the table.
    mItems = readItems();
    const QStringList ids = checkedIds();
    if (tbl->rowCount() == 0 || ids.isEmpty()) {
        MessageBoxHelper::information(this, mAppName, tr("Please select something to upload."));
        return;
    }
    // The form closes before the uploads start; the progress dialog and message boxes still take
    // it as parent.
    accept();

    const int checked = ids.size();
    QProgressDialog progress(tr("Uploading..."), tr("Abort"), 0, checked, this, ProgressFlags);
    progress.setWindowTitle(mAppName);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);

    int errors = 0;
    int lessonsCancelled = 0;
    int done = 0;
    bool cancelled = false;
    for (const QString& id : ids) {
        // Set before each item, so with 3 ids the bar shows 0, 1 and 2 during the work and 3 after
        // the loop.
        progress.setValue(done++);
        // Lets the progress dialog paint and see a click on Abort between items.
        QApplication::processEvents();
        if (progress.wasCanceled()) {
            cancelled = true;
            break;
        }
        // The shown type is translated; the store's own kind is not.
        const QString kind = itemWithId(id).value(QStringLiteral("Kind"));
        int result = Failed;
        if (kind == QLatin1String("Exercise")) {
            result = uploadExerciseAndTranslations(id);
        } else if (kind == QLatin1String("Lesson")) {
            result = uploadLesson(id);
            if (result == LessonCancelled)
                ++lessonsCancelled;
        } else {
            qCDebug(lcShell, "upload: item %s is no longer an uploadable exercise or lesson", qPrintable(id));
        }
        // A timeout stops the remaining items, switches the main window offline and skips the
        // summary message.
        if (result == TimedOut) {
            progress.reset();
            MessageBoxHelper::information(this, mAppName,
                                          tr("Vireda was not able to complete the upload due to a network error."));
            if (mMainWindow)
                mMainWindow->moveToOfflineMode();
            return;
        }
        if (result == SessionEnded) {
            // Every later item would be refused alike.
            progress.reset();
            MessageBoxHelper::information(this, mAppName,
                                          tr("The network has ended your sign-in. Please sign in again, then "
                                             "upload.\nContent not yet uploaded remains on your upload list."));
            return;
        }
        // LessonCancelled and Uploaded are not errors; only Failed is counted.
        if (result == Failed)
            ++errors;
    }
    progress.setValue(checked);

    QString message;
    // Errors outrank a cancel, and a cancel outranks cancelled lessons, so one message is shown.
    if (errors > 0)
        message = tr("Vireda encountered %1 errors while uploading your content to the server.\n"
                     "Content not successfully uploaded remains on your upload list.")
                      .arg(errors);
    else if (cancelled)
        message = tr("Upload cancelled.  Content not yet uploaded remains on your upload list.");
    else if (lessonsCancelled > 0)
        message = tr("Upload complete.  Lessons cancelled and not yet uploaded remain on your upload list.");
    else
        message = tr("Upload complete.");
    MessageBoxHelper::information(this, mAppName, message);
}

// Returns Failed without plugins or without a lesson row. A member's Failed, TimedOut or
// SessionEnded is returned at once; members uploaded before it keep their persistent ids, since
// each member's rollback covers only its own groups.
int UploadForm::uploadLesson(QString lessonId)
{
    if (!mDbManager || !mNetManager)
        return Failed;
    const QList<QHash<QString, QString>> rows = mDbManager->search(QStringLiteral("Lesson"),
                                                                   {{QStringLiteral("Id"), lessonId}});
    if (rows.isEmpty()) {
        qCDebug(lcShell, "uploadLesson: lesson %s no longer exists", qPrintable(lessonId));
        return Failed;
    }
    const QHash<QString, QString>& row = rows.first();
    // Members are read from keys EId1 to EIdN: a count of 2 reads EId1 and EId2; a count of 0
    // sends the manifest at once.
    const int count = row.value(QStringLiteral("ExerciseCount")).toInt();

    QProgressDialog progress(tr("Uploading Lesson '%1'...").arg(row.value(QStringLiteral("Title"))), tr("Abort"), 0,
                             count, this, ProgressFlags);
    progress.setWindowTitle(mAppName);
    progress.setWindowModality(Qt::WindowModal);
    // Shown only if the lesson takes longer than a second.
    progress.setMinimumDuration(1000);

    // Members first: the lesson's manifest names their persistent ids.
    for (int i = 1; i <= count; ++i) {
        const int result = uploadExerciseAndTranslations(row.value(QStringLiteral("EId") + QString::number(i)));
        if (result != Uploaded)
            return result;
        progress.setValue(i);
        QApplication::processEvents();
        // A cancel returns before the manifest is sent, so the lesson gets no persistent id and
        // stays uploadable.
        if (progress.wasCanceled())
            return LessonCancelled;
    }

    const QHash<QString, QString> reply = mNetManager->uploadManifest(lessonId, QStringLiteral("uploadLesson"));
    const int result = replyResult(reply, "uploadLesson");
    if (result != Uploaded)
        return result;
    const QString persistentId = reply.value(QStringLiteral("PId"));
    mDbHelper->assignPersistentId(lessonId, persistentId, false);
    return Uploaded;
}

// uploaded is shared by every call below, so a failure anywhere in the groups clears the ids
// assigned in this call, the first exercise's included. When the first exercise itself fails
// nothing has been recorded, so no rollback runs.
int UploadForm::uploadExerciseAndTranslations(QString exerciseId)
{
    UploadedManifestList uploaded;
    int result = uploadExerciseOnly(exerciseId, uploaded);
    if (result != Uploaded) {
        qCDebug(lcShell, "uploadExerciseAndTranslations returning %d", result);
        return result;
    }
    // Each group: the translation's id, then its other exercises.
    const QStringList groups = mDbHelper->translationRelatives(exerciseId);
    for (const QString& group : groups) {
        // Example: group "12,30,31" uploads exercises 30 and 31, then translation 12.
        const QStringList parts = group.split(QLatin1Char(','));
        for (int i = 1; i < parts.size(); ++i) {
            result = uploadExerciseOnly(parts.at(i), uploaded);
            if (result != Uploaded) {
                rollbackUploads(uploaded);
                return result;
            }
        }
        result = uploadTranslation(parts.first(), uploaded);
        if (result != Uploaded) {
            rollbackUploads(uploaded);
            return result;
        }
    }
    return Uploaded;
}

int UploadForm::uploadTranslation(const QString& translationId, UploadedManifestList& uploaded)
{
    // Already persistent means no network call; the translation counts as uploaded.
    if (!isLocalOnly(mDbHelper->persistentIdOf(translationId)))
        return Uploaded;
    const QHash<QString, QString> reply = mNetManager->uploadManifest(translationId,
                                                                      QStringLiteral("uploadTranslation"));
    const int result = replyResult(reply, "uploadTranslation");
    if (result != Uploaded)
        return result;
    const QString persistentId = reply.value(QStringLiteral("PId"));
    // Recorded as "id,persistentId" before the local id is set, so rollbackUploads can clear it.
    uploaded << translationId + QLatin1Char(',') + persistentId;
    mDbHelper->assignPersistentId(translationId, persistentId, false);
    return Uploaded;
}

int UploadForm::uploadExerciseOnly(QString exerciseId, UploadedManifestList& uploaded)
{
    // Tested before the plugins, so an exercise uploaded already succeeds even without them.
    if (!isLocalOnly(mDbHelper->persistentIdOf(exerciseId)))
        return Uploaded;
    if (!mDbManager || !mNetManager)
        return Failed;
    const std::unique_ptr<ZoExercise> exercise(mDbManager->getExercise(QStringLiteral("Exercise"), exerciseId));
    if (!exercise) {
        qCDebug(lcShell, "uploadExerciseOnly: exercise %s could not be loaded", qPrintable(exerciseId));
        return Failed;
    }
    // A sound the network knows already is not sent again.
    QString sound = exercise->mediaName();
    const QString mediaPersistentId = exercise->persistentMediaId();
    // Example: a media persistent id "0" is local, so the sound is sent; "55" with a nonzero
    // countByPersistentId sends an empty name instead.
    if (!isLocalOnly(mediaPersistentId) && mDbHelper->countByPersistentId(mediaPersistentId) != 0)
        sound.clear();

    const QHash<QString, QString> reply = mNetManager->uploadExercise(exerciseId, sound);
    const int result = replyResult(reply, "uploadExerciseOnly");
    if (result != Uploaded)
        return result;
    // Exercise and term ids are always assigned; the media id only when the reply carries one.
    // Each pair is recorded for rollback as well.
    QList<QPair<QString, QString>> assigned{{exercise->id(), reply.value(QStringLiteral("PId"))},
                                            {exercise->termId(), reply.value(QStringLiteral("PersistentTermId"))}};
    if (reply.contains(QStringLiteral("PersistentMediaId")))
        assigned.append({exercise->mediaId(), reply.value(QStringLiteral("PersistentMediaId"))});
    for (const auto& pair : std::as_const(assigned)) {
        uploaded << pair.first + QLatin1Char(',') + pair.second;
        mDbHelper->assignPersistentId(pair.first, pair.second, false);
    }
    return Uploaded;
}

bool UploadForm::rollbackUploads(const UploadedManifestList& uploaded)
{
    bool ok = true;
    for (const QString& entry : uploaded) {
        // Takes the text before the first comma, such as "12" from "12,880". A zero result from
        // clearPersistentId makes the return false, but later entries are still cleared.
        if (mDbHelper->clearPersistentId(entry.section(QLatin1Char(','), 0, 0)) == 0)
            ok = false;
    }
    return ok;
}
