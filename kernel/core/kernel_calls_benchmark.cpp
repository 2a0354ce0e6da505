// What the program's per-file calls cost inside the kernel: the text commands
// a classification makes on every name, a text value made and released, an
// item appended with its folder and read back by index.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kernel/core/commands.h"
#include "kernel/core/heap.h"
#include "kernel/core/item_store.h"
#include "kernel/testing/test_window.h"
#include "kernel/core/unit_model.h"

namespace qm::kernel {
namespace {

std::vector<std::string> fileNames(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    // Four versions share each group name: i = 5 gives "file1.~(2).dat".
    names.push_back("file" + std::to_string(i / 4) + ".~(" + std::to_string(i % 4 + 1) + ").dat");
  }
  return names;
}

// The braced cells live until the caller's full expression ends, so passing their address on
// without a copy is enough. The result comes back as raw 64 bits: the caller narrows a position to
// int32_t and hands a text to release().
uint64_t callOnCells(uint32_t offset, std::initializer_list<qm_cell> cells) {
  return findKernelCommand(offset)->onCells(
      Arguments(static_cast<uint32_t>(cells.size()), cells.begin()));
}

void release(uint64_t textResult) {
  heapFree(reinterpret_cast<void*>(static_cast<uintptr_t>(textResult)));
}

// Group key and version of one name, as the classification asks for them.
void BM_TextCommandsOnAFileName(benchmark::State& state) {
  const std::vector<std::string> names = fileNames(1000);
  // Runs on across iterations and wraps at 1000, so successive iterations take different names.
  std::size_t at = 0;
  for (auto _ : state) {
    const qm_cell name = addressCell(QM_TAG_TEXT, names[at++ % names.size()].c_str());
    // Counting from 1, "file0.~(1).dat" has its tilde at 7: the left 5 characters are the key
    // "file0", the bracket search starts at 8, and brackets at 8 and 10 leave one character from
    // 9, the version "1".
    const auto tilde = static_cast<int32_t>(callOnCells(
        QM_CMD_FIND_SUB_TEXT, {name, addressCell(QM_TAG_TEXT, "~"), {}, integerCell(0)}));
    // Released inside the loop, so the timing includes the free and no texts pile up over the
    // iterations.
    release(callOnCells(QM_CMD_LEFT_TEXT, {name, integerCell(tilde - 2)}));
    const auto open = static_cast<int32_t>(
        callOnCells(QM_CMD_FIND_TEXT,
                    {name, addressCell(QM_TAG_TEXT, "("), integerCell(tilde + 1), integerCell(1)}));
    const auto close = static_cast<int32_t>(
        callOnCells(QM_CMD_FIND_TEXT,
                    {name, addressCell(QM_TAG_TEXT, ")"), integerCell(open + 1), integerCell(1)}));
    release(callOnCells(QM_CMD_MIDDLE_TEXT,
                        {name, integerCell(open + 1), integerCell(close - open - 1)}));
  }
  // One item is one name, with all five commands run on it.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextCommandsOnAFileName);

void BM_HeapTextMadeAndReleased(benchmark::State& state) {
  const std::string name = "file012.~(10).dat";
  for (auto _ : state) {
    char* text = heapText(name);
    // Makes the text count as used, so the compiler can't drop the work that made it.
    benchmark::DoNotOptimize(text);
    heapFree(text);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeapTextMadeAndReleased);

// 50 files a folder, as in a backup tree.
void BM_ItemsAddedWithTheirFolderAndReadBack(benchmark::State& state) {
  const std::vector<std::string> names = fileNames(static_cast<int>(state.range(0)));
  std::vector<std::string> folders;
  // One folder for each started 50 names, which keeps folders[i / 50] in range below. The folder
  // for i = 1050 ends in "set1/day21/".
  for (std::size_t i = 0; i < names.size(); i += 50) {
    folders.push_back("/home/user/History/set" + std::to_string(i / 1000) + "/day" +
                      std::to_string(i / 50) + "/");
  }
  for (auto _ : state) {
    // A fresh model each time keeps the list from growing across iterations; making and destroying
    // it is timed too.
    UnitModel model(testing::testWindow());
    for (std::size_t i = 0; i < names.size(); ++i) {
      model.addItem(testing::kLeftList, names[i], folders[i / 50]);
    }
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
      model.readItem(testing::kLeftList, i, [&bytes](std::string_view text, std::string_view data) {
        bytes += text.size() + data.size();
      });
    }
    benchmark::DoNotOptimize(bytes);
  }
  // An item's append and its read back count together as one.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ItemsAddedWithTheirFolderAndReadBack)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm::kernel
