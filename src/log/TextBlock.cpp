#include "log/TextBlock.h"

#include <algorithm>
#include <cstring>
#include <new>
#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace {

constexpr std::size_t hugePage = 2 * 1024 * 1024;

} // namespace

TextBlock::TextBlock(qsizetype capacity) {
  // Whole huge pages: aligned_alloc wants a multiple of the alignment.
  const std::size_t bytes =
      (std::size_t(std::max<qsizetype>(capacity, 1)) * sizeof(char16_t) + hugePage - 1) / hugePage *
      hugePage;
  m_text.reset(static_cast<char16_t *>(std::aligned_alloc(hugePage, bytes)));
  if (!m_text) {
    throw std::bad_alloc();
  }
#ifdef MADV_HUGEPAGE
  // Only a request: without transparent huge pages the block works the same.
  ::madvise(m_text.get(), bytes, MADV_HUGEPAGE);
#endif
  m_capacity = qsizetype(bytes / sizeof(char16_t));
}

void TextBlock::populate() {
  const std::size_t bytes = std::size_t(m_capacity) * sizeof(char16_t);
#ifdef MADV_POPULATE_WRITE
  if (::madvise(m_text.get(), bytes, MADV_POPULATE_WRITE) == 0) {
    return;
  }
#endif
  // Kernels before 5.14 know no such advice: a write to each page does the same.
  constexpr std::size_t page = 4096;
  auto *bytesOfText = reinterpret_cast<volatile char *>(m_text.get());
  for (std::size_t offset = 0; offset < bytes; offset += page) {
    bytesOfText[offset] = 0;
  }
}

void TextBlock::append(QStringView text) {
  Q_ASSERT(text.size() <= room());
  if (text.isEmpty()) {
    return; // an empty view may have no data to copy from
  }
  std::memcpy(m_text.get() + m_size, text.utf16(), std::size_t(text.size()) * sizeof(char16_t));
  m_size += text.size();
}
