// quillmark.exe as a Windows user and their system see it before it runs:
// its size, its PE header, its icon, its version and its manifest.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/wide_text_win32.h"

namespace {

std::vector<char> fileBytes(const char* path) {
  std::ifstream in(qm::platform::toWide(path).c_str(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <class T>
T at(const std::vector<char>& bytes, std::size_t offset) {
  T value{};
  if (offset + sizeof value <= bytes.size())
    std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

class ShippedExecutableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = ::LoadLibraryExW(qm::platform::toWide(QM_PROGRAM).c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override {
    if (module_ != nullptr) ::FreeLibrary(module_);
  }

  std::string resource(LPCWSTR type) const {
    HRSRC found = ::FindResourceW(module_, MAKEINTRESOURCEW(1), type);
    if (found == nullptr) return {};
    HGLOBAL loaded = ::LoadResource(module_, found);
    const auto* data = static_cast<const char*>(::LockResource(loaded));
    return data == nullptr ? std::string() : std::string(data, ::SizeofResource(module_, found));
  }

  HMODULE module_ = nullptr;
};

TEST_F(ShippedExecutableTest, IsStrippedAndSmallWithItsPayload) {
  const std::vector<char> bytes = fileBytes(QM_PROGRAM);
  EXPECT_LE(bytes.size(), 2u * 1024 * 1024);
  const auto headers =
      static_cast<std::size_t>(at<LONG>(bytes, offsetof(IMAGE_DOS_HEADER, e_lfanew)));
  const auto file = at<IMAGE_FILE_HEADER>(bytes, headers + sizeof(DWORD));
  EXPECT_EQ(file.PointerToSymbolTable, 0u) << "no symbols";
  EXPECT_EQ(file.NumberOfSymbols, 0u);
  const std::size_t sections = headers + sizeof(DWORD) + sizeof file + file.SizeOfOptionalHeader;
  for (WORD index = 0; index < file.NumberOfSections; ++index) {
    const auto section =
        at<IMAGE_SECTION_HEADER>(bytes, sections + index * sizeof(IMAGE_SECTION_HEADER));
    const std::string name(
        reinterpret_cast<const char*>(section.Name),
        strnlen(reinterpret_cast<const char*>(section.Name), IMAGE_SIZEOF_SHORT_NAME));
    // Debug sections have long names, kept in the symbol table's strings.
    EXPECT_FALSE(name.starts_with(".debug") || name.starts_with("/")) << name;
  }
}

TEST_F(ShippedExecutableTest, NamesWindows8AsItsMinimumSystem) {
  const std::vector<char> bytes = fileBytes(QM_PROGRAM);
  const auto headers =
      static_cast<std::size_t>(at<LONG>(bytes, offsetof(IMAGE_DOS_HEADER, e_lfanew)));
  const auto optional =
      at<IMAGE_OPTIONAL_HEADER64>(bytes, headers + sizeof(DWORD) + sizeof(IMAGE_FILE_HEADER));
  EXPECT_EQ(optional.Magic, IMAGE_NT_OPTIONAL_HDR64_MAGIC);
  EXPECT_EQ(optional.MajorOperatingSystemVersion, 6);
  EXPECT_EQ(optional.MinorOperatingSystemVersion, 2);
  EXPECT_EQ(optional.MajorSubsystemVersion, 6);
  EXPECT_EQ(optional.MinorSubsystemVersion, 2);
  EXPECT_EQ(optional.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

// The icon group: one entry per size, 256 written as 0.
TEST_F(ShippedExecutableTest, CarriesItsIconInEverySizeTheShellShows) {
  const std::string group = resource(RT_GROUP_ICON);
  ASSERT_GE(group.size(), 6u);
  WORD count = 0;
  std::memcpy(&count, group.data() + 4, sizeof count);
  constexpr std::size_t kEntrySize = 14;  // width, height, colours, 0, planes, bits, bytes, id
  ASSERT_EQ(group.size(), 6 + count * kEntrySize);
  std::vector<int> widths;
  for (WORD entry = 0; entry < count; ++entry) {
    const auto width = static_cast<unsigned char>(group[6 + entry * kEntrySize]);
    widths.push_back(width == 0 ? 256 : width);
  }
  for (int size : {16, 24, 32, 48, 256})
    EXPECT_NE(std::find(widths.begin(), widths.end(), size), widths.end()) << size;
  const HICON icon =
      static_cast<HICON>(::LoadImageW(module_, MAKEINTRESOURCEW(1), IMAGE_ICON, 48, 48, 0));
  EXPECT_NE(icon, nullptr);
  if (icon != nullptr) ::DestroyIcon(icon);
}

TEST_F(ShippedExecutableTest, TellsItsProductAndVersion) {
  const std::wstring path = qm::platform::toWide(QM_PROGRAM);
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
  auto text = [&](const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!::VerQueryValueW(info.data(), query.c_str(), &value, &length) || length == 0)
      return std::string();
    return qm::platform::fromWide(static_cast<const wchar_t*>(value));
  };
  EXPECT_EQ(text(L"ProductName"), "Quillmark");
  EXPECT_EQ(text(L"ProductVersion"), QM_VERSION);
  EXPECT_EQ(text(L"FileVersion"), QM_VERSION);
  EXPECT_FALSE(text(L"FileDescription").empty());
  void* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", &fixed, &length));
  const auto* version = static_cast<const VS_FIXEDFILEINFO*>(fixed);
  const std::string numbers = std::to_string(HIWORD(version->dwFileVersionMS)) + "." +
                              std::to_string(LOWORD(version->dwFileVersionMS)) + "." +
                              std::to_string(HIWORD(version->dwFileVersionLS));
  EXPECT_EQ(numbers, QM_VERSION);
}

TEST_F(ShippedExecutableTest, ItsManifestAsksForPerMonitorDpiLongPathsAndNamesItsSystems) {
  const std::string manifest = resource(RT_MANIFEST);
  EXPECT_NE(manifest.find(">PerMonitorV2"), std::string::npos);
  EXPECT_NE(manifest.find("<longPathAware"), std::string::npos);
  EXPECT_NE(manifest.find(">true</longPathAware>"), std::string::npos);
  for (const char* system : {"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",   // Windows 8
                             "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",   // 8.1
                             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})  // 10 and 11
    EXPECT_NE(manifest.find(std::string("<supportedOS Id=\"") + system), std::string::npos)
        << system;
  EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
}

}  // namespace
