#pragma once

#include <QByteArray>
#include <QString>

// Decodes a byte stream that arrives in arbitrary pieces. A character split
// across two pieces is completed from the next one, and malformed bytes become
// U+FFFD, so no text is ever dropped. finish() turns an incomplete character
// left at the end of the stream into U+FFFD as well.
class Utf8StreamDecoder {
public:
  QString decodePiece(const QByteArray &bytes);
  QString finish();

private:
  // The start of a character whose remaining bytes have not arrived yet.
  QByteArray m_unfinishedCharacter;
};
