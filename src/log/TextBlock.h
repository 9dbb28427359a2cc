#pragma once

#include <QStringView>
#include <cstdlib>
#include <memory>

// A run of UTF-16 text of a fixed capacity, in memory of its own that the
// system is asked to back with huge pages: touching fresh memory a 4 KiB page
// at a time cost a flood's log more than all its other work on the machines
// measured (a page fault each, some tens of microseconds in a virtual machine).
class TextBlock {
public:
  explicit TextBlock(qsizetype capacity);

  qsizetype size() const { return m_size; }
  qsizetype capacity() const { return m_capacity; }
  qsizetype room() const { return m_capacity - m_size; }
  QStringView text(qsizetype offset, qsizetype length) const {
    return {m_text.get() + offset, length};
  }
  // The text must fit the room left.
  void append(QStringView text);
  // Faults every page of the block in now, so that writing the text later
  // does not: another thread can then pay for the fresh memory.
  void populate();
  void truncate(qsizetype size) { m_size = std::min(size, m_size); }

private:
  struct Release {
    void operator()(char16_t *text) const { std::free(text); }
  };

  std::unique_ptr<char16_t[], Release> m_text;
  qsizetype m_capacity = 0;
  qsizetype m_size = 0;
};
