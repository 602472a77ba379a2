#pragma once

#include <QPoint>

class QTableView;

// What the tables' mouse signals share: the cell a button went down on, so
// that a release over that same cell makes a click, and positions in
// contents coordinates (viewport position plus scroll offset).
class CellPress
{
public:
    // A button went down at pos (viewport coordinates).
    void press(const QTableView* view, const QPoint& pos);
    // A button came up at pos: true when it is over the cell pressed, whose
    // row and column are then given. The press is forgotten either way.
    bool release(const QTableView* view, const QPoint& pos, int* row, int* col);
    int row() const { return mRow; }
    int col() const { return mCol; }

    static QPoint contentsPos(const QTableView* view, const QPoint& viewportPos);

private:
    int mRow = -1;
    int mCol = -1;
};
