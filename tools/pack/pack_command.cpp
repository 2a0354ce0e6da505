#include "tools/pack/pack_command.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>

#include "launcher/module_index.h"
#include "launcher/module_name.h"
#include "launcher/payload_reader.h"
#include "launcher/payload_writer.h"
#include "platform/input_file.h"

namespace qm::pack {
namespace {

constexpr const char* kUsage =
    "usage: quillmark-pack --output OUT [--directory-id HEX | --directory-name NAME] LAUNCHER "
    "MODULE...\n"
    "       quillmark-pack --list EXECUTABLE\n"
    "       quillmark-pack --extract DIR EXECUTABLE";

Result<std::unique_ptr<platform::InputFile>> openInput(const std::string& path) {
  auto file = platform::openInputFile(path);
  if (!file) return Error{"cannot open " + path + ": " + file.error().message};
  return file;
}

Result<std::vector<std::byte>> readWholeFile(const std::string& path) {
  const auto file = openInput(path);
  if (!file) return file.error();
  const auto length = (*file)->length();
  if (!length || *length > std::numeric_limits<std::size_t>::max())
    return Error{"cannot read " + path};
  std::vector<std::byte> bytes(static_cast<std::size_t>(*length));
  if (!(*file)->readAt(0, bytes)) return Error{"cannot read " + path};
  return bytes;
}

Status writeWholeFile(const std::string& path, const std::vector<std::byte>& bytes,
                      std::filesystem::perms permissions) {
  // A new file renamed over the old one: no half-written output ever has the
  // output's name.
  const std::string scratch = path + ".packing." + std::to_string(::getpid());
  {
    std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::remove(scratch.c_str());
      return Error{"cannot write " + scratch};
    }
  }
  std::error_code error;
  std::filesystem::permissions(scratch, permissions, error);
  if (!error) std::filesystem::rename(scratch, path, error);
  if (error) {
    std::remove(scratch.c_str());
    return Error{"cannot replace " + path + ": " + error.message()};
  }
  return success();
}

Result<std::uint32_t> parseHex(const std::string& text) {
  std::uint32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, failure] = std::from_chars(text.data(), end, value, 16);
  // The whole text must be hex digits that fit 32 bits: "1F" gives 31, while "0x1F" stops at the x
  // and fails, as do an empty text and "100000000".
  if (failure != std::errc() || stop != end) return Error{"bad directory ID: " + text};
  return value;
}

// Reads the payload at the executable's tail, and nothing before it.
Result<payload::UnpackedPayload> readExecutable(const std::string& path) {
  const auto file = openInput(path);
  if (!file) return file.error();
  auto payloadBytes = payload::readPayload(**file);
  if (!payloadBytes) return Error{path + ": " + payloadBytes.error().message};
  auto unpacked = payload::UnpackedPayload::decode(std::move(*payloadBytes));
  if (!unpacked) return Error{path + ": " + unpacked.error().message};
  return unpacked;
}

}  // namespace

Result<Command> parseCommandLine(const std::vector<std::string>& arguments) {
  Command command;
  PackRequest packing;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= arguments.size()) return std::nullopt;
      return arguments[++i];
    };
    if (argument == "--output" || argument == "--directory-id" || argument == "--directory-name" ||
        argument == "--list" || argument == "--extract") {
      const auto given = value();
      if (!given) return Error{argument + " needs a value\n" + kUsage};
      if (argument == "--output") packing.output = *given;
      if (argument == "--directory-name") packing.directoryName = *given;
      if (argument == "--list") command.list = ListRequest{*given};
      if (argument == "--extract") command.extract = ExtractRequest{*given, ""};
      if (argument == "--directory-id") {
        const auto id = parseHex(*given);
        if (!id) return id.error();
        packing.directoryId = *id;
      }
    } else if (argument.starts_with("--")) {
      return Error{"unknown option " + argument + "\n" + kUsage};
    } else {
      positional.push_back(argument);
    }
  }

  const int modes = int{command.list.has_value()} + int{command.extract.has_value()} +
                    int{!packing.output.empty()};
  if (modes != 1)
    return Error{std::string("give exactly one of --output, --list, --extract\n") + kUsage};
  if (command.list) {
    if (!positional.empty())
      return Error{std::string("--list takes no further arguments\n") + kUsage};
    return command;
  }
  if (command.extract) {
    if (positional.size() != 1)
      return Error{std::string("--extract needs one executable\n") + kUsage};
    command.extract->executable = positional.front();
    return command;
  }
  if (positional.size() < 2)
    return Error{std::string("a launcher and modules are needed\n") + kUsage};
  if (packing.directoryId && !packing.directoryName.empty()) {
    return Error{std::string("give a directory ID or a directory name, not both\n") + kUsage};
  }
  packing.launcher = positional.front();
  packing.modules.assign(positional.begin() + 1, positional.end());
  command.pack = std::move(packing);
  return command;
}

