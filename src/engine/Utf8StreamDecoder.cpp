#include "engine/Utf8StreamDecoder.h"

#include <QStringDecoder>

namespace {

bool isContinuationByte(char byte) {
  return (uchar(byte) & 0xC0) == 0x80;
}

// The length a lead byte announces, or 0 for a byte that cannot lead a
// multi-byte character.
qsizetype announcedLength(char byte) {
  const uchar lead = uchar(byte);
  if ((lead & 0xE0) == 0xC0) {
    return 2;
  }
  if ((lead & 0xF0) == 0xE0) {
    return 3;
  }
  if ((lead & 0xF8) == 0xF0) {
    return 4;
  }
  return 0;
}

// How many bytes at the end of `data` begin a character that is still incomplete.
qsizetype unfinishedTailLength(QByteArrayView data) {
  qsizetype leadIndex = data.size() - 1;
  while (leadIndex >= 0 && data.size() - leadIndex <= 3 && isContinuationByte(data[leadIndex])) {
    --leadIndex;
  }
  if (leadIndex < 0) {
    return 0;
  }
  const qsizetype tail = data.size() - leadIndex;
  return announcedLength(data[leadIndex]) > tail ? tail : 0;
}

} // namespace

// Qt 6.4's stateful UTF-8 decoder drops the byte that follows an interrupted
// character, so the unfinished tail is carried here and every complete part is
// decoded on its own.
QStringView Utf8StreamDecoder::decodePiece(QByteArrayView bytes) {
  QByteArrayView data = bytes;
  if (!m_unfinishedCharacter.isEmpty()) {
    m_joined.resize(0);
    m_joined.append(m_unfinishedCharacter).append(bytes);
    data = m_joined;
  }
  const qsizetype complete = data.size() - unfinishedTailLength(data);
  m_unfinishedCharacter = data.sliced(complete).toByteArray();
  // A byte never becomes more than one UTF-16 unit; a buffer that only shrinks
  // in size keeps its memory, so no read faults in fresh pages.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  m_text.resize(decoder.requiredSpace(complete));
  const QChar *end = decoder.appendToBuffer(m_text.data(), data.first(complete));
  m_text.resize(end - m_text.constData());
  return m_text;
}

QString Utf8StreamDecoder::finish() {
  // The carried bytes are the beginning of one character: one replacement.
  const bool unfinished = !m_unfinishedCharacter.isEmpty();
  m_unfinishedCharacter.clear();
  return unfinished ? QString(QChar::ReplacementCharacter) : QString();
}
