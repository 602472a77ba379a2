/*
 * Draws a table for a query model. It shows names in place of the ids in the language, country and
 * learner-level columns, and the icon it was given in the icon column. Each column index is
 * compared with the index passed in, and a negative index matches no column. The three resources
 * come from PluginLocator when the delegate is built. resourceFor chooses the resource for a
 * column, and paint and sizeHint both use it, so a column is measured from the same name it is
 * drawn with. Every other column falls back to QItemDelegate.
 */
#include "queryTableDelegate.h"

#include "IResource.h"
#include "PluginFiles.h"
#include "PluginLocator.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace {

// Wide enough for any name on one line.
const int kOneLine = 1 << 20;

} // namespace

queryTableDelegate::queryTableDelegate(int languageColumn, int countryColumn, int learnerLevelColumn, int iconColumn,
                                       QPixmap* icon, QObject* parent)
    : QItemDelegate(parent)
    , mLanguageColumn(languageColumn)
    , mCountryColumn(countryColumn)
    , mLearnerLevelColumn(learnerLevelColumn)
    , mIconColumn(iconColumn)
    , mIcon(icon)
{
    // The pointers may come back null; resourceFor returns them as they are, and displayName then
    // shows the raw id.
    mLanguages = PluginLocator::load<IResource>(PluginFiles::ZoLanguageResource);
    mCountries = PluginLocator::load<IResource>(PluginFiles::ZoCountryResource);
    mLearnerLevels = PluginLocator::load<IResource>(PluginFiles::ZoLearnerLevelResource);
}

// The resource instances are shared by the whole process; they stay loaded.
queryTableDelegate::~queryTableDelegate() = default;

IResource* queryTableDelegate::resourceFor(int column) const
{
    // An invalid index has column -1, and a column index passed in as -1 would otherwise match it;
    // the guard keeps such cells on the default path.
    if (column < 0)
        return nullptr;
    if (column == mLanguageColumn)
        return mLanguages;
    if (column == mCountryColumn)
        return mCountries;
    if (column == mLearnerLevelColumn)
        return mLearnerLevels;
    return nullptr;
}

QString queryTableDelegate::displayName(const QModelIndex& index) const
{
    const QString id = index.data(Qt::DisplayRole).toString();
    IResource* resource = resourceFor(index.column());
    // The cell's display text is taken as the id and swapped for the resource's name; columns
    // without a resource show the text unchanged.
    return resource ? resource->nameOf(id) : id;
}

void queryTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int column = index.column();
    // The same negative guard as in resourceFor, for the same reason. The name columns are tested
    // before the icon column, so a column index given for both draws as a name.
    if (column >= 0 && (column == mLanguageColumn || column == mCountryColumn || column == mLearnerLevelColumn)) {
        paintText(painter, option, index, displayName(index));
        return;
    }
    if (column >= 0 && column == mIconColumn) {
        paintIcon(painter, option, index);
        return;
    }
    QItemDelegate::paint(painter, option, index);
}

QSize queryTableDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize hint = QItemDelegate::sizeHint(option, index);
    const int column = index.column();
    // The icon column shows the icon alone.
    if (column >= 0 && column == mIconColumn)
        return QSize(mIcon ? mIcon->width() : 0, hint.height());
    if (!resourceFor(column))
        return hint;
    // setOptions merges the index's font and alignment into the option, so the text is measured in
    // the font paintText draws with.
    const QStyleOptionViewItem opt = setOptions(index, option);
    // Measured on one line: a narrow rectangle would wrap the name at its
    // blanks and give the widest word ("German," of "German, Standard").
    const QRect text = textRectangle(nullptr, QRect(0, 0, kOneLine, opt.rect.height()), opt.font, displayName(index));
    // The margin gives each side the style's horizontal focus-frame margin plus one pixel. If the
    // style reports 2, a name 80 pixels wide gets a hint 86 wide.
    const int margin = 2 * (QApplication::style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr) + 1);
    return QSize(text.width() + margin, hint.height());
}

void queryTableDelegate::paintText(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                                   const QString& text) const
{
    const QStyleOptionViewItem opt = setOptions(index, option);
    // save and restore keep the pen and brush changes made by the draw calls from reaching the
    // next cell.
    painter->save();
    drawBackground(painter, opt, index);
    drawDisplay(painter, opt, opt.rect, text);
    drawFocus(painter, opt, opt.rect);
    painter->restore();
}

void queryTableDelegate::paintIcon(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    QStyleOptionViewItem opt = setOptions(index, option);
    opt.decorationAlignment = Qt::AlignHCenter | Qt::AlignVCenter;
    painter->save();
    drawBackground(painter, opt, index);
    // With empty text, drawDisplay draws no text and only fills the selection highlight, so a
    // selected icon cell is coloured like the rest of its row.
    drawDisplay(painter, opt, opt.rect, QString());
    if (mIcon && !mIcon->isNull())
        drawDecoration(painter, opt, opt.rect, *mIcon);
    drawFocus(painter, opt, opt.rect);
    painter->restore();
}
