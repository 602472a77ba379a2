/*
 * Has the author agent upload a lesson, then runs the learner's download agent again and again,
 * killing it at a moment chosen from the names the kernel reports in "Content". After each run the
 * real program is started in the learner's tree and allowed to recover, and then "Content" is
 * checked against the exercise sounds in the learner's database. The test case's setup seeds
 * "Content" with the learner's own files before any download, three of them named like sounds the
 * peer serves. The kill plan for each run comes from a seeded generator, so a failing sequence can
 * be replayed.
 */
#include "AgentProcess.h"
#include "PeerServiceProcess.h"
#include "TestDatabase.h"
#include "TestTree.h"
#include "ZoDbConnection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <memory>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

// A learner downloads a lesson and the program is killed, again and again, at
// moments the test picks: while a sound arrives, right when a sound is placed
// in "Content", or at a random time. After each kill the program starts
// again; then "Content" holds no partial file and no sound without its
// exercise, and the learner's own files are as they were. The download
// resumes where it stopped, and the last run stores the whole lesson.

namespace {

// Passed to each agent as KILLED_MEMBERS; initTestCase expects the peer to serve exactly this many
// sound names after the upload.
const int kMembers = 50;
// Upper bound on killed runs; at least kKills / 2 of them (7 with integer division) must actually
// end in a kill.
const int kKills = 15;
const QString kLearner = QStringLiteral("killed.learner");
const QString kAuthor = QStringLiteral("killed.author");

// Matches names such as ".download-12.part"; runAndKill treats every other reported name as a
// placed sound.
bool isPartialName(const QString& name)
{
    static const QRegularExpression partial(QStringLiteral("^\\.download-\\d+\\.part$"));
    return partial.match(name).hasMatch();
}

// The names made in a folder, as the kernel reports them.
class FolderWatch
{
public:
    // The nonblocking descriptor lets the read loop in take stop once the queue is drained.
    // IN_MOVED_TO reports names renamed into the folder as well as newly created ones. If adding
    // the watch fails, the descriptor is closed and isValid turns false.
    explicit FolderWatch(const QString& folder)
        : mFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (mFd >= 0 && ::inotify_add_watch(mFd, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO) < 0) {
            ::close(mFd);
            mFd = -1;
        }
    }
    ~FolderWatch()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    // Copies are deleted because two owners of mFd would close it twice.
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool isValid() const { return mFd >= 0; }

