#pragma once

#include <QByteArray>
#include <QByteArrayView>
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
