/*
 * Drives a QTableView over QSqlQueryModels built by the store. Each query asks the store for a
 * model of a type sorted by the header's sort indicator, and learns which columns to hide, stretch
 * and draw specially. The helper owns the model and delegate and replaces both on every query; a
 * header click re-runs the last query in the new order. Rows are read back as records keyed by
 * untranslated column names, with language and country values turned into names.
 */
#include "ZoQueryTable.h"

#include "ColumnFit.h"
#include "IDbManager.h"
#include "IResource.h"
#include "PluginFiles.h"
#include "PluginLocator.h"
#include "queryTableDelegate.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPixmap>
#include <QSqlQueryModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <utility>

namespace {

// Captions of the store's columns and the record keys they become.
struct CaptionKey
{
    const char* caption;
    const char* key;
};

// Captions match as written or through tr, so a translated header still finds its key;
// "State/Province" gives "StateProv".
const CaptionKey captionKeys[] = {
    {"Study Term", "Term"}, {"Language", "Language"},        {"MediaPath", "MediaPath"}, {"MediaName", "MediaName"},
    {"Country", "Country"}, {"State/Province", "StateProv"}, {"Locality", "Locality"},   {"Voice", "Voice"},
};

// The record key of a caption, which may be shown translated.
QString keyOf(const QString& caption)
{
    // A column with no caption is taken as the id column; unknown captions are their own key.
    if (caption.isEmpty())
        return QStringLiteral("Id");
    for (const CaptionKey& entry : captionKeys) {
        if (caption == QLatin1String(entry.caption) || caption == ZoQueryTable::tr(entry.caption))
            return QString::fromLatin1(entry.key);
    }
    return caption;
}

} // namespace

ZoQueryTable::ZoQueryTable(QTableView* view, QWidget* owner, IDbManager* store)
    : QObject(nullptr)
    , mView(view)
    , mOwner(owner)
    , mStore(store)
{
    // Loaded even without a view, since rowData uses them to name stored language and country
    // values.
    mLanguages = PluginLocator::load<IResource>(PluginFiles::ZoLanguageResource);
    mCountries = PluginLocator::load<IResource>(PluginFiles::ZoCountryResource);
    if (!view)
        return;
    QHeaderView* header = view->horizontalHeader();
    connect(header, &QHeaderView::sectionClicked, this, &ZoQueryTable::columnClicked);
    header->setSortIndicatorShown(true);
    header->setSectionsClickable(true);
    view->verticalHeader()->hide();
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Starts from the header's present indicator, so the first query sorts by it.
    mSortSection = header->sortIndicatorSection();
    mSortOrder = int(header->sortIndicatorOrder());
}

ZoQueryTable::~ZoQueryTable()
{
    // The resource instances are shared by the whole process; they stay loaded.
    if (mView) {
        // Puts back a plain delegate before mDelegate dies with this object, so the view never
        // uses a freed delegate.
        if (mView->itemDelegate() == mDelegate.get())
            mView->setItemDelegate(new QStyledItemDelegate(mView));
        if (mModel && mView->model() == mModel.get()) {
            QItemSelectionModel* oldSelection = mView->selectionModel();
            // setModel leaves the old selection model alive, so it is deleted later here once the
            // view has another.
            mView->setModel(nullptr);
            if (oldSelection && oldSelection != mView->selectionModel())
                oldSelection->deleteLater();
        }
    }
}

void ZoQueryTable::setIconColumn(int column, QPixmap* icon)
{
    mIconColumn = column;
    mIcon = icon;
    // The column is 1.5 icon widths: a 16-pixel icon gives 24.
    mIconWidth = icon ? int(icon->width() * 1.5) : 0;
    applyIconColumn();
}

void ZoQueryTable::applyIconColumn()
{
    // Does nothing before a query has set a model or when the column is out of range; query calls
    // it again, so an early setIconColumn still takes effect.
    if (!mView || !mModel || mIconColumn < 0 || mIconColumn >= mModel->columnCount())
        return;
    QHeaderView* header = mView->horizontalHeader();
    mView->setColumnHidden(mIconColumn, false);
    header->setSectionResizeMode(mIconColumn, QHeaderView::Fixed);
    // The style's minimum section size may be wider than the icon column.
    if (mIconWidth > 0 && header->minimumSectionSize() > mIconWidth)
        header->setMinimumSectionSize(mIconWidth);
    header->resizeSection(mIconColumn, mIconWidth);
}

