#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QUrl>
#include <optional>

// The per-user settings shared by the three workflows. Every write is stored at
// once and announced by key, so a value written by one workflow refreshes the
// others. A stored value of the wrong kind reads as the caller's default and is
// left in place until the setting is written again.
class SettingsStore : public QObject {
  Q_OBJECT

public:
  static SettingsStore &shared();

  QString string(const QString &key, const QString &defaultValue) const;
  qint64 integer(const QString &key, qint64 defaultValue) const;
  bool boolean(const QString &key, bool defaultValue) const;
  // Absent when the key is missing or does not hold a file URL.
  std::optional<QUrl> location(const QString &key) const;

  void setString(const QString &key, const QString &value);
  void setInteger(const QString &key, qint64 value);
  void setBoolean(const QString &key, bool value);
  // An absent location, or anything but a file URL, removes the key.
  void setLocation(const QString &key, const std::optional<QUrl> &value);

  // Where the store lives; tests read the file directly.
  QString fileName() const { return m_settings.fileName(); }
  // Removes every key and announces each one, so a test starts from defaults.
  void clearForTesting();

signals:
  void valueChanged(const QString &key);

private:
  SettingsStore();

  std::optional<QString> storedString(const QString &key) const;
  std::optional<qint64> storedInteger(const QString &key) const;
  std::optional<bool> storedBoolean(const QString &key) const;
  void store(const QString &key, const QVariant &value);

  QSettings m_settings;
};
