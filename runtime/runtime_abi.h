/* The runtime interface: how the application's code, the runtime kernel and the
 * support-library modules talk to one another.
 *
 * This header is C, so that every module on either side of the boundary can
 * include it. Nothing but plain integers, pointers and the structs below
 * crosses it: no exception, no C++ or Qt type. It names no program: a
 * program's window, unit and library identifiers come with its image (this
 * program's are in app/definition/program_ids.h).
 *
 * Widths. The program image is bound for the target it runs on: a fix-up field,
 * a routine cell and every address are pointer-sized (8 bytes on x86-64).
 * Identifiers (window, unit, DLL-command, library, unit type code), property
 * numbers and command offsets stay 32-bit.
 *
 * Argument cells. A command receives its arguments as a count and an array of
 * cells, the first argument first. A cell is three 32-bit words: value low,
 * value high, type tag. An address fills both value words (low half first), a
 * real holds the low and high halves of its double, a unit reference holds the
 * window ID in value low and the unit ID in value high with the unit type code
 * as its tag. An omitted optional argument is a cell of three zero words. A
 * text argument is never a null address: a text variable holding null is passed
 * as the address of the image's const empty text.
 *
 * Results. Every slot that gives a result gives one 64-bit word: a 32-bit
 * integer or logical (0/1) in its low half, sign-extended; an address or handle
 * as it is; a real as the bits of its double. A text result is a new text value
 * from the shared heap, owned by the caller.
 *
 * Routines. The application's routines are native functions. The program
 * image's code section holds one routine cell per routine, a pointer-sized word
 * holding the function's address. The image names a routine by its cell: event
 * bindings and the header's entry word by the cell's code or image offset, a
 * subroutine pointer (type tag QM_TAG_SUBROUTINE, a kind-3 fix-up) by the
 * cell's absolute address. "To integer" of a subroutine pointer gives the
 * callable address, the function address read from the cell.
 */
#ifndef QUILLMARK_RUNTIME_RUNTIME_ABI_H
#define QUILLMARK_RUNTIME_RUNTIME_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define QM_EXPORT __declspec(dllexport)
#define QM_NORETURN __attribute__((noreturn))
#elif defined(__GNUC__)
#define QM_EXPORT __attribute__((visibility("default")))
#define QM_NORETURN __attribute__((noreturn))
#else
#define QM_EXPORT
#define QM_NORETURN
#endif

/* ---- Argument cells ---------------------------------------------------- */

typedef struct qm_cell {
  uint32_t low;
  uint32_t high;
  uint32_t tag;
} qm_cell;

/* The two value words of a cell as one word, low half first: an address, the
 * bits of a real. */
static inline uint64_t qm_cell_value(const qm_cell* cell) {
  return (uint64_t)cell->low | ((uint64_t)cell->high << 32);
}

/* The address a cell holds. */
static inline uintptr_t qm_cell_address(const qm_cell* cell) {
  return (uintptr_t)qm_cell_value(cell);
}

/* The tags are macros: C allows no enumerator above INT_MAX.
 * Any other tag is a unit type code: the cell is a unit reference. */
#define QM_TAG_OMITTED 0x00000000u
#define QM_TAG_INTEGER 0x80000301u
#define QM_TAG_REAL 0x80000601u
#define QM_TAG_TEXT 0x80000004u
#define QM_TAG_LOGICAL 0x80000002u
#define QM_TAG_SUBROUTINE 0x80000006u

/* Unit kinds of the support libraries (the low half of a unit type code). */
enum {
  QM_KIND_DROP_OBJECT = 0x0001u,      /* edroptarget */
  QM_KIND_TRANSPARENT_LABEL = 0x0005u /* iext */
};

/* Unit type codes: high half = library number counted from 1, low half = kind.
 * Library 1 is the kernel. The window-definition format stores kind data for
 * the two support kinds under the numbers an image gives edroptarget (2) and
 * iext (3). */
enum {
  QM_TYPE_WINDOW = 0x00010001u,
  QM_TYPE_MENU_ITEM = 0x00010003u,
  QM_TYPE_BUTTON = 0x0001000Bu,
  QM_TYPE_LIST_BOX = 0x0001000Fu,
  QM_TYPE_DROP_OBJECT = 0x00020000u | QM_KIND_DROP_OBJECT,
  QM_TYPE_TRANSPARENT_LABEL = 0x00030000u | QM_KIND_TRANSPARENT_LABEL
};

/* ---- Events (the event number of an event binding) -------------------- */

