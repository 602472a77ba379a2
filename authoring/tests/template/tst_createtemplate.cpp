/*
 * Tests the editor's list page, CreateTemplate, from the outside. Each test writes word-list files
 * into listDir, opens an editor through the AuthoringTree fixture and chooses, imports, records,
 * saves or closes lists. It then checks the page's table, the list and marks files on disk and the
 * message boxes the tree logs instead of showing. The fixture, the recording length and the
 * emptied list folder are shared by every test and reset in init. Disk and size failures are
 * staged with FileSizeLimit, FullDisk, sparse files and test-only limits, and scope guards put the
 * limits and translators back.
 */
#include "AuthoringTree.h"
#include "ContentGate.h"
#include "CreateExerciseView.h"
#include "CreateSession.h"
#include "CreateTemplate.h"
#include "FileSizeLimit.h"
#include "FullDisk.h"
#include "IFieldInfo.h"
#include "ImportSteps.h"
#include "MessageBoxHelper.h"
#include "TermListModel.h"
#include "TermListSteps.h"
#include "WorkProgress.h"
#include "ZoDbHelper.h"
#include "ZoExercise.h"
#include "ZoWordList.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QThread>
#include <QTranslator>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

using Hash = QHash<QString, QString>;

namespace {

// The language given to every list these tests write. It is the value expected in the table's
// language column and in the editor's language box.
const QString kGerman = QStringLiteral("German, Standard");

// The log line expected for an information box with this text, in the form WizardTestTree builds.
// Entries of the tree's box log are compared with it whole, so the text must match the program's
// message exactly, translation included.
QString info(const QString& text)
{
    return WizardTestTree::info(text);
}

// The folder the page reads lists from, as ZoWordList names it. init removes it before each test,
// so every test starts without lists, and some tests rely on its absence.
QDir listDir()
{
    return ZoWordList::listDirectory();
}

// Accepts the lesson dialog that the next step opens, with this title.
// afterwards runs at the next turn of the window's events after the dialog.
void acceptNextLessonDialog(const QString& title, const std::function<void()>& afterwards = {})
{
    // Queued with zero delay, so it runs inside the event loop that the lesson dialog's exec
    // starts. Called at once, it would find no modal widget, because the dialog is not shown yet.
    QTimer::singleShot(0, [title, afterwards] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A failing QVERIFY here only leaves the lambda, but the failure is still recorded against
        // the running test function.
        QVERIFY(dialog);
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("lEditTitle"));
        QVERIFY(edit);
        edit->setText(title);
        // Invoked by name through the meta-object, so btnOkClicked must be an invokable slot of
        // the dialog; it runs the same handler as a click on OK.
        QMetaObject::invokeMethod(dialog, "btnOkClicked");
        // afterwards is queued rather than called, so it runs at a later turn of events while the
        // work started by OK is still going on; saveAsLesson uses this to act during the lesson
        // write.
        if (afterwards)
            QTimer::singleShot(0, afterwards);
    });
}

} // namespace

// Qt Test calls the private slots in declaration order. Each _data slot fills rows for the slot of
// the same name, initTestCase and cleanupTestCase wrap the whole run, and init runs before every
// test.
class TestCreateTemplate : public QObject
{
    Q_OBJECT

    AuthoringTree mFixture;

    // A list file of these German terms; false when it could not be written.
    static bool writeList(const QString& name, const QStringList& terms)
    {
        // Delegates to TermListSteps with kGerman as the language of every term, so the table is
        // expected to show kGerman in its language column.
        return TermListSteps::writeList(name, terms, kGerman);
    }

    // bytes in a new file at path (its folder made), then made size long
    // (a sparse end) when size is above 0.
    static bool writeSparse(const QString& path, const QByteArray& bytes, qint64 size)
    {
        QFile file(path);
        // The folder is made first because init may have removed it. A resize past the written
        // bytes leaves a zero-filled end; for example, empty bytes with size MaxListFileBytes + 1
        // give a file one byte over the limit without building that much data in memory.
        return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly)
               && file.write(bytes) == bytes.size() && (size <= 0 || file.resize(size));
    }

    // Reads the list back from disk, apart from the page; a null result means the file is missing
    // or could not be read.
    static std::unique_ptr<ZoWordList> readList(const QString& name) { return ZoWordList::readFile(listDir(), name); }

    // The page chooses the list named name as a user does.
    static void choose(CreateTemplate* page, const QString& name)
    {
        // A failing QVERIFY2 in a helper returns only from the helper. The test goes on but is
        // marked failed, with the list name as the message.
        QVERIFY2(TermListSteps::choose(page, name), qPrintable(name));
    }

    static void recordAndSave(CreateExerciseView& view)
    {
        QTest::mouseClick(view.btnRecord, Qt::LeftButton);
        // Polls the event loop until Play is enabled, taken as the end of the 150 ms recording set
        // in init. saveSession must then report 1, after which the page marks the row.
        QTRY_VERIFY(view.btnPlay->isEnabled());
        QCOMPARE(view.saveSession(), 1);
    }

    // The next term recorded and saved while the disk has room for a piece
    // of its mark beside marksPath only.
    static void recordAndSaveWithLittleRoom(CreateExerciseView& view, CreateTemplate* page, const QString& marksPath)
    {
        // The marks file may grow only 40 bytes, so the next mark record is cut off partway. For
        // example, a marks file of 300 bytes lets writes reach only byte 340.
        const qint64 room = QFileInfo(marksPath).size() + 40;
        // The plain connection is taken off so that exerciseSaved runs only inside the lambda
        // below; if it stayed, the page would also get the save once without the limit.
        QVERIFY(QObject::disconnect(&view, &CreateExerciseView::saveExercise, page, &CreateTemplate::exerciseSaved));
        const auto full = QObject::connect(&view, &CreateExerciseView::saveExercise, page,
                                           [page, room](ZoExercise* exercise) {
                                               // The limit lives only while exerciseSaved runs, so
                                               // recording and the session save are not held to it.
                                               // SIGXFSZ is ignored for that span, so a write past
                                               // the limit fails instead of ending the process.
                                               FileSizeLimit limit(room);
                                               QVERIFY(limit.isValid());
                                               page->exerciseSaved(exercise);
                                           });
        recordAndSave(view);
        // The temporary connection is removed before the plain one is restored, so later saves
        // reach the page exactly once and without the limit.
        QObject::disconnect(full);
        QObject::connect(&view, &CreateExerciseView::saveExercise, page, &CreateTemplate::exerciseSaved);
    }

    // The text the page's table shows in a cell.
    static QString cell(CreateTemplate* page, int row, int col)
    {
        // Reads the display text from the model, so the table need not have been painted.
        return page->tblTemplate->model()->index(row, col).data().toString();
    }

    static QStringList doneRows(CreateTemplate* page)
    {
        QStringList rows;
        for (int row = 0; row < page->tblTemplate->model()->rowCount(); ++row) {
            // A row counts as marked when its done column carries a non-null pixmap in the
            // decoration role.
            const bool marked = !page->tblTemplate->model()
                                     ->index(row, TermListModel::ColDone)
                                     .data(Qt::DecorationRole)
                                     .value<QPixmap>()
                                     .isNull();
            const bool id = !cell(page, row, TermListModel::ColId).isEmpty();
            // Each row gives "x" or "-", with "!" added when the id column disagrees with the
            // mark. A mark with an empty id gives "x!", so any expected list without "!" also
            // checks that ids and marks agree.
            rows << QStringLiteral("%1%2").arg(marked ? "x" : "-", id == marked ? "" : "!");
        }
        return rows;
    }

    static QStringList ids(ZoWordList& list)
    {
        // Ids of the list's exercises in order; unrecorded entries give empty strings.
        QStringList result;
        for (int i = 0; i < list.exerciseCount(); ++i)
            result << list.exerciseAt(i)->id();
        return result;
    }

