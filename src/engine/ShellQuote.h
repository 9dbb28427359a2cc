#pragma once

#include <QString>
#include <QStringList>

// A command line that a POSIX shell splits back into exactly the given argv,
// for pasting into a terminal or a bug report.
QString shellQuoted(const QString &argument);
QString shellCommandLine(const QStringList &argv);
