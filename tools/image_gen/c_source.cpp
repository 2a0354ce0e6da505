#include "tools/image_gen/c_source.h"

#include <cstdio>
#include <set>

#include "base/hex.h"

namespace qm::image_gen {

namespace {

// Writes the half-open range from `from` to `to`, 16 values to a line.
void appendBytes(std::string& out, const std::vector<uint8_t>& image, uint32_t from, uint32_t to) {
  out += "{";
  for (uint32_t i = from; i < to; ++i) {
    if ((i - from) % 16 == 0) out += "\n    ";
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%u,", image[i]);
    out += buffer;
  }
  out += "\n  }";
}

}  // namespace

Result<std::string> imageCSource(const std::vector<uint8_t>& image,
                                 const std::vector<RoutinePlace>& routines, uint32_t codeDataOffset,
                                 FieldWidth cellWidth) {
  const uint64_t width = bytesOf(cellWidth);
  uint64_t free = 0;
  for (const RoutinePlace& routine : routines) {
    if (routine.imageOffset < free)
      return Error{"routine cell " + routine.symbol + " at " + hex(routine.imageOffset) +
                   " is out of order or overlaps the one before"};
    if (routine.imageOffset + width > image.size())
      return Error{"routine cell " + routine.symbol + " at " + hex(routine.imageOffset) +
                   " runs past the image (" + hex(static_cast<uint32_t>(image.size())) + ")"};
    free = routine.imageOffset + width;
  }

  std::string out =
      "/* The program image, written by quillmark-image-gen at build time. */\n"
      "#include <stdint.h>\n\n"
      "#include \"runtime/runtime_abi.h\"\n\n"
      "_Static_assert(sizeof(qm_routine) == " +
      std::to_string(width) + ", \"the image was written for " + std::to_string(width) +
      "-byte cells\");\n\n";
  std::set<std::string> declared;
  for (const RoutinePlace& routine : routines) {
    if (declared.insert(routine.symbol).second) {
      out += "extern void " + routine.symbol + "(uint32_t count, const qm_cell* args);\n";
    }
  }

  std::string fields;
  std::string values;
  uint32_t at = 0;
  int run = 0;
  auto byteRun = [&](uint32_t to) {
    if (to == at) return;
    const std::string name = "bytes" + std::to_string(run++);
    fields += "  unsigned char " + name + "[" + hex(to - at) + "];\n";
    values += "  ";
    appendBytes(values, image, at, to);
    values += ",\n";
    at = to;
  };
  for (std::size_t i = 0; i < routines.size(); ++i) {
    byteRun(routines[i].imageOffset);
    fields += "  qm_routine routine" + std::to_string(i) + ";\n";
    values += "  " + routines[i].symbol + ",\n";
    at += static_cast<uint32_t>(width);
  }
  byteRun(static_cast<uint32_t>(image.size()));

  out += "\nstruct __attribute__((packed)) qm_image_layout {\n" + fields + "};\n\n";
  out +=
      "__attribute__((section(\"qm_image\"), used, aligned(16)))\n"
      "struct qm_image_layout qm_image_block = {\n" +
      values + "};\n\n";
  out += "unsigned char* const qm_app_code = (unsigned char*)&qm_image_block + " +
         hex(codeDataOffset) + ";\n";
  return out;
}

}  // namespace qm::image_gen
