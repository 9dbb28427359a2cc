/*
 * Installs Qt's catalogue and then the application's, which is searched first because the latest
 * translator takes precedence; only the second result is returned.
 */
#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

bool installCatalogue(QCoreApplication &application, const QLocale &locale, const QString &name,
                      const QString &directory) {
  auto *translator = new QTranslator(&application);
  // Tries names built from the locale's languages, such as "brevanto_de.qm" for German.
  if (!translator->load(locale, name, QStringLiteral("_"), directory)) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
}

} // namespace

bool Translations::install(QCoreApplication &application, const QLocale &locale,
                           const QString &directory) {
  installCatalogue(application, locale, QStringLiteral("qt"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  return installCatalogue(application, locale, QStringLiteral("brevanto"), directory);
}
