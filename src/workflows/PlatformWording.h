#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The texts and offers that depend on the platform. The application's wording
// names macOS tools (Finder, Xcode, the Mac App Store); on other systems those
// texts name what the host has instead, and offers it cannot honour are absent.
class PlatformWording : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString revealInFileManagerText READ revealInFileManagerText CONSTANT)
  // "Install Xcode" and "Launch Terminal" beside the Core ML compiler error.
  Q_PROPERTY(bool offersXcodeHelp READ isMacOS CONSTANT)
  // "Install Brevanto" and the check for the companion application.
  Q_PROPERTY(bool offersCompanionApp READ isMacOS CONSTANT)

public:
  enum class Platform { macOS, other };

  // The one place that tells the platforms apart.
  static Platform hostPlatform();

  explicit PlatformWording(Platform platform = hostPlatform(), QObject *parent = nullptr);

  bool isMacOS() const { return m_platform == Platform::macOS; }
  QString revealInFileManagerText() const;
  // probePath: the launcher through which the compiler was probed.
  QString coreMLCompilerMissingMessage(const QString &probePath) const;

private:
  Platform m_platform;
};
