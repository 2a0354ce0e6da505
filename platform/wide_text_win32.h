// UTF-8, the form every path and message has inside the program on Windows,
// to and from UTF-16, the form the wide Win32 calls take.
#pragma once

#include <string>
#include <string_view>

namespace qm::platform {

// Invalid UTF-8 becomes U+FFFD; so does an unpaired surrogate the other way.
std::wstring toWide(std::string_view text);
std::string fromWide(std::wstring_view text);

// A file name as the system gives it, in UTF-8, exactly: an unpaired
// surrogate (which Windows allows in names) is written as its own three
// bytes, a form no valid UTF-8 has, so that such a name is refused by every
// strict UTF-8 reader instead of turning into another name.
std::string fileNameFromWide(std::wstring_view name);

// The system's text for a Win32 error code, without the closing line break.
std::string systemErrorText(unsigned long error);

}  // namespace qm::platform
