/*
 * Turns a program image block into ImageContents and back into bytes. Parsing goes front to back
 * through the header, the DLL and support-library tables and the section chain, then uses the
 * sections found to read the ID groups, the entry routine and the DLL names; the first failed
 * check ends it with an Error. The parsed image keeps two views of the sections: the chain entries
 * with their offsets, and the contents without offsets, which suffice for writing. Writing lays
 * the parts out in the same order, notes where each header lands and fills in the image header
 * last. Both directions share one table of header words, and the parser rejects many deviations
 * that the contents have no place for.
 */
#include "image/program_image.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <set>

#include "image/byte_reader.h"
#include "image/byte_writer.h"
#include "image/try.h"
#include "image/window_definition.h"

namespace qm {

namespace fmt = image_format;

namespace {

std::string quoted(std::string_view name) { return "`" + std::string(name) + "`"; }

// The header words that name sections, with the names they must name.
struct HeaderSectionWord {
  // The writer patches the word through `offset`, while the parser reads it through `field`. Both
  // must name the same header word, or images would be written one way and checked another.
  uint32_t offset;
  const char* name;
  uint32_t fmt::ImageHeader::*field;
};
// Each section listed here is mandatory: parsing and writing both fail when one is missing. The
// lookups by name after parsing depend on that.
constexpr HeaderSectionWord kHeaderSectionWords[] = {
    {0x40, fmt::kConstName, &fmt::ImageHeader::constSection},
    {0x44, fmt::kFormName, &fmt::ImageHeader::formSection},
    {0x48, fmt::kHelpName, &fmt::ImageHeader::helpSection},
    {0x4C, fmt::kCodeName, &fmt::ImageHeader::codeSection},
    {0x50, fmt::kVarName, &fmt::ImageHeader::varSection},
};

// Versions are decimal text without leading zeros, so that a version read
// back writes the same bytes.
Result<uint32_t> parseVersion(std::string_view text, const ByteReader& reader, uint64_t at,
                              std::string_view what) {
  uint32_t value = 0;
  auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars takes no sign or leading space for an unsigned value and reports overflow, so
  // "4294967296" fails. Comparing `end` catches trailing characters as in "12a". "0" passes, but
  // "07" does not, since it would be written back as "7".
  if (text.empty() || problem != std::errc{} || end != text.data() + text.size() ||
      (text.size() > 1 && text.front() == '0')) {
    return reader.at(what, at, "is not a decimal number (\"" + std::string(text) + "\")");
  }
  return value;
}

// Splits at every separator and keeps empty fields, so an entry needs exactly four separators to
// yield its five fields. The versions are the only fields whose text is checked further.
Result<SupportLibrary> parseLibraryEntry(const std::string& entry, const ByteReader& reader,
                                         uint64_t at) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t separator = entry.find('\x0D', start);
    // For the last field `separator` is npos, and npos - start is still at least the remaining
    // length, so substr takes everything up to the end.
    fields.push_back(entry.substr(start, separator - start));
    if (separator == std::string::npos) break;
    start = separator + 1;
  }
  if (fields.size() != fmt::kLibraryFieldCount) {
    return reader.at("support-library entry", at,
                     "has " + std::to_string(fields.size()) + " fields, not 5");
  }
  SupportLibrary library;
  library.fileName = fields[0];
  library.identifier = fields[1];
  QM_TRY(library.major, parseVersion(fields[2], reader, at, "support-library major version"));
  QM_TRY(library.minor, parseVersion(fields[3], reader, at, "support-library minor version"));
  library.displayName = fields[4];
  return library;
}

Result<std::string> parseSectionName(const fmt::SectionHeader& header, const ByteReader& reader,
                                     uint64_t at) {
  const char* begin = header.name;
  const char* end = header.name + sizeof header.name;
  const char* nul = std::find(begin, end, '\0');
  // The terminator must lie inside the 24 bytes, which limits a name to 23.
  if (nul == end) return reader.at("section name", at, "is not terminated");
  // Only the text before the first NUL is kept and the writer pads with zeros, so other bytes
  // behind it would be lost unnoticed.
  if (std::any_of(nul, end, [](char c) { return c != '\0'; })) {
    return reader.at("section name", at, "is not padded with zeros");
  }
  return std::string(begin, nul);
}

