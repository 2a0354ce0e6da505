#include "tools/image_dump/dump_command.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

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

std::optional<std::vector<std::byte>> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  std::vector<std::byte> out(bytes.size());
  std::transform(bytes.begin(), bytes.end(), out.begin(), [](char c) { return std::byte(c); });
  return out;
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
