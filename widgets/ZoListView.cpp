/*
 * A table view for list-style models that re-emits key and mouse events as signals with row and
 * column. Press and release are paired through a CellPress, so clicked fires only when its release
 * call accepts the position. All rows share one height taken from the column header.
 */
#include "ZoListView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

ZoListView::ZoListView(QWidget* parent)
    : QTableView(parent)
{
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    verticalHeader()->hide();
    // One height for every row: the view never measures a row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

ZoListView::~ZoListView() = default;

int ZoListView::numRows() const
{
    // Without a model the view reports 0 rows and text reads give empty strings.
    return model() ? model()->rowCount() : 0;
}

QString ZoListView::text(int row, int col) const
{
    return model() ? model()->index(row, col).data().toString() : QString();
}

int ZoListView::currentRow() const
{
    // -1 when there is no current index.
    return currentIndex().row();
}

void ZoListView::setCurrentCell(int row, int col)
{
    if (!model() || !selectionModel())
        return;
    const QModelIndex index = model()->index(row, col);
    // A row or column outside the model, such as -1, gives an invalid index; clearing the
    // selection model drops both the selection and the current index.
    if (!index.isValid()) {
        selectionModel()->clear();
        return;
    }
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ZoListView::redrawTable()
{
    fitRowsToHeader(this);
}

void ZoListView::fitRowsToHeader(QTableView* view)
{
    const int height = view->horizontalHeader()->sizeHint().height();
    // A hidden column header stays hidden.
    view->horizontalHeader()->setFixedHeight(height);
    // Only ever lowers the minimum, so rows can be as short as the header even when the style's
    // minimum is taller.
    view->verticalHeader()->setMinimumSectionSize(qMin(view->verticalHeader()->minimumSectionSize(), height));
    // Every row at once: sizing the rows one by one costs the square of their number.
    view->verticalHeader()->setDefaultSectionSize(height);
}

void ZoListView::keyPressEvent(QKeyEvent* event)
{
    // The base handler runs first, so listeners see the state after the key, such as a moved
    // current row.
    QTableView::keyPressEvent(event);
    emit keyPress(event);
}

void ZoListView::mousePressEvent(QMouseEvent* event)
{
    QTableView::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    mPress.press(this, pos);
    emit mousePress(mPress.row(), mPress.col(), int(event->buttons()), CellPress::contentsPos(this, pos));
}

void ZoListView::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    int row = -1;
    int col = -1;
    if (mPress.release(this, pos, &row, &col))
        emit clicked(row, col, int(event->button()), CellPress::contentsPos(this, pos));
}

void ZoListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    const QPoint pos = event->position().toPoint();
    // A double click needs no pairing; its cell is read straight from the position, -1 where there
    // is none.
    emit mouseDoubleClick(rowAt(pos.y()), columnAt(pos.x()), int(event->buttons()), CellPress::contentsPos(this, pos));
}

void ZoListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    emit tableSelectionChanged();
}
