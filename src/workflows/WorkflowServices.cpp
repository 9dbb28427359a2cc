/*
 * Publishes one services object in a QML engine's root context, so code holding only the engine or
 * an object made by its QML reaches that same instance.
 */
#include "workflows/WorkflowServices.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <utility>

namespace {
const QString contextName = QStringLiteral("workflowServices");
}

WorkflowServices::WorkflowServices(SettingsStore &settings, Logger &logger, ExternalTools tools,
                                   bool compressionSupported, QObject *parent)
    : QObject(parent), m_settings(settings), m_logger(logger), m_tools(std::move(tools)),
      m_compressionSupported(compressionSupported) {}

void WorkflowServices::offerTo(QQmlEngine &engine) {
  // The context takes no ownership, so this object must outlive its use through the engine.
  engine.rootContext()->setContextProperty(contextName, this);
}

WorkflowServices &WorkflowServices::offeredBy(QQmlEngine &engine) {
  // An unset property yields an invalid QVariant, which converts to a null pointer.
  auto *services = engine.rootContext()->contextProperty(contextName).value<WorkflowServices *>();
  if (services == nullptr) {
    qFatal("No workflow services were offered to the QML engine");
  }
  return *services;
}

WorkflowServices &WorkflowServices::offeredTo(const QObject &qmlObject) {
  // Null for an object that has no QML context, such as one constructed directly in C++.
  QQmlEngine *engine = qmlEngine(&qmlObject);
  if (engine == nullptr) {
    qFatal("A workflow was created outside QML without its services");
  }
  return offeredBy(*engine);
}
