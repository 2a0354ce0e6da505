// The code section of Quillmark's program image.
//
// The code section holds no machine code. Its data is an array of
// pointer-sized cells, in the order of `kCells` below, through which the
// application's native routines and the runtime find each other:
//
//   routine cells      the address of one routine the runtime calls or the
//                      program hands over as an address; filled in by the
//                      linker. Event bindings and the header's entry word name
//                      routines by these cells.
//   slot cells         kind-0 fix-up: stored as the slot offset, bound to the
//                      address of that slot's cell in the runtime's slot table.
//   const cells        kind-1 fix-up: stored as a const offset, bound to the
//                      address of that constant in the image's const section.
//                      The routines take every text and real they use from here.
//   var cells          kind-2 fix-up: stored as a var offset, bound to the
//                      address of that global in the var memory.
//   subroutine cells   kind-3 fix-up: stored as the code offset of a routine
//                      cell, bound to that cell's address: what the program
//                      hands over as a subroutine pointer.
//   ID cells           an identifier in the first four bytes (the rest zero),
//                      listed in the `@reloc1` group of its kind.
//
// The same table drives the image generator, which writes the cells, their
// fix-up words and the ID groups, and the application's accessors
// (app/bound_cells.h), which read the bound cells.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "app/definition/program_constants.h"
#include "app/definition/program_ids.h"
#include "runtime/runtime_abi.h"

