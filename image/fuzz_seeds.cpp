// Writes the seed corpus of an image fuzz target from the library's own
// writers, so that the seeds always have the current layout:
//   image_seed_writer program-image|window-definition FOLDER
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/program_image.h"
#include "image/testing/test_image.h"
#include "image/window_definition.h"
#include "runtime/runtime_abi.h"

namespace qm {
namespace {

// Takes the writer's Result whole, so a failed writer is reported here under the seed's name and
// no file is opened for it. An existing seed of the same name is replaced.
bool writeSeed(const std::filesystem::path& folder, const std::string& name,
               const Result<std::vector<std::byte>>& bytes) {
  if (!bytes) {
    std::cerr << name << ": " << bytes.error().message << "\n";
    return false;
  }
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes->data()),
            static_cast<std::streamsize>(bytes->size()));
  // A file that could not be opened leaves the stream failed and makes the write do nothing, so
  // the open needs no test of its own.
  return static_cast<bool>(out);
}

// The sample window with a unit of every other kind the reader knows, and
// one of a kind it keeps as opaque bytes.
WindowDefinition everyKindDefinition() {
  // The extra units are appended behind the sample's own, each with its own ID from 0x52000001 to
  // 0x52000004.
  WindowDefinition definition = testing::sampleWindowDefinition();
  Control label;
  label.pointerData = cursorPointerData(form_format::kCursorDefault);
  label.kindData = LabelData{{1, 0, 0, 0, 1, 0, 0}, "Caption"};
  definition.units.push_back({0x52000001, QM_TYPE_TRANSPARENT_LABEL, "Label1", "note", label});
  Control button;
  button.pointerData = cursorPointerData(form_format::kCursorHand);
  button.flags = 5;
  // Two events give the unit a list longer than one entry, and the -2 puts a negative value into
  // the seed.
  button.events = {{0, 0x40}, {-2, 0x48}};
  button.kindData = ButtonData{{1, 0, 1, 1, 0, 0}, "Button"};
  definition.units.push_back({0x52000002, QM_TYPE_BUTTON, "Button1", "", button});
  Control drop;
  // This unit goes without pointer data and sets no kindData, unlike the other three added here.
  drop.pointerData = {};
  drop.flags = 0;
  drop.events = {{3, 0x44}};
  definition.units.push_back({0x52000003, QM_TYPE_DROP_OBJECT, "Drop1", "", drop});
  Control opaque;
  opaque.pointerData = cursorPointerData(form_format::kCursorDefault);
  // The twelve bytes are nonzero, so they can be told from padding in the written seed.
  opaque.kindData = OpaqueKindData{std::vector<std::byte>(12, std::byte{0x5A})};
  definition.units.push_back({0x52000004, 0x00040002, "Other1", "", opaque});
  return definition;
}

// Writes the same sample in both field widths. The image holds no marker of its width, so only the
// seed's name tells which one it was written for. A failure of the first seed skips the second.
bool writeProgramImageSeeds(const std::filesystem::path& folder) {
  return writeSeed(folder, "sample-32", writeImage(testing::sampleContents(FieldWidth::k32Bit))) &&
         writeSeed(folder, "sample-64", writeImage(testing::sampleContents(FieldWidth::k64Bit)));
}

bool writeWindowDefinitionSeeds(const std::filesystem::path& folder) {
  return writeSeed(folder, "sample-window",
                   writeWindowDefinition(testing::sampleWindowDefinition())) &&
         writeSeed(folder, "every-kind", writeWindowDefinition(everyKindDefinition()));
}

}  // namespace
}  // namespace qm

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: image_seed_writer program-image|window-definition FOLDER\n";
    // Exit status 2 stands for a wrong command line, 1 for a seed that could not be written.
    return 2;
  }
  const std::string_view kind = argv[1];
  const std::filesystem::path folder = argv[2];
  // Creates missing parent folders too, and accepts a folder that already exists. writeSeed relies
  // on it, because an ofstream does not create folders.
  std::filesystem::create_directories(folder);
  if (kind == "program-image") return qm::writeProgramImageSeeds(folder) ? 0 : 1;
  if (kind == "window-definition") return qm::writeWindowDefinitionSeeds(folder) ? 0 : 1;
  std::cerr << "image_seed_writer: unknown corpus " << kind << "\n";
  return 2;
}
