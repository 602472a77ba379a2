// One side of the end-to-end run: started by tst_courier_endtoend inside a
// temporary ready-to-run tree, with the real bridge, Java client and a shared
// peer service. "uploader" registers, signs in and uploads; "downloader"
// registers another user, searches, downloads, stores and signs in offline.

#include "AgentSession.h"
#include "BridgeLibrary.h"
#include "IDbManager.h"
#include "INetManager.h"
#include "IUserResource.h"
#include "XmlPathMap.h"
#include "ZoDbHelper.h"
#include "ZoExercise.h"
#include "ZoLesson.h"
#include "ZoTranslation.h"
#include "ZoUser.h"
#include "ZoUserFluency.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QtTest>

#include <memory>

using Table = QHash<QString, QString>;

namespace {

// The downloader checks its results against these same constants. Its search term "chien" must
// stay part of kTerm, and its lesson query "Animals" must stay part of kLessonTitle, or those
// queries find nothing.
const QString kTerm = QStringLiteral("chien endtoend");
const QString kTranslation = QStringLiteral("dog endtoend");
const QString kSoundName = QStringLiteral("endtoend-chien.ogg");
const QString kLessonTitle = QStringLiteral("Animals endtoend");
// This seed goes to addRecordedExercise to make the sound, and later to AgentSession::soundBytes
// to rebuild the bytes the downloaded file must equal. Both calls must use the same value.
const int kSoundSeed = 7;

} // namespace

// QtTest runs the private slots as test functions in declaration order, with initTestCase first
// and cleanupTestCase last. refusedRegistration_data supplies the rows for refusedRegistration.
class EndToEndAgent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void uploader();
    void downloader();
    void hostile();
    void refusedRegistration_data();
    void refusedRegistration();

private:
    // Sends a message as written through the bridge, as the signed-in user; the reply's status.
    QString sendRaw(const QString& type, const QString& body, QString* reply = nullptr);
    // Uploads exercise XML through sendRaw and returns the persistent id from the reply. It
    // returns an empty string when the status is not "1".
    QString uploadRaw(const QString& exercise);
    // Registers the user, signs in, then checks that the stored user holds exactly two fluencies:
    // French and English.
    void registerAndSignIn(const QString& name, const QString& password);
    // Returns 1 when the exercise is uploaded now or already has a persistent id. Returns 0 when
    // it cannot be loaded or the upload fails.
    int uploadExerciseOnly(const QString& exerciseId);

    // initTestCase copies the three pointers from this session after opening it. They are not
    // deleted here.
    AgentSession mSession;
    INetManager* mNet = nullptr;
    IDbManager* mDb = nullptr;
    IUserResource* mUsers = nullptr;
};

void EndToEndAgent::initTestCase()
{
    // open must come before net(), db() and users() are read below.
    mSession.open();
    mNet = mSession.net();
    mDb = mSession.db();
    mUsers = mSession.users();
}

void EndToEndAgent::cleanupTestCase()
{
    mSession.close();
}

void EndToEndAgent::registerAndSignIn(const QString& name, const QString& password)
{
    // Only fluency slot 2 (English, top level, GB, non-speaking) is given here. The French fluency
    // checked below is not set in this call.
    const Table fields = mSession.accountFields(name, password,
                                                {{"FirstName", "First " + name},
                                                 {"StateProv", "IDF"},
                                                 {"FLocality1", "Paris"},
                                                 {"FLocaleDesc1", "Parisian"},
                                                 {"FLanguage2", mSession.languageName("eng")},
                                                 {"FFluencyLevel2", mSession.topLevelName()},
                                                 {"FCountry2", mSession.countryName("GB")},
                                                 {"FNonSpeaking2", "1"}});
    // The first registration must return 1. Sending the same fields again must be refused with -1,
    // so duplicates are covered too.
    QCOMPARE(mNet->registerAccount(fields), 1);
    QCOMPARE(mNet->registerAccount(fields), -1);
    // A failing QCOMPARE inside signIn only returns from signIn, so the test state is checked
    // before going on.
    mSession.signIn(name, password);
    if (QTest::currentTestFailed())
        return;

    // select returns heap objects, which qDeleteAll releases at the end.
    const QList<ZoUser*> stored = mDb->select(QStringLiteral("User"), {{"Username", name}});
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first()->fluencyCount(), 2);
    QStringList languages;
    for (ZoUserFluency* fluency : stored.first()->fluencies())
        languages << fluency->language();
    // Both lists are sorted so the comparison does not depend on the order the fluencies are
    // stored in.
    languages.sort();
    QStringList expected{mSession.languageName("fra"), mSession.languageName("eng")};
    expected.sort();
    QCOMPARE(languages, expected);
    qDeleteAll(stored);
}

