/*
 * Tests DownloadTransfer, the job that fetches a found exercise or lesson through the real network
 * manager over a fake bridge and writes it to the real store. Each test scripts the bridge's
 * replies by call name, starts a transfer, waits until it stops running, then checks the
 * completed, failed and progress signals, the bridge calls made, the files under "Content" and
 * what storedIdOf finds. initTestCase builds the tree, courier and database once. init resets the
 * bridge before every test and row, so scripted replies and recorded calls never leak across them.
 * Some tests hold the store's write back, by filling the global thread pool's only thread or by
 * taking SQLite's write lock on another connection, to stop a transfer in mid-write.
 */
#include "ContentGate.h"
#include "CourierOverFakeBridge.h"
#include "DownloadBars.h"
#include "DownloadStore.h"
#include "DownloadTransfer.h"
#include "FakePeerReplies.h"
#include "IDbManager.h"
#include "INetManager.h"
#include "PluginFiles.h"
#include "TestDatabase.h"
#include "WizardTestTree.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QMap>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace FakePeerReplies;

using DownloadBars::store;
using DownloadBars::storedIdOf;

// Registers DownloadFailure as a metatype, which QTest::addColumn and QFETCH need for the failure
// columns.
Q_DECLARE_METATYPE(DownloadFailure)

namespace {

// A download reply with status "1" around the exercise element for n; the sound it names is
// "chien<n>.ogg", which climbingDocument, the tests' sound paths and the renaming in
// downloadedAgainWhileTheFirstIsStored rely on.
QString exerciseDocument(const QString& n)
{
    return statusReply(QStringLiteral("1"), QStringLiteral("downloadExerciseReply"), exerciseElement(n));
}

// An exercise document whose sound is named by a path that climbs out of "Content".
QString climbingDocument(const QString& n)
{
    return exerciseDocument(n).replace(QStringLiteral("chien%1.ogg").arg(n), QStringLiteral("../../etc/hostname"));
}

// An exercise document holding that many fields.
QString documentWithFields(const QString& n, int fields)
{
    // repeated(fields) gives that many copies of one empty kvp element, e.g. 3 gives three; the
    // rows use counts past ContentGate::MaxFieldsPerExercise.
    return statusReply(QStringLiteral("1"), QStringLiteral("downloadExerciseReply"),
                       exerciseElement(n, QStringLiteral("<kvp kvpTypeID=\"7\"/>").repeated(fields)));
}

// Every file of "Content" with its bytes and time.
QMap<QString, QByteArray> contentFiles()
{
    // Keyed by file name; comparing two snapshots shows any file added, removed, rewritten or
    // merely touched.
    QMap<QString, QByteArray> files;
    const QDir content(QStringLiteral("Content"));
    // Hidden and system files are listed too, so nothing the transfer leaves behind escapes the
    // comparison.
    for (const QFileInfo& info : content.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile file(info.filePath());
        // The value is the bytes followed by the ISO modification time with milliseconds, so a
        // rewrite with equal bytes still differs; a file that can't be opened is kept as
        // "unreadable" plus its time rather than dropped.
        files.insert(info.fileName(), (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable"))
                                          + info.lastModified().toString(Qt::ISODateWithMs).toUtf8());
    }
    return files;
}

// True only when the file opens and every byte is written; WriteOnly truncates an existing file.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A sound the player plays: 8-bit mono PCM at 8000 Hz, eight samples.
const QByteArray kWav = QByteArray("RIFF\x2c\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0"
                                   "data\x08\0\0\0",
                                   44)
                        + QByteArray(8, '\x80');

// Counts the bridge calls of that name recorded since the last reset, which init and
// storedIsNotFetched do before each run.
int callsOf(FakeBridge& bridge, const char* name)
{
    int count = 0;
    for (const FakeBridge::Call& call : bridge.calls())
        count += call.name == QLatin1String(name) ? 1 : 0;
    return count;
}

} // namespace

// The transfer of a download, without a bar: the real network manager over
// the fake bridge, the real store.
class TestDownloadTransfer : public QObject
{
    Q_OBJECT

    std::unique_ptr<WizardTestTree> mTree;
    // Holds the fake bridge; the manager it installs is reached through the static
    // CourierOverFakeBridge::manager().
    CourierOverFakeBridge mCourier;

    FakeBridge& bridge() { return mCourier.bridge(); }

    // A found exercise: the first of a search reply.
    ZoExercise foundExercise(const QString& n) { return mCourier.foundExercise(n); }

