#pragma once

#include "IForm.h"
#include "ui_Bookshelf.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class HelpBrowser;
class QAbstractButton;
class IAudio;
class IDbManager;
class ILogResource;
class IMainWindow;
class IResource;
class IStudyResource;
class IUserResource;
class LanguageComboHelper;
class QKeyEvent;
class QTimer;
class QTreeWidgetItem;
class StudyListModel;
class WorkProgress;
class ZoQueryTable;

// The "Library" tab: finds the exercises and lessons stored on this computer,
// deletes them, and fills the shared study list, playing an exercise's sound.
class Bookshelf : public QWidget, public IForm, public Ui::Bookshelf
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IForm_iid)
    Q_INTERFACES(IForm)

public:
    Bookshelf();
    ~Bookshelf() override;

    void init() override;
    int customRefresh() override;
    int updateViewLists() override;
    void retranslateView() override;
    int customLeave() override;
    void closeEvent(QCloseEvent* event) override;
    QString title() override;
    QString translationFileName(QString language) override;
    QWidget* widget() override;
    int tabIndex() override;
    void setMainWindow(IMainWindow* mainWindow) override;
    void refreshData() override;

public slots:
    int redrawView() override;
    void stopSound();
    void playSound();
    void checkPlayStatus();
    void removeExerciseFromStudyList();
    void clearStudylist();
    void clearSearchSelections();
    void studyNow();
    void slotAdd();
    void slotAddAll();
    void findAll();
    void findAhead();
    void findAheadManager();
    void searchLocal();
    void deleteObject();
    void addLanguage(int index);
    void btnHelpClicked();
    void lEditSearchFieldGotFocus();
    void lEditSearchEnterPressed();
    void exerciseClicked(const QModelIndex& index);
    void lessonClicked(const QModelIndex& index);
    void exerciseDoubleClicked(const QModelIndex& index);
    void lessonDoubleClicked(const QModelIndex& index);
    void exerciseRightClicked();
    void lessonRightClicked();
    void addExercisesToStudyList(bool all);
    void addExerciseToStudyList(int row);
    void addLessonsToStudyList(bool all);
    void addLessonToStudyList(int row);
    void refreshButtons();
    void keyPressed(QKeyEvent* event);
    void currentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void studylistClicked(int row, int column, int button, const QPoint& pos);
    void studylistTableDoubleClick(int row, int column, int buttons, const QPoint& pos);
    void clearListSelection();
    // The store has taken up the exercise rows it read after sign-in.
    void exerciseRowsReady();

protected:
    // The font-bound sizes follow a font that reaches the form later than
    // the main window's signal.
    void changeEvent(QEvent* event) override;

