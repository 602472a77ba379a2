// An exercise download whose translation reply is long, inside the reply's
// limits: 240 exercises of 130,000 characters each (31 MB), each named by a
// translation, beside a reply of two. The real network manager over the fake
// bridge, the real store and transfer. Prints the longest silence of the
// window's thread (its heartbeat), the time to the end of the job and the
// memory; exit status 0 when every goal held. The long reply's terms are
// longer than a term may be: the job ends refused and stores nothing. Last,
// the most a reply within every limit makes the store keep: 1,000
// translations of terms as long as a term may be.

#include "ContentGate.h"
#include "DownloadBenchTree.h"
#include "DownloadStore.h"
#include "DownloadTransfer.h"
#include "FakePeerReplies.h"
#include "Heartbeat.h"
#include "MallocTuning.h"
#include "ProcessMemory.h"
#include "ZoDbHelper.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <memory>

namespace {

using namespace FakePeerReplies;

constexpr int kLongExercises = 240;
constexpr int kLongTerm = 130000;

// A sound the player plays: 8-bit mono PCM at 8000 Hz, eight samples.
const QByteArray kWav = QByteArray("RIFF\x2c\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0"
                                   "data\x08\0\0\0",
                                   44)
                        + QByteArray(8, '\x80');

// The exercise element n of a reply, its term termLength characters long.
QString exerciseOf(const QString& n, int termLength)
{
    QString term = QStringLiteral("chien %1 ").arg(n);
    term += QString(termLength - term.size(), QLatin1Char('a'));
    return exerciseElement(n).replace(QStringLiteral("chien %1").arg(n), term);
}

// A translation reply of count exercises of termLength characters, each
// named by a translation.
QString translationReply(const QString& prefix, int count, int termLength)
{
    QString inner;
    for (int i = 1; i <= count; ++i) {
        const QString n = prefix + QString::number(i);
        inner += translationElement(n) + exerciseOf(n, termLength);
    }
    return statusReply(QStringLiteral("1"), QStringLiteral("downloadTranslation"), inner);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The allocator keeps memory as the program's does.
    MallocTuning::apply();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    DownloadBenchTree tree;
    if (!tree.setUp(out))
        return 1;
    IDbManager* store = tree.store();
    INetManager* net = tree.net();
    CourierOverFakeBridge& courier = tree.courier();
    out << "An exercise downloaded with its translations; goal: the window's thread never silent " << Heartbeat::GoalMs
        << " ms, a reply within every limit stored, one with a text longer than a term refused with nothing stored\n";
    out.flush();
    bool held = true;
    struct Row
    {
        const char* name;
        const char* n;
        int exercises;
        int termLength;
        bool refused;
    };
    // The last: the most a reply within every limit stores.
    const Row rows[] = {{"a reply of 2 translations", "R1", 2, 20, false},
                        {"a reply of 240 exercises of 130,000 characters", "R2", kLongExercises, kLongTerm, true},
                        {"a reply of 1,000 exercises of 2,048 characters", "R3", ContentGate::MaxResultRows,
                         ContentGate::MaxTermLength, false}};
    for (const Row& row : rows) {
        FakeBridge& bridge = courier.bridge();
        bridge.reset();
        const QString n = QLatin1String(row.n);
        const ZoExercise exercise = courier.foundExercise(n);
        QFile sound(QStringLiteral("Content/chien%1.ogg").arg(n));
        if (exercise.pId().isEmpty() || !sound.open(QIODevice::WriteOnly) || sound.write(kWav) != kWav.size()) {
            out << "cannot set up the row\n";
            return 1;
        }
        sound.close();
        const QString reply = translationReply(n + QLatin1Char('-'), row.exercises, row.termLength);
        bridge.setDefault(QStringLiteral("getDownloadXml"),
                          statusReply(QStringLiteral("1"), QStringLiteral("downloadExerciseReply"),
                                      exerciseElement(n)));
        bridge.setDefault(QStringLiteral("getTranslationXml"), reply);
        const double residentBefore = ProcessMemory::residentMiB();

        DownloadTransfer transfer(net, store);
        QElapsedTimer total;
        total.start();
        Heartbeat heartbeat;
        const DownloadFailure failure = DownloadBenchTree::download(transfer, exercise);
        heartbeat.stop();
        const double ms = total.nsecsElapsed() / 1e6;
        const double longest = heartbeat.longest();
        const int stored = ZoDbHelper().localIdOf(exercise.pId()) > 0
                               ? int(transfer.exercise().fields().values(QStringLiteral("Translation")).size())
                               : -1;
        const bool asExpected = row.refused ? failure == DownloadFailure::Parsing && stored < 0
                                            : failure == DownloadFailure::None && stored == row.exercises;
        const bool rowHeld = asExpected && longest < Heartbeat::GoalMs;
        held = held && rowHeld;
        out << "  " << row.name << " (" << QString::number(reply.size() / 1e6, 'f', 1)
            << " million characters): longest silence " << qRound(longest) << " ms, "
            << (stored < 0 ? QStringLiteral("nothing stored (%1)")
                                 .arg(failure == DownloadFailure::Parsing ? QStringLiteral("refused")
                                                                          : QStringLiteral("failed otherwise"))
                           : QStringLiteral("%1 translations stored").arg(stored))
            << ", in all " << qRound(ms) << " ms; resident " << qRound(residentBefore) << " MiB before, "
            << qRound(ProcessMemory::residentMiB()) << " MiB after, peak " << qRound(ProcessMemory::peakMiB())
            << " MiB: " << Heartbeat::verdict(rowHeld) << '\n';
        out.flush();
    }
    out << (held ? "goal held\n" : "goal MISSED\n");
    return held ? 0 : 1;
}