    // Members E-<n>1, E-<n>2, ...; the lesson itself among them when listsItself.
    ZoLesson foundLesson(const QString& n, int members, bool listsItself)
    {
        // Pairs of position and member id, e.g. n "B1" with two members gives ("1", "E-B11") and
        // ("2", "E-B12"), plus ("3", "L-B1") when listsItself.
        QList<QPair<QString, QString>> ids;
        for (int i = 1; i <= members; ++i)
            ids.append({QString::number(i), QStringLiteral("E-%1%2").arg(n).arg(i)});
        if (listsItself)
            ids.append({QString::number(members + 1), QStringLiteral("L-") + n});
        // The lesson query's reply is queued so the manager's queryLessons below reads it;
        // value(0) yields an empty lesson if no lesson comes back, which outcome catches by
        // checking the pId.
        bridge().queue(QStringLiteral("sendQuery"), lessonQueryReply(lessonElement(QStringLiteral("L-") + n, ids), 1));
        int status = 0;
        int total = 0;
        return CourierOverFakeBridge::manager()
            ->queryLessons({{"Title", "x"}, {"LanguageID", "fra"}, {"MaxResults", "20"}, {"PageNum", "1"}}, &status,
                           &total)
            .value(0);
    }

    // A lesson past the member limit, as no search reply would hand it on.
    static ZoLesson longLesson(const QString& n)
    {
        // Built directly rather than searched for, with keys EId1 to EId<limit + 1>, one member
        // past the limit.
        ZoLesson lesson(QHash<QString, QString>{{"PId", QStringLiteral("L-") + n}, {"Title", "long"}});
        QHash<QString, QString> members;
        for (int i = 1; i <= ContentGate::MaxLessonMembers + 1; ++i)
            members.insert(QStringLiteral("EId%1").arg(i), QStringLiteral("E-%1%2").arg(n).arg(i));
        lesson.setPersistentExerciseIds(members);
        return lesson;
    }

private slots:
    void initTestCase()
    {
        // The tree comes first: the courier is installed in it and the database file is created in
        // it.
        mTree = std::make_unique<WizardTestTree>();
        QVERIFY(mTree->isValid());
        QVERIFY(mCourier.install(mTree->tree()));
        // The database file is created before store() is first asked for.
        QVERIFY(TestDatabase::createFile(mTree->tree().filePath(QStringLiteral("vireda.db"))));
        QVERIFY(store());
        QVERIFY(CourierOverFakeBridge::manager());
    }

    // Clears queued replies, defaults and recorded calls, so every row of a data-driven test
    // starts from an empty bridge and callsOf counts only its own calls.
    void init() { bridge().reset(); }

    void cleanupTestCase()
    {
        // Unloads the manager, deletes the Storekeeper plug-in instance, and only then removes the
        // tree they were installed in.
        CourierOverFakeBridge::unload();
        delete PluginLocator::instance(PluginFiles::Storekeeper);
        mTree.reset();
    }

