#include "kernel/core/heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace qm::kernel {
namespace {

std::string filled(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
  return bytes;
}

TEST(HeapTest, ResizingKeepsTheBytesAcrossEverySize) {
  // Within a size class, from one class to another (16-byte classes up to
  // 128, 64-byte classes up to 1024), to a large block and back.
  const std::size_t steps[] = {1, 15, 16,  17,   100,  128,  129, 192,  193, 5000, 64,
                               3, 0,  300, 1024, 1025, 1000, 20,  1024, 700, 2048, 40};
  void* block = heapAllocate(0);
  std::size_t held = 0;
  for (const std::size_t size : steps) {
    SCOPED_TRACE(size);
    block = heapResize(block, size);
    ASSERT_NE(block, nullptr);
    const std::size_t kept = std::min(held, size);
    EXPECT_EQ(std::memcmp(block, filled(kept).data(), kept), 0);
    std::memcpy(block, filled(size).data(), size);
    held = size;
  }
  heapFree(block);
  void* fresh = heapResize(nullptr, 10);
  EXPECT_NE(fresh, nullptr);
  heapFree(fresh);
}

TEST(HeapTest, BlocksLiveUntilReleasedWhicheverThreadReleasesThem) {
  // Texts made on a worker and released by another thread, and the other way
  // round, many times over: every block stays whole while it is held.
  std::vector<char*> texts;
  std::thread maker([&texts] {
    for (int i = 0; i < 2000; ++i) texts.push_back(heapText(std::to_string(i) + filled(i % 200)));
  });
  maker.join();
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(std::string(texts[i]), std::to_string(i) + filled(i % 200));
  }
  std::thread releaser([&texts] {
    for (char* text : texts) heapFree(text);
  });
  releaser.join();
  std::vector<char*> again;
  for (int i = 0; i < 2000; ++i) again.push_back(heapText(filled(i % 150)));
  for (int i = 0; i < 2000; ++i) EXPECT_EQ(std::string(again[i]), filled(i % 150));
  for (char* text : again) heapFree(text);
  heapFree(nullptr);
}

TEST(HeapTest, EveryBlockIsDistinctAndAligned) {
  void* a = heapAllocate(0);
  void* b = heapAllocate(0);
  void* c = heapAllocate(1000);
  EXPECT_NE(a, b);
  for (void* block : {a, b, c}) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
  heapFree(a);
  heapFree(b);
  heapFree(c);
}

}  // namespace
}  // namespace qm::kernel
