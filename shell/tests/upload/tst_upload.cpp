/*
 * Drives the upload flow of the main window and of the upload dialog against a scripted network
 * and a fixture store. It checks the Upload button's count, the offer box, the dialog's table,
 * which items are sent and in what order, the ids they get back, and what errors, time-outs, ended
 * sign-ins and aborts leave on the upload list. Each test adds content through the fixture,
 * scripts replies for named network calls with script(), then acts on the window or on a form from
 * openForm(). It then compares the recorded upload calls and the boxes shown since mBoxMark.
 * init() resets the script and box answers, signs in a new user and sets the box mark, so each
 * test sees only its own boxes.
 */
#include "DialogFit.h"
#include "MainWindow.h"
#include "RealBoxes.h"
#include "ScreenTexts.h"
#include "TestHost.h"
#include "UploadFixture.h"
#include "UploadForm.h"

#include <QHeaderView>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The main window without its sign-in dialog, which is not under test here.
class QuietWindow : public MainWindow
{
public:
    using MainWindow::MainWindow;
    // Does nothing, so any call to sign in returns at once and no sign-in dialog can block a test.
    void signIn() override {}
};

// Presses "Abort" on the progress dialog under owner whose label starts
// with label, once the network has seen that many upload calls.
class Aborter : public QObject
{
public:
    // Owner and fixture are not owned and must outlive the Aborter. A zero-interval timer fires on
    // every pass of the event loop, so check() only runs while events are processed during the
    // upload.
    Aborter(QWidget* owner, const QString& label, int calls, const UploadFixture* fixture)
        : mOwner(owner)
        , mLabel(label)
        , mCalls(calls)
        , mFixture(fixture)
    {
        connect(&mTimer, &QTimer::timeout, this, &Aborter::check);
        mTimer.start(0);
    }
    // True once at least one matching progress dialog has been cancelled; tests check it to prove
    // the abort really happened.
    bool pressed() const { return mPressed; }

private:
    void check()
    {
        // Waits until the fixture has recorded at least mCalls upload calls; with mCalls 1 the
        // abort lands after the first "uploadExercise" call. After a press, later ticks do
        // nothing.
        if (mPressed || mFixture->uploadCalls().size() < mCalls)
            return;
        // Searches all descendant progress dialogs on each tick and cancels every one whose label
        // starts with mLabel. "Uploading..." does not match "Uploading Lesson 'Aborted'...", since
        // the characters after "Uploading" differ.
        for (QProgressDialog* progress : mOwner->findChildren<QProgressDialog*>()) {
            if (progress->labelText().startsWith(mLabel)) {
                // QProgressDialog::cancel() marks the dialog as cancelled, the same state its own
                // cancel button gives, so the upload code sees a user abort.
                progress->cancel();
                mPressed = true;
            }
        }
    }

    // Owned by value, so the polling stops when the Aborter goes out of scope.
    QTimer mTimer;
    QWidget* mOwner;
    QString mLabel;
    int mCalls;
    const UploadFixture* mFixture;
    bool mPressed = false;
};

// Builds the text of an information box in the form the test tree records it, for comparing with
// newBoxes().
QString info(const QString& text)
{
    return WizardTestTree::box(MessageBoxHelper::Information, text);
}

// The question shown before an upload, with its buttons in this order; box answers are given by
// index, so answer 0 picks "OK" and 1 picks "Review".
QString offer()
{
    return WizardTestTree::box(MessageBoxHelper::Question, QStringLiteral("Upload recently created content?\n"),
                               {QStringLiteral("OK"), QStringLiteral("Review"), QStringLiteral("Cancel")});
}

// Fills the error count into the summary box text, so errorsMessage(2) expects "encountered 2
// errors".
QString errorsMessage(int errors)
{
    return info(QStringLiteral("Vireda encountered %1 errors while uploading your content to the server.\n"
                               "Content not successfully uploaded remains on your upload list.")
                    .arg(errors));
}

const QString kComplete = QStringLiteral("Upload complete.");
const QString kNetworkError = QStringLiteral("Vireda was not able to complete the upload due to a network error.");
const QString kSignInAgain = QStringLiteral("The network has ended your sign-in. Please sign in again, then upload.\n"
                                            "Content not yet uploaded remains on your upload list.");
// The network manager's answer when the peer no longer knows the sign-in.
const QString kSessionEnded = QStringLiteral("Error=Please sign in before uploading;sessionEnded=yes");

// Reads one field of a reply of the form "key=value;key=value". It splits on ';', compares the
// text before the first '=', and returns everything after the first '=', so a value may itself
// contain '='. A missing key gives a null string, and "PId=" gives an empty one.
QString value(const QString& reply, const QString& key)
{
    for (const QString& pair : reply.split(QLatin1Char(';'))) {
        if (pair.section(QLatin1Char('='), 0, 0) == key)
            return pair.section(QLatin1Char('='), 1);
    }
    return QString();
}

} // namespace

// Tests the upload path end to end. The fixture, host and window are created once and shared by
// every test function, while per-test state is reset in init().
class TestUpload : public QObject
{
    Q_OBJECT

    std::unique_ptr<UploadFixture> f;
    // Passed to each UploadForm the tests create; offlineMoves counts how often the host was asked
    // to go offline.
    std::unique_ptr<TestHost> mHost;
    // The one main window every window-level test drives; its Upload button is found by object
    // name.
    std::unique_ptr<QuietWindow> mWindow;
    // Index into the tree's box list at which the current test began; newBoxes() returns only
    // boxes shown after it.
    int mBoxMark = 0;

    // Looked up by object name on each call rather than cached, so it gives null if no such button
    // exists.
    QPushButton* uploadButton() const { return mWindow->findChild<QPushButton*>(QStringLiteral("btnUpload")); }
    // Boxes recorded since init(), in the order they were shown.
    QStringList newBoxes() const { return f->tree().boxesSince(mBoxMark); }

    // Merges the exercise and manifest replies into the extra results. An empty string leaves its
    // key out, so the keys given in more stand alone, while a non-empty one replaces any entry for
    // the same key in more. The tests join one reply per expected call with " | ".
    bool script(const QString& exercises, const QString& manifests = QString(),
                const QHash<QString, QString>& more = {})
    {
        // Copied because more is a const reference and the two upload keys are added to it.
        QHash<QString, QString> results = more;
        if (!exercises.isEmpty())
            results.insert(QStringLiteral("uploadExercise"), exercises);
        if (!manifests.isEmpty())
            results.insert(QStringLiteral("uploadManifest"), manifests);
        // Returns whether the tree accepted the script; callers wrap it in QVERIFY so a bad script
        // stops the test before any upload.
        return f->tree().scriptNet(results);
    }

