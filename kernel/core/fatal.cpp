#include "kernel/core/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kernel/view/view.h"
#include "platform/process_end.h"

namespace qm::kernel {

void endWithFatalError(std::string_view message, View* view) {
  std::fprintf(stderr, "Quillmark: %.*s\n", static_cast<int>(message.size()), message.data());
  if (view != nullptr) view->showFatal(std::string(message));
  platform::endProcessNow(EXIT_FAILURE);
}

}  // namespace qm::kernel
