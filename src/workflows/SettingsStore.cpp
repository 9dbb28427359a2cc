#include "SettingsStore.h"

#include "WorkflowServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QQmlEngine>
#include <QStringList>

using namespace std::chrono_literals;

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

// Other writers replace the file in steps; one read once they have settled.
constexpr auto settleTime = 100ms;
} // namespace

SettingsStore *SettingsStore::create(QQmlEngine *engine, QJSEngine *) {
  SettingsStore *store = &WorkflowServices::offeredBy(*engine).settings();
  QQmlEngine::setObjectOwnership(store, QQmlEngine::CppOwnership);
  return store;
}

SettingsStore::SettingsStore(QObject *parent)
    : QObject(parent),
      m_settings(QSettings::NativeFormat, QSettings::UserScope, organization, application) {
  setUp();
}

SettingsStore::SettingsStore(const QString &fileName, QObject *parent)
    : QObject(parent), m_settings(fileName, QSettings::IniFormat) {
  setUp();
}

void SettingsStore::setUp() {
  m_announced = storedTexts();
  m_writeTimer.setSingleShot(true);
  m_writeTimer.setInterval(writeInterval);
  connect(&m_writeTimer, &QTimer::timeout, this, [this] { synchronize(0ms); });
  m_readTimer.setSingleShot(true);
  m_readTimer.setInterval(settleTime);
  connect(&m_readTimer, &QTimer::timeout, this, [this] { synchronize(0ms); });
  const auto readSoon = [this] { m_readTimer.start(); };
  connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, readSoon);
  connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, readSoon);
  // Said at start, not after the user's first change is lost.
  if (!m_settings.isWritable()) {
    reportStorageProblem();
  }
  watchFile();
  if (QCoreApplication *application = QCoreApplication::instance()) {
    connect(application, &QCoreApplication::aboutToQuit, this, &SettingsStore::flush);
  }
}

SettingsStore::~SettingsStore() {
  flush();
  m_readTimer.stop();
  const QStringList watched = m_watcher.files() + m_watcher.directories();
  if (!watched.isEmpty()) {
    m_watcher.removePaths(watched);
  }
}

// The text-based native formats hand every value back as text, so a value is
// recognised by whether its text reads as the expected kind.
std::optional<QString> SettingsStore::storedString(const QString &key) const {
  const QVariant value = m_settings.value(key);
  if (!holdsText(value)) {
    return std::nullopt;
  }
  return value.toString();
}

std::optional<qint64> SettingsStore::storedInteger(const QString &key) const {
  const QVariant value = m_settings.value(key);
  if (isNumber(value)) {
    return value.toLongLong();
  }
  if (!holdsText(value)) {
    return std::nullopt;
  }
  bool ok = false;
  const qint64 number = value.toString().toLongLong(&ok);
  return ok ? std::optional(number) : std::nullopt;
}

std::optional<bool> SettingsStore::storedBoolean(const QString &key) const {
  const QVariant value = m_settings.value(key);
  if (value.typeId() == QMetaType::Bool) {
    return value.toBool();
  }
  if (!holdsText(value)) {
    return std::nullopt;
  }
  const QString text = value.toString();
  if (text == QLatin1String("true")) {
    return true;
  }
  if (text == QLatin1String("false")) {
    return false;
  }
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
  if (value.typeId() == QMetaType::QUrl) {
    url = value.toUrl();
  } else if (holdsText(value)) {
    url = QUrl(value.toString(), QUrl::StrictMode);
  }
  if (!isUsableLocation(url)) {
    return std::nullopt;
  }
  return url;
}

void SettingsStore::setString(const QString &key, const QString &value) {
  if (storedString(key) != value) {
    store(key, value);
  }
}

void SettingsStore::setInteger(const QString &key, qint64 value) {
  if (storedInteger(key) != value) {
    store(key, value);
  }
}

void SettingsStore::setBoolean(const QString &key, bool value) {
  if (storedBoolean(key) != value) {
    store(key, value);
  }
}

