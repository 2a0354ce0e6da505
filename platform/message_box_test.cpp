#include "platform/message_box.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "platform/testing/temp_folder.h"

namespace qm::platform {
namespace {

class MessageBoxTest : public ::testing::Test {
 protected:
  // A stand-in dialog tool that writes each argument it gets on a line of its own.
  void installTool(const std::string& name) {
    const std::string path = scratch / name;
    std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                        << (scratch / "arguments") << "\n";
    ::chmod(path.c_str(), 0700);
  }

  // Gives an empty string when no tool has run: the missing file fails to open and the iterators
  // are at their end at once.
  std::string recordedArguments() const {
    std::ifstream in(scratch / "arguments");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  platform::testing::TempFolder scratch;
};

TEST_F(MessageBoxTest, NoDialogWithoutADisplay) {
  installTool("zenity");
  EXPECT_FALSE(errorDialogCommand("Invalid data in the file!", {false, scratch.path()}));
}

TEST_F(MessageBoxTest, NoDialogWithoutATool) {
  EXPECT_FALSE(errorDialogCommand("m", {true, scratch.path()}));
  // Relative and empty search path entries are not searched.
  EXPECT_FALSE(errorDialogCommand("m", {true, ":.:relative"}));
}

TEST_F(MessageBoxTest, PrefersZenityThenKdialogThenXmessage) {
  installTool("xmessage");
  // The folder that does not exist comes first, so the search has to go on to the next entry.
  auto command = errorDialogCommand("m", {true, "/nonexistent:" + scratch.path()});
  ASSERT_TRUE(command);
  EXPECT_EQ(command->front(), scratch / "xmessage");
  installTool("kdialog");
  EXPECT_EQ(errorDialogCommand("m", {true, scratch.path()})->front(), scratch / "kdialog");
  installTool("zenity");
  command = errorDialogCommand("m", {true, scratch.path()});
  EXPECT_EQ(command->front(), scratch / "zenity");
  EXPECT_EQ(command->back(), "m");
}

TEST_F(MessageBoxTest, WritesTheErrorLineAndGivesTheToolTheMessageAsOneArgument) {
  installTool("kdialog");
  // A shell that parsed this text would change it at the substitutions, the semicolon and the
  // quotes; the tool must get it unaltered.
  const std::string message = "Can't open file! $(touch pwned) `id` ; \"quoted\"";
  ::testing::internal::CaptureStderr();
  showErrorMessage(message, {true, scratch.path()});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: " + message + "\n");
  // Reading the record straight away relies on showErrorMessage() waiting for the tool to finish.
  EXPECT_EQ(recordedArguments(), "--title\nError\n--error\n" + message + "\n");
}

TEST_F(MessageBoxTest, OnlyTheErrorLineWithoutADisplay) {
  installTool("zenity");
  ::testing::internal::CaptureStderr();
  showErrorMessage("Insufficient memory!", {false, scratch.path()});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: Insufficient memory!\n");
  EXPECT_EQ(recordedArguments(), "");
}

}  // namespace
}  // namespace qm::platform
