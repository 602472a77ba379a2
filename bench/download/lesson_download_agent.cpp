// One side of the lesson download benchmark, inside a temporary ready-to-run
// tree with the real network manager, bridge, Java client and a shared peer
// service. "uploader" makes 50 exercises and a lesson of them and uploads
// them with the upload dialog; "downloader" finds the lesson and downloads it
// with the download bar. Each writes the time it took, the longest silence of
// the window's thread and its goal with held or MISSED to the file named by
// BENCH_RESULT.

#include "AgentSession.h"
#include "DownloadStore.h"
#include "Heartbeat.h"
#include "INetManager.h"
#include "ProcessMemory.h"
#include "TestHost.h"
#include "UploadForm.h"
#include "ZoDbHelper.h"
#include "ZoDownload.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {

const int kMembers = 50;
// From the start of the bar to its completion.
const qint64 kGoalMs = 2000;
// The whole upload, as long as it took while the window's thread slept through
// each pause (11,309 to 11,545 ms at load 8 to 10).
const qint64 kUploadGoalMs = 11600;
const QString kTitle = QStringLiteral("Cinquante mots");

// Writes a role's figures, ms taken and the window's longest silence, and its
// goal (under goalMs, the window never silent Heartbeat::GoalMs) with held or
// MISSED to the file named by BENCH_RESULT; false when it could not.
bool writeResult(const QString& done, qint64 ms, const Heartbeat& heartbeat, const QString& more, qint64 goalMs)
{
    QFile result(qEnvironmentVariable("BENCH_RESULT"));
    const bool held = ms < goalMs && heartbeat.longest() < Heartbeat::GoalMs;
    return result.open(QIODevice::WriteOnly)
           && result.write(QStringLiteral("%1: %2 ms (%3 ms each), the window's longest silence %4 ms%5\n"
                                          "goal: under %6 ms, the window never silent %7 ms: %8\n")
                               .arg(done)
                               .arg(ms)
                               .arg(double(ms) / kMembers, 0, 'f', 1)
                               .arg(heartbeat.longest(), 0, 'f', 0)
                               .arg(more)
                               .arg(goalMs)
                               .arg(Heartbeat::GoalMs, 0, 'f', 0)
                               .arg(QLatin1String(Heartbeat::verdict(held)))
                               .toUtf8())
                  > 0;
}

} // namespace

class LessonDownloadAgent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        mSession.open();
        if (QTest::currentTestFailed())
            return;
        mSession.registerAndSignIn(QStringLiteral("bench_") + QCoreApplication::arguments().last(),
                                   QStringLiteral("bench.pass1"));
    }

    void cleanupTestCase() { mSession.close(); }

    void uploader()
    {
        QStringList ids;
        for (int i = 1; i <= kMembers; ++i) {
            ids << mSession.addRecordedExercise(QStringLiteral("mot %1").arg(i), QStringLiteral("mot-%1.wav").arg(i),
                                                i);
            QVERIFY(!ids.last().isEmpty());
        }
        QVERIFY(!mSession.addLesson(kTitle, QStringLiteral("Bench"), ids).isEmpty());
        TestHost host;
        UploadForm form(&host);
        QCOMPARE(form.pendingCount(), kMembers + 1);
        QElapsedTimer timer;
        timer.start();
        Heartbeat heartbeat;
        form.upload();
        const qint64 ms = timer.elapsed();
        heartbeat.stop();
        QCOMPARE(host.offlineMoves, 0);
        QCOMPARE(form.pendingCount(), 0);
        QVERIFY(writeResult(QStringLiteral("%1 exercises with sound and their lesson uploaded").arg(kMembers), ms,
                            heartbeat, QString(), kUploadGoalMs));
    }

    void downloader()
    {
        int status = 0;
        int total = 0;
        const QList<ZoLesson> found = mSession.net()->queryLessons(
            {{"Title", kTitle}, {"Description", kTitle}, {"LanguageID", "fra"}, {"MaxResults", "20"}, {"PageNum", "1"}},
            &status, &total);
        QCOMPARE(found.size(), 1);
        QCOMPARE(DownloadStore::memberCount(found.first()), kMembers);
        TestHost host;
        ZoDownload download(found.first());
        download.setMainWindow(&host);
        QSignalSpy complete(&download, &ZoDownload::downloadComplete);
        QSignalSpy finished(&download, &ZoDownload::finished);
        QElapsedTimer timer;
        timer.start();
        Heartbeat heartbeat;
        download.start();
        QVERIFY(!finished.isEmpty() || finished.wait(600000));
        const qint64 ms = timer.elapsed();
        heartbeat.stop();
        QCOMPARE(complete.size(), 1);
        QCOMPARE(host.offlineMoves, 0);
        QVERIFY(ZoDbHelper().countByPersistentId(found.first().pId()) == 1);
        QVERIFY(writeResult(QStringLiteral("lesson of %1 exercises with sound, downloaded and stored").arg(kMembers),
                            ms, heartbeat,
                            QStringLiteral(", peak %1 MiB resident").arg(ProcessMemory::peakMiB(), 0, 'f', 0),
                            kGoalMs));
    }

private:
    AgentSession mSession;
};

QTEST_MAIN(LessonDownloadAgent)
#include "lesson_download_agent.moc"
