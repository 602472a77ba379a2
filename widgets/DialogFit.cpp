/*
 * Fits a dialog to its screen. fit measures the room left inside the window frame, and when the
 * layout's minimum size does not fit there, it moves the form into a scroll area and keeps a
 * trailing button row outside that area. It then sets the minimum size, resizes the dialog within
 * the room and centres it on its parent's window. The scroll area is found again by its object
 * name, so the move happens at most once per widget, and scrollToStart can reset it. frameNear
 * supplies the frame margins, either measured from a shown window or guessed from the style.
 */
#include "DialogFit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

namespace {

const char* const ScrollName = "dialogFitScroll";

// With widgetResizable the page stretches to the viewport, and it scrolls only where the viewport
// is smaller than the page's minimum size.
QScrollArea* scrollArea(QWidget* owner, QWidget* page)
{
    auto* scroll = new QScrollArea(owner);
    scroll->setObjectName(QLatin1String(ScrollName));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);
    return scroll;
}

// A row of buttons (and spacers) only, or a button box.
bool isButtonRow(QLayoutItem* item)
{
    if (!item)
        return false;
    if (qobject_cast<QDialogButtonBox*>(item->widget()))
        return true;
    QLayout* row = item->layout();
    if (!row)
        return false;
    bool button = false;
    // Spacers are skipped. Any other item that is neither a button nor a button box rules the row
    // out, and a row of spacers alone fails because button stays false.
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem* part = row->itemAt(i);
        if (part->spacerItem())
            continue;
        if (!qobject_cast<QAbstractButton*>(part->widget()) && !qobject_cast<QDialogButtonBox*>(part->widget()))
            return false;
        button = true;
    }
    return button;
}

// Moves the dialog's form into a scroll area; a trailing row of buttons stays
// below it, always in sight. Only the direction that lacks room scrolls.
void scrollForm(QWidget* dialog, bool wideEnough)
{
    QLayout* form = dialog->layout();
    // A scroll area with this name means the form was moved already; moving it again would nest
    // the page a second time.
    if (!form || dialog->findChild<QScrollArea*>(QLatin1String(ScrollName), Qt::FindDirectChildrenOnly))
        return;
    QLayoutItem* buttons = nullptr;
    // Only a box layout holding at least two items gives up its last item, so a dialog made of
    // nothing but a button row keeps it inside the form.
    if (auto* box = qobject_cast<QBoxLayout*>(form);
        box && box->count() > 1 && isButtonRow(box->itemAt(box->count() - 1)))
        buttons = box->takeAt(box->count() - 1);
    // These are read before the layout moves, so the outer layout keeps the dialog's margins and
    // spacing. A spacing of -1 (the style default) becomes 0 here.
    const QMargins margins = form->contentsMargins();
    const int spacing = qMax(0, form->spacing());

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("dialogFitPage"));
    page->setLayout(form); // takes the layout and its widgets from the dialog
    // The margins now come from the outer layout, so the page adds none of its own.
    form->setContentsMargins(0, 0, 0, 0);

    QScrollArea* scroll = scrollArea(dialog, page);
    if (wideEnough) {
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // With horizontal scrolling off, the area must be at least the page's minimum width plus a
        // vertical bar, or the right edge would be cut. Example: a page of 420 and a bar of 17
        // give 437.
        scroll->setMinimumWidth(page->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
    }

    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(margins);
    outer->setSpacing(spacing);
    outer->addWidget(scroll, 1);
    if (buttons) {
        // A nested layout goes in through addLayout, which also reparents it; a button box's
        // widget item goes in as it is.
        if (QLayout* row = buttons->layout())
            outer->addLayout(row);
        else
            outer->addItem(buttons);
    }
}

QSize shrunk(const QSize& size, const QMargins& frame)
{
    // Example: a room of 1920 by 1040 and a frame of 4, 30, 4, 4 leave 1912 by 1006 for the
    // dialog.
    return QSize(size.width() - frame.left() - frame.right(), size.height() - frame.top() - frame.bottom());
}

} // namespace

void DialogFit::fit(QWidget* dialog, const QSize& least)
{
    QWidget* parent = dialog->parentWidget();
    // The parent's window picks the screen, because the dialog is centred over it. With no screen
    // at all the room is invalid and fit sets no limit.
    const QScreen* screen = parent ? parent->window()->screen() : dialog->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    fit(dialog, least, room, frameNear(parent ? parent : dialog));
}