    // Every way a job ends: what it reports, the progress on the way, the
    // transfers it cancels (so that the client removes partial files) and
    // what it stores.
    void outcome_data()
    {
        // kind chooses what is downloaded: "exercise", "lesson", "no handle", "too long" or "lists
        // itself"; n makes the ids of each row distinct, so no row finds another's stored items.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("n");
        // statuses are queued replies to getDownloadStatus; lastStatus, when set, answers every
        // later call.
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QString>("lastStatus");
        // documents are queued replies to getDownloadXml; action is "cancel" or "offline", done
        // 100 ms after the start.
        QTest::addColumn<QStringList>("documents");
        QTest::addColumn<QString>("action");
        QTest::addColumn<DownloadFailure>("failure");
        QTest::addColumn<QList<int>>("progress");
        // The last progress value repeats until the job ends.
        QTest::addColumn<bool>("repeats");
        // cancels is how many cancelDownload calls the bridge must record.
        QTest::addColumn<int>("cancels");
        using F = DownloadFailure;
        using P = QList<int>;
        // Empty values that stand for "none" in the rows below.
        const QString none;
        const QStringList no;
        // The download reports 20, then 60, then 100 as it ends.
        QTest::newRow("exercise arrives")
            << "exercise"
            << "A1" << QStringList{"20", "60"} << none << QStringList{exerciseDocument("A1")} << none << F::None
            << P{20, 60, 100} << false << 0;
        QTest::newRow("exercise without a document")
            << "exercise"
            << "A2" << no << none << no << none << F::None << P{100} << false << 0;
        // The rows expect a lesson's progress to count members done: 1 then 2 for two members, and
        // only 1 when the second member fails to parse.
        QTest::newRow("lesson arrives") << "lesson"
                                        << "B1" << QStringList{"40"} << none
                                        << QStringList{exerciseDocument("B11"), exerciseDocument("B12")} << none
                                        << F::None << P{1, 2} << false << 0;
        QTest::newRow("no handle") << "no handle"
                                   << "C0" << no << none << no << none << F::Network << P() << false << 0;
        QTest::newRow("status -1") << "exercise"
                                   << "C1" << QStringList{"30", "-1"} << none << no << none << F::Network << P{30}
                                   << false << 0;
        QTest::newRow("content refused") << "exercise"
                                         << "C2" << no << "-2" << no << none << F::SoundRefused << P() << false << 0;
        QTest::newRow("content refused, name not plain") << "exercise"
                                                         << "C3" << no << "-2" << QStringList{climbingDocument("C3")}
                                                         << none << F::SoundNameNotPlain << P() << false << 0;
        // A status that stays at 0 or at 10 must fail as Network within the five-second wait,
        // cancelling the client's transfer once; the short time limits set in outcome make that
        // quick.
        QTest::newRow("no progress") << "exercise"
                                     << "C4" << no << "0" << no << none << F::Network << P{0} << true << 1;
        QTest::newRow("stalled") << "exercise"
                                 << "C5" << no << "10" << no << none << F::Network << P{10} << true << 1;
        // The document describes C7 while C6 was asked for.
        QTest::newRow("another exercise sent") << "exercise"
                                               << "C6" << no << none << QStringList{exerciseDocument("C7")} << none
                                               << F::OtherExercise << P{100} << false << 0;
        QTest::newRow("downloaded name not plain") << "exercise"
                                                   << "C8" << no << none << QStringList{climbingDocument("C8")} << none
                                                   << F::SoundNameNotPlain << P{100} << false << 0;
        QTest::newRow("member status -1") << "lesson"
                                          << "D1" << no << "-1" << no << none << F::Network << P() << false << 0;
        QTest::newRow("member unreadable") << "lesson"
                                           << "D2" << no << none << QStringList{exerciseDocument("D21"), "<<not xml"}
                                           << none << F::Parsing << P{1} << false << 0;
        // Neither of these two lessons makes any bridge call, so no progress is expected.
        QTest::newRow("lesson past the member limit")
            << "too long"
            << "D3" << no << none << no << none << F::TooManyMembers << P() << false << 0;
        QTest::newRow("lesson lists itself") << "lists itself"
                                             << "D4" << no << none << no << none << F::ListsItself << P() << false << 0;
        // Cancelling and going offline both cancel the client's transfer once; the lesson row sees
        // no progress before its cancel.
        QTest::newRow("cancelled") << "exercise"
                                   << "E1" << no << "10" << no << "cancel" << F::Cancelled << P{10} << true << 1;
        QTest::newRow("lesson cancelled") << "lesson"
                                          << "E2" << no << "10" << no << "cancel" << F::Cancelled << P() << false << 1;
        QTest::newRow("gone offline") << "exercise"
                                      << "E3" << no << "10" << no << "offline" << F::WentOffline << P{10} << true << 1;
    }

