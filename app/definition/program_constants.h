// This program's const section: the constants its code names by const
// offset, packed without alignment, 0x131 bytes. The image generator may
// append items after them (texts its own code needs); appending never moves
// a given item.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "image/program_image.h"

namespace qm::program_const {

inline constexpr uint32_t kEmptyText = 0x00;
inline constexpr uint32_t kHistory = 0x01;           // "History"
inline constexpr uint32_t kAllFiles = 0x09;          // "*.*"
inline constexpr uint32_t kKilobyte = 0x0D;          // real 1024.0
inline constexpr uint32_t kMebibyteSuffix = 0x15;    // "M"
inline constexpr uint32_t kTotalSizeLabel = 0x17;    // "文件总大小:"
inline constexpr uint32_t kOne = 0x23;               // real 1.0
inline constexpr uint32_t kTilde = 0x2B;             // "~"
inline constexpr uint32_t kTwo = 0x2D;               // real 2.0
inline constexpr uint32_t kEmptyArray = 0x35;        // array template: 1 dimension of 0
inline constexpr uint32_t kCloseParenthesis = 0x3D;  // ")"
inline constexpr uint32_t kOpenParenthesis = 0x3F;   // "("
inline constexpr uint32_t kKeepSizeLabel = 0x41;     // "保留文件大小:"
inline constexpr uint32_t kDeleteSizeLabel = 0x4F;   // "待删除大小:"
inline constexpr uint32_t kWarningTitle = 0x5B;      // "警告"
inline constexpr uint32_t kNameMismatch = 0x60;      // "文件名不匹配，禁止拖入！"
inline constexpr uint32_t kBackslash = 0x79;         // "\"
inline constexpr uint32_t kDot = 0x7B;               // "."
inline constexpr uint32_t kRoundingMargin = 0x7D;    // real 1e-7
inline constexpr uint32_t kDoubleQuote = 0x85;       // the double quote character
inline constexpr uint32_t kQuoteName = 0x87;         // "#引号"
inline constexpr uint32_t kNoticeTitle = 0x8D;       // "提示"
inline constexpr uint32_t kDropFirst = 0x92;  // "请先在上方原文件框中拖入指定文件夹"
inline constexpr uint32_t kConfirmDelete = 0xB5;  // "此操作不可逆，确认删除？"
inline constexpr uint32_t kBottomLine = 0xCE;     // "我也是有底线的"
inline constexpr uint32_t kDone = 0xDD;           // "处理完毕！"
inline constexpr uint32_t kKernel32 = 0xE8;       // "kernel32"
inline constexpr uint32_t kUser32 = 0xF1;         // "user32"
inline constexpr uint32_t kLstrcpynA = 0xF8;
inline constexpr uint32_t kPeekMessageA = 0x102;
inline constexpr uint32_t kTranslateMessage = 0x10F;
inline constexpr uint32_t kDispatchMessageA = 0x120;
inline constexpr uint32_t kGivenSize = 0x131;  // the given items' bytes

enum class ConstKind { kText, kReal, kArrayTemplate };

// One given item. A text is its GBK bytes without the NUL.
struct ConstItem {
  uint32_t offset;
  ConstKind kind;
  std::string_view text;
  double real;
};

// The given items, in offset order.
std::span<const ConstItem> givenItems();

}  // namespace qm::program_const

namespace qm {

// The const section's data: the given items, then whatever is appended.
class ConstSectionBuilder {
 public:
  ConstSectionBuilder();

  // Appends a NUL-terminated GBK text; returns its const offset.
  uint32_t appendText(std::string_view gbk);
  // Appends raw bytes; returns their const offset.
  uint32_t appendBytes(std::span<const std::byte> bytes);

  uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }
  const std::vector<std::byte>& bytes() const { return bytes_; }

 private:
  std::vector<std::byte> bytes_;
};

// The program's DLL commands, naming their texts in the const section:
// 0 kernel32 lstrcpynA, 1 user32 PeekMessageA, 2 user32 TranslateMessage,
// 3 user32 DispatchMessageA.
std::vector<DllCommand> programDllCommands();

}  // namespace qm
