#include "SettingsStore.h"

#include <QStringList>

namespace {
const QString organization = QStringLiteral("Brevanto");
const QString application = QStringLiteral("BrevantoModelConverter");

bool holdsText(const QVariant &value) {
  return value.typeId() == QMetaType::QString;
}

bool isNumber(const QVariant &value) {
  switch (value.typeId()) {
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
    return true;
  default:
    return false;
  }
}

bool isUsableLocation(const QUrl &url) {
  return url.isValid() && url.isLocalFile() && !url.toLocalFile().isEmpty();
}
} // namespace

SettingsStore &SettingsStore::shared() {
  static SettingsStore store;
  return store;
}

SettingsStore::SettingsStore()
    : m_settings(QSettings::NativeFormat, QSettings::UserScope, organization, application) {}

// The text-based native formats hand every value back as text, so a value is
// recognised by whether its text reads as the expected kind.
std::optional<QString> SettingsStore::storedString(const QString &key) const {
  const QVariant value = m_settings.value(key);
  if (!holdsText(value))
    return std::nullopt;
  return value.toString();
}

std::optional<qint64> SettingsStore::storedInteger(const QString &key) const {
  const QVariant value = m_settings.value(key);
  if (isNumber(value))
    return value.toLongLong();
  if (!holdsText(value))
    return std::nullopt;
  bool ok = false;
  const qint64 number = value.toString().toLongLong(&ok);
  return ok ? std::optional(number) : std::nullopt;
}

std::optional<bool> SettingsStore::storedBoolean(const QString &key) const {
  const QVariant value = m_settings.value(key);
  if (value.typeId() == QMetaType::Bool)
    return value.toBool();
  if (!holdsText(value))
    return std::nullopt;
  const QString text = value.toString();
  if (text == QLatin1String("true"))
    return true;
  if (text == QLatin1String("false"))
    return false;
  return std::nullopt;
}

QString SettingsStore::string(const QString &key, const QString &defaultValue) const {
  return storedString(key).value_or(defaultValue);
}

qint64 SettingsStore::integer(const QString &key, qint64 defaultValue) const {
  return storedInteger(key).value_or(defaultValue);
}

bool SettingsStore::boolean(const QString &key, bool defaultValue) const {
  return storedBoolean(key).value_or(defaultValue);
}

std::optional<QUrl> SettingsStore::location(const QString &key) const {
  const QVariant value = m_settings.value(key);
  QUrl url;
  if (value.typeId() == QMetaType::QUrl)
    url = value.toUrl();
  else if (holdsText(value))
    url = QUrl(value.toString(), QUrl::StrictMode);
  if (!isUsableLocation(url))
    return std::nullopt;
  return url;
}

void SettingsStore::setString(const QString &key, const QString &value) {
  if (storedString(key) != value)
    store(key, value);
}

void SettingsStore::setInteger(const QString &key, qint64 value) {
  if (storedInteger(key) != value)
    store(key, value);
}

void SettingsStore::setBoolean(const QString &key, bool value) {
  if (storedBoolean(key) != value)
    store(key, value);
}

void SettingsStore::setLocation(const QString &key, const std::optional<QUrl> &value) {
  if (!value || !isUsableLocation(*value)) {
    if (m_settings.contains(key))
      store(key, QVariant());
    return;
  }
  if (location(key) != value || !holdsText(m_settings.value(key)))
    store(key, value->toString(QUrl::FullyEncoded));
}

void SettingsStore::store(const QString &key, const QVariant &value) {
  if (value.isValid())
    m_settings.setValue(key, value);
  else
    m_settings.remove(key);
  m_settings.sync();
  emit valueChanged(key);
}

void SettingsStore::clearForTesting() {
  const QStringList keys = m_settings.allKeys();
  m_settings.clear();
  m_settings.sync();
  for (const QString &key : keys)
    emit valueChanged(key);
}
