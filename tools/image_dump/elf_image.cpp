/*
 * Looks up the section qm_image in a little-endian ELF file and returns its bytes, their offset
 * and the field width. The lookup goes from the file header to section header 0, then to the whole
 * section header table, the section name table and the section itself, each place being worked out
 * from pieces already read. FilePieces checks and reads each piece, and a ByteReader decodes its
 * fields. The ELF class picks an ElfLayout, so the same steps serve both classes. The first error
 * ends the lookup.
 */
#include "tools/image_dump/elf_image.h"

#include <cstring>

#include "image/byte_reader.h"
#include "image/try.h"

namespace qm {

namespace {

constexpr std::byte kMagic[] = {std::byte{0x7F}, std::byte{'E'}, std::byte{'L'}, std::byte{'F'}};
constexpr uint64_t kClassAt = 4;
constexpr uint64_t kDataAt = 5;
constexpr uint8_t kClass32 = 1;
constexpr uint8_t kClass64 = 2;
constexpr uint8_t kLittleEndian = 1;
constexpr uint32_t kNoBits = 8;              // section type without file content
constexpr uint16_t kExtendedIndex = 0xFFFF;  // string table index held in section 0
constexpr uint64_t kFileHeaderBytes = 64;    // the larger (ELF64) file header

// Where the fields lie in each class's file and section headers.
struct ElfLayout {
  uint64_t sectionTableAt;  // e_shoff
  uint64_t entrySizeAt;     // e_shentsize
  uint64_t countAt;         // e_shnum
  uint64_t namesIndexAt;    // e_shstrndx
  uint64_t entrySize;       // the size a section header must have
  uint64_t typeAt;          // sh_type
  uint64_t linkAt;          // sh_link
  uint64_t offsetAt;        // sh_offset
  uint64_t sizeAt;          // sh_size
  bool wide;                // offsets and sizes are 64-bit
};
// The values stand in the order of the members above. For example, section header 2 of an ELF64
// file starts 2 * 0x40 = 0x80 into the table, so its sh_offset lies at 0x80 + 0x18 = 0x98.
constexpr ElfLayout kElf32{0x20, 0x2E, 0x30, 0x32, 0x28, 0x04, 0x18, 0x10, 0x14, false};
constexpr ElfLayout kElf64{0x28, 0x3A, 0x3C, 0x3E, 0x40, 0x04, 0x28, 0x18, 0x20, true};

struct SectionHeader {
  uint32_t name;
  uint32_t type;
  uint32_t link;
  uint64_t offset;
  uint64_t size;
};

// Keeps references to the ByteReader and the layout, so both must outlive it.
class ElfReader {
 public:
  ElfReader(const ByteReader& table, const ElfLayout& layout) : table_(table), layout_(layout) {}

  // Reads a field whose size depends on the class: four bytes, widened, in ELF32 and eight in
  // ELF64. Callers can then calculate in 64 bits either way.
  Result<uint64_t> word(uint64_t at, std::string_view what) const {
    if (!layout_.wide) {
      auto value = table_.u32(at, what);
      if (!value) return value.error();
      return uint64_t{*value};
    }
    return table_.u64(at, what);
  }

  // Offsets within the table; its messages show them in the file.
  Result<SectionHeader> section(uint64_t index) const {
    // Uses the layout's entry size; findElfImage has by then refused a file whose own e_shentsize
    // differs from it.
    const uint64_t at = index * layout_.entrySize;
    const std::string what = "section header " + std::to_string(index);
    SectionHeader header;
    // sh_name is the first field in both classes, so it needs no offset from the layout.
    QM_TRY(header.name, table_.u32(at, what));
    QM_TRY(header.type, table_.u32(at + layout_.typeAt, what));
    QM_TRY(header.link, table_.u32(at + layout_.linkAt, what));
    QM_TRY(header.offset, word(at + layout_.offsetAt, what));
    QM_TRY(header.size, word(at + layout_.sizeAt, what));
    return header;
  }

