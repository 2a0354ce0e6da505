// The data texts of a window's lists, each kept once however many lists name
// it: the files of a folder name it in the source list and again in the keep
// or the delete list. Each text counts the lists that hold it and goes with
// the last. No lock of its own: the unit model's lock guards it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qm::kernel {

class DataTexts {
 public:
  DataTexts() = default;
  DataTexts(const DataTexts&) = delete;
  DataTexts& operator=(const DataTexts&) = delete;

  // The text kept for `data`, kept now when new, with one holder more. It
  // stays in place until its last holder lets it go.
  const std::string& hold(std::string_view data);
  // One holder of `text` (as hold() gave it) less.
  void letGo(const std::string& text);

  std::size_t size() const { return kept_.size(); }

 private:
  struct Kept {
    std::unique_ptr<const std::string> text;  // the map's key views it
    uint32_t holders = 0;
  };
  std::unordered_map<std::string_view, Kept> kept_;
};

}  // namespace qm::kernel
