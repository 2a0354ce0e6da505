// The verification record (launcher/verified_modules_format.h): what it holds,
// reading and writing it, and whether it proves that the modules in a
// folder are a payload's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/file_stamp.h"
#include "platform/native_types.h"
#include "platform/private_temp_dir.h"
#include "base/result.h"

namespace qm::payload {

class PayloadBody;

// What a start knows of the executable and its payload before inflating it.
struct PayloadOrigin {
  platform::FileStamp executable;
  std::uint32_t payloadSize = 0;
  std::uint32_t directoryId = 0;
  std::uint32_t unpackedSize = 0;
  std::uint32_t streamCheck = 0;

  static PayloadOrigin of(const platform::FileStamp& executable, const PayloadBody& body);
  friend bool operator==(const PayloadOrigin&, const PayloadOrigin&) = default;
};

struct VerifiedModule {
  std::string name;
  platform::FileStamp identity;
  friend bool operator==(const VerifiedModule&, const VerifiedModule&) = default;
};

class VerifiedModules {
 public:
  VerifiedModules(PayloadOrigin origin, std::vector<VerifiedModule> modules)
      : origin_(std::move(origin)), modules_(std::move(modules)) {}

  // Refuses anything but a well-formed record whose every name is a plain
  // file name; the message says what is wrong, for the tests.
  static Result<VerifiedModules> parse(std::span<const std::byte> bytes);
  std::vector<std::byte> encode() const;

  const PayloadOrigin& origin() const { return origin_; }
  const std::vector<VerifiedModule>& modules() const { return modules_; }

  // True when the record is this payload's and every module it lists is
  // still, in `folder`, the file that was checked.
  bool provesModulesOf(const PayloadOrigin& origin, platform::NativeFolder folder) const;
  // The last listed module named like the kernel, as the payload's walk
  // finds it.
  std::optional<std::string> kernelName() const;

 private:
  PayloadOrigin origin_;
  std::vector<VerifiedModule> modules_;
};

// The record in `directory`, when there is one that can be read; a file that
// is not a regular one, too long or malformed is none.
std::optional<VerifiedModules> readVerifiedRecord(const platform::PrivateDirectory& directory);

}  // namespace qm::payload