// One step of the chain walk. `entry` records where the section lay in the block, `section` holds
// what is needed to write it again, and `next` serves only the walk itself.
struct ReadSection {
  ChainEntry entry;
  Section section;
  uint32_t next = fmt::kNone;  // the header's next-section word
};

// Reads one section and checks that its header size, data offset and reserved word are just what
// writeSectionHeader would derive. Whether the next header is in place is left to readChain.
Result<ReadSection> readSection(const ByteReader& reader, uint32_t at) {
  QM_TRY(auto header, reader.read<fmt::SectionHeader>(at, "section header"));
  ReadSection read;
  ChainEntry& entry = read.entry;
  entry.headerOffset = at;
  read.next = header.next;
  QM_TRY(entry.name, parseSectionName(header, reader, at + offsetof(fmt::SectionHeader, name)));
  entry.flags = header.flags;
  entry.headerSize = header.headerSize;
  entry.memorySize = header.memorySize;
  entry.storedSize = header.storedSize;
  entry.dataOffset = header.dataOffset;
  entry.fixupCount = header.fixupCount;

  // Computed in 64 bits, because `at` comes from the image and a 32-bit sum could wrap around to a
  // small offset.
  const uint64_t wordsAt = uint64_t{at} + sizeof(fmt::SectionHeader);
  // Must come before the reserve below: an unchecked count of 0xFFFFFFFF would ask for nearly 16
  // GiB.
  if (!reader.fitsArray(wordsAt, header.fixupCount, fmt::kFixupWordBytes)) {
    return reader.pastEnd("fix-up count " + hex(header.fixupCount), at);
  }
  // Three fix-up words, for example, give 56 + 3 * 4 = 68, or 0x44.
  const uint64_t headerSize =
      sizeof(fmt::SectionHeader) + uint64_t{header.fixupCount} * fmt::kFixupWordBytes;
  if (header.headerSize != headerSize) {
    return reader.at("section header size " + hex(header.headerSize), at,
                     "disagrees with its fix-up count " + hex(header.fixupCount));
  }
  // The reserved word is not stored in the result and the writer puts zero there, so another value
  // could not be preserved.
  QM_CHECK(
      reader.zeros(at + offsetof(fmt::SectionHeader, reserved), 4, "section header word 0x34"));

  Section& section = read.section;
  section.name = entry.name;
  section.flags = header.flags;
  section.memorySize = header.memorySize;
  section.fixupWords.reserve(header.fixupCount);
  for (uint32_t i = 0; i < header.fixupCount; ++i) {
    // The words are kept raw; neither their kind nor their code offset is checked at this point.
    QM_TRY(uint32_t word, reader.u32(wordsAt + 4 * uint64_t{i}, "fix-up word"));
    section.fixupWords.push_back(word);
  }

  const std::string named = "section " + quoted(entry.name);
  // A section without data differs from one with zero bytes of data. The first leaves
  // `section.data` unset, the second sets it to an empty vector, and the writer uses this to
  // choose between kNone and a real data offset.
  if (header.dataOffset == fmt::kNone) {
    if (header.storedSize != 0) {
      return reader.at(named, at,
                       "stores " + hex(header.storedSize) + " bytes without a data offset");
    }
  } else {
    // A header at 0x100 with two fix-up words must have its data at 0x100 + 0x38 + 8 = 0x140.
    if (header.dataOffset != uint64_t{at} + headerSize) {
      return reader.at(
          named + " data", header.dataOffset,
          "does not follow its header (expected " + hex(uint64_t{at} + headerSize) + ")");
    }
    QM_TRY(auto data, reader.bytes(header.dataOffset, header.storedSize,
                                   named + " data (" + hex(header.storedSize) + " bytes)"));
    // Copies the bytes, so the section does not depend on the caller's block after parsing.
    section.data.emplace(data.begin(), data.end());
  }
  return read;
}

