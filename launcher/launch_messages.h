// What the user is told when the program cannot start, one text per failure.
// A failure about a folder or a file adds it and the cause after the text:
// "The temporary directory is not private! (/run/user/1000: owned by user 0)".
#pragma once

namespace qm::messages {

inline constexpr const char* kCantOpenFile = "Can't open file!";
inline constexpr const char* kInvalidData = "Invalid data in the file!";
inline constexpr const char* kTrailerReadFailed = "Failed to read data from the file!";
inline constexpr const char* kInsufficientMemory = "Insufficient memory!";
inline constexpr const char* kPayloadReadFailed = "Failed to read file or invalid data in file!";
inline constexpr const char* kNoTemporaryDirectory = "Can't retrieve the temporary directory!";
inline constexpr const char* kTemporaryDirectoryNotPrivate =
    "The temporary directory is not private!";
inline constexpr const char* kCantCreateUnpackDirectory = "Can't create the unpack directory!";
inline constexpr const char* kUnpackDirectoryNotPrivate = "The unpack directory is not private!";
inline constexpr const char* kModuleNotWritten = "Can't write the module file!";
inline constexpr const char* kDecompressFailed = "Failed to decompress data!";
inline constexpr const char* kKernelNotFound = "Not found the kernel library!";
inline constexpr const char* kKernelLoadFailed = "Failed to load kernel library!";
inline constexpr const char* kKernelInvalid = "The kernel library is invalid!";
inline constexpr const char* kKernelInterfaceInvalid =
    "The interface of kernel library is invalid!";

}  // namespace qm::messages
