#include "app/text/file_size.h"

#include "app/bound_cells.h"

namespace qm::app {

int64_t fileSizeKb(const char* path) {
  // The size command answers -1 exactly where the exists command answers no
  // file, so its one answer tells both.
  const auto bytes = static_cast<int64_t>(kernelCommand(QM_CMD_FILE_SIZE, {textArg(path)}));
  if (bytes < 0) return -1;
  return bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
}

void FolderSizes::setFolder(std::string_view folder) {
  path_.assign(folder);
  folderLength_ = folder.size();
}

int64_t FolderSizes::kilobytesOf(std::string_view name) {
  path_.resize(folderLength_);
  path_.append(name);
  return fileSizeKb(path_.c_str());
}

int64_t wholeMebibytes(int64_t kilobytes) {
  return truncateToInteger(static_cast<double>(kilobytes) / constReal(Cell::ConstReal1024));
}

Text sizeReadOutLine(const char* label, int64_t kilobytes) {
  const Text figure = integerText(wholeMebibytes(kilobytes));
  return joinTexts({label != nullptr ? std::string_view(label) : std::string_view(), figure.view(),
                    constText(Cell::ConstMebibyteSuffix)});
}

}  // namespace qm::app
