#pragma once

#include "engine/ConverterTypes.h"

#include <QString>
#include <stdexcept>

// Why a run cannot be built or launched: a converter missing from the bundle, a
// launch the system refused, a location whose name cannot be represented.
// what() is the text to show.
class ConverterError : public std::runtime_error {
public:
  explicit ConverterError(const QString &message);
  QString message() const { return QString::fromUtf8(what()); }
};

// A required input is missing; a screen asks for it rather than showing what().
class ArgumentError : public ConverterError {
public:
  explicit ArgumentError(Converter::MissingInput missing);
  Converter::MissingInput missing() const { return m_missing; }

private:
  Converter::MissingInput m_missing;
};
