// A private folder for a test, removed with everything in it at the end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace qm::platform::testing {

class TempFolder {
 public:
  TempFolder() {
    // mkdtemp replaces the X's in place, so it needs a writable buffer.
    std::string templ = (std::filesystem::temp_directory_path() / "qm-test-XXXXXX").string();
    path_ = mkdtemp(templ.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    // A test may have taken the owner's rights away, and without them the entries could not be
    // removed. Only this folder's rights are restored, not those of its subfolders.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

  // Creates or overwrites a file of `size` bytes, all 'x'; its parent folder must exist.
  void file(const std::string& relative, std::size_t size = 0) const {
    std::ofstream(*this / relative, std::ios::binary) << std::string(size, 'x');
  }
  void folder(const std::string& relative) const {
    std::filesystem::create_directories(*this / relative);
  }
  // `target` is stored as given: a relative one resolves from the link's own folder.
  void link(const std::string& target, const std::string& relative) const {
    std::filesystem::create_symlink(target, *this / relative);
  }

 private:
  std::string path_;
};

}  // namespace qm::platform::testing