    // The names made since the last call, waiting at most ms for one.
    QStringList take(int ms)
    {
        QStringList names;
        pollfd watched{mFd, POLLIN, 0};
        // A timeout (0) and an error (negative) both yield an empty list.
        if (::poll(&watched, 1, ms) <= 0)
            return names;
        // The alignment makes the cast to inotify_event below well aligned; one read can return
        // several events.
        alignas(inotify_event) char buffer[16384];
        ssize_t n = 0;
        // Keeps reading until read fails, which on this nonblocking descriptor happens once no
        // events are queued.
        while ((n = ::read(mFd, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // Events without a name are skipped; len counts the name with its padding, so
                // adding it to the header size reaches the next event.
                if (event->len > 0)
                    names << QFile::decodeName(event->name);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

private:
    int mFd = -1;
};

// When a run of the downloading agent is killed.
struct KillPlan
{
    // The values 0, 1 and 2 are picked by run % 3 in killedAndStartedAgain, so their order sets
    // which moment each run uses.
    enum Moment { WhileArriving, WhenPlaced, AnyTime };
    Moment moment = AnyTime;
    // WhileArriving and WhenPlaced: at the nth partial file or placed sound.
    int nth = 1;
    // AnyTime: this long after the first sound began to arrive.
    int delayMs = 0;

    QString text() const
    {
        switch (moment) {
        case WhileArriving:
            return QStringLiteral("when partial file %1 appeared").arg(nth);
        case WhenPlaced:
            return QStringLiteral("when sound %1 was placed").arg(nth);
        case AnyTime:
            break;
        }
        return QStringLiteral("%1 ms after the first sound began to arrive").arg(delayMs);
    }
};

} // namespace

class TestKilledDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { mPeer.stop(); }
    void killedAndStartedAgain();

private:
    static std::unique_ptr<TestTree> newTree();
    void prepareAgent(AgentProcess* agent, bool registering) const;
    // Runs the downloading agent and kills it as planned; false when it
    // ended by itself first (*output then holds what it wrote).
    bool runAndKill(const KillPlan& plan, bool registering, QByteArray* output);
    // Starts the program in the learner's tree, lets it come up to its
    // sign-in, and ends it as a desktop session would; empty, or what went wrong.
    QString startProgram();
    // What is wrong with "Content" now; empty when nothing.
    QString contentProblem();

    PeerServiceProcess mPeer;
    std::unique_ptr<TestTree> mAuthor;
    std::unique_ptr<TestTree> mLearnerTree;
    // The learner's own files in "Content", with their bytes.
    QHash<QString, QByteArray> mOwnFiles;
};

// Returns null when the tree is unusable or its database file cannot be created; initTestCase
// checks both trees.
std::unique_ptr<TestTree> TestKilledDownload::newTree()
{
    auto tree = std::make_unique<TestTree>();
    if (!tree->isValid() || !TestDatabase::createFile(tree->filePath(QStringLiteral("vireda.db"))))
        return nullptr;
    return tree;
}

// KILLED_REGISTER is set only when registering, so the agent's setup registers the user rather
// than just signing in.
void TestKilledDownload::prepareAgent(AgentProcess* agent, bool registering) const
{
    agent->setEnvironment(QStringLiteral("KILLED_MEMBERS"), QString::number(kMembers));
    agent->setEnvironment(QStringLiteral("VIREDA_MSGBOX_LOG"), QStringLiteral("boxes.log"));
    if (registering)
        agent->setEnvironment(QStringLiteral("KILLED_REGISTER"), QStringLiteral("1"));
}

void TestKilledDownload::initTestCase()
{
    QVERIFY2(mPeer.start(), qPrintable(mPeer.error()));
    mAuthor = newTree();
    mLearnerTree = newTree();
    QVERIFY(mAuthor && mLearnerTree);

    AgentProcess author(*mAuthor, mPeer.url(), QStringLiteral("offscreen"));
    prepareAgent(&author, true);
    author.setEnvironment(QStringLiteral("KILLED_USER"), kAuthor);
    // The Java virtual machine's own signal handling trips the test crash handler.
    author.run(QStringLiteral(AGENT_EXECUTABLE), {QStringLiteral("-nocrashhandler"), QStringLiteral("upload")}, 200000);
    const QString failure = author.failure(3);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    // The learner's own recordings, three of them named as sounds of the lesson are.
    QStringList served;
    {
        // Kept in its own block so the database handle and query are destroyed before the
        // connection is removed by name.
        QSqlDatabase peer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peer"));
        peer.setDatabaseName(QDir(mPeer.dataPath()).filePath(QStringLiteral("peer.db")));
        QVERIFY(peer.open());
        QSqlQuery query(peer);
        // The order by creation gives upload order, so first, index 25 and last pick the start,
        // middle and end of the lesson.
        QVERIFY(query.exec(QStringLiteral("SELECT media_file FROM exercises ORDER BY created, pmid")));
        while (query.next())
            served << query.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peer"));
    QCOMPARE(served.size(), kMembers);
    mOwnFiles.insert(QStringLiteral("learner_1.wav"), "RIFF the learner's own recording");
    // These three files carry the names of lesson sounds but the learner's own bytes;
    // contentProblem later demands the bytes are unchanged.
    for (const QString& name : {served.first(), served.at(kMembers / 2), served.last()})
        mOwnFiles.insert(name, "RIFF the learner's own file named " + name.toUtf8());
    for (auto it = mOwnFiles.cbegin(); it != mOwnFiles.cend(); ++it) {
        QFile file(mLearnerTree->filePath(QStringLiteral("Content/") + it.key()));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(it.value()) == it.value().size());
    }
}

// The agent is started through QProcess rather than AgentProcess::run so its pid is at hand to
// kill mid-run. The watch exists before the start, so no name made early is missed.
bool TestKilledDownload::runAndKill(const KillPlan& plan, bool registering, QByteArray* output)
{
    AgentProcess agent(*mLearnerTree, mPeer.url(), QStringLiteral("offscreen"));
    prepareAgent(&agent, registering);
    agent.setEnvironment(QStringLiteral("KILLED_USER"), kLearner);
    FolderWatch watch(mLearnerTree->filePath(QStringLiteral("Content")));
    if (!watch.isValid())
        qFatal("Content cannot be watched");
    QProcess process;
    agent.prepare(&process);
    process.start(QStringLiteral(AGENT_EXECUTABLE), {QStringLiteral("-nocrashhandler"), QStringLiteral("download")});
    if (!process.waitForStarted())
        qFatal("the agent did not start");
    int seen = 0;
    QElapsedTimer sinceArrival;
    QElapsedTimer running;
    running.start();
    bool killed = false;
    // Ends on a kill, on the agent exiting by itself, or after 200 seconds.
    while (!killed && !process.waitForFinished(0) && running.elapsed() < 200000) {
        // Waits at most 2 ms for names, so the AnyTime delay is checked often.
        for (const QString& name : watch.take(2)) {
            const bool partial = isPartialName(name);
            // The clock starts at the first partial name whatever the plan, but only AnyTime reads
            // it.
            if (partial && !sinceArrival.isValid())
                sinceArrival.start();
            if ((plan.moment == KillPlan::WhileArriving && partial)
                || (plan.moment == KillPlan::WhenPlaced && !partial))
                killed = ++seen == plan.nth;
            if (killed)
                break;
        }
        // With delayMs 37, the kill comes on the first pass at least 37 ms after the first partial
        // name; if no partial name ever appears, no kill by time happens.
        if (plan.moment == KillPlan::AnyTime && sinceArrival.isValid() && sinceArrival.elapsed() >= plan.delayMs)
            killed = true;
        if (killed)
            ::kill(pid_t(process.processId()), SIGKILL);
    }
    // Only the timeout case gets here with the agent still running; it is killed so the wait below
    // returns, and false is returned.
    if (!killed && process.state() != QProcess::NotRunning)
        process.kill();
    process.waitForFinished();
    *output = process.readAll();
    return killed;
}

// Waits up to 90 seconds for "startup-probe signin" on standard output, with standard error
// forwarded, then asks the program to end and allows 30 seconds before killing it.
QString TestKilledDownload::startProgram()
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VIREDA_HOME"), mLearnerTree->path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), mLearnerTree->configPath());
    env.insert(QStringLiteral("VIREDA_PEER"), mPeer.url());
    env.insert(QStringLiteral("VIREDA_STARTUP_PROBE"), QStringLiteral("1"));
    env.insert(QStringLiteral("VIREDA_MSGBOX_LOG"), mLearnerTree->filePath(QStringLiteral("boxes.log")));
    env.insert(QStringLiteral("VIREDA_MSGBOX_ANSWERS"), QString());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(mLearnerTree->filePath(QStringLiteral("vireda")), {});
    QByteArray output;
    QElapsedTimer timer;
    timer.start();
    while (!output.contains("startup-probe signin") && timer.elapsed() < 90000
           && program.state() != QProcess::NotRunning) {
        program.waitForReadyRead(100);
        output += program.readAllStandardOutput();
    }
    const bool cameUp = output.contains("startup-probe signin");
    program.terminate();
    if (!program.waitForFinished(30000)) {
        program.kill();
        program.waitForFinished();
        return QStringLiteral("the program did not end when asked");
    }
    // A program that did not end when asked is reported even if it came up.
    return cameUp ? QString() : QStringLiteral("the program did not come up to its sign-in:\n") + output;
}

// Reads every nonempty mmfn from mm and compares that set with the files in "Content", both ways,
// and checks the learner's own files byte for byte; problems are joined one per line.
QString TestKilledDownload::contentProblem()
{
    QSet<QString> sounds;
    {
        QSqlDatabase db = ZoDbConnection::open(mLearnerTree->filePath(QStringLiteral("vireda.db")),
                                               QStringLiteral("killed"));
        QSqlQuery query(db);
        if (!db.isOpen() || !query.exec(QStringLiteral("SELECT mmfn FROM mm WHERE mmfn IS NOT NULL AND mmfn != ''")))
            return QStringLiteral("the database cannot be read");
        while (query.next())
            sounds.insert(query.value(0).toString());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("killed"));
    const QDir content(mLearnerTree->filePath(QStringLiteral("Content")));
    QStringList problems;
    // Hidden is needed so dot-named partial files are listed.
    for (const QString& name : content.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        // Looser than isPartialName: any ".part" suffix or ".download-" prefix counts as left
        // over.
        if (name.endsWith(QLatin1String(".part")) || name.startsWith(QLatin1String(".download-")))
            problems << QStringLiteral("a partial file: ") + name;
        else if (!sounds.contains(name) && !mOwnFiles.contains(name))
            problems << QStringLiteral("a sound without its exercise: ") + name;
    }
    for (auto it = mOwnFiles.cbegin(); it != mOwnFiles.cend(); ++it) {
        QFile file(content.filePath(it.key()));
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != it.value())
            problems << QStringLiteral("the learner's own file changed: ") + it.key();
    }
    for (const QString& name : std::as_const(sounds)) {
        if (!content.exists(name))
            problems << QStringLiteral("an exercise without its sound: ") + name;
    }
    return problems.join(QLatin1Char('\n'));
}

