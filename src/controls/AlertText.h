#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Cuts an alert's message into the blocks an alert shows: prose, which wraps
// like any text, and the commands it quotes for the user to type, which an
// alert sets apart in monospace and never breaks inside a word.
class AlertText : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

public:
  using QObject::QObject;

  struct Block {
    QString text;
    bool isCommand = false;
    bool operator==(const Block &other) const = default;
  };

  // A double-quoted passage is a command; the quotes go, the white space
  // around it goes with them; empty prose between blocks is dropped.
  static QList<Block> blocks(const QString &message);
  // The same blocks for QML: a list of {text, isCommand}.
  Q_INVOKABLE static QVariantList blockList(const QString &message);
  // The longest command the message quotes; empty when it quotes none.
  Q_INVOKABLE static QString longestCommand(const QString &message);
};
