// Whether this build runs under AddressSanitizer or ThreadSanitizer. Tests
// that confine a child's address space skip themselves under a sanitizer,
// whose shadow memory needs more room than the limit leaves. GCC defines
// __SANITIZE_*__, clang answers __has_feature.
#pragma once

namespace qm::testing {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kUnderSanitizer = true;
#else
inline constexpr bool kUnderSanitizer = false;
#endif
#else
inline constexpr bool kUnderSanitizer = false;
#endif

}  // namespace qm::testing