Result<IdGroups> readIdGroups(const ByteReader& reader, const ChainEntry& entry,
                              const Section& section) {
  const std::string named = "section " + quoted(entry.name);
  if (!section.data) return reader.at(named, entry.headerOffset, "stores no data");
  // IdGroups has one declared size for both words, and the writer stores it in both, so they have
  // to agree. The same goes for fix-up words below, for which IdGroups has no field.
  if (entry.memorySize != entry.storedSize) {
    return reader.at(named, entry.headerOffset,
                     "declares " + hex(entry.memorySize) + " bytes in memory but stores " +
                         hex(entry.storedSize));
  }
  if (!section.fixupWords.empty()) {
    return reader.at(named, entry.headerOffset, "carries address fix-up words");
  }
  IdGroups groups;
  groups.flags = entry.flags;
  // `at` moves from group to group by the counts alone; the declared size is compared only after
  // the last group.
  uint64_t at = entry.dataOffset;
  for (int group = 0; group < fmt::kIdGroupCount; ++group) {
    const std::string name = "ID group " + std::to_string(group) + " count";
    QM_TRY(uint32_t count, reader.u32(at, name));
    if (!reader.fitsArray(at + 4, count, fmt::kIdFieldBytes)) {
      return reader.pastEnd(name + " " + hex(count), at);
    }
    auto& fields = groups.fields[static_cast<size_t>(group)];
    fields.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      QM_TRY(uint32_t field, reader.u32(at + 4 + 4 * uint64_t{i}, "ID field"));
      fields.push_back(field);
    }
    // A group with two fields takes 4 + 2 * 4 = 12 bytes.
    at += 4 + 4 * uint64_t{count};
  }
  const uint64_t declaredEnd = uint64_t{entry.dataOffset} + entry.storedSize;
  // Groups may run past the declared end but not stop short of it, as the bytes between would
  // belong to no group.
  if (at < declaredEnd) {
    return Error{"ID groups end at " + hex(at) + ", before the end of " + named + " (" +
                 hex(declaredEnd) + ")"};
  }
  // Set only when the declared size is too small. Four empty groups take 16 bytes: declared as 12,
  // the 12 is kept for the writer; declared as 16, the field stays unset and the writer uses the
  // real size.
  if (at != declaredEnd) groups.declaredSize = entry.storedSize;
  return groups;
}

Result<std::string> constText(const ByteReader& constData, uint32_t offset, std::string_view what) {
  // An offset equal to the size is refused too, since not even the terminating NUL would fit
  // there. An empty const section therefore accepts no offset.
  if (offset >= constData.size()) {
    return Error{std::string(what) + " at const offset " + hex(offset) +
                 " lies outside the const section (" + hex(constData.size()) + " bytes)"};
  }
  return constData.cstring(offset, what);
}

Result<std::vector<DllCommand>> readDllTable(const ByteReader& reader, uint32_t count) {
  // Bounds the count for both arrays at once, at eight bytes per command, before either is read.
  if (!reader.fitsArray(fmt::kDllTableOffset, count, fmt::kDllCommandBytes)) {
    return reader.pastEnd("DLL-command count " + hex(count), fmt::kDllCountWord);
  }
  std::vector<DllCommand> commands;
  for (uint32_t i = 0; i < count; ++i) {
    DllCommand command;
    QM_TRY(command.libraryNameOffset,
           reader.u32(fmt::kDllTableOffset + 4 * uint64_t{i}, "DLL name"));
    // The function names start after all `count` library names. With three commands, command 1 has
    // its library name at 0x58 + 4 = 0x5C and its function name at 0x58 + 4 * (3 + 1) = 0x68.
    QM_TRY(command.functionNameOffset,
           reader.u32(fmt::kDllTableOffset + 4 * (uint64_t{count} + i), "DLL function name"));
    commands.push_back(command);
  }
  return commands;
}

// Reads entries from `at` to the closing empty entry; gives the offset after it.
Result<uint64_t> readLibraryTable(const ByteReader& reader, uint64_t at,
                                  std::vector<SupportLibrary>& libraries) {
  // Each pass returns or moves `at` on by at least two bytes, one of text and the NUL, so the loop
  // cannot stall.
  for (;;) {
    QM_TRY(std::string entry, reader.cstring(at, "support-library entry"));
    if (entry.empty()) return at + 1;
    QM_TRY(auto library, parseLibraryEntry(entry, reader, at));
    libraries.push_back(std::move(library));
    at += entry.size() + 1;
  }
}

