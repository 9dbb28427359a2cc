#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;

// Loads the application's catalogue for a locale, and Qt's own for the texts of
// its built-in dialogs.
namespace Translations {
// Returns whether a catalogue of the application's was found for the locale's
// languages; without one the source texts (English) are shown.
bool install(QCoreApplication &application, const QLocale &locale,
             const QString &directory = QStringLiteral(":/i18n"));
} // namespace Translations
