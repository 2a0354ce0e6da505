// Text values: NUL-terminated byte texts in the runtime's code page, held in
// blocks of the runtime's heap, or null, which counts as the empty text
// everywhere. Lengths and positions count bytes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace qm::app {

// Owns one text value (or null) and releases it through the runtime's heap.
class Text {
 public:
  Text() = default;
  ~Text();
  Text(Text&& other) noexcept : data_(other.data_) { other.data_ = nullptr; }
  Text& operator=(Text&& other) noexcept;
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;

  // Takes ownership of a text value handed back by the runtime.
  static Text adopt(char* text) { return Text(text); }
  static Text adopt(uint64_t resultWord);
  // A new text value holding `bytes`.
  static Text copyOf(std::string_view bytes);

  bool isNull() const { return data_ == nullptr; }
  // The text's address, null for a null text.
  const char* data() const { return data_; }
  std::string_view view() const {
    return data_ != nullptr ? std::string_view(data_) : std::string_view();
  }
  uint32_t length() const { return static_cast<uint32_t>(view().size()); }

  // Gives up ownership; the caller releases the value.
  char* release();

 private:
  explicit Text(char* text) : data_(text) {}
  char* data_ = nullptr;
};

// Equal when both hold the same bytes; null equals "".
bool textEquals(std::string_view a, std::string_view b);

// A new text: the pieces one after the other.
Text joinTexts(std::initializer_list<std::string_view> pieces);

// Fraction dropped toward zero, whatever the floating-point rounding mode.
int64_t truncateToInteger(double value);

// Decimal digits, "-" first when negative.
Text integerText(int64_t value);

// Kernel text commands. Texts are NUL-terminated (null counts as empty);
// byte positions count from 1, a failed search gives -1.
Text leftText(const char* text, int32_t count);
Text rightText(const char* text, int32_t count);
Text middleText(const char* text, int32_t start, int32_t count);
int32_t findText(const char* text, const char* sought, int32_t start, bool caseFlag);
int32_t findSubText(const char* text, const char* sought);
Text replaceText(const char* text, const char* old, const char* replacement);

}  // namespace qm::app