// Walks the chain from `first`; each header must follow the previous
// section directly, and no header may be visited twice.
Result<std::vector<ReadSection>> readChain(const ByteReader& reader, uint32_t first) {
  std::vector<ReadSection> sections;
  std::set<uint32_t> visited;
  for (uint32_t next = first; next != fmt::kNone;) {
    QM_TRY(auto read, readSection(reader, next));
    // Recorded before the loop test below, so that a section naming itself as its next one is
    // caught as well.
    visited.insert(next);
    // Later lookups go by name and take the first match, so a second section of the same name
    // would be unreachable.
    for (const ReadSection& earlier : sections) {
      if (earlier.entry.name == read.entry.name) {
        return reader.at(
            "section " + quoted(read.entry.name), next,
            "appears twice in the chain (first at " + hex(earlier.entry.headerOffset) + ")");
      }
    }
    // The end counts stored bytes only, not the size in memory, so a section without data ends
    // with its fix-up words.
    const uint64_t end =
        uint64_t{next} + read.entry.headerSize + (read.section.data ? read.entry.storedSize : 0);
    if (visited.count(read.next) != 0) {
      return reader.at("section chain", next + 4, "loops back to " + hex(read.next));
    }
    // As `end` lies beyond the current header, each accepted step moves forward through the block
    // and the walk must end.
    if (read.next != fmt::kNone && read.next != end) {
      return reader.at(
          "next section header " + hex(read.next), next + 4,
          "does not follow section " + quoted(read.entry.name) + " (expected " + hex(end) + ")");
    }
    next = read.next;
    sections.push_back(std::move(read));
  }
  // parse() takes the last section for `@reloc1` without looking at its name, so this check has to
  // hold before the sections are returned. A chain that starts with kNone is empty and ends up at
  // the missing-section error.
  if (sections.empty() || sections.back().entry.name != fmt::kIdFixupName) {
    auto reloc = std::find_if(sections.begin(), sections.end(), [](const ReadSection& s) {
      return s.entry.name == fmt::kIdFixupName;
    });
    if (reloc == sections.end()) return Error{"the image has no section `@reloc1`"};
    return reader.at("section `@reloc1`", reloc->entry.headerOffset,
                     "is not the last of the chain");
  }
  return sections;
}

// Ties the header words to the chain: each must hold the offset of the section with the expected
// name. Once this has passed, looking up any of the five names cannot miss.
Status checkHeaderSectionWords(const fmt::ImageHeader& header,
                               const std::vector<ReadSection>& sections) {
  for (const HeaderSectionWord& word : kHeaderSectionWords) {
    auto found = std::find_if(sections.begin(), sections.end(),
                              [&](const ReadSection& s) { return s.entry.name == word.name; });
    if (found == sections.end()) return Error{"the image has no section " + quoted(word.name)};
    const uint32_t value = header.*word.field;
    if (value != found->entry.headerOffset) {
      return Error{"header word " + hex(word.offset) + " points at " + hex(value) +
                   ", not at section " + quoted(word.name) + " (" + hex(found->entry.headerOffset) +
                   ")"};
    }
  }
  return success();
}

}  // namespace

