/*
 * Lays out the const section of the program image and names the DLL functions the program calls.
 * The builder first writes the given items in table order, then appends further texts or bytes and
 * returns the offset where they start. Code elsewhere finds the given items by fixed offsets, so
 * the table's order and the byte length of its items must not change.
 */
#include "app/definition/program_constants.h"

#include <bit>

#include "image/byte_writer.h"

namespace qm::program_const {

namespace {
constexpr ConstItem text(uint32_t offset, std::string_view gbk) {
  return {offset, ConstKind::kText, gbk, 0};
}
constexpr ConstItem real(uint32_t offset, double value) {
  return {offset, ConstKind::kReal, {}, value};
}

// The builder writes items in this order and does not look at their offsets, so the two must agree
// by hand. With its NUL, "" takes 1 byte and "History" 8, so kAllFiles has to lie 9 bytes after
// kEmptyText.
constexpr ConstItem kGivenItems[] = {
    text(kEmptyText, ""),
    text(kHistory, "History"),
    text(kAllFiles, "*.*"),
    real(kKilobyte, 1024.0),
    text(kMebibyteSuffix, "M"),
    text(kTotalSizeLabel, "\xCE\xC4\xBC\xFE\xD7\xDC\xB4\xF3\xD0\xA1:"),
    real(kOne, 1.0),
    text(kTilde, "~"),
    real(kTwo, 2.0),
    {kEmptyArray, ConstKind::kArrayTemplate, {}, 0},
    text(kCloseParenthesis, ")"),
    text(kOpenParenthesis, "("),
    text(kKeepSizeLabel, "\xB1\xA3\xC1\xF4\xCE\xC4\xBC\xFE\xB4\xF3\xD0\xA1:"),
    text(kDeleteSizeLabel, "\xB4\xFD\xC9\xBE\xB3\xFD\xB4\xF3\xD0\xA1:"),
    text(kWarningTitle, "\xBE\xAF\xB8\xE6"),
    text(kNameMismatch,
         "\xCE\xC4\xBC\xFE\xC3\xFB\xB2\xBB\xC6\xA5\xC5\xE4\xA3\xAC\xBD\xFB\xD6\xB9\xCD\xCF\xC8\xEB"
         "\xA3\xA1"),
    text(kBackslash, "\\"),
    text(kDot, "."),
    real(kRoundingMargin, 0.0000001),
    text(kDoubleQuote, "\""),
    text(kQuoteName, "#\xD2\xFD\xBA\xC5"),
    text(kNoticeTitle, "\xCC\xE1\xCA\xBE"),
    text(kDropFirst,
         "\xC7\xEB\xCF\xC8\xD4\xDA\xC9\xCF\xB7\xBD\xD4\xAD\xCE\xC4\xBC\xFE\xBF\xF2\xD6\xD0\xCD\xCF"
         "\xC8\xEB"
         "\xD6\xB8\xB6\xA8\xCE\xC4\xBC\xFE\xBC\xD0"),
    text(kConfirmDelete,
         "\xB4\xCB\xB2\xD9\xD7\xF7\xB2\xBB\xBF\xC9\xC4\xE6\xA3\xAC\xC8\xB7\xC8\xCF\xC9\xBE\xB3\xFD"
         "\xA3\xBF"),
    text(kBottomLine, "\xCE\xD2\xD2\xB2\xCA\xC7\xD3\xD0\xB5\xD7\xCF\xDF\xB5\xC4"),
    text(kDone, "\xB4\xA6\xC0\xED\xCD\xEA\xB1\xCF\xA3\xA1"),
    text(kKernel32, "kernel32"),
    text(kUser32, "user32"),
    text(kLstrcpynA, "lstrcpynA"),
    text(kPeekMessageA, "PeekMessageA"),
    text(kTranslateMessage, "TranslateMessage"),
    text(kDispatchMessageA, "DispatchMessageA"),
};

// An array value: a u32 dimension count, one u32 size per dimension.
constexpr uint32_t kEmptyArrayDimensions = 1;
// An empty array still has one dimension, of size 0; it is not an array without dimensions.
constexpr uint32_t kEmptyArraySize = 0;
}  // namespace

std::span<const ConstItem> givenItems() { return kGivenItems; }

}  // namespace qm::program_const

namespace qm {

ConstSectionBuilder::ConstSectionBuilder() {
  using namespace program_const;
  ByteWriter out;
  for (const ConstItem& item : givenItems()) {
    switch (item.kind) {
      case ConstKind::kText: out.cstring(item.text); break;
      // Stores the raw IEEE bits: 1024.0 becomes 0x4090000000000000.
      case ConstKind::kReal: out.u64(std::bit_cast<uint64_t>(item.real)); break;
      case ConstKind::kArrayTemplate:
        out.u32(kEmptyArrayDimensions);
        out.u32(kEmptyArraySize);
        break;
    }
  }
  bytes_ = std::move(out).take();
}

// The text must already be in GBK. Equal texts are not merged: a second append gets its own
// offset.
uint32_t ConstSectionBuilder::appendText(std::string_view gbk) {
  const uint32_t offset = size();
  ByteWriter out;
  out.cstring(gbk);
  bytes_.insert(bytes_.end(), out.bytes().begin(), out.bytes().end());
  return offset;
}

// Adds no terminator or padding. An empty span returns the current size, which the next item will
// get too.
uint32_t ConstSectionBuilder::appendBytes(std::span<const std::byte> bytes) {
  const uint32_t offset = size();
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return offset;
}

// The position in this list is the command's identifier in the ID cells: 0 for lstrcpynA up to 3
// for DispatchMessageA.
std::vector<DllCommand> programDllCommands() {
  using namespace program_const;
  return {{kKernel32, kLstrcpynA},
          {kUser32, kPeekMessageA},
          {kUser32, kTranslateMessage},
          {kUser32, kDispatchMessageA}};
}

}  // namespace qm
