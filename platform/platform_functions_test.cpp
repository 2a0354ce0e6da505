/*
 * Tests the functions directly and through findPlatformFunction with hand-built argument words.
 * pumpMessages() runs a loop of peek, translate and dispatch, which exercises the lookup, the
 * thread's queue and the handler table together. Handlers and queued messages outlive a single
 * test, so the tests remove the handlers they set and drain the messages they post.
 */
#include "platform/platform_functions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/message_queue.h"

namespace qm::platform {
namespace {

TEST(PlatformFunctions, LstrcpynA) {
  struct Case {
    int maxLength;
    std::string expected;  // the whole buffer afterwards
  };
  const Case cases[] = {
      {0, "########"},
      {-1, "########"},
      {1, std::string("\0#######", 8)},
      {3, std::string("ab\0#####", 8)},
      {6, std::string("abcde\0##", 8)},
      {7, std::string("abcde\0##", 8)},
      {100, std::string("abcde\0##", 8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maxLength);
    char buffer[8];
    // The filler shows which bytes the call left alone.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(lstrcpynA(buffer, "abcde", c.maxLength), buffer);
    // Compares all 8 bytes, NULs included: from maxLength 6 on, the text fits, its NUL lands at
    // index 5 and the last two bytes stay '#'.
    EXPECT_EQ(std::string(buffer, sizeof buffer), c.expected);
  }
}

TEST(PlatformFunctions, TextAddressLeavesTheTextAsItIs) {
  char text[] = "\xC0\xFA\xCA\xB7.dat";
  const std::string before = text;
  const auto function = findPlatformFunction("kernel32", "lstrcpynA");
  ASSERT_TRUE(function);
  // The text is both source and destination with length 0, so not even a NUL may be written.
  const std::uintptr_t words[] = {reinterpret_cast<std::uintptr_t>(text),
                                  reinterpret_cast<std::uintptr_t>(text), 0};
  EXPECT_EQ(function->call(words), reinterpret_cast<std::uintptr_t>(text));
  EXPECT_EQ(std::string(text), before);
}

TEST(PlatformFunctions, Lookup) {
  struct Case {
    const char* library;
    const char* name;
    bool found;
    std::uint32_t wordCount;
  };
  // Letter case is ignored for the library but not for the function, hence "KERNEL32.DLL" is found
  // and "lstrcpyna" is not.
  const Case cases[] = {
      {"kernel32", "lstrcpynA", true, 3},          {"KERNEL32.DLL", "lstrcpynA", true, 3},
      {"user32", "PeekMessageA", true, 5},         {"User32", "TranslateMessage", true, 1},
      {"user32.dll", "DispatchMessageA", true, 1}, {"user32", "lstrcpynA", false, 0},
      {"kernel32", "lstrcpyna", false, 0},         {"kernel32", "lstrcpyn", false, 0},
      {"kernel", "lstrcpynA", false, 0},           {"user32.dllx", "PeekMessageA", false, 0},
      {"gdi32", "PeekMessageA", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.library) + "!" + c.name);
    const auto function = findPlatformFunction(c.library, c.name);
    ASSERT_EQ(function.has_value(), c.found);
    if (function) {
      EXPECT_EQ(function->wordCount, c.wordCount);
    }
  }
}

// The program's message pump, through the words the kernel passes.
int pumpMessages() {
  const auto peek = findPlatformFunction("user32", "PeekMessageA");
  const auto translate = findPlatformFunction("user32", "TranslateMessage");
  const auto dispatch = findPlatformFunction("user32", "DispatchMessageA");
  MessageRecord record{};
  const auto address = reinterpret_cast<std::uintptr_t>(&record);
  // The last word asks for removal; without it the loop would get the same message again and never
  // end.
  const std::uintptr_t peekWords[] = {address, 0, 0, 0, 1};
  int peeks = 0;
  // The peek that finds nothing is counted too, so n messages give n + 1.
  while (++peeks, peek->call(peekWords) != 0) {
    translate->call(&address);
    dispatch->call(&address);
  }
  return peeks;
}

TEST(PlatformFunctions, PumpHandlesEveryQueuedMessageInOrderThenReturns) {
  std::vector<std::uintptr_t> delivered;
  setMessageHandler(0x8001, [&](const MessageRecord& m) {
    delivered.push_back(m.wParam);
    // Posted while message 2 is being handled, so it queues behind 3 and the 0x12 message, yet the
    // same pump still delivers it.
    if (m.wParam == 2) postThreadMessage(currentThreadQueue(), {0, 0x8001, 4, 0, 0, 0, 0});
    return std::intptr_t{0};
  });
  EXPECT_EQ(pumpMessages(), 1);

  const ThreadQueueId self = currentThreadQueue();
  for (std::uintptr_t i = 1; i <= 3; ++i) {
    ASSERT_TRUE(postThreadMessage(self, {0, 0x8001, i, 0, 0, 0, 0}));
  }
  ASSERT_TRUE(postThreadMessage(self, {0, 0x12, 9, 0, 0, 0, 0}));  // no handler, quit included
  // Three posted messages, the one without a handler and the one added by the handler make five;
  // the empty peek makes six.
  EXPECT_EQ(pumpMessages(), 6);
  EXPECT_EQ(delivered, (std::vector<std::uintptr_t>{1, 2, 3, 4}));
  // The handler refers to the local `delivered`, so it must be gone before this test returns.
  setMessageHandler(0x8001, nullptr);
}

TEST(PlatformFunctions, PeekMessageFillsTheRecordAndHonoursRemoval) {
  MessageRecord record{};
  EXPECT_EQ(PeekMessageA(&record, 0, 0, 0, 1), 0);
  // Nonzero, distinct values, so that fields filled in the wrong order would show.
  ASSERT_TRUE(postThreadMessage(currentThreadQueue(), {3, 0x500, 1, 2, 4, 5, 6}));
  // Removal 0 leaves the message queued, so the next call finds it again.
  EXPECT_EQ(PeekMessageA(&record, 0, 0, 0, 0), 1);
  EXPECT_EQ(PeekMessageA(&record, 0, 0, 0, 1), 1);
  EXPECT_EQ(record.window, 3u);
  EXPECT_EQ(record.time, 4u);
  EXPECT_EQ(record.y, 6u);
  EXPECT_EQ(PeekMessageA(&record, 0, 0, 0, 1), 0);
}

TEST(PlatformFunctions, DispatchGivesTheHandlersResult) {
  MessageRecord record{0, 0x8002, 0, 0, 0, 0, 0};
  EXPECT_EQ(DispatchMessageA(&record), 0);
  setMessageHandler(0x8002, [](const MessageRecord&) { return std::intptr_t{-5}; });
  EXPECT_EQ(DispatchMessageA(&record), -5);
  const auto dispatch = findPlatformFunction("user32", "DispatchMessageA");
  const auto address = reinterpret_cast<std::uintptr_t>(&record);
  // The result word must carry the sign through all 64 bits.
  EXPECT_EQ(dispatch->call(&address), static_cast<std::uint64_t>(-5));
  setMessageHandler(0x8002, nullptr);
  EXPECT_EQ(DispatchMessageA(&record), 0);
  EXPECT_EQ(TranslateMessage(&record), 0);
}

}  // namespace
}  // namespace qm::platform
