/*
 * Tests one ZoDownload bar at a time against a real store database, created once in initTestCase,
 * and a network whose replies each test scripts through tree().scriptNet. DownloadBars supplies
 * the bar, runs it to its end and reads the store, face sums up which button the bar shows, and
 * QSignalSpy counts the signals the queue relies on. The cases cover completion with progress,
 * content already stored, network failures under time limits, refusals by the client, cancelling
 * while running or queued, jobs without a persistent id, an unreadable translation document, the
 * German translation, and a bar deleted while its transfer runs. Each case uses its own persistent
 * id, so the stored rows of one case never change the checks of another.
 */
#include "DialogFixture.h"
#include "DownloadBars.h"
#include "IDbManager.h"
#include "PluginLocator.h"
#include "TestDatabase.h"
#include "ZoDbHelper.h"
#include "ZoDownload.h"

#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <memory>

using Hash = QHash<QString, QString>;

using DownloadBars::store;
using DownloadBars::storedIdOf;

namespace {

// A found exercise as the network manager gives it: level as an id, no local id.
ZoExercise foundExercise(const QString& pid, const QString& term)
{
    // The persistent id also yields the derived values pid + "-t" and pid + "-m", so each case
    // gets distinct ones, and the term yields a file name by adding ".ogg"; the local id is "0"
    // because nothing is stored yet.
    return ZoExercise(QStringLiteral("0"), pid, term, QStringLiteral("French"), QString(), QStringLiteral("Content"),
                      term + QStringLiteral(".ogg"), QStringLiteral("France"), QStringLiteral("3"), QString(),
                      QStringLiteral("Lyon"), QStringLiteral("bob"), QStringLiteral("0"), pid + QStringLiteral("-t"),
                      QStringLiteral("0"), pid + QStringLiteral("-m"), QString(), QStringLiteral("bob"),
                      QStringLiteral("12"), QStringLiteral("12"));
}

} // namespace

// One download bar against the real store and a scripted network.
class TestDownload : public QObject
{
    Q_OBJECT

    DialogFixture<> mFixture;
    // The fixture's tree holds the scripted network, its call log and the database file.
    WizardTestTree& tree() { return mFixture.tree(); }

    // Each bar is built by DownloadBars::bar with the fixture's host, and the unique_ptr deletes
    // it when the test ends.
    std::unique_ptr<ZoDownload> bar(const ZoExercise& exercise) { return DownloadBars::bar(exercise, mFixture.host()); }

    // Runs the job to its end.
    static void run(ZoDownload& download) { QVERIFY(DownloadBars::run(download)); }

    // The face is "complete" while the completion button shows, else the error button's text with
    // " (off)" when it is disabled, else "running"; a bar cancelled while queued gives "Cancelled
    // (off)".
    static QString face(const ZoDownload& download)
    {
        if (download.btnDownloadComplete->isVisible())
            return QStringLiteral("complete");
        if (download.btnError->isVisible())
            return download.btnError->text() + (download.btnError->isEnabled() ? QString() : QStringLiteral(" (off)"));
        return QStringLiteral("running");
    }

private slots:
    void initTestCase()
    {
        // The database file must exist before store() opens it, so the order of these three steps
        // matters.
        QVERIFY(mFixture.setUp());
        QVERIFY(TestDatabase::createFile(tree().tree().filePath(QStringLiteral("vireda.db"))));
        QVERIFY(store());
    }

    // Each case starts from a reset fixture, so scripts and recorded calls of an earlier case are
    // not counted.
    void init() { QVERIFY(mFixture.reset()); }
    void cleanupTestCase() { mFixture.tearDown(); }

    void titleIsPlainText()
    {
        // The markup in the term must come back as literal text, and a fresh bar shows neither the
        // error nor the completion button.
        auto download = bar(foundExercise(QStringLiteral("pm-title"), QStringLiteral("<b>chat</b>")));
        QCOMPARE(download->lblContentTitle->textFormat(), Qt::PlainText);
        QCOMPARE(download->lblContentTitle->text(), QStringLiteral("<b>chat</b>"));
        QVERIFY(!download->btnError->isVisible());
        QVERIFY(!download->btnDownloadComplete->isVisible());
        QCOMPARE(download->btnDownloadComplete->toolTip(), QStringLiteral("Go Practice!"));
    }