// As the upload dialog does it: send, then record the persistent ids.
int EndToEndAgent::uploadExerciseOnly(const QString& exerciseId)
{
    ZoDbHelper helper;
    // "0" is the id of an exercise never uploaded. Any other value counts as done, and nothing is
    // sent.
    if (helper.persistentIdOf(exerciseId) != QLatin1String("0"))
        return 1;
    // The unique_ptr frees the loaded exercise on every return path below.
    std::unique_ptr<ZoExercise> exercise(mDb->getExercise(QStringLiteral("Exercise"), exerciseId));
    if (!exercise)
        return 0;
    const Table reply = mNet->uploadExercise(exerciseId, exercise->mediaName());
    // A timeout marked "yes" or a missing PId both count as failure. The reply is logged and the
    // ids are left unassigned.
    if (reply.value("timedOut") == QLatin1String("yes") || reply.value("PId").isEmpty()) {
        qWarning() << "upload of" << exerciseId << "gave" << reply;
        return 0;
    }
    // The exercise and term ids are always recorded. The media id is recorded only when the reply
    // carries PersistentMediaId.
    helper.assignPersistentId(exercise->id(), reply.value("PId"), false);
    helper.assignPersistentId(exercise->termId(), reply.value("PersistentTermId"), false);
    if (reply.contains(QStringLiteral("PersistentMediaId")))
        helper.assignPersistentId(exercise->mediaId(), reply.value("PersistentMediaId"), false);
    return 1;
}

void EndToEndAgent::uploader()
{
    registerAndSignIn(qEnvironmentVariable("ENDTOEND_FIRST_USER"), QStringLiteral("first.pass1"));
    if (QTest::currentTestFailed())
        return;

    // Creates a local exercise with the term, a sound built from the seed, and a translation. It
    // returns the local id, or empty on failure.
    const QString exerciseId = mSession.addRecordedExercise(kTerm, kSoundName, kSoundSeed, kTranslation);
    QVERIFY(!exerciseId.isEmpty());

    QCOMPARE(uploadExerciseOnly(exerciseId), 1);
    ZoDbHelper helper;
    QVERIFY(helper.persistentIdOf(exerciseId) != QLatin1String("0"));

    // Each group is a comma-separated pair. Part 0 goes to uploadManifest as a translation, and
    // part 1 is uploaded as an exercise. For "12,13", exercise 13 is uploaded before translation
    // 12 is sent.
    const QStringList groups = helper.translationRelatives(exerciseId);
    QCOMPARE(groups.size(), 1);
    const QStringList parts = groups.first().split(QLatin1Char(','));
    QCOMPARE(parts.size(), 2);
    QCOMPARE(uploadExerciseOnly(parts.at(1)), 1);
    const Table translation = mNet->uploadManifest(parts.at(0), QStringLiteral("uploadTranslation"));
    QVERIFY2(!translation.value("PId").isEmpty(), qPrintable(translation.value("Error")));
    helper.assignPersistentId(parts.at(0), translation.value("PId"), false);

    // The lesson wraps the uploaded exercise. The downloader later expects that exercise's pId at
    // position 0 of the lesson.
    const QString lessonId = mSession.addLesson(kLessonTitle, QStringLiteral("Pets"), {exerciseId});
    QVERIFY(!lessonId.isEmpty());
    const Table lessonReply = mNet->uploadManifest(lessonId, QStringLiteral("uploadLesson"));
    QVERIFY2(!lessonReply.value("PId").isEmpty(), qPrintable(lessonReply.value("Error")));
}

