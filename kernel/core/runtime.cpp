#include "kernel/core/runtime.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include "kernel/core/code_page.h"
#include "kernel/core/fatal.h"
#include "kernel/core/heap.h"
#include "kernel/files/run_folder.h"
#include "kernel/core/slots.h"
#include "platform/path_form.h"
#include "platform/process_end.h"

namespace qm::kernel {
namespace {

// Control handles name units by their place in the window definition, offset
// so that no handle is 0.
constexpr uintptr_t kHandleBase = 0x1000;

// Services offered to the support modules.
void serviceRaiseEvent(uint32_t /*window*/, uint32_t unit, int32_t event, uint32_t count,
                       const qm_cell* args) {
  if (Runtime* runtime = Runtime::current()) runtime->raiseEvent(unit, event, count, args);
}

// A routine that a support module calls on a thread of its own (a thread
// the program started) writes the lists it fills as their one writer.
void serviceCallRoutine(uintptr_t cell, uint32_t count, const qm_cell* args) {
  Runtime* runtime = Runtime::current();
  if (runtime == nullptr || runtime->onWindowThread()) {
    Runtime::callRoutineCell(cell, count, args);
    return;
  }
  runtime->model().beginWriting();
  Runtime::callRoutineCell(cell, count, args);
  runtime->model().endWriting();
}

void* serviceUnitView(uint32_t /*window*/, uint32_t unit) {
  Runtime* runtime = Runtime::current();
  return runtime == nullptr ? nullptr : runtime->view().unitWidget(unit);
}

void* serviceAllocate(uint32_t size) { return heapAllocate(size); }
void serviceFree(void* block) { heapFree(block); }

int serviceUnitOfHandle(uintptr_t handle, uint32_t* window, uint32_t* unit) {
  Runtime* runtime = Runtime::current();
  if (runtime == nullptr || !runtime->unitOfHandle(handle, *unit)) return 0;
  *window = runtime->program().window.windowId;
  return 1;
}

char* serviceTextFromUtf8(const char* utf8) {
  auto text = exactTextFromUtf8(utf8 == nullptr ? "" : utf8);
  return text ? heapText(*text) : nullptr;
}

int serviceStartThread(uintptr_t routineCell) {
  Runtime* runtime = Runtime::current();
  return runtime != nullptr && runtime->startProgramThread(routineCell) ? 1 : 0;
}

const qm_kernel_services kServices = {
    2,           serviceRaiseEvent,   serviceCallRoutine,  serviceUnitView,    serviceAllocate,
    serviceFree, serviceUnitOfHandle, serviceTextFromUtf8, serviceStartThread,
};

}  // namespace

Runtime::Runtime(Program program) : program_(std::move(program)), model_(program_.window) {
  slotTable_ = slotAddresses();
  for (const DllCommand& named : program_.dllCommands) {
    dllFunctions_.push_back(platform::findPlatformFunction(named.library, named.function));
  }
  adoptWindowThread();
  current_.store(this, std::memory_order_release);
}

// The program's threads run the runtime's routines: they end before it goes.
Runtime::~Runtime() {
  waitForThreads();
  Runtime* self = this;
  current_.compare_exchange_strong(self, nullptr);
}

const qm_kernel_services& Runtime::services() { return kServices; }

std::byte* Runtime::provideVarMemory(std::size_t size) {
  varMemory_ = std::make_unique<std::byte[]>(size == 0 ? 1 : size);
  return varMemory_.get();
}

void Runtime::setView(std::unique_ptr<View> view) { view_ = std::move(view); }

void Runtime::setSupportModules(std::vector<SupportModule> modules) {
  modules_ = std::move(modules);
}

void Runtime::callRoutineAt(uint32_t codeOffset, uint32_t count, const qm_cell* args) {
  if (program_.codeData == nullptr || codeOffset > program_.codeSize ||
      program_.codeSize - codeOffset < sizeof(uintptr_t))
    fail("The program names a routine at code offset " + hex(codeOffset) +
         ", outside its code section.");
  callRoutineCell(reinterpret_cast<uintptr_t>(program_.codeData + codeOffset), count, args);
}

void Runtime::callRoutineCell(uintptr_t cell, uint32_t count, const qm_cell* args) {
  if (cell == 0) return;
  uintptr_t function = 0;
  std::memcpy(&function, reinterpret_cast<const void*>(cell), sizeof function);
  if (function == 0) return;
  reinterpret_cast<qm_routine>(function)(count, args);
}

void Runtime::runEntryRoutine() { callRoutineAt(program_.entryCodeOffset, 0, nullptr); }

void Runtime::runProgramToItsEnd() {
  runEntryRoutine();
  exitProgram(exitCode());
}

void Runtime::raiseEvent(uint32_t unit, int32_t event, uint32_t count, const qm_cell* args) {
  const UnitDescription* definition = program_.window.find(unit);
  if (definition == nullptr) return;
  std::optional<uint32_t> handler = definition->handlerFor(event);
  if (!handler) return;
  if (onWindowThread()) {
    callRoutineAt(*handler, count, args);
    return;
  }
  // The caller's cells and texts may be gone by the time the window's thread
  // gets to the call, so the queued call carries its own copies.
  struct Copy {
    std::vector<qm_cell> cells;
    std::vector<HeapText> texts;
  };
  auto copy = std::make_shared<Copy>();
  copy->cells.assign(args, args + count);
  for (qm_cell& cell : copy->cells) {
    if (cell.tag != QM_TAG_TEXT) continue;
    Arguments one(1, &cell);
    copy->texts.emplace_back(heapText(one.text(0)));
    cell = addressCell(QM_TAG_TEXT, copy->texts.back().get());
  }
  uint32_t offset = *handler;
  view_->post([this, offset, copy] {
    callRoutineAt(offset, static_cast<uint32_t>(copy->cells.size()), copy->cells.data());
  });
}

void Runtime::selectMenuItem(uint32_t menuItem) {
  const UnitDescription* definition = program_.window.find(menuItem);
  if (definition == nullptr || definition->menuHandler == kNoHandler || !model_.enabled(menuItem))
    return;
  callRoutineAt(definition->menuHandler, 0, nullptr);
}

uint64_t Runtime::libraryCommand(uint32_t library, uint32_t offset, uint32_t count,
                                 const qm_cell* cells) {
  if (library >= modules_.size() || modules_[library].library == nullptr ||
      modules_[library].library->command == nullptr)
    fail("The program calls command " + hex(offset) + " of support library " +
         std::to_string(library) + ", which is not loaded.");
  return modules_[library].library->command(offset, count, cells);
}

uint64_t Runtime::propertyRead(uint32_t unit, uint32_t property) {
  const UnitDescription* definition = program_.window.find(unit);
  if (definition == nullptr) return 0;
  if (UnitModel::isTextProperty(*definition, property))
    return addressResult(heapText(model_.textProperty(unit, property)));
  return integerResult(model_.integerProperty(unit, property));
}

void Runtime::propertyWrite(uint32_t unit, uint32_t property, uint64_t value) {
  const UnitDescription* definition = program_.window.find(unit);
  if (definition == nullptr) return;
  if (UnitModel::isTextProperty(*definition, property)) {
    const auto* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(value));
    if (!model_.setTextProperty(unit, property, text == nullptr ? std::string_view() : text))
      return;
  } else {
    model_.setIntegerProperty(unit, property, static_cast<int32_t>(value));
  }
  if (view_) view_->stateChanged();
}