void TestKilledDownload::killedAndStartedAgain()
{
    // KILLED_SEED fixes the kill plans; otherwise a fresh seed is drawn and printed for replay.
    const quint32 seed = qEnvironmentVariableIsSet("KILLED_SEED") ? quint32(qEnvironmentVariableIntValue("KILLED_SEED"))
                                                                  : QRandomGenerator::global()->generate();
    qInfo("kill plan seed %u (KILLED_SEED replays it)", seed);
    QRandomGenerator random(seed);
    int kills = 0;
    bool complete = false;
    for (int run = 0; run < kKills && !complete; ++run) {
        KillPlan plan;
        // Cycles WhileArriving, WhenPlaced, AnyTime, starting with WhileArriving at run 0.
        plan.moment = KillPlan::Moment(run % 3);
        // nth is 1 or 2 and delayMs falls in 0 to 99.
        plan.nth = 1 + int(random.bounded(2));
        plan.delayMs = int(random.bounded(100));
        QByteArray output;
        // Only run 0 registers the learner; later runs sign in.
        if (runAndKill(plan, run == 0, &output)) {
            ++kills;
            qInfo().noquote() << "run" << run << "killed" << plan.text();
        } else {
            // Fewer members were left than the plan waited for.
            QVERIFY2(output.contains("Totals: 3 passed, 0 failed"), output.constData());
            complete = true;
        }
        // The program starts after every run, killed or not, before "Content" is checked.
        const QString startFailure = startProgram();
        QVERIFY2(startFailure.isEmpty(), qPrintable(startFailure));
        const QString problem = contentProblem();
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("after a kill %1:\n%2").arg(plan.text(), problem)));
    }
    QVERIFY2(kills >= kKills / 2, qPrintable(QStringLiteral("only %1 kills").arg(kills)));
    // When every run was killed, one final run left alone must finish the download, its own checks
    // confirming every member and sound.
    if (!complete) {
        AgentProcess agent(*mLearnerTree, mPeer.url(), QStringLiteral("offscreen"));
        prepareAgent(&agent, false);
        agent.setEnvironment(QStringLiteral("KILLED_USER"), kLearner);
        agent.run(QStringLiteral(AGENT_EXECUTABLE), {QStringLiteral("-nocrashhandler"), QStringLiteral("download")},
                  200000);
        const QString failure = agent.failure(3);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    // The end state is checked again, whichever run completed the lesson.
    const QString problem = contentProblem();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

QTEST_GUILESS_MAIN(TestKilledDownload)
#include "tst_killeddownload.moc"
