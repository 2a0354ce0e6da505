#include "platform/mount_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qm::platform {
namespace {

// A table as the system gives it: the root file system, a second mount of it
// (bound elsewhere), a USB stick with a space in its name, another file
// system mounted over part of it, the stick mounted once more at the same
// place, and a damaged line.
constexpr char kTable[] =
    "21 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
    "40 21 254:0 /srv/data /mnt/data rw,relatime shared:1 - ext4 /dev/vda rw\n"
    "52 21 8:17 / /media/ann/USB\\040STICK rw,nosuid - vfat /dev/sdb1 rw\n"
    "53 52 0:44 / /media/ann/USB\\040STICK/cache rw - tmpfs tmpfs rw\n"
    "this line is damaged\n"
    "61 52 8:17 / /media/ann/USB\\040STICK rw,nosuid - vfat /dev/sdb1 rw\n"
    "70 21 8:33 / /media/ann/USB rw - vfat /dev/sdc1 rw";

TEST(MountTable, FindsAMountByItsId) {
  const struct {
    std::uint64_t id;
    std::optional<std::string> mountPoint;
  } cases[] = {
      {21, "/"},          {40, "/mnt/data"}, {52, "/media/ann/USB STICK"}, {70, "/media/ann/USB"},
      {99, std::nullopt},
  };
  for (const auto& c : cases) {
    // The device and path do not count once the ID is known.
    EXPECT_EQ(mountPointOf(kTable, {0, 0, c.id}, "/elsewhere"), c.mountPoint) << c.id;
  }
}

TEST(MountTable, WithoutAnIdTakesTheDeepestMountOfTheDeviceThatHoldsThePath) {
  const struct {
    std::uint32_t major, minor;
    const char* path;
    std::optional<std::string> mountPoint;
  } cases[] = {
      {254, 0, "/home/ann/History", "/"},
      {254, 0, "/mnt/data/History", "/mnt/data"},
      {254, 0, "/mnt/database/History", "/"},  // a name that merely begins alike
      {8, 17, "/media/ann/USB STICK/History", "/media/ann/USB STICK"},
      {8, 17, "/media/ann/USB STICK", "/media/ann/USB STICK"},
      {0, 44, "/media/ann/USB STICK/cache/x", "/media/ann/USB STICK/cache"},
      {8, 33, "/media/ann/USB STICK/History", std::nullopt},
      {9, 9, "/home/ann", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mountPointOf(kTable, {c.major, c.minor, std::nullopt}, c.path), c.mountPoint)
        << c.path;
  }
}

TEST(MountTable, OneMountIsOneDeviceAndOneId) {
  EXPECT_TRUE(onSameMount({254, 0, 21}, {254, 0, 21}));
  EXPECT_FALSE(onSameMount({254, 0, 21}, {254, 0, 40})) << "one file system, bound twice";
  EXPECT_FALSE(onSameMount({254, 0, 21}, {254, 1, 21}));
  EXPECT_TRUE(onSameMount({254, 0, std::nullopt}, {254, 0, 21}))
      << "the device alone, without an ID";
  EXPECT_FALSE(onSameMount({8, 17, std::nullopt}, {254, 0, std::nullopt}));
}

}  // namespace
}  // namespace qm::platform
