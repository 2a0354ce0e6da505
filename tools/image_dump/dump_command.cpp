#include "tools/image_dump/dump_command.h"

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/input_file.h"
#include "tools/image_dump/elf_image.h"
#include "tools/image_dump/image_dump.h"

namespace qm {

namespace {

constexpr char kUsage[] = "usage: quillmark-image [--width 4|8] [--fixups] [--const] FILE";
constexpr char kProgram[] = "quillmark-image";

struct Arguments {
  std::optional<FieldWidth> width;
  DumpOptions options;
  std::string file;
};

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

// Nothing when the path cannot be opened or read to its end (a missing file,
// a folder).
std::optional<std::vector<std::byte>> readFile(const std::string& path) {
  auto file = openInputFile(path);
  if (!file) return std::nullopt;
  auto length = file->length();
  if (!length || *length > std::numeric_limits<size_t>::max()) return std::nullopt;
  std::vector<std::byte> bytes(static_cast<size_t>(*length));
  if (!file->readAt(0, bytes)) return std::nullopt;
  return bytes;
}

}  // namespace

int runDumpCommand(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err) {
  auto parsed = parseArguments(arguments);
  if (!parsed) {
    err << kUsage << "\n";
    return 2;
  }
  auto file = readFile(parsed->file);
  if (!file) {
    err << kProgram << ": " << parsed->file << ": cannot be read\n";
    return 1;
  }
  std::span<const std::byte> block = *file;
  FieldWidth width = parsed->width.value_or(FieldWidth::k64Bit);
  if (isElf(block)) {
    auto embedded = findElfImage(block);
    if (!embedded) {
      err << kProgram << ": " << parsed->file << ": " << embedded.error().message << "\n";
      return 1;
    }
    block = embedded->block;
    width = embedded->width;
  }
  auto dump = dumpImage(block, width, parsed->options);
  if (!dump) {
    err << kProgram << ": " << parsed->file << ": " << dump.error().message << "\n";
    return 1;
  }
  out << *dump;
  return 0;
}

}  // namespace qm
