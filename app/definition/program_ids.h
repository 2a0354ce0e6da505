/* This program's identifiers: its window and units, and the places of the
 * support libraries its code calls in its own library table. The kernel and
 * the support modules know none of them; they read them from the image.
 *
 * Plain C, like the runtime interface it goes with. */
#ifndef QUILLMARK_APP_DEFINITION_PROGRAM_IDS_H
#define QUILLMARK_APP_DEFINITION_PROGRAM_IDS_H

enum {
  QM_WINDOW_ID = 0x52010001u,
  QM_UNIT_WINDOW = 0x06010000u, /* the main window's own unit */
  QM_UNIT_MENU_OPTIONS = 0x260100DEu,
  QM_UNIT_MENU_CLEAR = 0x260100DFu,
  QM_UNIT_MENU_OPEN_FOLDER = 0x260100E0u,
  QM_UNIT_MENU_TRASH = 0x260100E1u, /* the check item "删除到回收站" */
  QM_UNIT_LABEL_KEEP = 0x1601005Fu,
  QM_UNIT_LABEL_DELETE = 0x1601005Eu,
  QM_UNIT_LABEL_SOURCE = 0x1601005Du,
  QM_UNIT_BUTTON_DELETE = 0x1601005Au,
  QM_UNIT_LIST_KEEP = 0x16010052u,
  QM_UNIT_LIST_DELETE = 0x16010044u,
  QM_UNIT_LIST_SOURCE = 0x1601003Bu,
  QM_UNIT_DROP_OBJECT = 0x16010003u
};

/* Library indexes, counting the program's library table
 * (app/definition/program_libraries.h) from 0. */
enum {
  QM_LIB_KERNEL = 0,
  QM_LIB_EDROPTARGET = 1,
  QM_LIB_IEXT = 2,
  QM_LIB_ETHREAD = 3,
  QM_LIB_COUNT = 4
};

#endif