private slots:
    // Set up once for the whole run; a failure here fails every test.
    void initTestCase() { QVERIFY(mFixture.setUp()); }
    void cleanupTestCase() { mFixture.tearDown(); }

    void init()
    {
        // Each test starts from a reset tree. The shorter recording keeps recordAndSave quick, and
        // removing listDir drops the lists and marks files left by the test before.
        QVERIFY(mFixture.reset());
        AuthoringTree::audioObject()->setProperty("recordMs", 150);
        listDir().removeRecursively();
    }

    void choosingAListShowsItAndOpensTheFirstTerm()
    {
        QVERIFY(writeList(QStringLiteral("Tiere"), {"Hund", "Katze", "Maus"}));
        auto view = mFixture.newEditor();
        CreateTemplate* page = view->templatePage();
        choose(page, QStringLiteral("Tiere"));
        // Three unmarked rows. With loadNext checked, the first term is loaded into the editor as
        // soon as the list is chosen.
        QCOMPARE(page->tblTemplate->model()->rowCount(), 3);
        QCOMPARE(cell(page, 1, TermListModel::ColTerm), QStringLiteral("Katze"));
        QCOMPARE(cell(page, 1, TermListModel::ColLanguage), kGerman);
        QCOMPARE(doneRows(page), (QStringList{"-", "-", "-"}));
        QVERIFY(page->loadNextChecked());
        QVERIFY(page->btnDelete->isEnabled());
        QCOMPARE(page->rowUnderEdit(), 0);
        QCOMPARE(view->tEditTerm->toPlainText(), QStringLiteral("Hund"));
        QCOMPARE(view->cmbLanguages->currentText(), kGerman);
        // Choosing a readable list must log no box at all.
        QCOMPARE(mFixture.tree().boxes(), QStringList());

        // The placeholder closes the list and empties the page.
        page->cmbTemplateList->setCurrentIndex(0);
        // setCurrentIndex alone does not emit activated, which a combo box sends only on a user's
        // choice. The page reacts to activated, so the test emits it by hand.
        emit page->cmbTemplateList->activated(0);
        // With the placeholder chosen, the page holds no list, no row is under edit and Delete is
        // off.
        QCOMPARE(page->tblTemplate->model()->rowCount(), 0);
        QVERIFY(!page->list());
        QVERIFY(!page->loadNextChecked());
        QCOMPARE(page->rowUnderEdit(), -1);
        QVERIFY(!page->btnDelete->isEnabled());
    }

    // Each step opens a row (or keeps the one loaded), records and saves it;
    // then the row loaded next is compared.
    void loadNextAfterSaving_data()
    {
        // recorded lists the rows opened and saved in turn, done the marks expected afterwards,
        // and next the row loaded after the last save.
        QTest::addColumn<QList<int>>("recorded");
        QTest::addColumn<QStringList>("done");
        QTest::addColumn<int>("next");
        QTest::newRow("in order") << QList<int>{0, 1} << QStringList{"x", "x", "-", "-"} << 2;
        QTest::newRow("last row goes to the first open row") << QList<int>{3} << QStringList{"-", "-", "-", "x"} << 0;
        QTest::newRow("recorded rows are skipped") << QList<int>{2, 1} << QStringList{"-", "x", "x", "-"} << 3;
        // Trace: saving row 0 loads 1. Opening 3 and saving it loads the first open row, 1. Saving
        // 1 loads 2, so the marks read x x - x and next is 2.
        QTest::newRow("wraps past recorded rows") << QList<int>{0, 3, 1} << QStringList{"x", "x", "-", "x"} << 2;
        // With every row marked, nothing new is loaded, so the row saved last, 3, stays under edit
        // with "vier" in the editor.
        QTest::newRow("all done loads nothing") << QList<int>{0, 1, 2, 3} << QStringList{"x", "x", "x", "x"} << 3;
    }

    void loadNextAfterSaving()
    {
        QFETCH(QList<int>, recorded);
        QFETCH(QStringList, done);
        QFETCH(int, next);
        const QStringList terms{"eins", "zwei", "drei", "vier"};
        QVERIFY(writeList(QStringLiteral("Zahlen"), terms));
        auto view = mFixture.newEditor();
        CreateTemplate* page = view->templatePage();
        choose(page, QStringLiteral("Zahlen"));
        for (int row : recorded) {
            // A row is opened by hand only when the page did not already load it after the
            // previous save.
            if (page->rowUnderEdit() != row) {
                page->tblTemplate->selectRow(row);
                page->openExercise();
            }
            // Both the row index and the editor's term are checked before recording, so a save
            // cannot land on another row unnoticed.
            QCOMPARE(page->rowUnderEdit(), row);
            QCOMPARE(view->tEditTerm->toPlainText(), terms.at(row));
            recordAndSave(*view);
        }
        QCOMPARE(doneRows(page), done);
        QCOMPARE(page->rowUnderEdit(), next);
        QCOMPARE(view->tEditTerm->toPlainText(), terms.at(next));
        QCOMPARE(mFixture.tree().boxes(), QStringList());
    }

    // The form may be deleted without a close (sign-out): each mark is on disk already.
    void marksSurviveDeletionWithoutClose()
    {
        QVERIFY(writeList(QStringLiteral("Farben"), {"rot", "gelb", "blau"}));
        QStringList saved;
        {
            auto view = mFixture.newEditor();
            CreateTemplate* page = view->templatePage();
            choose(page, QStringLiteral("Farben"));
            recordAndSave(*view);
            recordAndSave(*view);
            // The third id is left empty because that term is never recorded; readList is expected
            // to give the same empty id for it.
            saved << cell(page, 0, TermListModel::ColId) << cell(page, 1, TermListModel::ColId) << QString();
            QVERIFY(!saved.at(0).isEmpty() && !saved.at(1).isEmpty());
        }
        auto list = readList(QStringLiteral("Farben"));
        QVERIFY(list);
        QCOMPARE(ids(*list), saved);
        // The voice of a saved entry is expected to be the signed-in user's name.
        QCOMPARE(list->exerciseAt(1)->voice(), AuthoringTree::userName());

        auto view = mFixture.newEditor();
        CreateTemplate* page = view->templatePage();
        choose(page, QStringLiteral("Farben"));
        // A new editor must show both marks and the voice again, taken from disk.
        QCOMPARE(doneRows(page), (QStringList{"x", "x", "-"}));
        QCOMPARE(cell(page, 0, TermListModel::ColVoice), AuthoringTree::userName());
    }

    // Opening something that did not come from the list ends the link to its row.
    void otherObjectsStopLoadingNext_data()
    {
        // Picks how the editor leaves the list's row: by opening a saved exercise from the session
        // page or by starting a new one.
        QTest::addColumn<bool>("fromSession");
        QTest::newRow("exercise from the session list") << true;
        QTest::newRow("new exercise") << false;
    }

    void otherObjectsStopLoadingNext()
    {
        QFETCH(bool, fromSession);
        QVERIFY(writeList(QStringLiteral("Obst"), {"Apfel", "Birne"}));
        auto view = mFixture.newEditor();
        CreateTemplate* page = view->templatePage();
        choose(page, QStringLiteral("Obst"));
        recordAndSave(*view);
        // After "Apfel" is saved, the page has loaded "Birne" in row 1.
        QCOMPARE(page->rowUnderEdit(), 1);
        if (fromSession) {
            CreateSession* session = view->sessionPage();
            // Setting cell (0, 1) and calling tableSelectionChanged by hand does what a click does
            // before openExercise; the exercise opened is the one just saved.
            session->tblSession->setCurrentCell(0, 1);
            session->tableSelectionChanged(session->tblSession);
            session->openExercise();
            QCOMPARE(view->tEditTerm->toPlainText(), QStringLiteral("Apfel"));
        } else {
            view->newSession();
        }
        QCOMPARE(page->rowUnderEdit(), -1);
        // A new term is saved while no row is linked, so "Birne" must stay unmarked in the table
        // and keep an empty id in the file.
        view->tEditTerm->setPlainText(QStringLiteral("Kirsche"));
        view->cmbLanguages->setCurrentIndex(1);
        recordAndSave(*view);
        QCOMPARE(doneRows(page), (QStringList{"x", "-"}));
        QCOMPARE(cell(page, 1, TermListModel::ColTerm), QStringLiteral("Birne"));
        auto list = readList(QStringLiteral("Obst"));
        QVERIFY(list);
        QCOMPARE(list->exerciseAt(1)->term(), QStringLiteral("Birne"));
        QCOMPARE(list->exerciseAt(1)->id(), QString());
    }

    void saveAsLesson_data()
    {
        // recordCount terms from the start of the list are recorded; left lists the terms expected
        // to remain in the list afterwards.
        QTest::addColumn<int>("recordCount");
        QTest::addColumn<QStringList>("left");
        // The learner saves again and closes while the lesson is written.
        QTest::addColumn<bool>("actMeanwhile");
        QTest::newRow("every term recorded") << 3 << QStringList() << false;
        QTest::newRow("two of three recorded") << 2 << QStringList{"drei"} << false;
        QTest::newRow("the learner acts while it is written") << 2 << QStringList{"drei"} << true;
    }

    void saveAsLesson()
    {
        QFETCH(int, recordCount);
        QFETCH(QStringList, left);
        QFETCH(bool, actMeanwhile);
        QVERIFY(writeList(QStringLiteral("Lektion"), {"eins", "zwei", "drei"}));
        auto view = mFixture.newEditor();
        CreateTemplate* page = view->templatePage();
        choose(page, QStringLiteral("Lektion"));
        QStringList recorded;
        for (int i = 0; i < recordCount; ++i) {
            recordAndSave(*view);
            recorded << cell(page, i, TermListModel::ColId);
        }
        // The host's upload count before the save; exactly one more update is expected, even when
        // saveAsLesson is called a second time.
        const int hostUpdates = mFixture.host()->uploadCountUpdates;
        bool acted = false;
        bool waited = false;
        std::function<void()> meanwhile;
        if (actMeanwhile) {
            // Runs while the lesson is written. Save as Lesson must already be off and canClose
            // must answer 0. A second saveAsLesson call must then add no lesson, no box and no
            // upload.
            meanwhile = [&] {
                acted = true;
                waited = !page->btnSaveAsLesson->isEnabled() && page->canClose() == 0;
                page->saveAsLesson();
            };
        }
        // For example "Aus der Liste 2+" for two recorded terms with the meanwhile step, so each
        // data row finds only its own lesson.
        const QString title = QStringLiteral("Aus der Liste %1%2").arg(recordCount).arg(actMeanwhile ? "+" : "");
        acceptNextLessonDialog(title, meanwhile);
        page->saveAsLesson();
        QCOMPARE(acted, actMeanwhile);
        QVERIFY(waited == actMeanwhile);
        QCOMPARE(mFixture.tree().boxes(), QStringList{info(QStringLiteral("Lesson Saved."))});
        QCOMPARE(mFixture.host()->uploadCountUpdates, hostUpdates + 1);

        // The lesson is found in the store by title. Its fields EId1, EId2 and on are expected to
        // hold the recorded ids in table order.
        const auto lessons = AuthoringTree::store()->search(QStringLiteral("Lesson"), {{"Title", title}});
        QCOMPARE(lessons.size(), 1);
        for (int i = 0; i < recorded.size(); ++i)
            QCOMPARE(lessons.first().value(QStringLiteral("EId%1").arg(i + 1)), recorded.at(i));

        // The list file stays only while terms remain unrecorded; once every term is recorded it
        // is deleted.
        const bool fileLeft = QFileInfo::exists(listDir().filePath(QStringLiteral("Lektion.xml")));
        QCOMPARE(fileLeft, !left.isEmpty());
        QCOMPARE(page->rowUnderEdit(), -1);
        QVERIFY(!page->btnSaveAsLesson->isEnabled());
        // A fully used list is closed and dropped from the list box, which falls back to the
        // placeholder.
        if (left.isEmpty()) {
            QVERIFY(!page->list());
            QCOMPARE(page->tblTemplate->model()->rowCount(), 0);
            QCOMPARE(page->cmbTemplateList->currentIndex(), 0);
            QCOMPARE(page->cmbTemplateList->findText(QStringLiteral("Lektion")), -1);
            return;
        }
        // Otherwise the table and the file hold only the unrecorded terms, "drei" for two of
        // three, while the editor is left empty and Load is off.
        QStringList shown;
        for (int row = 0; row < page->tblTemplate->model()->rowCount(); ++row)
            shown << cell(page, row, TermListModel::ColTerm);
        QCOMPARE(shown, left);
        auto list = readList(QStringLiteral("Lektion"));
        QVERIFY(list);
        QCOMPARE(list->exerciseCount(), left.size());
        QCOMPARE(list->exerciseAt(0)->term(), left.first());
        QCOMPARE(view->tEditTerm->toPlainText(), QString());
        QVERIFY(!page->btnLoad->isEnabled());
    }

    void listWithoutRecordingsIsNoLesson()
    {
        QVERIFY(writeList(QStringLiteral("Leer"), {"eins"}));
        auto view = mFixture.newEditor();
        CreateTemplate* page = view->templatePage();
        choose(page, QStringLiteral("Leer"));
        // With nothing recorded, saving refuses with an information box, leaves the button off and
        // keeps the file.
        page->saveAsLesson();
        QCOMPARE(mFixture.tree().boxes(),
                 QStringList{
                     info(QStringLiteral("A Lesson must contain at least one Exercise.  Lesson could not be saved."))});
        QVERIFY(!page->btnSaveAsLesson->isEnabled());
        QVERIFY(QFileInfo::exists(listDir().filePath(QStringLiteral("Leer.xml"))));
    }

    // A mark whose exercise was deleted elsewhere goes when the view is entered.
    void deletedExerciseLosesItsMark()
    {
        QVERIFY(writeList(QStringLiteral("Wetter"), {"Regen", "Schnee"}));
        auto view = mFixture.newEditor();
        CreateTemplate* page = view->templatePage();
        choose(page, QStringLiteral("Wetter"));
        recordAndSave(*view);
        recordAndSave(*view);
        const QString first = cell(page, 0, TermListModel::ColId);
        // The first exercise is removed from the store directly, as another part of the program
        // would remove it.
        QVERIFY(AuthoringTree::store()->remove(QStringLiteral("Exercise"), {first}));
        // customRefresh stands for entering the view. Row 0 then loses its mark, voice, id and
        // media name, while row 1 keeps its mark.
        view->customRefresh();
        QCOMPARE(doneRows(page), (QStringList{"-", "x"}));
        QCOMPARE(cell(page, 0, TermListModel::ColVoice), QString());
        QCOMPARE(page->list()->exerciseAt(0)->id(), QString());
        QCOMPARE(page->list()->exerciseAt(0)->mediaName(), QString());
    }
    // A file that is not a whole, valid word list shows nothing, is never
    // written, and is kept aside byte for byte with a message.
    void damagedListIsKeptAside_data()
    {
        // content goes into Kaputt.xml, and a sparseSize above 0 then stretches the file to that
        // many bytes.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("sparseSize");
        QTest::newRow("empty file") << QByteArray() << qint64(0);
        QTest::newRow("not XML") << QByteArray("Hund\tdog\nKatze\tcat\n") << qint64(0);
        QTest::newRow("cut off") << QByteArray("<?xml version=\"1.0\"?><WordList><General><Title>x</Ti") << qint64(0);
        QTest::newRow("another document")
            << QByteArray("<?xml version=\"1.0\"?><Lesson><Title>x</Title></Lesson>") << qint64(0);
        // One million nested open tags after the list's opening elements.
        QTest::newRow("nested a million deep")
            << QByteArray("<WordList><Exercises>") + QByteArray("<a>").repeated(1000000) << qint64(0);
        // "junk, " repeated 50 * 1024 * 1024 / 6 = 8738133 times, 52428798 bytes in all.
        QTest::newRow("50 MB of junk") << QByteArray("junk, ").repeated(50 * 1024 * 1024 / 6) << qint64(0);
        // Three entities, each defined as ten references to the one before, used in one term.
        QTest::newRow("entity expansion") << QByteArray(
            "<?xml version=\"1.0\"?><!DOCTYPE WordList [<!ENTITY a \"aaaaaaaaaa\">"
            "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
            "<WordList><Exercises><Exercise><General><Term>&c;</Term></General></Exercise>"
            "</Exercises></WordList>") << qint64(0);
        const QString valid = QStringLiteral("<WordList><Exercises><Exercise><General><Term>Haus</Term></General>"
                                             "</Exercise></Exercises></WordList>");
        QByteArray badUtf16("\xFF\xFE", 2);
        // The file starts with the UTF-16 little-endian byte-order mark, followed by the valid
        // list's code units.
        badUtf16 += QByteArray(reinterpret_cast<const char*>(valid.utf16()), valid.size() * 2);
        // The offset is 2 bytes for the mark plus 2 bytes for each character before "aus" in
        // "Haus".
        badUtf16.insert(2 + 2 * valid.indexOf(QLatin1String("aus")), QByteArray("\x00\xD8", 2)); // a lone surrogate
        QTest::newRow("invalid UTF-16") << badUtf16 << qint64(0);
        // A term value holding a nested element.
        QTest::newRow("a value holding elements")
            << QByteArray("<WordList><Exercises><Exercise><General><Term>Ha<b>u</b>s</Term></General>"
                          "</Exercise></Exercises></WordList>")
            << qint64(0);
        // Empty content stretched to one byte past ContentGate::MaxListFileBytes.
        QTest::newRow("larger than the limit") << QByteArray() << qint64(ContentGate::MaxListFileBytes + 1);
    }

    void damagedListIsKeptAside()
    {
        QFETCH(QByteArray, content);
        QFETCH(qint64, sparseSize);
        QVERIFY(writeSparse(listDir().filePath(QStringLiteral("Kaputt.xml")), content, sparseSize));
        auto view = mFixture.newEditor();
        CreateTemplate* page = view->templatePage();
        choose(page, QStringLiteral("Kaputt"));
        // The list must not load. The file is expected to move to Kaputt.xml.damaged and its name
        // to leave the list box.
        QVERIFY(!page->list());
        QCOMPARE(page->tblTemplate->model()->rowCount(), 0);
        QCOMPARE(page->rowUnderEdit(), -1);
        const QString aside = listDir().filePath(QStringLiteral("Kaputt.xml.damaged"));
        const QStringList boxes = mFixture.tree().boxes();
        // Exactly one box, checked by parts, because the rest of its text depends on the data row.
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains(QStringLiteral("The List 'Kaputt' could not be read. ")),
                 qPrintable(boxes.first()));
        QVERIFY2(boxes.first().contains(QStringLiteral("The file was kept aside as \"%1\".").arg(aside)),
                 qPrintable(boxes.first()));
        QCOMPARE(page->cmbTemplateList->findText(QStringLiteral("Kaputt")), -1);

        // canClose and a placeholder choice would write any open list, so afterwards the folder
        // must hold only the kept-aside file.
        page->canClose();
        page->cmbTemplateList->setCurrentIndex(0);
        emit page->cmbTemplateList->activated(0);
        QCOMPARE(listDir().entryList(QDir::Files | QDir::Hidden), QStringList{"Kaputt.xml.damaged"});
        QFile kept(aside);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The sparse case is compared by size, every other case byte for byte.
        if (sparseSize > 0)
            QCOMPARE(kept.size(), sparseSize);
        else
            QVERIFY(kept.readAll() == content);
    }

    // A second damaged file of the same name does not replace the first one kept aside.
    void damagedListsKeptAsideTwice()
    {
        // The folder must exist before writing, because init removed it.
        QVERIFY(QDir().mkpath(listDir().path()));
        auto view = mFixture.newEditor();
        CreateTemplate* page = view->templatePage();
        // The same name is written and chosen twice; each choice finds a damaged file and moves it
        // aside.
        for (const QByteArray& content : {QByteArray("first"), QByteArray("second")}) {
            QFile file(listDir().filePath(QStringLiteral("Kaputt.xml")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(content), content.size());
            file.close();
            choose(page, QStringLiteral("Kaputt"));
        }
        // The second copy gets the suffix 2 instead of replacing the first; the entries are sorted
        // by name.
        QCOMPARE(listDir().entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{"Kaputt.xml.damaged", "Kaputt.xml.damaged2"}));
        QFile second(listDir().filePath(QStringLiteral("Kaputt.xml.damaged2")));
        QVERIFY(second.open(QIODevice::ReadOnly));
        QCOMPARE(second.readAll(), QByteArray("second"));
    }

    // What a list file says about a recording is trusted only when the store agrees.
    void recordingsInTheFileAreChecked_data()
    {
        // "own" and "other" are replaced by stored ids, and media "own" by the stored media name;
        // every other value is written as it stands.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("media");
        QTest::addColumn<bool>("recorded");
        QTest::newRow("stored exercise of the term") << "own"
                                                     << "own" << true;
        QTest::newRow("sound outside Content") << "own"
                                               << "../vireda.db" << false;
        QTest::newRow("sound in a sub-folder") << "own"
                                               << "TemplateList/Tiere.xml" << false;
        QTest::newRow("sound file missing") << "own"
                                            << "missing.wav" << false;
        QTest::newRow("id not stored") << "987654"
                                       << "own" << false;
        QTest::newRow("id not a number") << "1; DROP TABLE m"
                                         << "own" << false;
        QTest::newRow("id of another term") << "other"
                                            << "own" << false;
        QTest::newRow("sound without id") << ""
                                          << "own" << false;
    }

    void recordingsInTheFileAreChecked()
    {
        QFETCH(QString, id);
        QFETCH(QString, media);
        QFETCH(bool, recorded);
        // Two exercises are stored, so "other" names a real id whose term differs from the entry's
        // "Hund".
        const QString own = mFixture.storeExercise(QStringLiteral("Hund"), kGerman);
        const QString other = mFixture.storeExercise(QStringLiteral("Katze"), kGerman);
        QVERIFY(!own.isEmpty() && !other.isEmpty());
        // The stored copy of "Hund" supplies the media name that a matching entry carries.
        std::unique_ptr<ZoExercise> stored(AuthoringTree::store()->getExercise(QStringLiteral("Exercise"), own));
        QVERIFY(stored);

        ZoWordList list;
        list.setTitle(QStringLiteral("Tiere"));
        ZoExercise entry;
        entry.setTerm(QStringLiteral("Hund"));
        entry.setLanguage(kGerman);
        entry.setId(id == "own" ? own : id == "other" ? other : id);
        entry.setVoice(AuthoringTree::userName());
        // Each entry places its sound under Content; the data rows vary only the name relative to
        // it.
        entry.setMediaPath(QStringLiteral("Content"));
        entry.setMediaName(media == "own" ? stored->mediaName() : media);
        list.appendExercise(entry);
        // The list file is written directly, not through the page, so the page sees only what the
        // file claims.
        QVERIFY(ZoWordList::writeFile(listDir(), list));

        auto view = mFixture.newEditor();
        CreateTemplate* page = view->templatePage();
        choose(page, QStringLiteral("Tiere"));
        // Only the exact stored pair counts as recorded: the row is marked, the id and media are
        // shown, the editor is loaded and Play is on. Any other row is shown unrecorded, with id
        // and media cleared and Play off.
        QCOMPARE(doneRows(page), QStringList{recorded ? "x" : "-"});
        ZoExercise* shown = page->list()->exerciseAt(0);
        QCOMPARE(shown->id(), recorded ? own : QString());
        QCOMPARE(shown->mediaName(), recorded ? stored->mediaName() : QString());
        QCOMPARE(view->currentId(), recorded ? own : QString());
        QCOMPARE(view->soundFile(), recorded ? stored->mediaName() : QString());
        QCOMPARE(view->btnPlay->isEnabled(), recorded);
    }

    // A list may carry the placeholder's text as its name.
    void listNamedLikeThePlaceholder()
    {
        QVERIFY(writeList(QStringLiteral("Select List"), {"Baum"}));
        auto view = mFixture.newEditor();
        CreateTemplate* page = view->templatePage();
        // fillListCombo is called directly. A count of 2 is the placeholder plus this list, and
        // index 1 must open the list rather than act as the placeholder.
        page->fillListCombo();
        QCOMPARE(page->cmbTemplateList->count(), 2);
        page->cmbTemplateList->setCurrentIndex(1);
        emit page->cmbTemplateList->activated(1);
        QVERIFY(page->list());
        QCOMPARE(page->tblTemplate->model()->rowCount(), 1);
        QCOMPARE(view->tEditTerm->toPlainText(), QStringLiteral("Baum"));
    }

    void deleteList_data()
    {
        // answer is the button index the logged box reports: 0 for Yes, 1 for Cancel, -1 for a box
        // closed without a button.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("yes") << 0 << true;
        QTest::newRow("cancel") << 1 << false;
        QTest::newRow("box closed") << -1 << false;
    }

    void deleteList()
    {
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        QVERIFY(writeList(QStringLiteral("Alt"), {"eins", "zwei"}));
        QVERIFY(writeList(QStringLiteral("Neu"), {"drei"}));
        auto view = mFixture.newEditor();
        CreateTemplate* page = view->templatePage();
        choose(page, QStringLiteral("Alt"));
        // The answers are queued before the click, so the question is logged and answered without
        // showing.
        mFixture.tree().answerBoxes({answer});
        QTest::mouseClick(page->btnDelete, Qt::LeftButton);
        QCOMPARE(mFixture.tree().boxes(),
                 QStringList{
                     WizardTestTree::box(MessageBoxHelper::Question,
                                         QStringLiteral("Are you sure you want to permanently delete the List 'Alt'?"),
                                         {QStringLiteral("Yes"), QStringLiteral("Cancel")})});
        QCOMPARE(QFileInfo::exists(listDir().filePath(QStringLiteral("Alt.xml"))), !deleted);
        QVERIFY(QFileInfo::exists(listDir().filePath(QStringLiteral("Neu.xml"))));
        // Above 0 because index 0 holds the placeholder.
        QCOMPARE(page->cmbTemplateList->findText(QStringLiteral("Alt")) > 0, !deleted);
        QCOMPARE(!page->list(), deleted);
        QCOMPARE(page->tblTemplate->model()->rowCount(), deleted ? 0 : 2);
        // When the list is kept, it stays open with row 0 under edit.
        QCOMPARE(page->rowUnderEdit(), deleted ? -1 : 0);
        if (deleted) {
            // Nothing writes the discarded list back.
            page->canClose();
            QVERIFY(!QFileInfo::exists(listDir().filePath(QStringLiteral("Alt.xml"))));
        }
    }
    // Writes a term file, UTF-8 with a byte-order mark, under Import; its path.
    static QString termFile(const QString& name, const QByteArray& terms)
    {
        // The UTF-8 byte-order mark placed before the terms.
        const QByteArray text = QByteArray("\xEF\xBB\xBF") + terms;
        // Import lies under the working directory of the test run.
        if (!QDir().mkpath(QStringLiteral("Import")))
            return {};
        QFile file(QDir(QStringLiteral("Import")).absoluteFilePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return {};
        // Every failure returns an empty path, which callers check with isEmpty.
        return file.fileName();
    }

    void importShowsAndStoresTheList()
    {
        const QString path = termFile(QStringLiteral("tiere.txt"), "Hund\tchien\r\nKatze\tchat\r\n");
        QVERIFY(!path.isEmpty());
        auto view = mFixture.newEditor();
        CreateTemplate* page = view->templatePage();
        // There is no list folder yet, so the import is expected to create it.
        QVERIFY(!listDir().exists());
        // Queued before importFile because the import dialog runs its own loop. The first column
        // gets Study Term with kGerman, the second Translation with French, and the name prompt
        // gets "Tiere".
        ImportSteps::answerNextImport({{"Study Term", kGerman}, {"Translation", "French"}}, QStringLiteral("Tiere"));
        page->importFile(path);
        QCOMPARE(mFixture.tree().boxes(), QStringList());
        QCOMPARE(page->cmbTemplateList->currentText(), QStringLiteral("Tiere"));
        QCOMPARE(page->tblTemplate->model()->rowCount(), 2);
        QVERIFY(page->loadNextChecked());
        QVERIFY(page->btnDelete->isEnabled());
        QCOMPARE(page->rowUnderEdit(), 0);
        QCOMPARE(view->tEditTerm->toPlainText(), QStringLiteral("Hund"));
        // The translation column becomes one field of the loaded term, whose Value is "chien".
        QCOMPARE(view->fieldWidgets().size(), 1);
        QCOMPARE(view->fieldWidgets().first()->values().value(QStringLiteral("Value")), QStringLiteral("chien"));

        auto stored = readList(QStringLiteral("Tiere"));
        QVERIFY(stored);
        QCOMPARE(stored->exerciseCount(), 2);
        QCOMPARE(stored->exerciseAt(1)->term(), QStringLiteral("Katze"));
    }

    // A list that cannot be written is not imported: the learner is told in
    // the page's language, the open list stays, nothing is left half-written.
    void importThatCannotBeWrittenIsRefused_data()
    {
        QTest::addColumn<bool>("german");
        QTest::addColumn<QString>("message");
        // Native separators, because the box shows the path in that form.
        const QString file = QDir::toNativeSeparators(listDir().filePath(QStringLiteral("Tiere.xml")));
        QTest::newRow("English") << false
                                 << QStringLiteral("The List 'Tiere' could not be saved as \"%1\" and was not "
                                                   "imported.")
                                        .arg(file);
        QTest::newRow("German") << true
                                << QStringLiteral("Die Liste 'Tiere' konnte nicht als \"%1\" gespeichert werden und "
                                                  "wurde nicht importiert.")
                                       .arg(file);
    }

    void importThatCannotBeWrittenIsRefused()
    {
        QFETCH(bool, german);
        QFETCH(QString, message);
        QVERIFY(writeList(QStringLiteral("Obst"), {"Apfel", "Birne"}));
        // A folder stands where the new list's file goes.
        const QString blocked = listDir().filePath(QStringLiteral("Tiere.xml"));
        // mkpath creates a folder at the path where the new list's file would go, so the list file
        // cannot be written there.
        QVERIFY(QDir().mkpath(blocked));
        const QString path = termFile(QStringLiteral("tiere.txt"), "Hund\nKatze\n");
        QVERIFY(!path.isEmpty());
        auto view = mFixture.newEditor();
        CreateTemplate* page = view->templatePage();
        choose(page, QStringLiteral("Obst"));
        QTranslator translator;
        if (german) {
            QVERIFY(translator.load(TestTree::distPath() + QStringLiteral("/Translations/Deutsch/create-Deutsch.qm")));
            QApplication::installTranslator(&translator);
        }
        // The guard removes the translator on every return, including the early return of a failed
        // check, so later tests run in English.
        const auto restore = qScopeGuard([&translator] { QApplication::removeTranslator(&translator); });
        mFixture.tree().answerBoxes({0}); // overwrite what stands there
        // An empty type leaves the fixed study term column alone; only its language is set.
        ImportSteps::answerNextImport({{QString(), kGerman}}, QStringLiteral("Tiere"));
        page->importFile(path);
        const QStringList boxes = mFixture.tree().boxes();
        // The first box is the overwrite question, answered 0; the last box is the refusal.
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes.last(), info(message));

        // The open list "Obst" stays as it was, and no "Tiere" entry is added to the box.
        QVERIFY(page->list());
        QCOMPARE(page->list()->title(), QStringLiteral("Obst"));
        QCOMPARE(page->tblTemplate->model()->rowCount(), 2);
        QCOMPARE(cell(page, 1, TermListModel::ColTerm), QStringLiteral("Birne"));
        QCOMPARE(page->cmbTemplateList->currentText(), QStringLiteral("Obst"));
        QCOMPARE(page->cmbTemplateList->findText(QStringLiteral("Tiere")), -1);
        // Nothing was written. The folder holds only Obst.xml and the blocking folder Tiere.xml,
        // which stays empty.
        QCOMPARE(listDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"Obst.xml", "Tiere.xml"}));
        QVERIFY(QFileInfo(blocked).isDir());
        QCOMPARE(QDir(blocked).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(TermListSteps::idsInFile(QStringLiteral("Obst")), (QStringList{QString(), QString()}));
    }

    // What the learner imports is refused or cleaned, with its message, before
    // anything is written; what is written reads back.
    void importedFileIsChecked_data()
    {
        // An empty terms column means the file is refused; otherwise it holds the terms expected
        // in the written list, shown with message.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("sparseSize");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("terms"); // empty: refused
        const QString notText = QStringLiteral(
            "The selected file is not a text file and cannot be imported.\nIt may be a picture or a program, or "
            "text in UTF-16 without a byte-order mark.\nPlease choose a text file saved with UTF-8 Encoding.");
        const QByteArray bom("\xEF\xBB\xBF");
        // Header bytes, followed by a loop of 4096 bytes that spreads values over the whole byte
        // range.
        QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0\0\0\x01\0\x08\x06\0\0\0", 29);
        for (int i = 0; i < 4096; ++i)
            png += char((i * 131 + 7) % 256);
        QTest::newRow("picture") << png << qint64(0) << notText << QStringList();
        // The explicit length 12 keeps the NUL inside the array.
        QTest::newRow("NUL in UTF-8") << bom + QByteArray("Hund\0\nKatze\n", 12) << qint64(0) << notText
                                      << QStringList();
        // Encoded without a mark, so only the content can tell that the file is UTF-16.
        QStringEncoder utf16(QStringConverter::Utf16LE);
        QTest::newRow("UTF-16 without mark")
            << QByteArray(utf16.encode(QStringLiteral("Hund\r\nKatze\r\n"))) << qint64(0) << notText << QStringList();
        QTest::newRow("5 MB line") << bom + QByteArray(5 * 1024 * 1024, 'a') << qint64(0)
                                   << QStringLiteral("Line 1 of the selected file is longer than %1 characters.\n"
                                                     "The file cannot be imported; study terms are one a line.")
                                          .arg(ContentGate::MaxImportLineLength)
                                   << QStringList();
        QTest::newRow("a term too long") << bom + QByteArray("Hund\n") + QByteArray(3000, 'b') + "\n"
                                         << qint64(0)
                                         << QStringLiteral("Line 2 of the selected file holds a term longer than %1 "
                                                           "characters.\nThe file cannot be imported.")
                                                .arg(ContentGate::MaxTermLength)
                                         << QStringList();
        // Just the mark, stretched to one byte past MaxImportBytes; the message gives
        // MaxImportBytes / (1024 * 1024) as the MB figure.
        QTest::newRow("larger than the limit")
            << bom << qint64(ContentGate::MaxImportBytes + 1)
            << QStringLiteral("The selected file is larger than %1 MB and cannot be imported.")
                   .arg(ContentGate::MaxImportBytes / (1024 * 1024))
            << QStringList();
        // A form feed, 0x1A and 0x01 make 3 characters left out; the newlines still separate the
        // two terms.
        QTest::newRow("control characters")
            << bom + QByteArray("Hu\fnd\x1a\nKat\x01ze\n") << qint64(0)
            << QStringLiteral("Control characters that a list cannot hold were left out of the imported text "
                              "(3 in all).")
            << QStringList{"Hund", "Katze"};
        // 0xFC is not valid UTF-8, so it is expected to become U+FFFD, with a note that the file
        // is not Unicode.
        QTest::newRow("Latin-1 without mark")
            << QByteArray("H\xFCndin\nKatze\n") << qint64(0)
            << QStringLiteral("Selected file is not in Unicode format.\nAccents and non-Latin characters may not "
                              "import properly.\nFor best results, please open the file in a text editor, select "
                              "Save As,\nand select UTF-8 Encoding.")
            << QStringList{QStringLiteral("H\ufffdndin"), "Katze"};
    }

    void importedFileIsChecked()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, sparseSize);
        QFETCH(QString, message);
        QFETCH(QStringList, terms);
        const QString path = QDir(QStringLiteral("Import")).absoluteFilePath(QStringLiteral("tiere.txt"));
        QVERIFY(writeSparse(path, bytes, sparseSize));
        auto view = mFixture.newEditor();
        CreateTemplate* page = view->templatePage();
        // Queued for every row; a refused file is expected to open no dialog, so the step then
        // finds no ImportForm and does nothing.
        ImportSteps::answerNextImport({{QString(), kGerman}}, QStringLiteral("Tiere"));
        page->importFile(path);
        // Polls, because the box may be logged only after the event loop has run.
        QTRY_VERIFY(mFixture.tree().boxes().contains(info(message)));
        QCOMPARE(mFixture.tree().boxes().size(), 1);
        // On refusal there is no list, no file and no modal dialog left open.
        if (terms.isEmpty()) {
            QVERIFY(!page->list());
            QCOMPARE(page->tblTemplate->model()->rowCount(), 0);
            QCOMPARE(listDir().entryList(QDir::Files | QDir::Hidden), QStringList());
            QVERIFY(!QApplication::activeModalWidget());
            return;
        }
        auto stored = readList(QStringLiteral("Tiere"));
        QVERIFY(stored);
        QStringList found;
        for (int i = 0; i < stored->exerciseCount(); ++i)
            found << stored->exerciseAt(i)->term();
        QCOMPARE(found, terms);
    }

    // The import and the reading keep to one limit of terms: a file of as many
    // terms as a List holds is imported and its list reads back; one more is
    // refused before anything is written, and so is a list file of one more.
    void termLimitAgreesAtImportAndReading_data()
    {
        QTest::addColumn<int>("lines");
        QTest::newRow("as many as a List holds") << 3;
        QTest::newRow("one more") << 4;
    }

    void termLimitAgreesAtImportAndReading()
    {
        QFETCH(int, lines);
        // The small word limit the list is read under; lines is either equal to it or one more.
        const int limit = 3;
        QStringList terms;
        QByteArray bytes("\xEF\xBB\xBF");
        // For 4 lines the file is the mark followed by "Wort 0" through "Wort 3", each with CRLF.
        for (int i = 0; i < lines; ++i) {
            terms << QStringLiteral("Wort %1").arg(i);
            bytes += terms.last().toUtf8() + "\r\n";
        }
        // Written under the program's own limit, read under the small one.
        QVERIFY(writeList(QStringLiteral("Vorrat"), terms));
        ZoWordList::setMaxWordsForTests(limit);
        // Setting 0 returns to the program's own limit, and the guard does it on every exit.
        const auto restore = qScopeGuard([] { ZoWordList::setMaxWordsForTests(0); });
        const QString limitMessage = QStringLiteral("A List holds at most 3 study terms.");

        auto chooser = mFixture.newEditor();
        choose(chooser->templatePage(), QStringLiteral("Vorrat"));
        // 3 terms are read under a limit of 3; 4 terms are refused with one box naming the limit.
        if (lines <= limit) {
            QVERIFY(chooser->templatePage()->list());
            QCOMPARE(chooser->templatePage()->tblTemplate->model()->rowCount(), lines);
        } else {
            QVERIFY(!chooser->templatePage()->list());
            QCOMPARE(mFixture.tree().boxes().size(), 1);
            QVERIFY2(mFixture.tree().boxes().first().contains(limitMessage),
                     qPrintable(mFixture.tree().boxes().first()));
        }
        // The box count so far, so the import part compares only the boxes logged after it.
        const int mark = int(mFixture.tree().boxes().size());

        const QString path = QDir(QStringLiteral("Import")).absoluteFilePath(QStringLiteral("woerter.txt"));
        QVERIFY(writeSparse(path, bytes, 0));
        auto view = mFixture.newEditor();
        CreateTemplate* page = view->templatePage();
        // A refused file opens no dialog.
        if (lines <= limit)
            ImportSteps::answerNextImport({{QString(), kGerman}}, QStringLiteral("Woerter"));
        // Runs without a queued answer when the file has more lines than the limit, since the
        // refusal is expected before any dialog.
        page->importFile(path);
        if (lines <= limit) {
            QCOMPARE(mFixture.tree().boxesSince(mark), QStringList());
            auto stored = readList(QStringLiteral("Woerter"));
            QVERIFY(stored);
            QCOMPARE(stored->exerciseCount(), lines);
            QCOMPARE(page->tblTemplate->model()->rowCount(), lines);
        } else {
            QCOMPARE(mFixture.tree().boxesSince(mark),
                     QStringList{info(QStringLiteral("The selected file holds more than 3 lines of study terms.\nA "
                                                     "List holds at most 3 study terms; the file cannot be "
                                                     "imported."))});
            QVERIFY(!page->list());
            // Refused before anything is written, so no Woerter file exists.
            QVERIFY(!QFileInfo::exists(ZoWordList::fileName(listDir(), QStringLiteral("Woerter"))));
        }
    }

    // An existing list of the chosen name is replaced only by a list that was read.
    void overwriteNeedsANewList_data()
    {
        // With readable false, the term file is removed before the import can read it.
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QStringList>("terms");
        QTest::newRow("new list read") << true << QStringList{"Hund", "Katze"};
        QTest::newRow("file gone before reading") << false << QStringList{"alt"};
    }

    void overwriteNeedsANewList()
    {
        QFETCH(bool, readable);
        QFETCH(QStringList, terms);
        QVERIFY(writeList(QStringLiteral("Tiere"), {"alt"}));
        const QString path = termFile(QStringLiteral("tiere.txt"), "Hund\nKatze\n");
        QVERIFY(!path.isEmpty());
        auto view = mFixture.newEditor();
        CreateTemplate* page = view->templatePage();
        // Answers the question about the existing "Tiere" with Overwrite.
        mFixture.tree().answerBoxes({0});
        if (!readable) {
            // Queued ahead of the dialog's answer, so at the next turn of events the file is
            // removed first.
            QTimer::singleShot(0, [path] { QFile::remove(path); });
        }
        ImportSteps::answerNextImport({{QString(), kGerman}}, QStringLiteral("Tiere"));
        page->importFile(path);
        // Only the overwrite question is logged in both cases.
        QCOMPARE(mFixture.tree().boxes(),
                 QStringList{
                     WizardTestTree::box(MessageBoxHelper::Question,
                                         QStringLiteral("List 'Tiere' already exists, would you like to overwrite?"),
                                         {QStringLiteral("Overwrite"), QStringLiteral("Choose another name")})});
        auto stored = readList(QStringLiteral("Tiere"));
        QVERIFY(stored);
        QStringList found;
        for (int i = 0; i < stored->exerciseCount(); ++i)
            found << stored->exerciseAt(i)->term();
        // When nothing could be read, the old "alt" remains and the table shows no rows.
        QCOMPARE(found, terms);
        QCOMPARE(page->tblTemplate->model()->rowCount(), readable ? 2 : 0);
    }
    // The file name names the list, whatever title its content carries.
    void theFileNameIsTheTitle_data()
    {
        QTest::addColumn<QString>("storedTitle");
        QTest::newRow("another list's name") << "Tiere";
        QTest::newRow("a path out of the folder") << "../Ausbruch";
    }

    void theFileNameIsTheTitle()
    {
        QFETCH(QString, storedTitle);
        QVERIFY(writeList(QStringLiteral("Haustiere"), {"Hund", "Katze"}));
        const QString path = listDir().filePath(QStringLiteral("Haustiere.xml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The list file is UTF-16 little-endian with a mark, so the text is read from byte 2 on,
        // with half of the remaining bytes as code units.
        QVERIFY(bytes.startsWith("\xFF\xFE"));
        QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                          (bytes.size() - 2) / 2);
        file.close();
        QVERIFY(text.contains(QStringLiteral("<Title>Haustiere</Title>")));
        // Only the title changes, and the file is written back in the same encoding with its mark.
        text.replace(QStringLiteral("<Title>Haustiere</Title>"), QStringLiteral("<Title>%1</Title>").arg(storedTitle));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
        file.close();

        auto view = mFixture.newEditor();
        CreateTemplate* page = view->templatePage();
        choose(page, QStringLiteral("Haustiere"));
        QVERIFY(page->list());
        // The page names the list by its file name, not by the title stored inside.
        QCOMPARE(page->list()->title(), QStringLiteral("Haustiere"));
        recordAndSave(*view);
        page->canClose();
        // After a save and canClose, only Haustiere.xml exists; nothing is named after the stored
        // title, not even under Content.
        QCOMPARE(listDir().entryList(QDir::Files), QStringList{"Haustiere.xml"});
        QVERIFY(!QFileInfo::exists(QDir(QStringLiteral("Content")).filePath(QStringLiteral("Ausbruch.xml"))));
        auto stored = readList(QStringLiteral("Haustiere"));
        QVERIFY(stored);
        QVERIFY(!stored->exerciseAt(0)->id().isEmpty());
    }
    void pageSpeaksGerman()
    {
        QTranslator german;
        // Loaded before the view is made; it is installed afterwards and applied by
        // retranslateView.
        QVERIFY(german.load(TestTree::distPath() + QStringLiteral("/Translations/Deutsch/create-Deutsch.qm")));
        auto view = mFixture.newEditor();
        CreateTemplate* page = view->templatePage();
        QApplication::installTranslator(&german);
        view->retranslateView();
        const QStringList shown{
            page->btnImport->text(),
            page->btnDelete->text(),
            page->btnLoad->text(),
            page->btnSaveAsLesson->text(),
            page->cboxLoadNext->text(),
            page->cmbTemplateList->itemText(0),
            page->tblTemplate->model()->headerData(TermListModel::ColTerm, Qt::Horizontal).toString()};
        // The translator is removed before the compare, so a failed compare still leaves the page
        // in English for later tests.
        QApplication::removeTranslator(&german);
        view->retranslateView();
        QCOMPARE(shown, (QStringList{"Durchsuchen", "Liste löschen", "Bearbeiten", "Als Lektion speichern",
                                     "Nach dem Speichern den nächsten laden", "Liste wählen", "Lernbegriff"}));
        // After removal and a second retranslate, the placeholder is English again.
        QCOMPARE(page->cmbTemplateList->itemText(0), QStringLiteral("Select List"));
    }
    // Keys that reach the table: Return opens the current term, a key that
    // moves to another row opens that row's term.
    void keysOpenTerms_data()
    {
        // The key sent to the table, the row expected under edit, and the term expected in the
        // editor.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("term");
        QTest::newRow("down") << int(Qt::Key_Down) << 1 << "zwei";
        QTest::newRow("return opens again") << int(Qt::Key_Return) << 0 << "eins";
        // Up on row 0 moves to no other row, so the changed editor text stays.
        QTest::newRow("up on the first row keeps the editor") << int(Qt::Key_Up) << 0 << "geändert";
    }

    void keysOpenTerms()
    {
        QFETCH(int, key);
        QFETCH(int, row);
        QFETCH(QString, term);
        QVERIFY(writeList(QStringLiteral("Tasten"), {"eins", "zwei", "drei"}));
        auto view = mFixture.newEditor();
        CreateTemplate* page = view->templatePage();
        choose(page, QStringLiteral("Tasten"));
        view->tEditTerm->setPlainText(QStringLiteral("geändert"));
        // The editor text is changed and objectNotModified is called before the key. The term
        // expected afterwards shows whether the key loaded a row.
        view->objectNotModified();
        QTest::keyClick(page->tblTemplate, Qt::Key(key));
        QCOMPARE(page->rowUnderEdit(), row);
        QCOMPARE(view->tEditTerm->toPlainText(), term);
    }

    // A long list closed is written and let go of off the window's thread: it
    // is gone once the window's loop has run, or with the page when that goes
    // first, also while the list is written. A page deleted with its list
    // open lets go of the list off the window's thread too.
    void closedLongListIsLetGo_data()
    {
        // Empty lets events run; "after close" deletes the view right after the placeholder is
        // chosen; "while written" deletes it from a queued call during the write; "list open"
        // deletes it without a close.
        QTest::addColumn<QString>("pageGoes");
        QTest::newRow("events run") << "";
        QTest::newRow("page deleted at once") << "after close";
        QTest::newRow("page deleted while the list is written") << "while written";
        QTest::newRow("page deleted with the list open") << "list open";
    }

    void closedLongListIsLetGo()
    {
        QFETCH(QString, pageGoes);
        QStringList terms;
        // 10000 terms make a list long enough for the page to write and free it off the window's
        // thread.
        for (int i = 0; i < 10000; ++i)
            terms << QStringLiteral("Wort %1").arg(i);
        QVERIFY(writeList(QStringLiteral("Lang"), terms));
        auto view = mFixture.newEditor();
        CreateTemplate* page = view->templatePage();
        choose(page, QStringLiteral("Lang"));
        // QPointer turns null once the list is destroyed, on whichever thread that happens.
        QPointer<ZoWordList> closed = page->list();
        QVERIFY(closed);
        // Told on the thread that frees it.
        std::atomic<QThread*> freedOn{nullptr};
        // freedOn is atomic because destroyed may come on another thread while this thread polls
        // it. DirectConnection runs the lambda in the thread that emits destroyed, which is the
        // thread freeing the list.
        connect(
            closed, &QObject::destroyed, closed, [&freedOn] { freedOn = QThread::currentThread(); },
            Qt::DirectConnection);
        if (pageGoes == QLatin1String("list open")) {
            view.reset();
        } else {
            if (pageGoes == QLatin1String("while written"))
                QTimer::singleShot(0, this, [&view] { view.reset(); });
            page->cmbTemplateList->setCurrentIndex(0);
            emit page->cmbTemplateList->activated(0);
            // The view may already be gone in the "while written" case, so the page is checked
            // only while it still lives.
            if (view) {
                QVERIFY(!page->list());
                QCOMPARE(page->tblTemplate->model()->rowCount(), 0);
            }
            if (pageGoes == QLatin1String("after close"))
                view.reset();
            // Whatever happens to the page, all 10000 ids must be in the file.
            QCOMPARE(TermListSteps::idsInFile(QStringLiteral("Lang")).size(), terms.size());
        }
        // Waits until the list is destroyed; it must not have been freed on the test's own thread.
        QTRY_VERIFY(freedOn.load());
        QVERIFY(freedOn.load() != QThread::currentThread());
    }

    // Another user signing in closes the list, written, and empties the page.
    void anotherUserClosesTheList()
    {
        QVERIFY(writeList(QStringLiteral("Geteilt"), {"eins", "zwei"}));
        auto view = mFixture.newEditor();
        CreateTemplate* page = view->templatePage();
        choose(page, QStringLiteral("Geteilt"));
        recordAndSave(*view);
        // Another user signs in, and refreshData is what the view runs on that.
        QVERIFY(SignedInUser::signIn(QStringLiteral("jonas"), {kGerman}));
        view->refreshData();
        QVERIFY(!page->list());
        QCOMPARE(page->tblTemplate->model()->rowCount(), 0);
        QCOMPARE(page->rowUnderEdit(), -1);
        QCOMPARE(page->cmbTemplateList->currentIndex(), 0);
        // The list stays in the box for the next user, at an index past the placeholder.
        QVERIFY(page->cmbTemplateList->findText(QStringLiteral("Geteilt")) > 0);
        auto stored = readList(QStringLiteral("Geteilt"));
        QVERIFY(stored);
        QVERIFY(!stored->exerciseAt(0)->id().isEmpty());
    }

    // A second choice in the list box while the page writes the open list or
    // reads the chosen one is carried out once that is done: one list at a
    // time, the box names the list that is open, and the long list reads back
    // whole with its mark.
    void choiceWhileAListIsBusy_data()
    {
        // open is chosen and recorded first (empty means none); shown is the list expected after
        // two Down presses, and rows is its row count.
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("rows");
        // The items run placeholder, a-Lang, b-Lang, c-Kurz. From a-Lang two Downs reach c-Kurz;
        // from the placeholder they reach b-Lang.
        QTest::newRow("while the open list is written") << "a-Lang"
                                                        << "c-Kurz" << 2;
        QTest::newRow("while the chosen list is read") << QString() << "b-Lang" << 20000;
    }

    void choiceWhileAListIsBusy()
    {
        QFETCH(QString, open);
        QFETCH(QString, shown);
        QFETCH(int, rows);
        QStringList terms;
        // 20000 terms make each list slow enough to write or read that the second key arrives
        // during the work.
        for (int i = 0; i < 20000; ++i)
            terms << QStringLiteral("Wort %1").arg(i);
        QVERIFY(writeList(QStringLiteral("a-Lang"), terms));
        QVERIFY(writeList(QStringLiteral("b-Lang"), terms));
        QVERIFY(writeList(QStringLiteral("c-Kurz"), {"eins", "zwei"}));
        auto view = mFixture.newEditor();
        CreateTemplate* page = view->templatePage();
        page->fillListCombo();
        QString recorded;
        if (!open.isEmpty()) {
            choose(page, open);
            recordAndSave(*view);
            recorded = cell(page, 0, TermListModel::ColId);
            QVERIFY(!recorded.isEmpty());
        }
        page->cmbTemplateList->setFocus();
        // The second press waits for the first choice's work to let the window answer.
        QCoreApplication::postEvent(page->cmbTemplateList,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
        // keyClick is delivered at once and starts the first choice. The posted press waits in the
        // queue until that choice's work lets the event loop run.
        QTest::keyClick(page->cmbTemplateList, Qt::Key_Down);
        // Polls until a list is open; the page holds only one at a time.
        QTRY_VERIFY(page->list());
        QCOMPARE(page->list()->title(), shown);
        QCOMPARE(page->cmbTemplateList->currentText(), shown);
        QCOMPARE(page->tblTemplate->model()->rowCount(), rows);
        QCOMPARE(view->tEditTerm->toPlainText(), page->list()->exerciseAt(0)->term());
        QCOMPARE(mFixture.tree().boxes(), QStringList());

        // a-Lang must read back whole with its first id, even when the second choice came while it
        // was being written. In the second row recorded is empty, since no term was recorded.
        const QStringList ids = TermListSteps::idsInFile(QStringLiteral("a-Lang"));
        QCOMPARE(ids.size(), terms.size());
        QCOMPARE(ids.first(), recorded);
        auto back = readList(QStringLiteral("a-Lang"));
        QVERIFY(back);
        QCOMPARE(back->exerciseAt(terms.size() - 1)->term(), terms.last());
    }

    // A second file imported while a list is open: nothing of the work before
    // the import dialog shows over it while the learner answers it.
    void importWhileAListIsOpen()
    {
        QVERIFY(writeList(QStringLiteral("Obst"), {"Apfel", "Birne"}));
        const QString path = termFile(QStringLiteral("tiere.txt"), "Hund\nKatze\n");
        QVERIFY(!path.isEmpty());
        auto view = mFixture.newEditor();
        CreateTemplate* page = view->templatePage();
        choose(page, QStringLiteral("Obst"));
        recordAndSave(*view);
        // Progress windows show after 20 ms in this test instead of the usual delay; the guard
        // restores the old value.
        const int showAfter = WorkProgress::showAfterMs();
        WorkProgress::setShowAfterMs(20);
        const auto restore = qScopeGuard([showAfter] { WorkProgress::setShowAfterMs(showAfter); });
        QStringList overTheDialog;
        bool answered = false;
        // At 300 ms, every visible progress dialog is noted and the import form, if open, is
        // answered. A progress window started before the dialog would be visible by then.
        QTimer::singleShot(300, page, [&] {
            for (QProgressDialog* progress : page->findChildren<QProgressDialog*>()) {
                if (progress->isVisible())
                    overTheDialog << progress->labelText();
            }
            if (auto* form = page->findChild<ImportForm*>()) {
                answered = true;
                ImportSteps::answerImport(form, {{QString(), kGerman}}, QStringLiteral("Tiere"));
            }
        });
        // From the window's loop, as the Browse button runs it.
        QEventLoop loop;
        // The inner loop runs importFile from a queued call and ends once it returns.
        QTimer::singleShot(0, page, [&] {
            page->importFile(path);
            loop.quit();
        });
        loop.exec();
        QVERIFY(answered);
        QCOMPARE(overTheDialog, QStringList());
        QVERIFY(page->list());
        QCOMPARE(page->list()->title(), QStringLiteral("Tiere"));
        QCOMPARE(page->tblTemplate->model()->rowCount(), 2);
        // The import closed Obst, writing it with its first recorded id.
        QCOMPARE(TermListSteps::idsInFile(QStringLiteral("Obst")).size(), 2);
        QVERIFY(!TermListSteps::idsInFile(QStringLiteral("Obst")).first().isEmpty());
    }

    // A file whose list would pass the list file's limit is refused before
    // anything is written, with the limit named; the dialog stays open for
    // fewer columns. The check agrees with the writer to the term.
    void importPastTheListFileLimit_data()
    {
        QTest::addColumn<int>("past");
        QTest::newRow("as many terms as fit") << 0;
        QTest::newRow("one term more") << 1;
    }

    void importPastTheListFileLimit()
    {
        QFETCH(int, past);
        // The term and translation hold characters that XML must escape, so each entry takes more
        // bytes in the file than in the text.
        const QString term = QStringLiteral("W&rt <x> \"a\"");
        const QString translation = QStringLiteral("m&t 'b' <c>");
        const QString name = QStringLiteral("Zeichen");
        // A 1 MiB list-file limit, set below for this test.
        const qint64 limit = 1024 * 1024;
        // The list file of n such terms, as the import makes them.
        QTemporaryDir measured;
        QVERIFY(measured.isValid());
        // The size of the list file that n such entries make, written to a temporary folder; -1
        // when the write fails.
        const auto fileBytes = [&](int n) {
            ZoWordList list;
            list.setTitle(name);
            ZoExercise exercise;
            exercise.setTerm(term);
            exercise.setLanguage(kGerman);
            exercise.addField(QStringLiteral("Translation"),
                              {{QStringLiteral("Value"), translation},
                               {QStringLiteral("Language"), QStringLiteral("French")},
                               {QStringLiteral("LanguageID"), ZoDbHelper().languageId(QStringLiteral("French"))}});
            for (int i = 0; i < n; ++i)
                list.appendExercise(exercise);
            return ZoWordList::writeFile(QDir(measured.path()), list)
                       ? QFileInfo(ZoWordList::fileName(QDir(measured.path()), name)).size()
                       : -1;
        };
        const qint64 each = fileBytes(2) - fileBytes(1);
        // The entry size is the growth from one entry to two, and fileBytes(1) - each is the fixed
        // part. For example, 600 and 1000 bytes give 400 per entry, a fixed 200 and fitting =
        // (1048576 - 200) / 400 = 2620.
        const int fitting = int((limit - (fileBytes(1) - each)) / each);
        QVERIFY(each > 0 && fitting > 0);
        // fitting lines, plus one when past is 1; each line is term, tab, translation and CRLF.
        const QString path = termFile(
            QStringLiteral("zeichen.txt"),
            (term + QLatin1Char('\t') + translation + QStringLiteral("\r\n")).repeated(fitting + past).toUtf8());
        QVERIFY(!path.isEmpty());

        ZoWordList::setMaxFileBytesForTests(limit);
        const auto restore = qScopeGuard([] { ZoWordList::setMaxFileBytesForTests(0); });
        auto view = mFixture.newEditor();
        CreateTemplate* page = view->templatePage();
        bool open = false;
        // Queued before importFile so it runs in the dialog's loop. It sets both columns and
        // imports, then cancels if the form is still visible, which means the import was refused.
        QTimer::singleShot(0, page, [&] {
            ImportForm* form = page->findChild<ImportForm*>();
            QVERIFY(form);
            ImportSteps::answerImport(form, {{"Study Term", kGerman}, {"Translation", "French"}}, name);
            // The learner gives up when it was refused.
            open = form->isVisible();
            if (open)
                form->btnCancelClicked();
        });
        page->importFile(path);
        QCOMPARE(open, past > 0);
        if (past == 0) {
            QCOMPARE(mFixture.tree().boxes(), QStringList());
            QVERIFY(page->list());
            QCOMPARE(page->tblTemplate->model()->rowCount(), fitting);
            // The written list stays within the limit it was measured against.
            QVERIFY(QFileInfo(ZoWordList::fileName(listDir(), name)).size() <= limit);
            return;
        }
        // The box gives sizes in whole MB: a list just past 1 MB is expected to read as 2 MB.
        QCOMPARE(mFixture.tree().boxes(),
                 QStringList{info(QStringLiteral("The List made from the selected file would take 2 MB as a file; a "
                                                 "List file holds at most 1 MB.\nThe file cannot be imported this "
                                                 "way."))});
        QVERIFY(!page->list());
        QVERIFY(!listDir().exists() || listDir().entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // The disk full when a term is marked and still full when the learner
    // quits, signs out or another learner signs in. The mark held only in
    // memory goes beside the list first, and then the list closes. When even
    // that does not fit: on a quit or sign-out the learner may go on without
    // the marks (the box says how many) or cancel; another learner's sign-in
    // keeps the list open, saying why. Open, it closes written whole once
    // there is room again.
    void listWithMarksOnlyInMemory_data()
    {
        // anotherLearner replaces canClose with a sign-in refresh; room is the bytes FullDisk
        // leaves; answer goes to the go-on question; outcome is the state of the list afterwards.
        QTest::addColumn<bool>("anotherLearner");
        QTest::addColumn<qint64>("room");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("outcome"); // "closed", "marks lost", "open"
        const qint64 full = 0;
        // 4096 bytes fit the in-memory mark but, per the test, not the list file of 53 terms.
        const qint64 forMarks = 4096;
        QTest::newRow("quit, room for the mark") << false << forMarks << -1 << "closed";
        QTest::newRow("quit, disk full, going on without it") << false << full << 0 << "marks lost";
        QTest::newRow("quit, disk full, cancelled") << false << full << 1 << "open";
        QTest::newRow("quit, disk full, box closed") << false << full << -1 << "open";
        QTest::newRow("another learner, room for the mark") << true << forMarks << -1 << "closed";
        QTest::newRow("another learner, disk full") << true << full << -1 << "open";
    }

    void listWithMarksOnlyInMemory()
    {
        QFETCH(bool, anotherLearner);
        QFETCH(qint64, room);
        QFETCH(int, answer);
        QFETCH(QString, outcome);
        const QString name = QStringLiteral("Farben");
        // A list file larger than the room left at closing.
        QStringList terms{"rot", "gelb", "blau"};
        // 50 filler terms follow the first three, 53 terms in all.
        for (int i = 0; i < 50; ++i)
            terms << QStringLiteral("Farbe %1").arg(i);
        QVERIFY(writeList(name, terms));
        const QString listPath = ZoWordList::fileName(listDir(), name);
        const QString marksPath = ZoWordList::marksFileName(listDir(), name);
        auto view = mFixture.newEditor();
        CreateTemplate* page = view->templatePage();
        choose(page, name);
        recordAndSave(*view);
        // Row 0's mark reaches the marks file; row 1's is cut short and kept in memory, which logs
        // one box.
        recordAndSaveWithLittleRoom(*view, page, marksPath);
        const QStringList marked{"x", "x", "-"};
        // Only the first three rows are compared; the others are the filler terms.
        QCOMPARE(doneRows(page).mid(0, 3), marked);
        const int before = mFixture.tree().boxes().size();
        QCOMPARE(before, 1);
        QFile file(listPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The list file's bytes before the close, used to show later that the file was never
        // replaced.
        const QByteArray oldList = file.readAll();
        file.close();
        if (anotherLearner)
            QVERIFY(SignedInUser::signIn(QStringLiteral("jonas"), {kGerman}));
        mFixture.tree().answerBoxes({answer});
        int agreed = -1;
        {
            // The disk room is limited only for the close or refresh inside this block, and the
            // FullDisk ends before the checks.
            FullDisk disk(listDir().path(), room);
            QVERIFY2(disk.isValid(), FullDisk::notAvailable());
            if (anotherLearner)
                view->refreshData();
            else
                agreed = view->canClose();
        }
        const QStringList boxes = mFixture.tree().boxesSince(before);
        // The expected cause is the system's text for ENOSPC, as the box shows it.
        const QString cause = QString::fromLocal8Bit(strerror(ENOSPC));
        // With room, the mark goes beside the list and nothing is asked.
        if (room > 0) {
            QCOMPARE(boxes, QStringList());
        } else if (anotherLearner) {
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes.first().contains(QStringLiteral("It stays open, so that the check marks of its recorded "
                                                           "terms are not lost.")),
                     qPrintable(boxes.first()));
        } else {
            QCOMPARE(boxes,
                     QStringList{WizardTestTree::box(
                         MessageBoxHelper::Question,
                         QStringLiteral("The List 'Farben' could not be saved (%1), nor the check marks of 1 recorded "
                                        "term(s) beside it.\nIf you go on, these check marks are lost; the "
                                        "recordings themselves are saved. To keep them, choose Cancel, make room on "
                                        "the disk and try again.")
                             .arg(cause),
                         {QStringLiteral("Go On Without Them"), QStringLiteral("Cancel")})});
        }
        // canClose answers 0 only for "open"; it answers 1 for "closed" and for "marks lost".
        if (!anotherLearner)
            QCOMPARE(agreed, outcome == QLatin1String("open") ? 0 : 1);
        // The list file is the old one: the marks are beside it or in memory.
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The list file never changes; the marks stay beside it or in memory.
        QCOMPARE(file.readAll(), oldList);
        file.close();
        const QStringList ids = TermListSteps::idsInFile(name);
        QCOMPARE(ids.size(), terms.size());
        QVERIFY(!ids.at(0).isEmpty());
        // The second id is expected only for "closed", where the in-memory mark reached the disk.
        QCOMPARE(!ids.at(1).isEmpty(), outcome == QLatin1String("closed"));
        if (outcome != QLatin1String("open"))
            return;

        // Still open: with room again, canClose succeeds without a new box, both ids reach the
        // list and the marks file is gone because the list was written whole.
        QVERIFY(page->list());
        QCOMPARE(page->list()->title(), name);
        QCOMPARE(page->cmbTemplateList->currentText(), name);
        QCOMPARE(doneRows(page).mid(0, 3), marked);
        QCOMPARE(view->canClose(), 1);
        QCOMPARE(mFixture.tree().boxesSince(before).size(), 1);
        const QStringList written = TermListSteps::idsInFile(name);
        QVERIFY(!written.at(0).isEmpty());
        QVERIFY(!written.at(1).isEmpty());
        QVERIFY(!QFileInfo::exists(marksPath));
    }

    // A short list chosen with the keyboard leaves the keyboard on the list
    // chooser: the next Up or Down chooses again, it does not go into the term.
    void keyboardStaysOnTheListChooser()
    {
        QVERIFY(writeList(QStringLiteral("a-Tiere"), {"Hund", "Katze"}));
        QVERIFY(writeList(QStringLiteral("b-Farben"), {"rot"}));
        QVERIFY(writeList(QStringLiteral("c-Zahlen"), {"eins"}));
        auto view = mFixture.newEditor();
        CreateTemplate* page = view->templatePage();
        page->fillListCombo();
        // The window must be active for focus and keys to reach the combo.
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        page->cmbTemplateList->setFocus();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(page->cmbTemplateList));
        // Each Down chooses the next list, and focus stays on the combo once the short list has
        // loaded.
        for (const QString& expected : {QStringLiteral("a-Tiere"), QStringLiteral("b-Farben")}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTRY_VERIFY(page->list() && page->list()->title() == expected);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(page->cmbTemplateList));
        }
        // Up returns to a-Tiere and loads its first term instead of acting in the editor.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTRY_VERIFY(page->list() && page->list()->title() == QStringLiteral("a-Tiere"));
        QCOMPARE(view->tEditTerm->toPlainText(), QStringLiteral("Hund"));
        QCOMPARE(page->rowUnderEdit(), 0);
        QCOMPARE(mFixture.tree().boxes(), QStringList());
    }

    // Check marks kept through faults: the list folder full when a term is
    // marked (the learner is told, the next write of the list carries the
    // mark), a record cut short followed by further marks, a damaged list
    // file (its marks stay beside it).
    void marksSurviveFaults_data()
    {
        // The case: "full", "torn" or "damaged". done holds the marks expected on reopening (empty
        // means the list is not reopened); files holds the folder's expected contents by name.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("done");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("list folder full at marking")
            << "full" << QStringList{"x", "x", "x", "-"} << QStringList{"Farben.xml"};
        QTest::newRow("a record cut short, then more marks")
            << "torn" << QStringList{"x", "-", "x", "x"} << QStringList{"Farben.marks", "Farben.xml"};
        QTest::newRow("damaged list") << "damaged" << QStringList()
                                      << QStringList{"Farben.marks.damaged", "Farben.xml.damaged"};
    }

    void marksSurviveFaults()
    {
        QFETCH(QString, fault);
        QFETCH(QStringList, done);
        QFETCH(QStringList, files);
        const QString name = QStringLiteral("Farben");
        QVERIFY(writeList(name, {"rot", "gelb", "blau", "grün"}));
        const QString marksPath = ZoWordList::marksFileName(listDir(), name);
        auto view = mFixture.newEditor();
        CreateTemplate* page = view->templatePage();
        choose(page, name);
        recordAndSave(*view);
        // The first save loads row 1, "gelb".
        QCOMPARE(page->rowUnderEdit(), 1);
        QStringList boxes;
        if (fault == QLatin1String("full")) {
            // Saving "gelb" with little room keeps its mark in memory only.
            recordAndSaveWithLittleRoom(*view, page, marksPath);
            QCOMPARE(doneRows(page), (QStringList{"x", "x", "-", "-"}));
            boxes = mFixture.tree().boxes();
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes.first().contains(QStringLiteral("The recording of 'gelb' was saved, but its check mark "
                                                           "could not be written beside the List 'Farben'")),
                     qPrintable(boxes.first()));
            QVERIFY2(boxes.first().contains(QStringLiteral("The mark is kept while the List is open and written "
                                                           "with the List when it is closed.")),
                     qPrintable(boxes.first()));
            // Room again: the next mark is whole, and closing writes them all.
            recordAndSave(*view);
            QCOMPARE(doneRows(page), (QStringList{"x", "x", "x", "-"}));
            // Choosing the placeholder writes the list with all three marks, leaving only
            // Farben.xml.
            page->cmbTemplateList->setCurrentIndex(0);
            emit page->cmbTemplateList->activated(0);
        } else if (fault == QLatin1String("torn")) {
            QFile marks(marksPath);
            QVERIFY(marks.open(QIODevice::Append));
            // The appended bytes are the start of a record without its end, as a write cut off
            // would leave.
            const QByteArray torn("1 500\n<Exercise>\n <General>\n  <Term>gelb</Term>");
            QCOMPARE(marks.write(torn), torn.size());
            marks.close();
            // Row 2 is opened by hand, so the next two saves mark "blau" and "grün".
            page->tblTemplate->selectRow(2);
            page->openExercise();
            QCOMPARE(page->rowUnderEdit(), 2);
            recordAndSave(*view);
            recordAndSave(*view);
            // Deleted without a close: only the marks file holds the marks.
            view.reset();
        } else {
            // The view goes without a close, so the mark of row 0 is only in the marks file, whose
            // bytes are kept for comparison.
            view.reset();
            const QFileInfo before(marksPath);
            QVERIFY(before.exists());
            QFile marks(marksPath);
            QVERIFY(marks.open(QIODevice::ReadOnly));
            const QByteArray kept = marks.readAll();
            marks.close();
            // Replaces the list with a cut-off start so it cannot be read.
            QVERIFY(writeSparse(ZoWordList::fileName(listDir(), name), "<WordList><Exer", 0));
            view = mFixture.newEditor();
            choose(view->templatePage(), name);
            QVERIFY(!view->templatePage()->list());
            boxes = mFixture.tree().boxes();
            QCOMPARE(boxes.size(), 1);
            // The box names both kept-aside paths in native form.
            const QString aside = QDir::toNativeSeparators(listDir().filePath(QStringLiteral("Farben.xml.damaged")));
            const QString marksAside = QDir::toNativeSeparators(
                listDir().filePath(QStringLiteral("Farben.marks.damaged")));
            QVERIFY2(boxes.first().contains(
                         QStringLiteral("The file was kept aside as \"%1\", its check marks as \"%2\".")
                             .arg(aside, marksAside)),
                     qPrintable(boxes.first()));
            QFile moved(marksAside);
            QVERIFY(moved.open(QIODevice::ReadOnly));
            QCOMPARE(moved.readAll(), kept);
        }
        QCOMPARE(listDir().entryList(QDir::Files | QDir::Hidden, QDir::Name), files);
        if (done.isEmpty())
            return;
        // A new editor reads the list and its marks back; the boxes must be unchanged, so
        // reopening adds none.
        view = mFixture.newEditor();
        page = view->templatePage();
        choose(page, name);
        QCOMPARE(doneRows(page), done);
        QCOMPARE(mFixture.tree().boxes(), boxes);
    }
};

// Creates the application the widget tests need and runs each private slot of TestCreateTemplate.
QTEST_MAIN(TestCreateTemplate)
#include "tst_createtemplate.moc"