    // The progress follows the status; the stored copy is what the job hands on.
    void exerciseArrives()
    {
        // Successive status polls return 20, 60 and 100, and the progress bar must record exactly
        // those values in order.
        QVERIFY(tree().scriptNet({{"getDownloadStatus", "20 | 60 | 100"}}));
        auto download = bar(foundExercise(QStringLiteral("pm-arrive"), QStringLiteral("chien")));
        QSignalSpy complete(download.get(), &ZoDownload::downloadComplete);
        QList<int> progress;
        connect(download->pbStatus, &QProgressBar::valueChanged, this, [&](int v) { progress << v; });
        run(*download);
        QCOMPARE(complete.size(), 1);
        QCOMPARE(face(*download), QStringLiteral("complete"));
        QCOMPARE(progress, QList<int>({20, 60, 100}));
        // A positive stored id shows the exercise reached the database, and the bar's exercise
        // must carry that id as a string.
        const int id = storedIdOf(QStringLiteral("pm-arrive"));
        QVERIFY(id > 0);
        QCOMPARE(download->exercise().id(), QString::number(id));
        QCOMPARE(download->exercise().term(), QStringLiteral("chien"));
        QCOMPARE(tree().netCalls(QStringLiteral("downloadExercise")).size(), 1);
    }

    void alreadyStoredIsNotDownloaded()
    {
        // The fluency level is cleared before storing; the same persistent id is then stored in
        // advance so the bar finds it.
        ZoExercise stored = foundExercise(QStringLiteral("pm-stored"), QStringLiteral("maison"));
        stored.setFluencyLevel(QString());
        QCOMPARE(store()->insertExercise(QStringLiteral("Exercise"), &stored), 1);
        const int id = storedIdOf(QStringLiteral("pm-stored"));
        QVERIFY(id > 0);
        // An empty script makes any network use visible in the call log.
        QVERIFY(tree().scriptNet({}));
        auto download = bar(foundExercise(QStringLiteral("pm-stored"), QStringLiteral("maison")));
        QSignalSpy complete(download.get(), &ZoDownload::downloadComplete);
        run(*download);
        QCOMPARE(complete.size(), 1);
        QCOMPARE(face(*download), QStringLiteral("complete"));
        QCOMPARE(download->exercise().id(), QString::number(id));
        // No downloadExercise call and an unchanged id show the stored row was reused, not fetched
        // or duplicated.
        QVERIFY(tree().netCalls(QStringLiteral("downloadExercise")).isEmpty());
        QCOMPARE(storedIdOf(QStringLiteral("pm-stored")), id);
    }

    // Failures of the transfer: the program goes offline and the bar shows why.
    void transferFails_data()
    {
        // minimumMs is the least time the failure may take under the limits set below: 300 ms
        // without progress and 500 ms of stall.
        QTest::addColumn<QString>("statuses");
        QTest::addColumn<int>("minimumMs");
        // A status that stays 0 fails after the zero-status limit of 300 ms.
        QTest::newRow("no progress") << "0" << 300;
        // Progress that stops at 40 fails after the stall limit of 500 ms.
        QTest::newRow("stalled") << "10 | 40" << 500;
        // A negative status fails at once, so there is no minimum time.
        QTest::newRow("negative") << "30 | -1" << 0;
        // An empty status row is used to script downloadExercise returning -1, so no transfer
        // handle is obtained.
        QTest::newRow("no handle") << "" << 0;
    }

    void transferFails()
    {
        QFETCH(QString, statuses);
        QFETCH(int, minimumMs);
        Hash script{{"getDownloadStatus", statuses}};
        // This replaces the status script entirely, so only the failed start is scripted.
        if (statuses.isEmpty())
            script = {{"downloadExercise", "-1"}};
        QVERIFY(tree().scriptNet(script));
        // The data tag makes the persistent id unique per row, so storedIdOf checks each row on
        // its own.
        const QString pid = QStringLiteral("pm-fail-") + QTest::currentDataTag();
        auto download = bar(foundExercise(pid, QStringLiteral("cheval")));
        download->setTimeLimits(300, 500);
        QSignalSpy complete(download.get(), &ZoDownload::downloadComplete);
        QSignalSpy next(download.get(), &ZoDownload::signalMoveNextToHeadOfQueue);
        QSignalSpy offline(download.get(), &ZoDownload::signalMoveToOfflineMode);
        QElapsedTimer timer;
        timer.start();
        run(*download);
        QVERIFY(timer.elapsed() >= minimumMs);
        // The 5000 ms margin on top of the minimum catches a transfer that runs on instead of
        // failing.
        QVERIFY(timer.elapsed() < minimumMs + 5000);
        QCOMPARE(complete.size(), 0);
        QCOMPARE(next.size(), 1);
        QCOMPARE(offline.size(), 1);
        // The host counts its own offline moves; each network failure must move the program
        // offline once and send the signal once.
        QCOMPARE(mFixture.host()->offlineMoves, 1);
        QCOMPARE(face(*download), QStringLiteral("Error"));
        QCOMPARE(download->message(), QStringLiteral("Network Error."));
        QCOMPARE(storedIdOf(pid), 0);
    }

