#pragma once

#include "ListWriter.h"
#include "ui_CreateTemplate.h"

#include <QDir>
#include <QHash>
#include <QList>
#include <QSettings>
#include <QString>
#include <QWidget>

#include <memory>
#include <set>
#include <utility>

class IDbManager;
class IMainWindow;
class IUserResource;
class QKeyEvent;
class QPushButton;
class QModelIndex;
class TermEditor;
class TermListModel;
class ZoExercise;
class ZoWordList;

// The "Import" page of the exercise editor: a term list imported from a text
// file, shown as a table and recorded one term after the other. Each term the
// editor saves is marked done and kept beside the list's file at once; the
// recorded terms can become a lesson. While a list is written, read or
// imported the page takes no other list action: a choice of list made
// meanwhile is carried out once that is done.
class CreateTemplate : public QWidget, public Ui::CreateTemplate
{
    Q_OBJECT

public:
    // The editor receives the terms to record; its saved exercises come to
    // exerciseSaved, and stopLoadingNext ends the list's hold on it.
    CreateTemplate(IMainWindow* host, TermEditor* editor);
    ~CreateTemplate() override;

    virtual void setMainWindow(IMainWindow* host);
    // Writes an open list and keeps it open (a later view may refuse the
    // close); 1, or 0 while the page works on a list. Marks its files lack go
    // beside the list first; when neither they nor the list can be written
    // the learner may go on without them (1) or cancel (0). A program ended
    // from outside is not asked: 1.
    int canClose();
    bool loadNextChecked() const;
    // Unmarks terms whose exercise is gone from the store or changed there.
    void verifyList();
    // Refills the list chooser from the list folder; 1.
    int fillListCombo();
    // Runs the import dialog on this file and shows the new list.
    void importFile(const QString& fileName);
    // Shows the page's texts in the current interface language.
    void retranslate();
    // The open list; null when none is open.
    ZoWordList* list() const { return mList.get(); }
    QDir listDir() const { return mListDir; }

    // The row whose term the editor holds; -1 when none.
    int rowUnderEdit() const { return mRowUnderEdit; }
    // The editor holds a term of the list and gets the next one once it is saved.
    bool holdsEditor() const { return mRowUnderEdit >= 0 && loadNextChecked(); }

signals:
    // holdsEditor() changed.
    void holdsEditorChanged(bool holds);

public slots:
    void saveAsLesson();
    int redrawView();
    void cmbTemplateListChanged(int index);
    void clear();
    void import();
    void openExercise();
    void exerciseSaved(ZoExercise* exercise);
    void stopLoadingNext();
    void tableSelectionChanged();
    void tblTemplateDoubleClick(const QModelIndex& index);
    void tblTemplateEnterPressed(QKeyEvent* event);
    void btnDeleteClicked();

private:
    void setRowUnderEdit(int row);
    // Says when holdsEditor() changed.
    void noteHold();
    void setTexts();
    // Asks the editor to save or give up its unsaved work; false keeps everything as it is.
    bool editorAgreesToLeave();
    void deleteListFile();
    // Closes the open list and opens the list of the combo's entry index
    // (none for the placeholder); the page is busy meanwhile.
    void chooseList(int index);
    // The combo shows the open list, or the placeholder.
    void showOpenList();
    // Writes the open list and lets go of it off the window's thread. When it
    // cannot be written while it holds marks its files lack (and these cannot
    // go beside it), it stays open and the learner is told (false).
    bool closeList();
    // Appends the marks only this page holds to the marks file beside the
    // open list; false, and *problem says why, when some could not be (they
    // stay held here).
    bool keepHeldMarks(QString* problem);
    // Carries out a choice of list made while the page was busy, when it is
    // free again.
    void carryOutPendingChoice();
    // Lets go of the open list unwritten.
    void dropList();
    // Writes the open list, which stays open; false, and *problem says why,
    // when it could not be written.
    bool writeOpenList(QString* problem);
    // The open list could not be written for problem: it stays open.
    void tellListStaysOpen(const QString& problem);
    // Row of the open list becomes the term as exercise recorded it; the
    // mark is kept beside the list file, or the learner is told.
    void markRecorded(int row, const ZoExercise& exercise);
    void importNow(const QString& fileName);
    // The page works on a list from now / no longer: the list actions'
    // buttons follow.
    void setBusy(bool busy);
    // Ends the page's work: the terms saved and the check asked for
    // meanwhile follow, then a choice of list made meanwhile (or, without
    // choices, it waits for the window's next turn: a close may still be
    // refused, and then it is carried out).
    void endWork(bool choices = true);
    // Enables the button of a list action as the page's state wants it; it
    // stays disabled while the page is busy.
    void enableAction(QPushButton* button, bool enabled);
    // Shows the open list and opens its first term; false when the page was
    // deleted meanwhile.
    bool displayList();
    // Empties the table and the page's state; combo on the placeholder.
    void resetPage();
    // Sets the damaged file of list name aside and tells the user why.
    void keepAside(const QString& name, const QString& problem);
    // Drops what a list file may not bring in: a recording that is not a
    // plain file in the sound folder, and any recording of an unrecorded term.
    void sanitize(ZoWordList* list) const;
    void activateHost();

    IMainWindow* mHost;
    TermEditor* mEditor;
    IDbManager* mStore = nullptr;
    IUserResource* mUsers = nullptr;
    QSettings mSettings;
    QString mTitle;
    QDir mIconDir;
    QDir mListDir;
    std::unique_ptr<ZoWordList> mList;
    // Destroyed before the list: it waits for the work that reads it.
    ListWriter mWriter;
    TermListModel* mModel = nullptr;
    int mRowUnderEdit = -1;
    bool mHolds = false;
    bool mSavingBeforeOpen = false;
    bool mBusy = false;
    // The open list is being written: nothing changes it.
    bool mListLent = false;
    bool mVerifyLater = false;
    // A choice of list made while the page was busy: the entry and its text.
    int mPendingChoice = -1;
    QString mPendingName;
    // Rows of the open list whose marks its files do not hold: the next write does.
    std::set<int> mMarksOnlyHere;
    // Terms the editor saved while the open list was written.
    QList<std::pair<int, std::shared_ptr<ZoExercise>>> mLateMarks;
    // What the state of the page wants of the list actions' buttons.
    QHash<QPushButton*, bool> mActionWanted;
};
