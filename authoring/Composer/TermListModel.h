#pragma once

#include <QAbstractTableModel>
#include <QPixmap>
#include <QPointer>
#include <QStringList>

class ZoWordList;

// The terms of an open word list as the term-list page's five columns. A
// cell is read from the list only when the view asks for it; the number of
// rows is taken when the list is set or reloaded.
class TermListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { ColId, ColDone, ColTerm, ColLanguage, ColVoice, ColCount };

    explicit TermListModel(QObject* parent = nullptr);
    ~TermListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setColumnLabels(const QStringList& labels);
    // The picture of a recorded term.
    void setDoneMark(const QPixmap& mark);
    // Shows list, not owned; null shows nothing.
    void setList(ZoWordList* list);
    ZoWordList* list() const;
    // The list's terms were replaced or removed.
    void reload();
    // The term of row changed in the list.
    void termChanged(int row);

private:
    QPointer<ZoWordList> mList;
    int mRows = 0;
    QStringList mLabels;
    QPixmap mDoneMark;
};
