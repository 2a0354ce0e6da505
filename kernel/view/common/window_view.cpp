/*
 * Keeps a window's controls in line with the unit model by reading the model again rather than
 * being told what changed. A refresh updates rows, then captions and enabled or checked states,
 * then current items, through the derived view's hooks. A revision number for the state and a
 * remembered value per list keep unchanged values from being applied again.
 */
#include "kernel/view/common/window_view.h"

#include <string>

namespace qm::kernel {

void WindowView::stateChanged() {
  // On another thread nothing is applied here; the next refresh finds the revision changed.
  if (runtime_.onWindowThread()) applyState();
}

void WindowView::programThreadEnded() {
  // A run has ended: catch up now rather than at the next tick.
  post([this] { refresh(); });
}

void WindowView::refresh() {
  // Rows come first: applyCurrentItems skips an item whose row the list does not show yet.
  refreshLists();
  applyState();
  applyCurrentItems();
}

void WindowView::applyState() {
  const uint64_t revision = runtime_.model().stateRevision();
  if (revision == appliedState_ || !windowMade()) return;
  // Recorded only once the window exists, so state set earlier is still applied by a later call.
  appliedState_ = revision;
  UnitModel& model = runtime_.model();
  for (const UnitDescription& unit : model.window().units) {
    if (isKernelType(unit.type, kKindWindow)) {
      showCaption(model.caption(unit.id));
    } else if (isKernelType(unit.type, kKindMenuItem)) {
      if (unit.menuLevel == 0) continue;
      enableMenuItem(unit.id, model.enabled(unit.id));
      if (unit.menuCheckItem) checkMenuItem(unit.id, model.checked(unit.id));
    } else if (isKernelType(unit.type, kKindButton)) {
      enableButton(unit.id, model.enabled(unit.id));
    }
  }
}

void WindowView::applyCurrentItems() {
  for (const UnitDescription& unit : runtime_.model().window().units) {
    if (!isKernelType(unit.type, kKindListBox)) continue;
    const std::optional<std::size_t> rows = shownRows(unit.id);
    if (!rows) continue;
    const int current = runtime_.model().integerProperty(unit.id, QM_PROP_LIST_CURRENT);
    auto applied = appliedCurrent_.find(unit.id);
    if (applied != appliedCurrent_.end() && applied->second == current) continue;
    // With 100 rows shown, item 120 stays unrecorded and is tried again at the next refresh; -1
    // needs no row and passes.
    if (current >= 0 && static_cast<std::size_t>(current) >= *rows) continue;  // not shown yet
    appliedCurrent_[unit.id] = current;
    showCurrentItem(unit.id, current);
  }
}

void* WindowView::createSupportView(const UnitDescription& unit, const Rect& rect,
                                    void* parent) const {
  const auto& modules = runtime_.supportModules();
  // Library numbers count from 1; 0 wraps to a huge index that the size check turns away.
  const std::size_t index = libraryOfType(unit.type) - 1;
  if (index >= modules.size() || modules[index].library == nullptr ||
      modules[index].library->create_view == nullptr) {
    return nullptr;
  }
  // info points into this string, which lives only until this function returns.
  const std::string text = runtime_.shownText(unit.text);
  const qm_unit_view_info info{runtime_.program().window.windowId,
                               unit.id,
                               rect.left,
                               rect.top,
                               rect.width,
                               rect.height,
                               text.c_str(),
                               unit.shown ? 1 : 0};
  return modules[index].library->create_view(kindOfType(unit.type), parent, &info);
}

}  // namespace qm::kernel
