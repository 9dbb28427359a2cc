#include "engine/Utf8StreamDecoder.h"

Utf8StreamDecoder::Utf8StreamDecoder() : QStringDecoder(QStringDecoder::Utf8) {}

QString Utf8StreamDecoder::decodePiece(const QByteArray &bytes) {
  return decode(bytes);
}

QString Utf8StreamDecoder::finish() {
  // The decoder keeps the bytes of an unfinished character in its state; at the
  // end of the stream they can never be completed.
  const bool characterUnfinished = state.remainingChars > 0;
  state.clear();
  return characterUnfinished ? QString(QChar::ReplacementCharacter) : QString();
}