enum {
  QM_EVENT_WINDOW_START_UP = 0, /* window: shown with its units; no arguments */
  QM_EVENT_ACTIVATED = 0,       /* button: pressed; no arguments */
  QM_EVENT_DROPPED = 3,         /* drop object: something dropped; the first path */
  QM_EVENT_RIGHT_RELEASE = -5   /* list box: right button released over it, or the
                                   keyboard's context-menu request; x, y (inside
                                   the unit) and the modifier state (shift 1,
                                   control 2, alt 4) */
};

/* ---- Unit properties (slots 0x10 and 0x14) ----------------------------- */

enum {
  QM_PROP_WINDOW_CAPTION = 1,     /* window: caption text */
  QM_PROP_MENU_DISABLED = 2,      /* menu item: 1 = disabled */
  QM_PROP_MENU_CHECKED = 3,       /* check item: 1 = checked */
  QM_PROP_DISABLED = 6,           /* button: 1 = disabled */
  QM_PROP_WINDOW_FOLDER_TEXT = 8, /* window: a text the program keeps there; not shown */
  QM_PROP_DROP_SETTING = 11,      /* drop object: a setting, stored and not used */
  QM_PROP_LIST_CURRENT = 16       /* list box: current item index, -1 for none */
};

/* ---- Kernel commands (slot 0x0C), by command-table offset -------------- */

enum {
  QM_CMD_INTEGER_QUOTIENT = 0x44,
  QM_CMD_REMAINDER = 0x48,
  QM_CMD_MAGNITUDE = 0x5C,
  QM_CMD_TEXT_LENGTH = 0x130,
  QM_CMD_LEFT_TEXT = 0x134,
  QM_CMD_RIGHT_TEXT = 0x138,
  QM_CMD_MIDDLE_TEXT = 0x13C,
  QM_CMD_FIND_TEXT = 0x148,
  QM_CMD_FIND_SUB_TEXT = 0x14C,
  QM_CMD_INTEGER_TO_TEXT = 0x168,
  QM_CMD_REPLACE_TEXT = 0x180,
  QM_CMD_DELETE_FILE = 0x244,
  QM_CMD_FILE_EXISTS = 0x24C,
  QM_CMD_FILE_SIZE = 0x258, /* 64-bit byte count in the result word */
  QM_CMD_MESSAGE_BOX = 0x300,
  QM_CMD_ALERT = 0x304,
  QM_CMD_CONTROL_HANDLE = 0x35C, /* unit -> a handle of the kernel's own (unit_of_handle) */
  QM_CMD_POP_UP_MENU = 0x394,
  QM_CMD_LIST_COUNT = 0x3E0,
  QM_CMD_LIST_ITEM_TEXT = 0x3EC,
  QM_CMD_LIST_ITEM_DATA = 0x3F0,     /* list box, index -> the item's data text (new text) */
  QM_CMD_SET_LIST_ITEM_DATA = 0x3F4, /* list box, index, text: the kernel keeps a copy */
  QM_CMD_ADD_LIST_ITEM = 0x40C,      /* list box, text, position (not used), data text
                                        (optional): appends */
  QM_CMD_CLEAR_LIST = 0x418,
  QM_CMD_TO_INTEGER = 0x9DC
};

/* Outcome of QM_SERVICE_DELETE_LISTED. */
enum {
  QM_DELETE_DONE = 0,
  QM_DELETE_GONE = 1,         /* nothing was there */
  QM_DELETE_FAILED = 2,       /* there, but the system refused (its words in the cause) */
  QM_DELETE_CHANGED = 3,      /* no longer the file listed, or changed since (the file, or a
                                 folder on its way) */
  QM_DELETE_KEPT_CHANGED = 4, /* a file that had to stay as listed is gone or has changed */
  QM_DELETE_NOT_LISTED = 5,   /* the held run listed no such file */
  QM_DELETE_FOLDER_MOVED = 6  /* the dropped path no longer leads to the held folder */
};

/* How QM_SERVICE_DELETE_LISTED takes the file away; without it, for good. */
enum { QM_DELETE_WAY_FOR_GOOD = 0, QM_DELETE_WAY_TO_TRASH = 1 };

/* ---- Support-library commands (slot 0x08) ------------------------------ */

/* The slot takes the library's index in the image's library table (counted
 * from 0) and the command's offset in that library's command table. */
enum { QM_EDROP_REGISTER = 0x00, QM_ETHREAD_START = 0x00, QM_ETHREAD_CLOSE_HANDLE = 0x1C };