void SettingsStore::setLocation(const QString &key, const std::optional<QUrl> &value) {
  if (!value || !isUsableLocation(*value)) {
    if (m_settings.contains(key)) {
      store(key, QVariant());
    }
    return;
  }
  if (location(key) != value || !holdsText(m_settings.value(key))) {
    store(key, value->toString(QUrl::FullyEncoded));
  }
}

void SettingsStore::store(const QString &key, const QVariant &value) {
  if (value.isValid()) {
    m_settings.setValue(key, value);
    m_announced.insert(key, value.toString());
  } else {
    m_settings.remove(key);
    m_announced.remove(key);
  }
  m_writePending = true;
  // Not restarted by later writes, so steady typing still saves a few times a second.
  if (!m_writeTimer.isActive()) {
    m_writeTimer.start();
  }
  emit valueChanged(key);
}

void SettingsStore::flush() {
  synchronize(staleLockAge + 100ms);
}

void SettingsStore::synchronize(std::chrono::milliseconds lockWait) {
  m_writeTimer.stop();
  if (m_writePending && !clearStaleLock(lockWait)) {
    m_writeTimer.start(); // a live writer holds the file: try again shortly
    return;
  }
  m_settings.sync();
  m_writePending = false;
  if (m_settings.status() != QSettings::NoError) {
    reportStorageProblem();
  }
  announceChangedKeys();
  watchFile();
}

// QSettings waits on another writer's lock until it is 30 s old, with the window
// frozen meanwhile. A lock taken here with a shorter stale age removes a lock left
// over by a writer that is gone; it is released at once for QSettings to take.
bool SettingsStore::clearStaleLock(std::chrono::milliseconds lockWait) const {
  QLockFile lock(fileName() + QStringLiteral(".lock"));
  lock.setStaleLockTime(staleLockAge);
  if (lock.tryLock(lockWait)) {
    lock.unlock();
    return true;
  }
  // Only a lock held by someone else is worth waiting for; QSettings reports
  // a folder it cannot write.
  return lock.error() != QLockFile::LockFailedError;
}

QMap<QString, QString> SettingsStore::storedTexts() const {
  QMap<QString, QString> texts;
  for (const QString &key : m_settings.allKeys()) {
    texts.insert(key, m_settings.value(key).toString());
  }
  return texts;
}

void SettingsStore::announceChangedKeys() {
  const QMap<QString, QString> stored = storedTexts();
  QStringList changed;
  for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
    const auto announced = m_announced.constFind(it.key());
    if (announced == m_announced.cend() || *announced != it.value()) {
      changed.append(it.key());
    }
  }
  for (auto it = m_announced.cbegin(); it != m_announced.cend(); ++it) {
    if (!stored.contains(it.key())) {
      changed.append(it.key());
    }
  }
  m_announced = stored;
  for (const QString &key : changed) {
    emit valueChanged(key);
  }
}

// A file replaced by renaming another onto it is a new file that the watcher
// no longer follows, so every read arms the watch again.
void SettingsStore::watchFile() {
  const QString file = fileName();
  const QString folder = QFileInfo(file).absolutePath();
  if (QFileInfo::exists(file) && !m_watcher.files().contains(file)) {
    m_watcher.addPath(file);
  }
  if (QFileInfo(folder).isDir() && !m_watcher.directories().contains(folder)) {
    m_watcher.addPath(folder);
  }
}

void SettingsStore::reportStorageProblem() {
  if (m_storageProblemReported) {
    return;
  }
  m_storageProblemReported = true;
  m_storageProblem = tr("Settings cannot be saved to %1. Your changes apply until you quit.")
                         .arg(QDir::toNativeSeparators(fileName()));
  emit storageProblemChanged();
}

void SettingsStore::dismissStorageProblem() {
  if (m_storageProblem.isEmpty()) {
    return;
  }
  m_storageProblem.clear();
  emit storageProblemChanged();
}