void EndToEndAgent::downloader()
{
    // The downloader compares the creator with ENDTOEND_FIRST_USER, so both variables must be set
    // for this run.
    const QString name = qEnvironmentVariable("ENDTOEND_SECOND_USER");
    registerAndSignIn(name, QStringLiteral("second.pass2"));
    if (QTest::currentTestFailed())
        return;

    int status = 0;
    int total = -1;
    // Expects exactly one match in total, so only the uploader's exercise may contain "chien" in
    // French on the peer.
    const QList<ZoExercise> found = mNet->queryExercises(
        {{"Term", "chien"}, {"LanguageID", "fra"}, {"MaxResults", "20"}, {"PageNum", "1"}}, &status, &total);
    QCOMPARE(status, 1);
    QCOMPARE(total, 1);
    QCOMPARE(found.size(), 1);
    ZoExercise exercise(found.first());
    QCOMPARE(exercise.term(), kTerm);
    QCOMPARE(exercise.language(), mSession.languageName("fra"));
    QCOMPARE(exercise.creator(), qEnvironmentVariable("ENDTOEND_FIRST_USER"));
    // The media path is the relative "Content" directory, which is also where the sound file is
    // opened below. This ties the test to the working directory.
    QCOMPARE(exercise.mediaPath(), QStringLiteral("Content"));
    QVERIFY(!exercise.pId().isEmpty());

    // Download as the search tab's job does: poll, then fetch the translations.
    const int handle = mNet->downloadExercise(exercise.pId());
    QVERIFY(handle >= 0);
    QElapsedTimer timer;
    timer.start();
    int progress = 0;
    // Polls every 200 ms. The loop ends at 100, at a negative status, or after 30000 ms. For
    // example, still at 60 after 30 s leaves progress 60, and the next QCOMPARE fails.
    while ((progress = mNet->getDownloadStatus(handle, QStringLiteral("exercise"))) != 100 && progress >= 0
           && timer.elapsed() < 30000)
        QThread::msleep(200);
    QCOMPARE(progress, 100);
    QFile sound(QDir(QStringLiteral("Content")).filePath(exercise.mediaName()));
    QVERIFY2(sound.open(QIODevice::ReadOnly), qPrintable(sound.fileName()));
    QCOMPARE(sound.readAll(), AgentSession::soundBytes(kSoundSeed));

    // The translation XML is read with the same handle once the download reaches 100.
    const QString translationXml = mNet->getTranslationXml(handle);
    QVERIFY(!translationXml.isEmpty());
    ZoDbHelper helper;
    QList<ZoTranslation> translations;
    QList<ZoExercise> translated;
    // Parsing fills two parallel lists: translations[i] belongs with translated[i]. The loops
    // below rely on this pairing.
    QCOMPARE(mNet->parseTranslationXml(translationXml, &helper, &translations, &translated), QStringLiteral("OK"));
    QCOMPARE(translations.size(), 1);
    QCOMPARE(translated.size(), 1);
    QCOMPARE(translated.first().term(), kTranslation);
    QCOMPARE(translated.first().language(), mSession.languageName("eng"));
    QVERIFY(translations.first().persistentExerciseIds().contains(exercise.pId()));

    // Builds one "Translation" field per parsed translation, taking the values from the entries at
    // the same index of both lists.
    for (int i = 0; i < translations.size(); ++i) {
        Table field{{"Value", translated.at(i).term()},
                    {"Language", translated.at(i).language()},
                    {"PersistentTranslationId", translations.at(i).pId()},
                    {"PersistentTrExerciseId", translated.at(i).pId()},
                    {"PersistentTrTermId", translated.at(i).persistentTermId()},
                    {"Username", translations.at(i).username()},
                    {"UserId", translations.at(i).userId()}};
        // QHash::insert replaces existing keys. With several kvps, the field keeps only the last
        // one's value and language.
        for (const ZoTranslation::Kvp& kvp : translations.at(i).kvps()) {
            field.insert("Context", kvp.value("value"));
            field.insert("Context_Language", helper.languageName(kvp.value("langID")));
        }
        exercise.addField(QStringLiteral("Translation"), field);
    }
    // Replaces the fluency level with helper.fluencyLevelName's result for it before the insert.
    exercise.setFluencyLevel(helper.fluencyLevelName(exercise.fluencyLevel()));
    QCOMPARE(mDb->insertExercise(QStringLiteral("Exercise"), &exercise), 1);
    // Maps the persistent id back to a local row. A value above zero shows the insert stored the
    // exercise under that pId.
    const int localId = helper.localIdOf(exercise.pId());
    QVERIFY(localId > 0);
    // Reloads from the database to check that the term, media name and the single Translation
    // field survived the round trip.
    std::unique_ptr<ZoExercise> stored(mDb->getExercise(QStringLiteral("Exercise"), QString::number(localId)));
    QVERIFY(stored);
    QCOMPARE(stored->term(), kTerm);
    QCOMPARE(stored->mediaName(), exercise.mediaName());
    const QList<Table> storedTranslations = stored->fields().values(QStringLiteral("Translation"));
    QCOMPARE(storedTranslations.size(), 1);
    QCOMPARE(storedTranslations.first().value("Value"), kTranslation);

    int lessonStatus = 0;
    // Reuses total as the count output; only status, size and content are checked here.
    const QList<ZoLesson> lessons = mNet->queryLessons(
        {{"Title", "Animals"}, {"LanguageID", "fra"}, {"MaxResults", "20"}, {"PageNum", "1"}}, &lessonStatus, &total);
    QCOMPARE(lessonStatus, 1);
    QCOMPARE(lessons.size(), 1);
    QCOMPARE(lessons.first().title(), kLessonTitle);
    QCOMPARE(lessons.first().persistentExerciseId(0), exercise.pId());

    // Signs in again with mode 2. isOfflineLogin must then report 2, and the current user must be
    // the second user.
    QCOMPARE(mNet->loginUser(name, QStringLiteral("second.pass2"), 2), 1);
    QCOMPARE(mNet->isOfflineLogin(), 2);
    QCOMPARE(mUsers->currentUser()->username(), name);
}

