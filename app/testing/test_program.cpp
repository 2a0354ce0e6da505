/*
 * Starts the linked program image on the loaded kernel once per process and lets tests act on it
 * and read its units through the host interface. The kernel reports alerts and message boxes
 * through two callbacks, which record events and take queued answers. `mutex_` guards the events,
 * answers and hold state shared between callbacks and tests. To examine an open box, call
 * holdBoxes() before the action, then waitForHeldBox(), and releaseBoxes() before waiting for
 * threads.
 */
#include "app/testing/test_program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "app/definition/program_ids.h"
#include "platform/testing/sized_file.h"

extern "C" unsigned char __start_qm_image[];

namespace qm::app::testing {

namespace {

class EndOfTests : public ::testing::Environment {
 public:
  void TearDown() override { TestProgram::get().end(); }
};

}  // namespace

TestProgram& TestProgram::get() {
  static TestProgram* program = [] {
    // Never deleted, so the callback context stays valid to the end of the process; the registered
    // environment only ends the host.
    auto* started = new TestProgram();
    ::testing::AddGlobalTestEnvironment(new EndOfTests);
    return started;
  }();
  return *program;
}

TestProgram::TestProgram() {
  auto kernel = host::KernelModule::load();
  if (!kernel) {
    std::fprintf(stderr, "%s\n", kernel.error().message.c_str());
    std::abort();
  }
  kernel_ = std::move(*kernel);
  // The callbacks get the object as their context instead of calling get(), which must not be
  // re-entered while this constructor runs.
  const qm_host_callbacks callbacks{this, onMessageBox, onAlert};
  char error[512] = {};
  host_ = kernel_->host().start(reinterpret_cast<uintptr_t>(__start_qm_image), &callbacks, error,
                                sizeof error);
  if (host_ == nullptr) {
    std::fprintf(stderr, "%s\n", error);
    std::abort();
  }
}

int TestProgram::onMessageBox(void* context, const char* title, const char* text, int buttons) {
  auto& program = *static_cast<TestProgram*>(context);
  std::lock_guard lock(program.mutex_);
  // Recorded before any hold, so takeEvents() can show a box that is still open.
  program.events_.push_back(std::string("[") + title + "] " + text);
  std::fprintf(stderr, "[%s] %s\n", title, text);
  if (program.holding_) {
    ++program.held_;
    program.boxes_.notify_all();
    // The mutex is already locked by `lock`, but the wait needs a unique_lock, so this one adopts
    // it. The wait frees the mutex while the box is held and retakes it; release() then leaves the
    // single unlock to `lock`.
    std::unique_lock<std::mutex> wait(program.mutex_, std::adopt_lock);
    program.boxes_.wait(wait, [&] { return !program.holding_; });
    wait.release();
  }
  // A box with only OK uses up no answer: with one cancel queued, a notice gets OK and the next
  // question gets the cancel. The queue is read after the hold, so an answer added while the box
  // is open still counts.
  if (buttons != QM_BUTTONS_OK_CANCEL || program.answers_.empty()) return QM_ANSWER_OK;
  const int answer = program.answers_.front();
  program.answers_.pop_front();
  return answer;
}

void TestProgram::onAlert(void* context) {
  auto& program = *static_cast<TestProgram*>(context);
  std::lock_guard lock(program.mutex_);
  program.events_.push_back("alert");
}

std::vector<std::string> TestProgram::takeEvents() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> taken;
  taken.swap(events_);
  return taken;
}

void TestProgram::answerNextQuestion(int answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(answer);
}

void TestProgram::holdBoxes() {
  std::lock_guard lock(mutex_);
  holding_ = true;
  // Forgets boxes held earlier, so waitForHeldBox() waits for a new one.
  held_ = 0;
}

void TestProgram::waitForHeldBox() {
  std::unique_lock lock(mutex_);
  // There is no time limit, so an action that opens a box must come first.
  boxes_.wait(lock, [&] { return held_ > 0; });
}

