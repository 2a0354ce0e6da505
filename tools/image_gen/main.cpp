// quillmark-image-gen CELL_WIDTH OUTPUT.c
//
// CELL_WIDTH is the target's pointer size in bytes (4 or 8), given by the
// build, since the generator may run on a machine of another width.
// Writes Quillmark's program image with the image writer and emits it as a C
// source file (see c_source.h): the header words, the DLL-command and
// support-library tables, the const section (the given constants at their
// offsets, then the texts the code section's table appends), the window
// definition bound to the routine cells, 56 zero bytes of help, the code
// section from the cell table with its fix-up words, the var memory (not
// stored) and the ID groups.
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "app/code_layout.h"
#include "app/definition/program_constants.h"
#include "app/definition/program_libraries.h"
#include "app/definition/program_window.h"
#include "platform/code_page.h"
#include "image/program_image.h"
#include "image/window_definition.h"
#include "tools/image_gen/c_source.h"
#include "tools/image_gen/code_section.h"

namespace qm::image_gen {
namespace {

constexpr uint32_t kBlockSize = 0x4000;
constexpr uint32_t kHelpSize = 56;

std::vector<uint8_t> toBytes(const std::vector<std::byte>& bytes) {
  std::vector<uint8_t> out(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = static_cast<uint8_t>(bytes[i]);
  return out;
}

std::vector<std::byte> toStored(const std::vector<uint8_t>& bytes) {
  std::vector<std::byte> out(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = static_cast<std::byte>(bytes[i]);
  return out;
}

Section dataSection(const char* name, uint32_t flags, std::vector<std::byte> data) {
  Section section;
  section.name = name;
  section.flags = flags;
  section.memorySize = static_cast<uint32_t>(data.size());
  section.data = std::move(data);
  return section;
}

struct Generated {
  std::vector<uint8_t> image;
  std::vector<RoutinePlace> routines;
  uint32_t codeDataOffset = 0;
};

Result<Generated> generate(FieldWidth width) {
  using app::Cell;
  ConstSectionBuilder consts;
  std::array<uint32_t, app::kCellCount> constOffsets{};
  for (const app::CellEntry& entry : app::kCells) {
    if (entry.kind != app::CellKind::Const) continue;
    uint32_t& offset = constOffsets[static_cast<std::size_t>(entry.cell)];
    if (entry.appendedText == nullptr) {
      offset = entry.value;
      continue;
    }
    auto gbk = platform::utf8ToGbk(entry.appendedText);
    if (!gbk) return gbk.error();
    offset = consts.appendText(*gbk);
  }
  const CodeSection code = buildCodeSection(constOffsets, width);

  HandlerOffsets handlers;
  handlers.windowStartUp = targetCodeOffset(Cell::WindowStartup, width);
  handlers.deletion = targetCodeOffset(Cell::Deletion, width);
  handlers.contextMenu = targetCodeOffset(Cell::ContextMenu, width);
  handlers.drop = targetCodeOffset(Cell::Drop, width);
  handlers.clear = targetCodeOffset(Cell::ClearLists, width);
  handlers.openFolder = targetCodeOffset(Cell::OpenFolder, width);
  handlers.toggleTrash = targetCodeOffset(Cell::ToggleTrash, width);
  auto form = writeWindowDefinition(programWindowDefinition(handlers));
  if (!form) return form.error();

  ImageContents contents;
  contents.entryCodeOffset = targetCodeOffset(Cell::EntryRoutine, width);
  contents.dllCommands = programDllCommands();
  contents.libraries = programSupportLibraries();
  contents.sections.push_back(
      dataSection(image_format::kConstName, image_format::kFlagsData, consts.bytes()));
  contents.sections.push_back(
      dataSection(image_format::kFormName, image_format::kFlagsData, *form));
  contents.sections.push_back(dataSection(image_format::kHelpName, image_format::kFlagsData,
                                          std::vector<std::byte>(kHelpSize)));
  Section codeSection =
      dataSection(image_format::kCodeName, image_format::kFlagsCode, toStored(code.data));
  codeSection.fixupWords = code.fixups;
  contents.sections.push_back(std::move(codeSection));
  Section var;
  var.name = image_format::kVarName;
  var.flags = image_format::kFlagsProvided;
  var.memorySize = app::kVarSize;
  contents.sections.push_back(std::move(var));
  contents.idGroups.fields = code.idGroups;
  contents.blockSize = kBlockSize;

  auto written = writeImage(contents);
  if (!written) return written.error();
  auto parsed = ProgramImage::parse(*written, width);
  if (!parsed) return parsed.error();

  Generated generated;
  generated.image = toBytes(*written);
  generated.codeDataOffset = parsed->codeDataOffset();
  for (const RoutineCell& routine : code.routines) {
    generated.routines.push_back({generated.codeDataOffset + routine.codeOffset, routine.symbol});
  }
  return generated;
}

}  // namespace
}  // namespace qm::image_gen

int main(int argc, char** argv) {
  const std::string_view cellWidth = argc == 3 ? argv[1] : "";
  if (cellWidth != "4" && cellWidth != "8") {
    std::fprintf(stderr, "usage: quillmark-image-gen 4|8 OUTPUT.c\n");
    return 2;
  }
  const qm::FieldWidth width = cellWidth == "8" ? qm::FieldWidth::k64Bit : qm::FieldWidth::k32Bit;
  auto generated = qm::image_gen::generate(width);
  if (!generated) {
    std::fprintf(stderr, "quillmark-image-gen: %s\n", generated.error().message.c_str());
    return 1;
  }
  auto source = qm::image_gen::imageCSource(generated->image, generated->routines,
                                            generated->codeDataOffset, width);
  if (!source) {
    std::fprintf(stderr, "quillmark-image-gen: %s\n", source.error().message.c_str());
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << *source;
  out.close();
  if (!out) {
    std::fprintf(stderr, "quillmark-image-gen: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