namespace {

// %2 sets both the term and the media language. Whatever is in inside goes after kvps, so nested
// elements become children of this exercise. The persistent id is 0, as for a new upload.
QString rawExercise(const QString& term, const QString& language, const QString& inside = QString())
{
    return QStringLiteral("<exercise><manifest persistentManifestID=\"0\"/><term><textual_manifest><manifestValue>"
                          "<![CDATA[%1]]></manifestValue><langID>%2</langID></textual_manifest></term><media>"
                          "<media_manifest fluencyLevelID=\"3\"><voice>v</voice><langID>%2</langID></media_manifest>"
                          "</media><kvps/>%3</exercise>")
        .arg(term, language, inside);
}

// Builds an English translation that links the two exercise persistent ids a and b.
QString rawTranslation(const QString& a, const QString& b)
{
    return QStringLiteral("<translation><manifest persistentManifestID=\"0\"/><textual_manifest><langID>eng"
                          "</langID></textual_manifest><exercises><exercise persistentManifestID=\"%1\"/>"
                          "<exercise persistentManifestID=\"%2\"/></exercises><kvps/></translation>")
        .arg(a, b);
}

// Parses the reply under the root name "doc" and reads header.status.
QString statusOf(const QString& reply)
{
    return XmlPathMap(reply, QStringLiteral("doc")).valueOf(QStringLiteral("header.status"));
}

} // namespace

