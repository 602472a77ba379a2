// One side of tst_killeddownload, started inside a temporary ready-to-run tree
// with the real network manager, bridge, Java client and a shared peer
// service, as the user KILLED_USER (registered first when KILLED_REGISTER is
// set). "upload" makes a lesson of KILLED_MEMBERS exercises with recorded
// sounds and uploads it with the upload dialog; "download" finds the lesson
// and downloads it with the search tab's download bar, resuming what an
// earlier run stored. The test kills "download" while it runs.

#include "AgentSession.h"
#include "IDbManager.h"
#include "INetManager.h"
#include "TestHost.h"
#include "UploadForm.h"
#include "ZoDbHelper.h"
#include "ZoDownload.h"
#include "ZoLesson.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QString kLessonTitle = QStringLiteral("Maisons interrompues");
const QString kPassword = QStringLiteral("killed.pass1");

int memberCount()
{
    return qEnvironmentVariableIntValue("KILLED_MEMBERS");
}

} // namespace

class KilledDownloadAgent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void upload();
    void download();

private:
    AgentSession mSession;
};

void KilledDownloadAgent::initTestCase()
{
    mSession.open();
    if (QTest::currentTestFailed())
        return;
    const QString user = qEnvironmentVariable("KILLED_USER");
    if (qEnvironmentVariableIsSet("KILLED_REGISTER"))
        mSession.registerAndSignIn(user, kPassword);
    else
        mSession.signIn(user, kPassword);
}

void KilledDownloadAgent::cleanupTestCase()
{
    mSession.close();
}

void KilledDownloadAgent::upload()
{
    QStringList ids;
    for (int i = 1; i <= memberCount(); ++i) {
        ids << mSession.addRecordedExercise(QStringLiteral("maison %1").arg(i), QStringLiteral("maison-%1.wav").arg(i),
                                            i);
        QVERIFY(!ids.last().isEmpty());
    }
    QVERIFY(!mSession.addLesson(kLessonTitle, QStringLiteral("Rooms"), ids).isEmpty());
    TestHost host;
    UploadForm form(&host);
    QCOMPARE(form.pendingCount(), memberCount() + 1);
    form.upload();
    QCOMPARE(host.offlineMoves, 0);
    QCOMPARE(form.pendingCount(), 0);
}

void KilledDownloadAgent::download()
{
    int status = 0;
    int total = 0;
    const QList<ZoLesson> found = mSession.net()->queryLessons(
        {{"Title", "interrompues"}, {"LanguageID", "fra"}, {"MaxResults", "20"}, {"PageNum", "1"}}, &status, &total);
    QCOMPARE(status, 1);
    QCOMPARE(found.size(), 1);
    TestHost host;
    ZoDownload bar(found.first());
    bar.setMainWindow(&host);
    QSignalSpy finished(&bar, &ZoDownload::finished);
    bar.start();
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 120000);
    QVERIFY2(bar.btnDownloadComplete->isVisibleTo(&bar), qPrintable(bar.message()));
    QCOMPARE(host.offlineMoves, 0);

    // The whole lesson is here: every member stored with its sound.
    ZoDbHelper helper;
    QVERIFY(helper.localIdOf(found.first().pId()) > 0);
    QCOMPARE(bar.lesson().exerciseCount(), memberCount());
    for (int i = 0; i < memberCount(); ++i) {
        const std::unique_ptr<ZoExercise> member(
            mSession.db()->getExercise(QStringLiteral("Exercise"), bar.lesson().exerciseId(i)));
        QVERIFY(member);
        QCOMPARE(member->term(), QStringLiteral("maison %1").arg(i + 1));
        QFile sound(QDir(member->mediaPath()).filePath(member->mediaName()));
        QVERIFY2(sound.open(QIODevice::ReadOnly), qPrintable(sound.fileName()));
        QCOMPARE(sound.readAll(), AgentSession::soundBytes(i + 1));
    }
}

QTEST_MAIN(KilledDownloadAgent)
#include "killeddownload_agent.moc"
