#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPixmap>
#include <QStringList>

class IResource;
class IStudyResource;

// The study list as a table of the chosen columns, read from the study list
// only when a row is shown; language and country names in the interface
// language of the moment. The number of rows is taken when the list is
// reloaded or rows are taken up; row i is entry i of the study list.
class StudyListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Id, Term, Language, Country, StateProv, Locality, Voice, MediaPath, MediaName };

    StudyListModel(IStudyResource* study, const QList<Column>& columns, QObject* parent = nullptr);
    ~StudyListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    void setColumnLabels(const QStringList& labels);
    // Drawn before the study term.
    void setTermIcon(const QPixmap& icon);
    // Takes the study list's length again.
    void reload();
    // Shows the entries appended to the study list since its length was taken.
    void takeUpAppended();
    // True when the study list is as long as the rows shown.
    bool inStep() const;
    QString idAt(int row) const;
    // A language or country name of an entry in the interface language of
    // now, whichever language it was added in; other texts as they are.
    QString shownName(Column column, const QString& text) const;

private:
    QString textOf(int row, Column column) const;

    IStudyResource* mStudy;
    IResource* mLanguages = nullptr;
    IResource* mCountries = nullptr;
    QList<Column> mColumns;
    int mRows = 0;
    QStringList mLabels;
    QPixmap mTermIcon;
};
