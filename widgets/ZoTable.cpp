/*
 * Adapts QTableWidget to a row/column cell API, creating cell items only when a setter needs one.
 * Editing passes through edit(), which asks isCellEditable; that method checks the table-wide
 * flag, then the read-only column set, then the item's own editable flag. A selection change runs
 * selectionChanged, then tableSelectionChanged, then the zoTableSelectionChanged slot, which emits
 * zoTableChanged(this). Each mouse handler lets the base class act first and then emits its
 * signal. A press is stored in mPress so that the matching release can tell whether it completes a
 * click.
 */
#include "ZoTable.h"

#include "ColumnFit.h"
#include "ZoListView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

ZoTable::ZoTable(QWidget* parent)
    : QTableWidget(parent)
{
    // Tracking is turned on for the viewport too, because the cells' mouse events arrive there;
    // without it mouseMove would fire only while a button is held.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    // The slot is virtual, so a subclass can change what a selection change reports; by default it
    // becomes zoTableChanged(this).
    connect(this, &ZoTable::tableSelectionChanged, this, &ZoTable::zoTableSelectionChanged);
    ColumnFit::of(this);
}

ZoTable::~ZoTable() = default;

int ZoTable::numRows() const
{
    return rowCount();
}

int ZoTable::numCols() const
{
    return columnCount();
}

void ZoTable::setNumCols(int cols)
{
    setColumnCount(cols);
}

QString ZoTable::text(int row, int col) const
{
    // Cells that were never set have no item, so a missing item reads as an empty string.
    const QTableWidgetItem* it = item(row, col);
    return it ? it->text() : QString();
}

QTableWidgetItem* ZoTable::cellItem(int row, int col)
{
    // Out-of-range cells get no item, so setText and setPixmap ignore them. A cell that exists but
    // has no item gets a new one here, and the table takes it over through setItem.
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return nullptr;
    QTableWidgetItem* it = item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        setItem(row, col, it);
    }
    return it;
}

void ZoTable::setText(int row, int col, const QString& text)
{
    if (QTableWidgetItem* it = cellItem(row, col))
        it->setText(text);
}

QPixmap ZoTable::pixmap(int row, int col) const
{
    const QTableWidgetItem* it = item(row, col);
    return it ? it->data(Qt::DecorationRole).value<QPixmap>() : QPixmap();
}

void ZoTable::setPixmap(int row, int col, const QPixmap& pixmap)
{
    // A pixmap in the decoration role is drawn at its own size.
    if (QTableWidgetItem* it = cellItem(row, col))
        it->setData(Qt::DecorationRole, pixmap.isNull() ? QVariant() : QVariant(pixmap));
}

void ZoTable::setFixedItem(int row, int col, const QString& text, const QPixmap& pixmap)
{
    // Any item already in the cell is replaced. The new flags leave out Qt::ItemIsEditable, so
    // isCellEditable returns false for this cell even when the table and its column allow editing.
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return;
    auto* it = new QTableWidgetItem(text);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (!pixmap.isNull())
        it->setData(Qt::DecorationRole, pixmap);
    setItem(row, col, it);
}

void ZoTable::setLeftMargin(int width)
{
    QHeaderView* header = verticalHeader();
    // Zero or a negative width hides the header; its last fixed width stays and comes back with
    // show() only through a later positive call.
    if (width <= 0) {
        header->hide();
        return;
    }
    header->setFixedWidth(width);
    header->show();
}

int ZoTable::leftMargin() const
{
    // A hidden header counts as 0 wide, so the value matches what setLeftMargin(0) asked for.
    return verticalHeader()->isHidden() ? 0 : verticalHeader()->width();
}

void ZoTable::setTopMargin(int height)
{
    QHeaderView* header = horizontalHeader();
    if (height <= 0) {
        header->hide();
        return;
    }
    header->setFixedHeight(height);
    header->show();
}

int ZoTable::topMargin() const
{
    return horizontalHeader()->isHidden() ? 0 : horizontalHeader()->height();
}

void ZoTable::setColumnLabels(const QStringList& labels)
{
    setHorizontalHeaderLabels(labels);
}

void ZoTable::setColumnStretchable(int col, bool stretch)
{
    if (col < 0 || col >= columnCount())
        return;
    horizontalHeader()->setSectionResizeMode(col, stretch ? QHeaderView::Stretch : QHeaderView::Interactive);
}

bool ZoTable::isColumnStretchable(int col) const
{
    if (col < 0 || col >= columnCount())
        return false;
    return horizontalHeader()->sectionResizeMode(col) == QHeaderView::Stretch;
}

void ZoTable::setReadOnly(bool readOnly)
{
    mReadOnly = readOnly;
}

bool ZoTable::isReadOnly() const
{
    return mReadOnly;
}

