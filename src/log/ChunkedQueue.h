#pragma once

#include <QtGlobal>
#include <cstdlib>
#include <deque>
#include <future>
#include <memory>
#include <new>
#include <system_error>
#include <type_traits>
#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

// A queue of plain values in chunks of one huge page each: new values at the
// back, old ones leaving at the front, the last one replaceable. A std::deque
// allocates a node every 512 bytes, and in a flood a log of short lines spent
// a tenth of the window's thread in the allocator for them. A chunk that the
// front leaves is kept for the next one the back needs; otherwise the next one
// is made and faulted in on a thread of its own once the newest is half full,
// so that the first touch of a huge page does not stall the thread that pushes.
template <typename T> class ChunkedQueue {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
  static constexpr std::size_t chunkBytes = 2 * 1024 * 1024;
  static constexpr qsizetype valuesPerChunk = qsizetype(chunkBytes / sizeof(T));

  qsizetype size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  const T &operator[](qsizetype index) const {
    Q_ASSERT(index >= 0 && index < m_size);
    return slot(m_first + index);
  }
  const T &front() const { return (*this)[0]; }
  const T &back() const { return (*this)[m_size - 1]; }

  void push_back(const T &value) {
    const qsizetype next = m_first + m_size;
    if (next == qsizetype(m_chunks.size()) * valuesPerChunk) {
      m_chunks.push_back(takeChunk());
    }
    slot(next) = value;
    ++m_size;
    if (next % valuesPerChunk == valuesPerChunk / 2) {
      prepareNextChunk();
    }
  }
  // The emptied slot serves the next push_back.
  void pop_back() {
    Q_ASSERT(m_size > 0);
    --m_size;
  }
  void pop_front(qsizetype count = 1) {
    Q_ASSERT(count >= 0 && count <= m_size);
    m_first += count;
    m_size -= count;
    while (m_first >= valuesPerChunk) {
      m_spare = std::move(m_chunks.front());
      m_chunks.pop_front();
      m_first -= valuesPerChunk;
    }
  }
  // Gives back every chunk but a spare.
  void clear() {
    if (!m_chunks.empty()) {
      m_spare = std::move(m_chunks.front());
    }
    m_chunks.clear();
    m_first = 0;
    m_size = 0;
  }

private:
  struct Release {
    void operator()(T *chunk) const { std::free(chunk); }
  };
  using Chunk = std::unique_ptr<T[], Release>;

  T &slot(qsizetype index) const {
    return m_chunks[index / valuesPerChunk][index % valuesPerChunk];
  }

  Chunk takeChunk() {
    if (m_spare) {
      return std::move(m_spare);
    }
    if (m_nextChunk.valid()) {
      return m_nextChunk.get();
    }
    return newChunk();
  }

  void prepareNextChunk() {
    if (m_spare || m_nextChunk.valid()) {
      return;
    }
    try {
      m_nextChunk = std::async(std::launch::async, [] {
        Chunk chunk = newChunk();
        populate(chunk.get());
        return chunk;
      });
    } catch (const std::system_error &) {
      // No thread to be had: the chunk is made when it is needed.
    }
  }

  static Chunk newChunk() {
    Chunk chunk(static_cast<T *>(std::aligned_alloc(chunkBytes, chunkBytes)));
    if (!chunk) {
      throw std::bad_alloc();
    }
#ifdef MADV_HUGEPAGE
    // Only a request: one page fault per chunk instead of one per 4 KiB.
    ::madvise(chunk.get(), chunkBytes, MADV_HUGEPAGE);
#endif
    return chunk;
  }

  static void populate(T *chunk) {
#ifdef MADV_POPULATE_WRITE
    if (::madvise(chunk, chunkBytes, MADV_POPULATE_WRITE) == 0) {
      return;
    }
#endif
    // Kernels before 5.14 know no such advice: a write to each page does the same.
    auto *bytes = reinterpret_cast<volatile char *>(chunk);
    for (std::size_t offset = 0; offset < chunkBytes; offset += 4096) {
      bytes[offset] = 0;
    }
  }

  std::deque<Chunk> m_chunks;
  // The front value's place in the first chunk.
  qsizetype m_first = 0;
  qsizetype m_size = 0;
  Chunk m_spare;
  std::future<Chunk> m_nextChunk;
};
