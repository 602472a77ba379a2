#pragma once

#include <QTableView>

class QKeyEvent;

// The term-list page's table: one whole row selected at a time, never
// edited, every row as high as the column header so that no row is measured.
class TermListView : public QTableView
{
    Q_OBJECT

public:
    explicit TermListView(QWidget* parent = nullptr);
    ~TermListView() override;

    // Row and header height after a change of font.
    void redrawTable();

signals:
    // A key the table has handled.
    void keyPress(QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
