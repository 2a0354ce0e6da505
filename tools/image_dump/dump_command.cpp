/*
 * Takes the command from its arguments to its exit code. The arguments are parsed first, then the
 * file is opened, the image bytes and their field width are taken from it, and dumpImage turns
 * them into text. The helpers hand errors back instead of printing them, so runDumpCommand alone
 * writes to the streams, and `out` gets text only once every step has succeeded. Bad arguments
 * return 2, a later failure 1 and success 0.
 */
#include "tools/image_dump/dump_command.h"

#include <optional>
#include <string>
#include <vector>

#include "image/byte_reader.h"
#include "platform/input_file.h"
#include "tools/image_dump/elf_image.h"
#include "tools/image_dump/image_dump.h"
#include "tools/image_dump/pe_image.h"

namespace qm {

namespace {

constexpr char kUsage[] = "usage: quillmark-image [--width 4|8] [--fixups] [--const] FILE";
constexpr char kProgram[] = "quillmark-image";

struct Arguments {
  std::optional<FieldWidth> width;
  DumpOptions options;
  std::string file;
};

// Options and the file may come in any order, and a repeated `--width` takes the last value. A
// second file, an unknown option or a `--width` with nothing after it reaches the last branch and
// gives nullopt.
std::optional<Arguments> parseArguments(std::span<const std::string_view> arguments) {
  Arguments parsed;
  bool haveFile = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--fixups") {
      parsed.options.listFixups = true;
    } else if (argument == "--const") {
      parsed.options.constItems = true;
    } else if (argument == "--width" && i + 1 < arguments.size()) {
      // Moves past the value as well; otherwise the 8 of `--width 8` would be taken for the file.
      const std::string_view value = arguments[++i];
      if (value == "4") {
        parsed.width = FieldWidth::k32Bit;
      } else if (value == "8") {
        parsed.width = FieldWidth::k64Bit;
      } else {
        return std::nullopt;
      }
    } else if (!haveFile && !argument.starts_with("--")) {
      parsed.file = argument;
      haveFile = true;
    } else {
      return std::nullopt;
    }
  }
  if (!haveFile) return std::nullopt;
  return parsed;
}

struct ImageBlock {
  std::vector<std::byte> bytes;
  FieldWidth width;
};

// The image of a raw image file (all of it) or of an executable, ELF or PE
// (its section); only those bytes are read.
Result<ImageBlock> readImage(platform::InputFile& file, std::optional<FieldWidth> width) {
  if (isElf(file) || isPe(file)) {
    auto embedded = isElf(file) ? findElfImage(file) : findPeImage(file);
    if (!embedded) return embedded.error();
    // The width comes from the executable itself, so a `--width` argument has no effect here; it
    // counts only for a raw file.
    return ImageBlock{std::move(embedded->block), embedded->width};
  }
  const auto length = file.length();
  if (!length) return Error{"cannot be read"};
  // Tested before the buffer below is allocated, so the file's length cannot ask for more than the
  // limit.
  if (*length > kLargestImageBytes) {
    return Error{"is " + hex(*length) + " bytes, larger than a program image can be (" +
                 hex(kLargestImageBytes) + ")"};
  }
  std::vector<std::byte> bytes(static_cast<size_t>(*length));
  if (!file.readAt(0, bytes)) return Error{"cannot be read"};
  return ImageBlock{std::move(bytes), width.value_or(FieldWidth::k64Bit)};
}

}  // namespace

int runDumpCommand(std::span<const std::string_view> arguments, std::ostream& out,
                   std::ostream& err) {
  auto parsed = parseArguments(arguments);
  if (!parsed) {
    err << kUsage << "\n";
    return 2;
  }
  auto file = platform::openInputFile(parsed->file);
  if (!file) {
    err << kProgram << ": " << parsed->file << ": cannot be read: " << file.error().message << "\n";
    return 1;
  }
  auto image = readImage(**file, parsed->width);
  if (!image) {
    err << kProgram << ": " << parsed->file << ": " << image.error().message << "\n";
    return 1;
  }
  auto dump = dumpImage(image->bytes, image->width, parsed->options);
  if (!dump) {
    err << kProgram << ": " << parsed->file << ": " << dump.error().message << "\n";
    return 1;
  }
  out << *dump;
  return 0;
}

}  // namespace qm
