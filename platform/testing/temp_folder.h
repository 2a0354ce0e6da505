// Test support: a private folder for a test under the temporary directory,
// removed with everything in it at the end (also where a test took its
// owner's rights away). Every layer's tests make their folders with it.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace qm::platform::testing {

class TempFolder {
 public:
  // With a `leaf`, the folder is a folder of that name inside the private
  // one, for tests where the folder's own name counts ("History").
  explicit TempFolder(const std::string& leaf = "") {
    // A fresh name nobody had: create_directory is false for an existing one.
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    do {
      root_ = (base / ("qm-test-" + std::to_string(random()))).string();
    } while (!std::filesystem::create_directory(root_));
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all);
    path_ = leaf.empty() ? root_ : root_ + "/" + leaf;
    if (!leaf.empty()) std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    for (const std::string& folder : {path_, root_})
      std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(root_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

  void file(const std::string& relative, std::size_t size = 0) const {
    std::ofstream(*this / relative, std::ios::binary) << std::string(size, 'x');
  }
  void folder(const std::string& relative) const {
    std::filesystem::create_directories(*this / relative);
  }
  void link(const std::string& target, const std::string& relative) const {
    std::filesystem::create_symlink(target, *this / relative);
  }

 private:
  std::string root_;
  std::string path_;
};

}  // namespace qm::platform::testing
