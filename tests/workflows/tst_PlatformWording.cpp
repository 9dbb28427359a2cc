/*
 * Builds the wording for an explicitly chosen platform, so both variants are checked on whichever
 * host runs the tests. Only the last test depends on the build's own platform.
 */
#include "PlatformWording.h"

#include <QtTest>

// Both faces of the platform wording: the macOS texts exactly as designed, and
// texts elsewhere that name nothing the host lacks.
class TestPlatformWording : public QObject {
  Q_OBJECT

private slots:
  void macOSKeepsItsTextsAndOffers() {
    const PlatformWording wording(PlatformWording::Platform::macOS);
    QCOMPARE(wording.revealInFileManagerText(), "Reveal in Finder");
    const QString message = wording.coreMLCompilerMissingMessage("/usr/bin/xcrun");
    QCOMPARE(message,
             "CoreMLCompiler not available.\nMake sure you have Xcode installed and you run "
             "\"sudo xcode-select --switch /Applications/Xcode.app/Contents/Developer/\" on a "
             "Terminal.");
    QCOMPARE(message.size(), 164);
    // Read by name through the meta-object, where an undeclared property would read as false.
    // Demanding true here also gives meaning to the false expected for the other platform.
    QVERIFY(wording.property("offersXcodeHelp").toBool());
    QVERIFY(wording.property("offersCompanionApp").toBool());
  }

  void elsewhereNamesTheHostsOwnTools() {
    const PlatformWording wording(PlatformWording::Platform::other);
    QCOMPARE(wording.revealInFileManagerText(), "Show in File Manager");
    const QString message = wording.coreMLCompilerMissingMessage("/opt/app/xcrun");
    QVERIFY(message.startsWith("CoreMLCompiler not available.\n"));
    QVERIFY(message.contains("\"/opt/app/xcrun\""));
    // The search is case-sensitive, so the lower-case "xcrun" in the path is no match. The word
    // itself is the failure message, which tells which one slipped in.
    for (const char *macOnly : {"Xcode", "Terminal", "Finder"}) {
      QVERIFY2(!message.contains(macOnly), macOnly);
    }
    QVERIFY(!wording.property("offersXcodeHelp").toBool());
    QVERIFY(!wording.property("offersCompanionApp").toBool());
  }

  void theHostIsTheBuildsPlatform() {
#ifdef Q_OS_MACOS
    QCOMPARE(PlatformWording::hostPlatform(), PlatformWording::Platform::macOS);
#else
    QCOMPARE(PlatformWording::hostPlatform(), PlatformWording::Platform::other);
#endif
  }
};

QTEST_GUILESS_MAIN(TestPlatformWording)
#include "tst_PlatformWording.moc"
