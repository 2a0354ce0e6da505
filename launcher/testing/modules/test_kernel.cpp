/* Stand-in kernel modules for the launcher's tests, built in three variants:
 *
 *   QM_TEST_KERNEL_GOOD        GetNewSock(1000) gives an entry that records the
 *                              image address it receives and returns; when
 *                              QM_TEST_KERNEL_RECORD names a file, the entry
 *                              also writes the image's first bytes there; it
 *                              tells the name it was loaded under, the way
 *                              the real kernel finds its folder (POSIX:
 *                              load_name_posix.cpp)
 *   QM_TEST_KERNEL_ZERO_SOCK   GetNewSock gives 0 for every interface
 *   QM_TEST_KERNEL_NO_EXPORT   no GetNewSock at all
 *
 * Every variant carries a large block of constant data so that a process that
 * maps the module touches many pages of the file when it sums the block: a
 * module truncated under it would fault there. */
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/runtime_abi.h"

extern "C" {

enum { kFillerSize = 1 << 18 };

#if defined(QM_TEST_KERNEL_GOOD)
#define FILLER_SEED 1
#elif defined(QM_TEST_KERNEL_ZERO_SOCK)
#define FILLER_SEED 2
#else
#define FILLER_SEED 3
#endif

static const unsigned char filler[kFillerSize] = {FILLER_SEED, 7, 7, 7};

QM_EXPORT uint32_t qm_test_module_checksum(void) {
  uint32_t sum = 0;
  for (uint32_t i = 0; i < kFillerSize; i += 512)
    sum += static_cast<const volatile unsigned char*>(filler)[i];
  return sum;
}

#if defined(QM_TEST_KERNEL_GOOD)

static uintptr_t received_image = 0;

QM_EXPORT uintptr_t qm_test_kernel_received_image(void) { return received_image; }

static void kernel_entry(uintptr_t image_address) {
  received_image = image_address;
  const char* record = getenv("QM_TEST_KERNEL_RECORD");
  if (record == nullptr) return;
  FILE* out = fopen(record, "w");
  if (out == nullptr) return;
  const char* image = reinterpret_cast<const char*>(image_address);
  fwrite(image, 1, strnlen(image, 64), out);
  fclose(out);
}

QM_EXPORT uintptr_t GetNewSock(uint32_t interface_number) {
  return interface_number == QM_KERNEL_INTERFACE ? reinterpret_cast<uintptr_t>(&kernel_entry) : 0;
}

#elif defined(QM_TEST_KERNEL_ZERO_SOCK)

QM_EXPORT uintptr_t GetNewSock(uint32_t interface_number) {
  (void)interface_number;
  return 0;
}

#endif

}  // extern "C"