namespace qm::app {

inline constexpr std::size_t kCellSize = sizeof(void*);

enum class CellKind : uint8_t { Routine, Slot, Const, Var, Subroutine, Id };

// The four ID groups of `@reloc1`.
enum class IdGroup : uint8_t { Unit = 0, DllCommand = 1, Library = 2, UnitType = 3 };

enum class Cell : uint16_t {
  // Routine cells.
  EntryRoutine,
  WindowStartup,
  ContextMenu,
  ClearLists,
  Drop,
  Deletion,
  PerFileEntry,
  ThreadEntry,
  ExitCleanup,
  OpenFolder,
  ToggleTrash,
  // Slot cells.
  SlotExitProgram,
  SlotRunMessageLoop,
  SlotLoadStartWindow,
  SlotRuntimeService,
  SlotFree,
  SlotPropertyWrite,
  SlotLibraryCommand,
  SlotKernelCommand,
  SlotPropertyRead,
  SlotAllocate,
  SlotRuntimeError,
  SlotDllCommand,
  SlotResize,
  // Var cells: the four globals.
  VarDroppedPath,
  VarSizeTotal,
  VarGroupKey,
  VarGroupCounter,
  // Const cells for the constants the code uses, at their place in the
  // const section.
  ConstEmpty,
  ConstHistory,
  ConstAllFiles,
  ConstReal1024,
  ConstMebibyteSuffix,
  ConstTotalLabel,
  ConstTilde,
  ConstArrayTemplate,
  ConstCloseParen,
  ConstOpenParen,
  ConstKeepLabel,
  ConstDeleteLabel,
  ConstWarningTitle,
  ConstNameMismatch,
  ConstDot,
  ConstQuote,
  ConstQuoteEscape,
  ConstNoticeTitle,
  ConstDropFolderFirst,
  ConstConfirmDelete,
  ConstDone,
  // Const cells for texts appended after the given constants.
  ConstSeparator,
  ConstLeftPrefix,
  ConstLeftSuffix,
  ConstNameJoiner,
  ConstMoreNames,
  ConstSkippedPrefix,
  ConstLeftOutFiles,
  ConstLeftOutFolders,
  ConstLeftOutMiddle,
  ConstReasonNameless,
  ConstReasonUnreadable,
  ConstReasonJoiner,
  ConstLeftOutEnd,
  ConstProgressPrefix,
  ConstProgressSuffix,
  ConstPathUnusable,
  ConstOpenFailedPrefix,
  ConstOpenFailedMiddle,
  ConstOpenFailedEnd,
  ConstReasonOtherFileSystem,
  ConstConfirmCountPrefix,
  ConstConfirmCountMiddle,
  ConstConfirmFolder,
  ConstCauseOpen,
  ConstCauseClose,
  ConstCauseChanged,
  ConstCauseKeptChanged,
  ConstCauseNotListed,
  ConstCauseFolderMoved,
  ConstConfirmTrash,
  ConstTrashSetting,
  ConstDeletingPrefix,
  ConstDeletingMiddle,
  // Subroutine cells: the routines handed over as addresses.
  SubroutinePerFileEntry,
  SubroutineThreadEntry,
  SubroutineExitCleanup,
  // ID cells.
  IdWindow,
  IdWindowUnit,
  IdMenuOptions,
  IdMenuClear,
  IdMenuTrash,
  IdButtonDelete,
  IdListSource,
  IdListDelete,
  IdListKeep,
  IdDropObject,
  IdDllCopyText,
  IdDllPeekMessage,
  IdDllTranslateMessage,
  IdDllDispatchMessage,
  IdLibraryThreads,
  IdLibraryDropTarget,
  IdTypeWindow,
  IdTypeMenuItem,
  IdTypeListBox,
  IdTypeDropObject,
  Count
};

inline constexpr std::size_t kCellCount = static_cast<std::size_t>(Cell::Count);

struct CellEntry {
  Cell cell;
  CellKind kind;
  // Slot offset, var offset, const offset of a given constant (from
  // app/definition/program_constants.h), identifier.
  uint32_t value = 0;
  // Routine cells: the routine's C symbol.
  const char* symbol = nullptr;
  // Const cells for appended texts: the text, UTF-8 (stored in the image's
  // code page).
  const char* appendedText = nullptr;
  // Subroutine cells: the routine cell they point at.
  Cell routine = Cell::Count;
  IdGroup group = IdGroup::Unit;
};

namespace layout_detail {
constexpr CellEntry routine(Cell cell, const char* symbol) {
  return {cell, CellKind::Routine, 0, symbol};
}
constexpr CellEntry slot(Cell cell, uint32_t offset) { return {cell, CellKind::Slot, offset}; }
constexpr CellEntry var(Cell cell, uint32_t offset) { return {cell, CellKind::Var, offset}; }
constexpr CellEntry given(Cell cell, uint32_t constOffset) {
  return {cell, CellKind::Const, constOffset};
}
constexpr CellEntry appended(Cell cell, const char* text) {
  return {cell, CellKind::Const, 0, nullptr, text};
}
constexpr CellEntry subroutine(Cell cell, Cell routineCell) {
  return {cell, CellKind::Subroutine, 0, nullptr, nullptr, routineCell};
}
constexpr CellEntry id(Cell cell, IdGroup group, uint32_t value) {
  return {cell, CellKind::Id, value, nullptr, nullptr, Cell::Count, group};
}
}  // namespace layout_detail

// Var offsets of the four globals (pointer-sized cells; sizeTotal is a
// 64-bit kilobyte sum, groupCounter a 32-bit integer).
inline constexpr uint32_t kVarDroppedPath = 0;
inline constexpr uint32_t kVarSizeTotal = 8;
inline constexpr uint32_t kVarGroupKey = 16;
inline constexpr uint32_t kVarGroupCounter = 24;
inline constexpr uint32_t kVarSize = 32;

inline constexpr std::array<CellEntry, kCellCount> kCells = [] {
  using namespace layout_detail;
  return std::array<CellEntry, kCellCount>{{
      routine(Cell::EntryRoutine, "qm_app_entry"),
      routine(Cell::WindowStartup, "qm_app_window_startup"),
      routine(Cell::ContextMenu, "qm_app_context_menu"),
      routine(Cell::ClearLists, "qm_app_clear_lists"),
      routine(Cell::Drop, "qm_app_drop"),
      routine(Cell::Deletion, "qm_app_deletion"),
      routine(Cell::PerFileEntry, "qm_app_per_file_entry"),
      routine(Cell::ThreadEntry, "qm_app_thread_entry"),
      routine(Cell::ExitCleanup, "qm_app_exit_cleanup"),
      routine(Cell::OpenFolder, "qm_app_open_folder"),
      routine(Cell::ToggleTrash, "qm_app_toggle_trash"),

      slot(Cell::SlotExitProgram, QM_SLOT_EXIT_PROGRAM),
      slot(Cell::SlotRunMessageLoop, QM_SLOT_RUN_MESSAGE_LOOP),
      slot(Cell::SlotLoadStartWindow, QM_SLOT_LOAD_START_WINDOW),
      slot(Cell::SlotRuntimeService, QM_SLOT_RUNTIME_SERVICE),
      slot(Cell::SlotFree, QM_SLOT_FREE),
      slot(Cell::SlotPropertyWrite, QM_SLOT_PROPERTY_WRITE),
      slot(Cell::SlotLibraryCommand, QM_SLOT_LIBRARY_COMMAND),
      slot(Cell::SlotKernelCommand, QM_SLOT_KERNEL_COMMAND),
      slot(Cell::SlotPropertyRead, QM_SLOT_PROPERTY_READ),
      slot(Cell::SlotAllocate, QM_SLOT_ALLOCATE),
      slot(Cell::SlotRuntimeError, QM_SLOT_RUNTIME_ERROR),
      slot(Cell::SlotDllCommand, QM_SLOT_DLL_COMMAND),
      slot(Cell::SlotResize, QM_SLOT_RESIZE),

      var(Cell::VarDroppedPath, kVarDroppedPath),
      var(Cell::VarSizeTotal, kVarSizeTotal),
      var(Cell::VarGroupKey, kVarGroupKey),
      var(Cell::VarGroupCounter, kVarGroupCounter),

      given(Cell::ConstEmpty, program_const::kEmptyText),
      given(Cell::ConstHistory, program_const::kHistory),
      given(Cell::ConstAllFiles, program_const::kAllFiles),
      given(Cell::ConstReal1024, program_const::kKilobyte),
      given(Cell::ConstMebibyteSuffix, program_const::kMebibyteSuffix),
      given(Cell::ConstTotalLabel, program_const::kTotalSizeLabel),
      given(Cell::ConstTilde, program_const::kTilde),
      given(Cell::ConstArrayTemplate, program_const::kEmptyArray),
      given(Cell::ConstCloseParen, program_const::kCloseParenthesis),
      given(Cell::ConstOpenParen, program_const::kOpenParenthesis),
      given(Cell::ConstKeepLabel, program_const::kKeepSizeLabel),
      given(Cell::ConstDeleteLabel, program_const::kDeleteSizeLabel),
      given(Cell::ConstWarningTitle, program_const::kWarningTitle),
      given(Cell::ConstNameMismatch, program_const::kNameMismatch),
      given(Cell::ConstDot, program_const::kDot),
      given(Cell::ConstQuote, program_const::kDoubleQuote),
      given(Cell::ConstQuoteEscape, program_const::kQuoteName),
      given(Cell::ConstNoticeTitle, program_const::kNoticeTitle),
      given(Cell::ConstDropFolderFirst, program_const::kDropFirst),
      given(Cell::ConstConfirmDelete, program_const::kConfirmDelete),
      given(Cell::ConstDone, program_const::kDone),

      appended(Cell::ConstSeparator, "/"),
      appended(Cell::ConstLeftPrefix, "未能删除 "),
      appended(Cell::ConstLeftSuffix, " 个文件："),
      appended(Cell::ConstNameJoiner, "、"),
      appended(Cell::ConstMoreNames, " 等"),
      appended(Cell::ConstSkippedPrefix, "有 "),
      appended(Cell::ConstLeftOutFiles, " 个文件"),
      appended(Cell::ConstLeftOutFolders, " 个文件夹"),
      appended(Cell::ConstLeftOutMiddle, "未能列出，已略过，其中的文件不会被删除（"),
      appended(Cell::ConstReasonNameless, "名称无法识别："),
      appended(Cell::ConstReasonUnreadable, "无法读取："),
      appended(Cell::ConstReasonJoiner, "；"),
      appended(Cell::ConstLeftOutEnd, "）。"),
      appended(Cell::ConstProgressPrefix, " - 已找到 "),
      appended(Cell::ConstProgressSuffix, " 个文件 - "),
      appended(Cell::ConstPathUnusable, "文件夹路径含有无法识别的字符，禁止拖入！"),
      appended(Cell::ConstOpenFailedPrefix, "无法打开文件夹“"),
      appended(Cell::ConstOpenFailedMiddle, "”（"),
      appended(Cell::ConstOpenFailedEnd, "），禁止拖入！"),
      appended(Cell::ConstReasonOtherFileSystem, "位于其他文件系统："),
      appended(Cell::ConstConfirmCountPrefix, "\n将删除 "),
      appended(Cell::ConstConfirmCountMiddle, " 个文件（共 "),
      appended(Cell::ConstConfirmFolder, "），位于："),
      appended(Cell::ConstCauseOpen, "（"),
      appended(Cell::ConstCauseClose, "）"),
      appended(Cell::ConstCauseChanged, "列出后已被改动"),
      appended(Cell::ConstCauseKeptChanged, "其最新版本已改动"),
      appended(Cell::ConstCauseNotListed, "不是列出的文件"),
      appended(Cell::ConstCauseFolderMoved, "拖入的文件夹已不在原处"),
      appended(Cell::ConstConfirmTrash, "确认将这些文件移到回收站？"),
      // The name of the setting that remembers "删除到回收站".
      appended(Cell::ConstTrashSetting, "deleteToTrash"),
      appended(Cell::ConstDeletingPrefix, "正在删除 "),
      appended(Cell::ConstDeletingMiddle, " / "),

      subroutine(Cell::SubroutinePerFileEntry, Cell::PerFileEntry),
      subroutine(Cell::SubroutineThreadEntry, Cell::ThreadEntry),
      subroutine(Cell::SubroutineExitCleanup, Cell::ExitCleanup),

      id(Cell::IdWindow, IdGroup::Unit, QM_WINDOW_ID),
      id(Cell::IdWindowUnit, IdGroup::Unit, QM_UNIT_WINDOW),
      id(Cell::IdMenuOptions, IdGroup::Unit, QM_UNIT_MENU_OPTIONS),
      id(Cell::IdMenuClear, IdGroup::Unit, QM_UNIT_MENU_CLEAR),
      id(Cell::IdMenuTrash, IdGroup::Unit, QM_UNIT_MENU_TRASH),
      id(Cell::IdButtonDelete, IdGroup::Unit, QM_UNIT_BUTTON_DELETE),
      id(Cell::IdListSource, IdGroup::Unit, QM_UNIT_LIST_SOURCE),
      id(Cell::IdListDelete, IdGroup::Unit, QM_UNIT_LIST_DELETE),
      id(Cell::IdListKeep, IdGroup::Unit, QM_UNIT_LIST_KEEP),
      id(Cell::IdDropObject, IdGroup::Unit, QM_UNIT_DROP_OBJECT),
      id(Cell::IdDllCopyText, IdGroup::DllCommand, 0),
      id(Cell::IdDllPeekMessage, IdGroup::DllCommand, 1),
      id(Cell::IdDllTranslateMessage, IdGroup::DllCommand, 2),
      id(Cell::IdDllDispatchMessage, IdGroup::DllCommand, 3),
      id(Cell::IdLibraryThreads, IdGroup::Library, QM_LIB_ETHREAD),
      id(Cell::IdLibraryDropTarget, IdGroup::Library, QM_LIB_EDROPTARGET),
      id(Cell::IdTypeWindow, IdGroup::UnitType, QM_TYPE_WINDOW),
      id(Cell::IdTypeMenuItem, IdGroup::UnitType, QM_TYPE_MENU_ITEM),
      id(Cell::IdTypeListBox, IdGroup::UnitType, QM_TYPE_LIST_BOX),
      id(Cell::IdTypeDropObject, IdGroup::UnitType, QM_TYPE_DROP_OBJECT),
  }};
}();

constexpr bool cellsInOrder() {
  for (std::size_t i = 0; i < kCells.size(); ++i) {
    if (static_cast<std::size_t>(kCells[i].cell) != i) return false;
  }
  return true;
}
static_assert(cellsInOrder(), "kCells lists every cell once, in the order of Cell");

// Code offset of a cell: its place in the code section's data.
constexpr uint32_t codeOffset(Cell cell) {
  return static_cast<uint32_t>(static_cast<std::size_t>(cell) * kCellSize);
}

inline constexpr uint32_t kCodeSize = static_cast<uint32_t>(kCellCount * kCellSize);

}  // namespace qm::app
