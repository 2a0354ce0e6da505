// quillmark-image [--width 4|8] [--fixups] [--const] FILE
//
// FILE is an executable carrying the image in its section `qm_image` (the
// field width follows its ELF class) or a raw image file (field width from
// --width, 8 by default). Prints the dump to `out`; on bad input prints one
// line to `err` and returns non-zero.
#pragma once

#include <ostream>
#include <span>
#include <string_view>

namespace qm {

int runDumpCommand(std::span<const std::string_view> arguments, std::ostream& out,
                   std::ostream& err);

}  // namespace qm
