// File sizes in kilobytes and the size read-out line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/text/text.h"

namespace qm::app {

// Size of the file at `path` in kilobytes of 1024 bytes, rounded up; -1 when
// no file is there. 64-bit, so files of 2 GiB and more count right.
int64_t fileSizeKb(const char* path);
// fileSizeKb of the files of one folder, one after another: the path of
// each is the folder's text followed by the file's name.
class FolderSizes {
 public:
  explicit FolderSizes(std::string_view folder) { setFolder(folder); }
  void setFolder(std::string_view folder);
  std::string_view folder() const { return std::string_view(path_).substr(0, folderLength_); }
  // fileSizeKb of folder + `name`.
  int64_t kilobytesOf(std::string_view name);

 private:
  std::string path_;  // the folder, then the last name asked for
  std::size_t folderLength_ = 0;
};

// Kilobytes to the figure of a read-out: whole mebibytes, fraction dropped.
int64_t wholeMebibytes(int64_t kilobytes);

// label + whole mebibytes + "M", e.g. "文件总大小:4M".
Text sizeReadOutLine(const char* label, int64_t kilobytes);

}  // namespace qm::app
