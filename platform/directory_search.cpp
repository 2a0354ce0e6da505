#include "platform/directory_search.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/ascii.h"
#include "platform/code_page.h"
#include "platform/directory_listing.h"
#include "platform/native_types.h"
#include "platform/wildcard.h"

namespace qm::platform {
namespace {

// One count per thread needs no lock, but it must be taken on the thread that ran the searches.
thread_local std::uint64_t threadSkippedNames = 0;

}  // namespace

std::optional<EntryKind> entryKindFor(std::uint32_t attributeMask, std::uint32_t flag) {
  if (attributeMask == 0 && flag == 1) return EntryKind::Files;
  if (attributeMask == 0x10 && flag == 0) return EntryKind::Directories;
  return std::nullopt;
}

bool comesBeforeInFolder(std::string_view a, std::string_view b) {
  const auto folded = [](char c) { return static_cast<unsigned char>(asciiUpper(c)); };
  const std::size_t common = std::min(a.size(), b.size());
  // Names of one folder share long beginnings: equal bytes are skipped
  // without folding, and only where the bytes differ does letter case count.
  for (std::size_t i = 0; i < common; ++i) {
    i = static_cast<std::size_t>(
        std::mismatch(a.begin() + i, a.begin() + common, b.begin() + i).first - a.begin());
    if (i == common) break;
    if (folded(a[i]) != folded(b[i])) return folded(a[i]) < folded(b[i]);
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

void appendFolderOrderKey(std::string_view name, std::string& keys) {
  const std::size_t at = keys.size();
  keys.append(name);
  char* key = keys.data() + at;
  // Eight bytes at a time: a byte's top bit marks it a small letter when,
  // below 0x80, it reaches 'a' and stays below '{'; a letter loses 0x20.
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kTops = 0x80 * kOnes;
  std::size_t i = 0;
  for (; i + 8 <= name.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, key + i, sizeof word);
    const std::uint64_t low = word & ~kTops;
    const std::uint64_t small =
        (low + (0x80 - 'a') * kOnes) & ~(low + (0x80 - 'z' - 1) * kOnes) & ~word & kTops;
    word -= small >> 2;
    std::memcpy(key + i, &word, sizeof word);
  }
  for (; i < name.size(); ++i) key[i] = asciiUpper(key[i]);
}

DirectorySearch DirectorySearch::start(std::string_view patternPath, EntryKind kind) {
  DirectorySearch search;
  auto utf8Path = gb18030ToUtf8(patternPath);
  if (!utf8Path.ok()) return search;
  const std::string_view path = *utf8Path;
  // The folder is everything before the last "/" ("/" itself for a file-system
  // root); with no "/" at all the pattern applies to the working folder.
  // Windows takes a backslash as well, and "C:" alone would be the working
  // folder of drive C, not its root.
  const std::size_t slash = path.find_last_of(kPathSeparators);
  std::string folder(
      slash == std::string_view::npos ? "." : path.substr(0, std::max<std::size_t>(slash, 1)));
  if (folder.ends_with(':')) folder += kFolderSeparator;
  const WildcardPattern pattern(slash == std::string_view::npos ? path : path.substr(slash + 1));
  std::vector<std::string> listed;
  if (!listFolderNames(folder, kind, listed)) return search;

  struct Entry {
    std::string utf8;
    std::string name;  // GB18030
  };
  std::vector<Entry> entries;
  for (std::string& utf8 : listed) {
    auto name = utf8ToGb18030(utf8);
    if (!name.ok()) {
      ++search.skippedNames_;
      ++threadSkippedNames;
      continue;
    }
    if (pattern.matches(utf8)) entries.push_back({std::move(utf8), std::move(name).value()});
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return comesBeforeInFolder(a.utf8, b.utf8); });

  if (kind == EntryKind::Directories) {
    for (const char* dotName : {".", ".."}) {
      if (pattern.matches(dotName)) search.names_.emplace_back(dotName);
    }
  }
  search.names_.reserve(search.names_.size() + entries.size());
  for (Entry& entry : entries) search.names_.push_back(std::move(entry.name));
  return search;
}

std::optional<std::string> DirectorySearch::next() {
  if (nextName_ == names_.size()) return std::nullopt;
  // Moves the name out, which is fine since the index only goes forward; once it reaches the end,
  // further calls keep returning nothing.
  return std::move(names_[nextName_++]);
}

std::uint64_t takeSkippedNameCount() { return std::exchange(threadSkippedNames, 0); }

}  // namespace qm::platform
