// How quillmark-cli prints a text: one line, whatever it holds. A backslash
// prints as "\\", a newline as "\n", a carriage return as "\r", a tab as "\t"
// and every other control byte (below 0x20, and 0x7F) as "\x" and two
// lower-case hexadecimal digits. Every other byte is printed as it is: the
// texts are UTF-8, whose multi-byte sequences hold no byte below 0x80.
#pragma once

#include <string>
#include <string_view>

namespace qm::cli {

std::string escapedLine(std::string_view text);

// True when the text prints as it is: nothing in it to escape.
bool printsAsItIs(std::string_view text);

}  // namespace qm::cli