Status pack(const PackRequest& request) {
  const auto launcher = readWholeFile(request.launcher);
  if (!launcher) return launcher.error();
  if (payload::readUnpackedPayload(*launcher).ok()) {
    return Error{request.launcher + " already carries a payload"};
  }
  if (!request.directoryName.empty() && !payload::isPlainFileName(request.directoryName)) {
    return Error{"the directory name must be one plain file name: " + request.directoryName};
  }

  std::vector<payload::ModuleFile> modules;
  std::set<std::string> names;
  for (const std::string& path : request.modules) {
    const std::string name = std::filesystem::path(path).filename().string();
    if (!payload::isPlainFileName(name)) return Error{"unusable module name: " + name};
    if (!names.insert(name).second) return Error{"two modules named " + name};
    auto content = readWholeFile(path);
    if (!content) return content.error();
    modules.push_back({name, std::move(*content)});
  }

  const auto records = payload::encodeModuleRecords(modules);
  constexpr std::size_t kSignedLimit = std::numeric_limits<std::int32_t>::max();
  if (records.size() > kSignedLimit) return Error{"the modules are too large for one payload"};
  const std::uint32_t directoryId = request.directoryId.value_or(payload::directoryIdFor(records));
  const auto payloadBytes = payload::buildPayload(payload::PayloadFields::holding(
      records, directoryId, request.directoryName, payload::keyFor(directoryId)));
  if (payloadBytes.size() > kSignedLimit) return Error{"the payload is too large"};

  std::vector<std::byte> executable = *launcher;
  // The module index goes before the payload, so that a start can check the
  // unpacked modules without inflating it.
  const auto tail = payload::buildTail(payloadBytes, payload::encodeModuleIndex(modules));
  executable.insert(executable.end(), tail.begin(), tail.end());
  const auto unpacked = payload::readUnpackedPayload(executable);
  if (executable.size() < payload::kMinimumTrailerOffset + sizeof(payload::Trailer) || !unpacked) {
    return Error{request.launcher + " is too small to carry a payload"};
  }
  platform::MemoryInputFile written(executable);
  if (payload::readModuleIndex(written, static_cast<std::uint32_t>(payloadBytes.size())) !=
      payload::ModuleIndex::of(*unpacked)) {
    return Error{"the module index does not read back as the payload's records"};
  }

  std::error_code error;
  const auto permissions = std::filesystem::status(request.launcher, error).permissions();
  return writeWholeFile(request.output, executable,
                        error ? std::filesystem::perms(0755) : permissions);
}

// Prints the directory name first, then one line per module with its size in bytes and its name.
Status list(const ListRequest& request, std::ostream& out) {
  const auto unpacked = readExecutable(request.executable);
  if (!unpacked) return unpacked.error();
  out << "directory " << unpacked->unpackDirectoryName() << "\n";
  unpacked->forEachModule([&](const payload::ModuleRecord& record) {
    out << record.content.size() << " " << record.name << "\n";
  });
  return success();
}

Status extract(const ExtractRequest& request) {
  const auto unpacked = readExecutable(request.executable);
  if (!unpacked) return unpacked.error();
  std::error_code error;
  // A folder that already exists is no error, and files of the same names in it are overwritten.
  std::filesystem::create_directories(request.directory, error);
  if (error) return Error{"cannot create " + request.directory + ": " + error.message()};
  // The callback has no way to stop the walk, so the first error is kept here and the remaining
  // modules are still written.
  Status status = success();
  unpacked->forEachModule([&](const payload::ModuleRecord& record) {
    // The reader accepts plain file names only, so every file lands in the folder.
    const std::string path = request.directory + "/" + std::string(record.name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(record.content.data()),
              static_cast<std::streamsize>(record.content.size()));
    out.close();
    if (!out && status.ok()) status = Error{"cannot write " + path};
  });
  return status;
}

// Needs a command with one mode set, as `parseCommandLine` returns it: the last line reads
// `extract` without testing it.
Status run(const Command& command, std::ostream& out) {
  if (command.pack) return pack(*command.pack);
  if (command.list) return list(*command.list, out);
  return extract(*command.extract);
}

}  // namespace qm::pack
