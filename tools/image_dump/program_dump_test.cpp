// quillmark-image run on the shipped executable: the image that the build put
// into its `qm_image` section reads back with this program's entry routine,
// sections and window, its texts shown in UTF-8.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/code_layout.h"
#include "image/byte_reader.h"

namespace qm {
namespace {

using app::Cell;
using app::codeOffset;

// `status` stays -1 unless the tool ran and exited by itself, so a test for 0 also catches a
// failed start.
struct ToolRun {
  int status = -1;
  std::string output;
};

ToolRun runTool(const std::string& arguments) {
  const std::string command = "'" QM_IMAGE_TOOL "' " + arguments + " '" QM_PROGRAM "'";
  ToolRun run;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return run;
  char buffer[4096];
  for (size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
    run.output.append(buffer, count);
  const int status = pclose(pipe.release());
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Blank lines are kept as empty strings, which `chainRows` needs to find the end of its table. A
// final newline adds no extra line.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Each expected line appears, in the given order, with any lines between.
void expectLinesInOrder(const std::vector<std::string>& lines,
                        const std::vector<std::string>& expected) {
  auto at = lines.begin();
  for (const std::string& line : expected) {
    auto found = std::find(at, lines.end(), line);
    ASSERT_NE(found, lines.end()) << "missing, or out of order: " << line;
    at = found + 1;
  }
}

// The columns stay as printed text, so comparisons also check the number format. `chainRows` fills
// the fields by position; reordering them here would silently swap columns.
struct ChainRow {
  std::string header;
  std::string flags;
  std::string headerSize;
  std::string memory;
  std::string stored;
  std::string data;
  std::string fixups;
};

// The section chain's rows, by name, in chain order.
std::vector<std::pair<std::string, ChainRow>> chainRows(const std::vector<std::string>& lines) {
  static const std::regex kRow(
      R"(  (0x[0-9a-f]+) +(\S+) +(0x[0-9a-f]+) +(\d+) +(0x[0-9a-f]+) +(0x[0-9a-f]+) +(\S+) +(\d+))");
  std::vector<std::pair<std::string, ChainRow>> rows;
  auto at = std::find(lines.begin(), lines.end(), "Sections:");
  for (at += at == lines.end() ? 0 : 2; at < lines.end() && !at->empty(); ++at) {
    std::smatch row;
    if (!std::regex_match(*at, row, kRow)) break;
    rows.push_back({row[2], {row[1], row[3], row[4], row[5], row[6], row[7], row[8]}});
  }
  return rows;
}

// Counts the cells for which `buildCodeSection` adds a fix-up word. Routine cells are left to the
// linker and ID cells go into the ID groups, so neither counts; a new cell kind must be treated
// alike in both places.
uint32_t addressFixupCells() {
  uint32_t count = 0;
  for (const app::CellEntry& cell : app::kCells) {
    count += cell.kind != app::CellKind::Routine && cell.kind != app::CellKind::Id;
  }
  return count;
}

TEST(ProgramDump, ShowsTheShippedProgramsImage) {
  const ToolRun run = runTool("");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto lines = linesOf(run.output);

  const auto rows = chainRows(lines);
  std::vector<std::string> names;
  for (const auto& [name, row] : rows) names.push_back(name);
  ASSERT_EQ(names, (std::vector<std::string>{"const", "form", "help", "code", "var", "@reloc1"}));
  const ChainRow& form = rows[1].second;
  const ChainRow& code = rows[3].second;
  const ChainRow& var = rows[4].second;
  EXPECT_EQ(rows[0].second.header, "0x166");
  EXPECT_EQ(form.memory, "0x7a6");  // the original's 0x6f9, the folder item and the trash item
  EXPECT_EQ(form.stored, "0x7a6");
  EXPECT_EQ(code.flags, "0x5");
  EXPECT_EQ(code.fixups, std::to_string(addressFixupCells()));
  EXPECT_EQ(code.headerSize, std::to_string(56 + 4 * addressFixupCells()));
  EXPECT_EQ(code.memory, hex(app::kCodeSize));
  EXPECT_EQ(var.flags, "0x13");
  EXPECT_EQ(var.memory, hex(app::kVarSize));
  EXPECT_EQ(var.data, "none");

  expectLinesInOrder(lines,
                     {
                         "Image: 0x4000 bytes, 8-byte fields",
                         "  0x3c  entry routine   " + code.data + " (code offset " +
                             hex(codeOffset(Cell::EntryRoutine)) + ")",
                         "  0x40  const section   " + rows[0].second.header,
                         "  0x44  form section    " + form.header,
                         "  0x4c  code section    " + code.header,
                         "  0x50  var section     " + var.header,
                         "  [1] user32 PeekMessageA (const 0xf1, 0x102)",
                         "  [3] EThread 5F99C1642A2F4e03850721B4F5D7C3F8 2.0 \"多线程支持库\"",
                     });
}

TEST(ProgramDump, ShowsTheWindowUnitByUnitInUtf8) {
  const ToolRun run = runTool("--fixups --const");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto event = [](int number, Cell handler) {
    return "    event " + std::to_string(number) + " -> code " + hex(codeOffset(handler));
  };
  const auto lines = linesOf(run.output);
  const auto rows = chainRows(lines);
  ASSERT_GE(rows.size(), 2u);
  // The window definition is the form section's data, wherever the texts
  // appended to the const section leave it.
  expectLinesInOrder(
      lines, {
                 "  0xd    bytes 00 00 00 00 00 00 90 40  real 1024",
                 "  0x17   \"文件总大小:\"",
                 "Window definition at " + rows[1].second.data + ": window 0x52010001, 13 units",
                 "  unit 0x06010000  window (0x00010001)",
                 "    geometry 50,50 691x547  flags 0x1 (shown)  pointer 0",
                 event(0, Cell::WindowStartup),
                 "    caption \"Quillmark\"",
                 "  unit 0x260100de  menu item (0x00010003)",
                 "    level 0  state 0x1 (hidden)  caption \"选项\"  handler none",
                 "  unit 0x260100df  menu item (0x00010003)",
                 "    level 1  state 0x0  caption \"清空\"  handler code " +
                     hex(codeOffset(Cell::ClearLists)),
                 "  unit 0x260100e0  menu item (0x00010003)",
                 "    level 1  state 0x0  caption \"打开文件夹…\\x09Ctrl+O\"  handler code " +
                     hex(codeOffset(Cell::OpenFolder)),
                 "  unit 0x260100e1  menu item (0x00010003)",
                 "    level 1  state 0x2 (check item)  caption \"删除到回收站\"  handler code " +
                     hex(codeOffset(Cell::ToggleTrash)),
                 "  unit 0x1601005f  transparent label (0x00030005)  \"透明标签3\"",
                 "    geometry 8,305 80x14  flags 0x1 (shown)  pointer 0",
                 "    text \"▼保留文件\"",
                 "  unit 0x1601005e  transparent label (0x00030005)  \"透明标签2\"",
                 "    geometry 336,-4 80x24  flags 0x1 (shown)  pointer 0",
                 "    text \"▼待删除文件\"",
                 "  unit 0x1601005d  transparent label (0x00030005)  \"透明标签1\"",
                 "    geometry 10,-3 318x24  flags 0x1 (shown)  pointer 0",
                 "    text \"▼原文件(将 \\\"History\\\" 文件夹拖入其中)\"",
                 "  unit 0x1601005a  button (0x0001000b)  \"按钮1\"",
                 "    geometry 5,483 672x32  flags 0x5 (shown)  pointer 0",
                 event(0, Cell::Deletion),
                 "    caption \"删除\"",
                 "  unit 0x16010052  list box (0x0001000f)  \"列表框3\"",
                 "    geometry 7,321 669x158  flags 0x1 (shown)  pointer 32649",
                 "    colours 0x0000ff00 0x00000000",
                 "  unit 0x16010044  list box (0x0001000f)  \"列表框2\"",
                 "    geometry 337,20 341x280  flags 0x1 (shown)  pointer 32649",
                 "    colours 0x000000ff 0x00ececec",
                 "  unit 0x1601003b  list box (0x0001000f)  \"列表框1\"",
                 "    geometry 8,21 316x280  flags 0x1 (shown)  pointer 32649",
                 event(-5, Cell::ContextMenu),
                 "    colours 0x00ff0000 0x00ececec",
                 "  unit 0x16010003  drop object (0x00020001)  \"拖放对象1\"",
                 "    geometry 232,112 26x26  flags 0x0 (hidden)  pointer 0",
                 event(3, Cell::Drop),
             });
}

}  // namespace
}  // namespace qm
