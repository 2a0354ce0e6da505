// Test support for the tree reader's tests: the run's root opened as a run
// holds it, and the files below it in the order the program's walk meets
// them ("a/b/x.dat": a folder's files, then its sub-folders in folder order).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kernel/files/tree_reader.h"
#include "platform/folder_handle.h"

namespace qm::kernel::testing {

inline platform::FolderHandle openRoot(const std::string& path) {
  auto outcome = platform::FolderHandle::OpenOutcome::Unreadable;
  std::string why;
  auto root = platform::FolderHandle::open(path, outcome, why);
  EXPECT_TRUE(root.has_value()) << why;
  return std::move(*root);
}

inline void walk(TreeReader& reader, const std::string& key, std::vector<std::string>& files) {
  const FolderListing* listing = reader.listing(key);
  ASSERT_NE(listing, nullptr) << key;
  const std::string prefix = key.empty() ? "" : key + "/";
  for (const FileRecord& file : listing->files) {
    files.push_back(prefix + std::string(listing->name(file.nameOffset, file.nameLength)));
  }
  for (const SubFolderRecord& sub : listing->subFolders) {
    walk(reader, prefix + std::string(listing->name(sub.nameOffset, sub.nameLength)), files);
  }
}

}  // namespace qm::kernel::testing
