// The program image as data: what the image generator writes and what the
// runtime kernel reads. The byte layout is described in image_format.h.
//
//   ImageContents                 the writer's input; everything but offsets
//   writeImage(contents)          lays the image out, computing every size
//                                 and offset
//   ProgramImage::parse(block, w) reads and checks a block; gives the
//                                 contents plus where each part was found
//
// read(write(x)) == x, and write(read(bytes)) == bytes for every block the
// reader accepts whose bytes after the used part are zero. To make the
// second hold, the reader accepts only the layout the writer makes: each
// section's data directly after its header, each header directly after the
// previous section, the library table ending at the first header, `@reloc1`
// last, reserved words zero, versions in plain decimal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/image_format.h"
#include "base/result.h"

namespace qm {

struct WindowDefinition;

// The size of a fix-up field: the target's pointer width.
enum class FieldWidth : uint32_t { k32Bit = 4, k64Bit = 8 };
inline constexpr FieldWidth kNativeFieldWidth =
    sizeof(void*) == 8 ? FieldWidth::k64Bit : FieldWidth::k32Bit;
constexpr uint32_t bytesOf(FieldWidth width) { return static_cast<uint32_t>(width); }

// Header words whose role the image does not use; a writer stores them as
// given. The defaults are this program's values.
struct OpenHeaderWords {
  uint32_t at28 = 1;
  uint32_t at2C = 3;
  uint32_t at30 = 0;
  uint32_t at34 = 0x0001012F;
  uint32_t at54 = 0x166;
  bool operator==(const OpenHeaderWords&) const = default;
};

// A function of a platform library that the code calls directly, named by
// the const offsets of its texts. Several commands may share one text.
struct DllCommand {
  uint32_t libraryNameOffset = 0;   // the DLL's file name, without extension
  uint32_t functionNameOffset = 0;  // the export's name
  bool operator==(const DllCommand&) const = default;
};

// One entry of the support-library table. Entry 0 is the runtime kernel.
struct SupportLibrary {
  std::string fileName;
  std::string identifier;  // 32 hex digits, kept as stored (braces, case)
  uint32_t major = 0;
  uint32_t minor = 0;
  std::string displayName;  // GBK
  bool operator==(const SupportLibrary&) const = default;
};

struct Section {
  std::string name;  // at most 23 bytes
  uint32_t flags = image_format::kFlagsData;
  uint32_t memorySize = 0;
  // The stored bytes; none when the loader provides the memory (zeroed).
  std::optional<std::vector<std::byte>> data;
  // Address fix-up words (image_format::fixupWord); only the code section's
  // are bound.
  std::vector<uint32_t> fixupWords;
  bool operator==(const Section&) const = default;
};

// The `@reloc1` section, always the last of the chain: the four ID groups.
struct IdGroups {
  // Code offsets of identifier fields, per image_format::IdGroup.
  std::array<std::vector<uint32_t>, image_format::kIdGroupCount> fields;
  uint32_t flags = image_format::kFlagsData;
  // The section's declared size when it is less than the groups' bytes
  // (older images declare 4 bytes less); none: the groups' own size.
  std::optional<uint32_t> declaredSize;
  bool operator==(const IdGroups&) const = default;
};

struct ImageContents {
  std::array<std::byte, 36> leading{};
  OpenHeaderWords openWords;
  // Code offset of the entry routine's cell; header word 0x3C holds its
  // image offset.
  uint32_t entryCodeOffset = 0;
  std::vector<DllCommand> dllCommands;
  std::vector<SupportLibrary> libraries;
  // In chain order; `@reloc1` is not among them (see idGroups). The header
  // words 0x40-0x50 name the const, form, help, code and var sections.
  std::vector<Section> sections;
  IdGroups idGroups;
  // The block is padded with zeros to this size; 0 = the used part only.
  uint32_t blockSize = 0;
  bool operator==(const ImageContents&) const = default;
};

// Lays out an image. Fails when the contents cannot be laid out (a missing
// header section, a name too long, a size past 32 bits, a block too small).
Result<std::vector<std::byte>> writeImage(const ImageContents& contents);

// One header of the section chain as stored.
struct ChainEntry {
  uint32_t headerOffset = 0;
  std::string name;
  uint32_t flags = 0;
  uint32_t headerSize = 0;
  uint32_t memorySize = 0;
  uint32_t storedSize = 0;
  uint32_t dataOffset = image_format::kNone;
  uint32_t fixupCount = 0;
  bool operator==(const ChainEntry&) const = default;
};

class ProgramImage {
 public:
  // Reads and checks the whole block, except the window definition (see
  // windowDefinition()) and the fix-up fields (the binder checks those).
  static Result<ProgramImage> parse(std::span<const std::byte> block, FieldWidth width);

  const ImageContents& contents() const { return contents_; }
  FieldWidth width() const { return width_; }
  uint32_t blockSize() const { return contents_.blockSize; }
  // The chain in order, `@reloc1` last.
  const std::vector<ChainEntry>& chain() const { return chain_; }

  // The sections named by the header words; the reader guarantees them.
  const Section& constSection() const { return sectionNamed(image_format::kConstName); }
  const Section& formSection() const { return sectionNamed(image_format::kFormName); }
  const Section& codeSection() const { return sectionNamed(image_format::kCodeName); }
  const Section& varSection() const { return sectionNamed(image_format::kVarName); }
  // Image offsets of the sections' stored data.
  uint32_t constDataOffset() const { return chainNamed(image_format::kConstName).dataOffset; }
  uint32_t formDataOffset() const { return chainNamed(image_format::kFormName).dataOffset; }
  uint32_t codeDataOffset() const { return chainNamed(image_format::kCodeName).dataOffset; }
  uint32_t idGroupsOffset() const { return chain_.back().dataOffset; }
  // Image offset of the entry routine's cell.
  uint32_t entryImageOffset() const { return codeDataOffset() + contents_.entryCodeOffset; }

  // The DLL-command table's texts, resolved through the const section.
  // REQUIRES: number < contents().dllCommands.size().
  const std::string& dllLibraryName(size_t number) const { return dllNames_[number].library; }
  const std::string& dllFunctionName(size_t number) const { return dllNames_[number].function; }

  // Reads the form section's window definition.
  Result<WindowDefinition> windowDefinition() const;

 private:
  struct DllNames {
    std::string library;
    std::string function;
  };
  ProgramImage() = default;
  const Section& sectionNamed(std::string_view name) const;
  const ChainEntry& chainNamed(std::string_view name) const;

  ImageContents contents_;
  FieldWidth width_ = kNativeFieldWidth;
  std::vector<ChainEntry> chain_;
  std::vector<DllNames> dllNames_;
};

}  // namespace qm
