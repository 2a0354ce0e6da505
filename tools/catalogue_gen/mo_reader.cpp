#include "tools/catalogue_gen/mo_reader.h"

#include <string_view>

#include "image/byte_reader.h"
#include "tools/catalogue_gen/mo_format.h"

namespace qm {
namespace {

constexpr std::string_view kLanguageField = "Language:";

Result<std::string> stringAt(const ByteReader& file, uint32_t table, uint32_t index,
                             std::string_view what) {
  const uint64_t place = table + uint64_t{index} * sizeof(mo_format::StringDescriptor);
  auto descriptor = file.read<mo_format::StringDescriptor>(place, what);
  if (!descriptor) return descriptor.error();
  auto bytes = file.bytes(descriptor->offset, uint64_t{descriptor->length} + 1, what);
  if (!bytes) return bytes.error();
  if (bytes->back() != std::byte{0})
    return file.at(what, descriptor->offset, "does not end with a NUL");
  return std::string(reinterpret_cast<const char*>(bytes->data()), descriptor->length);
}

std::string languageOf(std::string_view header) {
  for (std::size_t start = 0; start < header.size();) {
    std::size_t end = header.find('\n', start);
    if (end == std::string_view::npos) end = header.size();
    std::string_view line = header.substr(start, end - start);
    if (line.starts_with(kLanguageField)) {
      line.remove_prefix(kLanguageField.size());
      while (line.starts_with(' ')) line.remove_prefix(1);
      return std::string(line);
    }
    start = end + 1;
  }
  return {};
}

}  // namespace

Result<MessageCatalogue> readMessageCatalogue(std::span<const std::byte> bytes) {
  const ByteReader file(bytes, "the catalogue");
  auto header = file.read<mo_format::Header>(0, "header");
  if (!header) return header.error();
  if (header->magic != mo_format::kMagic)
    return file.at("magic", 0, "is not a little-endian .mo file's");
  if ((header->revision >> 16) > mo_format::kLastMajorRevision)
    return file.at("revision", 4, "is of a later .mo format");
  for (const uint32_t table : {header->originalsOffset, header->translationsOffset})
    if (!file.fitsArray(table, header->stringCount, sizeof(mo_format::StringDescriptor)))
      return file.pastEnd("string table", table);
  MessageCatalogue catalogue;
  std::string headerText;
  for (uint32_t index = 0; index < header->stringCount; ++index) {
    auto original = stringAt(file, header->originalsOffset, index, "msgid");
    if (!original) return original.error();
    auto translation = stringAt(file, header->translationsOffset, index, "msgstr");
    if (!translation) return translation.error();
    if (original->find(mo_format::kPluralSeparator) != std::string::npos ||
        original->find(mo_format::kContextSeparator) != std::string::npos)
      return Error{"msgid \"" + *original + "\" has plural forms or a context, which are not used"};
    if (original->empty())
      headerText = std::move(*translation);
    else
      catalogue.messages.emplace_back(std::move(*original), std::move(*translation));
  }
  catalogue.language = languageOf(headerText);
  if (catalogue.language.empty()) return Error{"the catalogue's header names no language"};
  return catalogue;
}

}  // namespace qm