void Runtime::runtimeError(uint32_t code, uint32_t routine, uint32_t position) {
  fail("Run-time error " + std::to_string(code) + " in routine " + hex(routine) + " at position " +
       hex(position) + ". Quillmark has to close.");
}

void Runtime::fail(const std::string& message) { endWithFatalError(message, view_.get()); }

void Runtime::exitProgram(int32_t code) {
  exitCode_ = code;
  // A host ends the run itself, once the program's threads have ended, and
  // runs the exit routines then: they may release what a worker still uses.
  if (view_ && view_->hosted()) return;
  // The tree readers end with the held run; a worker the program left
  // running ends with the process.
  holdRun(nullptr);
  runExitRoutines();
  platform::endProcessNow(code);
}

void Runtime::registerExitRoutine(uintptr_t routineCell) {
  MutexLock lock(exitMutex_);
  if (!exitRoutinesRan_) exitRoutines_.push_back(routineCell);
}

void Runtime::runExitRoutines() {
  std::vector<uintptr_t> routines;
  {
    MutexLock lock(exitMutex_);
    if (exitRoutinesRan_) return;
    exitRoutinesRan_ = true;
    routines.swap(exitRoutines_);
  }
  for (uintptr_t routine : routines) callRoutineCell(routine, 0, nullptr);
}

