#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <memory>
#include <span>

// Decodes a byte stream that arrives in arbitrary pieces. A character split
// across two pieces is completed from the next one, and malformed bytes become
// U+FFFD, so no text is ever dropped. finish() turns an incomplete character
// left at the end of the stream into U+FFFD as well.
class Utf8StreamDecoder {
public:
  // The text of the piece's complete characters, valid until the next call:
  // a flood decodes into the same buffer read after read.
  QStringView decodePiece(QByteArrayView bytes);
  // Where each line feed and carriage return stands in the text the last
  // decodePiece() returned, in order: found while decoding, so that the text
  // need not be scanned for them again.
  std::span<const qsizetype> lineBreaks() const {
    return {m_lineBreaks.get(), std::size_t(m_lineBreakCount)};
  }
  // Whether that text holds a line break other than a line feed or carriage
  // return (a vertical tab, form feed, U+0085, U+2028 or U+2029) or a
  // character beyond the basic plane: a bar without them is read by a scan
  // alone (see readProgressLine), and a flood's pieces never hold them.
  bool holdsRareCharacters() const { return m_holdsRareCharacters; }
  QString finish();

private:
  // The start of a character whose remaining bytes have not arrived yet.
  QByteArray m_unfinishedCharacter;
  // The carried start joined to the next piece.
  QByteArray m_joined;
  QString m_text;
  std::unique_ptr<qsizetype[]> m_lineBreaks;
  qsizetype m_lineBreakRoom = 0;
  qsizetype m_lineBreakCount = 0;
  bool m_holdsRareCharacters = false;
  // Some of the stream has been decoded: a byte order mark is text from now on.
  bool m_started = false;
};
