/*
 * Turns requests about locations, clipboard text, shortcuts and terminals into calls on Qt, D-Bus
 * or a detached process. Static helpers work out paths, folders and program names, and the
 * instance methods act on them. Opening, revealing and launching each store their target in a
 * member, then emit their signal, and only then look at dry-run mode, so a dry run still leaves
 * both behind. A reveal that cannot select its item turns into opening the parent folder, so one
 * reveal may also count as an open.
 */
#include "Desktop.h"

#include "engine/LocationPath.h"
#include "log/StandardOutputWriter.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMimeData>
#include <QProcess>
#include <QQmlEngine>
#include <QStandardPaths>

#include <private/qguiapplication_p.h>
#include <qpa/qplatformdialoghelper.h>
#include <qpa/qplatformtheme.h>

#ifndef Q_OS_MACOS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

Desktop &Desktop::shared() {
  static Desktop instance;
  return instance;
}

Desktop *Desktop::create(QQmlEngine *, QJSEngine *) {
  Desktop *desktop = &shared();
  QQmlEngine::setObjectOwnership(desktop, QQmlEngine::CppOwnership);
  return desktop;
}

// The root folder has no last component; a button still needs a name for it.
QString Desktop::fileName(const QUrl &url) {
  if (LocationPath::path(url) == QLatin1String("/")) {
    return QStringLiteral("/");
  }
  return LocationPath::lastComponent(url);
}

QString Desktop::path(const QUrl &url) {
  return url.isLocalFile() ? url.toLocalFile() : QString();
}

QUrl Desktop::parentFolder(const QUrl &url) {
  // Without stripping first, "file:///out/model/" would be its own parent.
  return url.adjusted(QUrl::StripTrailingSlash).adjusted(QUrl::RemoveFilename);
}

QUrl Desktop::chooserFolder(const QUrl &choice) {
  if (choice.isLocalFile()) {
    QString folder = QFileInfo(choice.toLocalFile()).absolutePath();
    // Climbs until a folder exists. If only /home/u is there, the choice /home/u/a/b/c.bin starts
    // at /home/u/a/b and ends at /home/u. The root is its own path(), and the second condition
    // stops the loop there.
    while (!QFileInfo(folder).isDir() && QFileInfo(folder).path() != folder) {
      folder = QFileInfo(folder).path();
    }
    if (QFileInfo(folder).isDir()) {
      return QUrl::fromLocalFile(folder);
    }
  }
  return QUrl::fromLocalFile(QDir::homePath());
}

// The question Qt's dialogs module asks before it falls back to its own dialogs.
bool Desktop::offersNativeChoosers() {
  const QPlatformTheme *theme = QGuiApplicationPrivate::platformTheme();
  // The theme pointer may be null, so it is tested before the call through it.
  return !QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs) && theme &&
         theme->usePlatformNativeDialog(QPlatformTheme::FileDialog);
}

QStringList Desktop::namePatterns(const QString &filter) {
  return QPlatformFileDialogHelper::cleanFilterList(filter);
}

QString Desktop::shortcutText(const QVariant &shortcut) {
  // The variant's type tells the two forms apart: a string is parsed as a sequence such as
  // "Ctrl+S", and anything else is read as the integer value of a StandardKey.
  const QKeySequence sequence = shortcut.typeId() == QMetaType::QString
                                    ? QKeySequence(shortcut.toString())
                                    : QKeySequence(QKeySequence::StandardKey(shortcut.toInt()));
  return sequence.toString(QKeySequence::NativeText);
}

QStringList Desktop::terminalCandidates() {
  QStringList candidates{QStringLiteral("x-terminal-emulator")};
  const QString preferred = qEnvironmentVariable("TERMINAL");
  // TERMINAL ranks second, so it decides only where x-terminal-emulator is not found. An unset or
  // empty variable adds no candidate.
  if (!preferred.isEmpty()) {
    candidates << preferred;
  }
  candidates << QStringLiteral("gnome-terminal") << QStringLiteral("konsole")
             << QStringLiteral("xfce4-terminal") << QStringLiteral("xterm");
  return candidates;
}

