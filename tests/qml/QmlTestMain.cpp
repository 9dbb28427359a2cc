#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>
#include <private/qabstractanimation_p.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/ExternalTools.h"
#include "engine/SystemCapabilities.h"
#include "log/Logger.h"
#include "platform/RunReporter.h"
#include "workflows/SettingsStore.h"
#include "workflows/WorkflowServices.h"

#include <optional>

Q_IMPORT_QML_PLUGIN(BrevantoPlugin)
Q_IMPORT_QML_PLUGIN(Brevanto_BackendPlugin)

namespace {
// Animation time the main thread's frame clock has handed out, in milliseconds.
qint64 animationTimeElapsed = 0;
void addAnimationTime(qint64 step) {
  animationTimeElapsed += step;
}
} // namespace

// Prepares every QML test run: services for the workflows the tests create, with
// a settings store of their own that starts empty and the converter stand-in of
// the build's bundle, and `testSupport`, the few hooks a QML test cannot reach
// by itself.
class QmlTestSetup : public QObject {
  Q_OBJECT

public:
  // QTemporaryDir cannot remove what it cannot name.
  ~QmlTestSetup() override {
    for (const QByteArray &folder : std::as_const(m_nonUtf8Folders)) {
      ::rmdir(folder.constData());
    }
  }

  // A new empty folder inside this run's temporary folder.
  Q_INVOKABLE QUrl temporaryFolder() {
    const QString path = m_scratch.filePath(QStringLiteral("folder-%1").arg(++m_folderCount));
    QDir().mkpath(path);
    return QUrl::fromLocalFile(path);
  }
  // Creates files (a kibibyte each) and, for paths that end in "/", folders in `folder`.
  Q_INVOKABLE void createEntries(const QUrl &folder, const QStringList &paths) {
    const QDir root(folder.toLocalFile());
    for (const QString &path : paths) {
      if (path.endsWith(QLatin1Char('/'))) {
        root.mkpath(path);
        continue;
      }
      root.mkpath(QFileInfo(root.filePath(path)).path());
      QFile file(root.filePath(path));
      if (file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray(1024, 'x'));
      }
    }
  }
  // A new folder whose name is not valid UTF-8, as a folder dialog hands it
  // over: the bad byte decoded to U+FFFD.
  Q_INVOKABLE QUrl nonUtf8Folder() {
    const QByteArray name = QFile::encodeName(m_scratch.path()) + QByteArray("/caf\xE9-") +
                            QByteArray::number(++m_folderCount);
    QDir().mkpath(m_scratch.path());
    ::mkdir(name.constData(), 0700);
    m_nonUtf8Folders << name;
    return QUrl::fromLocalFile(QFile::decodeName(name));
  }
  // Only views created afterwards see the new answer; undefined restores the real one.
  Q_INVOKABLE void setCompressionSupported(const QVariant &supported) {
    m_services->setCompressionSupported(
        supported.isValid() ? supported.toBool() : SystemCapabilities::supportsCompression());
  }

  // A path below a plain file: no folder can be made there.
  Q_INVOKABLE QUrl unwritableFolder() {
    const QString blocker = m_scratch.filePath(QStringLiteral("file-%1").arg(++m_folderCount));
    QFile file(blocker);
    file.open(QIODevice::WriteOnly);
    return QUrl::fromLocalFile(blocker + QStringLiteral("/logs"));
  }
  // Where the runs the reporter follows afterwards write their log files.
  Q_INVOKABLE void setRunLogFolder(RunReporter *reporter, const QUrl &folder) {
    reporter->setLogFolder(folder.toLocalFile());
  }
  Q_INVOKABLE QUrl runLogFolder(RunReporter *reporter) const {
    return QUrl::fromLocalFile(reporter->logFolder());
  }

  // Sets (or, with an empty value, clears) a knob of the stand-in converter for
  // the runs started afterwards.
  Q_INVOKABLE void setConverterKnob(const QString &name, const QString &value) {
    if (value.isEmpty()) {
      qunsetenv(name.toLatin1().constData());
    } else {
      qputenv(name.toLatin1().constData(), value.toUtf8());
    }
  }

  // Animations the main thread's frame clock is driving: while any runs, a
  // window draws frame after frame, whether or not anything on it changes.
  Q_INVOKABLE int runningAnimations() const {
    return QUnifiedTimer::instance()->runningAnimationCount();
  }
  // Advances only while animations run, by what each step gives them: how long
  // an animation ran, whatever the machine's load between its steps.
  Q_INVOKABLE double animationTime() const { return double(animationTimeElapsed); }

public slots:
  void applicationAvailable() {
    QUnifiedTimer::instance()->registerProfilerCallback(&addAnimationTime);
    QCoreApplication::setOrganizationName(QStringLiteral("Brevanto"));
    QCoreApplication::setApplicationName(QStringLiteral("BrevantoModelConverter"));
    // The folder CTest names survives between runs; each run starts from defaults.
    qputenv("XDG_CONFIG_HOME", m_scratch.filePath(QStringLiteral("config")).toLocal8Bit());
    m_store.emplace(m_scratch.filePath(QStringLiteral("settings.conf")), nullptr);
    m_services.emplace(*m_store, Logger::shared(),
                       ExternalTools::inBundle(QStringLiteral(BREVANTO_TEST_BUNDLE_DIR)),
                       SystemCapabilities::supportsCompression());
    // Quick enough for tests, slow enough for a view to see each step.
    qputenv("BREVANTO_STANDIN_DELAY", "0.02");
  }
  void qmlEngineAvailable(QQmlEngine *engine) {
    engine->addImportPath(QStringLiteral("qrc:/"));
    engine->rootContext()->setContextProperty(QStringLiteral("testSupport"), this);
    m_services->offerTo(*engine);
  }

private:
  QTemporaryDir m_scratch;
  QByteArrayList m_nonUtf8Folders;
  int m_folderCount = 0;
  std::optional<SettingsStore> m_store;
  std::optional<WorkflowServices> m_services;
};

QUICK_TEST_MAIN_WITH_SETUP(brevanto_qml, QmlTestSetup)

#include "QmlTestMain.moc"
