// `quillmark PATH`: the folder named on the command line, taken as if it
// had been dropped onto the window once the window has loaded.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qm::kernel {

// The folder the first argument names, as a file manager would drop it: in
// full (a relative path counts from the working folder) and without a
// separator at its end, which a shell's completion leaves; nothing without
// an argument. UTF-8.
std::optional<std::string> startFolderOf(const std::vector<std::string>& arguments);

}  // namespace qm::kernel
