/*
 * Declares the kinds of log line as a namespaced enum registered with QML.
 */
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace LogLevels {
Q_NAMESPACE
QML_NAMED_ELEMENT(LogLevel)
enum class LogLevel { plain, info, warning, error, progress };
Q_ENUM_NS(LogLevel)
} // namespace LogLevels
using LogLevel = LogLevels::LogLevel;
