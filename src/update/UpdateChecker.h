#pragma once

#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// Finds out whether a newer version of the application has been published, and
// names the download page and the companion application's store page for the
// views to open through Desktop.
//
// The version file is read asynchronously on the main thread's event loop, so
// the window never waits for the network. Failures are silent: the flag keeps
// its value and only checkFailed() tells that a check ended without a result.
class UpdateChecker : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(
      QUrl versionFileUrl READ versionFileUrl WRITE setVersionFileUrl NOTIFY versionFileUrlChanged)
  Q_PROPERTY(QString currentVersion READ currentVersion WRITE setCurrentVersion NOTIFY
                 currentVersionChanged)
  Q_PROPERTY(int timeoutMs READ timeoutMs WRITE setTimeoutMs NOTIFY timeoutMsChanged)
  Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY updateAvailableChanged)
  Q_PROPERTY(QUrl diskImagePageUrl READ diskImagePageUrl CONSTANT)
  Q_PROPERTY(QUrl companionStoreUrl READ companionStoreUrl CONSTANT)
  Q_PROPERTY(QString companionAppPath READ companionAppPath WRITE setCompanionAppPath NOTIFY
                 companionAppPathChanged)

public:
  // A version file is a few bytes; anything larger is not one.
  static constexpr qint64 maximumVersionFileSize = 4096;

  explicit UpdateChecker(QObject *parent = nullptr);
  ~UpdateChecker() override;

  QUrl versionFileUrl() const { return m_versionFileUrl; }
  void setVersionFileUrl(const QUrl &url);
  QString currentVersion() const { return m_currentVersion; }
  void setCurrentVersion(const QString &version);
  // Limit for the whole read; 0 or less means none.
  int timeoutMs() const { return m_timeoutMs; }
  void setTimeoutMs(int timeoutMs);
  bool updateAvailable() const { return m_updateAvailable; }
  static QUrl diskImagePageUrl();
  static QUrl companionStoreUrl();
  QString companionAppPath() const { return m_companionAppPath; }
  void setCompanionAppPath(const QString &path);

  // Asks the file system on every call: installing the companion while the
  // application runs is noticed the next time a view asks.
  Q_INVOKABLE bool isCompanionInstalled() const;

  // Starts one independent read of the version file. Checks started close
  // together do not cancel each other; the last one to finish decides.
  Q_INVOKABLE void check();

signals:
  void versionFileUrlChanged();
  void currentVersionChanged();
  void timeoutMsChanged();
  void updateAvailableChanged();
  void companionAppPathChanged();
  void checked(bool updateAvailable);
  void checkFailed();

private:
  QNetworkRequest versionFileRequest() const;
  void watchReply(QNetworkReply *reply);
  void finishCheck(QNetworkReply *reply, QByteArray &content);
  void setUpdateAvailable(bool available);

  // Made by the first check: the window is drawn before any check starts, and
  // an access manager loads much of the network library when it is made.
  std::unique_ptr<QNetworkAccessManager> m_network;
  QUrl m_versionFileUrl;
  QString m_currentVersion;
  QString m_companionAppPath;
  int m_timeoutMs = 15000;
  bool m_updateAvailable = false;
};
