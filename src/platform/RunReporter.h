#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include "platform/DesktopNotifier.h"
#include "platform/TaskbarProgress.h"
#include "workflows/ConversionWorkflow.h"

class RunLogFile;
class QQmlEngine;
class QJSEngine;

// Tells the user about runs outside the window, so a long conversion can be
// left alone: each run writes its own log file, the taskbar entry shows the
// overall progress, and a notification says how a run ended when the window
// is not the active one.
class RunReporter : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
  Q_PROPERTY(int runningCount READ runningCount NOTIFY runningCountChanged)

public:
  // Reports through the desktop's own notification and taskbar services.
  explicit RunReporter(QObject *parent = nullptr);
  // Reports through the given services, which it takes over.
  RunReporter(DesktopNotifier *notifier, TaskbarProgress *taskbar, QObject *parent = nullptr);
  ~RunReporter() override;
  static RunReporter &shared();
  static RunReporter *create(QQmlEngine *, QJSEngine *);

  // Follows the runs of a workflow; `panel` is what activated() hands back.
  Q_INVOKABLE void follow(ConversionWorkflow *workflow, const QString &panel);

  QWindow *window() const { return m_window; }
  void setWindow(QWindow *window);
  int runningCount() const;

  QString logFolder() const { return m_logFolder; }
  void setLogFolder(const QString &folder) { m_logFolder = folder; }
  Q_INVOKABLE void openLogFolder();
  // The log file of the workflow's last run to end; false when there is none.
  Q_INVOKABLE bool hasLogFile(ConversionWorkflow *workflow) const;
  Q_INVOKABLE void openLogFile(ConversionWorkflow *workflow);

  // The notification for a run that ended; no summary for a run the user stopped.
  struct Notice {
    QString summary;
    QString body;
  };
  static Notice notice(const QString &kind, const RunOutcome &outcome, const QUrl &output);

signals:
  void windowChanged();
  void runningCountChanged();
  // The user picked a notification: its run's panel should be shown.
  void activated(const QString &panel);

private:
  struct Run {
    ConversionWorkflow *workflow = nullptr;
    // Kept from the start: a workflow being destroyed can no longer say it.
    QString kind;
    RunLogFile *logFile = nullptr;
    QUrl output;
    QElapsedTimer clock;
  };

  void processChanged(ConversionWorkflow *workflow);
  void runStarted(ConversionWorkflow *workflow, ConverterProcess *process);
  void runFinished(ConverterProcess *process);
  void runDestroyed(ConverterProcess *process);
  void reportUnwritableLogs(const QString &error);
  void showOverallProgress();
  void raiseWindow(const QString &panel);

  DesktopNotifier *m_notifier;
  TaskbarProgress *m_taskbar;
  QString m_logFolder;
  QPointer<QWindow> m_window;
  QHash<ConversionWorkflow *, QString> m_panels;
  QHash<ConverterProcess *, Run> m_runs;
  QHash<ConversionWorkflow *, QString> m_lastLogFiles;
  bool m_unwritableReported = false;
};
