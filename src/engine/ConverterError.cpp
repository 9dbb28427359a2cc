#include "engine/ConverterError.h"

ConverterError::ConverterError(const QString &message)
    : std::runtime_error(message.toStdString()) {}