uintptr_t Runtime::controlHandle(uint32_t unit) const {
  const auto& units = program_.window.units;
  for (std::size_t index = 0; index < units.size(); ++index)
    if (units[index].id == unit) return kHandleBase + index;
  return 0;
}

bool Runtime::unitOfHandle(uintptr_t handle, uint32_t& unit) const {
  const auto& units = program_.window.units;
  if (handle < kHandleBase || handle - kHandleBase >= units.size()) return false;
  unit = units[handle - kHandleBase].id;
  return true;
}

bool Runtime::startProgramThread(uintptr_t routineCell) {
  joinEndedThreads();
  MutexLock lock(threadMutex_);
  const uint64_t serial = nextThreadSerial_++;
  try {
    // The new thread's end waits for this lock: it is counted before then.
    // The thread writes the lists it fills as their one writer.
    threads_.emplace(serial, std::thread([this, routineCell, serial] {
                       model_.beginWriting();
                       callRoutineCell(routineCell, 0, nullptr);
                       model_.endWriting();
                       programThreadEnded(serial);
                     }));
  } catch (const std::system_error&) {
    return false;
  }
  ++activeThreads_;
  return true;
}

void Runtime::programThreadEnded(uint64_t serial) {
  if (view_) view_->programThreadEnded();
  MutexLock lock(threadMutex_);
  endedThreads_.push_back(serial);
  if (--activeThreads_ == 0) threadsDone_.notifyAll();
}

// A thread whose routine has returned may still be running its thread-local
// destructors: joining waits for those, which take a moment at most.
void Runtime::joinEndedThreads() {
  std::vector<std::thread> ended;
  {
    MutexLock lock(threadMutex_);
    for (uint64_t serial : endedThreads_) {
      auto thread = threads_.extract(serial);
      if (!thread.empty()) ended.push_back(std::move(thread.mapped()));
    }
    endedThreads_.clear();
  }
  for (std::thread& thread : ended) thread.join();
}

void Runtime::waitForThreads() {
  {
    MutexLock lock(threadMutex_);
    while (activeThreads_ != 0) threadsDone_.wait(threadMutex_);
  }
  joinEndedThreads();
}

bool Runtime::threadsRunning() {
  MutexLock lock(threadMutex_);
  return activeThreads_ > 0;
}

void Runtime::alert() {
  if (view_) view_->alert();
}

}  // namespace qm::kernel

namespace qm::kernel {

std::size_t Runtime::takeCatalogue(const qm_text_catalogue& catalogue) {
  texts_ = TextCatalogue(catalogue, desktopLanguages_);
  return texts_.entryCount();
}

std::string Runtime::shownText(std::string_view text) const {
  return texts_.shown(utf8FromText(text));
}

std::optional<std::string> Runtime::takeStartFolder() {
  return std::exchange(startFolder_, std::nullopt);
}

bool Runtime::dropOntoTheWindow(std::string_view path) {
  // A path without an exact form is dropped all the same, as a path that no
  // text can name: the program refuses it.
  const auto text = exactTextFromUtf8(platform::programPathForm(path));
  const char* dropped = text ? text->c_str() : nullptr;
  for (const UnitDescription& unit : program_.window.units)
    for (const SupportModule& module : modules_)
      if (module.library != nullptr && module.library->deliver_drop != nullptr &&
          module.library->deliver_drop(program_.window.windowId, unit.id, dropped))
        return true;
  return false;
}

}  // namespace qm::kernel