void ZoTable::setColumnReadOnly(int col, bool readOnly)
{
    if (readOnly)
        mReadOnlyColumns.insert(col);
    else
        mReadOnlyColumns.remove(col);
}

bool ZoTable::isColumnReadOnly(int col) const
{
    return mReadOnlyColumns.contains(col);
}

bool ZoTable::isCellEditable(int row, int col) const
{
    // The table-wide and per-column settings win over the item. A cell with no item counts as
    // editable; an item must carry Qt::ItemIsEditable.
    if (mReadOnly || mReadOnlyColumns.contains(col))
        return false;
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return false;
    const QTableWidgetItem* it = item(row, col);
    return !it || (it->flags() & Qt::ItemIsEditable);
}

void ZoTable::setSingleRowSelection()
{
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
}

bool ZoTable::isRowSelected(int row) const
{
    // rootIndex() limits the check to the table's own top-level rows; without a selection model
    // the answer is false.
    return selectionModel() && selectionModel()->isRowSelected(row, rootIndex());
}

void ZoTable::insertRows(int row, int count)
{
    if (count <= 0)
        return;
    // The position is clamped into [0, rowCount()]. For example, row 99 on a 5-row table inserts
    // at 5, which appends. Only the first inserted row gets the header's hinted height; the count
    // is added to mVisibleRows whether or not the rows are later shown.
    row = qBound(0, row, rowCount());
    model()->insertRows(row, count);
    setRowHeight(row, horizontalHeader()->sizeHint().height());
    mVisibleRows += count;
    emit zoTableChanged(this);
}

void ZoTable::insertRows(int row)
{
    insertRows(row, 1);
}

void ZoTable::hideRow(int row)
{
    // Rows out of range or already hidden return early, so mVisibleRows drops once at most for
    // each row.
    if (row < 0 || row >= rowCount() || isRowHidden(row))
        return;
    QTableWidget::hideRow(row);
    --mVisibleRows;
    emit tableChanged();
}

void ZoTable::setNumRows(int rows)
{
    // Negative counts become 0. Only a count of 0 or less resets mVisibleRows; a positive count
    // leaves it as it was.
    setRowCount(qMax(0, rows));
    if (rows <= 0)
        mVisibleRows = 0;
}

void ZoTable::zoTableSelectionChanged()
{
    emit zoTableChanged(this);
}

void ZoTable::redrawTable()
{
    ZoListView::fitRowsToHeader(this);
}

int ZoTable::anyRowVisible()
{
    return mVisibleRows;
}

void ZoTable::keyPressEvent(QKeyEvent* event)
{
    // The base class handles the key first, so listeners see the table after the key has moved the
    // current cell or started an edit.
    QTableWidget::keyPressEvent(event);
    emit keyPress(event);
}

void ZoTable::mousePressEvent(QMouseEvent* event)
{
    QTableWidget::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    // mPress records the press position, and its row() and col() give the cell that was pressed.
    mPress.press(this, pos);
    emit mousePress(mPress.row(), mPress.col(), int(event->buttons()), CellPress::contentsPos(this, pos));
}

void ZoTable::mouseReleaseEvent(QMouseEvent* event)
{
    QTableWidget::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    const QPoint contents = CellPress::contentsPos(this, pos);
    // row and col stay -1 unless mPress.release fills them in. clicked is emitted only when
    // release returns true, with the button that was released. mouseRelease is emitted every time,
    // with the buttons still held.
    int row = -1;
    int col = -1;
    if (mPress.release(this, pos, &row, &col))
        emit clicked(row, col, int(event->button()), contents);
    emit mouseRelease(row, col, int(event->buttons()), contents);
}

void ZoTable::mouseMoveEvent(QMouseEvent* event)
{
    QTableWidget::mouseMoveEvent(event);
    const QPoint pos = event->position().toPoint();
    emit mouseMove(rowAt(pos.y()), columnAt(pos.x()), int(event->buttons()), event->globalPosition().toPoint());
}

void ZoTable::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableWidget::mouseDoubleClickEvent(event);
    const QPoint pos = event->position().toPoint();
    const int row = rowAt(pos.y());
    const int col = columnAt(pos.x());
    const QPoint contents = CellPress::contentsPos(this, pos);
    // doubleClicked needs a real cell under the mouse. mouseDoubleClick is emitted even over empty
    // space, with -1 for the missing row or column.
    if (row >= 0 && col >= 0)
        emit doubleClicked(row, col, int(event->button()), contents);
    emit mouseDoubleClick(row, col, int(event->buttons()), contents);
}

bool ZoTable::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // An invalid index goes on to the base class unchecked. A refused cell returns false, so the
    // view opens no editor.
    if (index.isValid() && !isCellEditable(index.row(), index.column()))
        return false;
    return QTableWidget::edit(index, trigger, event);
}

void ZoTable::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableWidget::selectionChanged(selected, deselected);
    emit tableSelectionChanged();
}
