#include "AgentTree.h"
#include "AuthoringTree.h"
#include "ZoWordList.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <memory>

// The program ended from outside while the term-list page holds a list, in
// an agent of its own (termlist_end_agent) that catches the termination
// signals as the program does.
class TestTermListEnd : public QObject
{
    Q_OBJECT

    // The store and resources that read the agent's list back.
    AuthoringTree mFixture;

    // Starts the agent in a tree of its own and waits for its "ready".
    static void startAgent(AgentTree& agentTree, QProcess& process, const QString& argument, QByteArray& output)
    {
        QVERIFY(agentTree.prepare(true));
        agentTree.agent(true).prepare(&process);
        process.start(QStringLiteral(AGENT_EXECUTABLE), {argument});
        QVERIFY(process.waitForStarted());
        const bool ready = QTest::qWaitFor(
            [&] {
                output += process.readAll();
                return output.contains("ready\n") || process.state() == QProcess::NotRunning;
            },
            60000);
        QVERIFY2(ready && output.contains("ready\n"), output.constData());
    }

    // SIGTERM, as at logout; true when the agent then ended by itself in time.
    static bool endedFromOutside(QProcess& process, QByteArray& output)
    {
        process.terminate();
        const bool ended = process.waitForFinished(20000);
        if (!ended) {
            process.kill();
            process.waitForFinished();
        }
        output += process.readAll();
        return ended;
    }

private slots:
    void initTestCase() { QVERIFY(mFixture.setUp()); }
    void cleanupTestCase() { mFixture.tearDown(); }

    // The program ended from outside (logout, kill) while a mark is held
    // only in memory and the disk beside the list stays full: it ends at
    // once, no box waiting, and the mark is beside the list where it still
    // fits, else the log says that it is lost.
    void endedFromOutsideWithAMarkOnlyInMemory_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<bool>("kept");
        QTest::newRow("room for the mark") << "marks" << true;
        QTest::newRow("disk full") << "none" << false;
    }

    void endedFromOutsideWithAMarkOnlyInMemory()
    {
        QFETCH(QString, room);
        QFETCH(bool, kept);
        AgentTree agentTree;
        QProcess process;
        QByteArray output;
        startAgent(agentTree, process, room, output);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(agentTree.boxes().size(), 1);
        QVERIFY2(agentTree.boxes().first().contains(QStringLiteral("The mark is kept while the List is open")),
                 qPrintable(agentTree.boxes().first()));

        QVERIFY2(endedFromOutside(process, output),
                 qPrintable(QStringLiteral("it waited (for a box?):\n") + QString::fromLocal8Bit(output)));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == 0 && output.contains("ended\n"), output.constData());
        QCOMPARE(agentTree.boxes().size(), 1);

        const QString lost = QStringLiteral("1 check mark(s) of the List 'Farben' could not be written and are lost");
        QVERIFY2(QString::fromLocal8Bit(output).contains(lost) != kept, output.constData());
        const QDir agentLists(agentTree.tree.filePath(QStringLiteral("Content/TemplateList")));
        std::unique_ptr<ZoWordList> list = ZoWordList::readFile(agentLists, QStringLiteral("Farben"));
        QVERIFY(list);
        QCOMPARE(list->exerciseCount(), 50);
        QVERIFY(!list->exerciseAt(0)->id().isEmpty());
        QCOMPARE(!list->exerciseAt(1)->id().isEmpty(), kept);
    }

    // Ended from outside with a term typed and not saved: the question to
    // save it is not asked (nobody answers it), the log says it is not kept.
    void endedFromOutsideWithUnsavedChanges()
    {
        AgentTree agentTree;
        QProcess process;
        QByteArray output;
        startAgent(agentTree, process, QStringLiteral("unsaved"), output);
        if (QTest::currentTestFailed())
            return;

        QVERIFY2(endedFromOutside(process, output),
                 qPrintable(QStringLiteral("it waited (for a box?):\n") + QString::fromLocal8Bit(output)));
        QVERIFY2(process.exitCode() == 0 && output.contains("ended\n"), output.constData());
        QVERIFY2(output.contains("the changes made to the Exercise are not saved"), output.constData());
        QVERIFY(agentTree.boxes().isEmpty());
    }
};

QTEST_MAIN(TestTermListEnd)
#include "tst_termlistend.moc"
