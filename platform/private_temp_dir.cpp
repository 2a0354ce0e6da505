#include "platform/private_temp_dir.h"

#include <utility>
#include <variant>

namespace qm::platform {

Error PrivateDirectory::Refusal::toError(const DirectoryMessages& messages) const {
  // A folder of another user might give "not private (/tmp/a: owned by user 1001)".
  return Error{(notPrivate ? messages.notPrivate : messages.unavailable) + " (" + path + ": " +
               reason + ")"};
}

Result<PrivateDirectory> PrivateDirectory::toResult(Checked checked,
                                                    const DirectoryMessages& messages) {
  if (auto* refusal = std::get_if<Refusal>(&checked)) return refusal->toError(messages);
  // Not a Refusal, so the variant holds the folder, which is moved out together with its open
  // descriptor.
  return std::get<PrivateDirectory>(std::move(checked));
}

Result<PrivateDirectory> PrivateDirectory::open(const std::string& path, const UserId& owner,
                                                const DirectoryMessages& messages) {
  return toResult(openChecked(path, owner), messages);
}

Result<PrivateDirectory> PrivateDirectory::openChild(const std::string& name, const UserId& owner,
                                                     const DirectoryMessages& messages) const {
  return toResult(openIn(fd_.get(), name, pathOf(name), owner), messages);
}

}  // namespace qm::platform