    // The client ends a transfer for a reason of its own: a sound it
    // refused (with the reason it gives), a reply it refused, a sound it
    // could not write here. The bar says so and the program stays online:
    // the network did not fail.
    void clientEndsTheTransfer_data()
    {
        // Each row scripts the status sequence, ending in a negative code, and the refusal text
        // the client gives through getDownloadRefusal.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("reason"); // as the client gives it
        QTest::addColumn<QString>("message");
        QTest::newRow("disk full") << "30 | -3"
                                   << "the disk is full"
                                   << "The disk is full: what arrived could not be written on this computer, and "
                                      "nothing of it was kept. Please free some space on the disk, then download "
                                      "again.";
        QTest::newRow("not written") << "-4"
                                     << "Content/.download-1.part: Permission denied"
                                     << "What arrived could not be written on this computer, and nothing of it was "
                                        "kept: Content/.download-1.part: Permission denied.";
        // Going by the expected messages, a refusal beginning with "sound: " is worded as a
        // refusal of the sound without that prefix, and any other refusal as a refusal of the
        // exercise.
        QTest::newRow("sound cut short") << "40 | -2"
                                         << "sound: it arrived cut short"
                                         << "The exercise's sound was refused: it arrived cut short.";
        QTest::newRow("sound the peer lacks") << "-2"
                                              << "sound: the peer does not have it"
                                              << "The exercise's sound was refused: the peer does not have it.";
        QTest::newRow("MS-ADPCM sound") << "-2"
                                        << "sound: its encoding (MS-ADPCM) does not play"
                                        << "The exercise's sound was refused: its encoding (MS-ADPCM) does not play.";
        QTest::newRow("reply too large") << "-2"
                                         << "the peer's reply is larger than 32 MB"
                                         << "The exercise was refused: the peer's reply is larger than 32 MB.";
        // An empty refusal falls back to the generic sound text with the size limit in megabytes.
        QTest::newRow("refused without a reason")
            << "-2"
            << ""
            << "The exercise's sound was refused: the peer does not have it, or it is not a WAV sound of at most "
               "32 MB.";
    }

    void clientEndsTheTransfer()
    {
        QFETCH(QString, status);
        QFETCH(QString, reason);
        QFETCH(QString, message);
        QVERIFY(tree().scriptNet({{"getDownloadStatus", status}, {"getDownloadRefusal", reason}}));
        const QString pid = QStringLiteral("pm-client-") + QTest::currentDataTag();
        auto download = bar(foundExercise(pid, QStringLiteral("renard")));
        QSignalSpy complete(download.get(), &ZoDownload::downloadComplete);
        QSignalSpy offline(download.get(), &ZoDownload::signalMoveToOfflineMode);
        run(*download);
        QCOMPARE(complete.size(), 0);
        QCOMPARE(face(*download), QStringLiteral("Error"));
        QCOMPARE(download->message(), message);
        // Refusals by the client are not network failures, so the program must stay online.
        QCOMPARE(offline.size(), 0);
        QCOMPARE(mFixture.host()->offlineMoves, 0);
        QCOMPARE(storedIdOf(pid), 0);
    }

    void cancelWhilePolling()
    {
        // downloadExercise returns handle 7, which the cancel must pass back to the network.
        QVERIFY(tree().scriptNet({{"getDownloadStatus", "5 | 10"}, {"downloadExercise", "7"}}));
        auto download = bar(foundExercise(QStringLiteral("pm-cancel"), QStringLiteral("vache")));
        QSignalSpy next(download.get(), &ZoDownload::signalMoveNextToHeadOfQueue);
        // The timer's context is the button, so the click is dropped if the button is gone before
        // 400 ms pass.
        QTimer::singleShot(400, download->btnCancel, [&] { QTest::mouseClick(download->btnCancel, Qt::LeftButton); });
        run(*download);
        // The off button and "You cancelled it." come from the transferFailed path with mCancelled
        // already set.
        QCOMPARE(face(*download), QStringLiteral("Cancelled (off)"));
        QCOMPARE(download->message(), QStringLiteral("You cancelled it."));
        QCOMPARE(next.size(), 1);
        const auto cancels = tree().netCalls(QStringLiteral("cancelDownload"));
        QCOMPARE(cancels.size(), 1);
        QCOMPARE(cancels.first().arg(0), QStringLiteral("7"));
        QCOMPARE(storedIdOf(QStringLiteral("pm-cancel")), 0);
    }

