// The interface extension library: provides the transparent label kind, a
// text drawn straight on the window without a background of its own.
#include "runtime/runtime_abi.h"
#include "support/library_identities.h"
#include "support/transparent_label_view.h"

namespace {

enum : uint32_t { kTransparentLabel = QM_KIND_TRANSPARENT_LABEL };

void attach(const qm_kernel_services*) {}

uint64_t command(uint32_t, uint32_t, const qm_cell*) { return 0; }

void* createView(uint32_t kind, void* parent, const qm_unit_view_info* info) {
  if (kind != kTransparentLabel) return nullptr;
  return qm::support::createTransparentLabel(parent, info);
}

const uint32_t kUnitKinds[] = {kTransparentLabel, 0};

const qm_support_library kLibrary = {
    QM_SUPPORT_LIBRARY_VERSION,
    qm::support::kInterfaceLibrary.identifier,
    qm::support::kInterfaceLibrary.major,
    qm::support::kInterfaceLibrary.minor,
    attach,
    command,
    kUnitKinds,
    createView,
    nullptr,
};

}  // namespace

extern "C" QM_EXPORT const qm_support_library* describeInterfaceLibrary(void)
    QM_SUPPORT_LIBRARY_EXPORT;

const qm_support_library* describeInterfaceLibrary(void) { return &kLibrary; }