void TestProgram::releaseBoxes() {
  std::lock_guard lock(mutex_);
  holding_ = false;
  // Held boxes and waitForHeldBox() share this condition variable, so all waiters are woken and
  // each checks its own condition.
  boxes_.notify_all();
}

bool TestProgram::drop(const std::string& path) { return dropOnto(QM_UNIT_LIST_SOURCE, path); }

bool TestProgram::dropOnto(uint32_t unit, const std::string& path) {
  return kernel_->host().drop(host_, unit, path.c_str()) != 0;
}

void TestProgram::waitThreads() { kernel_->host().waitThreads(host_); }

void TestProgram::dropAndWait(const std::string& path) {
  drop(path);
  waitThreads();
}

bool TestProgram::pressDelete() {
  return kernel_->host().activate(host_, QM_UNIT_BUTTON_DELETE) != 0;
}

void TestProgram::rightClickSource() {
  kernel_->host().rightRelease(host_, QM_UNIT_LIST_SOURCE, 10, 10, 0);
}

uint32_t TestProgram::poppedMenu() { return kernel_->host().poppedMenu(host_); }

bool TestProgram::chooseClear() { return choose(QM_UNIT_MENU_CLEAR); }

bool TestProgram::choose(uint32_t item) { return kernel_->host().choose(host_, item) != 0; }

// Copies a text handed over by the kernel and gives it back to the kernel's own free. Null becomes
// an empty string, so callers cannot tell the two apart.
std::string TestProgram::take(char* text) {
  std::string copy = text != nullptr ? text : "";
  if (text != nullptr) kernel_->host().free(text);
  return copy;
}

std::vector<std::string> TestProgram::texts(uint32_t list) {
  std::vector<std::string> result;
  // Read once before the loop, so let the workers end before reading a list they fill.
  const uint32_t count = kernel_->host().itemCount(host_, list);
  for (uint32_t index = 0; index < count; ++index) {
    result.push_back(take(kernel_->host().itemText(host_, list, index)));
  }
  return result;
}

std::vector<ListItem> TestProgram::items(uint32_t list) {
  std::vector<ListItem> result;
  const uint32_t count = kernel_->host().itemCount(host_, list);
  for (uint32_t index = 0; index < count; ++index) {
    result.push_back({take(kernel_->host().itemText(host_, list, index)),
                      take(kernel_->host().itemData(host_, list, index))});
  }
  return result;
}

bool TestProgram::enabled(uint32_t unit) { return kernel_->host().enabled(host_, unit) != 0; }

int32_t TestProgram::integerProperty(uint32_t unit, uint32_t property) {
  return kernel_->host().integerProperty(host_, unit, property);
}

std::string TestProgram::textProperty(uint32_t unit, uint32_t property) {
  return take(kernel_->host().textProperty(host_, unit, property));
}

void* TestProgram::varMemory() { return kernel_->host().varMemory(host_); }

void TestProgram::end() {
  if (host_ == nullptr) return;
  kernel_->host().end(host_);
  // Makes a second end() do nothing; the other methods pass `host_` on unchecked and must not be
  // called after it.
  host_ = nullptr;
}

std::filesystem::path TempFolder::file(const std::string& relative, std::uintmax_t bytes) {
  const auto path = path_ / relative;
  std::filesystem::create_directories(path.parent_path());
  platform::testing::makeSizedFile(path, bytes);
  return path;
}

std::filesystem::path TempFolder::folder(const std::string& relative) {
  const auto path = path_ / relative;
  std::filesystem::create_directories(path);
  return path;
}

std::string TempFolder::prefix(const std::string& relative) const {
  std::string text = (relative.empty() ? path_ : path_ / relative).string();
  // Adds the slash only where it is missing: "a" and "a/" give the same prefix.
  if (!text.ends_with('/')) text += '/';
  return text;
}

}  // namespace qm::app::testing
