#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "engine/ExternalTools.h"

class Logger;
class QQmlEngine;
class SettingsStore;

// What a workflow uses and does not own: the settings store, the log its runs
// write to, the converter's tools and whether the system can compress. Their
// owner (the application, or a test) creates them; a workflow built in C++ is
// handed them, and one built by QML takes those offered to its engine.
class WorkflowServices : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Services are offered to the engine by its owner")

public:
  WorkflowServices(SettingsStore &settings, Logger &logger, ExternalTools tools,
                   bool compressionSupported, QObject *parent = nullptr);

  SettingsStore &settings() const { return m_settings; }
  Logger &logger() const { return m_logger; }
  const ExternalTools &tools() const { return m_tools; }
  bool compressionSupported() const { return m_compressionSupported; }
  // Views read the answer once, from the workflow they are created with.
  void setCompressionSupported(bool supported) { m_compressionSupported = supported; }

  // Makes these the services of every workflow and of the settings singleton
  // the engine's QML creates; call before loading anything.
  void offerTo(QQmlEngine &engine);
  // Those offered to the engine of the object's QML context; fatal when none were.
  static WorkflowServices &offeredTo(const QObject &qmlObject);
  static WorkflowServices &offeredBy(QQmlEngine &engine);

private:
  SettingsStore &m_settings;
  Logger &m_logger;
  ExternalTools m_tools;
  bool m_compressionSupported;
};
