/*
 * Checks the dump text and the command around it. The ImageDump tests call dumpImage on blocks
 * built in memory and compare the result with a fixture file, with line counts or with the
 * program's list of const items; one damages the block and accepts an error or a dump. The
 * DumpCommand tests write files into a temporary folder, run the command with string streams and
 * check its exit status and messages. Both groups start mostly from syntheticBlock, so a change to
 * the synthetic image moves the fixture and the numbers written out here.
 */
#include "tools/image_dump/image_dump.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/definition/program_constants.h"
#include "app/definition/synthetic_image.h"
#include "image/byte_reader.h"
#include "image/testing/test_image.h"
#include "platform/code_page.h"
#include "platform/testing/temp_folder.h"
#include "tools/image_dump/dump_command.h"
#include "tools/image_dump/elf_test_file.h"

namespace qm {
namespace {

std::vector<std::byte> syntheticBlock() {
  auto bytes = writeImage(testing::syntheticImage());
  // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value; on
  // failure the caller gets an empty block.
  EXPECT_TRUE(bytes.ok()) << bytes.error().message;
  return bytes.ok() ? *bytes : std::vector<std::byte>{};
}

std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The prefix counts with its leading blanks: "  code 0x" does not match a line that starts with
// four blanks, which is how fix-up lines are told from ID field lines.
size_t countLines(const std::string& text, std::string_view prefix) {
  size_t count = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) count += line.starts_with(prefix);
  return count;
}

TEST(ImageDump, PrintsTheSyntheticImageAsTheFixtureSays) {
  auto dump = dumpImage(syntheticBlock(), FieldWidth::k32Bit, {});
  ASSERT_TRUE(dump.ok()) << dump.error().message;
  EXPECT_EQ(*dump, readText(QM_DUMP_FIXTURE));
}

TEST(ImageDump, ListsEveryFieldWhenAsked) {
  auto dump = dumpImage(syntheticBlock(), FieldWidth::k32Bit, {.listFixups = true});
  ASSERT_TRUE(dump.ok()) << dump.error().message;
  EXPECT_EQ(countLines(*dump, "  code 0x"), 136u);
  EXPECT_EQ(countLines(*dump, "    code 0x"), 115u + 5 + 6 + 42);
  // The name is padded to seven characters, so "slot" is followed by three blanks.
  EXPECT_NE(dump->find("  code 0x2803  kind 0 slot   stored 0x24\n"), std::string::npos);
  EXPECT_NE(dump->find("    code 0x2735  0x00020001\n"), std::string::npos);
}

// Every item of the program's const section, on a line of its own at its
// offset: texts in UTF-8, reals with their value, the array template as bytes.
TEST(ImageDump, ListsEachConstItemOfTheProgram) {
  auto dump = dumpImage(syntheticBlock(), FieldWidth::k32Bit, {.constItems = true});
  ASSERT_TRUE(dump.ok()) << dump.error().message;
  const std::string listing = dump->substr(dump->find("\nConst section:"));
  // The next part of the dump opens with an empty line, so the first double newline ends the const
  // listing.
  std::istringstream lines(listing.substr(0, listing.find("\n\n", 1)));
  std::string line;
  // The cut-out text starts with the newline before the heading. This call takes that empty line,
  // the next one the heading.
  std::getline(lines, line);
  std::getline(lines, line);
  EXPECT_EQ(line, "Const section: 0x131 bytes");
  for (const program_const::ConstItem& item : program_const::givenItems()) {
    SCOPED_TRACE(hex(item.offset));
    std::getline(lines, line);
    char offset[16];
    // Has to match the column that dumpConst makes with padded(hex(at), 7) after two blanks.
    std::snprintf(offset, sizeof offset, "  %-7s", hex(item.offset).c_str());
    // Fatal on purpose: a line shorter than the prefix would make the substr below throw.
    ASSERT_TRUE(line.starts_with(offset)) << line;
    const std::string shown = line.substr(std::strlen(offset));
    switch (item.kind) {
      case program_const::ConstKind::kText: {
        auto utf8 = platform::gbkToUtf8(item.text);
        ASSERT_TRUE(utf8.ok());
        std::string quoted;
        for (char c : *utf8)
          quoted += (c == '"' || c == '\\') ? std::string{'\\', c} : std::string{c};
        EXPECT_EQ(shown, "\"" + quoted + "\"");
        break;
      }
      case program_const::ConstKind::kReal: {
        // to_chars adds no NUL, so one byte of the buffer is kept back for it.
        char value[32];
        *std::to_chars(value, value + sizeof value - 1, item.real).ptr = '\0';
        EXPECT_TRUE(shown.starts_with("bytes ") && shown.ends_with(std::string("  real ") + value))
            << shown;
        break;
      }
      case program_const::ConstKind::kArrayTemplate:
        // As a double these bytes are subnormal, so no "real" part follows them.
        EXPECT_EQ(shown, "bytes 01 00 00 00 00 00 00 00");
        break;
    }
  }
  // Nothing may be left over: an item split in two would show up as a mismatch above or an extra
  // line here.
  EXPECT_FALSE(std::getline(lines, line)) << line;
}

// Names come from the file: a control byte in one is shown escaped, so that it
// can neither break a line nor reach the terminal.
TEST(ImageDump, EscapesControlBytesInNames) {
  // The newline overwrites the fifth byte of the DLL name, so the dump shows user\x0a2: the escape
  // \x0a followed by the name's own 2.
  ImageContents contents = testing::sampleContents(FieldWidth::k32Bit);
  (*contents.sections[0].data)[testing::kSampleDllName + 4] = std::byte{'\n'};
  contents.libraries[1].fileName = "edrop\x1b[2Jtarget";
  contents.sections.push_back(
      {"da\tta", image_format::kFlagsData, 0, std::vector<std::byte>{}, {}});
  auto bytes = writeImage(contents);
  ASSERT_TRUE(bytes.ok()) << bytes.error().message;
  auto dump = dumpImage(*bytes, FieldWidth::k32Bit, {});
  ASSERT_TRUE(dump.ok()) << dump.error().message;
  EXPECT_NE(dump->find("\n  [0] user\\x0a2 PeekMessageA (const 0x1, 0x8)\n"), std::string::npos)
      << *dump;
  EXPECT_NE(
      dump->find("\n  [1] edrop\\x1b[2Jtarget {9DA96BF9CEBD45c5BFCF94CBE61671F5} 2.0 \"Drop\"\n"),
      std::string::npos);
  EXPECT_NE(dump->find(" da\\x09ta "), std::string::npos);
  // Searches the whole dump, so a raw escape character would be noticed in any column, not just in
  // the name that carries it.
  EXPECT_EQ(dump->find('\x1b'), std::string::npos);
  EXPECT_EQ(dump->find('\t'), std::string::npos);
}

// Prefixes short of the used part, and one-byte changes all over the tables,
// the const data, the window definition, the fix-up words and the code's const
// fields, give an error or a dump, never a crash (the sanitizer build watches
// the reads).
TEST(ImageDump, DamagedImagesGiveAnErrorOrADump) {
  const auto block = syntheticBlock();
  const DumpOptions everything{.listFixups = true, .constItems = true};
  const size_t usedEnd = 0x383C;
  // Lengths go up in steps of 31 from the empty prefix to 464 * 31 = 14384 (0x3830), just below
  // usedEnd, and each must be refused.
  for (size_t length = 0; length < usedEnd; length += 31) {
    std::span<const std::byte> prefix(block.data(), length);
    EXPECT_FALSE(dumpImage(prefix, FieldWidth::k32Bit, everything).ok()) << length;
  }
  // Half-open ranges, of which every third byte is changed. The third starts at 0x351C, where the
  // code data ends: 0xCCD + 0x284F.
  const std::pair<size_t, size_t> regions[] = {{0, 0xA05}, {0xA75, 0xF85}, {0x351C, 0x35A0}};
  for (const auto& [begin, end] : regions) {
    for (size_t at = begin; at < end; at += 3) {
      // A fresh copy for each position, so a block differs from the good one in a single byte. XOR
      // with a nonzero value is sure to change it.
      auto damaged = block;
      damaged[at] ^= std::byte{0xA5};
      // Either outcome passes, so the result is dropped; the test is that the call returns.
      static_cast<void>(dumpImage(damaged, FieldWidth::k32Bit, everything));
    }
  }
}

// googletest builds a new fixture for each test, so files and streams are not shared between them.
struct DumpCommand : ::testing::Test {
  std::string write(const std::string& name, std::span<const std::byte> bytes) {
    const std::string path = (folder / name).string();
    // The stream closes when the function returns, so the bytes are in the file before a test
    // hands its path to run.
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  int run(std::vector<std::string_view> arguments) {
    // Both streams are emptied first, so a check after run sees the output of that one call.
    out.str("");
    err.str("");
    return runDumpCommand(arguments, out, err);
  }

  // Must stay above folder: members are initialised in declaration order, and folder takes its
  // path from temp.
  platform::testing::TempFolder temp;
  const std::filesystem::path folder{temp.path()};
  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(DumpCommand, ReadsRawFilesAndExecutables) {
  const auto block = syntheticBlock();
  const std::string raw = write("image.bin", block);
  // A raw block does not say its field width, so it is given here; the executable below goes
  // without, as its ELF class tells it.
  EXPECT_EQ(run({"--width", "4", raw}), 0) << err.str();
  EXPECT_EQ(out.str(), readText(QM_DUMP_FIXTURE));

  const std::string elf = write("program", testing::writeElfFile(block, {.elfClass = 1}).bytes);
  EXPECT_EQ(run({elf}), 0) << err.str();
  EXPECT_EQ(out.str(), readText(QM_DUMP_FIXTURE));
}

// Only the parts that hold the image are read: an executable grown to 5 GiB
// of holes dumps as before, and a raw file of that size is refused by its
// length alone.
TEST_F(DumpCommand, AHugeSparseFileIsReadOnlyWhereTheImageIs) {
  // Works out to 0x140000000, more than 32 bits can hold. The braces make the shift a 64-bit one;
  // a plain int 5 would overflow.
  constexpr std::uint64_t kHuge = std::uint64_t{5} << 30;
  const auto block = syntheticBlock();
  const std::string elf = write("program", testing::writeElfFile(block, {.elfClass = 1}).bytes);
  // truncate past the end extends the file with a hole that reads as zeros, so the test hardly
  // needs disk space.
  ASSERT_EQ(::truncate(elf.c_str(), static_cast<off_t>(kHuge)), 0);
  EXPECT_EQ(run({elf}), 0) << err.str();
  EXPECT_EQ(out.str(), readText(QM_DUMP_FIXTURE));

  const std::string raw = write("image.bin", block);
  ASSERT_EQ(::truncate(raw.c_str(), static_cast<off_t>(kHuge)), 0);
  EXPECT_EQ(run({"--width", "4", raw}), 1);
  EXPECT_EQ(err.str(),
            "quillmark-image: " + raw +
                ": is 0x140000000 bytes, larger than a program image can be (0x4000000)\n");
}

TEST_F(DumpCommand, BadInputGetsOneLine) {
  auto block = syntheticBlock();
  // The code data would end at 0xCCD + 0x284F = 0x351C, so cutting at 0x3000 falls inside it and
  // produces the message below.
  block.resize(0x3000);
  const std::string cut = write("cut.bin", block);
  EXPECT_EQ(run({"--width", "4", cut}), 1);
  EXPECT_EQ(err.str(),
            "quillmark-image: " + cut +
                ": section `code` data (0x284f bytes) at 0xccd runs past the image (0x3000)\n");
  EXPECT_EQ(out.str(), "");

  const std::string missing = (folder / "missing").string();
  EXPECT_EQ(run({missing}), 1);
  EXPECT_EQ(err.str(),
            "quillmark-image: " + missing + ": cannot be read: No such file or directory\n");

  const std::string folderPath = folder.string();
  EXPECT_EQ(run({folderPath}), 1);
  EXPECT_EQ(err.str(), "quillmark-image: " + folderPath + ": cannot be read: not a regular file\n");

  // A FIFO would block a reader until someone writes: refused at once.
  const std::string fifo = (folder / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(run({fifo}), 1);
  EXPECT_EQ(err.str(), "quillmark-image: " + fifo + ": cannot be read: not a regular file\n");

  // A wrong command line gives 2 and the usage line; a file that cannot be read or dumped gives 1.
  EXPECT_EQ(run({"--width", "5", cut}), 2);
  EXPECT_EQ(err.str(), "usage: quillmark-image [--width 4|8] [--fixups] [--const] FILE\n");
  EXPECT_EQ(run({}), 2);
}

}  // namespace
}  // namespace qm