void ZoQueryTable::query(const QString& type, const QHash<QString, QString>& criteria, int rowHeight)
{
    if (!mView)
        return;
    QHeaderView* header = mView->horizontalHeader();
    mView->verticalHeader()->setDefaultSectionSize(rowHeight);
    mType = type;
    mCriteria = criteria;
    // Kept so that a header click can re-run the same query.
    mRowHeight = rowHeight;

    mSortSection = header->sortIndicatorSection();
    mSortOrder = int(header->sortIndicatorOrder());
    QHash<QString, QString> sorted = criteria;
    // The sort reaches the store as two extra criteria: the section index and the Qt::SortOrder
    // value, 0 for ascending and 1 for descending.
    sorted.insert(QStringLiteral("SortColumn"), QString::number(mSortSection));
    sorted.insert(QStringLiteral("SortOrder"), QString::number(mSortOrder));

    QList<int> hidden;
    QList<int> stretched;
    int languageColumn = -1;
    int countryColumn = -1;
    int learnerLevelColumn = -1;
    // The store fills in the column lists and the language, country and learner level columns,
    // which start at -1; without a store the view gets no model.
    QSqlQueryModel* model = mStore ? mStore->queryModel(type, sorted, &hidden, &stretched, &languageColumn,
                                                        &countryColumn, &learnerLevelColumn)
                                   : nullptr;

    // Replace model, selection model and delegate; the old ones go once the
    // view no longer uses them.
    QItemSelectionModel* oldSelection = mView->selectionModel();
    // The old model is freed only after setModel, so the view never holds a deleted model while
    // switching.
    std::unique_ptr<QSqlQueryModel> oldModel = std::exchange(mModel, std::unique_ptr<QSqlQueryModel>(model));
    mKeys.clear();
    mView->setModel(model);
    if (oldSelection && oldSelection != mView->selectionModel())
        oldSelection->deleteLater();
    oldModel.reset();

    std::unique_ptr<queryTableDelegate> oldDelegate =
        std::exchange(mDelegate, std::make_unique<queryTableDelegate>(languageColumn, countryColumn, learnerLevelColumn,
                                                                      mIconColumn, mIcon));
    mView->setItemDelegate(mDelegate.get());
    // Same order for the delegate: the view takes the new one before the old is freed.
    oldDelegate.reset();

    const int columns = model ? model->columnCount() : 0;
    for (int column = 0; column < columns; ++column) {
        // Every column's hidden state and resize mode is set afresh, since a new model's columns
        // may differ.
        mView->setColumnHidden(column, hidden.contains(column));
        header->setSectionResizeMode(column,
                                     stretched.contains(column) ? QHeaderView::Stretch : QHeaderView::Interactive);
    }
    // The store may hide the icon column; it is shown all the same.
    applyIconColumn();
    // A new model may reset the header; the indicator keeps the order shown.
    header->setSortIndicator(mSortSection, Qt::SortOrder(mSortOrder));
    ColumnFit::of(mView)->fit();
}

void ZoQueryTable::columnClicked(int column)
{
    if (!mView)
        return;
    QHeaderView* header = mView->horizontalHeader();
    if (column == mIconColumn) {
        // The header has already moved its indicator: put it back.
        header->setSortIndicator(mSortSection, Qt::SortOrder(mSortOrder));
        return;
    }
    // A click on the section sorted ascending turns it descending; any other click sorts
    // ascending. Clicking section 2 twice after it sorts ascending gives descending, then
    // ascending.
    const Qt::SortOrder order = (column == mSortSection && mSortOrder == int(Qt::AscendingOrder)) ? Qt::DescendingOrder
                                                                                                  : Qt::AscendingOrder;
    header->setSortIndicator(column, order);
    if (mType.isEmpty()) {
        // Nothing queried yet: the first query uses the new order.
        mSortSection = column;
        mSortOrder = int(order);
        return;
    }
    query(mType, mCriteria, mRowHeight);
    // selectRow makes row 0 current; clearing then leaves nothing selected.
    mView->selectRow(0);
    mView->clearSelection();
}

const QStringList& ZoQueryTable::rowKeys() const
{
    // Rebuilt only when the column count differs from the cache; query clears mKeys, so a new
    // model with the same count is still read afresh.
    if (mKeys.size() != mModel->columnCount()) {
        mKeys.clear();
        for (int column = 0; column < mModel->columnCount(); ++column) {
            // The store names each column in the user role too: shown captions may be translated.
            QString caption = mModel->headerData(column, Qt::Horizontal, Qt::UserRole).toString();
            if (caption.isEmpty())
                caption = mModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
            mKeys << keyOf(caption);
        }
    }
    return mKeys;
}

QHash<QString, QString> ZoQueryTable::rowData(int row) const
{
    QHash<QString, QString> record;
    if (!mModel || row < 0 || row >= mModel->rowCount())
        return record;
    const QStringList& keys = rowKeys();
    record.reserve(keys.size());
    for (int column = 0; column < keys.size(); ++column) {
        QString value = mModel->data(mModel->index(row, column), Qt::DisplayRole).toString();
        const QString& key = keys.at(column);
        // Language and country cells go through nameOf, so the record holds the resource's name
        // for the stored value.
        if (key == QLatin1String("Language") && mLanguages)
            value = mLanguages->nameOf(value);
        else if (key == QLatin1String("Country") && mCountries)
            value = mCountries->nameOf(value);
        record.insert(key, value);
    }
    return record;
}

QList<int> ZoQueryTable::selectedRows() const
{
    QList<int> rows;
    if (!mView || !mView->selectionModel())
        return rows;
    // Rows are capped at the header's count, so a range past the current rows adds nothing.
    const int count = mView->verticalHeader()->count();
    const int lastColumn = mView->model() ? mView->model()->columnCount() - 1 : -1;
    // Read from the ranges, each whole row once: the selection model's own
    // list of rows looks at every range for every row.
    for (const QItemSelectionRange& range : mView->selectionModel()->selection()) {
        // Ranges that do not span every column are skipped: only whole selected rows count.
        if (range.left() > 0 || range.right() < lastColumn)
            continue;
        for (int row = range.top(); row <= range.bottom() && row < count; ++row)
            rows << row;
    }
    // Overlapping ranges can list a row twice; sorting and unique leave each row once, in
    // ascending order.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QSqlQueryModel* ZoQueryTable::model() const
{
    return mModel.get();
}

int ZoQueryTable::iconColumn() const
{
    return mIconColumn;
}

int ZoQueryTable::iconWidth() const
{
    return mIconWidth;
}
