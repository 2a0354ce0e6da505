// Runs Quillmark's program image, linked into a test, on the real kernel
// without a display, and drives it as a user would. One run per process:
// the first use starts it, the end of the test program ends it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/testing/temp_folder.h"
#include "kernel/host/kernel_module.h"

namespace qm::app::testing {

struct ListItem {
  std::string text;
  std::string folder;  // the item's data text
  bool operator==(const ListItem&) const = default;
};

class TestProgram {
 public:
  static TestProgram& get();

  // What the user saw since the last call, in order: "alert" for the alert
  // signal, "[TITLE] MESSAGE" for each message box.
  std::vector<std::string> takeEvents();
  // Answers for the next questions (boxes with OK and Cancel); OK when none.
  void answerNextQuestion(int answer);
  // From now on a message box stays open (its caller waits) until
  // releaseBoxes(); waitForHeldBox() returns once one is open.
  void holdBoxes();
  void waitForHeldBox();
  void releaseBoxes();

  // Drops `path` onto the source list and waits until the worker has ended.
  void dropAndWait(const std::string& path);
  bool drop(const std::string& path);
  bool dropOnto(uint32_t unit, const std::string& path);
  void waitThreads();
  bool pressDelete();
  void rightClickSource();
  uint32_t poppedMenu();
  bool chooseClear();
  // Chooses the menu item `item`; false when it is disabled.
  bool choose(uint32_t item);

  std::vector<std::string> texts(uint32_t list);
  std::vector<ListItem> items(uint32_t list);
  bool enabled(uint32_t unit);
  int32_t integerProperty(uint32_t unit, uint32_t property);
  std::string textProperty(uint32_t unit, uint32_t property);
  void* varMemory();

  void end();

 private:
  TestProgram();
  static int onMessageBox(void* context, const char* title, const char* text, int buttons);
  static void onAlert(void* context);
  std::string take(char* text);

  std::unique_ptr<host::KernelModule> kernel_;
  qm_host* host_ = nullptr;
  std::mutex mutex_;
  std::condition_variable boxes_;
  bool holding_ = false;
  int held_ = 0;
  std::vector<std::string> events_;
  std::deque<int> answers_;
};

// A folder named `name` of its own under the temporary directory, removed at
// the end, with what the program's tests make in it.
class TempFolder {
 public:
  explicit TempFolder(const std::string& name) : folder_(name), path_(folder_.path()) {}

  const std::filesystem::path& path() const { return path_; }
  // `relative` under the folder, with its parent folders; `bytes` long.
  std::filesystem::path file(const std::string& relative, std::uintmax_t bytes = 1);
  std::filesystem::path folder(const std::string& relative);
  // The folder's path as text, with the trailing "/" the program adds.
  std::string prefix(const std::string& relative = "") const;

 private:
  platform::testing::TempFolder folder_;
  std::filesystem::path path_;
};

}  // namespace qm::app::testing
