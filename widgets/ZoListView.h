#pragma once

#include "CellPress.h"

#include <QPoint>
#include <QTableView>

class QKeyEvent;
class QMouseEvent;

// A model view of one row per entry: one whole row selected at a time, never
// edited, no row labels, and every row as high as the column header so that
// no row is ever measured. It re-emits key and mouse events with the cell
// under the mouse as ZoTable does; positions are in contents coordinates
// (viewport position plus scroll offset).
class ZoListView : public QTableView
{
    Q_OBJECT

public:
    explicit ZoListView(QWidget* parent = nullptr);
    ~ZoListView() override;

    int numRows() const;
    QString text(int row, int col) const;
    int currentRow() const;
    // Makes the cell current and selects its row; a row of -1 clears both.
    void setCurrentCell(int row, int col);
    // Row and header height after a change of font.
    void redrawTable();

    // Every row of view as high as its column header, set for all rows at once.
    static void fitRowsToHeader(QTableView* view);

signals:
    // A key the view has handled.
    void keyPress(QKeyEvent* event);
    void mousePress(int row, int col, int buttons, const QPoint& pos);
    // Release over the cell that was pressed: the released button.
    void clicked(int row, int col, int button, const QPoint& pos);
    void mouseDoubleClick(int row, int col, int buttons, const QPoint& pos);
    // Any change of the selection.
    void tableSelectionChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    CellPress mPress;
};
