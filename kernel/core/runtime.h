// The runtime of one program run: the bound program, its unit model, its view,
// the support libraries, the exit routines and the worker-thread count. The
// slots reach it through Runtime::current(); one run exists per process.
// The program, the support modules, the view and the var memory are set before
// the program's code runs and stay until the run ends, so any thread reads
// them without a lock; the exit routines and the thread count are guarded.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kernel/core/cells.h"
#include "kernel/core/program.h"
#include "kernel/core/settings.h"
#include "kernel/core/text_catalogue.h"
#include "kernel/core/unit_model.h"
#include "kernel/view/view.h"
#include "base/hex.h"
#include "platform/platform_functions.h"
#include "base/mutex.h"
#include "runtime/runtime_abi.h"

namespace qm::kernel {

struct SupportModule {
  const qm_support_library* library = nullptr;  // null for the kernel's own entry
  std::shared_ptr<void> module;                 // keeps the module loaded
};

class Runtime {
 public:
  explicit Runtime(Program program);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The run the slots serve, or null. Every slot call asks, so it is inline.
  static Runtime* current() { return current_.load(std::memory_order_acquire); }

  const Program& program() const { return program_; }
  UnitModel& model() { return model_; }
  View& view() { return *view_; }
  void setView(std::unique_ptr<View> view);
  // The program's settings: for this run alone unless set before the
  // program's code runs.
  Settings& settings() { return *settings_; }
  void setSettings(std::unique_ptr<Settings> settings) { settings_ = std::move(settings); }
  // Libraries of the image's table by index; entry 0 (the kernel) stays empty.
  void setSupportModules(std::vector<SupportModule> modules);
  const std::vector<SupportModule>& supportModules() const { return modules_; }

  // The desktop's languages, most preferred first; set by whoever starts the
  // run, before the program's code runs. Without them the program's own
  // texts show.
  void setDesktopLanguages(std::vector<std::string> languages) {
    desktopLanguages_ = std::move(languages);
  }
  // The program's catalogue (QM_SERVICE_TEXT_CATALOGUE), taken on the
  // window's thread before the window loads; the count of entries taken.
  std::size_t takeCatalogue(const qm_text_catalogue& catalogue);
  // How the window shows the program's texts; fixed once the window loads.
  const TextCatalogue& texts() const { return texts_; }
  // One of the program's texts (GB18030) as the window shows it (UTF-8).
  std::string shownText(std::string_view text) const;

  // A folder to drop onto the window once it has loaded (quillmark PATH);
  // set by the kernel entry, taken once by the view.
  void setStartFolder(std::string path) { startFolder_ = std::move(path); }
  std::optional<std::string> takeStartFolder();
  // Drops `path` (UTF-8, as a file manager gives it) onto the first unit of
  // the window that a drop target is registered on; false when none is.
  // Window thread.
  bool dropOntoTheWindow(std::string_view path);

  // The thirteen slot cells, filled with the services' addresses.
  const std::array<uintptr_t, QM_SLOT_COUNT>& slotTable() const { return slotTable_; }
  // The var section's memory, zeroed; provided once, before binding.
  std::byte* provideVarMemory(std::size_t size);
  std::byte* varMemory() { return varMemory_.get(); }
  static const qm_kernel_services& services();

  // The window's thread: the one that loads the start window.
  void adoptWindowThread() { windowThread_.store(std::this_thread::get_id()); }
  bool onWindowThread() const { return std::this_thread::get_id() == windowThread_.load(); }

  // Routines, by the code offset of their routine cell or by its address.
  void callRoutineAt(uint32_t codeOffset, uint32_t count, const qm_cell* args);
  static void callRoutineCell(uintptr_t cell, uint32_t count, const qm_cell* args);
  void runEntryRoutine();
  // The program run by the kernel entry: the entry routine, then exit program
  // even when the routine returns without it, so that the exit routines run
  // and the process ends before threads the program left running could
  // outlive the runtime.
  void runProgramToItsEnd();

