#include "log/LogPieces.h"

#include <algorithm>
#include <utility>

QStringView LogPieces::text(qsizetype index) const {
  const Piece &piece = m_pieces.at(index);
  return QStringView(m_blocks.at(quint32(piece.block - m_firstBlock)))
      .sliced(piece.offset, piece.length);
}

void LogPieces::append(QStringView text, LogLevel level) {
  QString &block = blockWithRoomFor(text.size());
  m_pieces.push_back({quint32(m_firstBlock + m_blocks.size() - 1), quint32(block.size()),
                      quint32(text.size()), level});
  block.append(text);
  m_characterCount += text.size() + 1;
}

// The last piece ends the newest block, so its text is rewritten in place. A
// piece alone in its block keeps the block, grown if need be, so that no empty
// block is left behind it.
void LogPieces::replaceLast(QStringView text, LogLevel level) {
  const Piece last = m_pieces.back();
  QString &block = m_blocks.back();
  block.truncate(last.offset);
  if (block.isEmpty()) {
    block.reserve(text.size());
  }
  m_characterCount -= last.length + 1;
  m_pieces.pop_back();
  append(text, level);
}

void LogPieces::dropFirst(qsizetype count) {
  count = std::min(count, size());
  for (qsizetype index = 0; index < count; ++index) {
    m_characterCount -= m_pieces.front().length + 1;
    m_pieces.pop_front();
  }
  dropUnusedBlocks();
}

void LogPieces::clear() {
  m_pieces.clear();
  m_characterCount = 0;
  dropUnusedBlocks();
}

QString &LogPieces::blockWithRoomFor(qsizetype length) {
  if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < length) {
    QString block;
    if (!m_spare.isNull() && m_spare.capacity() >= length) {
      block = std::exchange(m_spare, {});
    } else {
      block.reserve(std::max(length, blockCapacity));
    }
    m_blocks.push_back(std::move(block));
  }
  return m_blocks.back();
}

// Blocks before the first piece's hold no piece any more.
void LogPieces::dropUnusedBlocks() {
  const qsizetype unused =
      m_pieces.empty() ? blockCount() : qsizetype(quint32(m_pieces.front().block - m_firstBlock));
  for (qsizetype index = 0; index < unused; ++index) {
    keepAsSpare(std::move(m_blocks.front()));
    m_blocks.pop_front();
    ++m_firstBlock;
  }
}

// A block grown for one huge line is given back rather than kept.
void LogPieces::keepAsSpare(QString &&block) {
  if (m_spare.capacity() == 0 && block.capacity() <= 2 * blockCapacity) {
    block.truncate(0);
    m_spare = std::move(block);
  }
}
