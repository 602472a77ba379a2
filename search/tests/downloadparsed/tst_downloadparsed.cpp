/*
 * Runs download bars end to end: replies queued on the bridge are parsed by the real network
 * manager, ZoDownload acts on them, and each test then checks the store, the Content folder, the
 * bridge's call log and the bar's message. The helpers at the top build reply documents from the
 * FakePeerReplies elements, so a number n gives an exercise the lesson lists as "E-" + n, with the
 * term "chien n" and the sound "chien" + n + ".ogg". foundLesson and foundExercise make their
 * results through the same manager, so a download asks for exactly the ids a search gave.
 * initTestCase builds the fixture, courier and database once, and init empties the fixture and the
 * bridge before each test. Tests use distinct numbers and persistent ids, so a check that a row
 * was not stored concerns rows no other test creates.
 */
#include "BoundedXml.h"
#include "ContentGate.h"
#include "CourierOverFakeBridge.h"
#include "DialogFixture.h"
#include "DownloadBars.h"
#include "FakePeerReplies.h"
#include "IDbManager.h"
#include "INetManager.h"
#include "PluginLocator.h"
#include "StoreRefusal.h"
#include "TestDatabase.h"
#include "TestSound.h"
#include "ZoDbHelper.h"
#include "ZoDownload.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace FakePeerReplies;

using DownloadBars::store;
using DownloadBars::storedIdOf;

namespace {

// The document of a downloaded exercise.
QString exerciseDocument(const QString& n)
{
    // A status "1" reply of the kind downloadExerciseReply around one exercise element; it is what
    // getDownloadXml answers for member n.
    return statusReply(QStringLiteral("1"), QStringLiteral("downloadExerciseReply"), exerciseElement(n));
}

// A translation document with one translated term and translation per number.
QString translationDocument(const QStringList& numbers)
{
    // Exercise elements are gathered apart from translation elements, so the reply holds all
    // exercises first and then all translations.
    QString exercises;
    QString translations;
    for (const QString& n : numbers) {
        exercises += exerciseElement(n);
        translations += translationElement(n);
    }
    // For {"21", "22"} the reply holds two exercises and two translations, and the translations
    // test expects the stored values "chien 21" and "chien 22".
    return statusReply(QStringLiteral("1"), QStringLiteral("downloadTranslation"), exercises + translations);
}

// A translation document with one translated term whose translation has a
// context in English.
QString translationWithContext(const QString& n, const QString& context)
{
    // The kvps block is put in front of the translation's closing tag, so the context becomes part
    // of that translation; it holds one kvp with id "2", the context text and the language "eng".
    QString translation = translationElement(n);
    // QString::replace changes nothing when the closing tag is not found, so the reply would then
    // carry no context and the "with a context" row would fail on its Context field.
    translation.replace(QStringLiteral("</translation>"),
                        QStringLiteral("<kvps>") + kvpElement(QStringLiteral("2"), context, QStringLiteral("eng"))
                            + QStringLiteral("</kvps></translation>"));
    // The exercise element comes before the translation, in the same order translationDocument
    // uses.
    return statusReply(QStringLiteral("1"), QStringLiteral("downloadTranslation"), exerciseElement(n) + translation);
}

// The media part of exerciseElement(n), to be replaced by a hostile one.
QString mediaPart(const QString& n)
{
    // This text is matched literally against exerciseElement(n) by withMedia and hostileExercise,
    // so it must equal the start of that element's media part; for n "H1" it names chienH1.ogg.
    // Data rows pass "%1" as n, leaving a marker that withMedia fills in later.
    return QStringLiteral(
               "<media_manifest fluencyLevelID=\"3\"><mediaManifestFileName>chien%1.ogg</mediaManifestFileName>")
        .arg(n);
}

// An exercise document whose media part is replaced; "%1" in media stands for n.
QString withMedia(const QString& n, const QString& media)
{
    // The element is built for n first, so its media part matches mediaPart(n) exactly.
    QString element = exerciseElement(n);
    // media is copied before its "%1" is filled, since replace works in place and media is const;
    // for withMedia("H3", mediaPart("%1") + a second name) the result keeps chienH3.ogg and adds
    // b.wav.
    element.replace(mediaPart(n), QString(media).replace(QStringLiteral("%1"), n));
    return statusReply(QStringLiteral("1"), QStringLiteral("downloadExerciseReply"), element);
}

// The name goes into the XML as raw text, so markup or a character reference in it is read by the
// parser: "a&#10;b.wav" arrives as a name holding a line feed.
QString namedMedia(const QString& name)
{
    return QStringLiteral("<media_manifest fluencyLevelID=\"3\"><mediaManifestFileName>%1</mediaManifestFileName>")
        .arg(name);
}

// count identical key-value elements with id "1", value "v" and language "fra"; with
// MaxFieldsPerExercise + 1 the exercise has exactly one field past the limit.
QString manyFields(int count)
{
    // Starting empty, count 0 gives an exercise with no extra fields.
    QString kvps;
    for (int i = 0; i < count; ++i)
        kvps += kvpElement(QStringLiteral("1"), QStringLiteral("v"), QStringLiteral("fra"));
    return kvps;
}

// What the bar of a lesson says when the member at position (from 1) of
// count, named so, was refused for the reason, or, without a reason or when
// not refused, could not be stored (for the reason, when there is one).
QString memberRefused(int position, int count, const QString& named, const QString& reason, bool refused = true)
{
    // With refused set and a reason the text reads "was refused." and the reason on the next line;
    // otherwise it is "could not be stored on this computer.", followed by the reason only when
    // there is one.
    const QString what = refused && !reason.isEmpty()
                             ? QStringLiteral("was refused.\n") + reason
                             : QStringLiteral("could not be stored on this computer.")
                                   + (reason.isEmpty() ? QString() : QStringLiteral("\n") + reason);
    // For (2, 3, "chien 72", "") this gives: Exercise 2 of 3 in this lesson ("chien 72") could not
    // be stored on this computer. ... Kept on this computer: 1 of the lesson's 3 exercises.
    return QStringLiteral("Exercise %1 of %2 in this lesson (\"%3\") %4\n\nKept on this computer: %5 "
                          "of the lesson's %2 exercises (those before it). The lesson itself was not stored; "
                          "downloading it again fetches only what is missing.")
        .arg(position)
        .arg(count)
        .arg(named, what)
        .arg(position - 1);
}

// The three texts below are compared whole with the bar's message, so they must match the
// program's wording character for character; several data rows of hostileMember and
// hostileExercise share them.
const char* const kOneSound = "The exercise does not name exactly one sound.";
const char* const kNotPlain = "The name of the exercise's sound is not a plain file name.";
const char* const kSoundRefused = "The exercise's sound was refused: the peer does not have it, or it is not a WAV "
                                  "sound of at most 32 MB.";

} // namespace