 private:
  const ByteReader& table_;
  const ElfLayout& layout_;
};

}  // namespace

// The length is tested before the read, so a file of fewer than four bytes is simply not ELF. A
// file whose length or first bytes cannot be read also gives false.
bool isElf(platform::InputFile& file) {
  std::byte magic[sizeof kMagic];
  const auto length = file.length();
  return length && *length >= sizeof kMagic && file.readAt(0, magic) &&
         std::memcmp(magic, kMagic, sizeof kMagic) == 0;
}

Result<EmbeddedImage> findElfImage(platform::InputFile& file) {
  const auto length = file.length();
  if (!length) return Error{"the file's length cannot be found out"};
  const FilePieces pieces(file, *length);

  // The file header: the first 64 bytes, or the whole of a shorter file.
  QM_TRY(auto headerBytes, pieces.read(0, std::min(*length, kFileHeaderBytes), "ELF file header"));
  const ByteReader header(headerBytes, "the file");
  QM_TRY(auto ident, header.bytes(0, 16, "ELF identification"));
  const auto elfClass = std::to_integer<uint8_t>(ident[kClassAt]);
  if (elfClass != kClass32 && elfClass != kClass64) {
    return header.at("ELF class " + std::to_string(elfClass), kClassAt,
                     "is neither 32-bit nor 64-bit");
  }
  if (std::to_integer<uint8_t>(ident[kDataAt]) != kLittleEndian) {
    return header.at("ELF data encoding", kDataAt, "is not little-endian");
  }
  const ElfLayout& layout = elfClass == kClass64 ? kElf64 : kElf32;
  const ElfReader headerFields(header, layout);

  QM_TRY(uint64_t tableAt, headerFields.word(layout.sectionTableAt, "section header table offset"));
  QM_TRY(uint16_t entrySize, header.u16(layout.entrySizeAt, "section header size"));
  QM_TRY(uint16_t shortCount, header.u16(layout.countAt, "section count"));
  QM_TRY(uint16_t shortNamesIndex, header.u16(layout.namesIndexAt, "section name table index"));
  // An e_shoff of 0 is how ELF marks a file without a section header table.
  if (tableAt == 0) return Error{"the executable has no section headers"};
  // This also keeps entrySize from being zero, which the division further down relies on.
  if (entrySize != layout.entrySize) {
    return header.at("section header size " + hex(entrySize), layout.entrySizeAt,
                     "is not " + hex(layout.entrySize));
  }
  // Counts and indexes too large for the file header stand in section 0.
  QM_TRY(auto firstBytes, pieces.read(tableAt, entrySize, "section header 0"));
  const ByteReader firstTable(firstBytes, "the file", tableAt);
  QM_TRY(auto first, ElfReader(firstTable, layout).section(0));
  // An e_shnum of 0 means that sh_size of section 0 holds the count, and an e_shstrndx of 0xFFFF
  // that its sh_link holds the index. Other values are used as they stand.
  const uint64_t count = shortCount != 0 ? shortCount : first.size;
  const uint64_t namesIndex = shortNamesIndex == kExtendedIndex ? first.link : shortNamesIndex;
  // Divides because count * entrySize could overflow when the count comes from a 64-bit sh_size.
  // The subtraction cannot wrap: section header 0 was read at tableAt, so tableAt lies within the
  // file. With a file of 288 bytes, a table at 96 and entries of 64, (288 - 96) / 64 = 3, so 3
  // sections pass and 4 are refused.
  if (count > (*length - tableAt) / entrySize) {
    return pieces.pastEnd("section header table of " + std::to_string(count) + " entries", tableAt);
  }
  // A count of 0 is refused here too, since every index is then at least the count.
  if (namesIndex >= count) {
    return header.at("section name table index " + std::to_string(namesIndex), layout.namesIndexAt,
                     "names no section");
  }
  QM_TRY(auto tableBytes,
         pieces.read(tableAt, count * entrySize,
                     "section header table of " + std::to_string(count) + " entries"));
  const ByteReader table(tableBytes, "the file", tableAt);
  const ElfReader sections(table, layout);
  QM_TRY(auto names, sections.section(namesIndex));
  QM_TRY(auto nameBytes, pieces.read(names.offset, names.size, "section name table"));
  const ByteReader nameTable(nameBytes, "the section name table", names.offset);

  for (uint64_t index = 0; index < count; ++index) {
    QM_TRY(auto section, sections.section(index));
    QM_TRY(std::string name,
           nameTable.cstring(section.name, "name of section " + std::to_string(index)));
    // The first section with this name is taken; later ones are not looked at.
    if (name != kImageSectionName) continue;
    // For such a section sh_offset and sh_size describe no stored content, so reading there would
    // return bytes that belong to something else.
    if (section.type == kNoBits) return Error{"section qm_image holds no bytes in the file"};
    QM_TRY(auto block, pieces.read(section.offset, section.size,
                                   "section qm_image (" + hex(section.size) + " bytes)"));
    return EmbeddedImage{std::move(block), section.offset,
                         elfClass == kClass64 ? FieldWidth::k64Bit : FieldWidth::k32Bit};
  }
  return Error{"the executable has no section qm_image"};
}

}  // namespace qm
