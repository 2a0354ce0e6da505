// A list of a million items: what it costs to fill the model from a worker,
// to bring the view up to date, and to move to the last item. Run with
// QT_QPA_PLATFORM=offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QAbstractItemView>

#include "kernel/view/qt/qt_view.h"
#include "kernel/testing/test_window.h"

namespace qm::kernel {
namespace {

constexpr std::size_t kMillion = 1'000'000;

QApplication& application() {
  static int argc = 1;
  static char name[] = "list_view_benchmark";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

struct Window {
  Window() : runtime(testing::testProgram(code)) {
    auto qtView = std::make_unique<QtView>(runtime, QtView::Exit::ReturnToProgram);
    view = qtView.get();
    runtime.setView(std::move(qtView));
    view->loadWindow();
  }
  void fill(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
      runtime.model().addItem(testing::kLeftList, "a~(" + std::to_string(i) + ").txt");
  }
  QAbstractItemView* source() {
    return static_cast<QAbstractItemView*>(view->unitWidget(testing::kLeftList));
  }

  testing::TestCode code;
  Runtime runtime;
  QtView* view = nullptr;
};

void BM_AddItems(benchmark::State& state) {
  application();
  Window window;
  for (auto _ : state) window.fill(1000);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_AddItems);

// The classification's reads: every item's text and folder, by index.
void BM_ReadItems(benchmark::State& state) {
  application();
  Window window;
  window.fill(100000);
  for (std::size_t i = 0; i < 100000; ++i)
    window.runtime.model().setItemData(testing::kLeftList, i, "/home/u/History/set07/day123/");
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < 100000; ++i)
      window.runtime.model().readItem(testing::kLeftList, i,
                                      [&](std::string_view text, std::string_view folder) {
                                        bytes += text.size() + folder.size();
                                      });
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ReadItems);

void BM_RefreshAMillionNewItems(benchmark::State& state) {
  application();
  for (auto _ : state) {
    state.PauseTiming();
    Window window;
    window.fill(kMillion);
    state.ResumeTiming();
    window.view->refresh();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(window.source()->model()->rowCount());
  }
}
BENCHMARK(BM_RefreshAMillionNewItems)->Unit(benchmark::kMillisecond);

// One catch-up tick late in a scan: a few thousand rows more on a list that
// already shows a million. Costs O(new rows) when the view does not lay out
// the rows it already has again.
void BM_CatchUpOnAMillion(benchmark::State& state) {
  application();
  Window window;
  window.fill(kMillion);
  window.view->refresh();
  QCoreApplication::processEvents();
  for (auto _ : state) {
    window.fill(5000);
    window.view->refresh();
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_CatchUpOnAMillion)->Unit(benchmark::kMillisecond);

void BM_ShowTheLastOfAMillion(benchmark::State& state) {
  application();
  Window window;
  window.fill(kMillion);
  window.view->refresh();
  QCoreApplication::processEvents();
  int row = 0;
  for (auto _ : state) {
    row = row == 0 ? static_cast<int>(kMillion) - 1 : 0;
    window.source()->scrollTo(window.source()->model()->index(row, 0));
    window.source()->viewport()->repaint();
  }
}
BENCHMARK(BM_ShowTheLastOfAMillion)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qm::kernel
