// The kernel commands (slot 0x0C) that work on units, boxes and routines, and
// the runtime services (slot 0x30).
#include <cstring>

#include "kernel/code_page.h"
#include "kernel/heap.h"
#include "kernel/runtime.h"
#include "kernel/text_file_commands.h"

namespace qm::kernel {
namespace {

uint64_t newText(std::string_view bytes) { return addressResult(heapText(bytes)); }

// An index from a cell: negative indexes name no item.
std::optional<std::size_t> itemIndex(const Arguments& args, uint32_t cell) {
  // An omitted cell reads as 0 and so names the first item. No upper bound is checked here; the
  // index goes to the model as it is.
  int32_t index = args.integer(cell);
  if (index < 0) return std::nullopt;
  return static_cast<std::size_t>(index);
}

}  // namespace

uint64_t Runtime::kernelCommand(uint32_t offset, const Arguments& args) {
  switch (offset) {
    case QM_CMD_MESSAGE_BOX:
      return messageBox(args);
    case QM_CMD_ALERT:
      alert();
      return 0;
    case QM_CMD_CONTROL_HANDLE:
      return static_cast<uint64_t>(controlHandle(args.unit(0).unit));
    case QM_CMD_POP_UP_MENU:
      return popUpMenu(args);
    case QM_CMD_LIST_COUNT:
      return integerResult(static_cast<int32_t>(model_.itemCount(args.unit(0).unit)));
    case QM_CMD_LIST_ITEM_TEXT:
    case QM_CMD_LIST_ITEM_DATA: {
      // The new text is made from the item in place: one copy, into the heap.
      const bool wantsText = offset == QM_CMD_LIST_ITEM_TEXT;
      uint64_t result = 0;
      auto index = itemIndex(args, 1);
      if (index)
        model_.readItem(args.unit(0).unit, *index, [&](std::string_view text, std::string_view data) {
          result = newText(wantsText ? text : data);
        });
      return result != 0 ? result : newText("");
    }
    case QM_CMD_SET_LIST_ITEM_DATA: {
      auto index = itemIndex(args, 1);
      if (index) model_.setItemData(args.unit(0).unit, *index, args.text(2));
      return 0;
    }
    case QM_CMD_ADD_LIST_ITEM:
      model_.addItem(args.unit(0).unit, args.text(1));
      return 0;
    case QM_CMD_CLEAR_LIST:
      model_.clearList(args.unit(0).unit);
      return 0;
    case QM_CMD_TO_INTEGER:
      if (args.cell(0).tag == QM_TAG_SUBROUTINE) {
        // A subroutine pointer names a routine cell; its value is the
        // function address the cell holds.
        uintptr_t function = 0;
        if (args.address(0) != 0)
          std::memcpy(&function, reinterpret_cast<const void*>(args.address(0)), sizeof function);
        return static_cast<uint64_t>(function);
      }
      return textOrFileCommand(offset, args);
    default:
      return textOrFileCommand(offset, args);
  }
}

uint64_t Runtime::textOrFileCommand(uint32_t offset, const Arguments& args) {
  std::optional<uint64_t> result = textFileCommand(offset, args);
  if (!result)
    fail("The program calls kernel command " + hexText(offset) +
         ", which this kernel does not provide.");
  return *result;
}

uint64_t Runtime::messageBox(const Arguments& args) {
  Buttons buttons = args.integer(1) == 1 ? Buttons::OkCancel : Buttons::Ok;
  Answer answer =
      view_->messageBox(utf8FromText(args.text(0)), buttons, utf8FromText(args.text(2)));
  return integerResult(answer == Answer::Ok ? QM_ANSWER_OK : QM_ANSWER_CANCEL);
}

uint64_t Runtime::popUpMenu(const Arguments& args) {
  uint32_t menu = args.unit(1).unit;
  if (program_.window.find(menu) != nullptr) view_->popUpMenu(menu);
  return 0;
}

uint64_t Runtime::runtimeService(uint32_t service, uint32_t count, const uintptr_t* items) {
  // Items past the count read as 0, just as cells past the count read as omitted in Arguments.
  auto item = [count, items](uint32_t index) -> uintptr_t {
    return index < count ? items[index] : 0;
  };
  switch (service) {
    case QM_SERVICE_PREPARE_ARRAY: {
      // Every heap block may grow through resize memory; a variable that
      // holds no array yet gets an empty one-dimensional array of its own.
      auto* variable = reinterpret_cast<void**>(item(1));
      // The second item is the address of the variable, not of an array. A variable that already
      // holds an array is left untouched.
      if (variable != nullptr && *variable == nullptr) {
        // One dimension, then its length of 0; no elements follow these two words.
        const uint32_t empty[2] = {1, 0};
        *variable = heapAllocate(sizeof empty);
        std::memcpy(*variable, empty, sizeof empty);
      }
      return 0;
    }
    case QM_SERVICE_REGISTER_EXIT:
      registerExitRoutine(item(0));
      return 0;
    default: {
      // An optional, so that a service whose result is 0 can be told from a service that is not
      // known.
      std::optional<uint64_t> result = searchService(service, count, items);
      if (!result)
        fail("The program asks for runtime service " + std::to_string(service) +
             ", which this kernel does not provide.");
      return *result;
    }
  }
}

}  // namespace qm::kernel
