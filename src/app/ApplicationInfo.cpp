#include "ApplicationInfo.h"

#include "workflows/WorkflowServices.h"

#include <QFileInfo>
#include <utility>

ApplicationInfo::ApplicationInfo(QString converterPath, QObject *parent)
    : QObject(parent), m_converterPath(std::move(converterPath)) {}

// The object gets no parent here: the QML engine that calls this factory takes ownership of the
// singleton.
ApplicationInfo *ApplicationInfo::create(QQmlEngine *engine, QJSEngine *) {
  return new ApplicationInfo(WorkflowServices::offeredBy(*engine).tools().converterPath());
}

// A product name, the same in every language.
QString ApplicationInfo::name() {
  return QStringLiteral("Brevanto Model Converter");
}

QString ApplicationInfo::version() {
  return QStringLiteral(BREVANTO_VERSION);
}

QString ApplicationInfo::description() {
  return tr("Converts Stable Diffusion models, ControlNets and T2I-Adapters into Core ML "
            "packages.");
}

QString ApplicationInfo::copyright() {
  return QStringLiteral(BREVANTO_COPYRIGHT);
}

QString ApplicationInfo::license() {
  return QStringLiteral(BREVANTO_LICENSE_TEXT);
}

QString ApplicationInfo::converterDescription() const {
  // isExecutable() is false for an absent file and for one without execute permission, so both are
  // reported as missing.
  if (!QFileInfo(converterPath()).isExecutable()) {
    return tr("The converter is missing.");
  }
  if (BREVANTO_BUNDLES_STAND_IN_CONVERTER) {
    return tr("The stand-in converter: it writes placeholder files, not Core ML models.");
  }
  return tr("The converter this build was given.");
}
