/*
 * Remembers the cell a button went down on, so that a release over that same cell counts as a
 * click, and maps viewport points to contents points.
 */
#include "CellPress.h"

#include <QHeaderView>
#include <QTableView>

void CellPress::press(const QTableView* view, const QPoint& pos)
{
    mRow = view->rowAt(pos.y());
    mCol = view->columnAt(pos.x());
}

bool CellPress::release(const QTableView* view, const QPoint& pos, int* row, int* col)
{
    *row = view->rowAt(pos.y());
    *col = view->columnAt(pos.x());
    // A -1 from rowAt or columnAt means no cell is there, and it never matches, even when the
    // press also missed every cell.
    const bool overPressed = *row >= 0 && *col >= 0 && *row == mRow && *col == mCol;
    mRow = -1;
    mCol = -1;
    return overPressed;
}

QPoint CellPress::contentsPos(const QTableView* view, const QPoint& viewportPos)
{
    // The headers' offsets are the view's scroll offsets, in either scroll mode.
    return viewportPos + QPoint(view->horizontalHeader()->offset(), view->verticalHeader()->offset());
}