void DialogFit::fit(QWidget* dialog, const QSize& least, const QRect& room, const QMargins& frame)
{
    if (QLayout* layout = dialog->layout())
        layout->invalidate();
    // An invalid room gives the largest widget size, so nothing is bounded and no scroll area is
    // made.
    const QSize inner = room.isValid() ? shrunk(room.size(), frame) : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QSize need = dialog->minimumSizeHint();
    if (need.width() > inner.width() || need.height() > inner.height()) {
        // wideEnough is true when only the height lacks room. Example: a need of 600 by 1100 in
        // 1912 by 1006 scrolls vertically, with the horizontal bar off.
        scrollForm(dialog, need.width() <= inner.width());
        if (QLayout* layout = dialog->layout())
            layout->activate();
        need = dialog->minimumSizeHint();
    }
    // Example: least 470 by 577 and need 430 by 610 give a minimum of 470 by 610. The current size
    // and sizeHint can only raise the wanted size, and then both are cut to the room.
    QSize minimum = least.expandedTo(need);
    QSize wanted = dialog->size().expandedTo(dialog->sizeHint()).expandedTo(minimum);
    minimum = minimum.boundedTo(inner);
    wanted = wanted.boundedTo(inner);
    dialog->setMinimumSize(minimum);
    dialog->resize(wanted);

    // Centred on its window from the start, so that boxes opened over it
    // before it shows appear there too, not at the screen's corner. The
    // position of a window is that of its frame.
    const QWidget* parent = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    // Only a shown parent window has a geometry to centre on; otherwise the position is left as it
    // is.
    if (parent && parent->isVisible()) {
        // The centring uses the framed rectangle, and move() places the frame's top-left corner,
        // so the whole framed window is what ends up centred.
        QRect outer = QRect(QPoint(), wanted).marginsAdded(frame);
        outer.moveCenter(parent->frameGeometry().center());
        if (room.isValid()) {
            // This clamps the framed rectangle onto the room. qMax keeps the upper bound from
            // falling below the lower one when the frame is wider than the room, and the left edge
            // then wins. Example: room 0 to 1919 and width 800 turn a left of -50 into 0.
            outer.moveLeft(qBound(room.left(), outer.left(), qMax(room.left(), room.right() + 1 - outer.width())));
            outer.moveTop(qBound(room.top(), outer.top(), qMax(room.top(), room.bottom() + 1 - outer.height())));
        }
        dialog->move(outer.topLeft());
    }
}

void DialogFit::scrollToStart(QWidget* dialog)
{
    auto* scroll = dialog ? dialog->findChild<QScrollArea*>(QLatin1String(ScrollName), Qt::FindDirectChildrenOnly)
                          : nullptr;
    if (!scroll)
        return;
    // Both bars go back to their minimum, so a newly shown page is seen from its top left.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->minimum());
    scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->minimum());
}

void DialogFit::scrollContent(QWidget* widget)
{
    QLayout* content = widget ? widget->layout() : nullptr;
    // Done once: a widget that already holds the named scroll area is left alone.
    if (!content || widget->findChild<QScrollArea*>(QLatin1String(ScrollName), Qt::FindDirectChildrenOnly))
        return;
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("dialogFitPage"));
    page->setLayout(content); // takes the layout and its widgets from the widget
    QScrollArea* scroll = scrollArea(widget, page);
    auto* outer = new QVBoxLayout(widget);
    // With no margins, the scroll area covers the whole widget.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}

QMargins DialogFit::frameNear(const QWidget* near)
{
    const QStyle* style = near ? near->style() : QApplication::style();
    // The border is at least 1 pixel, even where the style reports 0.
    const int border = qMax(1, style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth));
    // The guessed top edge is a title bar plus a border, and the other three sides are a border
    // each.
    const QMargins guessed(border, style->pixelMetric(QStyle::PM_TitleBarHeight) + border, border, border);
    const QWidget* window = near ? near->window() : nullptr;
    if (!window || !window->isVisible())
        return guessed;
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    // Each margin is the gap between frameGeometry and geometry on that side.
    const QMargins drawn(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    // All four zero means no frame has been reported for the window, so the guess is used.
    if (drawn.isNull())
        return guessed;
    // A maximised window is drawn without the borders and grip a dialog gets.
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return QMargins(qMax(drawn.left(), guessed.left()), qMax(drawn.top(), guessed.top()),
                        qMax(drawn.right(), guessed.right()), qMax(drawn.bottom(), guessed.bottom()));
    return drawn;
}
