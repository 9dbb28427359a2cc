/*
 * Checks the static helpers of Desktop and its shared instance: names and paths taken from URLs,
 * the folder a chooser starts in, shortcut texts, reveal and open requests, the clipboard and the
 * search for a terminal. Rows come from the _data slot that goes with a test, and requests are
 * watched through signals and the last... getters. The shared instance and the environment outlive
 * a single test, so init() puts the instance back into dry run and saves PATH and TERMINAL, which
 * cleanup() restores.
 */
#include "platform/Desktop.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A stand-in terminal that records how many arguments it was started with.
void writeFakeTerminal(const QString &path, const QString &recordFile) {
  QFile script(path);
  QVERIFY(script.open(QIODevice::WriteOnly));
  // $# is the argument count, so a start without arguments leaves "0" in the record file. The
  // script works even when PATH holds nothing but the temporary folder: the interpreter is named
  // by its full path and echo is built into the shell.
  script.write(QStringLiteral("#!/bin/sh\necho $# > '%1'\n").arg(recordFile).toUtf8());
  // Closing flushes the text, so the script is complete before anything starts it.
  script.close();
  QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

} // namespace

class DesktopHelpersTest : public QObject {
  Q_OBJECT

private slots:
  void init();
  void cleanup();

  void fileName_data();
  void fileName();
  void path_data();
  void path();
  void choosersOpenWhereTheChoiceIs_data();
  void choosersOpenWhereTheChoiceIs();
  void shortcutTexts();
  void revealFallsBackToTheParentFolder_data();
  void revealFallsBackToTheParentFolder();
  void emptyUrlsAreIgnored();
  void clipboardRoundTrip();
  void pasteWithoutPlainTextGivesNothing();
  void terminalLookupOrder_data();
  void terminalLookupOrder();
  void terminalIsStartedWithoutArguments();
  void noTerminalLaunchesNothing();

private:
  // The environment as it was before the running test, written by init() and read by cleanup().
  QByteArray m_path;
  QByteArray m_terminal;
};

// Runs before each test function and each of its data rows. Dry run is set every time because the
// last two terminal tests switch it off on the shared instance.
void DesktopHelpersTest::init() {
  m_path = qgetenv("PATH");
  m_terminal = qgetenv("TERMINAL");
  Desktop::shared().setDryRun(true);
}

// Runs after a failed test too, so a PATH cut down to a temporary folder does not carry over to
// the next one.
void DesktopHelpersTest::cleanup() {
  qputenv("PATH", m_path);
  qputenv("TERMINAL", m_terminal);
}

void DesktopHelpersTest::fileName_data() {
  QTest::addColumn<QUrl>("url");
  QTest::addColumn<QString>("name");
  QTest::newRow("folder") << QUrl("file:///home/u/Out") << "Out";
  // QUrl::fileName() alone gives an empty text for a URL that ends in a slash; the folder's name
  // is expected all the same.
  QTest::newRow("trailing slash") << QUrl("file:///home/u/Out/") << "Out";
  QTest::newRow("percent-encoded") << QUrl("file:///home/u/My%20Models") << "My Models";
  QTest::newRow("file with extension")
      << QUrl("file:///m/model.safetensors") << "model.safetensors";
  // The root has no last part, so the slash itself is its name.
  QTest::newRow("root") << QUrl("file:///") << "/";
  QTest::newRow("empty") << QUrl() << "";
}

void DesktopHelpersTest::fileName() {
  QFETCH(QUrl, url);
  QFETCH(QString, name);
  QCOMPARE(Desktop::fileName(url), name);
}

void DesktopHelpersTest::path_data() {
  QTest::addColumn<QUrl>("url");
  QTest::addColumn<QString>("path");
  QTest::newRow("plain") << QUrl("file:///home/u/Out") << "/home/u/Out";
  // %C3%A9 is one character in two UTF-8 bytes, so they have to be decoded together.
  QTest::newRow("not percent-encoded")
      << QUrl("file:///home/u/My%20Models%C3%A9") << QString::fromUtf8("/home/u/My Models\u00e9");
  // The URL has a path part, /a, but it names no local file, so the result is empty.
  QTest::newRow("web address") << QUrl("https://example.com/a") << "";
  QTest::newRow("empty") << QUrl() << "";
}

void DesktopHelpersTest::path() {
  QFETCH(QUrl, url);
  QFETCH(QString, path);
  QCOMPARE(Desktop::path(url), path);
}