QString Desktop::findTerminal() {
  for (const QString &candidate : terminalCandidates()) {
    const QString program = QStandardPaths::findExecutable(candidate);
    if (!program.isEmpty()) {
      return program;
    }
  }
  return {};
}

void Desktop::setDryRun(bool dryRun) {
  if (dryRun == m_dryRun) {
    return;
  }
  m_dryRun = dryRun;
  emit dryRunChanged();
}

bool Desktop::openUrl(const QUrl &url) {
  if (url.isEmpty()) {
    return false;
  }
  // Stored before the signal because openRequested is also the property's NOTIFY: a listener that
  // reads lastOpenedUrl in its handler must get the new value. The reveal and launch members
  // follow the same order.
  m_lastOpenedUrl = url;
  emit openRequested(url);
  // In a dry run the result is true although nothing was opened; the short circuit keeps
  // QDesktopServices from being called.
  return m_dryRun || QDesktopServices::openUrl(url);
}

void Desktop::revealInFileManager(const QUrl &url) {
  if (url.isEmpty()) {
    return;
  }
  m_lastRevealedUrl = url;
  emit revealRequested(url);
  if (!showItemsInFileManager(url)) {
    openUrl(parentFolder(url));
  }
}

#ifdef Q_OS_MACOS
bool Desktop::showItemsInFileManager(const QUrl &url) {
  if (m_dryRun) {
    return false;
  }
  // True means only that the command was started; whether it found the item is not known here.
  return QProcess::startDetached(QStringLiteral("/usr/bin/open"),
                                 {QStringLiteral("-R"), path(url)});
}
#else
// The freedesktop file-manager interface selects the item; it needs a session
// bus and a file manager that implements it, so every failure falls back.
bool Desktop::showItemsInFileManager(const QUrl &url) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (m_dryRun || !bus.isConnected()) {
    return false;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"),
      QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  // The interface takes URIs, not paths, hence the fully encoded form: a space in a name travels
  // as %20.
  call << QStringList{url.toString(QUrl::FullyEncoded)} << QString();
  // Asynchronous: starting a file manager on demand may take seconds.
  auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
  // The caller has already been told true by the time the reply comes, so a failed call must open
  // the parent folder from here. The lambda holds its own copy of the URL because the reference
  // ends with the method. The watcher's parent is this long-lived object, so without deleteLater()
  // one would pile up per reveal.
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, url](QDBusPendingCallWatcher *finished) {
            if (finished->isError()) {
              openUrl(parentFolder(url));
            }
            finished->deleteLater();
          });
  return true;
}
#endif

void Desktop::copyText(const QString &text) {
  QClipboard *clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(text);
}

QString Desktop::pastedText() const {
  const QMimeData *content = QGuiApplication::clipboard()->mimeData();
  // The clipboard may hand out no data at all, or data without text such as an image; both give an
  // empty string.
  if (content == nullptr || !content->hasText()) {
    return {};
  }
  return content->text();
}

void Desktop::openXcodeDownloadPage() {
  openUrl(QUrl(QStringLiteral("https://developer.apple.com/xcode/")));
}

void Desktop::launchTerminal() {
#ifdef Q_OS_MACOS
  launchDetached(QStringLiteral("/usr/bin/open"),
                 {QStringLiteral("/System/Applications/Utilities/Terminal.app")});
#else
  const QString terminal = findTerminal();
  if (terminal.isEmpty()) {
    StandardOutputWriter::shared().writeLine(QStringLiteral("No terminal emulator found; tried ") +
                                             terminalCandidates().join(QStringLiteral(", ")));
    return;
  }
  launchDetached(terminal, {});
#endif
}

void Desktop::launchDetached(const QString &program, const QStringList &arguments) {
  m_lastLaunchedProgram = program;
  emit launchRequested(program);
  // The dry-run test comes first so that no process starts. A failed start is reported only as a
  // line on standard output, as the caller gets no result.
  if (!m_dryRun && !QProcess::startDetached(program, arguments)) {
    StandardOutputWriter::shared().writeLine(QStringLiteral("Could not start ") + program);
  }
}
