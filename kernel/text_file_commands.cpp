/*
 * Turns a numbered kernel command into a call of the matching text or number function.
 * textFileCommand picks the function by offset, reads the arguments from their cells by position
 * and type, and packs the outcome into one 64-bit result word with the helper for its type. Texts
 * take an extra step through newText, and two small flag readers turn a case cell into the
 * LetterCase that the searches and the replacement share.
 */
#include "kernel/text_file_commands.h"

#include "kernel/heap.h"
#include "kernel/runtime.h"
#include "kernel/text_commands.h"

namespace qm::kernel {
namespace {

// A result word has no room for a text, so it carries the address that heapText gives for the
// bytes.
uint64_t newText(std::string_view bytes) { return addressResult(heapText(bytes)); }

// The case flags: find text and find sub-text take "ignore letter case",
// replace text takes "letter case counts".
LetterCase ignoringWhenSet(const Arguments& args, uint32_t cell) {
  return args.integer(cell) != 0 ? LetterCase::IgnoreAscii : LetterCase::Exact;
}
// The opposite sense of ignoringWhenSet: a cell of 0 gives IgnoreAscii here but Exact there, so
// swapping the two helpers would invert the comparison.
LetterCase exactWhenSet(const Arguments& args, uint32_t cell) {
  return args.integer(cell) != 0 ? LetterCase::Exact : LetterCase::IgnoreAscii;
}

}  // namespace

uint64_t textFileCommand(uint32_t offset, const Arguments& args) {
  switch (offset) {
    case QM_CMD_INTEGER_QUOTIENT:
      return realResult(integerQuotient(args.real(0), args.real(1)));
    case QM_CMD_REMAINDER:
      return realResult(integerRemainder(args.real(0), args.real(1)));
    case QM_CMD_MAGNITUDE:
      return realResult(magnitude(args.real(0)));
    case QM_CMD_TEXT_LENGTH:
      return integerResult(textLength(args.text(0)));
    case QM_CMD_LEFT_TEXT:
      return newText(leftText(args.text(0), args.integer(1)));
    case QM_CMD_RIGHT_TEXT:
      return newText(rightText(args.text(0), args.integer(1)));
    case QM_CMD_MIDDLE_TEXT:
      return newText(middleText(args.text(0), args.integer(1), args.integer(2)));
    case QM_CMD_FIND_TEXT:
      return integerResult(
          findText(args.text(0), args.text(1), args.integer(2), ignoringWhenSet(args, 3)));
    case QM_CMD_FIND_SUB_TEXT:
      return integerResult(findSubText(args.text(0), args.text(1), ignoringWhenSet(args, 3)));
    case QM_CMD_INTEGER_TO_TEXT:
      return newText(integerToText(args.integer(0)));
    case QM_CMD_REPLACE_TEXT:
      return newText(replaceText(args.text(0), args.text(1), args.text(2), exactWhenSet(args, 5)));
    case QM_CMD_TO_INTEGER:
      return integerResult(textToInteger(args.text(0)));
    default:
      return 0;
  }
}

uint64_t searchService(uint32_t, uint32_t, const uintptr_t*) { return 0; }
uint64_t Runtime::dllCommand(uint32_t, uint32_t, const uintptr_t*) { return 0; }

}  // namespace qm::kernel
