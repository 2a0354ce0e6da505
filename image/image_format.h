// The program image: one block holding the program's constants, its window
// definition, its code cells, its variables and the tables by which the
// runtime kernel binds the code. All integers are little-endian.
//
// Layout, from the block's first byte:
//
//   0x00            image header, fixed part (ImageHeader, 0x58 bytes)
//   0x58            DLL-command table: n u32 const offsets of the DLL file
//                   names, then n u32 const offsets of the function names
//                   (n = header word 0x38)
//   0x58 + 8n       support-library table: NUL-terminated entries of five
//                   fields separated by CR (file name, identifier, major,
//                   minor, display name), closed by an empty entry (a lone
//                   NUL) that ends right before the first section header
//   then            the section chain: each section is a SectionHeader, its
//                   address fix-up words, then its stored data; the next
//                   header follows directly. The chain starts at header word
//                   0x24 and ends with next offset 0xFFFFFFFF.
//
// Offsets: an image offset counts from the block's first byte, a const offset
// from the const section's data, a code offset from the code section's data.
// Texts are NUL-terminated GBK bytes.
//
// Field width. A fix-up field is as wide as the target's pointers: 4 bytes
// on a 32-bit target, 8 on a 64-bit one. The image carries no marker of its
// width; whoever reads it knows the target it was written for.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::image_format {

inline constexpr uint32_t kNone = 0xFFFFFFFFu;  // "no data", "no next section"

// Fixed part of the image header. The leading bytes and the words marked
// "role open" are not used by the image itself; they are kept as stored.
struct [[gnu::packed]] ImageHeader {
  std::byte leading[36];
  uint32_t firstSection;  // 0x24: image offset of the first section header
  uint32_t openWord28;
  uint32_t openWord2C;
  uint32_t openWord30;
  uint32_t openWord34;
  uint32_t dllCommandCount;  // 0x38
  uint32_t entryRoutine;     // 0x3C: image offset of the entry routine's cell
  uint32_t constSection;     // 0x40..0x50: image offsets of section headers
  uint32_t formSection;
  uint32_t helpSection;
  uint32_t codeSection;
  uint32_t varSection;
  uint32_t openWord54;
};
static_assert(sizeof(ImageHeader) == 0x58);
inline constexpr uint32_t kFirstSectionWord = 0x24;
inline constexpr uint32_t kDllCountWord = 0x38;
inline constexpr uint32_t kEntryWord = 0x3C;
inline constexpr uint32_t kDllTableOffset = sizeof(ImageHeader);

// One DLL command is two u32 const offsets, stored in two parallel arrays.
inline constexpr uint32_t kDllCommandBytes = 8;

inline constexpr std::byte kLibraryFieldSeparator{0x0D};
inline constexpr int kLibraryFieldCount = 5;

// A section header; `headerSize` covers the fix-up words that follow it.
struct [[gnu::packed]] SectionHeader {
  uint32_t headerSize;  // sizeof(SectionHeader) + 4 * fixupCount
  uint32_t next;        // image offset of the next header, or kNone
  uint32_t flags;
  char name[24];  // NUL-padded
  uint32_t memorySize;
  uint32_t storedSize;
  uint32_t dataOffset;  // image offset of the stored data, or kNone
  uint32_t fixupCount;
  uint32_t reserved;  // zero
};
static_assert(sizeof(SectionHeader) == 56);
inline constexpr uint32_t kFixupWordBytes = 4;

// Section flags: bit 0 is set on every section; 0x5 marks the code section,
// 0x13 a section whose memory the loader provides instead of stored bytes.
inline constexpr uint32_t kFlagsData = 0x1;
inline constexpr uint32_t kFlagsCode = 0x5;
inline constexpr uint32_t kFlagsProvided = 0x13;

inline constexpr char kConstName[] = "const";
inline constexpr char kFormName[] = "form";
inline constexpr char kHelpName[] = "help";
inline constexpr char kCodeName[] = "code";
inline constexpr char kVarName[] = "var";
inline constexpr char kIdFixupName[] = "@reloc1";

// Address fix-up word: the kind in bits 0-2, the code offset of the field's
// first byte in bits 3-31.
enum class FixupKind : uint32_t {
  kSlot = 0,   // field holds a slot offset; bound to that slot cell's address
  kConst = 1,  // const offset -> const data + offset
  kVar = 2,    // var offset -> var memory + offset
  kCode = 3,   // code offset -> code data + offset
};
inline constexpr uint32_t kFixupKindMask = 0x7;
inline constexpr uint32_t kMaxFixupCodeOffset = 0xFFFFFFFFu >> 3;

constexpr uint32_t fixupKind(uint32_t word) { return word & kFixupKindMask; }
constexpr uint32_t fixupCodeOffset(uint32_t word) { return word >> 3; }
// REQUIRES: codeOffset <= kMaxFixupCodeOffset.
constexpr uint32_t fixupWord(FixupKind kind, uint32_t codeOffset) {
  return (codeOffset << 3) | static_cast<uint32_t>(kind);
}

// The `@reloc1` section's data: four groups, each a u32 count followed by
// that many u32 code offsets of 32-bit identifier fields. The counts govern:
// the groups may run past the section's declared size (older images declare
// 4 bytes less), so a reader bounds them by the block, not by the section.
enum class IdGroup : int {
  kUnitId = 0,        // window ID or unit ID
  kDllCommand = 1,    // DLL-command number
  kLibraryIndex = 2,  // support-library index, counting the table from 0
  kUnitTypeCode = 3,  // unit type code
};
inline constexpr int kIdGroupCount = 4;
// An identifier is 32-bit; on a 64-bit target its cell is pointer-sized with
// the identifier in its first four bytes.
inline constexpr uint32_t kIdFieldBytes = 4;

}  // namespace qm::image_format
