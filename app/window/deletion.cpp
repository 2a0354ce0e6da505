#include "app/window/deletion.h"

#include <string>

#include "app/bound_cells.h"
#include "app/units.h"
#include "app/routines.h"
#include "app/worker/drop.h"
#include "app/worker/run_state.h"

namespace qm::app {

namespace {

// Names of files that could not be deleted, shown in the completion message.
constexpr int kNamedFailures = 3;

std::string_view separator() { return constText(Cell::ConstSeparator); }

// "处理完毕！", or with files left over: how many, and the first few of them.
Text completionMessage(int failures, const std::string& failedNames) {
  if (failures == 0) return Text::copyOf(constText(Cell::ConstDone));
  const Text count = integerText(failures);
  return joinTexts({constText(Cell::ConstDone), constText(Cell::ConstLeftPrefix), count.view(),
                    constText(Cell::ConstLeftSuffix), failedNames,
                    failures > kNamedFailures ? constText(Cell::ConstMoreNames) : ""});
}

}  // namespace

std::string pathBelowRoot(std::string_view root, std::string_view folder, std::string_view name) {
  if (root.empty() || name.empty()) return {};
  std::string prefix(root);
  if (!prefix.ends_with(separator())) prefix += separator();
  if (!folder.starts_with(prefix) || !folder.ends_with(separator())) return {};
  std::string below(folder.substr(prefix.size()));
  below += name;
  return below;
}

RootPlace placeOfRoot(std::string_view root) {
  const std::size_t last = root.rfind(separator());
  if (last == std::string_view::npos) return {constText(Cell::ConstDot), std::string(root)};
  // A folder right under the file-system root keeps "/" as its parent.
  const std::size_t parentLength = last == 0 ? separator().size() : last;
  return {std::string(root.substr(0, parentLength)),
          std::string(root.substr(last + separator().size()))};
}

void deleteListedFiles() {
  if (listCount(Cell::IdListKeep) == 0) {
    alertSignal();
    messageBox(constText(Cell::ConstDropFolderFirst), QM_BUTTONS_OK,
               constText(Cell::ConstNoticeTitle));
    return;
  }
  alertSignal();
  if (messageBox(constText(Cell::ConstConfirmDelete), QM_BUTTONS_OK_CANCEL,
                 constText(Cell::ConstNoticeTitle)) != QM_ANSWER_OK) {
    return;
  }
  const std::string root = runState().listsRoot();
  const RootPlace place = placeOfRoot(root);
  const int32_t count = listCount(Cell::IdListDelete);
  int failures = 0;
  std::string failedNames;
  for (int32_t index = 0; index < count - 1; ++index) {
    const Text name = listItemText(Cell::IdListDelete, index);
    const Text folder = listItemData(Cell::IdListDelete, index);
    const std::string below = pathBelowRoot(root, folder.view(), name.view());
    int32_t outcome = QM_DELETE_FAILED;
    if (!below.empty()) {
      const std::string belowParent = place.name + std::string(separator()) + below;
      outcome = integerResult(kernelCommand(
          QM_CMD_DELETE_FILE_UNDER, {textArg(place.parent.c_str()), textArg(belowParent.c_str())}));
    }
    if (outcome != QM_DELETE_FAILED) continue;
    ++failures;
    if (failures <= kNamedFailures) {
      if (failures > 1) failedNames += constText(Cell::ConstNameJoiner);
      failedNames += below.empty() ? std::string(folder.view()) + std::string(name.view()) : below;
    }
  }
  const Text message = completionMessage(failures, failedNames);
  messageBox(message.data(), QM_BUTTONS_OK, constText(Cell::ConstNoticeTitle));
  clearList(Cell::IdListSource);
  clearList(Cell::IdListDelete);
  clearList(Cell::IdListKeep);
}

}  // namespace qm::app

extern "C" void qm_app_deletion(uint32_t, const qm_cell*) {
  using namespace qm::app;
  if (!runState().beginDeletion()) return;
  deleteListedFiles();
  if (auto next = runState().finishDeletion()) startScan(*next);
}