void DesktopHelpersTest::choosersOpenWhereTheChoiceIs_data() {
  QTest::addColumn<QString>("choice"); // relative to a temporary folder holding models/a.ckpt
  QTest::addColumn<QString>("folder"); // relative to it too; "~" is the home folder
  QTest::newRow("file") << "models/a.ckpt"
                        << "models";
  // A folder that exists is not entered: the chooser starts in the folder that holds it, here the
  // temporary one.
  QTest::newRow("folder") << "models"
                          << "";
  // The search climbs to the nearest folder that exists: gone is missing, so models is expected.
  // In the next row x and x/y are missing too, which leaves the temporary folder.
  QTest::newRow("vanished file") << "models/gone/b.ckpt"
                                 << "models";
  QTest::newRow("vanished folders") << "x/y/z"
                                    << "";
  QTest::newRow("no choice") << ""
                             << "~";
}

void DesktopHelpersTest::choosersOpenWhereTheChoiceIs() {
  QFETCH(QString, choice);
  QFETCH(QString, folder);
  QTemporaryDir root;
  QVERIFY(QDir(root.path()).mkpath(QStringLiteral("models")));
  QFile file(root.filePath(QStringLiteral("models/a.ckpt")));
  // Opening for writing creates the file, and an empty one is enough for the choice to exist.
  QVERIFY(file.open(QIODevice::WriteOnly));
  // No choice has to be an empty URL. Joining the empty text to the root would name the temporary
  // folder instead.
  const QUrl choiceUrl = choice.isEmpty() ? QUrl() : QUrl::fromLocalFile(root.filePath(choice));
  const QString expected = folder == QLatin1String("~") ? QDir::homePath()
                           : folder.isEmpty()           ? QDir(root.path()).absolutePath()
                                              : QDir(root.filePath(folder)).absolutePath();
  QCOMPARE(Desktop::chooserFolder(choiceUrl), QUrl::fromLocalFile(expected));
}

void DesktopHelpersTest::shortcutTexts() {
  QCOMPARE(Desktop::shortcutText(QStringLiteral("Ctrl+Alt+S")), QStringLiteral("Ctrl+Alt+S"));
  // The text is normalised, not handed back as given.
  QCOMPARE(Desktop::shortcutText(QStringLiteral("ctrl+g")), QStringLiteral("Ctrl+G"));
  // A standard key reads as the platform binds it (none on the offscreen platform).
  QCOMPARE(Desktop::shortcutText(int(QKeySequence::Copy)),
           QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText));
  // An invalid variant stands for no shortcut.
  QCOMPARE(Desktop::shortcutText(QVariant()), QString());
}

void DesktopHelpersTest::revealFallsBackToTheParentFolder_data() {
  QTest::addColumn<QUrl>("item");
  QTest::addColumn<QUrl>("parent");
  QTest::newRow("model folder") << QUrl("file:///out/owner_name") << QUrl("file:///out/");
  QTest::newRow("trailing slash") << QUrl("file:///out/model/") << QUrl("file:///out/");
  QTest::newRow("encoded name") << QUrl("file:///my%20out/model") << QUrl("file:///my%20out/");
}

// Dry runs take the path of a machine without a file manager interface.
void DesktopHelpersTest::revealFallsBackToTheParentFolder() {
  QFETCH(QUrl, item);
  QFETCH(QUrl, parent);
  Desktop &desktop = Desktop::shared();
  QSignalSpy revealed(&desktop, &Desktop::revealRequested);
  QSignalSpy opened(&desktop, &Desktop::openRequested);
  desktop.revealInFileManager(item);
  QCOMPARE(revealed.size(), 1);
  QCOMPARE(desktop.lastRevealedUrl(), item);
  QCOMPARE(opened.size(), 1);
  QCOMPARE(desktop.lastOpenedUrl(), parent);
}

void DesktopHelpersTest::emptyUrlsAreIgnored() {
  Desktop &desktop = Desktop::shared();
  QSignalSpy revealed(&desktop, &Desktop::revealRequested);
  QSignalSpy opened(&desktop, &Desktop::openRequested);
  // The refusal shows in the result as well as in the missing signal.
  QVERIFY(!desktop.openUrl(QUrl()));
  desktop.revealInFileManager(QUrl());
  QCOMPARE(opened.size(), 0);
  QCOMPARE(revealed.size(), 0);
}

void DesktopHelpersTest::clipboardRoundTrip() {
  Desktop &desktop = Desktop::shared();
  // The spaces at both ends must survive copying and pasting, so neither may trim.
  desktop.copyText(QStringLiteral("  owner/name "));
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("  owner/name "));
  QCOMPARE(desktop.pastedText(), QStringLiteral("  owner/name "));
}

