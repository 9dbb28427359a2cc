#pragma once

#include "SettingsStore.h"
#include "WorkflowServices.h"
#include "engine/ExternalTools.h"
#include "log/Logger.h"

#include <QTemporaryDir>

// What a workflow test hands its workflows: an empty settings store in a
// temporary folder of its own, the application's log and the build's bundle.
class TestServices {
public:
  TestServices()
      : m_store(m_folder.filePath(QStringLiteral("settings.conf")), nullptr),
        m_services(m_store, Logger::shared(), ExternalTools::inBundle(BREVANTO_TEST_BUNDLE_DIR),
                   true) {}

  SettingsStore &store() { return m_store; }
  WorkflowServices &services() { return m_services; }
  operator WorkflowServices &() { return m_services; }

private:
  QTemporaryDir m_folder;
  SettingsStore m_store;
  WorkflowServices m_services;
};
