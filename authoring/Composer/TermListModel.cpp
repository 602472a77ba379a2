/*
 * Presents a ZoWordList, which it does not own, as a table model. The row count is cached when a
 * list is set or reloaded, and cells are read from the list on demand.
 */
#include "TermListModel.h"

#include "ZoExercise.h"
#include "ZoWordList.h"

TermListModel::TermListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

TermListModel::~TermListModel() = default;

int TermListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : mRows;
}

int TermListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColCount;
}

QVariant TermListModel::data(const QModelIndex& index, int role) const
{
    // Guards against a list that is gone, since the QPointer becomes null, and against a list that
    // has shrunk since mRows was cached.
    if (!mList || !index.isValid() || index.row() >= mRows || index.row() >= mList->exerciseCount())
        return QVariant();
    const ZoExercise* exercise = mList->exerciseAt(index.row());
    if (role == Qt::DecorationRole) {
        // The mark shows only in the ColDone column, only for exercises with an id, and only once
        // a mark was set.
        if (index.column() == ColDone && !exercise->id().isEmpty() && !mDoneMark.isNull())
            return mDoneMark;
        return QVariant();
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case ColId:
        return exercise->id();
    case ColTerm:
        return exercise->term();
    case ColLanguage:
        return exercise->language();
    case ColVoice:
        return exercise->voice();
    default:
        return QString();
    }
}

QVariant TermListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Sections without a label fall back to the base class header.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < mLabels.size())
        return mLabels.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void TermListModel::setColumnLabels(const QStringList& labels)
{
    mLabels = labels;
    emit headerDataChanged(Qt::Horizontal, 0, ColCount - 1);
}

void TermListModel::setDoneMark(const QPixmap& mark)
{
    mDoneMark = mark;
}

void TermListModel::setList(ZoWordList* list)
{
    beginResetModel();
    mList = list;
    // The cached count changes only here, so a changed list needs reload.
    mRows = list ? list->exerciseCount() : 0;
    endResetModel();
}

ZoWordList* TermListModel::list() const
{
    return mList;
}

void TermListModel::reload()
{
    setList(mList);
}

void TermListModel::termChanged(int row)
{
    // Rows outside the cached count are ignored.
    if (row >= 0 && row < mRows)
        emit dataChanged(index(row, 0), index(row, ColCount - 1));
}