    void cancelWhileQueued()
    {
        auto download = bar(foundExercise(QStringLiteral("pm-queued"), QStringLiteral("poule")));
        // Cancelling before start takes the queued branch of cancelDownloadProcess: the state
        // becomes Idle and the clear signal is sent once.
        download->queue();
        QCOMPARE(face(*download), QStringLiteral("Queued"));
        QCOMPARE(download->message(), QStringLiteral("This Exercise will be downloaded soon."));
        QSignalSpy clear(download.get(), &ZoDownload::enableClearDownloadedButton);
        QTest::mouseClick(download->btnCancel, Qt::LeftButton);
        QCOMPARE(face(*download), QStringLiteral("Cancelled (off)"));
        QCOMPARE(download->state(), int(ZoDownload::Idle));
        QCOMPARE(clear.size(), 1);
        // Its turn comes: it only reports itself done, cancelled.
        QSignalSpy complete(download.get(), &ZoDownload::downloadComplete);
        // Its later start reports downloadComplete without any network call.
        run(*download);
        QCOMPARE(complete.size(), 1);
        QVERIFY(download->isCancelled());
        QVERIFY(tree().netCalls(QStringLiteral("downloadExercise")).isEmpty());
    }

    // A job without a persistent id asks the network nothing and stores nothing.
    void refusedWithoutPersistentId_data()
    {
        QTest::addColumn<bool>("lesson");
        QTest::newRow("exercise") << false;
        QTest::newRow("lesson") << true;
    }

    void refusedWithoutPersistentId()
    {
        QFETCH(bool, lesson);
        QVERIFY(tree().scriptNet({}));
        // The lesson count before and after must match, showing that no lesson row was added.
        const int lessonsBefore = int(store()->search(QStringLiteral("Lesson"), {{"Title", QString()}}).size());
        std::unique_ptr<ZoDownload> download;
        if (lesson) {
            // This lesson is built directly from a hash holding only a title and one member id, so
            // its host is set by hand.
            download = std::make_unique<ZoDownload>(ZoLesson(Hash{{"Title", "sans nom"}, {"EId1", "pm-lapin"}}));
            download->setMainWindow(mFixture.host());
        } else {
            download = bar(foundExercise(QString(), QStringLiteral("lapin")));
        }
        QSignalSpy complete(download.get(), &ZoDownload::downloadComplete);
        run(*download);
        QCOMPARE(complete.size(), 0);
        QVERIFY(!download->btnError->isHidden());
        QVERIFY(download->btnDownloadComplete->isHidden());
        QCOMPARE(download->btnError->text(), QStringLiteral("Error"));
        // A missing persistent id ends as a Parsing Error before any downloadExercise or
        // downloadManifest call.
        QCOMPARE(download->message(), QStringLiteral("Parsing Error."));
        QVERIFY(tree().netCalls(QStringLiteral("downloadExercise")).isEmpty());
        QVERIFY(tree().netCalls(QStringLiteral("downloadManifest")).isEmpty());
        QCOMPARE(int(store()->search(QStringLiteral("Lesson"), {{"Title", QString()}}).size()), lessonsBefore);
    }

    // A translation document the manager cannot read stores nothing.
    void unreadableTranslations()
    {
        // The translation document is scripted as unreadable, and the parse is scripted to fail on
        // it.
        QVERIFY(tree().scriptNet({{"getTranslationXml", "garbage"}, {"parseTranslationXml", "setContent failed"}}));
        auto download = bar(foundExercise(QStringLiteral("pm-garbage"), QStringLiteral("canard")));
        run(*download);
        QCOMPARE(face(*download), QStringLiteral("Error"));
        QCOMPARE(download->message(), QStringLiteral("Parsing Error."));
        QCOMPARE(storedIdOf(QStringLiteral("pm-garbage")), 0);
    }