    // The caller owns the returned form. The table must be filled with setupTable() before tests
    // read rows, and the form is shown without a modal loop so tests can click it directly.
    std::unique_ptr<UploadForm> openForm()
    {
        auto form = std::make_unique<UploadForm>(mHost.get());
        form->setupTable();
        form->show();
        return form;
    }

    // Finds a row by its Title (column 3), because rows move when the table is sorted; returns -1
    // when no row has that title.
    static int rowOfTitle(const UploadForm& form, const QString& title)
    {
        for (int row = 0; row < form.tbl->rowCount(); ++row) {
            if (form.tbl->item(row, 3)->text() == title)
                return row;
        }
        return -1;
    }

    // Clicks the middle of a header section in viewport coordinates. sectionViewportPosition
    // already allows for hidden and scrolled sections, such as the hidden Id column 0.
    static void clickHeader(UploadForm& form, int column)
    {
        QHeaderView* header = form.tbl->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    // Clicks the header until the table is sorted by that column in that order.
    static bool sortByClicks(UploadForm& form, int column, Qt::SortOrder order)
    {
        // Up to three clicks, since the first click on a column may set either order and a second
        // click flips it; returns false if the wanted order never shows.
        QHeaderView* header = form.tbl->horizontalHeader();
        for (int i = 0; i < 3; ++i) {
            clickHeader(form, column);
            if (header->sortIndicatorSection() == column && header->sortIndicatorOrder() == order)
                return true;
        }
        return false;
    }

    // Every piece of the exercise carries the ids of the reply.
    static void expectAssigned(const QStringList& pieces, const QString& reply)
    {
        // Pieces are taken in order: exercise, term, then an optional media piece. Each must carry
        // the matching id field of the reply, and the exercise piece must have a positive upload
        // stamp.
        QVERIFY(pieces.size() >= 2);
        QCOMPARE(UploadFixture::persistentId(pieces.at(0)), value(reply, QStringLiteral("PId")));
        QCOMPARE(UploadFixture::persistentId(pieces.at(1)), value(reply, QStringLiteral("PersistentTermId")));
        if (pieces.size() > 2)
            QCOMPARE(UploadFixture::persistentId(pieces.at(2)), value(reply, QStringLiteral("PersistentMediaId")));
        // The stamp is read as a number; a non-numeric stamp gives 0 and fails.
        QVERIFY(UploadFixture::uploadStamp(pieces.at(0)).toLongLong() > 0);
    }
    static void expectLocal(const QStringList& pieces)
    {
        // An empty list would pass the loop vacuously, so it is refused first.
        QVERIFY(!pieces.isEmpty());
        for (const QString& piece : pieces) {
            // A piece still local after a failed or rolled-back upload keeps persistent id "0" and
            // upload stamp "0".
            QCOMPARE(UploadFixture::persistentId(piece), QStringLiteral("0"));
            QCOMPARE(UploadFixture::uploadStamp(piece), QStringLiteral("0"));
        }
    }

private slots:
    void initTestCase()
    {
        // The fixture must be valid before the host and window, which rely on its store and tree.
        f = std::make_unique<UploadFixture>();
        QVERIFY(f->isValid());
        mHost = std::make_unique<TestHost>();
        mWindow = std::make_unique<QuietWindow>(qApp);
        mWindow->finishInitialization();
        // All three managers must have loaded, or every window-level test below would be
        // meaningless.
        QVERIFY(mWindow->dbManager() && mWindow->netManager() && mWindow->userResource());
    }

    void cleanupTestCase()
    {
        // Torn down in reverse order of creation, so the window goes before the host and fixture
        // it was built against.
        mWindow.reset();
        mHost.reset();
        f.reset();
    }

    void init()
    {
        // An empty script clears the replies left by the previous test.
        QVERIFY(f->tree().scriptNet({}));
        f->tree().answerBoxes({});
        // A new user per test, so items and counts from earlier tests are not part of this user's
        // upload list.
        f->signInNewUser();
        // Reset so each stop test counts only its own moves to offline mode.
        mHost->offlineMoves = 0;
        // Taken last, so boxes shown by the resets above are not counted as this test's boxes.
        mBoxMark = f->tree().boxes().size();
    }

    void uploadCount_data()
    {
        // Rows give the exercises to add, whether a lesson joins them, the offline flag the
        // network reports, whether the current user is cleared, and the expected button text and
        // state.
        QTest::addColumn<int>("exercises");
        QTest::addColumn<bool>("withLesson");
        QTest::addColumn<QString>("offline");
        QTest::addColumn<bool>("signedOut");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("nothing to upload") << 0 << false << "0" << false << "Upload (0)" << false;
        // Two exercises plus the lesson over them count as three items.
        QTest::newRow("three online") << 2 << true << "0" << false << "Upload (3)" << true;
        // An offline sign-in ("2") still shows the count but disables the button.
        QTest::newRow("three offline") << 3 << false << "2" << false << "Upload (3)" << false;
        // With no current user the count is zero, whatever the store holds.
        QTest::newRow("no current user") << 3 << false << "0" << true << "Upload (0)" << false;
    }
    void uploadCount()
    {
        QFETCH(int, exercises);
        QFETCH(bool, withLesson);
        QFETCH(QString, offline);
        QFETCH(bool, signedOut);
        QFETCH(bool, enabled);
        QStringList ids;
        for (int i = 0; i < exercises; ++i)
            ids << f->addExercise(QStringLiteral("count%1").arg(i));
        if (withLesson)
            QVERIFY(!f->addLesson(QStringLiteral("Counted"), ids).isEmpty());
        // Only the offline flag is scripted; no upload call is expected.
        QVERIFY(script(QString(), QString(), {{QStringLiteral("isOfflineLogin"), offline}}));
        if (signedOut)
            f->users()->clearCurrentUser();

        // Each overload ignores its argument and asks the store; the count
        // shows once it is made.
        const std::function<void()> updates[] = {[&] { mWindow->updateUploadCount(); },
                                                 [&] { mWindow->updateUploadCount(7); },
                                                 [&] { mWindow->updateUploadCount(QStringLiteral("someone")); }};
        // Before each call the button is given stale text and the opposite enabled state, so a
        // pass cannot come from the previous call.
        for (const auto& update : updates) {
            uploadButton()->setText(QStringLiteral("stale"));
            uploadButton()->setEnabled(!enabled);
            update();
            // The count arrives asynchronously, so this waits for the text to change before
            // comparing.
            QTRY_VERIFY(uploadButton()->text() != QLatin1String("stale"));
            // QTEST compares with the current row's data column of that name.
            QTEST(uploadButton()->text(), "text");
            QTEST(uploadButton()->isEnabled(), "enabled");
        }
    }

    // A language change shows the count in the new language, asked again.
    void languageChangeKeepsCount_data()
    {
        QTest::addColumn<QString>("offline");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("online") << "0" << true;
        QTest::newRow("offline") << "2" << false;
    }

    // The first part establishes the count in English before the language changes.
    void languageChangeKeepsCount()
    {
        QFETCH(QString, offline);
        QFETCH(bool, enabled);
        f->addExercise(QStringLiteral("lang1"));
        f->addExercise(QStringLiteral("lang2"));
        QVERIFY(script(QString(), QString(), {{QStringLiteral("isOfflineLogin"), offline}}));
        uploadButton()->setText(QStringLiteral("stale"));
        mWindow->updateUploadCount();
        QTRY_COMPARE(uploadButton()->text(), QStringLiteral("Upload (2)"));
        QCOMPARE(uploadButton()->isEnabled(), enabled);

        // The count shown stays while it is asked again.
        uploadButton()->setEnabled(!enabled);
        mWindow->setUiLanguage(QStringLiteral("Deutsch"));
        // The translated text with the old count shows at once, without waiting for the new count.
        QCOMPARE(uploadButton()->text(), QStringLiteral("Hochladen (2)"));
        QTRY_COMPARE(uploadButton()->isEnabled(), enabled);
        uploadButton()->setEnabled(!enabled);
        // An empty language name brings back the English texts.
        mWindow->setUiLanguage(QString());
        QCOMPARE(uploadButton()->text(), QStringLiteral("Upload (2)"));
        QTRY_COMPARE(uploadButton()->isEnabled(), enabled);
    }

    void negativeStoreCountShowsZero()
    {
        // Without the recordings table the store's count yields no row.
        f->addExercise(QStringLiteral("hidden"));
        // Renaming the recordings table makes the store's count fail, which shows as -1.
        QVERIFY(UploadFixture::exec(QStringLiteral("ALTER TABLE mm RENAME TO mm_away")));
        const int count = f->store()->uploadableCount(f->userName());
        uploadButton()->setText(QStringLiteral("stale"));
        uploadButton()->setEnabled(true);
        mWindow->updateUploadCount();
        QTRY_VERIFY(uploadButton()->text() != QLatin1String("stale"));
        const QString text = uploadButton()->text();
        const bool enabled = uploadButton()->isEnabled();
        // A temporary form on the host, checked for the same count as the button.
        const int pending = UploadForm(mHost.get()).pendingCount();
        // The table is renamed back before any comparison, so a failing check cannot leave it
        // missing for later tests.
        QVERIFY(UploadFixture::exec(QStringLiteral("ALTER TABLE mm_away RENAME TO mm")));
        QCOMPARE(count, -1);
        // A negative count is shown as zero, and the button is disabled.
        QCOMPARE(text, QStringLiteral("Upload (0)"));
        QVERIFY(!enabled);
        QCOMPARE(pending, 0);
    }

    // Each row leaves out exactly one of the three plugins the window needs. An entry reads
    // "file=folder/name", where name is the target inside Plugins_dll.
    void withoutManagers_data()
    {
        const QString store = QStringLiteral("Managers/Storekeeper.so=Managers/Storekeeper.so");
        const QString users = QStringLiteral("Resources/ZoUserResource.so=Resources/ZoUserResource.so");
        // A copy, not a link: its own library and instance, which that window may delete.
        const QString network = QStringLiteral("copy:shell/ScriptedNetManager.so=Managers/Courier.so");
        QTest::addColumn<QStringList>("plugins");
        QTest::newRow("no store") << QStringList{users, network};
        QTest::newRow("no network manager") << QStringList{store, users};
        QTest::newRow("no user resource") << QStringList{store, network};
    }
    void withoutManagers()
    {
        // The item really waits, so a zero count below comes from the missing manager and not from
        // an empty list.
        QFETCH(QStringList, plugins);
        f->addExercise(QStringLiteral("waiting"));
        QCOMPARE(f->store()->uploadableCount(f->userName()), 1);

        // A tree with no plugins, holding only those the row names.
        TestTree tree(TestTree::NoPlugins);
        for (const QString& plugin : plugins) {
            // The part before '=' is the source file and the part after it is the target path.
            const QString file = plugin.section(QLatin1Char('='), 0, 0);
            const QString target = plugin.section(QLatin1Char('='), 1);
            if (file.startsWith(QLatin1String("copy:"))) {
                // The copy target's folder is created first, since QFile::copy does not create
                // folders.
                QVERIFY(QDir().mkpath(tree.filePath(QStringLiteral("Plugins_dll/Managers"))));
                // mid(5) strips the five characters of "copy:" from the source name.
                QVERIFY(QFile::copy(TestTree::testPluginPath() + QLatin1Char('/') + file.mid(5),
                                    tree.filePath(QStringLiteral("Plugins_dll/") + target)));
                continue;
            }
            // The target's first path part is the plugin folder and the rest is the file name.
            QVERIFY(tree.addPlugin(TestTree::distPath() + QStringLiteral("/Plugins_dll/") + file,
                                   target.section(QLatin1Char('/'), 0, 0), target.section(QLatin1Char('/'), 1)));
        }
        // Everything between enter() and restore() loads from this tree.
        tree.enter();
        QStringList calls;
        QString text;
        bool enabled = true;
        {
            // Built in its own scope so it is destroyed before the tree is restored.
            QuietWindow window(qApp);
            window.finishInitialization();
            auto* button = window.findChild<QPushButton*>(QStringLiteral("btnUpload"));
            button->setText(QStringLiteral("stale"));
            button->setEnabled(true);
            window.updateUploadCount();
            text = button->text();
            enabled = button->isEnabled();
            // With a manager missing, showUpload must offer nothing and send nothing.
            window.showUpload();
        }
        tree.restore();
        QCOMPARE(text, QStringLiteral("Upload (0)"));
        QVERIFY(!enabled);
        QCOMPARE(newBoxes(), QStringList());
        QCOMPARE(f->uploadCalls(), QStringList());
        // The waiting item is untouched and still on the list.
        QCOMPARE(f->uploadableIds().size(), 1);
    }

    void showUploadAsksNothing_data()
    {
        // Neither row may offer an upload: one has no content and the other is signed in offline.
        QTest::addColumn<bool>("withContent");
        QTest::addColumn<QString>("offline");
        QTest::newRow("nothing to upload") << false << "0";
        QTest::newRow("signed in offline") << true << "2";
    }
    void showUploadAsksNothing()
    {
        QFETCH(bool, withContent);
        QFETCH(QString, offline);
        if (withContent)
            f->addExercise(QStringLiteral("offline"));
        // A good reply is scripted, so any call made by mistake would succeed and show in the
        // recorded calls.
        QVERIFY(script(f->exerciseReplies(1), QString(), {{QStringLiteral("isOfflineLogin"), offline}}));
        mWindow->showUpload();
        QCOMPARE(newBoxes(), QStringList());
        QCOMPARE(f->uploadCalls(), QStringList());
        // Counted off the window's thread: shown once it is in.
        QTRY_COMPARE(uploadButton()->text(), QStringLiteral("Upload (%1)").arg(withContent ? 1 : 0));
        QVERIFY(!uploadButton()->isEnabled());
        // No dialog was created, not just none shown.
        QVERIFY(mWindow->findChildren<UploadForm*>().isEmpty());
    }

    // "OK" sends every item without the dialog: members before their lesson,
    // a translation after its exercises, nothing twice.
    void okUploadsEverythingWithoutDialog()
    {
        // The second argument gives this exercise a translation, which brings a translated
        // exercise and a translation row.
        const QString first = f->addExercise(QStringLiteral("okfirst"), QStringLiteral("okfirst-en"));
        const QString second = f->addExercise(QStringLiteral("oksecond"));
        const QString lesson = f->addLesson(QStringLiteral("Everything"), {first, second});
        const QString third = f->addExercise(QStringLiteral("okthird"));
        const QString translation = UploadFixture::translationOf(first);
        const QString translated = UploadFixture::translatedExerciseOf(first);
        QVERIFY(!lesson.isEmpty() && !translation.isEmpty() && !translated.isEmpty());
        // The list holds the lesson and the three exercises; the translation and the translated
        // exercise are not items of their own.
        QCOMPARE(f->uploadableIds(), (QStringList{lesson, first, second, third}));
        const QStringList firstPieces = f->piecesOf(first);
        const QStringList translatedPieces = f->piecesOf(translated);

        // One reply per expected exercise call, in call order: first, translated, second, third.
        const QStringList exerciseReplies{f->exerciseReply(), f->exerciseReply(false), f->exerciseReply(),
                                          f->exerciseReply()};
        // Manifest replies serve the translation first and then the lesson.
        const QStringList manifestReplies{f->manifestReply(), f->manifestReply()};
        QVERIFY(script(exerciseReplies.join(QStringLiteral(" | ")), manifestReplies.join(QStringLiteral(" | "))));
        // Answers the offer with index 0, "OK".
        f->tree().answerBoxes({0});
        mWindow->updateUploadCount();
        QTRY_COMPARE(uploadButton()->text(), QStringLiteral("Upload (4)"));
        QVERIFY(uploadButton()->isEnabled());

        bool dialogShown = false;
        QTimer watch;
        // Runs on every event loop pass during the click and records whether any upload form was
        // visible even briefly.
        connect(&watch, &QTimer::timeout, this, [&] {
            for (UploadForm* form : mWindow->findChildren<UploadForm*>())
                dialogShown = dialogShown || form->isVisible();
        });
        watch.start(0);
        // The click runs the whole upload before it returns, because the offer box is answered by
        // the tree.
        uploadButton()->click();
        watch.stop();

        QVERIFY(!dialogShown);
        QCOMPARE(newBoxes(), (QStringList{offer(), info(kComplete)}));
        // Each lesson member goes before its lesson, the translated exercise follows its source,
        // and the translation follows both.
        QCOMPARE(f->uploadCalls(), (QStringList{"uploadExercise:" + first, "uploadExercise:" + translated,
                                                "uploadTranslation:" + translation, "uploadExercise:" + second,
                                                "uploadLesson:" + lesson, "uploadExercise:" + third}));
        const auto sent = f->tree().netCalls(QStringLiteral("uploadExercise"));
        // Argument 1 of an exercise call is the sound file, which the first exercise has and the
        // translated one does not.
        QCOMPARE(sent.at(0).arg(1), QStringLiteral("okfirst.ogg"));
        QCOMPARE(sent.at(1).arg(1), QString());

        // Pieces were read before the upload, so these checks use the same rows after they got
        // their ids.
        expectAssigned(firstPieces, exerciseReplies.at(0));
        expectAssigned(translatedPieces, exerciseReplies.at(1));
        expectAssigned(f->piecesOf(second), exerciseReplies.at(2));
        expectAssigned(f->piecesOf(third), exerciseReplies.at(3));
        QCOMPARE(UploadFixture::persistentId(translation), value(manifestReplies.at(0), QStringLiteral("PId")));
        QCOMPARE(UploadFixture::persistentId(lesson), value(manifestReplies.at(1), QStringLiteral("PId")));

        QCOMPARE(f->uploadableIds(), QStringList());
        QTRY_COMPARE(uploadButton()->text(), QStringLiteral("Upload (0)"));
        QVERIFY(!uploadButton()->isEnabled());
        QVERIFY(mWindow->findChildren<UploadForm*>().isEmpty());
    }

    void reviewThenCancelSendsNothing()
    {
        f->addExercise(QStringLiteral("reviewone"));
        f->addExercise(QStringLiteral("reviewtwo"));
        // Two replies are scripted, so a mistaken send would be recorded rather than fail.
        QVERIFY(script(f->exerciseReplies(2)));
        // Answers the offer with index 1, "Review".
        f->tree().answerBoxes({1});
        mWindow->updateUploadCount();
        QTRY_VERIFY(uploadButton()->isEnabled());
        int rows = -1;
        bool shown = false;
        // Runs inside the dialog's modal loop, which starts within the click below; it records
        // what it sees and then cancels.
        QTimer::singleShot(0, this, [&] {
            auto* form = qobject_cast<UploadForm*>(QApplication::activeModalWidget());
            if (!form)
                return;
            shown = form->isVisible();
            rows = form->tbl->rowCount();
            form->btnCancel->click();
        });
        uploadButton()->click();
        // Proves that the callback found the modal form and ran before the click returned.
        QVERIFY(shown);
        QCOMPARE(rows, 2);
        QCOMPARE(newBoxes(), QStringList{offer()});
        QCOMPARE(f->uploadCalls(), QStringList());
        QTRY_COMPARE(uploadButton()->text(), QStringLiteral("Upload (2)"));
        QVERIFY(uploadButton()->isEnabled());
        QVERIFY(mWindow->findChildren<UploadForm*>().isEmpty());
    }

    // A real offer box: Escape does nothing, no upload and no dialog.
    void offerEscaped()
    {
        // A real box is shown here, not one answered by the tree.
        f->addExercise(QStringLiteral("escaped"));
        QVERIFY(script(f->exerciseReplies(1)));
        mWindow->updateUploadCount();
        QTRY_VERIFY(uploadButton()->isEnabled());
        {
            // While it lives, boxes are shown for real and get Escape; texts records what they
            // said.
            RealBoxes boxes(Qt::Key_Escape);
            uploadButton()->click();
            QCOMPARE(boxes.texts, QStringList{"Upload recently created content?\n"});
            QCOMPARE(boxes.stuck, 0);
        }
        QCOMPARE(f->uploadCalls(), QStringList());
        QVERIFY(mWindow->findChildren<UploadForm*>().isEmpty());
        QTRY_COMPARE(uploadButton()->text(), QStringLiteral("Upload (1)"));
    }

    // Checks the title, the size and every column of a one-row table.
    void dialogLayout()
    {
        f->addExercise(QStringLiteral("layout"));
        auto form = openForm();
        QCOMPARE(form->windowTitle(), QStringLiteral("Upload to server"));
        // 800 by 580 where the screen has room for that with a frame;
        // otherwise within the screen.
        const QRect room = form->screen()->availableGeometry();
        // Screens with at least 900 by 700 free leave room for the frame around 800 by 580;
        // smaller ones must only hold the dialog.
        if (room.width() >= 900 && room.height() >= 700)
            QCOMPARE(form->size(), QSize(800, 580));
        else
            QVERIFY(form->width() <= room.width() && form->height() <= room.height());
        // Columns are Id (hidden), the check box without a title, Type, Title and Language.
        QCOMPARE(form->tbl->columnCount(), 5);
        QVERIFY(form->tbl->isColumnHidden(0));
        QVERIFY(!form->treeFolders->isVisible() && !form->listFolders->isVisible());
        const QStringList headers{QStringLiteral("Id"), QString(), QStringLiteral("Type"), QStringLiteral("Title"),
                                  QStringLiteral("Language")};
        for (int column = 0; column < headers.size(); ++column)
            QCOMPARE(form->tbl->horizontalHeaderItem(column)->text(), headers.at(column));
        QCOMPARE(form->tbl->rowCount(), 1);
        QTableWidgetItem* check = form->tbl->item(0, 1);
        QCOMPARE(check->checkState(), Qt::Checked);
        // Exactly these flags: the box can be checked, but the row can be neither selected nor
        // edited.
        QCOMPARE(check->flags(), Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        QCOMPARE(form->tbl->item(0, 3)->text(), QStringLiteral("layout"));
        QCOMPARE(form->tbl->item(0, 4)->text(), f->language());
        QCOMPARE(form->tbl->selectionMode(), QAbstractItemView::NoSelection);
        QVERIFY(form->tbl->isSortingEnabled());
        // Every row starts checked and the select-all box matches.
        QVERIFY(form->chkSelection->isChecked());
    }

    void tableGivesWayOnTheScreen_data()
    {
        QTest::addColumn<int>("points");
        // Row names are built from the point size, such as "10 pt".
        for (int points : {10, 12})
            QTest::addRow("%d pt", points) << points;
    }

    // The dialog and its frame fit the screen; where the table's usual height
    // does not, the table gives way and scrolls its rows, not the form: the
    // heading and the column titles stay in sight.
    void tableGivesWayOnTheScreen()
    {
        QFETCH(int, points);
        // Forty rows are more than the table can show at its usual height.
        for (int i = 0; i < 40; ++i)
            f->addExercise(QStringLiteral("row %1").arg(i));
        // A host of its own at the row's point size, so the shared host keeps its font.
        TestHost host(points);
        auto form = std::make_unique<UploadForm>(&host);
        form->setupTable();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const QRect room = form->screen()->availableGeometry();
        // Adds the window frame around the dialog before comparing with the free screen area.
        const QSize framed = form->size().grownBy(DialogFit::frameNear(form.get()));
        QVERIFY2(framed.width() <= room.width() && framed.height() <= room.height(),
                 qPrintable(QStringLiteral("%1x%2 with its frame").arg(framed.width()).arg(framed.height())));
        // No scroll area in the form may scroll; the form gives way by shrinking the table
        // instead.
        for (QScrollArea* scroll : form->findChildren<QScrollArea*>())
            QVERIFY2(scroll->verticalScrollBar()->maximum() == 0,
                     qPrintable(QStringLiteral("the form scrolls by %1 px, the table is %2 px high")
                                    .arg(scroll->verticalScrollBar()->maximum())
                                    .arg(form->tbl->height())));
        // The table itself must scroll its rows.
        QVERIFY(form->tbl->verticalScrollBar()->maximum() > 0);
        const QRect inside = form->rect();
        // The heading and the column titles must lie fully inside the form.
        for (QWidget* shown : std::initializer_list<QWidget*>{form->lblDescription, form->tbl->horizontalHeader()})
            QVERIFY(inside.contains(QRect(shown->mapTo(form.get(), QPoint()), shown->size())));
    }

    void reviewSendsExactlyTheCheckedRows_data()
    {
        // With Bravo unchecked in ascending order the rows run Alpha, Bravo, charlie, delta, so
        // Alpha, charlie and delta are sent. Descending runs delta, charlie, Bravo, Alpha, and
        // without Alpha that sends delta, charlie, Bravo.
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::addColumn<QString>("unchecked");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("title ascending") << Qt::AscendingOrder << "Bravo" << QStringList{"Alpha", "charlie", "delta"};
        QTest::newRow("title descending") << Qt::DescendingOrder << "Alpha" << QStringList{"delta", "charlie", "Bravo"};
    }
    void reviewSendsExactlyTheCheckedRows()
    {
        QFETCH(Qt::SortOrder, order);
        QFETCH(QString, unchecked);
        QFETCH(QStringList, sent);
        QHash<QString, QString> ids;
        // Added in an order that matches neither sort, so the send order can only come from the
        // rows as shown.
        for (const char* title : {"delta", "Bravo", "Alpha", "charlie"})
            ids.insert(QLatin1String(title), f->addExercise(QLatin1String(title)));
        // Three replies for the three rows left checked.
        QVERIFY(script(f->exerciseReplies(3)));

        auto form = openForm();
        QVERIFY(sortByClicks(*form, 3, order));
        const int row = rowOfTitle(*form, unchecked);
        QVERIFY(row >= 0);
        form->tbl->item(row, 1)->setCheckState(Qt::Unchecked);
        QTest::mouseClick(form->btnUpload, Qt::LeftButton);

        QStringList expected;
        for (const QString& title : sent)
            expected << QStringLiteral("uploadExercise:") + ids.value(title);
        QCOMPARE(f->uploadCalls(), expected);
        QCOMPARE(newBoxes(), QStringList{info(kComplete)});
        // A complete upload accepts the dialog.
        QCOMPARE(form->result(), int(QDialog::Accepted));
        QCOMPARE(f->uploadableIds(), QStringList{ids.value(unchecked)});
        // The unchecked item was never given an id.
        QCOMPARE(UploadFixture::persistentId(ids.value(unchecked)), QStringLiteral("0"));
    }

    void checkColumnSortsCheckedFirst()
    {
        for (const char* title : {"one", "two", "three"})
            f->addExercise(QLatin1String(title));
        auto form = openForm();
        // Only "one" is unchecked before sorting by the check column.
        form->tbl->item(rowOfTitle(*form, QStringLiteral("one")), 1)->setCheckState(Qt::Unchecked);
        QVERIFY(sortByClicks(*form, 1, Qt::AscendingOrder));
        // Ascending puts checked rows first, so "one" is last of three.
        QCOMPARE(form->tbl->item(2, 3)->text(), QStringLiteral("one"));
        QVERIFY(sortByClicks(*form, 1, Qt::DescendingOrder));
        // Descending puts it first.
        QCOMPARE(form->tbl->item(0, 3)->text(), QStringLiteral("one"));
    }

    void selectAllTogglesEveryRow()
    {
        for (const char* title : {"x1", "x2", "x3"})
            f->addExercise(QLatin1String(title));
        QVERIFY(script(f->exerciseReplies(3)));
        auto form = openForm();
        auto states = [&] {
            QList<Qt::CheckState> result;
            for (int row = 0; row < form->tbl->rowCount(); ++row)
                result << form->tbl->item(row, 1)->checkState();
            return result;
        };
        // A mixed state first, to show that clearing select-all unchecks every row, not only the
        // checked ones.
        form->tbl->item(1, 1)->setCheckState(Qt::Unchecked);
        form->chkSelection->setChecked(false);
        QCOMPARE(states(), QList<Qt::CheckState>(3, Qt::Unchecked));

        // With nothing checked the upload stops with a box, sends nothing, and leaves the dialog
        // open.
        QTest::mouseClick(form->btnUpload, Qt::LeftButton);
        QCOMPARE(newBoxes(), QStringList{info(QStringLiteral("Please select something to upload."))});
        QCOMPARE(f->uploadCalls(), QStringList());
        QVERIFY(form->isVisible());

        form->chkSelection->setChecked(true);
        QCOMPARE(states(), QList<Qt::CheckState>(3, Qt::Checked));
    }

    void uploadWithEmptyTable()
    {
        auto form = openForm();
        QCOMPARE(form->tbl->rowCount(), 0);
        // Called directly, because an empty table gives nothing to click in.
        form->upload();
        QCOMPARE(newBoxes(), QStringList{info(QStringLiteral("Please select something to upload."))});
        QVERIFY(form->isVisible());
    }

    void neverUploadSelected_data()
    {
        QTest::addColumn<bool>("anyChecked");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("flagged");
        QTest::newRow("confirmed") << true << 0 << true;
        QTest::newRow("declined") << true << 1 << false;
        QTest::newRow("nothing checked") << false << 0 << false;
    }
    void neverUploadSelected()
    {
        QFETCH(bool, anyChecked);
        QFETCH(int, answer);
        QFETCH(bool, flagged);
        const QStringList ids{f->addExercise(QStringLiteral("keep")), f->addExercise(QStringLiteral("drop1")),
                              f->addExercise(QStringLiteral("drop2"))};
        auto form = openForm();
        // Unchecking "keep" leaves drop1 and drop2 checked.
        if (anyChecked)
            form->tbl->item(rowOfTitle(*form, QStringLiteral("keep")), 1)->setCheckState(Qt::Unchecked);
        else
            form->chkSelection->setChecked(false);
        f->tree().answerBoxes({answer});
        QTest::mouseClick(form->btnRemove, Qt::LeftButton);

        const QString question = WizardTestTree::box(MessageBoxHelper::Question,
                                                     QStringLiteral(
                                                         "Are you sure you want to never upload the selected content?"),
                                                     {QStringLiteral("Yes, I'm sure"), QStringLiteral("No, cancel")});
        QCOMPARE(newBoxes(), anyChecked
                                 ? QStringList{question}
                                 : QStringList{info(QStringLiteral("You haven't selected anything to remove."))});
        // The unchecked item is never flagged in any row.
        QCOMPARE(UploadFixture::doNotUpload(ids.at(0)), QStringLiteral("0"));
        QCOMPARE(UploadFixture::doNotUpload(ids.at(1)), flagged ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(UploadFixture::doNotUpload(ids.at(2)), flagged ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(f->uploadableIds(), flagged ? QStringList{ids.at(0)} : ids);
        // The dialog closes only after items were flagged.
        QCOMPARE(form->isVisible(), !flagged);
        QCOMPARE(f->uploadCalls(), QStringList());
    }

    // Content: an exercise with a translation, then two plain exercises; the
    // network is asked for them in that order. "ok" stands for a good reply.
    void errorReplies_data()
    {
        // An "Error=" reply or a blank PId counts as one error; local names the items that must
        // stay unsent. When the first exercise fails, its translated exercise and translation are
        // never asked, so fewer replies are needed.
        QTest::addColumn<QStringList>("exerciseReplies");
        QTest::addColumn<QStringList>("manifestReplies");
        QTest::addColumn<int>("errors");
        QTest::addColumn<QStringList>("local");
        QTest::newRow("two exercises refused") << QStringList{"Error=refused", "ok", "Error=busy"} << QStringList{} << 2
                                               << QStringList{"first", "translated", "translation", "third"};
        QTest::newRow("blank exercise id") << QStringList{"PId=", "ok", "ok"} << QStringList{} << 1
                                           << QStringList{"first", "translated", "translation"};
        // The translation's blank id takes back the first and translated exercises even though
        // their replies were good.
        QTest::newRow("blank translation id") << QStringList{"ok", "ok", "ok", "ok"} << QStringList{"PId="} << 1
                                              << QStringList{"first", "translated", "translation"};
        QTest::newRow("translation refused") << QStringList{"ok", "ok", "ok", "ok"} << QStringList{"Error=no"} << 1
                                             << QStringList{"first", "translated", "translation"};
        QTest::newRow("translated exercise refused") << QStringList{"ok", "Error=no", "ok", "ok"} << QStringList{} << 1
                                                     << QStringList{"first", "translated", "translation"};
    }
    void errorReplies()
    {
        QFETCH(QStringList, exerciseReplies);
        QFETCH(QStringList, manifestReplies);
        QFETCH(int, errors);
        QFETCH(QStringList, local);
        QHash<QString, QString> ids;
        ids.insert(QStringLiteral("first"), f->addExercise(QStringLiteral("errfirst"), QStringLiteral("errfirst-en")));
        ids.insert(QStringLiteral("second"), f->addExercise(QStringLiteral("errsecond")));
        ids.insert(QStringLiteral("third"), f->addExercise(QStringLiteral("errthird")));
        ids.insert(QStringLiteral("translation"), UploadFixture::translationOf(ids.value(QStringLiteral("first"))));
        ids.insert(QStringLiteral("translated"),
                   UploadFixture::translatedExerciseOf(ids.value(QStringLiteral("first"))));
        QHash<QString, QStringList> pieces;
        // The translation is a single row of its own, while every exercise is checked through its
        // list of pieces.
        for (auto it = ids.cbegin(); it != ids.cend(); ++it)
            pieces.insert(it.key(),
                          it.key() == QLatin1String("translation") ? QStringList{it.value()} : f->piecesOf(it.value()));
        // Each "ok" becomes a fresh good reply from the fixture.
        for (QString& reply : exerciseReplies)
            reply = reply == QLatin1String("ok") ? f->exerciseReply() : reply;
        QVERIFY(script(exerciseReplies.join(QStringLiteral(" | ")), manifestReplies.join(QStringLiteral(" | "))));

        auto form = openForm();
        form->upload();

        QCOMPARE(newBoxes(), QStringList{errorsMessage(errors)});
        // Local items must keep "0" ids and stamps in every piece, and sent ones must have a
        // non-zero id on their first piece.
        for (auto it = pieces.cbegin(); it != pieces.cend(); ++it) {
            if (local.contains(it.key()))
                expectLocal(it.value());
            else
                QVERIFY2(UploadFixture::persistentId(it.value().first()) != QLatin1String("0"), qPrintable(it.key()));
        }
        QCOMPARE(f->uploadableIds().contains(ids.value(QStringLiteral("first"))), local.contains("first"));
        QCOMPARE(f->uploadableIds().contains(ids.value(QStringLiteral("third"))), local.contains("third"));
        // The second exercise gets a good reply in every row, so it always leaves the list.
        QVERIFY(!f->uploadableIds().contains(ids.value(QStringLiteral("second"))));
    }

    void lessonRefusedKeepsItsMembersUploaded()
    {
        const QString member = f->addExercise(QStringLiteral("refusedmember"));
        const QString lesson = f->addLesson(QStringLiteral("Refused"), {member});
        // One good exercise reply, then a refusal for the lesson's manifest.
        QVERIFY(script(f->exerciseReplies(1), QStringLiteral("Error=no lessons today")));
        auto form = openForm();
        form->upload();
        QCOMPARE(newBoxes(), QStringList{errorsMessage(1)});
        QCOMPARE(f->uploadCalls(), (QStringList{"uploadExercise:" + member, "uploadLesson:" + lesson}));
        // The member stays uploaded although its lesson was refused.
        QVERIFY(UploadFixture::persistentId(member) != QLatin1String("0"));
        QCOMPARE(UploadFixture::persistentId(lesson), QStringLiteral("0"));
        QCOMPARE(f->uploadableIds(), QStringList{lesson});
    }

    // Content: an exercise with a translation, then a plain one. The network
    // times out, or no longer knows the sign-in (the peer restarted, say),
    // when a piece is sent: the upload stops there, takes back the exercise's
    // pieces sent before, and says why; a time-out moves to offline mode.
    void stopRollsBack_data()
    {
        // calls is the number of calls recorded before the stop: 1 when the first exercise stops,
        // 2 for the translated exercise and 3 for the translation.
        QTest::addColumn<QStringList>("exerciseReplies");
        QTest::addColumn<QString>("manifestReplies");
        QTest::addColumn<int>("calls");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("offlineMoves");
        const struct
        {
            const char* name;
            QString reply;
            QString box;
            int offlineMoves;
        } stops[] = {{"time-out", QStringLiteral("timedOut=yes"), kNetworkError, 1},
                     {"sign-in ended", kSessionEnded, kSignInAgain, 0}};
        // Every stop kind is tried at each of the three points.
        for (const auto& stop : stops) {
            QTest::addRow("%s, exercise", stop.name)
                << QStringList{stop.reply} << "" << 1 << stop.box << stop.offlineMoves;
            QTest::addRow("%s, translated exercise", stop.name)
                << QStringList{"ok", stop.reply} << "" << 2 << stop.box << stop.offlineMoves;
            QTest::addRow("%s, translation", stop.name)
                << QStringList{"ok", "ok"} << stop.reply << 3 << stop.box << stop.offlineMoves;
        }
    }
    void stopRollsBack()
    {
        QFETCH(QStringList, exerciseReplies);
        QFETCH(QString, manifestReplies);
        QFETCH(int, calls);
        QFETCH(QString, box);
        QFETCH(int, offlineMoves);
        const QString first = f->addExercise(QStringLiteral("stopfirst"), QStringLiteral("stopfirst-en"));
        const QString second = f->addExercise(QStringLiteral("stopsecond"));
        const QString translation = UploadFixture::translationOf(first);
        const QString translated = UploadFixture::translatedExerciseOf(first);
        const QStringList firstPieces = f->piecesOf(first);
        const QStringList translatedPieces = f->piecesOf(translated);
        for (QString& reply : exerciseReplies)
            reply = reply == QLatin1String("ok") ? f->exerciseReply() : reply;
        // Good replies follow, for an upload that would go on.
        QVERIFY(script(exerciseReplies.join(QStringLiteral(" | ")) + QStringLiteral(" | ") + f->exerciseReplies(2),
                       manifestReplies));

        auto form = openForm();
        form->upload();

        const QStringList all{"uploadExercise:" + first, "uploadExercise:" + translated,
                              "uploadTranslation:" + translation};
        // The upload sends nothing after the call that stopped it.
        QCOMPARE(f->uploadCalls(), all.mid(0, calls));
        QCOMPARE(newBoxes(), QStringList{info(box)});
        QCOMPARE(mHost->offlineMoves, offlineMoves);
        // Pieces already sent for the first exercise are taken back too.
        expectLocal(firstPieces);
        expectLocal(translatedPieces);
        expectLocal({translation});
        // Both items stay on the list, including the second one that was never tried.
        QCOMPARE(f->uploadableIds(), (QStringList{first, second}));
    }

    void abortStopsAfterTheCurrentRow()
    {
        const QStringList ids{f->addExercise(QStringLiteral("abort1")), f->addExercise(QStringLiteral("abort2")),
                              f->addExercise(QStringLiteral("abort3"))};
        QVERIFY(script(f->exerciseReplies(3)));
        auto form = openForm();
        // Presses abort once the first exercise call has been recorded.
        Aborter aborter(form.get(), QStringLiteral("Uploading..."), 1, f.get());
        form->upload();
        QVERIFY(aborter.pressed());
        // The row being sent when abort was pressed finishes, and nothing after it is sent.
        QCOMPARE(f->uploadCalls(), QStringList{"uploadExercise:" + ids.at(0)});
        QCOMPARE(newBoxes(), QStringList{info(QStringLiteral(
                                 "Upload cancelled.  Content not yet uploaded remains on your upload list."))});
        // The unsent rows remain in their order.
        QCOMPARE(f->uploadableIds(), ids.mid(1));
    }

    void abortingALessonGoesOn()
    {
        const QString a = f->addExercise(QStringLiteral("lessonA"));
        const QString b = f->addExercise(QStringLiteral("lessonB"));
        const QString lesson = f->addLesson(QStringLiteral("Aborted"), {a, b});
        const QString free = f->addExercise(QStringLiteral("lessonFree"));
        // Three exercise replies for a, b and free, and one manifest reply for the lesson, which
        // is never used.
        QVERIFY(script(f->exerciseReplies(3), f->manifestReplies(1)));
        auto form = openForm();
        // Matches only the lesson's progress dialog, so the exercise uploads are not cancelled.
        Aborter aborter(form.get(), QStringLiteral("Uploading Lesson 'Aborted'..."), 1, f.get());
        form->upload();
        QVERIFY(aborter.pressed());
        QCOMPARE(f->uploadCalls(),
                 (QStringList{"uploadExercise:" + a, "uploadExercise:" + b, "uploadExercise:" + free}));
        QCOMPARE(newBoxes(),
                 QStringList{info(QStringLiteral(
                     "Upload complete.  Lessons cancelled and not yet uploaded remain on your upload list."))});
        QCOMPARE(f->uploadableIds(), QStringList{lesson});
    }

    void exerciseThatNoLongerLoadsCountsAnError()
    {
        const QString gone = f->addExercise(QStringLiteral("gone"));
        const QString kept = f->addExercise(QStringLiteral("kept"));
        const QString lesson = f->addLesson(QStringLiteral("Broken"), {gone, kept});
        const QString free = f->addExercise(QStringLiteral("afterbroken"));
        // The exercise's text row goes: the lesson still names it, but it no longer loads.
        QVERIFY(UploadFixture::exec(QStringLiteral("DELETE FROM tm WHERE mlmid = ") + gone));
        // The unique_ptr takes ownership of whatever getExercise returns, so a returned exercise
        // is freed while the check shows that none loaded.
        QVERIFY(!std::unique_ptr<ZoExercise>(f->store()->getExercise(QStringLiteral("Exercise"), gone)));
        QVERIFY(script(f->exerciseReplies(2), f->manifestReplies(1)));
        auto form = openForm();
        form->upload();
        QCOMPARE(newBoxes(), QStringList{errorsMessage(1)});
        // The missing exercise is skipped with one error and no call; its lesson is not sent and
        // stays on the list.
        QCOMPARE(f->uploadCalls(), (QStringList{"uploadExercise:" + kept, "uploadExercise:" + free}));
        QCOMPARE(f->uploadableIds(), QStringList{lesson});
    }

    void itemGoneBeforeUploadCountsAnError()
    {
        const QString gone = f->addExercise(QStringLiteral("vanished"));
        const QString kept = f->addExercise(QStringLiteral("stayed"));
        QVERIFY(script(f->exerciseReplies(1)));
        auto form = openForm();
        // Removed after the table was filled, so the form still lists it.
        QVERIFY(f->store()->remove(QStringLiteral("Exercise"), {gone}));
        form->upload();
        QCOMPARE(newBoxes(), QStringList{errorsMessage(1)});
        // Only the item still in the store is sent.
        QCOMPARE(f->uploadCalls(), QStringList{"uploadExercise:" + kept});
    }

    void knownSoundIsNotSentAgain_data()
    {
        // Rows: a sound not yet on the network, and a sound that already has a persistent id.
        QTest::addColumn<bool>("known");
        QTest::newRow("new sound") << false;
        QTest::newRow("sound already on the network") << true;
    }
    void knownSoundIsNotSentAgain()
    {
        QFETCH(bool, known);
        const QString id = f->addExercise(QStringLiteral("sound"));
        const QStringList pieces = f->piecesOf(id);
        // Exercise, term and sound pieces; the sound is at index 2.
        QCOMPARE(pieces.size(), 3);
        const QString mediaId = QStringLiteral("known-media-") + f->userName();
        if (known)
            QCOMPARE(ZoDbHelper().assignPersistentId(pieces.at(2), mediaId, true), 1);
        // For a known sound the reply carries no media id.
        QVERIFY(
            script(known ? QStringLiteral("PId=ks-%1;PersistentTermId=kt-%1").arg(f->userName()) : f->exerciseReply()));
        auto form = openForm();
        form->upload();
        const auto sent = f->tree().netCalls(QStringLiteral("uploadExercise"));
        QCOMPARE(sent.size(), 1);
        // A known sound is not sent: the call's file argument is empty.
        QCOMPARE(sent.first().arg(1), known ? QString() : QStringLiteral("sound.ogg"));
        QCOMPARE(newBoxes(), QStringList{info(kComplete)});
        if (known)
            QCOMPARE(UploadFixture::persistentId(pieces.at(2)), mediaId);
    }

    // Rows for language and font size come from ScreenTexts.
    void textsOnScreen_data() { ScreenTexts::addLanguageAndFontRows(); }

    // The heading, the Type column and every other text of the dialog show
    // in full at the smallest and largest font; in German none stays English.
    void textsOnScreen()
    {
        // A lesson over one exercise gives two rows, so both Type texts show.
        QFETCH(bool, german);
        QFETCH(int, pointSize);
        const QString member = f->addExercise(QStringLiteral("chat"));
        f->addLesson(QStringLiteral("animaux"), {member});
        // Sets the point size for as long as size lives.
        ScreenTexts::PointSize size(pointSize);
        auto english = openForm();
        QCOMPARE(english->tbl->rowCount(), 2);
        const QList<ScreenTexts::Shown> englishTexts = ScreenTexts::shown(english.get(), true);
        std::unique_ptr<ScreenTexts::German> de;
        std::unique_ptr<UploadForm> form;
        if (german) {
            // The English form is closed before switching to German.
            english.reset();
            de = std::make_unique<ScreenTexts::German>([this] { f->store()->releaseResources(); });
            form = openForm();
            // Compares the German texts with the English ones, allowing the shared words and the
            // two content titles, which stay as typed.
            const QStringList untranslated =
                ScreenTexts::untranslated(englishTexts, ScreenTexts::shown(form.get(), true), ScreenTexts::sameWords(),
                                          {QStringLiteral("chat"), QStringLiteral("animaux")});
            QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QStringLiteral("; "))));
        } else {
            // In English the same form is checked for cut texts.
            form = std::move(english);
        }
        // Waits, since texts may be laid out only after the form has shown.
        QTRY_VERIFY2(ScreenTexts::cut(form.get()).isEmpty(), qPrintable(ScreenTexts::cut(form.get()).join("; ")));
    }
};

// Creates the application and runs every private slot as a test function.
QTEST_MAIN(TestUpload)
#include "tst_upload.moc"
