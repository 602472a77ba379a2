#pragma once

#include "ZoListView.h"

// The term-list page's table: a list view whose columns fit their texts,
// scrolled sideways a pixel at a time.
class TermListView : public ZoListView
{
    Q_OBJECT

public:
    explicit TermListView(QWidget* parent = nullptr);
    ~TermListView() override;
};
