// The kernel command table, the commands that work on units, boxes and
// routines, and the runtime services (slot 0x30).
#include "kernel/core/commands.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "kernel/core/code_page.h"
#include "kernel/core/heap.h"
#include "kernel/core/runtime.h"
#include "kernel/core/text_file_commands.h"

namespace qm::kernel {
namespace {

uint64_t newText(std::string_view bytes) { return addressResult(heapText(bytes)); }

// An index from a cell: negative indexes name no item.
std::optional<std::size_t> itemIndex(const Arguments& args, uint32_t cell) {
  // A real index is truncated toward zero first, so -0.5 names item 0.
  int32_t index = args.integer(cell);
  if (index < 0) return std::nullopt;
  return static_cast<std::size_t>(index);
}

uint64_t messageBox(Runtime& runtime, const Arguments& args) {
  // Any other value, whatever it is, shows the OK button alone.
  Buttons buttons = args.integer(1) == QM_BUTTONS_OK_CANCEL ? Buttons::OkCancel : Buttons::Ok;
  Answer answer =
      runtime.view().messageBox(utf8FromText(args.text(0)), buttons, utf8FromText(args.text(2)));
  return integerResult(answer == Answer::Ok ? QM_ANSWER_OK : QM_ANSWER_CANCEL);
}

uint64_t alert(Runtime& runtime, const Arguments&) {
  runtime.alert();
  return 0;
}

uint64_t controlHandle(Runtime& runtime, const Arguments& args) {
  // The unit ID is the cell's high value word; the window ID in the low word is not consulted.
  return static_cast<uint64_t>(runtime.controlHandle(args.unit(0).unit));
}

uint64_t popUpMenu(Runtime& runtime, const Arguments& args) {
  uint32_t menu = args.unit(1).unit;
  // An ID that the window definition does not hold is ignored, and the program gets the same 0 as
  // for a menu that was shown.
  if (runtime.program().window.find(menu) != nullptr) runtime.view().popUpMenu(menu);
  return 0;
}

uint64_t listCount(Runtime& runtime, const Arguments& args) {
  return integerResult(static_cast<int32_t>(runtime.model().itemCount(args.unit(0).unit)));
}

// An item's text or data as a new text, made from the item in place: one
// copy, into the heap.
uint64_t listItemField(Runtime& runtime, const Arguments& args, bool wantsText) {
  // Zero stands for "no text made yet". The callback sets it by reference while readItem runs.
  uint64_t result = 0;
  auto index = itemIndex(args, 1);
  if (index)
    runtime.model().readItem(args.unit(0).unit, *index,
                             [&](std::string_view text, std::string_view data) {
                               result = newText(wantsText ? text : data);
                             });
  // A negative index, or an item for which the callback is not run, gives a new empty text, so the
  // program receives a text address and not null.
  return result != 0 ? result : newText("");
}

uint64_t listItemText(Runtime& runtime, const Arguments& args) {
  return listItemField(runtime, args, true);
}

uint64_t listItemData(Runtime& runtime, const Arguments& args) {
  return listItemField(runtime, args, false);
}

uint64_t setListItemData(Runtime& runtime, const Arguments& args) {
  auto index = itemIndex(args, 1);
  // A negative index changes nothing and is not reported.
  if (index) runtime.model().setItemData(args.unit(0).unit, *index, args.text(2));
  return 0;
}

uint64_t addListItem(Runtime& runtime, const Arguments& args) {
  // The item's data is taken only from a cell tagged as text. In a call with fewer than four
  // cells, cell(3) reads as omitted, so the item is added without data. Cell 2 is not read.
  if (args.cell(3).tag == QM_TAG_TEXT) {
    runtime.model().addItem(args.unit(0).unit, args.text(1), args.text(3));
  } else {
    runtime.model().addItem(args.unit(0).unit, args.text(1));
  }
  return 0;
}

uint64_t clearList(Runtime& runtime, const Arguments& args) {
  runtime.model().clearList(args.unit(0).unit);
  return 0;
}

// Only a subroutine cell is handled here; cells with another tag go to the text conversion.
uint64_t toInteger(const Arguments& args) {
  if (args.cell(0).tag != QM_TAG_SUBROUTINE) return textToIntegerCommand(args);
  // A subroutine pointer names a routine cell; its value is the function
  // address the cell holds.
  uintptr_t function = 0;
  // A null address gives 0. The copy is a memcpy, so the routine cell needs no particular
  // alignment.
  if (args.address(0) != 0)
    std::memcpy(&function, reinterpret_cast<const void*>(args.address(0)), sizeof function);
  return static_cast<uint64_t>(function);
}

// Gives a command that needs only its cells the signature of CommandCall. The command is a
// template argument, so each one gets a plain function whose address fits the call table.
template <uint64_t (*Command)(const Arguments&)>
uint64_t callOnCells(Runtime&, const Arguments& args) {
  return Command(args);
}

// Makes the table entry of a command that works without the runtime: the second field holds the
// command itself and the last one the adapter that dispatch calls.
template <uint64_t (*Command)(const Arguments&)>
constexpr KernelCommand cells(uint32_t offset) {
  return {offset, Command, nullptr, callOnCells<Command>};
}
// Makes the entry of a command that needs the runtime. It already has the dispatch signature, so
// the same pointer fills both fields.
constexpr KernelCommand run(uint32_t offset, uint64_t (*command)(Runtime&, const Arguments&)) {
  return {offset, nullptr, command, command};
}

// In offset order.
constexpr KernelCommand kCommands[] = {
    cells<integerQuotientCommand>(QM_CMD_INTEGER_QUOTIENT),
    cells<remainderCommand>(QM_CMD_REMAINDER),
    cells<magnitudeCommand>(QM_CMD_MAGNITUDE),
    cells<textLengthCommand>(QM_CMD_TEXT_LENGTH),
    cells<leftTextCommand>(QM_CMD_LEFT_TEXT),
    cells<rightTextCommand>(QM_CMD_RIGHT_TEXT),
    cells<middleTextCommand>(QM_CMD_MIDDLE_TEXT),
    cells<findTextCommand>(QM_CMD_FIND_TEXT),
    cells<findSubTextCommand>(QM_CMD_FIND_SUB_TEXT),
    cells<integerToTextCommand>(QM_CMD_INTEGER_TO_TEXT),
    cells<replaceTextCommand>(QM_CMD_REPLACE_TEXT),
    cells<deleteFileCommand>(QM_CMD_DELETE_FILE),
    cells<fileExistsCommand>(QM_CMD_FILE_EXISTS),
    cells<fileSizeCommand>(QM_CMD_FILE_SIZE),
    run(QM_CMD_MESSAGE_BOX, messageBox),
    run(QM_CMD_ALERT, alert),
    run(QM_CMD_CONTROL_HANDLE, controlHandle),
    run(QM_CMD_POP_UP_MENU, popUpMenu),
    run(QM_CMD_LIST_COUNT, listCount),
    run(QM_CMD_LIST_ITEM_TEXT, listItemText),
    run(QM_CMD_LIST_ITEM_DATA, listItemData),
    run(QM_CMD_SET_LIST_ITEM_DATA, setListItemData),
    run(QM_CMD_ADD_LIST_ITEM, addListItem),
    run(QM_CMD_CLEAR_LIST, clearList),
    cells<toInteger>(QM_CMD_TO_INTEGER),
};

// kOffsetSlots is sized from the last entry, which must therefore have the largest offset; a
// larger one further up would index past the end of both tables below.
static_assert(std::is_sorted(std::begin(kCommands), std::end(kCommands),
                             [](const KernelCommand& a, const KernelCommand& b) {
                               return a.offset < b.offset;
                             }));

// Offsets are multiples of 4: the tables by offset / 4. Every command of
// every call is found here: 1 + the command's place in kCommands (0: none),
// and the call itself (null: none).
constexpr uint32_t kOffsetSlots = std::end(kCommands)[-1].offset / 4 + 1;
// The stored place is one too high so that 0 can mean "none": the first command is stored as 1. A
// byte has room for 255 commands; a 256th would wrap to 0 and read as missing.
constexpr std::array<uint8_t, kOffsetSlots> kCommandAt = [] {
  std::array<uint8_t, kOffsetSlots> table{};
  for (std::size_t i = 0; i < std::size(kCommands); ++i) {
    table[kCommands[i].offset / 4] = static_cast<uint8_t>(i + 1);
  }
  return table;
}();
using CommandCall = uint64_t (*)(Runtime&, const Arguments&);
// Indexed like kCommandAt, but holding the function itself, so that a call needs one table lookup.
// Offsets between commands keep the null of the empty initialiser.
constexpr std::array<CommandCall, kOffsetSlots> kCallAt = [] {
  std::array<CommandCall, kOffsetSlots> table{};
  for (const KernelCommand& command : kCommands) table[command.offset / 4] = command.call;
  return table;
}();
// Two offsets within the same four bytes would share a slot: 0x30 and 0x31 both divide to 12.
static_assert(std::all_of(std::begin(kCommands), std::end(kCommands),
                          [](const KernelCommand& command) { return command.offset % 4 == 0; }));

// Apart, so that the message it builds costs the dispatch of every other
// command nothing.
[[noreturn, gnu::noinline, gnu::cold]] void failUnknownCommand(Runtime& runtime, uint32_t offset) {
  runtime.fail("The program calls kernel command " + hex(offset) +
               ", which this kernel does not provide.");
}

}  // namespace

// The result points into the constant table and stays valid for the whole run. It is null for an
// offset that is not a multiple of 4, lies past the last command or falls in a gap.
const KernelCommand* findKernelCommand(uint32_t offset) {
  if (offset % 4 != 0 || offset / 4 >= kOffsetSlots) return nullptr;
  const uint8_t place = kCommandAt[offset / 4];
  return place == 0 ? nullptr : &kCommands[place - 1];
}

uint64_t Runtime::kernelCommand(uint32_t offset, const Arguments& args) {
  // Both tests must come before the lookup: without the first, 0x31 would run the command at 0x30,
  // and without the second a large offset would read past the table.
  const CommandCall call =
      offset % 4 == 0 && offset / 4 < kOffsetSlots ? kCallAt[offset / 4] : nullptr;
  // failUnknownCommand does not return, so call is not null below.
  if (call == nullptr) failUnknownCommand(*this, offset);
  return call(*this, args);
}

uint64_t Runtime::runtimeService(uint32_t service, uint32_t count, const uintptr_t* items) {
  // An item beyond the count reads as 0, which the services below take as a null address or a zero
  // value.
  auto item = [count, items](uint32_t index) -> uintptr_t {
    return index < count ? items[index] : 0;
  };
  switch (service) {
    case QM_SERVICE_PREPARE_ARRAY: {
      // Every heap block may grow through resize memory; a variable that
      // holds no array yet gets an empty one-dimensional array of its own.
      auto* variable = reinterpret_cast<void**>(item(1));
      // An array that the variable already holds is left untouched.
      if (variable != nullptr && *variable == nullptr) {
        // The number of dimensions, 1, followed by the element count, 0.
        const uint32_t empty[2] = {1, 0};
        *variable = heapAllocate(sizeof empty);
        std::memcpy(*variable, empty, sizeof empty);
      }
      return 0;
    }
    case QM_SERVICE_REGISTER_EXIT: registerExitRoutine(item(0)); return 0;
    case QM_SERVICE_CHOOSE_FOLDER: {
      const std::optional<std::string> folder = view().chooseFolder();
      // The result is 1 only when a folder was chosen and the drop succeeded. After a cancelled
      // choice, && keeps the empty optional from being dereferenced.
      return folder && dropOntoTheWindow(*folder) ? 1 : 0;
    }
    case QM_SERVICE_TEXT_CATALOGUE: {
      const auto* catalogue = reinterpret_cast<const qm_text_catalogue*>(item(0));
      return catalogue != nullptr ? takeCatalogue(*catalogue) : 0;
    }
    case QM_SERVICE_PAINT_PENDING:
      // On any other thread this does nothing, and the caller is not told.
      if (onWindowThread()) view().paintPending();
      return 0;
    case QM_SERVICE_READ_SETTING: {
      const auto* name = reinterpret_cast<const char*>(item(0));
      // A null name is treated like a setting that is not stored.
      const auto stored = name != nullptr ? settings().integer(name) : std::nullopt;
      // Item 1 is the default. The result is zero-extended, unlike that of integerResult: -1 comes
      // back as 0x00000000FFFFFFFF, so the caller must take the low 32 bits.
      return static_cast<uint32_t>(stored.value_or(static_cast<int32_t>(item(1))));
    }
    case QM_SERVICE_WRITE_SETTING: {
      // With a null name nothing is written.
      if (const auto* name = reinterpret_cast<const char*>(item(0))) {
        settings().setInteger(name, static_cast<int32_t>(item(1)));
      }
      return 0;
    }
    default: {
      // searchService receives the raw items and must respect the count itself. An empty optional
      // means that it does not know the service, which keeps a real result of 0 distinct.
      std::optional<uint64_t> result = searchService(service, count, items);
      if (!result)
        fail("The program asks for runtime service " + std::to_string(service) +
             ", which this kernel does not provide.");
      return *result;
    }
  }
}

}  // namespace qm::kernel
