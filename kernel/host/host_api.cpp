// The host interface over the headless view.
#include "kernel/host/host_api.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kernel/core/code_page.h"
#include "kernel/view/desktop_languages.h"
#include "kernel/view/headless/headless_view.h"
#include "kernel/core/image_binding.h"
#include "kernel/view/common/item_folder_text.h"
#include "kernel/files/run_folder.h"
#include "kernel/core/support_loader.h"
#include "platform/large_blocks.h"
#include "platform/path_form.h"

using qm::kernel::HeadlessView;
using qm::kernel::Runtime;

// The runtime owns the view; `view` is only a borrowed pointer to it, valid as long as `runtime`
// is. The thread must be joined before this struct is destroyed, since destroying a joinable
// std::thread ends the process; qm_host_end does that.
struct qm_host {
  std::unique_ptr<Runtime> runtime;
  HeadlessView* view = nullptr;
  std::thread windowThread;
};

namespace {

// Allocates with malloc because qm_host_free releases with std::free. Null means that memory ran
// out, which a host can't tell from the null of a missing item.
char* copyOut(std::string_view text) {
  auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) return nullptr;
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!text.empty()) std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

// An item's text for the host, in UTF-8: ASCII is the same in both.
char* copyOutAsUtf8(std::string_view text) {
  // One byte of 0x80 or above sends the whole text through the conversion; otherwise the bytes are
  // copied as they are.
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return ascii ? copyOut(text) : copyOut(qm::kernel::utf8FromText(text));
}

// Blocks until the task has run, which is why the callers' tasks may capture locals by reference.
// Once the window thread serves no more tasks the task is skipped, and the callers then return the
// 0 they started with.
bool onWindow(qm_host* host, const std::function<void()>& task) {
  return host->view->runOnWindowThread(task);
}

}  // namespace

qm_host* qm_host_start(uintptr_t imageAddress, const qm_host_callbacks* callbacks, char* error,
                       size_t errorSize) {
  qm::platform::returnLargeBlocksWhenFreed();
  auto run = qm::kernel::prepareRun(imageAddress, qm::kernel::kernelFolder());
  if (!run) {
    // snprintf cuts the message to the buffer and always terminates it, so a short buffer loses
    // only the end of the reason.
    if (error != nullptr && errorSize > 0)
      std::snprintf(error, errorSize, "%s", run.error().message.c_str());
    return nullptr;
  }
  auto host = std::make_unique<qm_host>();
  host->runtime = std::move(*run);
  Runtime& runtime = *host->runtime;
  runtime.setDesktopLanguages(qm::kernel::desktopLanguages());
  auto view = std::make_unique<HeadlessView>(
      runtime, callbacks != nullptr ? *callbacks : qm_host_callbacks{nullptr, nullptr, nullptr});
  // The pointer is taken before the next line moves the view's ownership into the runtime.
  host->view = view.get();
  runtime.setView(std::move(view));
  HeadlessView* headless = host->view;
  // The thread captures the runtime and the view, not the local `host`, which is gone when this
  // function returns. Both live on the heap until qm_host_end has joined the thread.
  host->windowThread = std::thread([&runtime, headless] {
    runtime.adoptWindowThread();
    runtime.runEntryRoutine();
    // Must follow the entry routine: from here on a caller of runOnWindowThread gets false instead
    // of waiting for a thread that serves nothing.
    headless->windowThreadEnded();
  });
  headless->windowLoaded();
  // Ownership passes to the caller, and qm_host_end takes it back.
  return host.release();
}

int qm_host_drop(qm_host* host, uint32_t unit, const char* path) {
  // A path without an exact form is dropped all the same, as a path that no
  // text can name: the program refuses it.
  const auto text =
      qm::kernel::exactTextFromUtf8(qm::platform::programPathForm(path == nullptr ? "" : path));
  // Points into `text`, which outlives the task because onWindow waits for it.
  const char* dropped = text ? text->c_str() : nullptr;
  int delivered = 0;
  onWindow(host, [&] {
    Runtime& runtime = *host->runtime;
    for (const auto& module : runtime.supportModules()) {
      if (module.library == nullptr || module.library->deliver_drop == nullptr) continue;
      // The modules are asked in order and the first one that takes the drop ends the search, so a
      // path is delivered at most once.
      if (module.library->deliver_drop(runtime.program().window.windowId, unit, dropped)) {
        delivered = 1;
        break;
      }
    }
  });
  return delivered;
}

int qm_host_activate(qm_host* host, uint32_t button) {
  int activated = 0;
  onWindow(host, [&] {
    // Tested inside the task, on the same thread that then raises the event, so no other window
    // task can disable the button between the test and its handler.
    if (!host->runtime->model().enabled(button)) return;
    activated = 1;
    host->runtime->raiseEvent(button, QM_EVENT_ACTIVATED, 0, nullptr);
  });
  return activated;
}

void qm_host_right_release(qm_host* host, uint32_t list, int32_t x, int32_t y, int32_t modifiers) {
  onWindow(host, [&] {
    // The cells live on the task's stack, so they are valid only while raiseEvent runs.
    const qm_cell args[3] = {qm::kernel::integerCell(x), qm::kernel::integerCell(y),
                             qm::kernel::integerCell(modifiers)};
    host->runtime->raiseEvent(list, QM_EVENT_RIGHT_RELEASE, 3, args);
  });
}

uint32_t qm_host_popped_menu(qm_host* host) { return host->view->poppedMenu(); }

int qm_host_choose(qm_host* host, uint32_t menuItem) {
  int chosen = 0;
  // Same pattern as qm_host_activate: the test and the handler share one window task, and a
  // disabled item leaves `chosen` at 0.
  onWindow(host, [&] {
    if (!host->runtime->model().enabled(menuItem)) return;
    chosen = 1;
    host->runtime->selectMenuItem(menuItem);
  });
  return chosen;
}