    void outcome()
    {
        QFETCH(QString, kind);
        QFETCH(QString, n);
        QFETCH(QStringList, statuses);
        QFETCH(QString, lastStatus);
        QFETCH(QStringList, documents);
        QFETCH(QString, action);
        QFETCH(DownloadFailure, failure);
        QFETCH(QList<int>, progress);
        QFETCH(bool, repeats);
        QFETCH(int, cancels);

        ZoExercise exercise;
        ZoLesson lesson;
        // "too long" and "lists itself" are lessons as well, so only "exercise" and "no handle"
        // start an exercise.
        const bool isLesson = kind != QLatin1String("exercise") && kind != QLatin1String("no handle");
        if (kind == QLatin1String("too long"))
            lesson = longLesson(n);
        else if (isLesson)
            lesson = foundLesson(n, 2, kind == QLatin1String("lists itself"));
        else
            exercise = foundExercise(n);
        // Guards the row against an empty item from the fake search, which would test nothing.
        QVERIFY(!(isLesson ? lesson.pId() : exercise.pId()).isEmpty());
        for (const QString& status : statuses)
            bridge().queue(QStringLiteral("getDownloadStatus"), status);
        // The default answers once the queued statuses are used up, e.g. "no progress" answers 0
        // at every look.
        if (!lastStatus.isEmpty())
            bridge().setDefault(QStringLiteral("getDownloadStatus"), lastStatus);
        for (const QString& document : documents)
            bridge().queue(QStringLiteral("getDownloadXml"), document);
        // The start of the download answers "-1", so the job has no handle to follow.
        if (kind == QLatin1String("no handle"))
            bridge().queue(QStringLiteral("downloadExercise"), QStringLiteral("-1"));

        INetManager* net = CourierOverFakeBridge::manager();
        DownloadTransfer transfer(net, store());
        // Short limits keep the stalled rows within the five-second wait.
        transfer.setTimeLimits(100, 200);
        QSignalSpy completed(&transfer, &DownloadTransfer::completed);
        QList<DownloadFailure> failures;
        connect(&transfer, &DownloadTransfer::failed, this, [&](DownloadFailure reason) { failures << reason; });
        QList<int> seen;
        connect(&transfer, &DownloadTransfer::progress, this, [&](int value) { seen << value; });
        // The timers fire from the event loop that QTRY_VERIFY_WITH_TIMEOUT spins below, about 100
        // ms after the start.
        if (action == QLatin1String("cancel"))
            QTimer::singleShot(100, &transfer, [&] { transfer.cancel(); });
        else if (action == QLatin1String("offline"))
            QTimer::singleShot(100, &transfer, [&] { net->setOfflineLogin(1); });

        if (isLesson)
            transfer.startLesson(lesson);
        else
            transfer.startExercise(exercise);
        QTRY_VERIFY_WITH_TIMEOUT(!transfer.isRunning(), 5000);
        // Nothing more is reported after the end.
        QTest::qWait(50);
        if (action == QLatin1String("offline"))
            CourierOverFakeBridge::unload(); // the next row gets a manager online

        // Exactly one ending is reported: either completed or failed, never both and never twice.
        QCOMPARE(completed.size() + failures.size(), 1);
        // value(0, None) lets a completed run compare equal to a row expecting
        // DownloadFailure::None.
        QCOMPARE(failures.value(0, DownloadFailure::None), failure);
        // Each poll of a status that does not move may report it again, so only the least count
        // and the value are checked, e.g. "stalled" sees 10 at least once and nothing else.
        if (repeats) {
            QVERIFY(seen.size() >= progress.size());
            for (int value : std::as_const(seen))
                QCOMPARE(value, progress.last());
        } else {
            QCOMPARE(seen, progress);
        }
        QCOMPARE(callsOf(bridge(), "cancelDownload"), cancels);

        // Only a job without failure may leave anything stored; storedIdOf gives 0 for what is not
        // stored.
        const bool stored = failure == DownloadFailure::None;
        if (isLesson) {
            const int id = storedIdOf(lesson.pId());
            QCOMPARE(id > 0, stored);
            if (stored) {
                // The lesson handed on lists the stored ids of its members in order, e.g. E-B11
                // then E-B12 for row B1.
                const QStringList expected{QString::number(storedIdOf(QStringLiteral("E-") + n + QStringLiteral("1"))),
                                           QString::number(storedIdOf(QStringLiteral("E-") + n + QStringLiteral("2")))};
                QCOMPARE(QStringList({transfer.lesson().exerciseId(0), transfer.lesson().exerciseId(1)}), expected);
                // A "0" would be a member that was never stored.
                QVERIFY(!expected.contains(QStringLiteral("0")));
            }
        } else {
            const int id = storedIdOf(exercise.pId());
            QCOMPARE(id > 0, stored);
            if (stored)
                QCOMPARE(transfer.exercise().id(), QString::number(id));
        }
    }

    // A refused download leaves "Content" as it was: a sound it fetched is
    // removed, a file there before it is not.
    void refusalLeavesContentAsItWas_data()
    {
        // The rows cover too many fields, a sound that is not a WAV file, another exercise,
        // translations that fail to parse and the learner's own file.
        QTest::addColumn<QString>("n");
        QTest::addColumn<QString>("document");
        // The status the client ends with: 100 (all is in) or -2 (refused by the client).
        QTest::addColumn<QString>("lastStatus");
        // What the client fetched meanwhile as the document's sound; none when empty.
        QTest::addColumn<QByteArray>("fetched");
        QTest::addColumn<QString>("translations");
        // The document names the learner's own recording, there before the download.
        QTest::addColumn<bool>("namesLearnersFile");
        QTest::addColumn<DownloadFailure>("failure");
        using F = DownloadFailure;
        const QString none;
        // One count just past the field limit and two far past it, each with a client that
        // finishes, having fetched a WAV sound, and one that refuses with nothing fetched.
        for (int fields : {ContentGate::MaxFieldsPerExercise + 1, 50000, 150000}) {
            const QString n = QStringLiteral("F%1").arg(fields);
            QTest::addRow("%d fields", fields)
                << n << documentWithFields(n, fields) << "100" << kWav << none << false << F::TooManyFields;
            QTest::addRow("%d fields, refused by the client", fields)
                << n << documentWithFields(n, fields) << "-2" << QByteArray() << none << false << F::TooManyFields;
        }
        // The fetched bytes are not a WAV file.
        QTest::newRow("sound not a WAV file") << "G1" << exerciseDocument("G1") << "100" << QByteArray("MZ\x90\0prog")
                                              << none << false << F::SoundRefused;
        // A G9 document with its sound renamed to chienG2.ogg, so the fetched sound lands at this
        // row's path while the document describes another exercise.
        QTest::newRow("another exercise sent") << "G2" << exerciseDocument("G9").replace("chienG9", "chienG2") << "100"
                                               << kWav << none << false << F::OtherExercise;
        QTest::newRow("translations unreadable")
            << "G3" << exerciseDocument("G3") << "100" << kWav << "<<not xml" << false << F::Parsing;
        // A translation reply whose G7 term is one character past ContentGate::MaxTermLength.
        QTest::newRow("a translation longer than a term")
            << "G6" << exerciseDocument("G6") << "100" << kWav
            << statusReply(QStringLiteral("1"), QStringLiteral("downloadTranslation"),
                           translationElement(QStringLiteral("G7"))
                               + exerciseElement(QStringLiteral("G7"))
                                     .replace(QStringLiteral("chien G7"),
                                              QString(ContentGate::MaxTermLength + 1, QLatin1Char('w'))))
            << false << F::Parsing;
        // Nothing is fetched; the only sound there is the learner's, which must stay untouched.
        QTest::newRow("the learner's own file named")
            << "G4" << exerciseDocument("G4") << "100" << QByteArray() << none << true << F::SoundRefused;
        // 1001 fields, which the failure column expects to be past the field limit, with the
        // learner's file there before the download.
        QTest::newRow("the learner's own file named, refused by the client")
            << "G5" << documentWithFields("G5", 1001) << "-2" << QByteArray() << none << true << F::TooManyFields;
    }

