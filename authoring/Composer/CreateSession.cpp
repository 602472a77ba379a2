/*
 * Keeps a table of stored exercises, gathered one by one, from which one can be opened in the
 * editor or all saved together as a new lesson. mIds holds the ids in the same order as the table
 * rows, and every add and remove changes both at once. addExercise adds a row or updates one;
 * refreshFromStore drops rows whose exercise was deleted or changed in the store. Opening goes
 * through the editor's leave and save checks first. Saving fills the lesson's details in a dialog,
 * writes it, then removes the saved rows.
 */
#include "CreateSession.h"

#include "CreateNew.h"
#include "ICreate.h"
#include "IDbManager.h"
#include "IMainWindow.h"
#include "LessonSaving.h"
#include "MessageBoxHelper.h"
#include "PluginFiles.h"
#include "PluginLocator.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"
#include "ZoExercise.h"
#include "ZoLesson.h"

#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMap>
#include <QPointer>
#include <QSettings>

#include <memory>

namespace {

// Column order of the session table; the id and media columns are hidden and only carry data.
enum Column { ColId, ColTerm, ColLanguage, ColCountry, ColLocality, ColVoice, ColMediaPath, ColMediaName, ColCount };

// True only for text that parses as a positive integer: "12" passes; "0", "-3", "abc" and an empty
// id fail, because a failed parse gives 0.
bool isStoredId(const QString& id)
{
    bool ok = false;
    return id.toLongLong(&ok) > 0 && ok;
}

} // namespace

CreateSession::CreateSession(IMainWindow* host, ICreate* editor)
    : mHost(host)
    , mEditor(editor)
{
    setupUi(this);
    init();
    connect(tblSession, &ZoTable::zoTableChanged, this, &CreateSession::tableSelectionChanged);
    connect(tblSession, &ZoTable::clicked, this, &CreateSession::tblSessionClicked);
    connect(tblSession, &ZoTable::mouseDoubleClick, this, &CreateSession::tblSessionDoubleClick);
    connect(tblSession, &ZoTable::keyPress, this, &CreateSession::tblSessionEnterPressed);
    connect(btnLoad, &QPushButton::clicked, this, &CreateSession::openExercise);
    connect(btnClear, &QPushButton::clicked, this, &CreateSession::clear);
    connect(btnSaveAsLesson, &QPushButton::clicked, this, &CreateSession::saveAsLesson);
}

CreateSession::~CreateSession() = default;

void CreateSession::init()
{
    mTitle = QSettings().value(SettingsKeys::Version).toString();
    mStore = PluginLocator::load<IDbManager>(PluginFiles::Storekeeper);
    mIconDir = QDir(QStringLiteral("Icons"));

    tblSession->viewport()->setMouseTracking(true);
    tblSession->setLeftMargin(0);
    tblSession->setNumCols(ColCount);
    for (int col : {ColId, ColMediaPath, ColMediaName})
        tblSession->hideColumn(col);
    // Indexed by column number; entry 0 goes unused because the loop starts at ColTerm (1) and
    // stops at ColVoice (5).
    const int widths[] = {0, 330, 80, 80, 80, 60};
    for (int col = ColTerm; col <= ColVoice; ++col) {
        tblSession->setColumnWidth(col, widths[col]);
        tblSession->setColumnReadOnly(col, true);
    }
    tblSession->setReadOnly(true);
    clear();
    setTexts();
}

void CreateSession::setTexts()
{
    tblSession->setColumnLabels({QStringLiteral("Id"), tr("Study Term"), tr("Language"), tr("Country"), tr("Locality"),
                                 tr("Voice"), QStringLiteral("MediaPath"), QStringLiteral("MediaName")});
}

void CreateSession::retranslate()
{
    retranslateUi(this);
    setTexts();
}

void CreateSession::setMainWindow(IMainWindow* host)
{
    mHost = host;
}

int CreateSession::redrawView()
{
    tblSession->redrawTable();
    return 1;
}

