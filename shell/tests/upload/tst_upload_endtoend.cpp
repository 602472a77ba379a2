#include "AgentProcess.h"
#include "PeerServiceProcess.h"
#include "ReadOnlyMount.h"
#include "SmallDisk.h"
#include "TestDatabase.h"
#include "TestTree.h"
#include "ZoDbConnection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

// Content made in a ready-to-run tree is uploaded through the upload dialog to
// a stand-alone peer service; the persistent ids the program stored must be
// the ones the peer holds, also when the peer's disk fills meanwhile or the
// peer restarts. The agent runs in a process of its own, since a process holds
// one Java virtual machine.
class TestUploadEndToEnd : public QObject
{
    Q_OBJECT

    PeerServiceProcess mPeer;

    // One value of the first row, or an invalid variant.
    static QVariant scalar(const QString& connection, const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery query(QSqlDatabase::database(connection));
        query.prepare(sql);
        for (const QVariant& v : values)
            query.addBindValue(v);
        if (!query.exec() || !query.next())
            return QVariant();
        return query.value(0);
    }

    // A tree with a fresh database, or null.
    static std::unique_ptr<TestTree> newTree()
    {
        auto tree = std::make_unique<TestTree>();
        if (!tree->isValid() || !TestDatabase::createFile(tree->filePath(QStringLiteral("vireda.db"))))
            return nullptr;
        return tree;
    }

    // The agent in tree against peer, signing in as user.
    static AgentProcess agentIn(const TestTree& tree, const PeerServiceProcess& peer, const QString& user)
    {
        AgentProcess agent(tree, peer.url(), QStringLiteral("offscreen"));
        agent.setEnvironment(QStringLiteral("VIREDA_MSGBOX_LOG"), tree.filePath(QStringLiteral("boxes.log")));
        agent.setEnvironment(QStringLiteral("UPLOAD_USER"), user);
        return agent;
    }

    // Runs the agent's test function to its end; what went wrong, or empty.
    static QString runAgent(AgentProcess& agent, const QString& function)
    {
        // The Java virtual machine's own signal handling trips the test crash handler.
        agent.run(QStringLiteral(AGENT_EXECUTABLE), {QStringLiteral("-nocrashhandler"), function}, 150000);
        return agent.failure(3);
    }

    static QJsonObject readMade(const TestTree& tree)
    {
        QFile madeFile(tree.filePath(QStringLiteral("made.json")));
        if (!madeFile.open(QIODevice::ReadOnly))
            return QJsonObject();
        return QJsonDocument::fromJson(madeFile.readAll()).object();
    }

private slots:
    void initTestCase() { QVERIFY2(mPeer.start(), qPrintable(mPeer.error())); }

    void cleanupTestCase()
    {
        QSqlDatabase::removeDatabase(QStringLiteral("local"));
        QSqlDatabase::removeDatabase(QStringLiteral("peer"));
        mPeer.stop();
    }

