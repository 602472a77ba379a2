#pragma once

#include "ui_ImportForm.h"

#include <QDialog>
#include <QDir>
#include <QInputDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class ColumnWidget;
class IMainWindow;
class TermListSource;
class ZoWordList;

// Turns a text file of study terms, one a line with TAB-separated columns,
// into a new word list. The user says what each column holds and in which
// language, then names the list; the dialog is accepted once the whole file
// was read. It writes no file: the caller stores the list it takes over.
class ImportForm : public QDialog, public Ui::ImportForm
{
    Q_OBJECT

public:
    // Reads the file at once, the window waiting.
    ImportForm(IMainWindow* mainWindow, QWidget* parent, const QString& fileName, const QDir& listDir);
    // Takes the file as readSource read it.
    ImportForm(IMainWindow* mainWindow, QWidget* parent, const QString& fileName, const QDir& listDir,
               std::unique_ptr<TermListSource> source);
    ~ImportForm() override;

    // Reads the file for the dialog while the window answers; a progress
    // dialog over parent shows when it takes long. The reading stops when
    // parent goes.
    static std::unique_ptr<TermListSource> readSource(QWidget* parent, const QString& fileName);

    virtual void setMainWindow(IMainWindow* mainWindow);

    // The imported list, handed over to the caller; null when no import
    // ran (or when it was taken already).
    ZoWordList* wordList();

    // The byte-order mark the file starts with: -1 unreadable, 0 none,
    // 1 UTF-8, 2 UTF-16 big-endian, 3 UTF-16 little-endian.
    static int detectUnicode(const QString& path);
    // Builds one column per cell of the file's first line, at most four.
    void setFields();
    // 1 when refused (four columns exist), else 0.
    int addColumn();
    QList<ColumnWidget*> columns() const { return mColumns; }
    // The name the prompt suggests first: the file's base name.
    QString suggestedName() const;
    // Why the file cannot be imported at all (not text, past a limit); empty
    // when it can. A refused file gives no columns.
    QString refusal() const { return mRefusal; }

    // The prompt for the list's name, while it is open (for tests).
    QInputDialog* namePrompt() const { return mPrompt; }

protected:
    // The notes about the file are shown once the dialog is on screen, above it.
    void showEvent(QShowEvent* event) override;

public slots:
    void addColumnClicked(const QString& label);
    void btnImportClicked();
    void btnCancelClicked();
    void updateLanguageLists();

private:
    // What a column gives each term, as the learner set it.
    struct ColumnUse
    {
        bool imported;
        bool studyTerm;
        QString type;
        QString language;
        QString languageId;
    };
    QList<ColumnUse> columnUses() const;
    // The first failing check's message, or an empty text.
    QString checkColumns() const;
    // Asks until a name passes; a null text when the user cancelled.
    QString askName();
    void clearColumns();
    // Reads the file into a new list titled name; false when it cannot be read.
    bool readList(const QString& name);
    // Reads the file again when it changed since it was read; false (the
    // learner told why, when it can be said) when it cannot be imported.
    bool readAgainIfChanged();
    // The message that refuses the file as read, or an empty text.
    static QString refusalOf(const TermListSource& source);
    // The message that refuses a list whose file would pass the size limit
    // with the columns as they are set, or an empty text.
    QString checkListSize(const QString& name) const;

    QPointer<IMainWindow> mMainWindow;
    QString mFileName;
    QDir mListDir;
    QString mTitle;
    QList<ColumnWidget*> mColumns;
    std::unique_ptr<ZoWordList> mResult;
    // The file's text, read once.
    std::unique_ptr<TermListSource> mSource;
    // Its text was taken by a read.
    bool mSourceTaken = false;
    QPointer<QInputDialog> mPrompt;
    QString mRefusal;
    QStringList mNotes;
};