/* ---- Runtime services (slot 0x30) -------------------------------------- */

enum {
  QM_SERVICE_DIR_SEARCH = 0,         /* pattern text or 0, attribute mask, flag, &handle -> text */
  QM_SERVICE_DIR_CLOSE = 1,          /* handle */
  QM_SERVICE_PREPARE_ARRAY = 2,      /* element size, &array variable */
  QM_SERVICE_REGISTER_EXIT = 3,      /* routine cell address */
  QM_SERVICE_TAKE_SKIPPED_NAMES = 4, /* -> count of names the calling thread's searches
                                       left out (not representable), then reset to 0 */
  QM_SERVICE_HOLD_RUN_FOLDER = 5,    /* folder text -> new text: empty when held, else the
                                        system's words for why the folder cannot be (the run held
                                        before stays held then). The folder stays open until the
                                        next hold; paths below it are resolved against it
                                        (searches, sizes, deletions) */
  QM_SERVICE_LEFT_OUT = 6,           /* what (QM_LEFT_OUT_*) -> count of the held run, once its
                                        whole tree is read */
  QM_SERVICE_DELETE_LISTED = 7,      /* file path text, count n, address of n path texts, address
                                        of a text variable[, QM_DELETE_WAY_*] -> QM_DELETE_*
                                        outcome. Deletes the held run's listed file (or moves it
                                        to the desktop's trash) while it and the n listed files
                                        are unchanged since they were listed; the variable
                                        receives a new text with the system's words
                                        (QM_DELETE_FAILED: also a file the trash cannot take,
                                        which stays) or null */
  QM_SERVICE_TEXT_CATALOGUE = 8,     /* qm_text_catalogue address -> count of entries taken.
                                        Handed over before the start window loads; the
                                        catalogue stays for the whole run */
  QM_SERVICE_CHOOSE_FOLDER = 9       /* -> 1 when the user chose a folder in the system's
                                        folder dialog, which is then dropped onto the window
                                        as a file manager drops it (onto the first unit that
                                        takes drops); 0 when the dialog was cancelled */
};

/* Settings kept from one run to the next (the user's own: a settings file
 * on Linux, the registry on Windows; a host's run keeps them for that run
 * alone). A setting is an integer under a name. */
enum {
  QM_SERVICE_READ_SETTING = 20, /* name text, default -> the integer stored under the name, or
                                   the default when none is */
  QM_SERVICE_WRITE_SETTING = 21 /* name text, integer -> 0; stores it */
};

/* For a handler that keeps the window's thread busy for long (a deletion):
 * the window shows the state the program has written and repaints, taking
 * no user input meanwhile (it waits until the handler returns). */
enum {
  QM_SERVICE_PAINT_PENDING = 22 /* -> 0; on the window's thread only */
};

/* The program's texts in a further language, handed over with
 * QM_SERVICE_TEXT_CATALOGUE. The kernel shows them instead of the program's
 * own texts when the desktop asks for that language before the program's
 * own; the program's texts themselves never change. Texts are UTF-8.
 *
 * A source is a text the program shows (a caption, a label, a message, a
 * list line without a folder) or a pattern of such texts, with fields in
 * braces that its translation names again:
 *   {name}          any text, shown as it is (a file name, a folder)
 *   {name:d}        a whole number ("-" and decimal digits)
 *   {name:phrase}   a text translated in turn by the catalogue (shown as it
 *                   is when no entry takes it)
 * "{{" and "}}" stand for a brace. Two fields never meet without text
 * between them. A text without fields takes precedence over a pattern, and
 * of two patterns that take a text, the one with more fixed text. A pattern
 * of two phrases around a separator is a list ("{a:phrase}、{b:phrase}"):
 * it splits only a phrase, never a whole text, and there before any other
 * pattern, so that each item of a list is translated on its own. */
typedef struct qm_translation {
  const char* source;
  const char* translation;
} qm_translation;

typedef struct qm_text_catalogue {
  const char* source_language; /* of the program's own texts, e.g. "zh" */
  const char* language;        /* of the translations, e.g. "en" */
  uint32_t count;
  const qm_translation* entries;
} qm_text_catalogue;

/* What QM_SERVICE_LEFT_OUT counts: files and folders whose names (or the name
 * of a folder above them) have no form in the code page, folders that could
 * not be read (or were no longer the folders listed), and folders on another
 * file system than the held folder (not entered). */
