/*
 * Runs an agent program for an end-to-end test. Its environment is built once in the constructor
 * from the system's and pointed at the test tree. run starts the program, waits for it and kills
 * it on timeout. It records whether it started, finished and exited cleanly, and keeps the merged
 * output, which the getters and failure read afterwards. prepare hands the same setup to a process
 * the caller runs itself.
 */
#include "AgentProcess.h"

#include "TestTree.h"

#include <QProcess>

AgentProcess::AgentProcess(const TestTree& tree, const QString& peerUrl, const QString& platform)
    : mWorkingDirectory(tree.path())
    , mEnvironment(QProcessEnvironment::systemEnvironment())
{
    mEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    mEnvironment.insert(QStringLiteral("XDG_CONFIG_HOME"), tree.configPath());
    // An empty peerUrl also drops any VIREDA_PEER inherited from the system, so the agent does not
    // use the calling environment's peer.
    if (peerUrl.isEmpty())
        mEnvironment.remove(QStringLiteral("VIREDA_PEER"));
    else
        mEnvironment.insert(QStringLiteral("VIREDA_PEER"), peerUrl);
    mEnvironment.insert(QStringLiteral("VIREDA_JAVABRIDGE"), tree.filePath(QStringLiteral("libJavabridge.so")));
}

void AgentProcess::setEnvironment(const QString& name, const QString& value)
{
    mEnvironment.insert(name, value);
}

void AgentProcess::prepare(QProcess* process) const
{
    process->setProcessEnvironment(mEnvironment);
    process->setWorkingDirectory(mWorkingDirectory);
    process->setProcessChannelMode(QProcess::MergedChannels);
}

bool AgentProcess::run(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess agent;
    prepare(&agent);
    agent.start(program, arguments);
    mStarted = agent.waitForStarted();
    // When the start failed, finished is false and no wait is made.
    mFinished = mStarted && agent.waitForFinished(timeoutMs);
    // Output is read before any kill, so the text of an agent that ran too long is kept for
    // failure.
    mOutput = agent.readAll();
    if (mStarted && !mFinished) {
        agent.kill();
        // The wait after kill collects the ended process before the QProcess goes away.
        agent.waitForFinished();
    }
    mExitedCleanly = mFinished && agent.exitStatus() == QProcess::NormalExit && agent.exitCode() == 0;
    return mFinished;
}

bool AgentProcess::started() const
{
    return mStarted;
}

bool AgentProcess::finished() const
{
    return mFinished;
}

bool AgentProcess::exitedCleanly() const
{
    return mExitedCleanly;
}

QByteArray AgentProcess::output() const
{
    return mOutput;
}

QString AgentProcess::failure(int tests) const
{
    QString problem;
    if (!mStarted)
        problem = QStringLiteral("the agent did not start");
    else if (!mFinished)
        problem = QStringLiteral("the agent did not finish in time");
    else if (!mExitedCleanly)
        problem = QStringLiteral("the agent did not exit cleanly");
    else if (!mOutput.contains(QStringLiteral("Totals: %1 passed, 0 failed").arg(tests).toLatin1()))
        problem = QStringLiteral("the agent's tests did not all pass");
    else
        return QString();
    return problem + QStringLiteral(":\n") + QString::fromLocal8Bit(mOutput);
}