    void uploadedIdsMatchThePeer()
    {
        const std::unique_ptr<TestTree> tree = newTree();
        QVERIFY(tree);
        AgentProcess agent = agentIn(*tree, mPeer, QStringLiteral("uploader_1"));
        const QString failure = runAgent(agent, QStringLiteral("uploadsEverythingOnce"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        const QJsonObject made = readMade(*tree);
        const QJsonArray exercises = made.value(QStringLiteral("exercises")).toArray();
        QCOMPARE(exercises.size(), 3);

        QSqlDatabase local = ZoDbConnection::open(tree->filePath(QStringLiteral("vireda.db")), QStringLiteral("local"));
        QVERIFY(local.isOpen());
        QSqlDatabase peer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peer"));
        peer.setDatabaseName(QDir(mPeer.dataPath()).filePath(QStringLiteral("peer.db")));
        peer.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QVERIFY(peer.open());

        auto persistentId = [](const QString& localId) {
            return scalar(QStringLiteral("local"), QStringLiteral("SELECT pmid FROM m WHERE lmid = ?"), {localId})
                .toString();
        };
        auto uploadStamp = [](const QString& localId) {
            return scalar(QStringLiteral("local"), QStringLiteral("SELECT dul FROM m WHERE lmid = ?"), {localId})
                .toLongLong();
        };
        auto isLocalOnly = [](const QString& pid) { return pid.isEmpty() || pid == QLatin1String("0"); };

        QStringList exercisePids;
        for (const QJsonValue& value : exercises) {
            const QJsonObject exercise = value.toObject();
            const QString pid = persistentId(exercise.value(QStringLiteral("id")).toString());
            QVERIFY2(!isLocalOnly(pid), qPrintable(exercise.value(QStringLiteral("id")).toString()));
            QVERIFY(uploadStamp(exercise.value(QStringLiteral("id")).toString()) > 0);
            exercisePids << pid;
            QCOMPARE(scalar(QStringLiteral("peer"), QStringLiteral("SELECT term_pmid FROM exercises WHERE pmid = ?"),
                            {pid})
                         .toString(),
                     persistentId(exercise.value(QStringLiteral("term")).toString()));
            const QString media = exercise.value(QStringLiteral("media")).toString();
            if (!media.isEmpty()) {
                QVERIFY(!isLocalOnly(persistentId(media)));
                QCOMPARE(scalar(QStringLiteral("peer"),
                                QStringLiteral("SELECT media_pmid FROM exercises WHERE pmid = ?"), {pid})
                             .toString(),
                         persistentId(media));
            }
        }

        // The translation links the first exercise and its translated exercise.
        const QString translation = persistentId(made.value(QStringLiteral("translation")).toString());
        QVERIFY(!isLocalOnly(translation));
        QStringList linked{scalar(QStringLiteral("peer"),
                                  QStringLiteral("SELECT exercise_a FROM translations WHERE pmid = ?"), {translation})
                               .toString(),
                           scalar(QStringLiteral("peer"),
                                  QStringLiteral("SELECT exercise_b FROM translations WHERE pmid = ?"), {translation})
                               .toString()};
        linked.sort();
        QStringList expectedLinks{exercisePids.at(0), exercisePids.at(2)};
        expectedLinks.sort();
        QCOMPARE(linked, expectedLinks);

        // The lesson went after its members and names their persistent ids.
        const QString lesson = persistentId(made.value(QStringLiteral("lesson")).toString());
        QVERIFY(!isLocalOnly(lesson));
        const QString lessonDoc = scalar(QStringLiteral("peer"),
                                         QStringLiteral("SELECT doc FROM lessons WHERE pmid = ?"), {lesson})
                                      .toString();
        QVERIFY2(lessonDoc.contains(exercisePids.at(0)) && lessonDoc.contains(exercisePids.at(1)),
                 qPrintable(lessonDoc));

        // Everything went once: the second upload sent nothing.
        QCOMPARE(scalar(QStringLiteral("peer"), QStringLiteral("SELECT count(*) FROM exercises")).toInt(), 3);
        QCOMPARE(scalar(QStringLiteral("peer"), QStringLiteral("SELECT count(*) FROM translations")).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("peer"), QStringLiteral("SELECT count(*) FROM lessons")).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("local"), QStringLiteral("SELECT count(*) FROM m WHERE pmid = '0' OR pmid = ''"))
                     .toInt(),
                 0);
        peer.close();
        local.close();
    }

