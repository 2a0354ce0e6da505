// quillmark-pack: appends the runtime modules' payload to a launcher
// executable, and lists or extracts the modules of an executable's payload.
//
//   quillmark-pack --output OUT [--directory-id HEX | --directory-name NAME]
//                  LAUNCHER MODULE...
//   quillmark-pack --list EXECUTABLE
//   quillmark-pack --extract DIR EXECUTABLE
//
// Each module is stored under its file name, and the module index that
// lists every module's size and checksum goes right before the payload
// (launcher/module_index_format.h). Unless told otherwise, the
// directory ID is a hash of the module records and the directory name is
// empty, so that every build unpacks into a folder of its own. The output is
// written to a new file that then replaces OUT, so OUT may be LAUNCHER itself.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/result.h"

namespace qm::pack {

struct PackRequest {
  std::string output;
  std::string launcher;
  std::vector<std::string> modules;
  std::optional<std::uint32_t> directoryId;
  std::string directoryName;
};

struct ListRequest {
  std::string executable;
};

struct ExtractRequest {
  std::string directory;
  std::string executable;
};

struct Command {
  std::optional<PackRequest> pack;
  std::optional<ListRequest> list;
  std::optional<ExtractRequest> extract;
};

// Reads the command line (without the program name).
Result<Command> parseCommandLine(const std::vector<std::string>& arguments);

Status pack(const PackRequest& request);
// Writes one line "directory <name>" and then one line "<size> <name>" per module.
Status list(const ListRequest& request, std::ostream& out);
Status extract(const ExtractRequest& request);

Status run(const Command& command, std::ostream& out);

}  // namespace qm::pack
