// The rules for the names that a payload gives to files and folders.
#pragma once

#include <string_view>

namespace qm::payload {

// One plain file name, safe to put after a folder path: not empty, not "." or
// "..", no "/" or "\", no NUL or other control character, at most 255 bytes.
bool isPlainFileName(std::string_view name);

// The kernel module's name: "krnln.fnr" or "krnln.fne", ignoring the case of
// ASCII letters.
bool isKernelName(std::string_view name);

}  // namespace qm::payload
