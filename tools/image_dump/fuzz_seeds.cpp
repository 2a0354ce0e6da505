// Writes the seed corpus of the image dump fuzz target from our own writers:
// executables (ELF32 and ELF64) carrying an image section, and raw images.
//   image_dump_seed_writer FOLDER
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/definition/synthetic_image.h"
#include "image/program_image.h"
#include "image/testing/test_image.h"
#include "tools/image_dump/elf_test_file.h"

namespace qm {
namespace {

// Serialises three image contents with writeImage and stores each block twice: as it is, and
// wrapped in an ELF file of the matching class. The folder is created before the first seed is
// opened. The first image that cannot be serialised or stored ends the run with status 1, and
// seeds written before it stay in the folder.
bool writeSeed(const std::filesystem::path& folder, const std::string& name,
               const std::vector<std::byte>& bytes) {
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool writeSeeds(const std::filesystem::path& folder) {
  struct Image {
    std::string name;
    ImageContents contents;
    uint8_t elfClass;
  };
  // elfClass follows the ELF identification byte: 1 is a 32-bit file, 2 a 64-bit one. It has to
  // agree with the field width of the contents beside it, as a reader takes the width from the
  // file.
  const Image images[] = {
      {"sample-32", testing::sampleContents(FieldWidth::k32Bit), 1},
      {"sample-64", testing::sampleContents(FieldWidth::k64Bit), 2},
      {"synthetic-32", testing::syntheticImage(), 1},
  };
  for (const Image& image : images) {
    auto block = writeImage(image.contents);
    if (!block) {
      std::cerr << image.name << ": " << block.error().message << "\n";
      return false;
    }
    const auto elf = testing::writeElfFile(*block, {.elfClass = image.elfClass});
    if (!writeSeed(folder, "raw-" + image.name, *block) ||
        !writeSeed(folder, "elf-" + image.name, elf.bytes)) {
      return false;
    }
  }
  return true;
}

}  // namespace
}  // namespace qm

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: image_dump_seed_writer FOLDER\n";
    // Status 2 marks a wrong command line, 1 a seed that could not be made.
    return 2;
  }
  std::filesystem::create_directories(argv[1]);
  return qm::writeSeeds(argv[1]) ? 0 : 1;
}
