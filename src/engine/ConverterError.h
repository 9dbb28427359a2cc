#pragma once

#include <QString>
#include <stdexcept>

// A failure a user can act on, such as a converter missing from the bundle or
// a launch the system refused; what() is the text to show.
class ConverterError : public std::runtime_error {
public:
  explicit ConverterError(const QString &message);
  QString message() const { return QString::fromUtf8(what()); }
};
