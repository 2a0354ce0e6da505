#include "tools/catalogue_gen/mo_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "tools/catalogue_gen/mo_format.h"

namespace qm {
namespace {

using Messages = std::vector<std::pair<std::string, std::string>>;

// A .mo file as msgfmt lays it out: header, the two tables, then the strings.
std::vector<std::byte> moFile(const Messages& messages) {
  const auto count = static_cast<uint32_t>(messages.size());
  mo_format::Header header{mo_format::kMagic, 0, count, 28, 28 + 8 * count, 0, 28 + 16 * count};
  std::vector<mo_format::StringDescriptor> originals, translations;
  std::string strings;
  uint32_t at = header.hashOffset;
  for (const auto& [original, translation] : messages) {
    originals.push_back({static_cast<uint32_t>(original.size()), at});
    strings += original + '\0';
    at += static_cast<uint32_t>(original.size() + 1);
  }
  for (const auto& [original, translation] : messages) {
    translations.push_back({static_cast<uint32_t>(translation.size()), at});
    strings += translation + '\0';
    at += static_cast<uint32_t>(translation.size() + 1);
  }
  std::vector<std::byte> file(sizeof header + 16 * count + strings.size());
  std::memcpy(file.data(), &header, sizeof header);
  std::memcpy(file.data() + header.originalsOffset, originals.data(), 8 * count);
  std::memcpy(file.data() + header.translationsOffset, translations.data(), 8 * count);
  std::memcpy(file.data() + header.hashOffset, strings.data(), strings.size());
  return file;
}

void putU32(std::vector<std::byte>& file, std::size_t at, uint32_t value) {
  std::memcpy(file.data() + at, &value, sizeof value);
}

const Messages kMessages = {
    {"", "Content-Type: text/plain; charset=UTF-8\nLanguage: en\n"},
    {"删除", "Delete"},
    {"{n:d} 个文件", "{n:d} files"},
};

TEST(ReadMessageCatalogue, TakesTheMessagesAndTheLanguage) {
  auto catalogue = readMessageCatalogue(moFile(kMessages));
  ASSERT_TRUE(catalogue) << catalogue.error().message;
  EXPECT_EQ(catalogue->language, "en");
  EXPECT_EQ(catalogue->messages, Messages(kMessages.begin() + 1, kMessages.end()));
}

TEST(ReadMessageCatalogue, RefusesADamagedFile) {
  struct Case {
    const char* name;
    std::function<void(std::vector<std::byte>&)> damage;
    std::string message;
  };
  const Case cases[] = {
      {"cut short", [](auto& f) { f.resize(20); }, "header at 0x0 runs past the catalogue (0x14)"},
      {"big-endian", [](auto& f) { putU32(f, 0, 0xDE120495); },
       "magic at 0x0 is not a little-endian .mo file's"},
      {"later revision", [](auto& f) { putU32(f, 4, 0x20000); },
       "revision at 0x4 is of a later .mo format"},
      {"table past the end", [](auto& f) { putU32(f, 8, 0x1000); },
       "string table at 0x1c runs past the catalogue (0xad)"},
      {"string past the end", [](auto& f) { putU32(f, 28 + 8 + 4, 0x400); },
       "msgid at 0x400 runs past the catalogue (0xad)"},
      {"no NUL", [](auto& f) { putU32(f, 28 + 8, 3); }, "msgid at 0x4d does not end with a NUL"},
  };
  for (const Case& c : cases) {
    auto file = moFile(kMessages);
    c.damage(file);
    auto catalogue = readMessageCatalogue(file);
    ASSERT_FALSE(catalogue) << c.name;
    EXPECT_EQ(catalogue.error().message, c.message) << c.name;
  }
}

TEST(ReadMessageCatalogue, RefusesWhatTheProgramDoesNotUse) {
  auto plural = readMessageCatalogue(moFile({kMessages[0], {std::string("file\0files", 10), "x"}}));
  ASSERT_FALSE(plural);
  EXPECT_EQ(plural.error().message.substr(0, 9), "msgid \"fi");
  auto nameless = readMessageCatalogue(moFile({{"", "Content-Type: text/plain\n"}}));
  ASSERT_FALSE(nameless);
  EXPECT_EQ(nameless.error().message, "the catalogue's header names no language");
}

}  // namespace
}  // namespace qm
