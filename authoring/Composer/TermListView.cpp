#include "TermListView.h"

#include "ColumnFit.h"

#include <QHeaderView>
#include <QKeyEvent>

TermListView::TermListView(QWidget* parent)
    : QTableView(parent)
{
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setHorizontalScrollMode(ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ColumnFit::of(this);
    redrawTable();
}

TermListView::~TermListView() = default;

void TermListView::redrawTable()
{
    const int height = horizontalHeader()->sizeHint().height();
    horizontalHeader()->setFixedHeight(height);
    verticalHeader()->setMinimumSectionSize(qMin(verticalHeader()->minimumSectionSize(), height));
    verticalHeader()->setDefaultSectionSize(height);
}

void TermListView::keyPressEvent(QKeyEvent* event)
{
    QTableView::keyPressEvent(event);
    emit keyPress(event);
}
