#include "kernel/core/image_binding.h"

#include <cstring>
#include <set>
#include <span>

#include "image/binder.h"
#include "image/program_image.h"
#include "image/window_definition.h"
#include "kernel/core/support_loader.h"

namespace qm::kernel {
namespace {

// The kernel is handed the image's address alone. The image is the
// executable's own, so its extent is taken from its own chain: the furthest
// byte that a header, its fix-up words, its stored data or the ID groups
// (read by their counts) reach. The walk stops at a repeated header and at
// kMaxImageBytes; the reader then checks everything within the extent.
constexpr uint64_t kMaxImageBytes = 64u << 20;

uint32_t wordAt(const std::byte* image, uint64_t offset) {
  uint32_t word = 0;
  std::memcpy(&word, image + offset, sizeof word);
  return word;
}

Result<uint64_t> imageExtent(const std::byte* image) {
  namespace f = image_format;
  uint64_t extent = sizeof(f::ImageHeader);
  std::set<uint64_t> visited;
  uint64_t idGroups = f::kNone;
  for (uint64_t header = wordAt(image, f::kFirstSectionWord); header != f::kNone;) {
    if (header + sizeof(f::SectionHeader) > kMaxImageBytes || !visited.insert(header).second)
      return Error{"The program image's section chain is broken at image offset " +
                   std::to_string(header) + "."};
    f::SectionHeader section;
    std::memcpy(&section, image + header, sizeof section);
    extent = std::max(extent, header + uint64_t{section.headerSize});
    if (section.dataOffset != f::kNone)
      extent = std::max(extent, uint64_t{section.dataOffset} + section.storedSize);
    if (std::strncmp(section.name, f::kIdFixupName, sizeof section.name) == 0)
      idGroups = section.dataOffset;
    header = section.next;
  }
  if (idGroups != f::kNone) {
    uint64_t at = idGroups;
    for (int group = 0; group < f::kIdGroupCount && at + 4 <= kMaxImageBytes; ++group)
      at += 4 + uint64_t{f::kIdFieldBytes} * wordAt(image, at);
    extent = std::max(extent, at);
  }
  if (extent > kMaxImageBytes) return Error{"The program image is too large."};
  return extent;
}

}  // namespace

Result<std::unique_ptr<Runtime>> prepareRun(uintptr_t imageAddress,
                                            const ModuleFolder& libraryFolder) {
  auto* image = reinterpret_cast<std::byte*>(imageAddress);
  auto extent = imageExtent(image);
  if (!extent) return extent.error();
  std::span<std::byte> block(image, *extent);
  auto parsed = ProgramImage::parse(block, kNativeFieldWidth);
  if (!parsed) return parsed.error();
  auto definition = parsed->windowDefinition();
  if (!definition) return definition.error();

  Program program;
  program.window = windowDescriptionOf(*definition);
  program.codeData = image + parsed->codeDataOffset();
  program.codeSize = parsed->codeSection().data ? parsed->codeSection().data->size() : 0;
  program.entryCodeOffset = parsed->contents().entryCodeOffset;
  for (const SupportLibrary& library : parsed->contents().libraries)
    program.libraries.push_back(
        {library.fileName, library.identifier, library.major, library.minor});
  for (std::size_t number = 0; number < parsed->contents().dllCommands.size(); ++number)
    program.dllCommands.push_back(
        {parsed->dllLibraryName(number), parsed->dllFunctionName(number)});
  program.emptyText = reinterpret_cast<const char*>(image + parsed->constDataOffset());

  auto runtime = std::make_unique<Runtime>(std::move(program));
  std::byte* varMemory = runtime->provideVarMemory(parsed->varSection().memorySize);
  BindAddresses addresses{reinterpret_cast<uintptr_t>(runtime->slotTable().data()),
                          reinterpret_cast<uintptr_t>(varMemory)};
  if (Status bound = bindImage(block, *parsed, addresses); !bound) return bound.error();

  auto modules =
      loadSupportLibraries(libraryFolder, runtime->program().libraries, Runtime::services());
  if (!modules) return modules.error();
  runtime->setSupportModules(std::move(*modules));
  return runtime;
}

}  // namespace qm::kernel
