#include "app/worker/classification.h"

#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/bound_cells.h"
#include "app/text/file_size.h"
#include "app/text/text_array.h"
#include "app/text/text_between.h"
#include "app/units.h"
#include "app/worker/globals.h"

namespace qm::app {

namespace {

// The worker's routine number and the place of its array read, for the
// run-time error report.
constexpr uint32_t kWorkerRoutine = 0x04010108;
constexpr CodePlace kRunFilePlace{kWorkerRoutine, 0x674};

// The position of the name's "~" (from 1), -1 for none: the version marker
// starts from it.
int32_t tildeOf(const char* name) { return findSubText(name, constText(Cell::ConstTilde)); }

// The markers around a version text, resolved once for a whole run.
BetweenMarkers versionMarkers() {
  return BetweenMarkers(constText(Cell::ConstOpenParen), constText(Cell::ConstCloseParen));
}

std::optional<VersionedName> versionedNameAt(std::string_view name, int32_t tilde,
                                             const BetweenMarkers& markers) {
  // Nothing before the byte in front of the "~": the name names no file.
  if (tilde <= 2) return std::nullopt;
  const std::string_view openParen = markers.left.view();
  if (openParen.empty() ||
      name.substr(static_cast<std::size_t>(tilde), openParen.size()) != openParen) {
    return std::nullopt;
  }
  // The "~" is a character of one byte, so a character starts right after it:
  // the left marker found from there is the one just checked, and the
  // version text starts behind it.
  const auto from = tilde + 1 + static_cast<int32_t>(openParen.size());
  const std::string_view text = textUpToRightMarker(name, markers, from, false);
  auto version = parseFileVersion(text);
  if (!version) return std::nullopt;
  // The version text is a view into the name.
  const auto begin = static_cast<std::size_t>(text.data() - name.data());
  std::string key;
  key.reserve(name.size() - text.size());
  key.append(name.substr(0, begin)).append(name.substr(begin + text.size()));
  return VersionedName{std::move(key), std::move(*version)};
}

void appendReadOut(Cell list, Cell label, int64_t kilobytes) {
  setSizeTotal(kilobytes);
  const Text line = sizeReadOutLine(constText(label), kilobytes);
  addListItem(list, line.data());
}

// The files of one folder, in source-list order: the scan lists a folder's
// files one after the other.
struct FolderRun {
  Text folder;
  TextArray names;
  std::vector<std::optional<VersionedName>> versioned;
};

struct Sums {
  int64_t keptKb = 0;
  int64_t deletedKb = 0;
};

// Decides every file of the run and appends it to the keep or the delete list.
// REQUIRES: the array's elements end with their NUL, as text values do.
void closeFolderRun(FolderRun& run, Sums& sums) {
  std::vector<bool> kept(run.names.size(), true);
  std::unordered_map<std::string_view, std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < run.versioned.size(); ++i) {
    if (run.versioned[i]) groups[run.versioned[i]->groupKey].push_back(i);
  }
  std::vector<std::optional<FileVersion>> versions;
  for (const auto& [key, members] : groups) {
    if (members.size() < 2) continue;
    versions.clear();
    for (std::size_t i : members) versions.emplace_back(std::move(run.versioned[i]->version));
    const std::vector<bool> keeps = keptFilesOfGroup(versions);
    for (std::size_t j = 0; j < members.size(); ++j) kept[members[j]] = keeps[j];
  }
  const std::string_view folder = run.folder.view();
  for (std::size_t i = 0; i < run.names.size(); ++i) {
    const std::string_view name = run.names.element(static_cast<int32_t>(i + 1), kRunFilePlace);
    if (kept[i]) {
      addListItem(Cell::IdListKeep, name.data(), folder.data());
      sums.keptKb += fileSizeKbIn(folder, name);
    } else {
      addListItem(Cell::IdListDelete, name.data(), folder.data());
      sums.deletedKb += fileSizeKbIn(folder, name);
    }
  }
  run.names.clear();
  run.versioned.clear();
  setGroupCounter(1);
}

}  // namespace

std::optional<VersionedName> versionedNameOf(const char* name) {
  return versionedNameAt(name != nullptr ? std::string_view(name) : std::string_view(),
                         tildeOf(name), versionMarkers());
}

void classify() {
  appendReadOut(Cell::IdListSource, Cell::ConstTotalLabel, sizeTotal());
  const int32_t files = listCount(Cell::IdListSource) - 1;

  const BetweenMarkers markers = versionMarkers();
  FolderRun run;
  Sums sums;
  for (int32_t index = 0; index < files; ++index) {
    Text name = listItemText(Cell::IdListSource, index);
    Text folder = listItemData(Cell::IdListSource, index);
    if (index == 0) {
      run.folder = std::move(folder);
    } else if (!textEquals(folder.view(), run.folder.view())) {
      closeFolderRun(run, sums);
      run.folder = std::move(folder);
    }
    auto versioned = versionedNameAt(name.view(), tildeOf(name.data()), markers);
    setGroupKey(Text::copyOf(versioned ? std::string_view(versioned->groupKey) : std::string_view()));
    run.versioned.push_back(std::move(versioned));
    run.names.append(std::move(name));
    setGroupCounter(groupCounter() + 1);
  }
  if (files > 0) closeFolderRun(run, sums);
  appendReadOut(Cell::IdListKeep, Cell::ConstKeepLabel, sums.keptKb);
  appendReadOut(Cell::IdListDelete, Cell::ConstDeleteLabel, sums.deletedKb);
  endOfRunSteps();
}

void endOfRunSteps() {
  setDeleteButtonDisabled(listCount(Cell::IdListDelete) <= 1);
  for (Cell list : {Cell::IdListSource, Cell::IdListDelete, Cell::IdListKeep}) {
    setCurrentItem(list, listCount(list) - 1);
  }
}

}  // namespace qm::app