// type names both the header type and the element wrapping the body. For example, "uploadExercise"
// with body "<exercise>…</exercise>" gives
// <body><uploadExercise><exercise>…</exercise></uploadExercise></body>. A new BridgeLibrary is
// built for each call.
QString EndToEndAgent::sendRaw(const QString& type, const QString& body, QString* reply)
{
    BridgeLibrary bridge;
    const QString message = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<message><header><from>agent"
                                           "</from><to/><type>%1</type></header><body><%1>%2</%1></body></message>")
                                .arg(type, body);
    const QString answer = bridge.text("sendMessage", message);
    if (reply)
        *reply = answer;
    return statusOf(answer);
}

QString EndToEndAgent::uploadRaw(const QString& exercise)
{
    QString reply;
    if (sendRaw(QStringLiteral("uploadExercise"), exercise, &reply) != QLatin1String("1"))
        return QString();
    // Reads the persistent id of the exercise from the uploadExerciseReply part of the reply body.
    return XmlPathMap(reply, QStringLiteral("doc"))
        .valueOf(QStringLiteral("body.uploadExerciseReply.exercise.persistentmanifestid"));
}

void EndToEndAgent::hostile()
{
    // Registered as "Alice.e2e", typed in another case: twice online, then offline.
    mSession.registerAndSignIn(QStringLiteral("Alice.e2e"), QStringLiteral("alice.pass1"));
    if (QTest::currentTestFailed())
        return;
    // Both lowercase sign-ins must succeed, and the current user keeps the case used at
    // registration.
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(mNet->loginUser(QStringLiteral("alice.e2e"), QStringLiteral("alice.pass1"), 0), 1);
        QCOMPARE(mUsers->currentUser()->username(), QStringLiteral("Alice.e2e"));
    }
    // This peer has no mail server.
    QCOMPARE(mNet->passwordReminder(QStringLiteral("alice.e2e")), 2);

    // Exercises nested in an upload are no results of their own.
    const QString nested = rawExercise(QStringLiteral("forged e2e"), QStringLiteral("fra"))
                               .replace(QStringLiteral("persistentManifestID=\"0\""),
                                        QStringLiteral("persistentManifestID=\"0\" suppliedByUserName=\"victim\""));
    const QString carrier = uploadRaw(
        rawExercise(QStringLiteral("carrier e2e"), QStringLiteral("fra"), nested + nested + rawTranslation("a", "b")));
    QVERIFY(!carrier.isEmpty());
    int status = 0;
    int total = -1;
    // Runs before the other "e2e" uploads below, so the carrier is the only expected match. The
    // nested "forged e2e" terms would match too if they were stored as exercises. Moving later
    // uploads above this search changes the count.
    const QList<ZoExercise> found = mNet->queryExercises(
        {{"Term", "e2e"}, {"LanguageID", "fra"}, {"MaxResults", "20"}, {"PageNum", "1"}}, &status, &total);
    QCOMPARE(status, 1);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().pId(), carrier);
    QCOMPARE(found.first().creator(), QStringLiteral("Alice.e2e"));

    // An upload past the limits is refused with a reason.
    QString reply;
    // Builds 2000 nested <a> elements inside the exercise. The expected status is "-1".
    const QString deep = QStringLiteral("<a>").repeated(2000) + QStringLiteral("</a>").repeated(2000);
    QCOMPARE(sendRaw(QStringLiteral("uploadExercise"),
                     rawExercise(QStringLiteral("deep e2e"), QStringLiteral("fra"), deep), &reply),
             QStringLiteral("-1"));

    // Translations of one exercise, one of them to an exercise carrying forged translations inside.
    const QString source = uploadRaw(rawExercise(QStringLiteral("chat e2e"), QStringLiteral("fra")));
    const QString cat = uploadRaw(rawExercise(QStringLiteral("cat e2e"), QStringLiteral("eng")));
    const QString kitty = uploadRaw(rawExercise(QStringLiteral("kitty e2e"), QStringLiteral("eng"),
                                                rawTranslation(source, carrier) + rawTranslation(source, carrier)));
    QVERIFY(!source.isEmpty() && !cat.isEmpty() && !kitty.isEmpty());
    for (const QString& other : {cat, kitty})
        QCOMPARE(sendRaw(QStringLiteral("uploadTranslation"), rawTranslation(source, other)), QStringLiteral("1"));
    QCOMPARE(sendRaw(QStringLiteral("downloadTranslation"),
                     QStringLiteral("<persistentManifestID>%1</persistentManifestID>").arg(source), &reply),
             QStringLiteral("1"));
    ZoDbHelper helper;
    QList<ZoTranslation> translations;
    QList<ZoExercise> translated;
    QCOMPARE(mNet->parseTranslationXml(reply, &helper, &translations, &translated), QStringLiteral("OK"));
    QStringList pairs;
    for (int i = 0; i < translations.size(); ++i) {
        // Each parsed translation must name the pId of the exercise paired with it at the same
        // index.
        QVERIFY(translations.at(i).persistentExerciseIds().contains(translated.at(i).pId()));
        pairs << translated.at(i).term();
    }
    pairs.sort();
    QCOMPARE(pairs, (QStringList{"cat e2e", "kitty e2e"}));

    // An all-uppercase name in mode 2 must still sign in as the user with the registered case.
    QCOMPARE(mNet->loginUser(QStringLiteral("ALICE.E2E"), QStringLiteral("alice.pass1"), 2), 1);
    QCOMPARE(mUsers->currentUser()->username(), QStringLiteral("Alice.e2e"));
}