private:
    using Record = QHash<QString, QString>;
    // One entry of a context menu, enabled like its button; no button: a separator.
    struct MenuItem
    {
        QString text;
        QAbstractButton* button = nullptr;
        void (Bookshelf::*slot)() = nullptr;
    };

    void runMenu(const QList<MenuItem>& items);

    // The parts of init.
    void connectControls();
    void setUpSound();
    void loadPlugins();
    void setUpResultTables();
    void setUpStudyTable();

    // Runs one query of the search and returns the rows found; without
    // applyCriteria the query takes otherwise.
    int runQuery(ZoQueryTable* table, QTableView* view, const QString& type, const QString& textKey, bool applyCriteria,
                 const QHash<QString, QString>& otherwise = {});
    // True while the store reads its exercise rows in the background.
    bool storeReadingRows() const;
    void searchExercises(bool applyCriteria);
    void searchLessons(bool applyCriteria);
    void deleteExercises();
    void deleteLessons();

    QString userName() const;
    bool exercisesShown() const;
    QTreeWidgetItem* resultItem(int index);
    void resetResultTree();
    void fitResultTree();
    void updateResultCounts();
    QHash<QString, QString> filterCriteria(const QString& textKey) const;

    // Study list: row i of the table is entry i of the study resource.
    void rebuildStudyList();
    // Shows the entries appended to the study resource since.
    void takeUpAppended();
    bool studyTableMirrorsList() const;
    // Rebuilds the table when another writer changed the list; true when
    // the table row still shows the entry it showed before.
    bool studyRowStillShown(int row);
    // Rebuilds the table when it no longer mirrors the list, or always; the
    // list counts as unchanged then.
    void syncStudyList(bool always = false);
    void removeStudyRow(int row);
    // While entries are added or exercises deleted, nothing the work reads
    // or writes is touched: the result tables, the study list and their
    // buttons wait, a search runs once the work has ended.
    void setBusy(bool busy);
    // Appends entries, each made by add(i) for i from done up to total, a
    // slice of the window's time at a time; between slices the table shows
    // them, the progress steps (offset + i) and the window's events run.
    // False when the adding was stopped or the form went.
    bool addInSlices(int total, WorkProgress* progress, int offset, const std::function<void(int)>& add);
    void addExerciseRows(const QList<int>& rows);
    void addLessonRows(const QList<int>& rows);
    // A lesson's title and its members in order, repeats included.
    struct LessonMembers
    {
        QString title;
        QStringList ids;
    };
    QList<LessonMembers> lessonMembers(const Record& lesson);
    // Appends the lesson's stored members; done counts its steps (one per
    // member). False when the form went.
    bool addLessonMembers(const LessonMembers& lesson, WorkProgress* progress, int* done);

    bool soundActive();
    void setSoundFromStudyRow(int row);

    // Selected rows of a result table as local ids, in row order.
    QList<qint64> selectedIds(ZoQueryTable* table) const;
    // Selects the rows of these ids, in one change of the selection.
    void reselect(QTableView* view, const QList<qint64>& ids);
    // Takes the deleted exercises' entries off the study list and its table.
    void removeFromStudyList(const QStringList& deletedIds);
    QString lessonTitleOf(const Record& record) const;

    QPointer<IMainWindow> mHost;
    IAudio* mAudio = nullptr;
    IDbManager* mStore = nullptr;
    IUserResource* mUsers = nullptr;
    IStudyResource* mStudy = nullptr;
    IResource* mLanguages = nullptr;
    ILogResource* mLog = nullptr;

    std::unique_ptr<ZoQueryTable> mExerciseTable;
    std::unique_ptr<ZoQueryTable> mLessonTable;
    // The store as an object, when it tells that its rows are in.
    QPointer<QObject> mStoreObject;
    // An exercise search waiting for the store's rows, and the rows selected before it.
    bool mExercisesPending = false;
    bool mPendingCriteria = true;
    QList<qint64> mPendingSelection;
    QPixmap mPlusIcon;
    QPixmap mMinusIcon;
    QDir mIconDir;
    QString mTitle;

    QString mSoundDir;
    QString mSoundFile;
    QTimer* mPlayTimer = nullptr;
    QTimer* mFindAheadTimer = nullptr;
    // Playback asked for but not yet reported by the sound plug-in.
    bool mPlayStarting = false;
    // A play waiting for the previous playback to end.
    bool mPendingPlay = false;
    QElapsedTimer mPlayClock;

    StudyListModel* mStudyModel = nullptr;
    // The ids of the entries as the study-list table shows them.
    QStringList mShownIds;
    // Entries are added or exercises deleted.
    bool mBusy = false;
    // The form is closing: the work stops at its next look.
    bool mStopWork = false;
    bool mSearchPending = false;

    QPointer<HelpBrowser> mHelp;
    int mSplash = 0;
    int mRefreshedOnce = 0;
    int mSplashPending = 1;

    bool mInitialised = false;
    LanguageComboHelper* mFilter = nullptr;
    bool mFilterFilled = false;
    // The user the tab last showed; another user resets it.
    QString mShownUser;
    bool mShownUserSet = false;
    int mExerciseCount = 0;
    int mLessonCount = 0;
};