// Download bars whose documents the real network manager parses (over the fake bridge).
class TestDownloadParsed : public QObject
{
    Q_OBJECT

    DialogFixture<> mFixture;
    // Installs the network manager over the bridge; the manager itself is reached through the
    // static CourierOverFakeBridge::manager().
    CourierOverFakeBridge mCourier;

    // Every reply a test sets goes through this bridge, and its calls() log is how tests see which
    // transfers were asked for, looked at or cancelled.
    FakeBridge& bridge() { return mCourier.bridge(); }

    // The bar is hosted by the fixture's window and owned by the caller through the unique_ptr.
    std::unique_ptr<ZoDownload> bar(const ZoExercise& exercise) { return DownloadBars::bar(exercise, mFixture.host()); }

    // A lesson as a search finds it: members as (sequence number, persistent id).
    ZoLesson foundLesson(const QString& pid, const QList<QPair<QString, QString>>& members)
    {
        // The reply holds one lesson, and the manager's own queryLessons parses it, so the
        // ZoLesson is shaped exactly as a search would shape it.
        bridge().queue(QStringLiteral("sendQuery"), lessonQueryReply(lessonElement(pid, members), 1));
        // status and total are outputs of the query that this helper does not look at.
        int status = 0;
        int total = 0;
        const QList<ZoLesson> found = CourierOverFakeBridge::manager()->queryLessons(
            {{"Title", "x"}, {"LanguageID", "fra"}, {"MaxResults", "20"}, {"PageNum", "1"}}, &status, &total);
        // value(0) gives a default ZoLesson when nothing was parsed, and the checks on
        // persistentExerciseId or on storing then fail.
        return found.value(0);
    }

    // A found exercise: the first of a search reply.
    ZoExercise foundExercise(const QString& n) { return mCourier.foundExercise(n); }

