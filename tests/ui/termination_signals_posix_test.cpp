/*
 * Raises real signals in the test process to check that TerminationSignals reports each one from
 * the event loop, and that destroying it puts the former handling back.
 */
#include <signal.h>

#include <QSignalSpy>
#include <QtTest>

#include "desktop/termination_signals.h"

using sorvel::platform::TerminationSignals;

class TerminationSignalsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void eachSignalArrivesOnTheEventLoopAndEndsNothing_data() {
    QTest::addColumn<int>("signal_number");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
  }

  void eachSignalArrivesOnTheEventLoopAndEndsNothing() {
    QFETCH(int, signal_number);
    // Must exist before the raise: the default action of all three signals ends the process.
    TerminationSignals signals_seen;
    QSignalSpy received(&signals_seen, &TerminationSignals::Received);
    QCOMPARE(::raise(signal_number), 0);
    // Raised and handled at once; its report waits for the event loop.
    QCOMPARE(received.count(), 0);
    QVERIFY(received.wait(2000));
    QCOMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toInt(), signal_number);
  }

  void theEarlierHandlingComesBackAfterwards() {
    struct sigaction ignore {};
    // SIG_IGN differs from the default action, so finding it again afterwards tells a restored
    // handler from one merely reset to SIG_DFL.
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction before {};
    QCOMPARE(::sigaction(SIGHUP, &ignore, &before), 0);
    { TerminationSignals signals_seen; }
    struct sigaction after {};
    // One call reads what the object left behind and puts back the process's first handling.
    QCOMPARE(::sigaction(SIGHUP, &before, &after), 0);
    QVERIFY(after.sa_handler == SIG_IGN);
  }
};

QTEST_MAIN(TerminationSignalsTest)
#include "termination_signals_posix_test.moc"
