/*
 * Builds the view with pixel-wise sideways scrolling and fitted columns, then redraws.
 */
#include "TermListView.h"

#include "ColumnFit.h"

TermListView::TermListView(QWidget* parent)
    : ZoListView(parent)
{
    setHorizontalScrollMode(ScrollPerPixel);
    ColumnFit::of(this);
    redrawTable();
}

TermListView::~TermListView() = default;
