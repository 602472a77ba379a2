// The upload side of the lesson download benchmark alone: one tree uploads a
// lesson of 50 exercises with sound through the upload dialog to a
// stand-alone peer service; prints its figures and its goal. Exit status 0
// when the goal held.

#include "AgentProcess.h"
#include "PeerServiceProcess.h"
#include "TestDatabase.h"
#include "TestTree.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    PeerServiceProcess peer;
    if (!peer.start()) {
        std::fprintf(stderr, "peer: %s\n", qPrintable(peer.error()));
        return 1;
    }
    TestTree tree;
    if (!tree.isValid() || !TestDatabase::createFile(tree.filePath(QStringLiteral("vireda.db"))))
        return 1;
    AgentProcess agent(tree, peer.url(), QStringLiteral("offscreen"));
    agent.setEnvironment(QStringLiteral("BENCH_RESULT"), tree.filePath(QStringLiteral("result.txt")));
    // Message boxes are logged and answered, not shown.
    agent.setEnvironment(QStringLiteral("VIREDA_MSGBOX_LOG"), tree.filePath(QStringLiteral("boxes.log")));
    // The Java virtual machine's own signal handling trips the test crash handler.
    agent.run(QStringLiteral(AGENT_EXECUTABLE), {QStringLiteral("-nocrashhandler"), QStringLiteral("uploader")},
              600000);
    const QString failure = agent.failure(3);
    peer.stop();
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "uploader failed:\n%s\n", qPrintable(failure));
        return 1;
    }
    QFile result(tree.filePath(QStringLiteral("result.txt")));
    if (!result.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray figures = result.readAll();
    std::fputs(figures.constData(), stdout);
    return figures.contains(": held\n") ? 0 : 1;
}
