#include "kernel/core/heap.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "kernel/core/fatal.h"

namespace qm::kernel {
namespace {

[[noreturn]] void outOfMemory(std::size_t size) {
  char message[96];
  std::snprintf(message, sizeof message,
                "Insufficient memory! (a block of %zu bytes could not be allocated)", size);
  endWithFatalError(message);
}

// A scan makes and releases a dozen small texts for every file it lists: its
// names, folders and the results of the text commands. Each thread keeps the
// small blocks it releases, by size class, and hands them out again, so that
// a text costs a few instructions instead of a trip through malloc.
//
// Every block starts with a header of its own; the program sees what follows
// it. The header holds the block's size class (16 bytes of room per class up
// to 128 bytes, for names; 64 bytes more per class up to 1024, for folders
// and the long names of wide characters), or kLargeBlock for a block that
// goes straight to malloc and back. A thread keeps at most 32 KiB of each
// class (and no more than 256 blocks).
//
// Under AddressSanitizer blocks go straight to malloc and free, so that a
// block used after its release is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepReleasedBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kKeepReleasedBlocks = false;
#else
constexpr bool kKeepReleasedBlocks = true;
#endif
#else
constexpr bool kKeepReleasedBlocks = true;
#endif

constexpr std::size_t kHeaderSize = 16;  // keeps what follows aligned as malloc's blocks are
constexpr std::size_t kSmallStep = 16;
constexpr std::size_t kSmallClasses = 8;  // room for 16 to 128 bytes
constexpr std::size_t kSmallRoom = kSmallStep * kSmallClasses;
constexpr std::size_t kWideStep = 64;
constexpr std::size_t kClassCount = kSmallClasses + 14;  // and for 192 to 1024 bytes
constexpr std::size_t kLargeBlock = 0;

struct Header {
  std::size_t sizeClass;
};
static_assert(sizeof(Header) <= kHeaderSize);

constexpr std::size_t roomOf(std::size_t sizeClass) {
  return sizeClass <= kSmallClasses ? sizeClass * kSmallStep
                                    : kSmallRoom + (sizeClass - kSmallClasses) * kWideStep;
}
constexpr std::size_t kLargestRoom = roomOf(kClassCount);
static_assert(kLargestRoom == 1024);

// The class of each size, by 16 bytes: one load on every allocation.
constexpr std::array<uint8_t, kLargestRoom / kSmallStep + 1> kClassBySixteen = [] {
  std::array<uint8_t, kLargestRoom / kSmallStep + 1> classes{};
  std::size_t sizeClass = 1;
  for (std::size_t sixteens = 0; sixteens < classes.size(); ++sixteens) {
    while (roomOf(sizeClass) < sixteens * kSmallStep) ++sizeClass;
    classes[sixteens] = static_cast<uint8_t>(sizeClass);
  }
  return classes;
}();

std::size_t classFor(std::size_t size) {
  if (!kKeepReleasedBlocks || size > kLargestRoom) return kLargeBlock;
  return kClassBySixteen[(size + kSmallStep - 1) / kSmallStep];
}

// How many released blocks of each class a thread keeps.
constexpr std::array<uint32_t, kClassCount> kKeptPerClass = [] {
  std::array<uint32_t, kClassCount> kept{};
  for (std::size_t index = 0; index < kClassCount; ++index) {
    const std::size_t byRoom = 32 * 1024 / roomOf(index + 1);
    kept[index] = static_cast<uint32_t>(byRoom < 256 ? byRoom : 256);
  }
  return kept;
}();

Header* headerOf(void* block) {
  return reinterpret_cast<Header*>(static_cast<unsigned char*>(block) - kHeaderSize);
}

void* blockOf(Header* header) { return reinterpret_cast<unsigned char*>(header) + kHeaderSize; }

Header* nextOf(Header* header) {
  Header* following;
  std::memcpy(&following, blockOf(header), sizeof following);
  return following;
}

// The released blocks one thread keeps, each class a stack linked through
// the blocks themselves. Plain data, so that it stays usable while the
// thread's last destructors release their texts.
enum class KeptState : unsigned char {
  Unarmed,  // nothing kept yet; the release at the thread's end is not set up
  Armed,    // blocks are kept and given back when the thread ends
  Closed,   // the thread is ending: releases go straight to free
};
struct KeptBlocks {
  std::array<Header*, kClassCount> tops;
  std::array<uint32_t, kClassCount> counts;
  KeptState state;
};
thread_local KeptBlocks keptBlocks{};

// Gives a thread's kept blocks back to malloc when the thread ends; from
// then on its releases go straight to free.
struct ReleaseKeptBlocks {
  bool armed = false;
  ~ReleaseKeptBlocks() {
    keptBlocks.state = KeptState::Closed;
    for (Header*& top : keptBlocks.tops) {
      while (top != nullptr) std::free(std::exchange(top, nextOf(top)));
    }
  }
};
thread_local ReleaseKeptBlocks releaseKeptBlocks;

// Each reaches the thread's blocks once: in a loaded module every such
// reach is a call.
Header* takeKept(std::size_t sizeClass) {
  KeptBlocks& kept = keptBlocks;
  Header*& top = kept.tops[sizeClass - 1];
  if (top == nullptr) return nullptr;
  --kept.counts[sizeClass - 1];
  return std::exchange(top, nextOf(top));
}

// The first block a thread keeps sets up the release at its end; once it
// ends, nothing is kept.
[[gnu::noinline]] bool armAndKeep(KeptBlocks& kept, Header* header);

bool keep(Header* header) {
  KeptBlocks& kept = keptBlocks;
  const std::size_t index = header->sizeClass - 1;
  if (kept.state != KeptState::Armed) return armAndKeep(kept, header);
  if (kept.counts[index] == kKeptPerClass[index]) return false;
  ++kept.counts[index];
  std::memcpy(blockOf(header), &kept.tops[index], sizeof(Header*));
  kept.tops[index] = header;
  return true;
}

bool armAndKeep(KeptBlocks& kept, Header* header) {
  if (kept.state == KeptState::Closed) return false;
  releaseKeptBlocks.armed = true;
  kept.state = KeptState::Armed;
  return keep(header);
}

Header* newHeader(std::size_t size, std::size_t sizeClass) {
  const std::size_t room = sizeClass == kLargeBlock ? size : roomOf(sizeClass);
  auto* header = static_cast<Header*>(std::malloc(kHeaderSize + room));
  if (header == nullptr) outOfMemory(size);
  header->sizeClass = sizeClass;
  return header;
}

}  // namespace

// A zero-byte request still yields a distinct block, so that a caller never
// sees null from the heap.
void* heapAllocate(std::size_t size) {
  const std::size_t sizeClass = classFor(size);
  Header* header = sizeClass == kLargeBlock ? nullptr : takeKept(sizeClass);
  if (header == nullptr) header = newHeader(size, sizeClass);
  return blockOf(header);
}

void* heapResize(void* block, std::size_t size) {
  if (block == nullptr) return heapAllocate(size);
  Header* header = headerOf(block);
  if (header->sizeClass == kLargeBlock && classFor(size) == kLargeBlock) {
    auto* resized = static_cast<Header*>(std::realloc(header, kHeaderSize + size));
    if (resized == nullptr) outOfMemory(size);
    return blockOf(resized);
  }
  if (header->sizeClass != kLargeBlock && size <= roomOf(header->sizeClass)) return block;
  // Between a class and a large block: a large block holds more than any
  // class, a class block all of its room.
  void* resized = heapAllocate(size);
  const std::size_t held = header->sizeClass == kLargeBlock ? size : roomOf(header->sizeClass);
  std::memcpy(resized, block, held < size ? held : size);
  heapFree(block);
  return resized;
}

void heapFree(void* block) {
  if (block == nullptr) return;
  Header* header = headerOf(block);
  if (header->sizeClass != kLargeBlock && keep(header)) return;
  std::free(header);
}

char* heapText(std::string_view bytes) {
  auto* text = static_cast<char*>(heapAllocate(bytes.size() + 1));
  if (!bytes.empty()) std::memcpy(text, bytes.data(), bytes.size());
  text[bytes.size()] = '\0';
  return text;
}

}  // namespace qm::kernel