    // The peer's disk fills while the program uploads and a registration is
    // sent; with room again, another registration and the program's retry.
    // Every answer is what the peer keeps: a refused registration leaves no
    // account, each exercise is kept once with the ids the program stored,
    // each with its sound, and no sound is kept without its exercise.
    void fullDiskKeepsWhatWasAnswered()
    {
        const QString unavailable = SmallDisk::unavailableReason();
        if (!unavailable.isEmpty())
            QSKIP(qPrintable(unavailable));
        PeerServiceProcess small;
        small.setDataDisk(8 << 20);
        QVERIFY2(small.start(), qPrintable(small.error()));
        const std::unique_ptr<TestTree> tree = newTree();
        QVERIFY(tree);
        AgentProcess agent = agentIn(*tree, small, QStringLiteral("uploader_1"));
        agent.setEnvironment(QStringLiteral("PEER_DATA"), small.dataPath());
        const QString failure = runAgent(agent, QStringLiteral("uploadsWhileThePeersDiskFills"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const QJsonObject made = readMade(*tree);

        // The peer's database as it is now, read from a copy: SQLite would follow the link
        // that leads to the peer's disk (its /proc root) back to this process's own root.
        const QDir data(small.dataPath());
        QTemporaryDir copy;
        QVERIFY(copy.isValid());
        QVERIFY(QFile::copy(data.filePath(QStringLiteral("peer.db")), copy.filePath(QStringLiteral("peer.db"))));
        if (QFile::exists(data.filePath(QStringLiteral("peer.db-wal"))))
            QVERIFY(QFile::copy(data.filePath(QStringLiteral("peer.db-wal")),
                                copy.filePath(QStringLiteral("peer.db-wal"))));
        QSqlDatabase peer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("small"));
        peer.setDatabaseName(copy.filePath(QStringLiteral("peer.db")));
        QVERIFY(peer.open());
        const QJsonObject registrations = made.value(QStringLiteral("registrations")).toObject();
        QCOMPARE(registrations.size(), 2);
        for (auto it = registrations.constBegin(); it != registrations.constEnd(); ++it) {
            const int accounts = scalar(QStringLiteral("small"),
                                        QStringLiteral("SELECT count(*) FROM users WHERE username = ?"), {it.key()})
                                     .toInt();
            QVERIFY2((it.value().toInt() == 1) == (accounts == 1), qPrintable(it.key()));
        }
        QStringList local;
        for (const QJsonValue& value : made.value(QStringLiteral("exercises")).toArray())
            local << value.toObject().value(QStringLiteral("pmid")).toString();
        local.sort();
        QCOMPARE(local.size(), 9);
        QStringList kept;
        QStringList named;
        QSqlQuery rows(peer);
        QVERIFY(rows.exec(QStringLiteral("SELECT pmid, media_file FROM exercises")));
        while (rows.next()) {
            kept << rows.value(0).toString();
            if (!rows.value(1).isNull())
                named << rows.value(1).toString();
        }
        kept.sort();
        QCOMPARE(kept, local);
        named.sort();
        QCOMPARE(named.size(), 8);
        QCOMPARE(QDir(data.filePath(QStringLiteral("media"))).entryList(QDir::Files | QDir::Hidden, QDir::Name), named);
        rows = QSqlQuery();
        peer.close();
        QSqlDatabase::removeDatabase(QStringLiteral("small"));
    }

    // A peer started on a read-only data folder says which folder and why in
    // one sentence, and ends.
    void readOnlyDataFolderIsNamed()
    {
        const QString unavailable = ReadOnlyMount::unavailableReason();
        if (!unavailable.isEmpty())
            QSKIP(qPrintable(unavailable));
        PeerServiceProcess readOnly;
        readOnly.setDataDisk(0);
        QVERIFY(!readOnly.start());
        const QString said = readOnly.error().section(QStringLiteral("named no address: "), 1).trimmed();
        QCOMPARE(said, QStringLiteral("The peer service cannot start: its data folder %1 cannot be written to "
                                      "(Read-only file system).")
                           .arg(readOnly.dataPath()));
    }

    // The peer restarts (and forgets every sign-in) while the program is
    // signed in: the upload asks to sign in again, and after that goes up.
    void restartedPeerAsksToSignInAgain()
    {
        PeerServiceProcess restarted;
        QVERIFY2(restarted.start(), qPrintable(restarted.error()));
        const std::unique_ptr<TestTree> tree = newTree();
        QVERIFY(tree);
        const AgentProcess agent = agentIn(*tree, restarted, QStringLiteral("uploader_2"));
        QProcess process;
        agent.prepare(&process);
        process.start(QStringLiteral(AGENT_EXECUTABLE),
                      {QStringLiteral("-nocrashhandler"), QStringLiteral("uploadsAfterThePeerRestarted")});
        QVERIFY(process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(tree->filePath(QStringLiteral("signed-in")))
                                     || process.state() == QProcess::NotRunning,
                                 120000);
        QVERIFY2(process.state() != QProcess::NotRunning, process.readAll().constData());
        QVERIFY2(restarted.restart(), qPrintable(restarted.error()));
        QFile told(tree->filePath(QStringLiteral("restarted")));
        QVERIFY(told.open(QIODevice::WriteOnly));
        told.close();
        const bool finished = process.waitForFinished(120000);
        const QByteArray output = process.readAll();
        QVERIFY2(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
                     && output.contains("Totals: 3 passed, 0 failed"),
                 output.constData());
    }
};

QTEST_GUILESS_MAIN(TestUploadEndToEnd)
#include "tst_upload_endtoend.moc"
