/* The host interface of the kernel module: runs a program image without a
 * display, for the command-line runner and for tests. A host drives the run
 * the way a user drives the window: it drops a path onto a unit, presses a
 * button, chooses a menu item, reads the lists and ends the run. The kernel
 * shows message boxes and the alert signal through the host's callbacks.
 *
 * Threads. The program's window thread is a thread of the kernel's own,
 * started by qm_host_start; every qm_host_* call that acts like the user is
 * carried out there and returns when the program's handler has returned.
 * Message boxes are answered by the host's callback on the thread that shows
 * the box (the window's thread or a worker's), one at a time, so a host that
 * is waiting in qm_host_wait_threads or qm_host_activate still answers a box a
 * worker shows. A callback must not call back into the host interface.
 *
 * One run per process. Texts crossing this interface are UTF-8; a text the
 * kernel hands out is freed with qm_host_free. */
#ifndef QUILLMARK_KERNEL_HOST_API_H
#define QUILLMARK_KERNEL_HOST_API_H

#include <stddef.h>
#include <stdint.h>

#include "runtime/runtime_abi.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct qm_host qm_host;

typedef struct qm_host_callbacks {
  void* context;
  /* A message box with QM_BUTTONS_OK or QM_BUTTONS_OK_CANCEL; returns
   * QM_ANSWER_OK or QM_ANSWER_CANCEL. Null: every box is answered OK. */
  int (*message_box)(void* context, const char* title, const char* text, int buttons);
  /* The alert signal. May be null. */
  void (*alert)(void* context);
} qm_host_callbacks;

/* Binds the program image at image_address, loads its support libraries from
 * the kernel module's folder and starts the entry routine on the window
 * thread. Returns null when the image or a library cannot be used, with the
 * reason in `error` (UTF-8, NUL-terminated, cut to error_size). The run has
 * shown its window (event 0 has been handled) when this returns. */
QM_EXPORT qm_host* qm_host_start(uintptr_t image_address, const qm_host_callbacks* callbacks,
                                 char* error, size_t error_size);

/* Drops `path` onto `unit` as a file manager would: 1 when a drop target is
 * registered on that unit (its drop object's event has been handled), else 0.
 * `path` is taken byte for byte; one that is not UTF-8 or has no exact form in
 * the runtime's code page is dropped as a path without a text (deliver_drop
 * with a null path). */
QM_EXPORT int qm_host_drop(qm_host* host, uint32_t unit, const char* path);
/* Presses a button: 1 when it was enabled and its handler has run, else 0. */
QM_EXPORT int qm_host_activate(qm_host* host, uint32_t button);
/* Releases the right button over a list at (x, y): raises the list's event -5. */
QM_EXPORT void qm_host_right_release(qm_host* host, uint32_t list, int32_t x, int32_t y,
                                     int32_t modifiers);
/* The menu the program last popped up, 0 when none. */
QM_EXPORT uint32_t qm_host_popped_menu(qm_host* host);
/* Chooses a menu item: 1 when it was enabled and its handler has run, else 0. */
QM_EXPORT int qm_host_choose(qm_host* host, uint32_t menu_item);
/* Waits until every thread the program started has ended. */
QM_EXPORT void qm_host_wait_threads(qm_host* host);

QM_EXPORT uint32_t qm_host_item_count(qm_host* host, uint32_t list);
/* An item's text and its data text; null outside the list. */
QM_EXPORT char* qm_host_item_text(qm_host* host, uint32_t list, uint32_t index);
QM_EXPORT char* qm_host_item_data(qm_host* host, uint32_t list, uint32_t index);
/* What a person is shown: an item's text as its row in the window shows it
 * (a file's name as it is, a line of the program's own such as a size
 * read-out in the desktop's language), and a text of the program (a box's
 * title or message as the callback got it) in the desktop's language. The
 * second may be called from a callback. */
QM_EXPORT char* qm_host_item_shown_text(qm_host* host, uint32_t list, uint32_t index);
QM_EXPORT char* qm_host_shown_text(qm_host* host, const char* text);
QM_EXPORT int qm_host_enabled(qm_host* host, uint32_t unit);
QM_EXPORT int qm_host_visible(qm_host* host, uint32_t unit);
QM_EXPORT int32_t qm_host_integer_property(qm_host* host, uint32_t unit, uint32_t property);
QM_EXPORT char* qm_host_text_property(qm_host* host, uint32_t unit, uint32_t property);
/* The index-th file (from 0) that the held run's deletions left in place:
 * its path (UTF-8), with its QM_DELETE_* outcome in *outcome and in *cause
 * the system's words for a QM_DELETE_FAILED (UTF-8; null for the others).
 * Null past the last one. Both texts are freed with qm_host_free. */
QM_EXPORT char* qm_host_left_file(qm_host* host, uint32_t index, int32_t* outcome, char** cause);
/* How many deletions the held run has been asked for so far (0 without one):
 * may be called while a deletion runs, for a host's progress. */
QM_EXPORT uint64_t qm_host_removals_asked(qm_host* host);
/* What the held run's reading left out: the count of one QM_LEFT_OUT_* kind,
 * once the whole tree is read; 0 without a held run. */
QM_EXPORT uint64_t qm_host_left_out(qm_host* host, uint32_t what);
/* Deletes the file at `path` (UTF-8, as the lists give a file's folder and
 * name) with the held run's checks, as the program's deletion does: only the
 * listed file, unchanged, while the files at the `unchanged_count` paths of
 * `unchanged` (its kept versions) are unchanged too; `way` (QM_DELETE_WAY_*)
 * deletes it for good or moves it to the desktop's trash. Returns its
 * QM_DELETE_* outcome, with the system's words for a QM_DELETE_FAILED in
 * *cause (UTF-8, freed with qm_host_free; null for the others). A file it
 * leaves is noted for qm_host_left_file. For a host that keeps more than the
 * window does. */
QM_EXPORT int32_t qm_host_delete_listed(qm_host* host, const char* path,
                                        const char* const* unchanged, uint32_t unchanged_count,
                                        int32_t way, char** cause);
/* The var section's memory, for tests that look at the program's globals. */
QM_EXPORT void* qm_host_var_memory(qm_host* host);
QM_EXPORT void qm_host_free(char* text);

/* Waits for the program's threads, closes the main window so that the message
 * loop returns, lets the entry routine end, waits for the threads again, runs
 * the exit routines once and returns the exit code. Frees `host`. */
QM_EXPORT int32_t qm_host_end(qm_host* host);

#ifdef __cplusplus
}
#endif

#endif
