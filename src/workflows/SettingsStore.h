#pragma once

#include <QFileSystemWatcher>
#include <QMap>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

class QQmlEngine;
class QJSEngine;

// The per-user settings shared by the three workflows. A write takes effect in
// memory at once and is announced by key, so a value written by one workflow
// refreshes the others; writes reach the file a few times a second at most, and
// always on quit and before a run. Changes of the file by other processes are
// read back and announced key by key, so screens show what a run would use. A
// stored value of the wrong kind reads as the caller's default and is left in
// place until the setting is written again.
class SettingsStore : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // Why changes cannot be saved; empty while they can, or once dismissed.
  Q_PROPERTY(QString storageProblem READ storageProblem NOTIFY storageProblemChanged)

public:
  // The store of the native settings location; it flushes on quit and when
  // destroyed. No default argument: QML would build its own instance of a
  // default-constructible singleton instead of calling create().
  explicit SettingsStore(QObject *parent);
  // A store in a file of its own, in the format the native one has off macOS.
  SettingsStore(const QString &fileName, QObject *parent);
  ~SettingsStore() override;
  // For QML: the store of the services offered to the engine.
  static SettingsStore *create(QQmlEngine *engine, QJSEngine *);

  // At most this often the file is written while values keep changing.
  static constexpr std::chrono::milliseconds writeInterval{250};
  // A lock file older than this is left over by a writer that is gone.
  static constexpr std::chrono::milliseconds staleLockAge{1000};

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

  // Writes what changed and reads what others changed, waiting at most
  // staleLockAge for another writer's lock.
  void flush();

  QString storageProblem() const { return m_storageProblem; }
  Q_INVOKABLE void dismissStorageProblem();

  // Where the store lives; tests read the file directly.
  QString fileName() const { return m_settings.fileName(); }

signals:
  void valueChanged(const QString &key);
  void storageProblemChanged();

private:
  void setUp();
  std::optional<QString> storedString(const QString &key) const;
  std::optional<qint64> storedInteger(const QString &key) const;
  std::optional<bool> storedBoolean(const QString &key) const;
  void store(const QString &key, const QVariant &value);

  void synchronize(std::chrono::milliseconds lockWait);
  bool clearStaleLock(std::chrono::milliseconds lockWait) const;
  void announceChangedKeys();
  QMap<QString, QString> storedTexts() const;
  void watchFile();
  void reportStorageProblem();

  QSettings m_settings;
  // Every key's value as text, as last announced.
  QMap<QString, QString> m_announced;
  QTimer m_writeTimer;
  QTimer m_readTimer;
  QFileSystemWatcher m_watcher;
  QString m_storageProblem;
  bool m_writePending = false;
  bool m_storageProblemReported = false;
};
