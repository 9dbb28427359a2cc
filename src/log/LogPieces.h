#pragma once

#include "log/ChunkedQueue.h"
#include "log/LogLevel.h"
#include "log/TextBlock.h"

#include <QStringView>
#include <deque>
#include <future>
#include <optional>

// The log's lines, each a piece of text in one colour, kept in large blocks of
// text: a line costs no allocation of its own, so a flood's lines neither wait
// on the allocator nor scatter over fresh pages, and the oldest leave a block at
// a time. A piece's text is handed out as a view, valid until the next change.
class LogPieces {
public:
  // Characters (UTF-16 code units) a block holds, unless one line needs more:
  // one huge page.
  static constexpr qsizetype blockCapacity = 1024 * 1024;

  qsizetype size() const { return qsizetype(m_pieces.size()); }
  bool empty() const { return m_pieces.empty(); }
  // A piece's text without the line feed that ends it.
  QStringView text(qsizetype index) const;
  LogLevel level(qsizetype index) const { return m_pieces[index].level; }
  // Characters of every piece, one line feed each included.
  qsizetype characterCount() const { return m_characterCount; }
  // Blocks holding text, the spare one excluded.
  qsizetype blockCount() const { return qsizetype(m_blocks.size()); }

  void append(QStringView text, LogLevel level);
  void replaceLast(QStringView text, LogLevel level);
  void dropFirst(qsizetype count);
  void clear();

private:
  struct Piece {
    // Counted since the first block ever, so dropping blocks moves no piece;
    // unsigned arithmetic keeps the count right when it wraps.
    quint32 block;
    quint32 offset;
    quint32 length;
    LogLevel level;
  };

  TextBlock &blockWithRoomFor(qsizetype length);
  TextBlock newBlock(qsizetype length);
  void prepareNextBlock(const TextBlock &newest);
  void dropUnusedBlocks();

  std::deque<TextBlock> m_blocks;
  quint32 m_firstBlock = 0;
  ChunkedQueue<Piece> m_pieces;
  qsizetype m_characterCount = 0;
  // A dropped block, kept for the next one: its pages are already the
  // process's, where a fresh block's must each be faulted in.
  std::optional<TextBlock> m_spare;
  // The next block, its pages faulted in on a thread of its own while the
  // newest fills: on the thread that appends, the first touch of a fresh
  // block's pages took a tenth of a flood's time.
  std::future<TextBlock> m_nextBlock;
};
