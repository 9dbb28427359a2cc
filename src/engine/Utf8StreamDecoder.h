#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Decodes a byte stream that arrives in arbitrary pieces. A character split
// across two pieces is completed from the next one, and malformed bytes become
// U+FFFD, so no text is ever dropped. finish() turns an incomplete character
// left at the end of the stream into U+FFFD as well.
class Utf8StreamDecoder {
public:
  // The text of the piece's complete characters, valid until the next call:
  // a flood decodes into the same buffer read after read.
  QStringView decodePiece(QByteArrayView bytes);
  QString finish();

private:
  // The start of a character whose remaining bytes have not arrived yet.
  QByteArray m_unfinishedCharacter;
  // The carried start joined to the next piece.
  QByteArray m_joined;
  QString m_text;
  // Some of the stream has been decoded: a byte order mark is text from now on.
  bool m_started = false;
};
