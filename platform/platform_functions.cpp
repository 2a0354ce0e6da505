/*
 * Provides a few functions under Win32 names and finds them by library and name. A lookup yields a
 * wrapper that takes its arguments as pointer-sized words, calls the typed function and widens the
 * result to 64 bits. Dispatching a message runs the handler registered for its number, from one
 * table shared by the whole process under a mutex.
 */
#include "platform/platform_functions.h"

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include "base/ascii.h"
#include "platform/message_queue.h"
#include "base/mutex.h"

namespace qm::platform {
namespace {

class HandlerTable {
 public:
  void set(std::uint32_t message, MessageHandler handler) {
    MutexLock lock(mutex_);
    if (handler) {
      // A new object each time, never an assignment into the old one, which another thread may be
      // running.
      handlers_[message] = std::make_shared<MessageHandler>(std::move(handler));
    } else {
      handlers_.erase(message);
    }
  }
  // Shared, so a handler being replaced on another thread stays alive while
  // it runs here.
  std::shared_ptr<MessageHandler> find(std::uint32_t message) {
    MutexLock lock(mutex_);
    const auto found = handlers_.find(message);
    // The lock ends with this call, so a handler runs without it and may itself set or remove
    // handlers.
    return found == handlers_.end() ? nullptr : found->second;
  }

 private:
  Mutex mutex_;
  std::unordered_map<std::uint32_t, std::shared_ptr<MessageHandler>> handlers_ GUARDED_BY(mutex_);
};

// Built on first use, which the language makes safe when several threads arrive at once.
HandlerTable& handlers() {
  static HandlerTable instance;
  return instance;
}

// An int result of -1 becomes 64 one bits, not 0x00000000FFFFFFFF.
std::uint64_t signExtended(std::int64_t value) { return static_cast<std::uint64_t>(value); }

// A 32-bit argument in a pointer-sized word: its low half.
std::uint32_t low32(std::uintptr_t word) { return static_cast<std::uint32_t>(word); }

// The length is read as a signed 32-bit value: a low half of 0xFFFFFFFF is -1, for which lstrcpynA
// copies nothing.
std::uint64_t callLstrcpynA(const std::uintptr_t* words) {
  return reinterpret_cast<std::uintptr_t>(
      lstrcpynA(reinterpret_cast<char*>(words[0]), reinterpret_cast<const char*>(words[1]),
                static_cast<int>(static_cast<std::int32_t>(low32(words[2])))));
}

std::uint64_t callPeekMessageA(const std::uintptr_t* words) {
  return signExtended(PeekMessageA(reinterpret_cast<MessageRecord*>(words[0]), words[1],
                                   low32(words[2]), low32(words[3]), low32(words[4])));
}

std::uint64_t callTranslateMessage(const std::uintptr_t* words) {
  return signExtended(TranslateMessage(reinterpret_cast<const MessageRecord*>(words[0])));
}

std::uint64_t callDispatchMessageA(const std::uintptr_t* words) {
  return signExtended(DispatchMessageA(reinterpret_cast<const MessageRecord*>(words[0])));
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

// "user32", "USER32" and "User32.dll" all match "user32"; the 4 is the length of ".dll".
bool isLibrary(std::string_view given, std::string_view library) {
  if (equalIgnoringAsciiCase(given, library)) return true;
  return given.size() == library.size() + 4 &&
         equalIgnoringAsciiCase(given.substr(0, library.size()), library) &&
         equalIgnoringAsciiCase(given.substr(library.size()), ".dll");
}

struct Entry {
  std::string_view library;
  std::string_view name;
  PlatformFunction function;
};

// The number beside each wrapper equals the count of words it reads, so the two must change
// together.
constexpr Entry kEntries[] = {
    {"kernel32", "lstrcpynA", {callLstrcpynA, 3}},
    {"user32", "PeekMessageA", {callPeekMessageA, 5}},
    {"user32", "TranslateMessage", {callTranslateMessage, 1}},
    {"user32", "DispatchMessageA", {callDispatchMessageA, 1}},
};

}  // namespace

char* lstrcpynA(char* destination, const char* source, int maxLength) {
  if (maxLength <= 0 || destination == nullptr) return destination;
  // The limit includes the terminator: with 4, "hello" becomes "hel" and a NUL. The source is not
  // read past that limit, so it need not be terminated within it.
  const std::size_t length =
      source == nullptr ? 0 : strnlen(source, static_cast<std::size_t>(maxLength) - 1);
  // memmove allows the two buffers to overlap.
  std::memmove(destination, source == nullptr ? "" : source, length);
  destination[length] = '\0';
  return destination;
}

int PeekMessageA(MessageRecord* record, std::uintptr_t window, std::uint32_t first,
                 std::uint32_t last, std::uint32_t removal) {
  if (record == nullptr) return 0;
  // Only the lowest bit of `removal` is looked at. When no message fits, the caller's record stays
  // untouched.
  const auto message = peekMessage(MessageFilter{window, first, last}, (removal & 1) != 0);
  if (!message) return 0;
  *record = *message;
  return 1;
}

int TranslateMessage(const MessageRecord*) { return 0; }

std::intptr_t DispatchMessageA(const MessageRecord* record) {
  if (record == nullptr) return 0;
  const auto handler = handlers().find(static_cast<std::uint32_t>(record->message));
  // A message without a handler is no error; it gives 0.
  return handler ? (*handler)(*record) : 0;
}

void setMessageHandler(std::uint32_t message, MessageHandler handler) {
  handlers().set(message, std::move(handler));
}

std::optional<PlatformFunction> findPlatformFunction(std::string_view library,
                                                     std::string_view name) {
  for (const auto& entry : kEntries) {
    // The function's name must match in letter case too, unlike the library's.
    if (entry.name == name && isLibrary(library, entry.library)) return entry.function;
  }
  return std::nullopt;
}

}  // namespace qm::platform
