// How fast a run reads a backup-shaped tree (20 folders of 50 sub-folders of
// 50 files: 50k files) when the program's depth-first walk asks for each
// folder in turn: read by the walking thread alone, and with readers ahead.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kernel/files/run_folder.h"
#include "platform/folder_handle.h"
#include "platform/processors.h"

namespace qm::kernel {
namespace {

class GeneratedTree {
 public:
  GeneratedTree() {
    // mkdtemp writes the final name over the X's in place, so it needs a string it may change.
    std::string templ = (std::filesystem::temp_directory_path() / "qm-bench-XXXXXX").string();
    root_ = std::string(mkdtemp(templ.data())) + "/History";
    for (int top = 0; top < 20; ++top) {
      for (int sub = 0; sub < 50; ++sub) {
        const std::string folder = root_ + "/d" + std::to_string(top) + "/s" + std::to_string(sub);
        std::filesystem::create_directories(folder);
        for (int file = 0; file < 50; ++file) {
          // Four files share a stem: files 0 to 3 become file0 with numbers 1 to 4, and 48 and 49
          // become file12 with 1 and 2.
          std::ofstream{folder + "/file" + std::to_string(file / 4) + ".~(" +
                        std::to_string(file % 4 + 1) + ").dat"};
        }
      }
    }
  }
  // The root is History inside the temporary folder, so its parent is what must be removed.
  ~GeneratedTree() { std::filesystem::remove_all(std::filesystem::path(root_).parent_path()); }
  GeneratedTree(const GeneratedTree&) = delete;
  GeneratedTree& operator=(const GeneratedTree&) = delete;

  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

const GeneratedTree& tree() {
  // Made at the first call and shared by all the measurements, then removed when the program ends.
  static GeneratedTree generated;
  return generated;
}

// Counts the files of a folder and those below it, asking for a folder before its sub-folders.
// Keys grow from "" to "d0" and "d0/s1"; a folder without a listing counts as 0.
int64_t walk(RunFolder& run, const std::string& key) {
  const FolderListing* listing = run.listing(key);
  if (listing == nullptr) return 0;
  int64_t files = static_cast<int64_t>(listing->files.size());
  for (const SubFolderRecord& sub : listing->subFolders) {
    const std::string_view name = listing->name(sub.nameOffset, sub.nameLength);
    files += walk(run, key.empty() ? std::string(name) : key + "/" + std::string(name));
  }
  return files;
}

void BM_ReadTreeInWalkOrder(benchmark::State& state) {
  RunFolder::Options options;
  options.readers = static_cast<unsigned>(state.range(0));
  int64_t files = 0;
  for (auto _ : state) {
    // Held anew in each round, so that no listing from the round before is reused.
    auto run = RunFolder::hold(tree().root(), options);
    if (!run) {
      state.SkipWithError(run.error().message.c_str());
      return;
    }
    files = walk(**run, "");
    benchmark::DoNotOptimize((*run)->leftOut());
  }
  state.counters["files"] = static_cast<double>(files);
  // `files` is the count of one walk, not a sum: ten rounds of 50,000 files make 500,000 items.
  state.SetItemsProcessed(state.iterations() * files);
}
// Runs with no readers and with one per usable processor. Real time is measured because processor
// time would by default leave out the reader threads.
BENCHMARK(BM_ReadTreeInWalkOrder)
    ->Arg(0)
    ->Arg(static_cast<int64_t>(platform::usableProcessors()))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace qm::kernel
