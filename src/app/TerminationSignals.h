#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP arrive as the signal `received`, on the thread
// that created this object. The handler itself only writes the signal's number
// into a socket that the event loop watches: nothing else is safe there.
// One instance at a time.
class TerminationSignals : public QObject {
  Q_OBJECT

public:
  explicit TerminationSignals(QObject *parent = nullptr);
  // Gives the signals back their default actions.
  ~TerminationSignals() override;

  // "SIGTERM", "SIGINT" or "SIGHUP".
  static QString name(int signalNumber);

signals:
  void received(int signalNumber);

private:
  void readSignals();

  int m_sockets[2] = {-1, -1};
  QSocketNotifier *m_notifier = nullptr;
};
