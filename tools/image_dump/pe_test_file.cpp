#include "tools/image_dump/pe_test_file.h"

#include "image/byte_writer.h"

namespace qm::testing {

namespace {

constexpr uint32_t kFileAlignment = 0x200;

// Rounds up to a multiple of 0x200: 1 gives 0x200, 0x200 stays, and 0 stays 0.
uint32_t aligned(uint64_t size) {
  return static_cast<uint32_t>((size + kFileAlignment - 1) / kFileAlignment * kFileAlignment);
}

}  // namespace

PeFile writePeFile(std::span<const std::byte> content, const PeFileShape& shape) {
  const uint16_t optionalSize = shape.magic == 0x10B ? 0xE0 : 0xF0;
  PeFile file;
  file.signatureAt = 0x80;
  const uint64_t tableAt = file.signatureAt + 4 + 20 + optionalSize;
  file.namedHeaderAt = tableAt + 40;
  const uint32_t textAt = aligned(tableAt + 2 * 40);
  file.contentAt = textAt + kFileAlignment;

  ByteWriter out;
  out.u8('M');
  out.u8('Z');
  out.zeros(0x3C - out.size());
  out.u32(static_cast<uint32_t>(file.signatureAt));
  out.zeros(file.signatureAt - out.size());  // the DOS stub's place
  out.u8('P');
  out.u8('E');
  out.u16(0);
  out.u16(0x8664);  // machine: x86-64
  out.u16(2);       // sections
  out.u32(0);       // time stamp
  out.u32(0);       // symbol table
  out.u32(0);       // symbols
  out.u16(optionalSize);
  out.u16(0x22);  // characteristics: executable, large-address aware
  out.u16(shape.magic);
  out.zeros(optionalSize - 2u);

  auto section = [&](std::string_view name, uint32_t memorySize, uint32_t memoryAt,
                     uint32_t fileSize, uint32_t fileAt) {
    for (std::size_t i = 0; i < 8; ++i) out.u8(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
    out.u32(memorySize);
    out.u32(memoryAt);
    out.u32(fileSize);
    out.u32(fileAt);
    out.zeros(12);        // relocations, line numbers and their counts
    out.u32(0x40000040);  // initialised data, readable
  };
  section(".text", kFileAlignment, 0x1000, kFileAlignment, textAt);
  section(shape.sectionName, static_cast<uint32_t>(content.size()), 0x2000, aligned(content.size()),
          static_cast<uint32_t>(file.contentAt));
  out.zeros(file.contentAt - out.size());
  out.append(content);
  out.zeros(aligned(content.size()) - content.size());
  file.bytes = std::move(out).take();
  return file;
}

}  // namespace qm::testing