Result<ProgramImage> ProgramImage::parse(std::span<const std::byte> block, FieldWidth width) {
  // An enum value can be cast from any number, so the width is tested before bytesOf() uses it.
  if (width != FieldWidth::k32Bit && width != FieldWidth::k64Bit) {
    return Error{"field width must be 4 or 8"};
  }
  // Offsets in the image are 32-bit words. The limit also makes the narrowing of the block size
  // below lossless.
  if (block.size() > std::numeric_limits<uint32_t>::max()) {
    return Error{"the image is larger than 4 GiB"};
  }
  const ByteReader reader(block, "the image");
  ProgramImage image;
  image.width_ = width;
  ImageContents& contents = image.contents_;
  contents.blockSize = static_cast<uint32_t>(block.size());

  QM_TRY(auto header, reader.read<fmt::ImageHeader>(0, "image header"));
  std::memcpy(contents.leading.data(), header.leading, sizeof header.leading);
  contents.openWords = {header.openWord28, header.openWord2C, header.openWord30, header.openWord34,
                        header.openWord54};

  QM_TRY(contents.dllCommands, readDllTable(reader, header.dllCommandCount));
  // The library table follows the DLL table directly: two commands put its start at 0x58 + 2 * 8 =
  // 0x68.
  const uint64_t tableStart =
      fmt::kDllTableOffset + uint64_t{header.dllCommandCount} * fmt::kDllCommandBytes;
  QM_TRY(uint64_t tableEnd, readLibraryTable(reader, tableStart, contents.libraries));
  QM_TRY(auto sections, readChain(reader, header.firstSection));
  QM_CHECK(checkHeaderSectionWords(header, sections));
  // A gap or an overlap between table and chain is refused, because the writer puts the first
  // header right behind the table's closing NUL.
  if (tableEnd != header.firstSection) {
    return Error{"support-library table ends at " + hex(tableEnd) +
                 ", not at the first section header (" + hex(header.firstSection) + ")"};
  }

  // The entries are copied before `@reloc1` is dropped and the sections are moved from, so the
  // chain lists every section, `@reloc1` included.
  for (const ReadSection& read : sections) image.chain_.push_back(read.entry);
  QM_TRY(contents.idGroups, readIdGroups(reader, sections.back().entry, sections.back().section));
  // `@reloc1` lives on as the ID groups only; writeImage refuses contents that also carry it as a
  // section.
  sections.pop_back();
  for (ReadSection& read : sections) contents.sections.push_back(std::move(read.section));

  const ChainEntry& code = image.chainNamed(fmt::kCodeName);
  if (!image.codeSection().data)
    return reader.at("section `code`", code.headerOffset, "stores no data");
  const uint64_t entry = header.entryRoutine;
  // The whole cell must fit, not just its first byte. With code data at 0x200 and 0x10 bytes
  // stored, the last accepted entry is 0x20C for a 4-byte cell and 0x208 for an 8-byte one.
  if (entry < code.dataOffset ||
      entry + bytesOf(width) > uint64_t{code.dataOffset} + code.storedSize) {
    return reader.at("entry routine offset " + hex(entry), fmt::kEntryWord,
                     "lies outside the code section data (" + hex(code.dataOffset) + " to " +
                         hex(uint64_t{code.dataOffset} + code.storedSize) + ")");
  }
  // Kept relative to the code data, so it stays valid when the sections land at other offsets on
  // writing.
  contents.entryCodeOffset = static_cast<uint32_t>(entry - code.dataOffset);

  const ChainEntry& constEntry = image.chainNamed(fmt::kConstName);
  const auto& constBytes = image.constSection().data;
  if (!constBytes) return reader.at("section `const`", constEntry.headerOffset, "stores no data");
  const ByteReader constData(*constBytes, "the const section", constEntry.dataOffset);
  // Names are resolved in table order, so dllNames_[i] belongs to dllCommands[i]. One bad offset
  // fails the whole parse.
  for (size_t i = 0; i < contents.dllCommands.size(); ++i) {
    const DllCommand& command = contents.dllCommands[i];
    const std::string number = "DLL command " + std::to_string(i);
    DllNames names;
    QM_TRY(names.library, constText(constData, command.libraryNameOffset, number + " name"));
    QM_TRY(names.function,
           constText(constData, command.functionNameOffset, number + " function name"));
    image.dllNames_.push_back(std::move(names));
  }
  return image;
}

// REQUIRES: a section of this name exists, as the result of the search is dereferenced untested. A
// parsed image guarantees it for the five names in kHeaderSectionWords, but not for `@reloc1`,
// which is not among these sections.
const Section& ProgramImage::sectionNamed(std::string_view name) const {
  return *std::find_if(contents_.sections.begin(), contents_.sections.end(),
                       [&](const Section& s) { return s.name == name; });
}

// Has the same precondition as sectionNamed, but finds `@reloc1` too, because the chain keeps its
// entry.
const ChainEntry& ProgramImage::chainNamed(std::string_view name) const {
  return *std::find_if(chain_.begin(), chain_.end(),
                       [&](const ChainEntry& e) { return e.name == name; });
}

// Parses the form data anew on every call and keeps nothing. The test for missing data belongs
// here, since parse() demands stored data of `const`, `code` and `@reloc1` but not of `form`.
Result<WindowDefinition> ProgramImage::windowDefinition() const {
  const auto& data = formSection().data;
  if (!data) return Error{"section `form` stores no data"};
  return WindowDefinition::parse(*data, formDataOffset());
}

