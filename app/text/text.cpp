/*
 * Builds, moves and frees the NUL-terminated texts that the program exchanges with the runtime.
 * Texts made here are written into a block from allocateMemory, while text results of kernel
 * commands come back as a result word that adopt wraps, so either way one Text owns the block and
 * hands it to freeMemory. The command wrappers keep no state and fill in the arguments their
 * callers don't choose.
 */
#include "app/text/text.h"

#include <cmath>
#include <cstring>
#include <string>

#include "app/bound_cells.h"

namespace qm::app {

Text::~Text() {
  if (data_ != nullptr) freeMemory(data_);
}

Text& Text::operator=(Text&& other) noexcept {
  // Without this test, assigning a text to itself would free its block and then lose the pointer.
  if (this != &other) {
    if (data_ != nullptr) freeMemory(data_);
    data_ = other.data_;
    other.data_ = nullptr;
  }
  return *this;
}

Text Text::adopt(uint64_t resultWord) {
  return Text(reinterpret_cast<char*>(static_cast<uintptr_t>(resultWord)));
}

Text Text::copyOf(std::string_view bytes) {
  // The extra byte holds the NUL: "abc" takes 4 bytes, and an empty view still gets a block of 1.
  auto* block = static_cast<char*>(allocateMemory(static_cast<uint32_t>(bytes.size() + 1)));
  if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
  block[bytes.size()] = '\0';
  return Text(block);
}

char* Text::release() {
  char* text = data_;
  data_ = nullptr;
  return text;
}

bool textEquals(std::string_view a, std::string_view b) { return a == b; }

Text joinTexts(std::initializer_list<std::string_view> pieces) {
  // The lengths are summed first so that one block fits all pieces: "a", "" and "bc" need 3 + 1
  // bytes.
  std::size_t length = 0;
  for (std::string_view piece : pieces) length += piece.size();
  auto* block = static_cast<char*>(allocateMemory(static_cast<uint32_t>(length + 1)));
  char* end = block;
  for (std::string_view piece : pieces) {
    if (!piece.empty()) std::memcpy(end, piece.data(), piece.size());
    end += piece.size();
  }
  *end = '\0';
  return Text::adopt(block);
}

// The truncated value must fit int64_t; the cast is undefined for anything larger and for NaN.
int64_t truncateToInteger(double value) { return static_cast<int64_t>(std::trunc(value)); }

Text integerText(int64_t value) { return Text::copyOf(std::to_string(value)); }

Text leftText(const char* text, int32_t count) {
  return Text::adopt(kernelCommand(QM_CMD_LEFT_TEXT, {textArg(text), integerArg(count)}));
}

Text rightText(const char* text, int32_t count) {
  return Text::adopt(kernelCommand(QM_CMD_RIGHT_TEXT, {textArg(text), integerArg(count)}));
}

Text middleText(const char* text, int32_t start, int32_t count) {
  return Text::adopt(
      kernelCommand(QM_CMD_MIDDLE_TEXT, {textArg(text), integerArg(start), integerArg(count)}));
}

int32_t findText(const char* text, const char* sought, int32_t start, bool caseFlag) {
  return integerResult(kernelCommand(
      QM_CMD_FIND_TEXT, {textArg(text), textArg(sought), integerArg(start), logicalArg(caseFlag)}));
}

int32_t findSubText(const char* text, const char* sought) {
  return integerResult(kernelCommand(
      QM_CMD_FIND_SUB_TEXT, {textArg(text), textArg(sought), omittedArg(), logicalArg(false)}));
}

Text replaceText(const char* text, const char* old, const char* replacement) {
  return Text::adopt(
      kernelCommand(QM_CMD_REPLACE_TEXT, {textArg(text), textArg(old), textArg(replacement),
                                          omittedArg(), omittedArg(), logicalArg(true)}));
}

}  // namespace qm::app
