// The rules for the names that a payload gives to files and folders: each is
// one plain file name (platform/plain_file_name.h), and one of them may name
// the kernel module.
#pragma once

#include <string_view>

#include "platform/plain_file_name.h"

namespace qm::payload {

using platform::isPlainFileName;

// The kernel module's name: "krnln.fnr" or "krnln.fne", ignoring the case of
// ASCII letters.
bool isKernelName(std::string_view name);

}  // namespace qm::payload