    // The bar in German: every message of the bar is translated, and the
    // bar shows the German texts.
    void german()
    {
        // The .ts file is read as XML to check that every ZoDownload message has a translation
        // without a type attribute, which Qt Linguist sets on unfinished or obsolete entries.
        QFile ts(QStringLiteral(VIREDA_SOURCE_DIR "/search/translations/search-Deutsch.ts"));
        QVERIFY(ts.open(QIODevice::ReadOnly));
        QDomDocument document;
        QVERIFY(document.setContent(&ts));
        QStringList sources;
        const QDomNodeList contexts = document.elementsByTagName(QStringLiteral("context"));
        for (int i = 0; i < contexts.size(); ++i) {
            const QDomElement context = contexts.at(i).toElement();
            if (context.firstChildElement(QStringLiteral("name")).text() != QLatin1String("ZoDownload"))
                continue;
            for (QDomElement message = context.firstChildElement(QStringLiteral("message")); !message.isNull();
                 message = message.nextSiblingElement(QStringLiteral("message"))) {
                const QString source = message.firstChildElement(QStringLiteral("source")).text();
                const QDomElement translation = message.firstChildElement(QStringLiteral("translation"));
                QVERIFY2(!translation.text().isEmpty() && !translation.hasAttribute(QStringLiteral("type")),
                         qPrintable(source));
                sources << source;
            }
        }
        // Each text the bar shows must be among the translated sources, so an untranslated message
        // fails here by name.
        for (const char* text : {"Cancel", "Error", "Download Complete", "Go Practice!", "Queued", "Cancelled",
                                 "Exercise", "Lesson", "This %1 will be downloaded soon.", "You cancelled it.",
                                 "Network Error.", "Parsing Error.", "The download could not be stored."})
            QVERIFY2(sources.contains(QLatin1String(text)), text);

        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral("search-Deutsch"),
                                QDir(TestTree::distPath()).filePath(QStringLiteral("Translations/Deutsch"))));
        // The translator is installed before both bars set their texts and removed only
        // afterwards; texts already set stay German, so the checks can follow its removal.
        QCoreApplication::installTranslator(&translator);
        QVERIFY(tree().scriptNet({}));
        auto queued = bar(foundExercise(QStringLiteral("pm-de"), QStringLiteral("loup")));
        queued->queue();
        // An empty persistent id makes this bar end at once with a Parsing Error, here in German.
        auto refused = bar(foundExercise(QString(), QStringLiteral("ours")));
        run(*refused);
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(queued->btnCancel->text(), QStringLiteral("Abbrechen"));
        QCOMPARE(queued->btnDownloadComplete->text(), QStringLiteral("Fertig geladen"));
        QCOMPARE(queued->btnDownloadComplete->toolTip(), QStringLiteral("Jetzt üben!"));
        QCOMPARE(face(*queued), QStringLiteral("Wartet"));
        QCOMPARE(queued->message(), QStringLiteral("Diese Übung wird bald heruntergeladen."));
        QCOMPARE(face(*refused), QStringLiteral("Fehler"));
        QCOMPARE(refused->message(), QStringLiteral("Fehler beim Lesen der Daten."));
    }

    // Deleted while it polls (later, as the queue does): the poll returns at once.
    void abandonedWhilePolling()
    {
        // Status 5 never changes, so the transfer keeps polling with handle 9 until the bar is
        // abandoned.
        QVERIFY(tree().scriptNet({{"getDownloadStatus", "5"}, {"downloadExercise", "9"}}));
        auto* download = new ZoDownload(foundExercise(QStringLiteral("pm-gone"), QStringLiteral("mouton")));
        download->setMainWindow(mFixture.host());
        QPointer<ZoDownload> guard(download);
        // The timer uses the bar as its context, then abandons it and deletes it later, as the
        // queue does.
        QTimer::singleShot(300, download, [download] {
            download->abandon();
            download->deleteLater();
        });
        QElapsedTimer timer;
        timer.start();
        // start() must return well before 5000 ms, since the transfer runs from the event loop.
        download->start();
        QVERIFY(timer.elapsed() < 5000);
        // QTRY_VERIFY keeps the event loop running until deleteLater has removed the bar; the
        // network must then have seen exactly one cancel and the store nothing.
        QTRY_VERIFY(!guard);
        QCOMPARE(tree().netCalls(QStringLiteral("cancelDownload")).size(), 1);
        QCOMPARE(storedIdOf(QStringLiteral("pm-gone")), 0);
    }
};

// QTEST_MAIN supplies the application object and main() that run every private slot above in
// order.
QTEST_MAIN(TestDownload)
#include "tst_download.moc"