    void refusalLeavesContentAsItWas()
    {
        QFETCH(QString, n);
        QFETCH(QString, document);
        QFETCH(QString, lastStatus);
        QFETCH(QByteArray, fetched);
        QFETCH(QString, translations);
        QFETCH(bool, namesLearnersFile);
        QFETCH(DownloadFailure, failure);

        // The write below fails unless "Content" exists.
        QVERIFY(QDir().mkpath(QStringLiteral("Content")));
        const QString soundPath = QStringLiteral("Content/chien%1.ogg").arg(n);
        if (namesLearnersFile) {
            // Recorded an hour ago; not a WAV file, so the gate refuses it as the download's sound.
            QVERIFY(writeFile(soundPath, "the learner's own recording"));
            // setFileTime needs an open file; the older time makes any later rewrite of this file
            // show in contentFiles.
            QFile file(soundPath);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        // Taken before the download, with the learner's file in it when there is one.
        const QMap<QString, QByteArray> before = contentFiles();
        const ZoExercise exercise = foundExercise(n);
        QVERIFY(!exercise.pId().isEmpty());
        // Running at the first look; then done or refused.
        bridge().queue(QStringLiteral("getDownloadStatus"), QStringLiteral("20"));
        // Every status after the first is lastStatus, and every fetch of the document gets the
        // same reply.
        bridge().setDefault(QStringLiteral("getDownloadStatus"), lastStatus);
        bridge().setDefault(QStringLiteral("getDownloadXml"), document);
        if (!translations.isEmpty())
            bridge().queue(QStringLiteral("getTranslationXml"), translations);

        DownloadTransfer transfer(CourierOverFakeBridge::manager(), store());
        QList<DownloadFailure> failures;
        connect(&transfer, &DownloadTransfer::failed, this, [&](DownloadFailure reason) { failures << reason; });
        transfer.startExercise(exercise);
        // Still running, so the sound written next lands during the transfer, as a client's would.
        QVERIFY(transfer.isRunning());
        // The client puts the sound in place while the transfer runs.
        if (!fetched.isEmpty()) {
            QVERIFY(writeFile(soundPath, fetched));
            // Shows that the final comparison checks a real removal, not an unchanged folder.
            QVERIFY(contentFiles() != before);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!transfer.isRunning(), 10000);
        QCOMPARE(failures, QList<DownloadFailure>{failure});
        // Equal bytes and times: the fetched sound is gone and the learner's own file is left as
        // it was.
        QCOMPARE(contentFiles(), before);
        QCOMPARE(storedIdOf(exercise.pId()), 0);
        // Removes the learner's file or the fetched sound, so later rows start without it.
        QFile::remove(soundPath);
    }

    void stoppedWhileTranslationsRead_data()
    {
        QTest::addColumn<QString>("n");
        QTest::addColumn<bool>("cancel"); // the learner cancels; else the job is dropped
        QTest::newRow("cancelled") << "H1" << true;
        QTest::newRow("dropped") << "H2" << false;
    }

    // The translations are read off the window's thread: a job cancelled or
    // dropped meanwhile hears nothing of the reading, and stores nothing.
    void stoppedWhileTranslationsRead()
    {
        QFETCH(QString, n);
        QFETCH(bool, cancel);
        QVERIFY(QDir().mkpath(QStringLiteral("Content")));
        const QString soundPath = QStringLiteral("Content/chien%1.ogg").arg(n);
        // The sound is in place before the start, so the checks on it can pass and the job gets as
        // far as reading translations.
        QVERIFY(writeFile(soundPath, kWav));
        const ZoExercise exercise = foundExercise(n);
        QVERIFY(!exercise.pId().isEmpty());
        bridge().setDefault(QStringLiteral("getDownloadXml"), exerciseDocument(n));
        bridge().queue(QStringLiteral("getTranslationXml"),
                       statusReply(QStringLiteral("1"), QStringLiteral("downloadTranslation"),
                                   translationElement(n) + exerciseElement(n)));

        auto transfer = std::make_unique<DownloadTransfer>(CourierOverFakeBridge::manager(), store());
        QList<DownloadFailure> failures;
        QSignalSpy completed(transfer.get(), &DownloadTransfer::completed);
        connect(transfer.get(), &DownloadTransfer::failed, this, [&](DownloadFailure reason) { failures << reason; });
        // Done at the first look: the reading begins right after the last
        // progress, and its answer comes from the event loop after this.
        connect(transfer.get(), &DownloadTransfer::progress, this, [&](int value) {
            if (value == 100)
                QMetaObject::invokeMethod(
                    this,
                    [&] {
                        // Dropping destroys the transfer outright, with no cancel.
                        if (cancel)
                            transfer->cancel();
                        else
                            transfer.reset();
                    },
                    Qt::QueuedConnection);
        });
        transfer->startExercise(exercise);
        // A null transfer is one that was dropped.
        QTRY_VERIFY(!transfer || !transfer->isRunning());
        // The reading's answer has come by now and changed nothing.
        QTest::qWait(100);
        // Exactly one read of the translations began, so the stop came while it ran.
        QTRY_COMPARE(callsOf(bridge(), "getTranslationXml"), 1);
        QCOMPARE(completed.size(), 0);
        // A cancel reports Cancelled once; a dropped job reports nothing.
        QCOMPARE(failures, cancel ? QList<DownloadFailure>{DownloadFailure::Cancelled} : QList<DownloadFailure>{});
        QCOMPARE(storedIdOf(exercise.pId()), 0);
        QFile::remove(soundPath);
    }

    void stoppedWhileStored_data()
    {
        QTest::addColumn<QString>("n");
        QTest::addColumn<bool>("cancel"); // the learner cancels; else the job is dropped
        QTest::newRow("cancelled") << "W1" << true;
        QTest::newRow("dropped") << "W2" << false;
    }

    // The exercise is written off the window's thread: a job cancelled or
    // dropped meanwhile hears nothing of the write, and what the write
    // stored keeps the sound it names.
    void stoppedWhileStored()
    {
        QFETCH(QString, n);
        QFETCH(bool, cancel);
        QVERIFY(QDir().mkpath(QStringLiteral("Content")));
        const QString soundPath = QStringLiteral("Content/chien%1.ogg").arg(n);
        const ZoExercise exercise = foundExercise(n);
        QVERIFY(!exercise.pId().isEmpty());
        // The first look finds the download running, every later one finds it done.
        bridge().queue(QStringLiteral("getDownloadStatus"), QStringLiteral("20"));
        bridge().setDefault(QStringLiteral("getDownloadStatus"), QStringLiteral("100"));
        bridge().setDefault(QStringLiteral("getDownloadXml"), exerciseDocument(n));
        bridge().queue(QStringLiteral("getTranslationXml"),
                       statusReply(QStringLiteral("1"), QStringLiteral("downloadTranslation"),
                                   translationElement(n) + exerciseElement(n)));
        // The store's jobs wait behind one that holds the only thread.
        QThreadPool* pool = QThreadPool::globalInstance();
        // The old thread count is kept so the guard can put it back.
        const int threads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        QSemaphore go;
        bool released = false;
        pool->start([&go] { go.acquire(); });
        // Runs on every way out: frees the blocking task if the test failed before releasing it,
        // waits until the pool is idle, then restores the thread count.
        const auto restore = qScopeGuard([&] {
            if (!released)
                go.release();
            pool->waitForDone();
            pool->setMaxThreadCount(threads);
        });

        auto transfer = std::make_unique<DownloadTransfer>(CourierOverFakeBridge::manager(), store());
        QList<DownloadFailure> failures;
        QSignalSpy completed(transfer.get(), &DownloadTransfer::completed);
        connect(transfer.get(), &DownloadTransfer::failed, this, [&](DownloadFailure reason) { failures << reason; });
        transfer->startExercise(exercise);
        // The client puts the sound in place while the transfer runs.
        QVERIFY(writeFile(soundPath, kWav));
        // Waits until the store's write is queued; a job that stopped instead fails the check
        // below.
        QTRY_VERIFY_WITH_TIMEOUT(transfer->isStoring() || !transfer->isRunning(), 10000);
        // Read before the stop, which may destroy the transfer.
        const bool storing = transfer->isStoring();
        if (cancel)
            transfer->cancel();
        else
            transfer.reset();
        // The blocked write runs only after the job was stopped.
        go.release();
        released = true;
        QVERIFY(storing);
        // The write still finishes and stores the exercise, though nobody listens for it.
        QTRY_VERIFY_WITH_TIMEOUT(storedIdOf(exercise.pId()) > 0, 10000);
        QTRY_VERIFY(!transfer || !transfer->isStoring());
        QCOMPARE(completed.size(), 0);
        QCOMPARE(failures, cancel ? QList<DownloadFailure>{DownloadFailure::Cancelled} : QList<DownloadFailure>{});
        // Stored while stopped: the sound it names stays.
        QVERIFY(QFileInfo::exists(soundPath));
        // The stored exercise can be found by its term, "chien <n>" in the exercise element.
        QVERIFY(!store()
                     ->search(QStringLiteral("Exercise"), {{QStringLiteral("Term"), QStringLiteral("chien ") + n}})
                     .isEmpty());
        QFile::remove(soundPath);
    }

    // A download cancelled while its write waited for another connection's
    // write lock, then the same exercise downloaded again (its sound placed
    // under a fresh name) and its write waiting as well: one exercise is
    // stored, one sound stays (the one it names), and the second download
    // hands on the stored exercise.
    void downloadedAgainWhileTheFirstIsStored()
    {
        const QString n = QStringLiteral("D1");
        QVERIFY(QDir().mkpath(QStringLiteral("Content")));
        // The second download's sound gets another name, as a client would give it when the first
        // name is taken.
        const QString firstSound = QStringLiteral("chien%1.ogg").arg(n);
        const QString secondSound = QStringLiteral("chien%1-1.ogg").arg(n);
        const ZoExercise exercise = foundExercise(n);
        QVERIFY(!exercise.pId().isEmpty());
        const QMap<QString, QByteArray> before = contentFiles();
        // A second connection to the same database file; BEGIN IMMEDIATE takes SQLite's write
        // lock, so the store's writes wait for the COMMIT.
        QSqlDatabase lock = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lock"));
        lock.setDatabaseName(mTree->tree().filePath(QStringLiteral("vireda.db")));
        QVERIFY(lock.open());
        QVERIFY(QSqlQuery(lock).exec(QStringLiteral("BEGIN IMMEDIATE")));
        bool locked = true;
        // On every way out: commit if still locked, close the connection and drop the handle
        // before removeDatabase, then remove both sounds.
        const auto unlock = qScopeGuard([&] {
            if (locked)
                QSqlQuery(lock).exec(QStringLiteral("COMMIT"));
            lock.close();
            lock = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("lock"));
            QFile::remove(QStringLiteral("Content/") + firstSound);
            QFile::remove(QStringLiteral("Content/") + secondSound);
        });

        // Sets the default document to name the given sound before building the transfer, so every
        // fetch of that transfer gets it.
        auto transfer = [this, n](const QString& sound) {
            bridge().setDefault(QStringLiteral("getDownloadXml"),
                                exerciseDocument(n).replace(QStringLiteral("chien%1.ogg").arg(n), sound));
            return std::make_unique<DownloadTransfer>(CourierOverFakeBridge::manager(), store());
        };
        auto first = transfer(firstSound);
        QList<DownloadFailure> firstFailures;
        connect(first.get(), &DownloadTransfer::failed, this, [&](DownloadFailure reason) { firstFailures << reason; });
        first->startExercise(exercise);
        // Written after the start, as the client would place it during the transfer.
        QVERIFY(writeFile(QStringLiteral("Content/") + firstSound, kWav));
        QTRY_VERIFY_WITH_TIMEOUT(first->isStoring() || !first->isRunning(), 10000);
        QVERIFY(first->isStoring());
        // Cancelled while its write waits on the lock; the failure is reported at once, as the
        // next check expects.
        first->cancel();
        QCOMPARE(firstFailures, QList<DownloadFailure>{DownloadFailure::Cancelled});

        auto second = transfer(secondSound);
        QSignalSpy completed(second.get(), &DownloadTransfer::completed);
        QList<DownloadFailure> secondFailures;
        connect(second.get(), &DownloadTransfer::failed, this,
                [&](DownloadFailure reason) { secondFailures << reason; });
        second->startExercise(exercise);
        QVERIFY(writeFile(QStringLiteral("Content/") + secondSound, kWav));
        QTRY_VERIFY_WITH_TIMEOUT(second->isStoring() || !second->isRunning(), 10000);
        QVERIFY(second->isStoring());

        // Frees the lock, letting both waiting writes run.
        QVERIFY(QSqlQuery(lock).exec(QStringLiteral("COMMIT")));
        locked = false;
        QTRY_VERIFY_WITH_TIMEOUT(!first->isStoring() && !second->isStoring(), 10000);
        QTRY_VERIFY(!second->isRunning());

        QCOMPARE(secondFailures, QList<DownloadFailure>());
        // The second download completes once, with no failure.
        QCOMPARE(completed.size(), 1);
        const int stored = storedIdOf(exercise.pId());
        QVERIFY(stored > 0);
        QCOMPARE(second->exercise().id(), QString::number(stored));
        // Counts the rows for this exercise on the default connection: one means the two writes
        // did not store it twice.
        QSqlQuery rows(QSqlDatabase::database());
        QVERIFY(rows.exec(QStringLiteral("SELECT count(*) FROM m WHERE pmid = '%1'").arg(exercise.pId())));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toInt(), 1);
        // Of the two sounds fetched, the one the stored exercise names stays.
        QMap<QString, QByteArray> added = contentFiles();
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            added.remove(it.key());
        QCOMPARE(added.keys(), QStringList{second->exercise().mediaName()});
    }

