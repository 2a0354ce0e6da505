// Appending a format's fields to a byte vector, as they lie in memory (the
// formats are packed little-endian structures).
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

namespace qm::payload {

inline void appendBytes(std::vector<std::byte>& out, const void* data, std::size_t size) {
  if (size == 0) return;
  const std::size_t end = out.size();
  out.resize(end + size);
  std::memcpy(out.data() + end, data, size);
}

template <class T>
void appendStruct(std::vector<std::byte>& out, const T& value) {
  appendBytes(out, &value, sizeof value);
}

inline void appendChars(std::vector<std::byte>& out, std::string_view text) {
  appendBytes(out, text.data(), text.size());
}

}  // namespace qm::payload