namespace {

// A carriage return inside a field would read back as an extra field, and a NUL would cut the
// entry short.
Status checkLibraryField(std::string_view field) {
  if (field.find('\x0D') != std::string_view::npos || field.find('\0') != std::string_view::npos) {
    return Error{"support-library field \"" + std::string(field) +
                 "\" holds a carriage return or a NUL"};
  }
  return success();
}

// Derives the data offset from the current end of `out`, so it must be called exactly where the
// header belongs, with the fix-up words and then the data appended right after. Sizes are narrowed
// to 32 bits without a test; writeImage checks the total before it returns anything.
void writeSectionHeader(ByteWriter& out, std::string_view name, uint32_t flags, uint32_t memorySize,
                        uint64_t storedSize, bool stored, size_t fixupCount, uint64_t next) {
  const uint64_t headerAt = out.size();
  const uint64_t headerSize =
      sizeof(fmt::SectionHeader) + fmt::kFixupWordBytes * uint64_t{fixupCount};
  out.u32(static_cast<uint32_t>(headerSize));
  out.u32(static_cast<uint32_t>(next));
  out.u32(flags);
  out.text(name);
  // REQUIRES a name of at most 24 bytes, or the unsigned difference would wrap. checkSectionName
  // allows 23, which leaves at least one NUL; "code" gets 20.
  out.zeros(sizeof(fmt::SectionHeader::name) - name.size());
  out.u32(memorySize);
  out.u32(static_cast<uint32_t>(storedSize));
  out.u32(stored ? static_cast<uint32_t>(headerAt + headerSize) : fmt::kNone);
  out.u32(static_cast<uint32_t>(fixupCount));
  out.u32(0);
}

Status checkSectionName(std::string_view name) {
  if (name.empty() || name.size() >= sizeof(fmt::SectionHeader::name) ||
      name.find('\0') != std::string_view::npos) {
    return Error{"section name \"" + std::string(name) + "\" must be 1 to 23 bytes without a NUL"};
  }
  return success();
}

}  // namespace

