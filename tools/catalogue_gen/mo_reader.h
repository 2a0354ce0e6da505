// Reads a .mo file (mo_format.h) into the pairs of a translation catalogue.
// Checks, in order: the header fits and its magic and major revision are
// known; both tables fit; each string lies inside the file with its NUL;
// no message has plural forms or a context; the header names a language.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"

namespace qm {

struct MessageCatalogue {
  std::string language;  // the header's "Language:"
  // msgid and msgstr of every message, the header left out; UTF-8.
  std::vector<std::pair<std::string, std::string>> messages;
};

Result<MessageCatalogue> readMessageCatalogue(std::span<const std::byte> file);

}  // namespace qm
