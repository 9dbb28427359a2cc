#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringEncoder>
#include <QStringView>
#include <algorithm>

// Appends with geometric growth. Qt 6.4's QByteArray grows by exactly what an
// append needs, so a buffer filled line by line was copied once per line.
inline void appendGrowing(QByteArray &buffer, QByteArrayView bytes) {
  const qsizetype needed = buffer.size() + bytes.size();
  if (buffer.capacity() < needed) {
    buffer.reserve(std::max<qsizetype>(needed, 2 * buffer.capacity()));
  }
  buffer.append(bytes);
}

// Appends the text encoded as UTF-8, the way QString::toUtf8() encodes it,
// without a string of its own in between.
inline void appendUtf8Growing(QByteArray &buffer, QStringView text) {
  QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
  const qsizetype start = buffer.size();
  const qsizetype needed = start + encoder.requiredSpace(text.size());
  if (buffer.capacity() < needed) {
    buffer.reserve(std::max<qsizetype>(needed, 2 * buffer.capacity()));
  }
  buffer.resize(needed);
  char *const end = encoder.appendToBuffer(buffer.data() + start, text);
  buffer.resize(end - buffer.constData());
}