void qm_host_wait_threads(qm_host* host) { host->runtime->waitForThreads(); }

// This and the other reading calls run on the caller's own thread, not through onWindow, so they
// don't wait for a busy window thread.
uint32_t qm_host_item_count(qm_host* host, uint32_t list) {
  return static_cast<uint32_t>(host->runtime->model().itemCount(list));
}

char* qm_host_item_text(qm_host* host, uint32_t list, uint32_t index) {
  char* copy = nullptr;
  // The text is copied inside the reader's callback, so no view of the model's data is kept after
  // it. If the callback isn't called, `copy` stays null.
  host->runtime->model().readItem(list, index, [&copy](std::string_view text, std::string_view) {
    copy = copyOutAsUtf8(text);
  });
  return copy;
}

char* qm_host_item_data(qm_host* host, uint32_t list, uint32_t index) {
  char* copy = nullptr;
  host->runtime->model().readItem(list, index, [&copy](std::string_view, std::string_view data) {
    copy = copyOutAsUtf8(data);
  });
  return copy;
}

char* qm_host_item_shown_text(qm_host* host, uint32_t list, uint32_t index) {
  // itemShownText gives an empty string for a row it can't read; this test turns a row outside the
  // list into null instead.
  if (index >= host->runtime->model().itemCount(list)) return nullptr;
  return copyOut(
      qm::kernel::itemShownText(host->runtime->model(), host->runtime->texts(), list, index));
}

// Stays on the calling thread: a message box callback may call it while the window thread is
// itself waiting for that callback, and a task queued there would never be reached.
char* qm_host_shown_text(qm_host* host, const char* text) {
  return copyOut(host->runtime->texts().shown(text == nullptr ? "" : text));
}

int qm_host_enabled(qm_host* host, uint32_t unit) {
  return host->runtime->model().enabled(unit) ? 1 : 0;
}

int qm_host_visible(qm_host* host, uint32_t unit) {
  return host->runtime->model().visible(unit) ? 1 : 0;
}

int32_t qm_host_integer_property(qm_host* host, uint32_t unit, uint32_t property) {
  return host->runtime->model().integerProperty(unit, property);
}

char* qm_host_text_property(qm_host* host, uint32_t unit, uint32_t property) {
  return copyOut(qm::kernel::utf8FromText(host->runtime->model().textProperty(unit, property)));
}

char* qm_host_left_file(qm_host*, uint32_t index, int32_t* outcome, char** cause) {
  *cause = nullptr;
  // The local keeps hold of the run while its result is read. Past the last file *outcome is left
  // as the caller set it; only *cause is cleared.
  const auto run = qm::kernel::heldRun();
  const auto left = run ? run->leftFile(index) : std::nullopt;
  if (!left) return nullptr;
  *outcome = left->removal.outcome;
  if (left->removal.outcome == QM_DELETE_FAILED) *cause = copyOut(left->removal.cause);
  return copyOut(left->path);
}

uint64_t qm_host_removals_asked(qm_host*) {
  const auto run = qm::kernel::heldRun();
  return run ? run->removalsAsked() : 0;
}

uint64_t qm_host_left_out(qm_host*, uint32_t what) { return qm::kernel::heldRunLeftOut(what); }

int32_t qm_host_delete_listed(qm_host*, const char* path, const char* const* unchanged,
                              uint32_t unchangedCount, int32_t way, char** cause) {
  *cause = nullptr;
  // The lists' texts are the program's, in its code page; the held run
  // names its files the same way.
  std::vector<std::string> texts;
  // Runs one past the count because index 0 is the file to delete. With unchangedCount 2, i = 0,
  // 1, 2 reads path, unchanged[0] and unchanged[1].
  for (uint32_t i = 0; i <= unchangedCount; ++i) {
    const char* utf8 = i == 0 ? path : unchanged[i - 1];
    auto text = qm::kernel::exactTextFromUtf8(utf8 != nullptr ? utf8 : "");
    // A name without an exact text can't match a listed file, so the call ends here before
    // anything is deleted; the outcome tells whether the file itself or a kept version was at
    // fault.
    if (!text) return i == 0 ? QM_DELETE_NOT_LISTED : QM_DELETE_KEPT_CHANGED;
    texts.push_back(std::move(*text));
  }
  // The views are made only after the loop, since a growing `texts` moves its strings and would
  // leave earlier views dangling.
  const std::vector<std::string_view> kept(texts.begin() + 1, texts.end());
  const qm::kernel::RunFolder::Removal removal =
      qm::kernel::removeFromHeldRun(texts[0], kept, static_cast<uint32_t>(way));
  if (removal.outcome == QM_DELETE_FAILED) *cause = copyOut(removal.cause);
  return removal.outcome;
}

void* qm_host_var_memory(qm_host* host) { return host->runtime->varMemory(); }

void qm_host_free(char* text) { std::free(text); }

int32_t qm_host_end(qm_host* host) {
  // Takes ownership first, so the host is freed on return, after the exit code has been read.
  std::unique_ptr<qm_host> owned(host);
  owned->runtime->waitForThreads();
  owned->view->closeWindow();
  // The join needs closeWindow before it, as the thread ends only when the message loop has
  // returned and the entry routine is done.
  owned->windowThread.join();
  // The last tasks the window thread ran may have started threads of their own.
  owned->runtime->waitForThreads();
  // Runs after the join and the second wait, so no window task or program thread is active beside
  // the exit routines.
  owned->runtime->runExitRoutines();
  // The held run's tree readers end here, before the host does.
  qm::kernel::holdRun(nullptr);
  return owned->runtime->exitCode();
}
