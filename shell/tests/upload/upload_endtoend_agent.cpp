// The uploading side of tst_upload_endtoend: started inside a temporary
// ready-to-run tree with the real network manager, bridge, Java client and a
// stand-alone peer service, to run one of its test functions. It registers and
// signs in a user, makes content through the store, uploads it with the
// upload dialog, uploads again, and writes the local ids of what it made to
// "made.json" for the test to check.

#include "AgentSession.h"
#include "IDbManager.h"
#include "INetManager.h"
#include "SmallDisk.h"
#include "TestHost.h"
#include "UploadForm.h"
#include "ZoDbHelper.h"
#include "ZoExercise.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QtTest>

#include <memory>

namespace {

QStringList boxes()
{
    QFile file(qEnvironmentVariable("VIREDA_MSGBOX_LOG"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Uploads everything the upload dialog lists; the text of the closing box
// (its line breaks as the box log writes them, "\n").
QString uploadAll(TestHost* host)
{
    const int before = boxes().size();
    UploadForm form(host);
    form.upload();
    const QStringList now = boxes();
    return now.size() == before + 1 ? now.last().section(QLatin1Char('\t'), 2, 2) : QStringLiteral("(no box)");
}

bool writeMade(const QJsonObject& made)
{
    QSaveFile out(QStringLiteral("made.json"));
    return out.open(QIODevice::WriteOnly) && out.write(QJsonDocument(made).toJson()) > 0 && out.commit();
}

} // namespace

class UploadAgent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void uploadsEverythingOnce();
    void uploadsWhileThePeersDiskFills();
    void uploadsAfterThePeerRestarted();

private:
    QString addExercise(const QString& term, const QString& translation);

    AgentSession mSession;
};

void UploadAgent::initTestCase()
{
    mSession.open();
    if (QTest::currentTestFailed())
        return;
    mSession.registerAndSignIn(qEnvironmentVariable("UPLOAD_USER"), QStringLiteral("upload.pass1"));
}

void UploadAgent::cleanupTestCase()
{
    mSession.close();
}

QString UploadAgent::addExercise(const QString& term, const QString& translation)
{
    return mSession.addRecordedExercise(term, term + QStringLiteral(".ogg"), term.size() + 3, translation);
}

void UploadAgent::uploadsEverythingOnce()
{
    const QString first = addExercise(QStringLiteral("maison upload"), QStringLiteral("house upload"));
    const QString second = addExercise(QStringLiteral("jardin upload"), QString());
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    const QString lesson = mSession.addLesson(QStringLiteral("Home upload"), QStringLiteral("Rooms"), {first, second});
    QVERIFY(!lesson.isEmpty());
    ZoDbHelper helper;
    const QStringList groups = helper.translationRelatives(first);
    QCOMPARE(groups.size(), 1);
    const QString translation = groups.first().section(QLatin1Char(','), 0, 0);
    const QString translated = groups.first().section(QLatin1Char(','), 1, 1);

    TestHost host;
    {
        UploadForm form(&host);
        QCOMPARE(form.pendingCount(), 3);
        form.upload();
    }
    QCOMPARE(host.offlineMoves, 0);
    QCOMPARE(boxes().size(), 1);
    QVERIFY2(boxes().last().endsWith(QStringLiteral("\tUpload complete.\tOK")), qPrintable(boxes().last()));

    // Nothing is left, so a second upload has nothing to send.
    {
        UploadForm form(&host);
        QCOMPARE(form.pendingCount(), 0);
        QCOMPARE(form.tbl->rowCount(), 0);
        form.upload();
    }
    QCOMPARE(boxes().size(), 2);
    QVERIFY2(boxes().last().endsWith(QStringLiteral("\tPlease select something to upload.\tOK")),
             qPrintable(boxes().last()));

    QJsonArray exercises;
    for (const QString& id : {first, second, translated}) {
        std::unique_ptr<ZoExercise> exercise(mSession.db()->getExercise(QStringLiteral("Exercise"), id));
        QVERIFY(exercise);
        exercises.append(QJsonObject{{"id", id},
                                     {"term", exercise->termId()},
                                     {"media", id == translated ? QString() : exercise->mediaId()}});
    }
    const QJsonObject made{{"exercises", exercises},
                           {"translation", translation},
                           {"lesson", lesson},
                           {"members", QJsonArray{first, second}}};
    QVERIFY(writeMade(made));
}

// The peer's disk (PEER_DATA, as this process reaches it) fills while the
// exercises go up; a registration is sent while it is full. Once it has room
// again another registration is sent, and the learner uploads what is left
// on the list. Writes the registrations' results and the exercises' local ids.
void UploadAgent::uploadsWhileThePeersDiskFills()
{
    const QString peerData = qEnvironmentVariable("PEER_DATA");
    QVERIFY(!peerData.isEmpty());
    QStringList ids;
    for (int i = 1; i <= 8; ++i) {
        ids << addExercise(QStringLiteral("disque %1").arg(i), i == 1 ? QStringLiteral("disk 1") : QString());
        QVERIFY(!ids.last().isEmpty());
    }
    ids << ZoDbHelper().translationRelatives(ids.first()).value(0).section(QLatin1Char(','), 1, 1);
    TestHost host;

    // Room for about two sounds: the disk fills during the upload.
    QStringList fillers{SmallDisk::fill(peerData, 2 * AgentSession::soundBytes(1).size())};
    QVERIFY(!fillers.last().isEmpty());
    const QString whileFilling = uploadAll(&host);
    fillers << SmallDisk::fill(peerData);
    QVERIFY(!fillers.last().isEmpty());
    QJsonObject registrations;
    const int refused = mSession.net()->registerAccount(
        mSession.accountFields(QStringLiteral("disk_full_1"), QStringLiteral("upload.pass1")));
    registrations.insert(QStringLiteral("disk_full_1"), refused);
    QVERIFY2(refused != 1, "a registration while the disk is full");
    for (const QString& filler : std::as_const(fillers))
        QVERIFY(QFile::remove(filler));

    const int later = mSession.net()->registerAccount(
        mSession.accountFields(QStringLiteral("disk_room_1"), QStringLiteral("upload.pass1")));
    registrations.insert(QStringLiteral("disk_room_1"), later);
    QCOMPARE(later, 1);
    // The learner sends again what is left on the list.
    QVERIFY2(whileFilling.startsWith(QStringLiteral("Vireda encountered")), qPrintable(whileFilling));
    QCOMPARE(uploadAll(&host), QStringLiteral("Upload complete."));
    QCOMPARE(UploadForm(&host).pendingCount(), 0);
    QCOMPARE(host.offlineMoves, 0);

    QJsonArray exercises;
    for (const QString& id : std::as_const(ids))
        exercises.append(QJsonObject{{"id", id}, {"pmid", ZoDbHelper().persistentIdOf(id)}});
    QVERIFY(writeMade(QJsonObject{{"exercises", exercises}, {"registrations", registrations}}));
}

// Signs in, writes "signed-in" and waits for the test to write "restarted"
// once the peer started again (and forgot every sign-in): the upload then asks
// to sign in again, and after signing in again it goes up.
void UploadAgent::uploadsAfterThePeerRestarted()
{
    const QString id = addExercise(QStringLiteral("redémarré"), QString());
    QVERIFY(!id.isEmpty());
    QFile signedIn(QStringLiteral("signed-in"));
    QVERIFY(signedIn.open(QIODevice::WriteOnly));
    signedIn.close();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QStringLiteral("restarted")), 120000);
    TestHost host;
    QCOMPARE(uploadAll(&host), QStringLiteral("The network has ended your sign-in. Please sign in again, then "
                                              "upload.\\nContent not yet uploaded remains on your upload list."));
    QCOMPARE(host.offlineMoves, 0);
    QCOMPARE(UploadForm(&host).pendingCount(), 1);
    mSession.signIn(qEnvironmentVariable("UPLOAD_USER"), QStringLiteral("upload.pass1"));
    QCOMPARE(uploadAll(&host), QStringLiteral("Upload complete."));
    QCOMPARE(UploadForm(&host).pendingCount(), 0);
}

QTEST_MAIN(UploadAgent)
#include "upload_endtoend_agent.moc"
