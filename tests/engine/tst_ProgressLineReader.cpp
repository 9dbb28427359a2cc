#include "engine/ProgressLineReader.h"

#include <QRegularExpression>
#include <QTest>

#include <algorithm>

// The reader must find what the pattern finds, on every line, not only on the
// bars a flood draws: the pattern is the rule, the reader only its fast form.
class TestProgressLineReader : public QObject {
  Q_OBJECT

private slots:
  void readsWhatThePatternFinds_data() {
    QTest::addColumn<QString>("line");
    const QList<std::pair<const char *, QString>> lines{
        {"a shown bar", "Running MIL default pipeline:  33%|███▎      | 26/79 [00:00<00:01]"},
        {"no spaces", "Running compression pass:42%|#|tail"},
        {"empty digits", "Label: %| 1/10"},
        {"no percent sign", "Label: 42 | 1/10"},
        {"no bar after the percent", "Label: 42% done"},
        {"bar only before the percent", "a|b: 42% done"},
        {"the last bar decides the tail", "L: 5%|x|y|z"},
        {"the first colon fails, a later one reads", "time: 12:30 pass: 7%|##| 7/100"},
        {"digits then a space before the percent", "L: 5 %|x"},
        {"a tab is not a space", "L:\t5%|x"},
        {"no colon", "50%|x"},
        {"a bar right after the percent", "L: 50%|"},
        {"a colon after the last bar", "L |: 5%"},
        {"huge number", "L: 99999999999999999999%|x"},
        {"other decimal digits", "L: ٤٢%|x"},
        {"digits beyond the basic plane", QString::fromUtf8(u8"L: \U0001D7D0% a: 3%|x")},
        {"a rare line break stops the match", QString::fromUtf8(u8"L: 5%\u2028|x")},
        {"a form feed", "L: 5%\f|x: 6%|y"},
        {"a next-line character", QString::fromUtf8(u8"L: 5%\u0085|x")},
        {"a vertical tab", "L: 5%\v|x"},
        {"a paragraph separator as the last of a long line",
         QString::fromUtf8(
             u8"Running MIL default pipeline:  33%|███▎      | 26/79 [00:00<00:01]\u2029")},
        {"a lone surrogate far into a long line",
         QStringLiteral("Running MIL default pipeline:  33%|###       | 26/79 [00:00<00:01]") +
             QChar(0xDC00) + QStringLiteral("|x")},
        {"empty", ""},
    };
    for (const auto &[name, line] : lines) {
      QTest::newRow(name) << line;
    }
  }
  void readsWhatThePatternFinds() {
    QFETCH(QString, line);
    compareWithThePattern(line);
  }

  // The line is scanned in blocks: its last bar, also behind an earlier one,
  // and a rare line break are found at every place against them, the line's
  // end included.
  void aBarOrABreakAnywhereInTheLine() {
    for (qsizetype size = 6; size <= 40; ++size) {
      for (qsizetype at = 5; at < size; ++at) {
        QString line = QStringLiteral("L: 5%") + QString(size - 5, u'#');
        line[at] = u'|';
        compareWithThePattern(line);
        // An earlier bar in the same block must not be taken for the last.
        compareWithThePattern(line.first(at - 1) + u'|' + line.sliced(at));
        line[at] = QChar(0x2028);
        compareWithThePattern(line + QStringLiteral("|x"));
        if (QTest::currentTestFailed()) {
          qWarning() << "size" << size << "at" << at;
          return;
        }
      }
    }
  }

private:
  static void compareWithThePattern(const QString &line) {
    const QRegularExpression pattern(QStringLiteral(R"((*ANY): *?(\d*)%.*\|(.*))"),
                                     QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = pattern.match(line);
    const std::optional<ProgressReading> reading = readProgressLine(line);
    QCOMPARE(reading.has_value(), match.hasMatch());
    if (reading) {
      QCOMPARE(reading->digits.toString(), match.captured(1));
      QCOMPARE(reading->tail.toString(), match.captured(2));
    }
    // A line known to be plain reads the same without the scan for breaks.
    if (isPlain(line)) {
      const std::optional<ProgressReading> plain = readPlainProgressLine(line);
      QCOMPARE(plain.has_value(), reading.has_value());
      if (plain) {
        QCOMPARE(plain->digits, reading->digits);
        QCOMPARE(plain->tail, reading->tail);
      }
    }
  }

  static bool isPlain(QStringView line) {
    return std::none_of(line.begin(), line.end(), [](QChar character) {
      const char16_t code = character.unicode();
      return (code >= u'\n' && code <= u'\r') || code == 0x85 || code == 0x2028 || code == 0x2029 ||
             character.isSurrogate();
    });
  }
};

QTEST_APPLESS_MAIN(TestProgressLineReader)
#include "tst_ProgressLineReader.moc"
