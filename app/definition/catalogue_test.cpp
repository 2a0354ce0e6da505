// The program's English catalogue over the texts the program shows, the
// ones it composes too (app/definition/catalogue/en.po).
#include <gtest/gtest.h>

#include "kernel/core/text_catalogue.h"

extern "C" const qm_text_catalogue qm_program_catalogue;

namespace qm {
namespace {

// Looks up whole texts as the program composes them. Numbers, paths and file names must come
// through unchanged, even where a path contains a word that is translated elsewhere, as in /h/文件/.
TEST(ProgramCatalogue, ShowsEveryTextInEnglish) {
  const kernel::TextCatalogue english(qm_program_catalogue, {"en-US"});
  struct Case {
    std::string_view text, shown;
  };
  // Pairs of cases pin what depends on context: 1 file against 2048 files, and the count line that
  // reads "will be deleted, in" after one question but "will be moved to the trash, from" after
  // the other. Inside brackets, the program's own causes are translated, while a system message
  // such as "Permission denied" stays.
  const Case cases[] = {
      {"▼保留文件", "▼To keep"},
      {"打开文件夹…\tCtrl+O", "Open folder…\tCtrl+O"},
      {"文件总大小:4M", "Total size: 4M"},
      {"待删除大小:-1M", "Size to delete: -1M"},
      {"Quillmark - 已找到 1 个文件 - /h/History/", "Quillmark - found 1 file - /h/History/"},
      {"Quillmark - 已找到 2048 个文件 - /h/文件/", "Quillmark - found 2048 files - /h/文件/"},
      {"此操作不可逆，确认删除？\n将删除 3 个文件（共 12M），位于：/h/History",
       "This cannot be undone. Delete the files?\n3 files (12M) will be deleted, in: /h/History"},
      {"删除到回收站", "Move to trash instead of deleting"},
      {"正在删除 1234 / 750000", "Deleting 1234 / 750000"},
      {"确认将这些文件移到回收站？\n将删除 1 个文件（共 0M），位于：/h/History",
       "Move these files to the trash?\n1 file (0M) will be moved to the trash, from: /h/History"},
      {"处理完毕！", "Done!"},
      {"处理完毕！未能删除 1 个文件：a.dat（列出后已被改动）",
       "Done! Could not delete 1 file: a.dat (changed since it was listed)"},
      {"处理完毕！未能删除 5 个文件：a.dat（其最新版本已改动）、b/c.dat（Permission "
       "denied）、d（不是列出的文件） 等",
       "Done! Could not delete 5 files: a.dat (its newest version has changed), b/c.dat "
       "(Permission denied), "
       "d (not the file that was listed) and others"},
      {"有 3 个文件、1 个文件夹未能列出，已略过，其中的文件不会被删除（名称无法识别：3 "
       "个文件；无法读取：1 个文件夹）。",
       "3 files, 1 folder could not be listed and were passed over; no file in them will be "
       "deleted (names that "
       "cannot be read: 3 files; cannot be read: 1 folder)."},
      {"无法打开文件夹“/h/History”（Permission denied），禁止拖入！",
       "The folder “/h/History” cannot be opened (Permission denied): it cannot be dropped here!"},
      {"plan.~(1).dat", "plan.~(1).dat"},  // no entry: as it is
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports all wrong texts.
  for (const Case& c : cases) EXPECT_EQ(english.shown(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace qm
