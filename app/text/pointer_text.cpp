/*
 * Passes texts as plain addresses and back. textAddress leaves ownership with the text, while
 * textFromAddress makes a copy that outlives the block it was read from.
 */
#include "app/text/pointer_text.h"

#include <cstring>

#include "app/bound_cells.h"

namespace qm::app {

uintptr_t textAddress(const Text& text, CodePlace place) {
  if (text.isNull()) return 0;
  const auto address = reinterpret_cast<uintptr_t>(text.data());
  return static_cast<uintptr_t>(dllCommand(Cell::IdDllCopyText, place, {address, address, 0}));
}

Text textFromAddress(uintptr_t address) {
  if (address == 0) return Text::copyOf({});
  const char* text = reinterpret_cast<const char*>(address);
  return Text::copyOf(std::string_view(text, std::strlen(text)));
}

}  // namespace qm::app