// Builds the image in one pass and patches the header at the end. Offsets come from the layout,
// not from the contents, so sections may change size between parsing and writing.
Result<std::vector<std::byte>> writeImage(const ImageContents& contents) {
  constexpr uint64_t kLimit = std::numeric_limits<uint32_t>::max();
  ByteWriter out;
  out.append(contents.leading);
  // Holds the place of the header words, whose offsets are known only after the sections are
  // written.
  out.zeros(sizeof(fmt::ImageHeader) - contents.leading.size());

  for (const DllCommand& command : contents.dllCommands) out.u32(command.libraryNameOffset);
  for (const DllCommand& command : contents.dllCommands) out.u32(command.functionNameOffset);

  for (const SupportLibrary& library : contents.libraries) {
    const std::string major = std::to_string(library.major);
    const std::string minor = std::to_string(library.minor);
    // The views point into `major` and `minor`, which is why those are named strings and not
    // temporaries.
    const std::string_view fields[] = {library.fileName, library.identifier, major, minor,
                                       library.displayName};
    for (std::string_view field : fields) QM_CHECK(checkLibraryField(field));
    for (size_t i = 0; i < std::size(fields); ++i) {
      if (i != 0) out.u8(std::to_integer<uint8_t>(fmt::kLibraryFieldSeparator));
      out.text(fields[i]);
    }
    out.u8(0);
  }
  // The closing empty entry, written even without libraries. A real entry cannot be mistaken for
  // it, since it has at least its four separators.
  out.u8(0);
  const uint64_t firstSection = out.size();

  // Runs parallel to contents.sections, one offset per section, so that an index found there also
  // finds the header.
  std::vector<uint64_t> headerOffsets;
  for (const Section& section : contents.sections) {
    QM_CHECK(checkSectionName(section.name));
    if (section.name == fmt::kIdFixupName) {
      return Error{"section `@reloc1` is written from the ID groups, not as a section"};
    }
    for (const Section& other : contents.sections) {
      if (&other != &section && other.name == section.name) {
        return Error{"section `" + section.name + "` appears twice"};
      }
    }
    const uint64_t stored = section.data ? section.data->size() : 0;
    if (stored > kLimit || section.fixupWords.size() > kLimit) {
      return Error{"section `" + section.name + "` is larger than 4 GiB"};
    }
    const uint64_t headerAt = out.size();
    // Also serves as the next-header offset. The last of these sections needs no special case,
    // because the `@reloc1` header always follows it.
    const uint64_t end = headerAt + sizeof(fmt::SectionHeader) +
                         fmt::kFixupWordBytes * section.fixupWords.size() + stored;
    headerOffsets.push_back(headerAt);
    writeSectionHeader(out, section.name, section.flags, section.memorySize, stored,
                       section.data.has_value(), section.fixupWords.size(), end);
    for (uint32_t word : section.fixupWords) out.u32(word);
    if (section.data) out.append(*section.data);
  }

  // The groups are built apart, because their size goes into the header that comes before them.
  ByteWriter groups;
  for (const auto& fields : contents.idGroups.fields) {
    if (fields.size() > kLimit) return Error{"an ID group is larger than 4 GiB"};
    groups.u32(static_cast<uint32_t>(fields.size()));
    for (uint32_t field : fields) groups.u32(field);
  }
  const uint64_t declared =
      contents.idGroups.declaredSize.value_or(static_cast<uint32_t>(groups.size()));
  if (declared > groups.size()) {
    return Error{"ID groups declared size " + hex(declared) + " exceeds the groups' " +
                 hex(groups.size()) + " bytes"};
  }
  // The declared size fills both size words even if it is smaller than the groups; all group bytes
  // are still appended, and the reader finds them by their counts.
  writeSectionHeader(out, fmt::kIdFixupName, contents.idGroups.flags,
                     static_cast<uint32_t>(declared), declared, true, 0, fmt::kNone);
  out.append(groups.bytes());

  // Offsets narrowed to 32 bits above may have wrapped in an oversized image, but such output is
  // dropped here.
  if (out.size() > kLimit) return Error{"the image is larger than 4 GiB"};
  out.patchU32(fmt::kFirstSectionWord, static_cast<uint32_t>(firstSection));
  out.patchU32(offsetof(fmt::ImageHeader, openWord28), contents.openWords.at28);
  out.patchU32(offsetof(fmt::ImageHeader, openWord2C), contents.openWords.at2C);
  out.patchU32(offsetof(fmt::ImageHeader, openWord30), contents.openWords.at30);
  out.patchU32(offsetof(fmt::ImageHeader, openWord34), contents.openWords.at34);
  out.patchU32(offsetof(fmt::ImageHeader, openWord54), contents.openWords.at54);
  out.patchU32(fmt::kDllCountWord, static_cast<uint32_t>(contents.dllCommands.size()));
  for (const HeaderSectionWord& word : kHeaderSectionWords) {
    auto found = std::find_if(contents.sections.begin(), contents.sections.end(),
                              [&](const Section& s) { return s.name == word.name; });
    if (found == contents.sections.end())
      return Error{"the image has no section " + quoted(word.name)};
    const size_t index = static_cast<size_t>(found - contents.sections.begin());
    out.patchU32(word.offset, static_cast<uint32_t>(headerOffsets[index]));
    // The string_view makes this a comparison of text; two plain `const char*` would be compared
    // as addresses.
    if (word.name == std::string_view(fmt::kCodeName)) {
      if (!found->data) return Error{"section `code` stores no data"};
      // Reverses the subtraction in parse(). A code header at 0x100 with two fix-up words and an
      // entry offset of 0x10 gives 0x100 + 0x38 + 8 + 0x10 = 0x150.
      const uint64_t entry = headerOffsets[index] + sizeof(fmt::SectionHeader) +
                             fmt::kFixupWordBytes * found->fixupWords.size() +
                             contents.entryCodeOffset;
      if (entry > kLimit) return Error{"the entry routine lies past 4 GiB"};
      out.patchU32(fmt::kEntryWord, static_cast<uint32_t>(entry));
    }
  }

  // A block size of 0 means no fixed size, and the image ends with its last group. Otherwise zeros
  // fill the block: 0x3F0 bytes in a block of 0x400 get 16 of them.
  if (contents.blockSize != 0) {
    if (out.size() > contents.blockSize) {
      return Error{"the image needs " + hex(out.size()) + " bytes, more than its block (" +
                   hex(contents.blockSize) + ")"};
    }
    out.zeros(contents.blockSize - out.size());
  }
  return std::move(out).take();
}

}  // namespace qm
