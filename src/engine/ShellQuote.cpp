#include "engine/ShellQuote.h"

#include <QRegularExpression>

QString shellQuoted(const QString &argument) {
  // Words made only of these need no quotes, which keeps common commands readable.
  static const QRegularExpression plain(QStringLiteral(R"(^[A-Za-z0-9_@%+=:,./-]+$)"));
  if (plain.match(argument).hasMatch()) {
    return argument;
  }
  // Inside single quotes nothing is special but the single quote itself, which
  // closes the quote, is escaped, and reopens it.
  QString quoted = argument;
  quoted.replace(QLatin1Char('\''), QLatin1String(R"('\'')"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString shellCommandLine(const QStringList &argv) {
  QStringList words;
  words.reserve(argv.size());
  for (const QString &argument : argv) {
    words << shellQuoted(argument);
  }
  return words.join(QLatin1Char(' '));
}
