// Who each runtime library is: the file name an image's library table names
// it by (without ".qml"), its identifier and its version. The support modules
// describe themselves with these entries, and a program's library table names
// them from here, so that the two always agree.
#pragma once

#include <cstdint>

namespace qm::support {

struct LibraryIdentity {
  const char* fileName;
  const char* identifier;  // 32 hex digits, braces and letter case as stored
  uint32_t major;
  uint32_t minor;
};

// The kernel itself: library 1 of every image.
inline constexpr LibraryIdentity kKernelLibrary{"krnln", "d09f2340818511d396f6aaf844c7e325", 5, 7};
inline constexpr LibraryIdentity kDropTargetLibrary{"edroptarget",
                                                    "{9DA96BF9CEBD45c5BFCF94CBE61671F5}", 2, 0};
inline constexpr LibraryIdentity kInterfaceLibrary{"iext", "27bb20fdd3e145e4bee3db39ddd6e64c", 2,
                                                   0};
inline constexpr LibraryIdentity kThreadLibrary{"EThread", "5F99C1642A2F4e03850721B4F5D7C3F8", 2,
                                                0};

}  // namespace qm::support
