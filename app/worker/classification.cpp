#include "app/worker/classification.h"

#include <algorithm>
#include <cstring>
#include <string_view>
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

// Where a name's version text stands: the bytes from `begin` of `length`.
// A version text holds a digit, so a length of 0 stands for no version.
struct VersionSpan {
  uint32_t begin = 0;
  uint32_t length = 0;
};

std::optional<VersionSpan> versionSpanAt(std::string_view name, int32_t tilde,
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
  if (!namesAVersion(text)) return std::nullopt;
  // The version text is a view into the name.
  return VersionSpan{static_cast<uint32_t>(text.data() - name.data()),
                     static_cast<uint32_t>(text.size())};
}

// The name with its version text taken out, as the two pieces around it.
struct GroupKeyPieces {
  std::string_view head;
  std::string_view tail;

  GroupKeyPieces(std::string_view name, VersionSpan span)
      : head(name.substr(0, span.begin)), tail(name.substr(span.begin + span.length)) {}

  bool operator==(const GroupKeyPieces& other) const {
    if (head.size() + tail.size() != other.head.size() + other.tail.size()) return false;
    std::string_view mine = head, myRest = tail, theirs = other.head, theirRest = other.tail;
    for (;;) {
      // Equal lengths: both keys run out together.
      if (mine.empty()) {
        if (myRest.empty()) return true;
        mine = std::exchange(myRest, std::string_view());
      }
      if (theirs.empty()) theirs = std::exchange(theirRest, std::string_view());
      const std::size_t common = std::min(mine.size(), theirs.size());
      if (mine.substr(0, common) != theirs.substr(0, common)) return false;
      mine.remove_prefix(common);
      theirs.remove_prefix(common);
    }
  }

  // FNV-1a over both pieces: the hash of the key as one text.
  uint64_t hash() const {
    uint64_t value = 14695981039346656037ULL;
    for (std::string_view piece : {head, tail}) {
      for (char byte : piece) {
        value = (value ^ static_cast<unsigned char>(byte)) * 1099511628211ULL;
      }
    }
    return value;
  }

  std::string text() const {
    std::string key;
    key.reserve(head.size() + tail.size());
    key.append(head).append(tail);
    return key;
  }
  Text value() const { return joinTexts({head, tail}); }
};

std::optional<VersionedName> versionedNameAt(std::string_view name, int32_t tilde,
                                             const BetweenMarkers& markers) {
  const auto span = versionSpanAt(name, tilde, markers);
  if (!span) return std::nullopt;
  return VersionedName{GroupKeyPieces(name, *span).text(),
                       *parseFileVersion(name.substr(span->begin, span->length))};
}

void appendReadOut(Cell list, Cell label, int64_t kilobytes) {
  setSizeTotal(kilobytes);
  const Text line = sizeReadOutLine(constText(label), kilobytes);
  addListItem(list, line.data());
}

// A file of a folder run: its name's length (the name itself is the run's
// element) and where its version text stands.
struct RunFile {
  uint32_t nameLength = 0;
  VersionSpan span;
};

// The files of one folder, in source-list order: the scan lists a folder's
// files one after the other. A flat folder can hold most of a run's files,
// so each file keeps only its name and where its version text stands; keys
// and versions are rebuilt from the names group by group.
struct FolderRun {
  Text folder;
  std::string_view folderText;  // the folder's bytes
  TextArray names;
  std::vector<RunFile> files;

  void open(Text folderOfRun) {
    folder = std::move(folderOfRun);
    folderText = folder.view();
  }
  // Whether `other` is this run's folder, byte for byte.
  bool isFolder(const Text& other) const {
    const char* text = other.isNull() ? "" : other.data();
    return std::strncmp(text, folderText.data() != nullptr ? folderText.data() : "",
                        folderText.size() + 1) == 0;
  }
  // The name of file `index` (from 0).
  std::string_view nameAt(uint32_t index) const {
    const char* name = names.elementData(static_cast<int32_t>(index + 1), kRunFilePlace);
    return name != nullptr ? std::string_view(name, files[index].nameLength) : std::string_view();
  }
};

struct Sums {
  int64_t keptKb = 0;
  int64_t deletedKb = 0;
};

// Neighbours in the run whose keys are equal, files [first, end), all with
// a version; found by their key's hash. The versions of a file nearly
// always stand side by side, so most groups are one such stretch.
struct KeyStretch {
  uint64_t keyHash = 0;
  uint32_t first = 0;
  uint32_t end = 0;
  bool operator<(const KeyStretch& other) const {
    return keyHash != other.keyHash ? keyHash < other.keyHash : first < other.first;
  }
};

