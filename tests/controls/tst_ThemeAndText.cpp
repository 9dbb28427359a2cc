/*
 * Tests three separate helpers behind the controls: the colours derived from a desktop palette,
 * the splitting of an alert into prose and quoted commands, and the scroll offset that brings a
 * focused item into view. A slot with a _data companion runs once per row and reads its columns
 * with QFETCH, by the names and types the companion declares. The slots share no state, so each
 * can run alone.
 */
#include "DarkDesktopPalette.h"
#include "controls/AlertText.h"
#include "controls/FocusScrolling.h"
#include "controls/Theme.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTest>

class ThemeAndTextTest : public QObject {
  Q_OBJECT

private slots:
  void contrastRatioMatchesKnownPairs();
  void textKeepsItsContrast_data();
  void textKeepsItsContrast();
  void alertBlocks_data();
  void alertBlocks();
  void focusScrolling_data();
  void focusScrolling();
};

void ThemeAndTextTest::contrastRatioMatchesKnownPairs() {
  // Contrast is (lighter + 0.05) / (darker + 0.05) in relative luminance, so white on black gives
  // 1.05 / 0.05 = 21 and a colour on itself gives 1, the two ends of the range.
  QCOMPARE(Theme::contrastRatio(Qt::black, Qt::white), 21.0);
  QCOMPARE(Theme::contrastRatio(Qt::white, Qt::white), 1.0);
  // #767676 is the lightest grey that reads on white at 4.5:1.
  QVERIFY(Theme::contrastRatio(QColor(0x767676), Qt::white) >= 4.5);
  // One step lighter comes to about 4.48, so these two checks hold the threshold from both sides.
  QVERIFY(Theme::contrastRatio(QColor(0x777777), Qt::white) < 4.5);
}

void ThemeAndTextTest::textKeepsItsContrast_data() {
  QTest::addColumn<QPalette>("palette");
  // The light palette is the one Qt gives a desktop without a theme of its own.
  QTest::newRow("light") << QGuiApplication::palette();
  QTest::newRow("dark") << darkDesktopPalette();
}

// Every text colour a view draws against the background it is drawn on.
void ThemeAndTextTest::textKeepsItsContrast() {
  QFETCH(QPalette, palette);
  const Theme::Colors colors = Theme::colorsFor(palette);
  const QColor window = palette.color(QPalette::Window);
  const QColor text = palette.color(QPalette::WindowText);
  const struct {
    const char *what;
    QColor foreground;
    QColor background;
  } pairs[] = {
      {"text on the window", text, window},
      {"text on the sidebar", text, colors.sidebar},
      {"text in a field", text, colors.fieldBackground},
      {"notes on the window", colors.secondaryText, window},
      {"notes on the sidebar", colors.secondaryText, colors.sidebar},
      {"notes in a field", colors.secondaryText, colors.fieldBackground},
      {"section headings", colors.heading, window},
      {"warnings", colors.warning, window},
      {"finished steps", colors.success, window},
      {"selected rows and segments", palette.color(QPalette::HighlightedText), colors.selection},
      {"button texts", palette.color(QPalette::ButtonText), palette.color(QPalette::Button)},
  };
  for (const auto &pair : pairs) {
    const double ratio = Theme::contrastRatio(pair.foreground, pair.background);
    // A failing QVERIFY2 leaves the slot, so the first bad pair hides the later ones of the same
    // palette.
    QVERIFY2(ratio >= Theme::minimumContrast,
             qPrintable(
                 QStringLiteral("%1: %2 on %3 is %4:1")
                     .arg(QLatin1String(pair.what), pair.foreground.name(), pair.background.name())
                     .arg(ratio, 0, 'f', 2)));
  }
  // Notes stay secondary: quieter than the text they explain.
  QVERIFY(Theme::contrastRatio(colors.secondaryText, window) < Theme::contrastRatio(text, window));
}

void ThemeAndTextTest::alertBlocks_data() {
  QTest::addColumn<QString>("message");
  QTest::addColumn<QList<AlertText::Block>>("blocks");
  QTest::newRow("prose only") << "Model successfully converted"
                              << QList<AlertText::Block>{{"Model successfully converted", false}};
  QTest::newRow("quoted command")
      << "Make sure you run \"sudo xcode-select --switch /A/\" on a Terminal."
      << QList<AlertText::Block>{{"Make sure you run", false},
                                 {"sudo xcode-select --switch /A/", true},
                                 {"on a Terminal.", false}};
  QTest::newRow("command alone") << "\"ls -l\"" << QList<AlertText::Block>{{"ls -l", true}};
  // A quote without a partner opens no command: the mark stays in the text and the whole message
  // is one prose block.
  QTest::newRow("unmatched quote") << "a \"b" << QList<AlertText::Block>{{"a \"b", false}};
  QTest::newRow("empty") << "" << QList<AlertText::Block>{};
}

void ThemeAndTextTest::alertBlocks() {
  QFETCH(QString, message);
  QFETCH(QList<AlertText::Block>, blocks);
  QCOMPARE(AlertText::blocks(message), blocks);
}

void ThemeAndTextTest::focusScrolling_data() {
  QTest::addColumn<double>("offset");
  QTest::addColumn<double>("top");
  QTest::addColumn<double>("bottom");
  QTest::addColumn<double>("expected");
  // A 100 px view over 500 px of content, 10 px margin.
  QTest::newRow("already seen") << 50.0 << 80.0 << 120.0 << 50.0;
  // The view ends at 100, so the item's bottom plus the margin moves to the lower edge: 230 + 10 -
  // 100 = 140.
  QTest::newRow("below") << 0.0 << 200.0 << 230.0 << 140.0;
  QTest::newRow("above") << 300.0 << 100.0 << 130.0 << 90.0;
  // Aligning the bottom would give 310 and hide the top, so the top decides: 200 - 10 = 190.
  QTest::newRow("taller than the view shows its top") << 0.0 << 200.0 << 400.0 << 190.0;
  // 5 - 10 would be negative, so the offset stops at 0.
  QTest::newRow("near the start") << 200.0 << 5.0 << 20.0 << 0.0;
  // 500 + 10 - 100 = 410 passes the last possible offset, 500 - 100 = 400, and is held there.
  QTest::newRow("near the end") << 0.0 << 480.0 << 500.0 << 400.0;
}

void ThemeAndTextTest::focusScrolling() {
  QFETCH(double, offset);
  QFETCH(double, top);
  QFETCH(double, bottom);
  QFETCH(double, expected);
  QCOMPARE(FocusScrolling::offsetShowing(offset, 100, 500, top, bottom, 10), expected);
}

QTEST_MAIN(ThemeAndTextTest)
#include "tst_ThemeAndText.moc"
