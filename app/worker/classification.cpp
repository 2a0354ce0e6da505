#include "app/worker/classification.h"

#include "app/bound_cells.h"
#include "app/text/file_size.h"
#include "app/text/text_array.h"
#include "app/text/text_between.h"
#include "app/units.h"
#include "app/worker/globals.h"

namespace qm::app {

namespace {

// The worker's routine number and the places of its array reads, for the
// run-time error report.
constexpr uint32_t kWorkerRoutine = 0x04010108;
constexpr CodePlace kLoneFilePlace{kWorkerRoutine, 0x5DB};
constexpr CodePlace kBestFilePlace{kWorkerRoutine, 0x641};
constexpr CodePlace kGroupFilePlace{kWorkerRoutine, 0x674};

// The group in progress.
struct Group {
  Text key;
  Text folder;
  TextArray items;
  TextArray bestItems;
  int32_t bestVersion = 0;
};

void keepFile(std::string_view folder, std::string_view name) {
  const Text nameText = Text::copyOf(name);
  const Text folderText = Text::copyOf(folder);
  addListItem(Cell::IdListKeep, nameText.data(), folderText.data());
  const Text path = joinTexts({folder, name});
  addToSizeTotal(fileSizeKb(path.data()));
}

void closeGroup(Group& group) {
  if (groupCounter() <= 2) {
    keepFile(group.folder.view(), group.items.element(1, kLoneFilePlace));
  } else if (group.bestItems.size() > 0) {
    const auto last = static_cast<int32_t>(group.bestItems.size());
    keepFile(group.folder.view(), group.bestItems.element(last, kBestFilePlace));
  } else {
    // No file carries a version number above 0: nothing tells which one is
    // newest, so none of them is deleted.
    const auto count = static_cast<int32_t>(group.items.size());
    for (int32_t index = 1; index <= count; ++index) {
      keepFile(group.folder.view(), group.items.element(index, kGroupFilePlace));
    }
  }
  group.items.clear();
  group.bestItems.clear();
  group.bestVersion = 0;
  setGroupCounter(1);
}

void appendReadOut(Cell list, Cell label) {
  const Text line = sizeReadOutLine(constText(label), sizeTotal());
  addListItem(list, line.data());
}

}  // namespace

Text groupKeyOf(const char* name) {
  const int32_t tilde = findSubText(name, constText(Cell::ConstTilde));
  return leftText(name, tilde - 2);
}

int32_t versionNumberOf(const char* name) {
  const Text between = textBetween(name, constText(Cell::ConstOpenParen),
                                   constText(Cell::ConstCloseParen), 0, false);
  return textToInteger(between.data());
}

void classify() {
  appendReadOut(Cell::IdListSource, Cell::ConstTotalLabel);
  setSizeTotal(0);
  const int32_t files = listCount(Cell::IdListSource) - 1;

  Group group;
  for (int32_t index = 0; index < files; ++index) {
    const Text name = listItemText(Cell::IdListSource, index);
    const Text folder = listItemData(Cell::IdListSource, index);
    setGroupKey(groupKeyOf(name.data()));
    if (index == 0) {
      group.key = Text::copyOf(groupKey());
      group.folder = Text::copyOf(folder.view());
    } else if (!textEquals(groupKey(), group.key.view()) ||
               !textEquals(folder.view(), group.folder.view())) {
      closeGroup(group);
      group.key = Text::copyOf(groupKey());
      group.folder = Text::copyOf(folder.view());
    }
    group.items.append(name.view());
    const int32_t version = versionNumberOf(name.data());
    if (version > group.bestVersion) {
      group.bestVersion = version;
      group.bestItems.append(name.view());
    }
    setGroupCounter(groupCounter() + 1);
  }
  if (files > 0) closeGroup(group);
  appendReadOut(Cell::IdListKeep, Cell::ConstKeepLabel);

  // The keep list holds this run's kept files in source-list order, then its
  // read-out, which names no file: one walk against it finds every file that
  // is not kept. Files are matched by folder and name.
  setSizeTotal(0);
  int32_t kept = 0;
  for (int32_t index = 0; index < files; ++index) {
    const Text name = listItemText(Cell::IdListSource, index);
    const Text folder = listItemData(Cell::IdListSource, index);
    const Text keptName = listItemText(Cell::IdListKeep, kept);
    const Text keptFolder = listItemData(Cell::IdListKeep, kept);
    if (textEquals(name.view(), keptName.view()) && textEquals(folder.view(), keptFolder.view())) {
      ++kept;
      continue;
    }
    addListItem(Cell::IdListDelete, name.data(), folder.data());
    const Text path = joinTexts({folder.view(), name.view()});
    addToSizeTotal(fileSizeKb(path.data()));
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
