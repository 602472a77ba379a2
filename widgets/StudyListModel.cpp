/*
 * Presents the study list as a read-only table whose cells are fetched from the study resource
 * only when asked for. The row count is a snapshot in mRows that only reload, takeUpAppended and
 * removeRows change, so one of them must follow any change to the list. Language and country cells
 * are renamed through resource plug-ins loaded at construction.
 */
#include "StudyListModel.h"

#include "IResource.h"
#include "IStudyResource.h"
#include "PluginFiles.h"
#include "PluginLocator.h"

StudyListModel::StudyListModel(IStudyResource* study, const QList<Column>& columns, QObject* parent)
    : QAbstractTableModel(parent)
    , mStudy(study)
    , mColumns(columns)
{
    // shownName passes the text through unchanged when either of these is null.
    mLanguages = PluginLocator::load<IResource>(PluginFiles::ZoLanguageResource);
    mCountries = PluginLocator::load<IResource>(PluginFiles::ZoCountryResource);
}

StudyListModel::~StudyListModel() = default;

int StudyListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : mRows;
}

int StudyListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(mColumns.size());
}

QString StudyListModel::textOf(int row, Column column) const
{
    switch (column) {
    case Id:
        return mStudy->idAt(row);
    case Term:
        return mStudy->termAt(row);
    case Language:
        return shownName(Language, mStudy->languageAt(row));
    case Country:
        return shownName(Country, mStudy->countryAt(row));
    case StateProv:
        return mStudy->stateProvAt(row);
    case Locality:
        return mStudy->localityAt(row);
    case Voice:
        return mStudy->voiceAt(row);
    case MediaPath:
        return mStudy->mediaPathAt(row);
    case MediaName:
        return mStudy->mediaNameAt(row);
    }
    return QString();
}

QVariant StudyListModel::data(const QModelIndex& index, int role) const
{
    // Rows at or past mRows are refused even when the study list is longer, since the view has not
    // been told of them.
    if (!mStudy || !index.isValid() || index.row() >= mRows || index.column() >= mColumns.size())
        return QVariant();
    const Column column = mColumns.at(index.column());
    if (role == Qt::DecorationRole)
        return column == Term && !mTermIcon.isNull() ? QVariant(mTermIcon) : QVariant();
    if (role != Qt::DisplayRole)
        return QVariant();
    return textOf(index.row(), column);
}

QVariant StudyListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < mLabels.size())
        return mLabels.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags StudyListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool StudyListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    // Removal only lowers the count and leaves the study list untouched, so the remaining rows are
    // entries 0 to mRows-1. With mRows 10, removeRows(8, 2) leaves 8 rows and removeRows(9, 2)
    // fails.
    if (parent.isValid() || row < 0 || count <= 0 || row + count > mRows)
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    mRows -= count;
    endRemoveRows();
    return true;
}

void StudyListModel::setColumnLabels(const QStringList& labels)
{
    mLabels = labels;
    // Announced for every column even when labels is shorter; headerData falls back to the base
    // class for sections without a label.
    emit headerDataChanged(Qt::Horizontal, 0, int(mColumns.size()) - 1);
}

void StudyListModel::setTermIcon(const QPixmap& icon)
{
    mTermIcon = icon;
}

void StudyListModel::reload()
{
    beginResetModel();
    mRows = mStudy ? mStudy->count() : 0;
    endResetModel();
}

void StudyListModel::takeUpAppended()
{
    const int count = mStudy ? mStudy->count() : 0;
    // A list that shrank or kept its length is left alone; only reload lowers the count to a
    // shorter list.
    if (count <= mRows)
        return;
    // With mRows 5 and a count of 8, rows 5 to 7 are announced.
    beginInsertRows(QModelIndex(), mRows, count - 1);
    mRows = count;
    endInsertRows();
}

bool StudyListModel::inStep() const
{
    return mRows == (mStudy ? mStudy->count() : 0);
}

QString StudyListModel::shownName(Column column, const QString& text) const
{
    // Entries keep the names they were added with: the name of their id now.
    IResource* names = column == Language ? mLanguages : column == Country ? mCountries : nullptr;
    if (!names || text.isEmpty())
        return text;
    // Maps the stored name to its id and back to the current name; when that gives nothing, the
    // stored text is shown.
    const QString name = names->nameOf(names->idOf(text));
    return name.isEmpty() ? text : name;
}

QString StudyListModel::idAt(int row) const
{
    return mStudy && row >= 0 && row < mRows ? mStudy->idAt(row) : QString();
}
