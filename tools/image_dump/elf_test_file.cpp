/*
 * Builds a minimal ELF file in memory: file header, content, section names, padding and three
 * section headers. The offsets are worked out before anything is written, because the file header
 * comes first and already holds the table's place. The writes must then follow the same order and
 * sizes, or the recorded offsets would point at the wrong bytes.
 */
#include "tools/image_dump/elf_test_file.h"

#include "image/byte_writer.h"

namespace qm::testing {

ElfFile writeElfFile(std::span<const std::byte> content, const ElfFileShape& shape) {
  const bool wide = shape.elfClass == 2;
  const uint64_t headerSize = wide ? 64 : 52;
  const uint64_t entrySize = wide ? 64 : 40;
  const std::string_view namesName = ".shstrtab";

  ByteWriter names;
  // Offset 0 holds the empty name that section 0 uses, so `.shstrtab` starts at 1 and the shape's
  // name at 11.
  names.u8(0);
  const uint32_t namesNameAt = static_cast<uint32_t>(names.size());
  names.cstring(namesName);
  const uint32_t sectionNameAt = static_cast<uint32_t>(names.size());
  names.cstring(shape.sectionName);

  ElfFile file;
  file.contentAt = headerSize;
  const uint64_t namesAt = file.contentAt + content.size();
  // Rounds up to a multiple of 8. With class 2, five content bytes and the default name, the names
  // start at 69 and take 20 bytes, so 89 becomes 96.
  file.sectionTableAt = (namesAt + names.size() + 7) & ~uint64_t{7};
  file.namedHeaderAt = file.sectionTableAt + 2 * entrySize;

  ByteWriter out;
  const uint8_t ident[16] = {0x7F, 'E', 'L', 'F', shape.elfClass, shape.dataEncoding, 1};
  for (uint8_t byte : ident) out.u8(byte);
  out.u16(2);              // e_type: executable
  out.u16(wide ? 62 : 3);  // e_machine: x86-64 or i386
  out.u32(1);              // e_version
  auto word = [&](uint64_t value) {
    wide ? out.u64(value) : out.u32(static_cast<uint32_t>(value));
  };
  word(0);  // e_entry
  word(0);  // e_phoff
  word(file.sectionTableAt);
  out.u32(0);  // e_flags
  out.u16(static_cast<uint16_t>(headerSize));
  out.u16(0);  // e_phentsize
  out.u16(0);  // e_phnum
  out.u16(static_cast<uint16_t>(entrySize));
  out.u16(3);  // e_shnum
  out.u16(1);  // e_shstrndx
  out.append(content);
  out.append(names.bytes());
  out.zeros(file.sectionTableAt - out.size());

  auto section = [&](uint32_t name, uint32_t type, uint64_t offset, uint64_t size) {
    out.u32(name);
    out.u32(type);
    word(0);  // flags
    word(0);  // address
    word(offset);
    word(size);
    out.u32(0);  // link
    out.u32(0);  // info
    word(1);     // alignment
    word(0);     // entry size
  };
  // The order is fixed: e_shstrndx above is 1, and namedHeaderAt counts two headers before the
  // named one.
  section(0, 0, 0, 0);
  section(namesNameAt, 3, namesAt, names.size());
  section(sectionNameAt, shape.sectionType, file.contentAt, content.size());
  file.bytes = std::move(out).take();
  return file;
}

}  // namespace qm::testing
