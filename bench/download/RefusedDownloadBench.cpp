// A download refused for its fields at 150,000 fields: the real network
// manager over the fake bridge, the real store and transfer. Prints the
// longest silence of the window's thread (its heartbeat) and whether the
// refusal left "Content" as it was. Exit status 0 when every goal held.

#include "ContentGate.h"
#include "DownloadBenchTree.h"
#include "DownloadStore.h"
#include "DownloadTransfer.h"
#include "FakePeerReplies.h"
#include "Heartbeat.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <memory>

namespace {

// The document holds kFields field elements in all: the first MaxFieldsPerExercise carry a value,
// the rest are empty elements.
constexpr int kFields = 150000;

// A downloadExerciseReply status reply for exercise n, carrying those fields.
QString document(const QString& n)
{
    using namespace FakePeerReplies;
    return statusReply(QStringLiteral("1"), QStringLiteral("downloadExerciseReply"),
                       exerciseElement(n, QStringLiteral("<kvp kvpTypeID=\"7\"><kvpValue>v</kvpValue></kvp>")
                                                  .repeated(ContentGate::MaxFieldsPerExercise)
                                              + QStringLiteral("<kvp kvpTypeID=\"7\"/>")
                                                    .repeated(kFields - ContentGate::MaxFieldsPerExercise)));
}

} // namespace

int main(int argc, char** argv)
{
    // The platform is set before QApplication is built, since that is when Qt chooses it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    DownloadBenchTree tree;
    if (!tree.setUp(out))
        return 1;
    IDbManager* store = tree.store();
    INetManager* net = tree.net();
    CourierOverFakeBridge& courier = tree.courier();
    out << "Refused download of an exercise of " << kFields << " fields; goal: the window's thread never silent "
        << Heartbeat::GoalMs << " ms, \"Content\" as it was\n";
    bool held = true;
    struct Row
    {
        const char* name;
        const char* n;
        const char* lastStatus;
    };
    // In both rows the client first reports 20, then the row's last status: 100 lets the transfer
    // through, -2 refuses it. Either way the goal is a refusal for the fields.
    const Row rows[] = {{"let through by the client", "B1", "100"}, {"refused by the client", "B2", "-2"}};
    for (const Row& row : rows) {
        FakeBridge& bridge = courier.bridge();
        // Replies from the previous row are cleared, so each row sees only its own.
        bridge.reset();
        const ZoExercise exercise = courier.foundExercise(QLatin1String(row.n));
        const QString sound = QStringLiteral("Content/chien%1.ogg").arg(QLatin1String(row.n));
        // The files of "Content" before the transfer, compared with those after it.
        const QStringList before = QDir(QStringLiteral("Content")).entryList(QDir::Files);
        bridge.queue(QStringLiteral("getDownloadStatus"), QStringLiteral("20"));
        bridge.setDefault(QStringLiteral("getDownloadStatus"), QLatin1String(row.lastStatus));
        bridge.setDefault(QStringLiteral("getDownloadXml"), document(QLatin1String(row.n)));

        DownloadTransfer transfer(net, store);
        QElapsedTimer total;
        total.start();
        Heartbeat heartbeat;
        // For the row the client lets through, the sound file is written after the transfer
        // starts, at a path the snapshot above lacks. "Content" is thus as it was only if that
        // file is gone when the transfer ends.
        const DownloadFailure failure = DownloadBenchTree::download(transfer, exercise, [&] {
            if (row.lastStatus != QLatin1String("100"))
                return;
            // The client puts the sound in place while the transfer runs.
            QFile file(sound);
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) + QByteArray(28, '\0'));
        });
        // The silence is measured only over the transfer, from the heartbeat's start to here.
        heartbeat.stop();
        const double longest = heartbeat.longest();
        // Any other failure, or none at all, misses the goal.
        const bool refused = failure == DownloadFailure::TooManyFields;
        const bool asItWas = QDir(QStringLiteral("Content")).entryList(QDir::Files) == before;
        const bool rowHeld = refused && asItWas && longest < Heartbeat::GoalMs;
        held = held && rowHeld;
        out << "  " << row.name << ": longest silence " << qRound(longest) << " ms, refused "
            << (refused ? "for its fields" : "otherwise") << ", \"Content\" " << (asItWas ? "as it was" : "changed")
            << ", in all " << total.elapsed() << " ms: " << Heartbeat::verdict(rowHeld) << '\n';
        out.flush();
    }
    out << (held ? "goal held\n" : "goal MISSED\n");
    // Exit 1 both for a missed goal and for a failed set-up.
    return held ? 0 : 1;
}