// What deciding a run's groups works in, kept from one run to the next.
struct GroupScratch {
  std::vector<KeyStretch> stretches;
  std::vector<uint32_t> members;
  GroupVersions versions;
  std::vector<bool> kept;
};

// Which files of the run are kept. What it builds to find the groups of a
// big run is freed before the lists grow by the run's files.
const std::vector<bool>& keptFilesOfRun(const FolderRun& run, GroupScratch& scratch) {
  // Files of the runs nearly every folder holds.
  constexpr std::size_t kScratchKept = 4096;
  const auto keyAt = [&run](uint32_t index) {
    return GroupKeyPieces(run.nameAt(index), run.files[index].span);
  };
  std::vector<bool>& kept = scratch.kept;
  kept.assign(run.files.size(), true);
  std::vector<KeyStretch>& stretches = scratch.stretches;
  stretches.clear();
  for (uint32_t i = 0; i < run.files.size(); ++i) {
    if (run.files[i].span.length == 0) continue;
    if (!stretches.empty() && stretches.back().end == i &&
        keyAt(i) == keyAt(stretches.back().first)) {
      stretches.back().end = i + 1;
    } else {
      stretches.push_back({0, i, i + 1});
    }
  }
  for (KeyStretch& stretch : stretches) stretch.keyHash = keyAt(stretch.first).hash();
  // The stretches of one group end up side by side, in source-list order;
  // those of other groups whose keys share the hash are split off below.
  std::sort(stretches.begin(), stretches.end());
  std::vector<uint32_t>& members = scratch.members;
  GroupVersions& versions = scratch.versions;
  const auto decide = [&] {
    if (members.size() < 2) return;
    for (uint32_t i : members) {
      const VersionSpan span = run.files[i].span;
      versions.add(run.nameAt(i).substr(span.begin, span.length));
    }
    const std::vector<bool>& keeps = versions.decide();
    for (std::size_t j = 0; j < members.size(); ++j) kept[members[j]] = keeps[j];
  };
  for (std::size_t first = 0, hashEnd = 0; first < stretches.size(); first = hashEnd) {
    hashEnd = first + 1;
    while (hashEnd < stretches.size() && stretches[hashEnd].keyHash == stretches[first].keyHash) {
      ++hashEnd;
    }
    for (std::size_t remaining = hashEnd; remaining > first;) {
      const GroupKeyPieces key = keyAt(stretches[first].first);
      members.clear();
      std::size_t others = first;
      for (std::size_t i = first; i < remaining; ++i) {
        if (i == first || keyAt(stretches[i].first) == key) {
          for (uint32_t file = stretches[i].first; file < stretches[i].end; ++file) {
            members.push_back(file);
          }
        } else {
          stretches[others++] = stretches[i];
        }
      }
      remaining = others;
      decide();
    }
  }
  if (stretches.capacity() > kScratchKept) stretches = {};
  if (members.capacity() > kScratchKept) members = {};
  return kept;
}

// Decides every file of the run and appends it to the keep or the delete list.
// REQUIRES: the array's elements end with their NUL, as text values do.
void closeFolderRun(FolderRun& run, Sums& sums, GroupScratch& scratch) {
  const std::vector<bool>& kept = keptFilesOfRun(run, scratch);
  const char* folderData = run.folder.data();
  FolderSizes sizes(run.folderText);
  for (uint32_t i = 0; i < run.files.size(); ++i) {
    const std::string_view name = run.nameAt(i);
    if (kept[i]) {
      addListItem(Cell::IdListKeep, name.data(), folderData);
      sums.keptKb += sizes.kilobytesOf(name);
    } else {
      addListItem(Cell::IdListDelete, name.data(), folderData);
      sums.deletedKb += sizes.kilobytesOf(name);
    }
  }
  run.names.clear();
  run.files.clear();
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
  GroupScratch scratch;
  for (int32_t index = 0; index < files; ++index) {
    Text name = listItemText(Cell::IdListSource, index);
    Text folder = listItemData(Cell::IdListSource, index);
    if (index == 0) {
      run.open(std::move(folder));
    } else if (!run.isFolder(folder)) {
      closeFolderRun(run, sums, scratch);
      run.open(std::move(folder));
    }
    const std::string_view nameText = name.view();
    const std::optional<VersionSpan> span = versionSpanAt(nameText, tildeOf(name.data()), markers);
    setGroupKey(span ? GroupKeyPieces(nameText, *span).value() : Text::copyOf({}));
    run.files.push_back({static_cast<uint32_t>(nameText.size()), span.value_or(VersionSpan{})});
    run.names.append(std::move(name));
    setGroupCounter(groupCounter() + 1);
  }
  if (files > 0) closeFolderRun(run, sums, scratch);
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
