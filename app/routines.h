// The routines the runtime calls, by the C names their routine cells hold
// (app/code_layout.h). Each takes its event's arguments as cells.
#pragma once

#include <cstdint>

#include "runtime/runtime_abi.h"

extern "C" {
// Entry routine: runs the program until the main window is closed.
void qm_app_entry(uint32_t count, const qm_cell* args);
// Exit clean-up: releases the two text globals.
void qm_app_exit_cleanup(uint32_t count, const qm_cell* args);
// Window event 0: the window and its units exist.
void qm_app_window_startup(uint32_t count, const qm_cell* args);
// Event -5 of the source list: opens the context menu.
void qm_app_context_menu(uint32_t count, const qm_cell* args);
// Selection of "清空".
void qm_app_clear_lists(uint32_t count, const qm_cell* args);
// Selection of "打开文件夹…": the system's folder dialog.
void qm_app_open_folder(uint32_t count, const qm_cell* args);
void qm_app_toggle_trash(uint32_t count, const qm_cell* args);
// Event 0 of the delete button.
void qm_app_deletion(uint32_t count, const qm_cell* args);
// Event 3 of the drop object: one text, the dropped path.
void qm_app_drop(uint32_t count, const qm_cell* args);
// Start routine of a worker thread.
void qm_app_thread_entry(uint32_t count, const qm_cell* args);
// The folder scan's per-file handler, as the scan calls it: two addresses,
// of the folder prefix and of the file name.
void qm_app_per_file_entry(uint32_t count, const qm_cell* args);
}
