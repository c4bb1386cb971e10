// The program's manifest as Windows reads it: narrow strings are UTF-8, so
// the A calls take the board's paths and labels as they are.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

TEST(WindowsManifest, TheActiveCodePageIsUtf8) {
  EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
}

TEST(WindowsManifest, NarrowPathsWithJapaneseNamesReachTheFileSystem) {
  char folder[MAX_PATH];
  ASSERT_GT(GetTempPathA(sizeof folder, folder), 0u);
  const std::string path = std::string(folder) + "効果音テスト.txt";
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  // The same name through the W call: the A call's bytes were UTF-8.
  const int length = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, &wide[0], length);
  EXPECT_NE(GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(DeleteFileW(wide.c_str()), 0);
}
