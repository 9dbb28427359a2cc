/*
 * Splits a message in one pass over its double-quoted passages: the text before each match becomes
 * prose, the match a command, the remainder prose again. The QML list and the longest-command
 * lookup both reuse that split, so they agree on what a command is.
 */
#include "AlertText.h"

#include <QRegularExpression>
#include <QVariantMap>

namespace {

void appendProse(QList<AlertText::Block> &blocks, QStringView prose) {
  const QString trimmed = prose.trimmed().toString();
  if (!trimmed.isEmpty()) {
    blocks.append({trimmed, false});
  }
}

} // namespace

QList<AlertText::Block> AlertText::blocks(const QString &message) {
  // At least one character and no line break must lie between the quotes; a quote without such a
  // partner stays in the prose.
  static const QRegularExpression quoted(QStringLiteral(R"re("([^"\n]+)")re"));
  QList<Block> result;
  qsizetype position = 0;
  for (const QRegularExpressionMatch &match : quoted.globalMatch(message)) {
    appendProse(result, QStringView(message).sliced(position, match.capturedStart() - position));
    result.append({match.captured(1), true});
    position = match.capturedEnd();
  }
  appendProse(result, QStringView(message).sliced(position));
  return result;
}

QVariantList AlertText::blockList(const QString &message) {
  QVariantList list;
  for (const Block &block : blocks(message)) {
    list.append(QVariantMap{{QStringLiteral("text"), block.text},
                            {QStringLiteral("isCommand"), block.isCommand}});
  }
  return list;
}

QString AlertText::longestCommand(const QString &message) {
  QString longest;
  for (const Block &block : blocks(message)) {
    // Strictly longer, so the first of equally long commands is kept.
    if (block.isCommand && block.text.size() > longest.size()) {
      longest = block.text;
    }
  }
  return longest;
}
