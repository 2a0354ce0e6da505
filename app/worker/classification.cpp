#include "app/worker/classification.h"

#include <optional>
#include <utility>
#include <vector>

#include "app/bound_cells.h"
#include "app/text/file_size.h"
#include "app/text/text_array.h"
#include "app/text/text_between.h"
#include "app/units.h"
#include "app/worker/file_version.h"
#include "app/worker/globals.h"

namespace qm::app {

namespace {

// The worker's routine number and the places of its array reads, for the
// run-time error report.
constexpr uint32_t kWorkerRoutine = 0x04010108;
constexpr CodePlace kLoneFilePlace{kWorkerRoutine, 0x5DB};
constexpr CodePlace kGroupFilePlace{kWorkerRoutine, 0x674};

// The group in progress: its files' names and versions in source-list order.
struct Group {
  Text key;
  Text folder;
  TextArray items;
  std::vector<std::optional<FileVersion>> versions;
};

// REQUIRES: both texts end with their NUL, as text values do.
void keepFile(std::string_view folder, std::string_view name) {
  addListItem(Cell::IdListKeep, name.data(), folder.data());
  addToSizeTotal(fileSizeKbIn(folder, name));
}

void closeGroup(Group& group) {
  if (groupCounter() <= 2) {
    keepFile(group.folder.view(), group.items.element(1, kLoneFilePlace));
  } else {
    // Kept names go to the keep list in source-list order: the delete walk
    // relies on it.
    const std::vector<bool> kept = keptFilesOfGroup(group.versions);
    for (std::size_t i = 0; i < kept.size(); ++i) {
      if (!kept[i]) continue;
      const auto index = static_cast<int32_t>(i + 1);
      keepFile(group.folder.view(), group.items.element(index, kGroupFilePlace));
    }
  }
  group.items.clear();
  group.versions.clear();
  setGroupCounter(1);
}

void appendReadOut(Cell list, Cell label) {
  const Text line = sizeReadOutLine(constText(label), sizeTotal());
  addListItem(list, line.data());
}

}  // namespace

namespace {

// The position of the name's "~" (from 1), -1 for none: the group key and
// the version both start from it.
int32_t tildeOf(const char* name) { return findSubText(name, constText(Cell::ConstTilde)); }

// The left part of the name before the byte in front of the "~", cut as the
// left-text command cuts it, without a call for each name.
Text groupKeyAt(std::string_view name, int32_t tilde) {
  return Text::copyOf(name.substr(0, tilde > 2 ? static_cast<std::size_t>(tilde - 2) : 0));
}

// The markers around a version text, resolved once for a whole run.
BetweenMarkers versionMarkers() {
  return BetweenMarkers(constText(Cell::ConstOpenParen), constText(Cell::ConstCloseParen));
}

std::optional<FileVersion> versionAt(std::string_view name, int32_t tilde,
                                     const BetweenMarkers& markers) {
  if (tilde < 1) return std::nullopt;
  const std::string_view openParen = markers.left.view();
  if (openParen.empty() ||
      name.substr(static_cast<std::size_t>(tilde), openParen.size()) != openParen) {
    return std::nullopt;
  }
  // The "~" is a character of one byte, so a character starts right after it:
  // the left marker found from there is the one just checked, and the
  // version text starts behind it.
  const auto from = tilde + 1 + static_cast<int32_t>(openParen.size());
  return parseFileVersion(textUpToRightMarker(name, markers, from, false));
}

}  // namespace

Text groupKeyOf(const char* name) {
  return groupKeyAt(name != nullptr ? std::string_view(name) : std::string_view(), tildeOf(name));
}

std::optional<FileVersion> versionOf(const char* name) {
  return versionAt(name != nullptr ? std::string_view(name) : std::string_view(), tildeOf(name),
                   versionMarkers());
}

void classify() {
  appendReadOut(Cell::IdListSource, Cell::ConstTotalLabel);
  setSizeTotal(0);
  const int32_t files = listCount(Cell::IdListSource) - 1;

  Group group;
  const BetweenMarkers markers = versionMarkers();
  for (int32_t index = 0; index < files; ++index) {
    Text name = listItemText(Cell::IdListSource, index);
    Text folder = listItemData(Cell::IdListSource, index);
    const int32_t tilde = tildeOf(name.data());
    setGroupKey(groupKeyAt(name.view(), tilde));
    if (index == 0) {
      group.key = Text::copyOf(groupKey());
      group.folder = std::move(folder);
    } else if (!textEquals(groupKey(), group.key.view()) ||
               !textEquals(folder.view(), group.folder.view())) {
      closeGroup(group);
      group.key = Text::copyOf(groupKey());
      group.folder = std::move(folder);
    }
    // An empty key names no file, so nothing in such a name is a version.
    group.versions.push_back(groupKey().empty() ? std::nullopt
                                                : versionAt(name.view(), tilde, markers));
    group.items.append(std::move(name));
    setGroupCounter(groupCounter() + 1);
  }
  if (files > 0) closeGroup(group);
  appendReadOut(Cell::IdListKeep, Cell::ConstKeepLabel);

  // The keep list holds this run's kept files in source-list order, then its
  // read-out, which names no file: one walk against it finds every file that
  // is not kept. Files are matched by folder and name.
  // The keep list's item at `kept` is read again only when `kept` moves on.
  setSizeTotal(0);
  int32_t kept = 0;
  Text keptName = listItemText(Cell::IdListKeep, kept);
  Text keptFolder = listItemData(Cell::IdListKeep, kept);
  for (int32_t index = 0; index < files; ++index) {
    const Text name = listItemText(Cell::IdListSource, index);
    const Text folder = listItemData(Cell::IdListSource, index);
    if (textEquals(name.view(), keptName.view()) && textEquals(folder.view(), keptFolder.view())) {
      ++kept;
      keptName = listItemText(Cell::IdListKeep, kept);
      keptFolder = listItemData(Cell::IdListKeep, kept);
      continue;
    }
    addListItem(Cell::IdListDelete, name.data(), folder.data());
    addToSizeTotal(fileSizeKbIn(folder.view(), name.view()));
  }
  appendReadOut(Cell::IdListDelete, Cell::ConstDeleteLabel);
  endOfRunSteps();
}

void endOfRunSteps() {
  setDeleteButtonDisabled(listCount(Cell::IdListDelete) <= 1);
  for (Cell list : {Cell::IdListSource, Cell::IdListDelete, Cell::IdListKeep}) {
    setCurrentItem(list, listCount(list) - 1);
  }
}

}  // namespace qm::app
