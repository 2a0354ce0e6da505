// How fast the directory search lists a large History folder: one flat folder
// of 100k files, and a tree of 100 sub-folders with 1000 files each walked the
// way the program's scan walks it (files first, then sub-folders).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/directory_search.h"

namespace qm::platform {
namespace {

// Owns a fresh temporary folder holding both layouts, 200,000 empty files in all, and deletes it
// on destruction. A copy would delete the same folder again, so copying is off.
class GeneratedTree {
 public:
  GeneratedTree() {
    std::string templ = (std::filesystem::temp_directory_path() / "qm-bench-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's in place, so it needs a buffer it may
    // change.
    root_ = mkdtemp(templ.data());
    std::filesystem::create_directory(root_ + "/flat");
    for (int i = 0; i < 100000; ++i) touch(root_ + "/flat/plan.~(" + std::to_string(i) + ").dat");
    for (int d = 0; d < 100; ++d) {
      const std::string folder = root_ + "/tree/sub" + std::to_string(d);
      std::filesystem::create_directories(folder);
      for (int i = 0; i < 1000; ++i) touch(folder + "/note.~(" + std::to_string(i) + ").dat");
    }
  }
  ~GeneratedTree() { std::filesystem::remove_all(root_); }
  GeneratedTree(const GeneratedTree&) = delete;
  GeneratedTree& operator=(const GeneratedTree&) = delete;

  const std::string& root() const { return root_; }

 private:
  static void touch(const std::string& path) { std::ofstream{path}; }

  std::string root_;
};

// Built on the first call and shared by both benchmarks, as the framework may call a benchmark
// function several times. Both fetch it before their timed loop, so that building it is not
// measured.
const GeneratedTree& tree() {
  static const GeneratedTree instance;
  return instance;
}

std::int64_t countFiles(const std::string& folder) {
  std::int64_t count = 0;
  auto files = DirectorySearch::start(folder + "/*.*", EntryKind::Files);
  while (auto name = files.next()) ++count;
  auto folders = DirectorySearch::start(folder + "/*.*", EntryKind::Directories);
  while (auto name = folders.next()) {
    // A Directories search also gives "." and ".."; following "." would recurse without end.
    if ((*name)[0] != '.') count += countFiles(folder + "/" + *name);
  }
  return count;
}

void BM_FlatFolder(benchmark::State& state) {
  const std::string folder = tree().root() + "/flat";
  for (auto _ : state) benchmark::DoNotOptimize(countFiles(folder));
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_FlatFolder)->Unit(benchmark::kMillisecond);

void BM_Tree(benchmark::State& state) {
  const std::string folder = tree().root() + "/tree";
  for (auto _ : state) benchmark::DoNotOptimize(countFiles(folder));
  // "tree" itself holds no files and its sub-folders 100 × 1000, so items per second compare
  // directly with the flat folder.
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_Tree)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm::platform
