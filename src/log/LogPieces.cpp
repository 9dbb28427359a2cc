#include "log/LogPieces.h"

#include <algorithm>
#include <system_error>
#include <utility>

QStringView LogPieces::text(qsizetype index) const {
  const Piece &piece = m_pieces[index];
  return m_blocks.at(quint32(piece.block - m_firstBlock)).text(piece.offset, piece.length);
}

void LogPieces::append(QStringView text, LogLevel level) {
  TextBlock &block = blockWithRoomFor(text.size());
  m_pieces.push_back({quint32(m_firstBlock + m_blocks.size() - 1), quint32(block.size()),
                      quint32(text.size()), level});
  block.append(text);
  m_characterCount += text.size() + 1;
  prepareNextBlock(block);
}

// The last piece ends the newest block, so its text is rewritten in place. A
// piece alone in its block gets a block large enough in its place, so that no
// empty block is left behind it.
void LogPieces::replaceLast(QStringView text, LogLevel level) {
  const Piece last = m_pieces.back();
  TextBlock &block = m_blocks.back();
  block.truncate(last.offset);
  if (block.size() == 0 && block.room() < text.size()) {
    block = newBlock(text.size());
  }
  m_characterCount -= last.length + 1;
  m_pieces.pop_back();
  append(text, level);
}

void LogPieces::dropFirst(qsizetype count) {
  count = std::min(count, size());
  for (qsizetype index = 0; index < count; ++index) {
    m_characterCount -= m_pieces[index].length + 1;
  }
  m_pieces.pop_front(count);
  dropUnusedBlocks();
}

void LogPieces::clear() {
  m_pieces.clear();
  m_characterCount = 0;
  dropUnusedBlocks();
}

TextBlock &LogPieces::blockWithRoomFor(qsizetype length) {
  if (m_blocks.empty() || m_blocks.back().room() < length) {
    m_blocks.push_back(newBlock(length));
  }
  return m_blocks.back();
}

TextBlock LogPieces::newBlock(qsizetype length) {
  if (m_spare && m_spare->room() >= length) {
    TextBlock block = std::move(*m_spare);
    m_spare.reset();
    return block;
  }
  if (m_nextBlock.valid() && length <= blockCapacity) {
    return m_nextBlock.get();
  }
  return TextBlock(std::max(length, blockCapacity));
}

// Once the newest block is half full, unless a dropped block will serve next:
// a short log never makes a second block.
void LogPieces::prepareNextBlock(const TextBlock &newest) {
  if (m_spare || m_nextBlock.valid() || newest.size() < blockCapacity / 2) {
    return;
  }
  try {
    m_nextBlock = std::async(std::launch::async, [] {
      TextBlock block(blockCapacity);
      block.populate();
      return block;
    });
  } catch (const std::system_error &) {
    // No thread to be had: the block is made when it is needed, as before.
  }
}

// Blocks before the first piece's hold no piece any more. One of a block's
// usual size is kept as the spare; one grown for a huge line is given back.
void LogPieces::dropUnusedBlocks() {
  const qsizetype unused =
      m_pieces.empty() ? blockCount() : qsizetype(quint32(m_pieces.front().block - m_firstBlock));
  for (qsizetype index = 0; index < unused; ++index) {
    TextBlock &block = m_blocks.front();
    if (!m_spare && block.capacity() == blockCapacity) {
      block.truncate(0);
      m_spare = std::move(block);
    }
    m_blocks.pop_front();
    ++m_firstBlock;
  }
}