    // The files of "Content" and their sizes.
    static QMap<QString, qint64> contentSizes()
    {
        QMap<QString, qint64> sizes;
        // Content is taken under the current directory, the same place hostileMember writes its
        // sound files.
        const QDir content(QDir::current().filePath(QStringLiteral("Content")));
        // Hidden and system files are listed too, so a partial file left behind by a transfer is
        // counted whatever its attributes.
        for (const QFileInfo& info : content.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
            sizes.insert(info.fileName(), info.size());
        return sizes;
    }

    QStringList storedMembers(const QString& lessonPid)
    {
        // The lesson row is found through the id its persistent id was stored under.
        const int id = storedIdOf(lessonPid);
        const QList<QHash<QString, QString>> rows = store()->search(QStringLiteral("Lesson"),
                                                                    {{"Id", QString::number(id)}});
        QStringList members;
        // Returning a marker instead of an empty list makes a missing lesson fail its comparison
        // with readable text.
        if (rows.isEmpty())
            return {QStringLiteral("<no lesson>")};
        // Members are read from EId1, EId2 and so on until a key is missing, so a lesson of three
        // members gives three ids, in the order they were stored.
        for (int i = 1; rows.first().contains(QStringLiteral("EId%1").arg(i)); ++i)
            members << rows.first().value(QStringLiteral("EId%1").arg(i));
        return members;
    }

private slots:
    // The order matters: the fixture gives the tree that the courier is installed into and that
    // holds vireda.db, and only then can the store and the manager be checked.
    void initTestCase()
    {
        QVERIFY(mFixture.setUp());
        QVERIFY(mCourier.install(mFixture.tree().tree()));
        QVERIFY(TestDatabase::createFile(mFixture.tree().tree().filePath(QStringLiteral("vireda.db"))));
        QVERIFY(store());
        QVERIFY(CourierOverFakeBridge::manager());
    }

    // Resetting the bridge empties its queued replies, defaults and call log, so calls() shows
    // only the calls of the test that follows.
    void init()
    {
        QVERIFY(mFixture.reset());
        bridge().reset();
    }

    // The manager is unloaded before the fixture it was installed into is torn down.
    void cleanupTestCase()
    {
        CourierOverFakeBridge::unload();
        mFixture.tearDown();
    }

    // The translations that come with an exercise are stored with it.
    void translations_data()
    {
        // number picks the exercise, so each row stores a different "E-" + number.
        QTest::addColumn<QString>("number");
        // A null document leaves getTranslationXml without any reply set; an empty one would still
        // be a reply.
        QTest::addColumn<QString>("document");
        // How many Translation fields the stored exercise has; -1 means the download must fail and
        // store nothing.
        QTest::addColumn<int>("stored");
        // The bar's message, checked only when the download fails.
        QTest::addColumn<QString>("face");
        // The stored translation values, sorted.
        QTest::addColumn<QStringList>("values");
        // The context expected on every translation field; empty means none.
        QTest::addColumn<QString>("context");
        // With no translation reply at all the exercise is still stored, with no Translation
        // field.
        QTest::newRow("no document") << "11" << QString() << 0 << "complete" << QStringList() << QString();
        // A status "-1" reply also completes the download, with no translations.
        QTest::newRow("none") << "12" << statusReply(QStringLiteral("-1"), QStringLiteral("downloadTranslation")) << 0
                              << "complete" << QStringList() << QString();
        QTest::newRow("two") << "13" << translationDocument({"21", "22"}) << 2 << "complete"
                             << QStringList({"chien 21", "chien 22"}) << QString();
        // A reply that is not XML stops the whole download with "Parsing Error."
        QTest::newRow("garbage") << "14" << QStringLiteral("<<not xml") << -1 << "Parsing Error." << QStringList()
                                 << QString();
        QTest::newRow("with a context") << "15"
                                        << translationWithContext(QStringLiteral("23"), QStringLiteral("at the door"))
                                        << 1 << "complete" << QStringList{"chien 23"} << "at the door";
    }

    void translations()
    {
        QFETCH(QString, number);
        QFETCH(QString, document);
        QFETCH(int, stored);
        QFETCH(QString, face);
        QFETCH(QStringList, values);
        QFETCH(QString, context);
        const ZoExercise found = foundExercise(number);
        // Ties the search helper to the numbering: number "11" gives "E-11".
        QCOMPARE(found.pId(), QStringLiteral("E-") + number);
        // isNull rather than isEmpty, so only the "no document" row skips setting a reply.
        if (!document.isNull())
            bridge().setDefault(QStringLiteral("getTranslationXml"), document);
        auto download = bar(found);
        QSignalSpy complete(download.get(), &ZoDownload::downloadComplete);
        QVERIFY(DownloadBars::run(*download));
        const int id = storedIdOf(found.pId());
        // A failed download emits no completion, shows the reason on its bar and leaves no row for
        // the exercise.
        if (stored < 0) {
            QCOMPARE(complete.size(), 0);
            QCOMPARE(download->message(), face);
            QCOMPARE(id, 0);
            return;
        }
        QCOMPARE(complete.size(), 1);
        QVERIFY(id > 0);
        // getExercise hands back an object the caller owns; the unique_ptr frees it when the test
        // returns, also on a failed check.
        std::unique_ptr<ZoExercise> exercise(store()->getExercise(QStringLiteral("Exercise"), QString::number(id)));
        QVERIFY(exercise);
        const QList<QHash<QString, QString>> fields = exercise->fields().values(QStringLiteral("Translation"));
        QCOMPARE(fields.size(), stored);
        QStringList storedValues;
        for (const auto& field : fields)
            storedValues << field.value(QStringLiteral("Value"));
        // Sorting makes the check independent of the order the fields come back in.
        storedValues.sort();
        QCOMPARE(storedValues, values);
        ZoDbHelper helper;
        for (const auto& field : fields) {
            // The language is stored as the name ZoDbHelper gives for the code, not as the code
            // "fra" itself.
            QCOMPARE(field.value(QStringLiteral("Language")), helper.languageName(QStringLiteral("fra")));
            QCOMPARE(field.value(QStringLiteral("Context")), context);
            // Context_Language is empty when there is no context and the name of "eng" when there
            // is one.
            QCOMPARE(field.value(QStringLiteral("Context_Language")),
                     context.isEmpty() ? QString() : helper.languageName(QStringLiteral("eng")));
        }
    }

    // A member stored already is not downloaded again; the rest are, in order.
    void lessonWithAStoredMember()
    {
        // E-31 is stored directly, before the lesson is found, so the download meets one member it
        // already has.
        ZoExercise first = foundExercise(QStringLiteral("31"));
        first.setFluencyLevel(QString());
        // insertExercise must report 1 for the stored-member case to be set up at all.
        QCOMPARE(store()->insertExercise(QStringLiteral("Exercise"), &first), 1);
        const int firstId = storedIdOf(QStringLiteral("E-31"));
        QVERIFY(firstId > 0);
        const ZoLesson lesson = foundLesson(QStringLiteral("L-3"), {{"1", "E-31"}, {"2", "E-32"}, {"3", "E-33"}});
        // persistentExerciseId counts from 0, so index 2 is the third member.
        QCOMPARE(lesson.persistentExerciseId(2), QStringLiteral("E-33"));
        // Only E-32 and E-33 get documents; the queued replies are used in order by the two
        // fetches.
        bridge().queue(QStringLiteral("getDownloadXml"), exerciseDocument(QStringLiteral("32")));
        bridge().queue(QStringLiteral("getDownloadXml"), exerciseDocument(QStringLiteral("33")));

        auto download = std::make_unique<ZoDownload>(lesson);
        download->setMainWindow(mFixture.host());
        QList<int> progress;
        // progress is declared before download, so download is destroyed first and the lambda
        // never writes to a list that is gone.
        connect(download->pbStatus, &QProgressBar::valueChanged, this, [&](int v) { progress << v; });
        QSignalSpy complete(download.get(), &ZoDownload::downloadComplete);
        QVERIFY(DownloadBars::run(*download));
        QCOMPARE(complete.size(), 1);
        // The maximum counts all three members, the stored one too, and the bar steps 1, 2, 3
        // through them.
        QCOMPARE(download->pbStatus->maximum(), 3);
        QCOMPARE(progress, QList<int>({1, 2, 3}));
        QStringList downloaded;
        for (const FakeBridge::Call& call : bridge().calls()) {
            // The first argument of each downloadManifest call is the persistent id asked for, so
            // E-31 must not appear.
            if (call.name == QLatin1String("downloadManifest"))
                downloaded << call.args.value(0);
        }
        QCOMPARE(downloaded, QStringList({"E-32", "E-33"}));
        // The stored lesson keeps the member order of its listing, with E-31 under the id it
        // already had.
        QCOMPARE(storedMembers(QStringLiteral("L-3")),
                 QStringList({QString::number(firstId), QString::number(storedIdOf(QStringLiteral("E-32"))),
                              QString::number(storedIdOf(QStringLiteral("E-33")))}));
    }

    // A lesson of one member is stored with that member.
    void lessonOfOneMember()
    {
        const ZoLesson lesson = foundLesson(QStringLiteral("L-4"), {{"1", "E-41"}});
        bridge().queue(QStringLiteral("getDownloadXml"), exerciseDocument(QStringLiteral("41")));
        // This bar gets no main window, and the download still runs and stores the lesson.
        ZoDownload download(lesson);
        QVERIFY(DownloadBars::run(download));
        QVERIFY(storedIdOf(QStringLiteral("E-41")) > 0);
        QCOMPARE(storedMembers(QStringLiteral("L-4")),
                 QStringList{QString::number(storedIdOf(QStringLiteral("E-41")))});
        // The button shown at the end of a finished download is visible.
        QVERIFY(!download.btnDownloadComplete->isHidden());
    }

    // A member that cannot be read, or that the store cannot keep, stops the
    // lesson: members stored before stay, the rest are not fetched, the
    // lesson is not stored, and the bar says which member was refused and
    // why, or could not be stored, and how many were kept.
    void lessonWithAFailingMember_data()
    {
        // Each row has its own lesson pid, so its three members "E-" + pid + 1 to 3 are distinct
        // from every other row's.
        QTest::addColumn<QString>("lessonPid");
        // The member that fails, counted from 1 of 3.
        QTest::addColumn<int>("failing");
        // True when the store is made to refuse the failing member while its document is good.
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("reason");
        // How the message names the member; empty: the message is the reason alone.
        QTest::addColumn<QString>("named");
        // An empty message body cannot be parsed, so the second member, E-52, is refused with
        // "Parsing Error."
        QTest::newRow("second unreadable") << "5" << 2 << false << "<message><body/></message>"
                                           << "Parsing Error."
                                           << "E-52";
        // The document of E-72 is good, so the bar names its term "chien 72"; the reason column is
        // then not part of the message, which only says it could not be stored.
        QTest::newRow("second not kept by the store")
            << "7" << 2 << true << QString() << "The download could not be stored."
            << "chien 72";
        // The failing member is the last, so two members are stored before the lesson stops.
        QTest::newRow("third not xml") << "8" << 3 << false << "<<not xml"
                                       << "Parsing Error."
                                       << "E-83";
        // The first member fails, so nothing is kept and the message reports 0 of 3.
        QTest::newRow("first unreadable") << "10" << 1 << false << "<message><body/></message>"
                                          << "Parsing Error."
                                          << "E-101";
        // An empty document gives "Network Error." and, with named empty, the message is that
        // reason alone.
        QTest::newRow("second without a document") << "9" << 2 << false << ""
                                                   << "Network Error." << QString();
    }

    void lessonWithAFailingMember()
    {
        QFETCH(QString, lessonPid);
        QFETCH(int, failing);
        QFETCH(bool, refused);
        QFETCH(QString, document);
        QFETCH(QString, reason);
        QFETCH(QString, named);
        QStringList members;
        QList<QPair<QString, QString>> listed;
        // For lessonPid "5" the members are E-51, E-52 and E-53, listed with the sequence numbers
        // 1 to 3.
        for (int i = 1; i <= 3; ++i) {
            members << QStringLiteral("E-%1%2").arg(lessonPid).arg(i);
            listed.append({QString::number(i), members.last()});
        }
        const ZoLesson lesson = foundLesson(QStringLiteral("L-") + lessonPid, listed);
        // Only the members before the failing one get good documents, queued in the order they are
        // fetched.
        for (int i = 1; i < failing; ++i)
            bridge().queue(QStringLiteral("getDownloadXml"), exerciseDocument(lessonPid + QString::number(i)));
        if (refused) {
            // The refusal is set in the database file itself, for the failing member's persistent
            // id.
            QVERIFY(StoreRefusal::refuse(mFixture.tree().tree().filePath(QStringLiteral("vireda.db")),
                                         members.at(failing - 1)));
            bridge().queue(QStringLiteral("getDownloadXml"), exerciseDocument(lessonPid + QString::number(failing)));
        } else {
            bridge().queue(QStringLiteral("getDownloadXml"), document);
        }
        ZoDownload download(lesson);
        QSignalSpy complete(&download, &ZoDownload::downloadComplete);
        // The bar hands on to the next job in the queue exactly once, even though it failed.
        QSignalSpy next(&download, &ZoDownload::signalMoveNextToHeadOfQueue);
        QVERIFY(DownloadBars::run(download));
        QCOMPARE(complete.size(), 0);
        QCOMPARE(next.size(), 1);
        QCOMPARE(download.btnError->text(), QStringLiteral("Error"));
        QVERIFY(download.btnError->isEnabled());
        QCOMPARE(download.message(),
                 named.isEmpty() ? reason : memberRefused(failing, 3, named, refused ? QString() : reason));
        // For failing 2, only E-51 is stored; the failing member and those after it are not.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(storedIdOf(members.at(i)) > 0, i < failing - 1);
        // The lesson itself is never stored when a member fails.
        QCOMPARE(storedIdOf(QStringLiteral("L-") + lessonPid), 0);
        QStringList fetched;
        for (const FakeBridge::Call& call : bridge().calls()) {
            if (call.name == QLatin1String("downloadManifest"))
                fetched << call.args.value(0);
        }
        // Members after the failing one are never asked for: for failing 2, the fetched list is
        // the first two ids.
        QCOMPARE(fetched, members.mid(0, failing));
    }

    // The client ends the second member's transfer for a reason of its own:
    // the bar names the member by its term and gives the client's reason;
    // the first member stays stored whole, nothing of the second is kept,
    // the lesson is not stored, and the program stays online.
    void memberEndedByTheClient_data()
    {
        // n makes the member ids "E-" + n + "a", "b" and "c", and the lesson "L-" + n.
        QTest::addColumn<QString>("n");
        // The download status the client gives for the second member when it ends the transfer.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("refusal"); // as the client gives it
        QTest::addColumn<QString>("reason");  // as the bar gives it
        QTest::addColumn<bool>("refused");    // else: not stored on this computer
        // The disk-full case is not a refusal, so the bar says the member could not be stored and
        // adds the client's reason.
        QTest::newRow("disk full") << "C1"
                                   << "-3"
                                   << "the disk is full"
                                   << "The disk is full: what arrived could not be written on this computer, and "
                                      "nothing of it was kept. Please free some space on the disk, then download "
                                      "again."
                                   << false;
        // Sound refusals share the status "-2"; the client's text after "sound: " becomes the
        // bar's reason.
        QTest::newRow("sound cut short") << "C2"
                                         << "-2"
                                         << "sound: it arrived cut short"
                                         << "The exercise's sound was refused: it arrived cut short." << true;
        QTest::newRow("MS-ADPCM sound") << "C3"
                                        << "-2"
                                        << "sound: its encoding (MS-ADPCM) does not play"
                                        << "The exercise's sound was refused: its encoding (MS-ADPCM) does not play."
                                        << true;
        QTest::newRow("sound larger than the limit")
            << "C4"
            << "-2"
            << "sound: it is larger than 32 MB"
            << "The exercise's sound was refused: it is larger than 32 MB." << true;
    }

    void memberEndedByTheClient()
    {
        QFETCH(QString, n);
        QFETCH(QString, status);
        QFETCH(QString, refusal);
        QFETCH(QString, reason);
        QFETCH(bool, refused);
        const QStringList members{QStringLiteral("E-%1a").arg(n), QStringLiteral("E-%1b").arg(n),
                                  QStringLiteral("E-%1c").arg(n)};
        const ZoLesson lesson = foundLesson(QStringLiteral("L-") + n,
                                            {{"1", members.at(0)}, {"2", members.at(1)}, {"3", members.at(2)}});
        // A snapshot of Content, so the test can show that nothing of the ended transfer was left
        // there.
        const QMap<QString, qint64> contentBefore = contentSizes();
        // Status replies are used in order: 100 ends the first member at once, 40 shows the second
        // one moving, and the row's status then ends it.
        bridge().queue(QStringLiteral("getDownloadStatus"), QStringLiteral("100"));
        bridge().queue(QStringLiteral("getDownloadStatus"), QStringLiteral("40"));
        bridge().queue(QStringLiteral("getDownloadStatus"), status);
        // The first member's document is queued once; every later getDownloadXml gets the second
        // member's document.
        bridge().queue(QStringLiteral("getDownloadXml"), exerciseDocument(n + QStringLiteral("a")));
        bridge().setDefault(QStringLiteral("getDownloadXml"), exerciseDocument(n + QStringLiteral("b")));
        bridge().setDefault(QStringLiteral("getDownloadRefusal"), refusal);
        ZoDownload download(lesson);
        download.setMainWindow(mFixture.host());
        QSignalSpy complete(&download, &ZoDownload::downloadComplete);
        QSignalSpy offline(&download, &ZoDownload::signalMoveToOfflineMode);
        QVERIFY(DownloadBars::run(download));
        QCOMPARE(complete.size(), 0);
        QCOMPARE(download.btnError->text(), QStringLiteral("Error"));
        // The bar names the second member by its term "chien " + n + "b", so its document was read
        // before the client ended the transfer.
        QCOMPARE(download.message(), memberRefused(2, 3, QStringLiteral("chien %1b").arg(n), reason, refused));
        // Ending the transfer must not take the bar or its host window offline.
        QCOMPARE(offline.size(), 0);
        QCOMPARE(mFixture.host()->offlineMoves, 0);
        QVERIFY(storedIdOf(members.at(0)) > 0);
        std::unique_ptr<ZoExercise> first(
            store()->getExercise(QStringLiteral("Exercise"), QString::number(storedIdOf(members.at(0)))));
        QVERIFY(first);
        // The first member is stored whole, with its own term.
        QCOMPARE(first->term(), QStringLiteral("chien %1a").arg(n));
        QCOMPARE(storedIdOf(members.at(1)), 0);
        // No media row is kept for the second member's sound either.
        QCOMPARE(storedIdOf(QStringLiteral("MEDIA-%1b").arg(n)), 0);
        QCOMPARE(storedIdOf(members.at(2)), 0);
        QCOMPARE(storedIdOf(QStringLiteral("L-") + n), 0);
        // Sizes and names both match, so no file was added or changed in Content.
        QCOMPARE(contentSizes(), contentBefore);
    }

    // A lesson stored already only hands on its members.
    void storedLessonIsNotDownloaded()
    {
        // The first run stores L-6 with its single member.
        const ZoLesson lesson = foundLesson(QStringLiteral("L-6"), {{"1", "E-61"}});
        bridge().queue(QStringLiteral("getDownloadXml"), exerciseDocument(QStringLiteral("61")));
        ZoDownload first(lesson);
        QVERIFY(DownloadBars::run(first));
        QVERIFY(storedIdOf(QStringLiteral("L-6")) > 0);
        // Resetting the bridge empties its log, so any call made by the second run would show.
        bridge().reset();
        ZoDownload again(lesson);
        QSignalSpy complete(&again, &ZoDownload::downloadComplete);
        QVERIFY(DownloadBars::run(again));
        QCOMPARE(complete.size(), 1);
        // The lesson handed on carries the id E-61 was stored under, at member index 0.
        QCOMPARE(again.lesson().exerciseId(0), QString::number(storedIdOf(QStringLiteral("E-61"))));
        // The second run asks the bridge for nothing at all.
        QVERIFY(bridge().calls().isEmpty());
    }

    // Hostile member documents: nothing of them is stored, the job says why
    // on its bar, and the program stays online.
    void hostileMember_data()
    {
        // The member ids are "E-" + n and the lesson "L-" + n, one member per lesson.
        QTest::addColumn<QString>("n");
        QTest::addColumn<QString>("document");
        // The status given to every getDownloadStatus call of the row.
        QTest::addColumn<QString>("status");
        // When not null, these bytes are written as the member's sound file before the run.
        QTest::addColumn<QByteArray>("soundFile");
        QTest::addColumn<QString>("message");
        // How the refusal names the member: its term once its document was read.
        QTest::addColumn<QString>("named");
        // A name given as an attribute of media_manifest is not the name element the exercise
        // needs, so the row expects kOneSound.
        const QString attribute = QStringLiteral(
            "<media_manifest fluencyLevelID=\"3\" mediaManifestFileName=\"../../../../etc/hostname\">");
        QTest::newRow("name in an attribute")
            << "H1" << withMedia("H1", attribute) << "100" << QByteArray() << kOneSound << "E-H1";
        // An attribute beside a proper name element still counts against exactly one sound.
        QTest::newRow("attribute beside the element")
            << "H2"
            << withMedia("H2", attribute + QStringLiteral("<mediaManifestFileName>chien%1.ogg</mediaManifestFileName>"))
            << "100" << QByteArray() << kOneSound << "E-H2";
        // The original name element plus a second one make two sounds.
        QTest::newRow("two elements")
            << "H3"
            << withMedia("H3", mediaPart("%1") + QStringLiteral("<mediaManifestFileName>b.wav</mediaManifestFileName>"))
            << "100" << QByteArray() << kOneSound << "E-H3";
        // Markup inside the name leaves the name element holding a child element instead of plain
        // text.
        QTest::newRow("markup in the name") << "H4" << withMedia("H4", namedMedia(QStringLiteral("a<b/>.wav"))) << "100"
                                            << QByteArray() << kOneSound << "E-H4";
        // These rows give a single name that is not a plain file name: one that climbs up, an
        // absolute one, one with a line feed, a tab, a right-to-left override character, or an
        // empty one.
        QTest::newRow("climbs") << "H5" << withMedia("H5", namedMedia(QStringLiteral("../../../../etc/hostname")))
                                << "100" << QByteArray() << kNotPlain << "E-H5";
        QTest::newRow("absolute") << "H6" << withMedia("H6", namedMedia(QStringLiteral("/etc/hostname"))) << "100"
                                  << QByteArray() << kNotPlain << "E-H6";
        QTest::newRow("line feed") << "H7" << withMedia("H7", namedMedia(QStringLiteral("a&#10;b.wav"))) << "100"
                                   << QByteArray() << kNotPlain << "E-H7";
        QTest::newRow("tab") << "H8" << withMedia("H8", namedMedia(QStringLiteral("a&#9;b.wav"))) << "100"
                             << QByteArray() << kNotPlain << "E-H8";
        QTest::newRow("right-to-left override")
            << "H9" << withMedia("H9", namedMedia(QStringLiteral("evil\u202Evaw.exe"))) << "100" << QByteArray()
            << kNotPlain << "E-H9";
        QTest::newRow("empty name") << "H10" << withMedia("H10", namedMedia(QString())) << "100" << QByteArray()
                                    << kNotPlain << "E-H10";
        // The document is for H99 while E-H11 was asked for.
        QTest::newRow("another exercise") << "H11" << exerciseDocument(QStringLiteral("H99")) << "100" << QByteArray()
                                          << "The peer sent another exercise than the one asked for."
                                          << "E-H11";
        // One field more than MaxFieldsPerExercise; the expected message writes the limit as 1000,
        // so both must change together.
        QTest::newRow("too many fields")
            << "H12"
            << statusReply(QStringLiteral("1"), QStringLiteral("downloadExerciseReply"),
                           exerciseElement(QStringLiteral("H12"), manyFields(ContentGate::MaxFieldsPerExercise + 1)))
            << "100" << QByteArray() << "The exercise has more than 1000 fields."
            << "E-H12";
        // Refused by the client: named by the term of the document that came.
        QTest::newRow("sound refused by the client")
            << "H13" << exerciseDocument(QStringLiteral("H13")) << "-2" << QByteArray() << kSoundRefused << "chien H13";
        // A name that climbs, in a document that came with the client's status "-2", is reported
        // as not plain and named by its term.
        QTest::newRow("name refused by the client") << "H14" << withMedia("H14", namedMedia(QStringLiteral("../x.wav")))
                                                    << "-2" << QByteArray() << kNotPlain << "chien H14";
        // A sound the client kept is read again; the bar gives the reader's reason.
        QTest::newRow("sound not a WAV file") << "H15" << exerciseDocument(QStringLiteral("H15")) << "100"
                                              << QByteArray("MZ\x90\0\x03\0\0\0\x04\0\0\0 program", 20)
                                              << "The exercise's sound was refused: it is not a WAV sound."
                                              << "chien H15";
        // TestSound::wav builds a sound file the reader accepts as WAV but refuses for the channel
        // count or the sample rate named in the message.
        QTest::newRow("sound of 9 channels") << "H16" << exerciseDocument(QStringLiteral("H16")) << "100"
                                             << TestSound::wav(1, 9, 16000, 16, QByteArray(36, '\x10'))
                                             << "The exercise's sound was refused: it has 9 channels, more than 8."
                                             << "chien H16";
        QTest::newRow("sound at 999 Hz") << "H17" << exerciseDocument(QStringLiteral("H17")) << "100"
                                         << TestSound::wav(1, 1, 999, 16, QByteArray(36, '\x10'))
                                         << "The exercise's sound was refused: its sample rate of 999 Hz does not play."
                                         << "chien H17";
    }

    void hostileMember()
    {
        QFETCH(QString, n);
        QFETCH(QString, document);
        QFETCH(QString, status);
        QFETCH(QByteArray, soundFile);
        QFETCH(QString, message);
        QFETCH(QString, named);
        // One member per lesson, so the message always reads "of 1" and "Kept on this computer:
        // 0".
        const QString member = QStringLiteral("E-") + n;
        const ZoLesson lesson = foundLesson(QStringLiteral("L-") + n, {{"1", member}});
        QCOMPARE(lesson.persistentExerciseId(0), member);
        // The sound sits where the exercise's sound name, chien + n + ".ogg", points in Content.
        QFile sound(QDir::current().filePath(QStringLiteral("Content/chien%1.ogg").arg(n)));
        // Only rows with bytes write the file; mkpath makes Content when no earlier test did.
        if (!soundFile.isNull()) {
            QVERIFY(QDir::current().mkpath(QStringLiteral("Content")));
            QVERIFY(sound.open(QIODevice::WriteOnly));
            sound.write(soundFile);
            sound.close();
        }
        // Defaults, not queues, so every look at the status and every document request of the run
        // gets the same reply.
        bridge().setDefault(QStringLiteral("getDownloadStatus"), status);
        bridge().setDefault(QStringLiteral("getDownloadXml"), document);
        auto download = std::make_unique<ZoDownload>(lesson);
        download->setMainWindow(mFixture.host());
        QSignalSpy complete(download.get(), &ZoDownload::downloadComplete);
        QSignalSpy offline(download.get(), &ZoDownload::signalMoveToOfflineMode);
        QVERIFY(DownloadBars::run(*download));
        // The file is removed before any check, since a failed QCOMPARE returns at once and would
        // leave it for later tests.
        sound.remove();
        QCOMPARE(complete.size(), 0);
        QCOMPARE(download->btnError->text(), QStringLiteral("Error"));
        // memberRefused with one member of one, so the message reports 0 kept.
        QCOMPARE(download->message(), memberRefused(1, 1, named, message));
        QCOMPARE(offline.size(), 0);
        QCOMPARE(mFixture.host()->offlineMoves, 0);
        QCOMPARE(storedIdOf(member), 0);
        // No media row is kept for the refused sound.
        QCOMPARE(storedIdOf(QStringLiteral("MEDIA-") + n), 0);
        QCOMPARE(storedIdOf(QStringLiteral("L-") + n), 0);
    }

    // A found exercise whose sound name is not plain is not fetched at all; one
    // whose downloaded document is hostile is not stored.
    void hostileExercise_data()
    {
        // Rows use their own numbers, so each one stores or refuses a different "E-" + n.
        QTest::addColumn<QString>("n");
        // The media part of the exercise as the search finds it.
        QTest::addColumn<QString>("found");
        // The media part of the downloaded document; null when the download is not meant to be
        // reached.
        QTest::addColumn<QString>("document");
        // Whether a downloadExercise call must be made.
        QTest::addColumn<bool>("fetched");
        QTest::addColumn<QString>("message");
        const QString climbing = namedMedia(QStringLiteral("../../../../etc/hostname"));
        const QString attribute = QStringLiteral(
            "<media_manifest fluencyLevelID=\"3\" mediaManifestFileName=\"../../../../etc/hostname\">");
        // A name found in the search that climbs, or sits in an attribute, stops the bar before
        // anything is fetched and is reported as not plain.
        QTest::newRow("found name climbs") << "X1" << climbing << QString() << false << kNotPlain;
        QTest::newRow("found name in an attribute") << "X2" << attribute << QString() << false << kNotPlain;
        // A search result with a proper name, followed by a downloaded document with a bad one:
        // fetched, then refused.
        QTest::newRow("downloaded name climbs") << "X3" << mediaPart("%1") << climbing << true << kNotPlain;
        // The same attribute is reported differently once downloaded: as not exactly one sound,
        // where in the search it was not plain.
        QTest::newRow("downloaded name in an attribute") << "X4" << mediaPart("%1") << attribute << true << kOneSound;
    }

    void hostileExercise()
    {
        QFETCH(QString, n);
        QFETCH(QString, found);
        QFETCH(QString, document);
        QFETCH(bool, fetched);
        QFETCH(QString, message);
        QString element = exerciseElement(n);
        // The search element is built as in withMedia, with "%1" filled by n.
        element.replace(mediaPart(n), QString(found).replace(QStringLiteral("%1"), n));
        // The manager's own queryExercises parses this reply, so the found exercise carries the
        // bad name exactly as a search would.
        bridge().queue(QStringLiteral("sendQuery"), exerciseQueryReply(element, 1));
        int status = 0;
        int total = 0;
        const ZoExercise exercise =
            CourierOverFakeBridge::manager()
                ->queryExercises({{"Term", "x"}, {"LanguageID", "fra"}, {"MaxResults", "20"}, {"PageNum", "1"}},
                                 &status, &total)
                .value(0);
        QCOMPARE(exercise.pId(), QStringLiteral("E-") + n);
        if (!document.isNull())
            bridge().setDefault(QStringLiteral("getDownloadXml"), withMedia(n, document));
        auto download = bar(exercise);
        QSignalSpy complete(download.get(), &ZoDownload::downloadComplete);
        QVERIFY(DownloadBars::run(*download));
        QCOMPARE(complete.size(), 0);
        QCOMPARE(download->message(), message);
        QCOMPARE(mFixture.host()->offlineMoves, 0);
        // Nothing is stored in any row, fetched or not.
        QCOMPARE(storedIdOf(exercise.pId()), 0);
        bool asked = false;
        for (const FakeBridge::Call& call : bridge().calls())
            asked = asked || call.name == QLatin1String("downloadExercise");
        QCOMPARE(asked, fetched);
    }

    // A lesson that lists itself is refused before anything is fetched.
    void selfListingLesson()
    {
        // L-S lists itself as its second member.
        const ZoLesson lesson = foundLesson(QStringLiteral("L-S"), {{"1", "E-S1"}, {"2", "L-S"}});
        QCOMPARE(lesson.persistentExerciseId(1), QStringLiteral("L-S"));
        ZoDownload download(lesson);
        download.setMainWindow(mFixture.host());
        QVERIFY(DownloadBars::run(download));
        // The refusal names the lesson listing itself, not any member.
        QCOMPARE(download.message(), QStringLiteral("The lesson lists itself as one of its exercises."));
        QCOMPARE(storedIdOf(QStringLiteral("L-S")), 0);
        // E-S1 comes first in the lesson and is still not stored, so the check is made before any
        // member is fetched.
        QCOMPARE(storedIdOf(QStringLiteral("E-S1")), 0);
        for (const FakeBridge::Call& call : bridge().calls())
            QVERIFY(call.name != QLatin1String("downloadManifest"));
    }

    // Search replies past a limit are refused whole, as past a limit (not as
    // a broken service): nothing of them is used.
    void searchRepliesPastALimit_data()
    {
        // Picks queryLessons when true and queryExercises when false.
        QTest::addColumn<bool>("lessons");
        QTest::addColumn<QString>("reply");
        // count exercise rows, with the reply's total set to count too.
        const auto results = [](int count) {
            QString rows;
            for (int i = 0; i < count; ++i)
                rows += exerciseElement(QStringLiteral("R%1").arg(i));
            return exerciseQueryReply(rows, count);
        };
        // Two lessons: a small one, then L-M with count members, so the limit is crossed inside a
        // reply that also holds a valid lesson.
        const auto members = [](int count) {
            QList<QPair<QString, QString>> ids;
            for (int i = 1; i <= count; ++i)
                ids.append({QString::number(i), QStringLiteral("E-M%1").arg(i)});
            return lessonQueryReply(lessonElement(QStringLiteral("L-1"), {{"1", "E-1"}})
                                        + lessonElement(QStringLiteral("L-M"), ids),
                                    2);
        };
        // One row past MaxResultRows, then far past it.
        QTest::newRow("results: limit + 1") << false << results(ContentGate::MaxResultRows + 1);
        QTest::newRow("results: 10^5") << false << results(100000);
        // One member past MaxLessonMembers, then far past it.
        QTest::newRow("members: limit + 1") << true << members(ContentGate::MaxLessonMembers + 1);
        QTest::newRow("members: 10^5") << true << members(100000);
        // What the client gives for a reply it stopped reading at its limit.
        QTest::newRow("reply past the client's limit")
            << false << QStringLiteral("reply refused: larger than the limit");
        // MaxDocumentLength spaces inside the reply make the whole document longer than the
        // reader's limit.
        QTest::newRow("reply longer than the reader's limit")
            << true << lessonQueryReply(QString(BoundedXml::MaxDocumentLength, QLatin1Char(' ')), 1);
    }

    void searchRepliesPastALimit()
    {
        QFETCH(bool, lessons);
        QFETCH(QString, reply);
        bridge().queue(QStringLiteral("sendQuery"), reply);
        // Term and Title are both given, so the same criteria serve either query.
        const QHash<QString, QString> criteria{
            {"Term", "x"}, {"Title", "x"}, {"LanguageID", "fra"}, {"MaxResults", "20"}, {"PageNum", "1"}};
        int status = 0;
        int total = 0;
        INetManager* net = CourierOverFakeBridge::manager();
        const qsizetype found = lessons ? net->queryLessons(criteria, &status, &total).size()
                                        : net->queryExercises(criteria, &status, &total).size();
        // Nothing of the reply is used: no results, the status ReplyPastLimit, and a total of 0
        // even where the reply gave one.
        QCOMPARE(found, 0);
        QCOMPARE(status, INetManager::ReplyPastLimit);
        QCOMPARE(total, 0);
    }

    // The status is looked at before any wait: a finished member moves on
    // after one look.
    void finishedMemberIsLookedAtOnce()
    {
        const ZoLesson lesson = foundLesson(QStringLiteral("L-P"), {{"1", "E-P1"}, {"2", "E-P2"}, {"3", "E-P3"}});
        // Each member gets its document, in order, and no download status is set by the test.
        for (const QString n : {"P1", "P2", "P3"})
            bridge().queue(QStringLiteral("getDownloadXml"), exerciseDocument(n));
        ZoDownload download(lesson);
        QSignalSpy complete(&download, &ZoDownload::downloadComplete);
        QVERIFY(DownloadBars::run(download));
        QCOMPARE(complete.size(), 1);
        int looks = 0;
        for (const FakeBridge::Call& call : bridge().calls())
            looks += call.name == QLatin1String("getDownloadStatus") ? 1 : 0;
        // Three members, three looks: one status call each, none repeated while waiting.
        QCOMPARE(looks, 3);
    }

    // A transfer given up for making no progress is cancelled, so that the
    // client stops it and removes its partial file.
    void givenUpTransferIsCancelled()
    {
        const ZoLesson lesson = foundLesson(QStringLiteral("L-G"), {{"1", "E-G1"}});
        // Every status look answers "0", so the transfer never makes progress.
        bridge().setDefault(QStringLiteral("getDownloadStatus"), QStringLiteral("0"));
        ZoDownload download(lesson);
        download.setMainWindow(mFixture.host());
        // Shorter time limits let the bar give up within the test's run.
        download.setTimeLimits(50, 100);
        QVERIFY(DownloadBars::run(download));
        // Giving up is reported as "Network Error."
        QCOMPARE(download.message(), QStringLiteral("Network Error."));
        QStringList cancelled;
        for (const FakeBridge::Call& call : bridge().calls()) {
            if (call.name == QLatin1String("cancelDownload"))
                cancelled << call.args.value(0);
        }
        // Exactly one cancelDownload call is made, with the argument compared here.
        QCOMPARE(cancelled, QStringList{QStringLiteral("4")});
        // Nothing of the given-up member is stored.
        QCOMPARE(storedIdOf(QStringLiteral("E-G1")), 0);
    }

    // A transfer running when the program goes offline, or when the learner
    // signs out after it went offline, is cancelled so that the client stops
    // it and removes its partial file; the bar ends with its reason.
    void offlineOrSignOutCancelsTheTransfer_data()
    {
        // Chooses between going offline and signing out after going offline.
        QTest::addColumn<bool>("signOut");
        QTest::newRow("the program goes offline") << false;
        QTest::newRow("sign-out after going offline") << true;
    }

    void offlineOrSignOutCancelsTheTransfer()
    {
        QFETCH(bool, signOut);
        const ZoExercise exercise = foundExercise(QStringLiteral("OF"));
        // Every status look answers "10", so the transfer is still running when the timer fires.
        bridge().setDefault(QStringLiteral("getDownloadStatus"), QStringLiteral("10"));
        auto download = bar(exercise);
        INetManager* net = CourierOverFakeBridge::manager();
        bool ran = false;
        // As the main window goes offline: every service flag off.
        QTimer::singleShot(100, download.get(), [&] {
            ran = true;
            // Both cases first turn every service flag off, as the program does on going offline.
            net->resetServiceFlags();
            if (signOut)
                download->abandon(); // the tab closes its bars at sign-out
            else
                net->setOfflineLogin(1);
        });
        // finished tells the test when the bar ended with its reason.
        QSignalSpy finished(download.get(), &ZoDownload::finished);
        // The bar is started directly here, so the test can act while its transfer runs.
        download->start();
        // Ended with its reason, or abandoned without a word.
        QTRY_VERIFY(ran && (signOut || !finished.isEmpty()));
        QCOMPARE(finished.size(), signOut ? 0 : 1);
        QStringList cancelled;
        for (const FakeBridge::Call& call : bridge().calls()) {
            if (call.name == QLatin1String("cancelDownload"))
                cancelled << call.args.value(0);
        }
        // The running transfer is cancelled exactly once, in both cases.
        QCOMPARE(cancelled, QStringList{QStringLiteral("3")});
        QCOMPARE(storedIdOf(exercise.pId()), 0);
        // The bar never moves its host window offline itself.
        QCOMPARE(mFixture.host()->offlineMoves, 0);
        if (!signOut) {
            // The Error button is shown only when the bar ended with its reason, not when it was
            // abandoned.
            QVERIFY(download->btnError->isVisibleTo(download.get()));
            QCOMPARE(download->btnError->text(), QStringLiteral("Error"));
            QCOMPARE(download->message(), QStringLiteral("The program went offline, so the download was stopped."));
        }
        // The bar is destroyed before the manager is unloaded.
        download.reset();
        // The next test gets a manager started afresh.
        CourierOverFakeBridge::unload();
    }

    // A translated exercise stored only as a translation of another is still
    // downloaded, and then stored with its sound.
    void translatedExerciseIsDownloaded()
    {
        // T0's download brings along a translation for T1.
        const ZoExercise first = foundExercise(QStringLiteral("T0"));
        bridge().setDefault(QStringLiteral("getTranslationXml"), translationDocument({"T1"}));
        auto download = bar(first);
        QVERIFY(DownloadBars::run(*download));
        QVERIFY(storedIdOf(QStringLiteral("E-T0")) > 0);
        // E-T1 now has a row in the store from that translation.
        QVERIFY(storedIdOf(QStringLiteral("E-T1")) > 0);
        // That row does not count as a stored exercise, which is the case this test sets up.
        QVERIFY(!ZoDbHelper().isExerciseStored(QStringLiteral("E-T1")));
        // Resetting the bridge clears its log, so the check below sees only calls of the second
        // download.
        bridge().reset();
        const ZoExercise translated = foundExercise(QStringLiteral("T1"));
        auto second = bar(translated);
        QSignalSpy complete(second.get(), &ZoDownload::downloadComplete);
        QVERIFY(DownloadBars::run(*second));
        QCOMPARE(complete.size(), 1);
        bool asked = false;
        for (const FakeBridge::Call& call : bridge().calls())
            asked = asked || call.name == QLatin1String("downloadExercise");
        // The second download still asks for T1's exercise.
        QVERIFY(asked);
        QVERIFY(ZoDbHelper().isExerciseStored(QStringLiteral("E-T1")));
        // After the download the bar's exercise carries its sound name, chienT1.ogg.
        QCOMPARE(second->exercise().mediaName(), QStringLiteral("chienT1.ogg"));
    }
};

// QTEST_MAIN runs each private slot in order, with init before each one; the moc include is needed
// because this Q_OBJECT class is declared in the .cpp file.
QTEST_MAIN(TestDownloadParsed)
#include "tst_downloadparsed.moc"