// Each row pairs refused account fields with a new name to register afterwards. The names differ
// per row, so no later registration repeats an earlier one. The fluency table fills slots 1 to 101
// with French at top level in FR.
void EndToEndAgent::refusedRegistration_data()
{
    QTest::addColumn<Table>("refused");
    QTest::addColumn<QString>("name");
    Table fluencies;
    for (int i = 1; i <= 101; ++i) {
        const QString n = QString::number(i);
        fluencies.insert("FLanguage" + n, mSession.languageName("fra"));
        fluencies.insert("FFluencyLevel" + n, mSession.topLevelName());
        fluencies.insert("FCountry" + n, mSession.countryName("FR"));
        fluencies.insert("FNonSpeaking" + n, "0");
    }
    QTest::newRow("name too short") << mSession.accountFields(QStringLiteral("short"), QStringLiteral("pass.word1"))
                                    << "after.short";
    QTest::newRow("name too long") << mSession.accountFields(QStringLiteral("seventeen.letters"),
                                                             QStringLiteral("pass.word1"))
                                   << "after.long";
    QTest::newRow("a field too long") << mSession.accountFields(QStringLiteral("long.field"),
                                                                QStringLiteral("pass.word1"),
                                                                {{"FirstName", QString(1025, QLatin1Char('x'))}})
                                      << "after.field";
    QTest::newRow("101 fluencies") << mSession.accountFields(QStringLiteral("many.fluencies"),
                                                             QStringLiteral("pass.word1"), fluencies)
                                   << "after.fluencies";
}

// The peer refuses the entries: the program stays online, and the next
// registration and sign-in go through.
void EndToEndAgent::refusedRegistration()
{
    QFETCH(Table, refused);
    QFETCH(QString, name);
    // Expects -3 for entries the peer refuses, which is distinct from the -1 for a duplicate.
    QCOMPARE(mNet->registerAccount(refused), -3);
    QVERIFY(mNet->isMessagingServiceStarted());
    QVERIFY(mNet->isNetworkReady());
    // This is AgentSession's registerAndSignIn, not the member helper with its fluency checks.
    mSession.registerAndSignIn(name, QStringLiteral("after.pass1"));
}

// The moc include is needed because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(EndToEndAgent)
#include "courier_endtoend_agent.moc"
