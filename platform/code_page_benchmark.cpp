// How fast file names cross between GB18030 and UTF-8, the conversion a scan
// makes for every file: names of plain ASCII and names of Chinese characters
// with an ASCII version marker and extension, as a backup folder holds them.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/code_page.h"

namespace qm::platform {
namespace {

// Yields 1000 names spread over 37 folders: i = 40 gives project-3/plan.~(40).dat. ASCII has the
// same bytes in GB18030 and in UTF-8, so this list serves both directions unconverted.
std::vector<std::string> asciiNames() {
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) {
    names.push_back("project-" + std::to_string(i % 37) + "/plan.~(" + std::to_string(i) + ").dat");
  }
  return names;
}

// 工作计划, 历史记录, 会议纪要 and 报告草稿, in UTF-8.
std::vector<std::string> chineseNames() {
  const char* const stems[] = {
      "\xE5\xB7\xA5\xE4\xBD\x9C\xE8\xAE\xA1\xE5\x88\x92",
      "\xE5\x8E\x86\xE5\x8F\xB2\xE8\xAE\xB0\xE5\xBD\x95",
      "\xE4\xBC\x9A\xE8\xAE\xAE\xE7\xBA\xAA\xE8\xA6\x81",
      "\xE6\x8A\xA5\xE5\x91\x8A\xE8\x8D\x89\xE7\xA8\xBF",
  };
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) {
    // The two indexes run through all 16 pairs of stems: i = 6 joins stems[2] and stems[1]. That
    // name takes 34 bytes in UTF-8, 24 of them for its eight Chinese characters.
    names.push_back(std::string(stems[i % 4]) + stems[(i / 4) % 4] + ".~(" + std::to_string(i) +
                    ").docx");
  }
  return names;
}

std::vector<std::string> inGb18030(const std::vector<std::string>& utf8Names) {
  std::vector<std::string> names;
  // The result is dereferenced without a test of ok(), so every name passed in must be valid
  // UTF-8.
  for (const auto& name : utf8Names) names.push_back(*utf8ToGb18030(name));
  return names;
}

void convertAll(benchmark::State& state, const std::vector<std::string>& names,
                Result<std::string> (*convert)(std::string_view)) {
  // Counts input bytes, so the byte rates of opposite directions have different bases: a Chinese
  // character here weighs three bytes in UTF-8 and two in GB18030.
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const auto& name : names) {
      auto converted = convert(name);
      // Keeps the compiler from dropping a conversion whose result nothing reads.
      benchmark::DoNotOptimize(converted);
      bytes += name.size();
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * names.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void Gb18030ToUtf8Ascii(benchmark::State& state) { convertAll(state, asciiNames(), gb18030ToUtf8); }
void Gb18030ToUtf8Chinese(benchmark::State& state) {
  convertAll(state, inGb18030(chineseNames()), gb18030ToUtf8);
}
void Utf8ToGb18030Ascii(benchmark::State& state) { convertAll(state, asciiNames(), utf8ToGb18030); }
void Utf8ToGb18030Chinese(benchmark::State& state) {
  convertAll(state, chineseNames(), utf8ToGb18030);
}
void GbkToUtf8Chinese(benchmark::State& state) {
  // These characters have the same two-byte codes in GBK as in GB18030, so the GB18030 list is
  // valid GBK input too.
  convertAll(state, inGb18030(chineseNames()), gbkToUtf8);
}
void Utf8ToGbkChinese(benchmark::State& state) { convertAll(state, chineseNames(), utf8ToGbk); }

BENCHMARK(Gb18030ToUtf8Ascii);
BENCHMARK(Gb18030ToUtf8Chinese);
BENCHMARK(Utf8ToGb18030Ascii);
BENCHMARK(Utf8ToGb18030Chinese);
BENCHMARK(GbkToUtf8Chinese);
BENCHMARK(Utf8ToGbkChinese);

}  // namespace
}  // namespace qm::platform
