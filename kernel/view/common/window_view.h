// What the two window views, the Qt one and the Win32 one, do alike. Both
// read every unit's state from the unit model and catch up with it on the
// window's thread: on a timer while the model changes, at once when a thread
// the program started ends, and when the window's thread itself changed the
// state. They differ only in how a control shows a caption, an enabled state
// or a list's current item, and in how a support module's view is parented;
// each view says that through the hooks below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include "kernel/core/runtime.h"
#include "kernel/view/view.h"

namespace qm::kernel {

class WindowView : public View {
 public:
  // How often a view catches up with the unit model while it changes.
  static constexpr int kRefreshMilliseconds = 50;

  // What exit program does: end the process (the kernel entry), or come back
  // to the entry routine (a test that runs the program in its own process).
  enum class Exit { EndProcess, ReturnToProgram };

  bool hosted() const override { return exit_ == Exit::ReturnToProgram; }
  void stateChanged() override;
  void programThreadEnded() override;

  // Catches up with the unit model now: the lists' rows, the units' state,
  // the lists' current items. Window thread.
  void refresh();

 protected:
  WindowView(Runtime& runtime, Exit exit) : runtime_(runtime), exit_(exit) {}

  // Captions and enabled states, when the model's state has changed since
  // they were last applied and the window exists. Window thread.
  void applyState();

  // The view a support module makes for `unit`, a unit of one of its kinds,
  // at `rect` as a child of `parent` (the window's native widget); null when
  // its library makes none.
  void* createSupportView(const UnitDescription& unit, const Rect& rect, void* parent) const;

  Runtime& runtime_;

 private:
  Exit exit_;

  // A list's current item follows the model only when the model's value
  // changes, so the user's own selection and scrolling are left alone
  // between the program's writes.
  void applyCurrentItems();

  // Whether the window exists: until it does, no state is applied.
  virtual bool windowMade() const = 0;
  // `text` is one of the program's texts (GB18030).
  virtual void showCaption(std::string_view text) = 0;
  virtual void enableMenuItem(uint32_t menuItem, bool enabled) = 0;
  // Only for a check item (UnitDescription::menuCheckItem).
  virtual void checkMenuItem(uint32_t menuItem, bool checked) = 0;
  virtual void enableButton(uint32_t button, bool enabled) = 0;
  // Each list catches up with its items.
  virtual void refreshLists() = 0;
  // How many rows the list shows, or nothing when the view has no such list.
  virtual std::optional<std::size_t> shownRows(uint32_t list) const = 0;
  // `current`: the model's current item, -1 for none.
  virtual void showCurrentItem(uint32_t list, int current) = 0;

  uint64_t appliedState_ = ~uint64_t{0};
  std::map<uint32_t, int> appliedCurrent_;
};

}  // namespace qm::kernel
