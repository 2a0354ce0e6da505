/*
 * Finds the image section of a PE executable and returns its bytes, their file offset and the
 * field width. The search follows the file's own chain: the DOS header gives the place of the PE
 * signature, the headers behind it give the size and place of the section table, and the table
 * gives the section. Only these pieces are read, through FilePieces, and a failed read or check
 * returns an Error. isPe looks at the first two bytes alone, so a file it accepts can still be
 * refused here.
 */
#include "tools/image_dump/pe_image.h"

#include <algorithm>
#include <cstring>

#include "image/try.h"

namespace qm {

namespace {

constexpr std::byte kDosMagic[] = {std::byte{'M'}, std::byte{'Z'}};
constexpr std::byte kPeSignature[] = {std::byte{'P'}, std::byte{'E'}, std::byte{0}, std::byte{0}};
constexpr uint64_t kDosHeaderBytes = 0x40;
constexpr uint64_t kSignatureOffsetAt = 0x3C;  // e_lfanew
constexpr uint64_t kFileHeaderBytes = 20;      // after the signature
// This offset and the next count from the file header, which starts after the four signature
// bytes.
constexpr uint64_t kSectionCountAt = 2;
constexpr uint64_t kOptionalHeaderSizeAt = 16;
constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;
constexpr uint64_t kSectionHeaderBytes = 40;
constexpr uint64_t kNameBytes = 8;
// Offsets from here on count from the start of one section header.
constexpr uint64_t kVirtualSizeAt = 8;
constexpr uint64_t kRawSizeAt = 16;
constexpr uint64_t kRawOffsetAt = 20;

}  // namespace

bool isPe(platform::InputFile& file) {
  std::byte magic[sizeof kDosMagic];
  const auto length = file.length();
  return length && *length >= sizeof kDosMagic && file.readAt(0, magic) &&
         std::memcmp(magic, kDosMagic, sizeof kDosMagic) == 0;
}

Result<EmbeddedImage> findPeImage(platform::InputFile& file) {
  const auto length = file.length();
  if (!length) return Error{"the file's length cannot be found out"};
  const FilePieces pieces(file, *length);

  // A file shorter than 0x40 bytes is read as far as it goes; the offset field ends exactly at
  // 0x40, so the next read then fails.
  QM_TRY(auto dosBytes, pieces.read(0, std::min(*length, kDosHeaderBytes), "DOS header"));
  const ByteReader dos(dosBytes, "the file");
  QM_TRY(uint32_t signatureAt, dos.u32(kSignatureOffsetAt, "PE header offset"));

  // The signature, the file header and the optional header's magic.
  QM_TRY(auto headerBytes,
         pieces.read(signatureAt, sizeof kPeSignature + kFileHeaderBytes + 2, "PE header"));
  const ByteReader header(headerBytes, "the file", signatureAt);
  if (std::memcmp(headerBytes.data(), kPeSignature, sizeof kPeSignature) != 0) {
    return Error{"PE signature at " + hex(signatureAt) + " is not \"PE\\0\\0\""};
  }
  const uint64_t fileHeaderAt = sizeof kPeSignature;
  QM_TRY(uint16_t count, header.u16(fileHeaderAt + kSectionCountAt, "section count"));
  QM_TRY(uint16_t optionalSize,
         header.u16(fileHeaderAt + kOptionalHeaderSizeAt, "optional header size"));
  // 4 signature bytes and 20 header bytes put this at 24, relative to the signature and not to the
  // file.
  const uint64_t optionalAt = fileHeaderAt + kFileHeaderBytes;
  QM_TRY(uint16_t magic, header.u16(optionalAt, "optional header magic"));
  if (magic != kMagicPe32 && magic != kMagicPe32Plus) {
    return header.at("optional header magic " + hex(magic), optionalAt,
                     "is neither PE32 nor PE32+");
  }

  // The optional header varies in length, so its stated size leads to the table: a signature at
  // 0x80 and a size of 0xE0 give 0x80 + 0x18 + 0xE0 = 0x178. The sum is 64-bit and cannot wrap.
  const uint64_t tableAt = uint64_t{signatureAt} + optionalAt + optionalSize;
  const std::string tableName = "section table of " + std::to_string(count) + " entries";
  // The count is a 16-bit field, which limits this read to 65535 * 40 = 2621400 bytes.
  QM_TRY(auto tableBytes, pieces.read(tableAt, count * kSectionHeaderBytes, tableName));
  const ByteReader table(tableBytes, "the file", tableAt);
  for (uint64_t index = 0; index < count; ++index) {
    const uint64_t at = index * kSectionHeaderBytes;
    const std::string what = "section header " + std::to_string(index);
    QM_TRY(auto nameBytes, table.bytes(at, kNameBytes, what));
    std::string_view name(reinterpret_cast<const char*>(nameBytes.data()), kNameBytes);
    // A name of eight characters, such as qm_image, fills the field without a NUL; find then
    // returns npos and substr keeps all eight.
    name = name.substr(0, name.find('\0'));
    if (name != kImageSectionName) continue;
    QM_TRY(uint32_t memorySize, table.u32(at + kVirtualSizeAt, what));
    QM_TRY(uint32_t fileSize, table.u32(at + kRawSizeAt, what));
    QM_TRY(uint32_t fileOffset, table.u32(at + kRawOffsetAt, what));
    if (fileSize == 0) return Error{"section qm_image holds no bytes in the file"};
    // The size in the file is usually rounded up to the file alignment, so the memory size is the
    // exact one: 0x3900 in memory and 0x3A00 in the file reads 0x3900. A memory size of 0 falls
    // back to the file size.
    const uint32_t size = memorySize == 0 ? fileSize : memorySize;
    // A section larger in memory than in the file is filled with zeros by the loader; such a tail
    // is refused, not made up.
    if (size > fileSize) {
      return Error{"section qm_image holds only " + hex(fileSize) + " of its " + hex(size) +
                   " bytes in the file"};
    }
    QM_TRY(auto block, pieces.read(fileOffset, size, "section qm_image (" + hex(size) + " bytes)"));
    // The first section with the name wins. PE32+ is the 64-bit format, so the magic also settles
    // the field width.
    return EmbeddedImage{std::move(block), fileOffset,
                         magic == kMagicPe32Plus ? FieldWidth::k64Bit : FieldWidth::k32Bit};
  }
  return Error{"the executable has no section qm_image"};
}

}  // namespace qm