void CreateSession::refreshData()
{
    btnLoad->setEnabled(false);
}

void CreateSession::clear()
{
    btnLoad->setEnabled(false);
    btnClear->setEnabled(false);
    btnSaveAsLesson->setEnabled(false);
    tblSession->setNumRows(0);
    tblSession->setShowGrid(true);
    tblSession->setSingleRowSelection();
    mIds.clear();
    mSelectedId.clear();
}

void CreateSession::addExercise(ZoExercise* exercise)
{
    // Exercises without a stored id, such as unsaved ones, are never listed.
    if (!exercise || !isStoredId(exercise->id()))
        return;
    const QHash<QString, QString> values = exercise->toHash();
    const QString id = values.value(QStringLiteral("Id"));
    // An id already listed keeps its row and gets its cells rewritten, so the table never shows
    // one exercise twice.
    int row = mIds.indexOf(id);
    if (row < 0) {
        mIds.append(id);
        row = tblSession->numRows();
        tblSession->insertRows(row, 1);
    }
    tblSession->setUpdatesEnabled(false);
    tblSession->setText(row, ColId, id);
    tblSession->setFixedItem(row, ColTerm, values.value(QStringLiteral("Term")),
                             QPixmap(mIconDir.filePath(QStringLiteral("minusSign.png"))));
    tblSession->setText(row, ColLanguage, values.value(QStringLiteral("Language")));
    tblSession->setText(row, ColCountry, values.value(QStringLiteral("Country")));
    tblSession->setText(row, ColLocality, values.value(QStringLiteral("Locality")));
    tblSession->setText(row, ColVoice, values.value(QStringLiteral("Voice")));
    tblSession->setText(row, ColMediaPath, values.value(QStringLiteral("MediaPath")));
    tblSession->setText(row, ColMediaName, values.value(QStringLiteral("MediaName")));
    tblSession->clearSelection();
    tblSession->setUpdatesEnabled(true);
    btnLoad->setEnabled(true);
    btnClear->setEnabled(true);
    btnSaveAsLesson->setEnabled(true);
}

int CreateSession::refreshFromStore()
{
    // Without the store nothing is known about the rows: keep them.
    if (!mStore || mIds.isEmpty()) {
        if (mIds.isEmpty())
            btnSaveAsLesson->setEnabled(false);
        return 1;
    }
    // Builds the ids as comma-separated text with a trailing comma, e.g. "4,9,", which the store's
    // search takes as its IdList.
    QString idText;
    for (int row = 0; row < tblSession->numRows(); ++row)
        idText += tblSession->text(row, ColId) + QLatin1Char(',');
    // Maps each stored id to "Term:Voice", the same key built from the row cells below.
    QMap<qint64, QString> current;
    const QList<QHash<QString, QString>> rows = mStore->search(QStringLiteral("Exercise"),
                                                               {{QStringLiteral("IdList"), idText}});
    for (const QHash<QString, QString>& found : rows)
        current.insert(found.value(QStringLiteral("Id")).toLongLong(),
                       found.value(QStringLiteral("Term")) + QLatin1Char(':') + found.value(QStringLiteral("Voice")));

    tblSession->setUpdatesEnabled(false);
    // Walks backwards so that removing a row leaves the lower indices valid. A row goes when its
    // id is not found or its term or voice changed, e.g. row "hello:anna" against stored
    // "hello:ben".
    for (int row = tblSession->numRows() - 1; row >= 0; --row) {
        const QString key = tblSession->text(row, ColTerm) + QLatin1Char(':') + tblSession->text(row, ColVoice);
        const qint64 id = tblSession->text(row, ColId).toLongLong();
        if (!current.contains(id) || current.value(id) != key) {
            mIds.removeAt(row);
            tblSession->removeRow(row);
        }
    }
    tblSession->setUpdatesEnabled(true);
    tblSession->viewport()->update();
    if (mIds.isEmpty())
        btnSaveAsLesson->setEnabled(false);
    tblSession->clearSelection();
    mSelectedId.clear();
    return 1;
}