void DesktopHelpersTest::pasteWithoutPlainTextGivesNothing() {
  auto *image = new QMimeData;
  // Only an image format is offered: the clipboard is not empty, yet has no plain text to give.
  image->setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
  // The clipboard takes ownership of the data, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(image);
  QCOMPARE(Desktop::shared().pastedText(), QString());
  QGuiApplication::clipboard()->clear();
  QCOMPARE(Desktop::shared().pastedText(), QString());
}

// The rows fix the order: x-terminal-emulator, then TERMINAL, then a fixed list in which konsole
// comes before xterm. The first row installs xterm first and still finds konsole, so the order of
// installation plays no part.
void DesktopHelpersTest::terminalLookupOrder_data() {
  QTest::addColumn<QStringList>("installed");
  QTest::addColumn<QString>("preferred");
  QTest::addColumn<QString>("found");
  QTest::newRow("first of the fixed list") << QStringList{"xterm", "konsole"} << ""
                                           << "konsole";
  QTest::newRow("TERMINAL before the fixed list") << QStringList{"xterm", "konsole"} << "xterm"
                                                  << "xterm";
  QTest::newRow("x-terminal-emulator first")
      << QStringList{"x-terminal-emulator", "konsole"} << "konsole"
      << "x-terminal-emulator";
  // A preferred terminal that is missing does not end the search; it goes on with the fixed list.
  QTest::newRow("TERMINAL not installed") << QStringList{"xfce4-terminal"} << "kitty"
                                          << "xfce4-terminal";
  QTest::newRow("nothing installed") << QStringList{} << ""
                                     << "";
}

void DesktopHelpersTest::terminalLookupOrder() {
#ifdef Q_OS_MACOS
  QSKIP("macOS opens Terminal.app instead of looking one up");
#endif
  QFETCH(QStringList, installed);
  QFETCH(QString, preferred);
  QFETCH(QString, found);
  QTemporaryDir bin;
  for (const QString &name : installed) {
    writeFakeTerminal(bin.filePath(name), bin.filePath(QStringLiteral("unused")));
  }
  // The fakes are now the only programs a search of PATH can find, whatever the machine has
  // installed.
  qputenv("PATH", QFile::encodeName(bin.path()));
  qputenv("TERMINAL", preferred.toUtf8());
  const QString program = Desktop::findTerminal();
  QCOMPARE(program.isEmpty() ? QString() : QFileInfo(program).fileName(), found);
}

void DesktopHelpersTest::terminalIsStartedWithoutArguments() {
#ifdef Q_OS_MACOS
  QSKIP("macOS opens Terminal.app instead of looking one up");
#endif
  QTemporaryDir bin;
  const QString record = bin.filePath(QStringLiteral("started"));
  writeFakeTerminal(bin.filePath(QStringLiteral("xterm")), record);
  qputenv("PATH", QFile::encodeName(bin.path()));
  qputenv("TERMINAL", QByteArray());
  Desktop &desktop = Desktop::shared();
  // The script has to run for real to write its record, which a dry run is there to prevent.
  desktop.setDryRun(false);
  QSignalSpy launched(&desktop, &Desktop::launchRequested);
  desktop.launchTerminal();
  QCOMPARE(launched.size(), 1);
  QCOMPARE(desktop.lastLaunchedProgram(), bin.filePath(QStringLiteral("xterm")));
  // The terminal runs on its own, so its record is polled for. The size is checked, not the
  // existence, because the shell creates the file before echo fills it.
  QTRY_VERIFY(QFileInfo(record).size() > 0);
  QFile started(record);
  QVERIFY(started.open(QIODevice::ReadOnly));
  QCOMPARE(started.readAll().trimmed(), QByteArray("0"));
}

void DesktopHelpersTest::noTerminalLaunchesNothing() {
#ifdef Q_OS_MACOS
  QSKIP("macOS opens Terminal.app instead of looking one up");
#endif
  QTemporaryDir emptyBin;
  qputenv("PATH", QFile::encodeName(emptyBin.path()));
  qputenv("TERMINAL", QByteArray());
  Desktop &desktop = Desktop::shared();
  // With dry run off, the missing launch is owed to the failed lookup alone.
  desktop.setDryRun(false);
  QSignalSpy launched(&desktop, &Desktop::launchRequested);
  desktop.launchTerminal();
  QCOMPARE(launched.size(), 0);
}

// In a build with Qt Gui this macro creates a GUI application, which the clipboard needs.
QTEST_MAIN(DesktopHelpersTest)

#include "tst_DesktopHelpers.moc"