enum {
  QM_LEFT_OUT_NAMELESS_FILES = 0,
  QM_LEFT_OUT_NAMELESS_FOLDERS = 1,
  QM_LEFT_OUT_UNREADABLE_FOLDERS = 2,
  QM_LEFT_OUT_OTHER_FILE_SYSTEM_FOLDERS = 3
};

/* The buttons of QM_CMD_MESSAGE_BOX (its second argument), and its answers. */
enum { QM_BUTTONS_OK = 0, QM_BUTTONS_OK_CANCEL = 1 };
enum { QM_ANSWER_OK = 0, QM_ANSWER_CANCEL = 1 };

/* The search handle variable of QM_SERVICE_DIR_SEARCH is pointer-sized
 * (uintptr_t); 0 means no search is open. */

/* ---- Run-time error codes (slot 0x00) ---------------------------------- */

enum { QM_ERROR_INDEX_ABOVE = 1, QM_ERROR_INDEX_BELOW = 4, QM_ERROR_STACK = 6 };

/* ---- The thirteen runtime slots ---------------------------------------- */

enum {
  QM_SLOT_RUNTIME_ERROR = 0x00,
  QM_SLOT_DLL_COMMAND = 0x04,
  QM_SLOT_LIBRARY_COMMAND = 0x08,
  QM_SLOT_KERNEL_COMMAND = 0x0C,
  QM_SLOT_PROPERTY_READ = 0x10,
  QM_SLOT_PROPERTY_WRITE = 0x14,
  QM_SLOT_ALLOCATE = 0x18,
  QM_SLOT_RESIZE = 0x1C,
  QM_SLOT_FREE = 0x20,
  QM_SLOT_EXIT_PROGRAM = 0x24,
  QM_SLOT_RUN_MESSAGE_LOOP = 0x28,
  QM_SLOT_LOAD_START_WINDOW = 0x2C,
  QM_SLOT_RUNTIME_SERVICE = 0x30,
  QM_SLOT_COUNT = 13
};

typedef void (*qm_slot_runtime_error)(uint32_t code, uint32_t routine, uint32_t position);
/* words: the platform function's own arguments, pointer-sized, first first.
 * routine, position: the calling routine's number and the place of the call
 * in it, which a call with another word count than the function takes
 * reports as run-time error 6. */
typedef uint64_t (*qm_slot_dll_command)(uint32_t number, uint32_t word_count,
                                        const uintptr_t* words, uint32_t routine,
                                        uint32_t position);
typedef uint64_t (*qm_slot_library_command)(uint32_t library, uint32_t offset, uint32_t count,
                                            const qm_cell* cells);
typedef uint64_t (*qm_slot_kernel_command)(uint32_t offset, uint32_t count, const qm_cell* cells);
typedef uint64_t (*qm_slot_property_read)(uint32_t window, uint32_t unit, uint32_t property,
                                          int32_t minus_one);
typedef void (*qm_slot_property_write)(uint32_t window, uint32_t unit, uint32_t property,
                                       int32_t minus_one, uint32_t low, uint32_t high);
typedef void* (*qm_slot_allocate)(uint32_t size);
typedef void* (*qm_slot_resize)(void* block, uint32_t size);
typedef void (*qm_slot_free)(void* block);
typedef void (*qm_slot_exit_program)(int32_t code);
typedef void (*qm_slot_run_message_loop)(void);
typedef void (*qm_slot_load_start_window)(uint32_t window);
typedef uint64_t (*qm_slot_runtime_service)(uint32_t service, uint32_t count,
                                            const uintptr_t* items);

/* A routine of the application, as the runtime calls it: event handlers get
 * their event's arguments as cells (event -5: three integers; drop event 3: one
 * text, or an omitted argument for a dropped path that has no form in the
 * runtime's code page); the entry routine, exit routines and thread start
 * routines get none. */
typedef void (*qm_routine)(uint32_t count, const qm_cell* args);

/* ---- The kernel module -------------------------------------------------- */

enum { QM_KERNEL_INTERFACE = 1000 };

/* Exported by the kernel module: the entry for interface 1000, else 0. */
typedef uintptr_t (*qm_get_new_sock)(uint32_t interface_number);
/* The kernel entry: binds and runs the program image at image_address. */
typedef void (*qm_kernel_entry)(uintptr_t image_address);

/* Exported by the kernel module on POSIX systems: an int, -1 as loaded. A
 * host that loads the kernel through the open file whose bytes it checked
 * (so that the kernel's load name, /proc/self/fd/<file>, names no folder)
 * stores there, before it calls GetNewSock, the descriptor of the folder it
 * holds open with the kernel's modules in it, for the kernel to load its
 * support modules from. */
