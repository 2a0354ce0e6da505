// Stand-ins for the four platform functions the program image calls through
// its DLL-command table, with the behaviour the program relies on:
//
// - kernel32 lstrcpynA: bounded text copy; with a maximum length of 0 it only
//   gives back the destination, which the program uses to learn a text's
//   address.
// - user32 PeekMessageA, TranslateMessage, DispatchMessageA: the message pump
//   over the calling thread's queue (message_queue.h).
//
// The kernel finds a function by library and name and calls it with the
// argument words the image passes; each function declares how many words it
// takes, so a call passing another number can be refused as the platform's
// stack check would refuse it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/message_record.h"

namespace qm::platform {

// Copies at most maxLength - 1 bytes of source, stopping at its NUL, then a
// NUL; with maxLength 0 or below copies and writes nothing. Returns
// destination. A null source copies as the empty text.
char* lstrcpynA(char* destination, const char* source, int maxLength);

// Takes the first message of the calling thread's queue that passes the
// filter (window, first, last as in MessageFilter) into *record; removes it
// when bit 0 of removal (PM_REMOVE) is set. 1 when a message was taken, 0 when
// there is none. Never waits.
int PeekMessageA(MessageRecord* record, std::uintptr_t window, std::uint32_t first,
                 std::uint32_t last, std::uint32_t removal);

// No key messages are made into character messages on this port: gives 0.
int TranslateMessage(const MessageRecord* record);

// Calls the handler set for the record's message number on the calling
// thread and gives its result; 0 when no handler is set.
std::intptr_t DispatchMessageA(const MessageRecord* record);

using MessageHandler = std::function<std::intptr_t(const MessageRecord&)>;

// Sets the handler DispatchMessageA calls for a message number, for every
// thread; an empty handler removes it.
void setMessageHandler(std::uint32_t message, MessageHandler handler);

// A platform function as the kernel's DLL-command call sees it: the function's
// own argument words, first argument first, and one result word (a 32-bit
// result sign-extended, an address as it is).
struct PlatformFunction {
  std::uint64_t (*call)(const std::uintptr_t* words);
  std::uint32_t wordCount;
};

// The stand-in for `name` in `library` ("kernel32" or "user32"; letter case
// ignored, a ".dll" ending allowed), or nothing. Function names are exact.
std::optional<PlatformFunction> findPlatformFunction(std::string_view library,
                                                     std::string_view name);

}  // namespace qm::platform
