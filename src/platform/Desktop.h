#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The platform helpers views call: opening and revealing locations, the
// clipboard, and the Core ML help actions. Every request is announced before
// it is carried out, and in dry-run mode it is only announced, so tests can see
// what would be opened on a machine without a desktop.
class Desktop : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool dryRun READ dryRun WRITE setDryRun NOTIFY dryRunChanged)
  Q_PROPERTY(QUrl lastOpenedUrl READ lastOpenedUrl NOTIFY openRequested)
  Q_PROPERTY(QUrl lastRevealedUrl READ lastRevealedUrl NOTIFY revealRequested)
  Q_PROPERTY(QString lastLaunchedProgram READ lastLaunchedProgram NOTIFY launchRequested)

public:
  using QObject::QObject;
  static Desktop &shared();
  static Desktop *create(QQmlEngine *, QJSEngine *);

  // The last path component ("Out" for file:///home/u/Out/, "/" for the root),
  // empty for an empty URL.
  Q_INVOKABLE static QString fileName(const QUrl &url);
  // The file-system path of a local file URL, not percent-encoded; empty for
  // anything else.
  Q_INVOKABLE static QString path(const QUrl &url);
  static QUrl parentFolder(const QUrl &url);
  // The folder a chooser opens at for the current choice: the folder that holds
  // it, or the nearest existing folder above, or the home folder.
  Q_INVOKABLE static QUrl chooserFolder(const QUrl &choice);
  // Whether file and folder choosers are the desktop's own: a platform theme
  // (GTK, the desktop portal) offers them. Elsewhere the window lists folders itself.
  Q_INVOKABLE static bool offersNativeChoosers();
  // The patterns of a chooser's name filter: {"*.safetensors", "*.ckpt"} for
  // "Checkpoint files (*.safetensors *.ckpt)".
  Q_INVOKABLE static QStringList namePatterns(const QString &filter);
  // A shortcut (a StandardKey or a sequence text) as the desktop writes it in menus.
  Q_INVOKABLE static QString shortcutText(const QVariant &shortcut);
  // Where a terminal emulator is looked for, in order of preference.
  static QStringList terminalCandidates();
  // The first candidate found on PATH (or given as a path), empty when none is.
  static QString findTerminal();

  // An empty URL is ignored and reported as not opened.
  Q_INVOKABLE bool openUrl(const QUrl &url);
  // Shows the item selected in the file manager; opens its parent folder when
  // the desktop offers no way to select it.
  Q_INVOKABLE void revealInFileManager(const QUrl &url);
  Q_INVOKABLE void copyText(const QString &text);
  // The clipboard's plain text; empty when it holds none.
  Q_INVOKABLE QString pastedText() const;
  Q_INVOKABLE void openXcodeDownloadPage();
  Q_INVOKABLE void launchTerminal();

  bool dryRun() const { return m_dryRun; }
  void setDryRun(bool dryRun);
  QUrl lastOpenedUrl() const { return m_lastOpenedUrl; }
  QUrl lastRevealedUrl() const { return m_lastRevealedUrl; }
  QString lastLaunchedProgram() const { return m_lastLaunchedProgram; }

signals:
  void dryRunChanged();
  void openRequested(const QUrl &url);
  void revealRequested(const QUrl &url);
  void launchRequested(const QString &program);

private:
  bool showItemsInFileManager(const QUrl &url);
  void launchDetached(const QString &program, const QStringList &arguments);

  bool m_dryRun = false;
  QUrl m_lastOpenedUrl;
  QUrl m_lastRevealedUrl;
  QString m_lastLaunchedProgram;
};