#define QM_KERNEL_FOLDER_SYMBOL "qm_kernel_folder"

/* ---- Support-library modules ------------------------------------------- */

/* A support-library module exports "qm_support_library" returning its
 * description. The kernel loads the module named by the image's library table
 * from its own folder ("<file name>.qml", e.g. "EThread.qml") and checks the
 * identifier (compared without braces, ignoring letter case) and the major
 * version against the table. */
typedef struct qm_support_library qm_support_library;

/* What the kernel offers a support module: calls back into the kernel's unit
 * model and event dispatch. Opaque handles only. */
typedef struct qm_kernel_services {
  uint32_t version; /* 2 */
  /* Raises event `event` of unit `unit` of window `window` on the window's
   * thread, with `count` argument cells (copied before the call returns). */
  void (*raise_event)(uint32_t window, uint32_t unit, int32_t event, uint32_t count,
                      const qm_cell* args);
  /* Calls a routine given as a subroutine pointer (routine cell address). */
  void (*call_routine)(uintptr_t routine_cell, uint32_t count, const qm_cell* args);
  /* Native view object (QWidget*) of a unit, or null in a headless run. */
  void* (*unit_view)(uint32_t window, uint32_t unit);
  /* Allocates from / frees to the shared heap. */
  void* (*allocate)(uint32_t size);
  void (*free)(void* block);
  /* The unit that a handle from "get control window handle" names: 1 and the
   * window and unit IDs written, or 0 for an unknown handle. */
  int (*unit_of_handle)(uintptr_t handle, uint32_t* window, uint32_t* unit);
  /* A new heap text in the runtime's code page from UTF-8, which the caller
   * frees; null when the text has no exact form in the code page. */
  char* (*text_from_utf8)(const char* utf8);
  /* Starts a thread for the program that calls the routine given as a
   * subroutine pointer (routine cell address), with no arguments: 1 when it
   * was started. The kernel owns the thread: a host can wait until every
   * such thread has ended, and each is joined once its routine returns. */
  int (*start_thread)(uintptr_t routine_cell);
} qm_kernel_services;

/* What the kernel tells a unit kind's view factory about the unit. */
typedef struct qm_unit_view_info {
  uint32_t window;
  uint32_t unit;
  int32_t left, top, width, height; /* in the window's client area */
  const char* text;                 /* UTF-8: the label's text or the caption */
  int shown;
} qm_unit_view_info;

/* The version of qm_support_library this header describes. A module sets it;
 * the kernel refuses a module of another version before reading any other
 * field. */
enum { QM_SUPPORT_LIBRARY_VERSION = 1 };

struct qm_support_library {
  uint32_t version;       /* QM_SUPPORT_LIBRARY_VERSION */
  const char* identifier; /* 32 hex digits */
  uint32_t major;
  uint32_t minor;
  /* Called once after loading, before any command. */
  void (*attach)(const qm_kernel_services* kernel);
  /* Command by offset in the library's command table; returns the result word. */
  uint64_t (*command)(uint32_t offset, uint32_t count, const qm_cell* cells);
  /* Unit kinds the library provides (low half of the unit type code); 0-terminated. */
  const uint32_t* unit_kinds;
  /* Creates the view of a unit of one of its kinds as a child of `parent`
   * (QWidget*), placed and shown as `info` says; returns the QWidget*, or null
   * for a kind with no presence in the window. May be null. Window thread. */
  void* (*create_view)(uint32_t kind, void* parent, const qm_unit_view_info* info);
  /* A drop of `path` (runtime code page; null for a path that has no form in
   * it) onto unit `unit`: raises what the library's registrations say and
   * returns 1, or returns 0 when nothing is registered on that unit. May be
   * null. Window thread. */
  int (*deliver_drop)(uint32_t window, uint32_t unit, const char* path);
};

typedef const qm_support_library* (*qm_support_library_fn)(void);

/* The export's symbol name. The name is also the struct's, so a module
 * defines the function under a name of its own and gives it this symbol:
 *   QM_EXPORT const qm_support_library* describe(void) QM_SUPPORT_LIBRARY_EXPORT; */
#define QM_SUPPORT_LIBRARY_SYMBOL "qm_support_library"
#define QM_SUPPORT_LIBRARY_EXPORT __asm__(QM_SUPPORT_LIBRARY_SYMBOL)

#ifdef __cplusplus
}
#endif

#endif