void CreateSession::tableSelectionChanged(ZoTable* table)
{
    if (!table || table->currentRow() < 0)
        return;
    // The id is kept rather than the row number, so removing rows does not make the choice point
    // at another exercise.
    mSelectedId = table->text(table->currentRow(), ColId);
    btnLoad->setEnabled(true);
}

void CreateSession::tblSessionClicked(int row, int col, int button, const QPoint& pos)
{
    if (button != Qt::LeftButton || tblSession->numRows() < 1 || row < 0 || col != ColTerm)
        return;
    // Only a click from x 1 to 14 in the term cell, where the minus icon is drawn, removes the
    // row; elsewhere in the cell it does nothing.
    if (pos.x() <= 0 || pos.x() >= 15)
        return;
    mIds.removeAt(row);
    tblSession->removeRow(row);
    tblSession->clearSelection();
    mSelectedId.clear();
}

void CreateSession::openExercise()
{
    if (mSelectedId.isEmpty() || !mEditor || !mStore)
        return;
    // Either the editor's leave check or its save question can stop the open.
    if (!mEditor->customLeave())
        return;
    // Leaving unsaved work needs the user's word first.
    if (!mEditor->maybeSave())
        return;
    // The exercise fetched here is deleted when this method returns.
    std::unique_ptr<ZoExercise> exercise(mStore->getExercise(QStringLiteral("Exercise"), mSelectedId));
    if (exercise) {
        mEditor->openSession(exercise.get());
        mEditor->customRefresh();
        mEditor->objectNotModified();
    }
    tblSession->clearSelection();
}

void CreateSession::tblSessionDoubleClick(int, int, int, const QPoint&)
{
    openExercise();
}

void CreateSession::tblSessionEnterPressed(QKeyEvent* event)
{
    // Arrow keys move the selection; only Return and Enter open the row.
    if (event && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
        openExercise();
}

// Looks the row up by id, since rows shift as others are removed; the buttons go off once the
// table is empty.
void CreateSession::removeExercise(QString id)
{
    const int row = mIds.indexOf(id);
    if (row >= 0) {
        mIds.removeAt(row);
        tblSession->removeRow(row);
    }
    if (tblSession->numRows() == 0) {
        btnLoad->setEnabled(false);
        btnClear->setEnabled(false);
        btnSaveAsLesson->setEnabled(false);
    }
    tblSession->clearSelection();
    if (mSelectedId == id)
        mSelectedId.clear();
}

void CreateSession::saveAsLesson()
{
    if (!mStore)
        return;
    ZoLesson lesson;
    // Only ids that parse as stored ids go into the lesson.
    for (const QString& id : std::as_const(mIds)) {
        if (isStoredId(id))
            lesson.addExerciseId(id);
    }
    // The modal dialog and the save run the event loop, which can delete this view; every later
    // step checks self first.
    const QPointer<CreateSession> self(this);
    {
        CreateNew dialog(mHost, &lesson);
        if (dialog.exec() != QDialog::Accepted || !self)
            return;
    }
    // Exercises saved meanwhile join the list; the view takes no action.
    const QStringList written = mIds;
    // The whole view is disabled while the lesson is written, so that no second save or open
    // starts meanwhile.
    setEnabled(false);
    const bool saved = LessonSaving::save(this, mTitle, mStore, lesson);
    if (!self)
        return;
    setEnabled(true);
    if (!saved)
        return;
    if (mHost)
        mHost->updateUploadCount();
    MessageBoxHelper::information(this, mTitle, tr("Lesson Saved."));
    if (!self)
        return;
    // Unchanged ids mean the whole table was saved and is cleared. Otherwise only the written ids
    // leave: written {4, 9} with 12 added during the save removes 4 and 9 and keeps 12.
    if (mIds == written) {
        clear();
        return;
    }
    for (const QString& id : written)
        removeExercise(id);
}