    // A sound named like one of Qt's resources is looked at in "Content".
    void soundCheckLooksAtTheFile()
    {
        QVERIFY(QDir().mkpath(QStringLiteral("Content")));
        // A file on disk whose name starts with ':', the prefix QFile reads as a Qt resource path;
        // its bytes are not a WAV file.
        QVERIFY(writeFile(QStringLiteral("Content/:evil.wav"), "MZ\x90 program"));
        ZoExercise exercise;
        exercise.setMediaPath(QStringLiteral("Content"));
        exercise.setMediaName(QStringLiteral(":evil.wav"));
        // The refusal shows that the check read the disk file in "Content".
        QCOMPARE(DownloadStore::soundRefusal(exercise), DownloadFailure::SoundRefused);
        QVERIFY(QFile::remove(QStringLiteral("Content/:evil.wav")));
    }

    // Stored content is not asked for again: the job hands on the stored copy.
    void storedIsNotFetched_data()
    {
        QTest::addColumn<bool>("lesson");
        QTest::newRow("exercise") << false;
        QTest::newRow("lesson") << true;
    }

    void storedIsNotFetched()
    {
        QFETCH(bool, lesson);
        const QString n = lesson ? QStringLiteral("S2") : QStringLiteral("S1");
        const ZoExercise exercise = lesson ? ZoExercise() : foundExercise(n);
        const ZoLesson found = lesson ? foundLesson(n, 2, false) : ZoLesson();
        INetManager* net = CourierOverFakeBridge::manager();
        // The first round fetches and stores; the second must hand on the stored copy without
        // fetching.
        for (int round = 0; round < 2; ++round) {
            // Resets per round, so the call counts below are those of this round alone.
            bridge().reset();
            if (lesson) {
                // Queued again each round because the reset clears them; the second round is
                // expected not to use them.
                bridge().queue(QStringLiteral("getDownloadXml"), exerciseDocument(n + QStringLiteral("1")));
                bridge().queue(QStringLiteral("getDownloadXml"), exerciseDocument(n + QStringLiteral("2")));
            }
            DownloadTransfer transfer(net, store());
            QSignalSpy completed(&transfer, &DownloadTransfer::completed);
            if (lesson)
                transfer.startLesson(found);
            else
                transfer.startExercise(exercise);
            QTRY_VERIFY_WITH_TIMEOUT(!transfer.isRunning(), 5000);
            QCOMPARE(completed.size(), 1);
            // A fetch is either a downloadExercise or a downloadManifest call.
            const int fetches = callsOf(bridge(), "downloadExercise") + callsOf(bridge(), "downloadManifest");
            // Round 0 fetches once per item: two members for a lesson, one for an exercise; round
            // 1 fetches nothing.
            QCOMPARE(fetches, round == 0 ? (lesson ? 2 : 1) : 0);
            if (lesson) {
                // The second member's entry is its stored id in both rounds.
                QCOMPARE(transfer.lesson().exerciseId(1),
                         QString::number(storedIdOf(QStringLiteral("E-") + n + QStringLiteral("2"))));
            } else {
                QCOMPARE(transfer.exercise().id(), QString::number(storedIdOf(exercise.pId())));
            }
        }
    }
};

// The store plug-in needs an application that can make widgets.
QTEST_MAIN(TestDownloadTransfer)
#include "tst_downloadtransfer.moc"
