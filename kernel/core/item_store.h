// The items of one list box, packed for lists of a million files: every text
// lies in one arena of bytes, found by its end offset; every distinct data
// text (a file's folder, shared by all files of that folder) is kept once and
// named by its number. An item costs its text's bytes and 12 bytes more.
// A store has no lock of its own: the unit model keeps every store under its
// mutex.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm::kernel {

class ItemStore {
 public:
  std::size_t size() const { return textEnds_.size(); }
  bool empty() const { return textEnds_.empty(); }

  void append(std::string_view text);
  // REQUIRES: index < size().
  std::string_view text(std::size_t index) const;
  // The empty text when never set.
  std::string_view data(std::size_t index) const;
  void setData(std::size_t index, std::string_view data);

 private:
  uint32_t intern(std::string_view data);

  std::vector<char> textBytes_;
  std::vector<uint64_t> textEnds_;
  std::vector<uint32_t> dataNumbers_;  // 0: never set; n: datas_[n - 1]
  // Each distinct data text once; the map's keys view these strings, which a
  // unique_ptr keeps in place while the vector grows.
  std::vector<std::unique_ptr<const std::string>> datas_;
  std::unordered_map<std::string_view, uint32_t> dataNumberOf_;
};

}  // namespace qm::kernel
