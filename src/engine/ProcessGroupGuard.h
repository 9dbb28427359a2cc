#pragma once

#include <QSet>
#include <QString>

// Ends the converters' process groups when the application dies without ending
// them itself (SIGKILL, a crash): a small process of ours, brevanto-run-guard,
// started beside the application, kills every group still named once the
// application's end of their socket closes. Without the guard (a bundle that
// lacks it), runs go on as before; only that protection is missing.
class ProcessGroupGuard {
public:
  // The guard of this application process, from its bundle, started on the first watch().
  static ProcessGroupGuard &shared();

  // programPath: the guard's program, brevanto-run-guard in a bundle (programIn).
  explicit ProcessGroupGuard(QString programPath);
  ~ProcessGroupGuard();
  ProcessGroupGuard(const ProcessGroupGuard &) = delete;
  ProcessGroupGuard &operator=(const ProcessGroupGuard &) = delete;

  // A run's group is live until release(), called once the run has killed it.
  void watch(qint64 group);
  void release(qint64 group);

  static QString programIn(const QString &bundleDirectory);

private:
  bool ensureStarted();
  bool send(const QByteArray &line);

  QString m_programPath;
  int m_socket = -1;
  QSet<qint64> m_groups;
};
