/*
 * Builds the support-library table that goes into the program image, joining each library's shared
 * identity with this program's GBK display name. The rows stand in the order of the QM_LIB_
 * indexes, and the type codes of the window definition depend on that order.
 */
#include "app/definition/program_libraries.h"

#include <array>

#include "app/definition/program_ids.h"
#include "runtime/runtime_abi.h"
#include "support/library_identities.h"

namespace qm {
namespace {

struct ProgramLibrary {
  // A reference, so a table with fewer rows than QM_LIB_COUNT does not compile.
  const support::LibraryIdentity& identity;
  const char* displayName;  // GBK
};

// By library index.
const std::array<ProgramLibrary, QM_LIB_COUNT> kLibraries = {{
    {support::kKernelLibrary, "\xCF\xB5\xCD\xB3\xBA\xCB\xD0\xC4\xD6\xA7\xB3\xD6\xBF\xE2"},
    {support::kDropTargetLibrary, "\xCD\xCF\xB7\xC5\xD6\xA7\xB3\xD6\xBF\xE2"},
    {support::kInterfaceLibrary,
     "\xC0\xA9\xD5\xB9\xBD\xE7\xC3\xE6\xD6\xA7\xB3\xD6\xBF\xE2\xD2\xBB"},
    {support::kThreadLibrary, "\xB6\xE0\xCF\xDF\xB3\xCC\xD6\xA7\xB3\xD6\xBF\xE2"},
}};

// The window-definition format knows the support kinds by the library numbers
// (index + 1) this table gives their libraries.
static_assert(QM_TYPE_DROP_OBJECT == (((QM_LIB_EDROPTARGET + 1u) << 16) | QM_KIND_DROP_OBJECT));
// QM_LIB_IEXT is 2, so its library number is 3 and the type code's high half 0x0003; moving the
// library alone stops the build.
static_assert(QM_TYPE_TRANSPARENT_LABEL ==
              (((QM_LIB_IEXT + 1u) << 16) | QM_KIND_TRANSPARENT_LABEL));

}  // namespace

std::vector<SupportLibrary> programSupportLibraries() {
  std::vector<SupportLibrary> table;
  for (const ProgramLibrary& library : kLibraries) {
    const support::LibraryIdentity& id = library.identity;
    table.push_back({id.fileName, id.identifier, id.major, id.minor, library.displayName});
  }
  return table;
}

}  // namespace qm
