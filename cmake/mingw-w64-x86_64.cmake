# Cross-building the native 64-bit Windows program on Debian with MinGW-w64.
#
# The posix thread model is the one with std::thread and std::mutex. Every
# executable and DLL links the C and C++ runtimes and winpthreads statically, so that
# what we ship is one file that needs nothing beside the system's own DLLs.
# Programs the build runs (the image generator, the tests) run under wine64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QM_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QM_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QM_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QM_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QM_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows 8 is the oldest system the calls made need
# (SetDefaultDllDirectories, GetFileInformationByHandleEx's directory
# listing, the DPI calls where present); the headers declare what it has and
# every PE header names it as the minimum system.
set(QM_WINDOWS_MINIMUM "-Wl,--major-os-version=6,--minor-os-version=2,--major-subsystem-version=6,--minor-subsystem-version=2")
set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=0x0602 -DWINVER=0x0602")
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0602 -DWINVER=0x0602")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static ${QM_WINDOWS_MINIMUM}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static ${QM_WINDOWS_MINIMUM}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static ${QM_WINDOWS_MINIMUM}")

# The build's own Wine prefix, so that nothing of a user's ~/.wine is used or
# changed; Wine's debug channels stay quiet. Each program ends its run when
# it exits, not when every holder of its output has let go (wine_run.sh).
# Debian's wine64 package keeps its programs in /usr/lib/wine.
find_program(QM_WINE64 wine64 PATHS /usr/lib/wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR
    /usr/bin/env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all
    ${CMAKE_CURRENT_LIST_DIR}/../platform/testing/wine_run.sh ${QM_WINE64})
