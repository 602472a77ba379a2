#include "OrderlyExit.h"

#include <QProcess>
#include <QtTest>

// A library's exit() while the program runs: the program's end comes first,
// while the globals still stand, and an exit() inside that end stops there.
class TestOrderlyExit : public QObject
{
    Q_OBJECT

private slots:
    void endBeforeTheGlobals_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("exit from a library") << "exit" << 3 << QStringList{"end, global alive", "global destroyed"};
        QTest::newRow("exit again inside the end")
            << "nested" << int(OrderlyExit::NestedExitStatus) << QStringList{"end, global alive"};
        QTest::newRow("disarmed, then a normal end") << "disarmed" << 0 << QStringList{"global destroyed"};
    }

    void endBeforeTheGlobals()
    {
        QFETCH(QString, mode);
        QFETCH(int, status);
        QFETCH(QStringList, lines);
        QProcess child;
        child.start(QStringLiteral(CHILD_PROGRAM), {mode});
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), status);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts), lines);
    }
};

QTEST_GUILESS_MAIN(TestOrderlyExit)
#include "tst_orderlyexit.moc"