  // Calls the handler bound to `event` of `unit`, on the window's thread.
  // From another thread the cells (and the texts they point to) are copied
  // and the call is queued.
  void raiseEvent(uint32_t unit, int32_t event, uint32_t count, const qm_cell* args);
  void selectMenuItem(uint32_t menuItem);

  // The slots' work.
  uint64_t kernelCommand(uint32_t offset, const Arguments& args);
  uint64_t libraryCommand(uint32_t library, uint32_t offset, uint32_t count, const qm_cell* cells);
  uint64_t propertyRead(uint32_t unit, uint32_t property);
  void propertyWrite(uint32_t unit, uint32_t property, uint64_t value);
  uint64_t runtimeService(uint32_t service, uint32_t count, const uintptr_t* items);
  uint64_t dllCommand(uint32_t number, uint32_t wordCount, const uintptr_t* words, uint32_t routine,
                      uint32_t position);
  [[noreturn]] void runtimeError(uint32_t code, uint32_t routine, uint32_t position);
  // A fatal message (UTF-8) shown in a box; the process ends with a failure status.
  [[noreturn]] void fail(const std::string& message);
  // Runs the exit routines and ends the process; in a hosted run it only
  // notes the code and comes back, and the host calls runExitRoutines() once
  // every thread of the program has ended.
  void exitProgram(int32_t code) EXCLUDES(exitMutex_);
  void registerExitRoutine(uintptr_t routineCell) EXCLUDES(exitMutex_);
  void runExitRoutines() EXCLUDES(exitMutex_);
  int32_t exitCode() const { return exitCode_.load(); }

  // Control handles: opaque integers that name a unit.
  uintptr_t controlHandle(uint32_t unit) const;
  bool unitOfHandle(uintptr_t handle, uint32_t& unit) const;

  // Threads the program starts (through the thread library), each calling
  // one routine. The runtime counts each while its routine runs and joins
  // it after, so that no thread of the program is still ending when the
  // process ends. False when no thread could be started.
  bool startProgramThread(uintptr_t routineCell) EXCLUDES(threadMutex_);
  // Waits until every such thread has ended, and joins them.
  void waitForThreads() EXCLUDES(threadMutex_);
  bool threadsRunning() EXCLUDES(threadMutex_);

  // The alert signal, given through the view.
  void alert();

 private:
  Program program_;
  UnitModel model_;
  // The modules outlive the view, whose widgets some of them made.
  std::vector<SupportModule> modules_;
  std::unique_ptr<View> view_;
  std::vector<std::string> desktopLanguages_;
  std::optional<std::string> startFolder_;
  TextCatalogue texts_;
  std::unique_ptr<Settings> settings_ = std::make_unique<RunSettings>();
  std::array<uintptr_t, QM_SLOT_COUNT> slotTable_{};
  // The platform function of each DLL command, by number: looked up once.
  std::vector<std::optional<platform::PlatformFunction>> dllFunctions_;
  std::unique_ptr<std::byte[]> varMemory_;
  std::atomic<std::thread::id> windowThread_;
  // Read by every thread of the program; set and cleared by the run's owner.
  static inline std::atomic<Runtime*> current_{nullptr};

  Mutex exitMutex_;
  std::vector<uintptr_t> exitRoutines_ GUARDED_BY(exitMutex_);
  bool exitRoutinesRan_ GUARDED_BY(exitMutex_) = false;
  std::atomic<int32_t> exitCode_{0};

  void programThreadEnded(uint64_t serial) EXCLUDES(threadMutex_);
  void joinEndedThreads() EXCLUDES(threadMutex_);

  Mutex threadMutex_;
  ConditionVariable threadsDone_;
  int activeThreads_ GUARDED_BY(threadMutex_) = 0;
  uint64_t nextThreadSerial_ GUARDED_BY(threadMutex_) = 0;
  std::map<uint64_t, std::thread> threads_ GUARDED_BY(threadMutex_);
  std::vector<uint64_t> endedThreads_ GUARDED_BY(threadMutex_);  // routine returned, not joined
};

}  // namespace qm::kernel
