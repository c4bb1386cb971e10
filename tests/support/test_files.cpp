/*
 * Gives tests one set of calls for folders, environment variables and the process number on
 * Windows and elsewhere. Folder paths are UTF-8, and file system errors come back as false or an
 * empty string, or are passed over when a test folder is removed. PointUserDataAt keeps the user's
 * own setting in variables shared by its calls: the first call with a folder saves it, and null
 * restores it.
 */
#include "test_files.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

std::string MakeTestFolder(const char* prefix) {
  std::error_code error;
  const fs::path temporary = fs::temp_directory_path(error);
  if (error) return {};
  std::mt19937_64 random(
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      std::random_device{}());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path folder = temporary / (std::string(prefix) + "-" + std::to_string(random()));
    // create_directory returns false without an error for a folder that is already there, so a
    // name in use leads to another try.
    if (fs::create_directory(folder, error) && !error) {
      // The canonical path has its links resolved, so RemoveTestFolder can compare it as text with
      // the current directory.
      return fs::canonical(folder, error).generic_u8string();
    }
  }
  return {};
}

void RemoveTestFolder(const std::string& folder) {
  if (folder.empty()) return;
  std::error_code error;
  const fs::path path = fs::u8path(folder);
  const fs::path current = fs::current_path(error);
  const std::string here = current.generic_u8string();
  // Windows does not remove a folder that is a process's current directory, so step out first; the
  // prefix test also catches folders below it.
  if (here.compare(0, folder.size(), folder) == 0) fs::current_path(path.parent_path(), error);
  fs::remove_all(path, error);
}

bool EnterFolder(const std::string& path) {
  std::error_code error;
  fs::current_path(fs::u8path(path), error);
  return !error;
}

std::string CurrentFolder() {
  std::error_code error;
  const std::string path = fs::current_path(error).generic_u8string();
  return error ? std::string() : path;
}

bool IsFolderAt(const std::string& path) {
  std::error_code error;
  return fs::is_directory(fs::u8path(path), error);
}

bool ExistsAt(const std::string& path) {
  std::error_code error;
  return fs::exists(fs::u8path(path), error);
}

bool MakeFolder(const std::string& path) {
  std::error_code error;
  return fs::create_directory(fs::u8path(path), error) && !error;
}

void SetEnvironment(const char* name, const char* value) {
#ifdef _WIN32
  // The C runtime's copy and the process's own, which SDL reads.
  _putenv_s(name, value != nullptr ? value : "");
  SetEnvironmentVariableA(name, value);
#else
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
#endif
}

#ifdef _WIN32
#include <windows.h>

namespace {

constexpr const wchar_t* kShellFolders =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
bool saved = false;
// Kept apart from the text, so that a value that was absent is put back as absent.
bool hadValue = false;
std::wstring savedValue;

}  // namespace

void PointUserDataAt(const char* folder) {
  if (folder == nullptr && !saved) return;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, nullptr, 0, KEY_READ | KEY_WRITE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return;
  }
  if (!saved) {
    wchar_t value[1024];
    DWORD size = sizeof value;
    DWORD type = 0;
    hadValue = RegQueryValueExW(key, L"Local AppData", nullptr, &type,
                                reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS;
    // size is in bytes and counts the closing null: 12 bytes give 12 / 2 - 1 = 5 characters.
    if (hadValue) savedValue.assign(value, size / sizeof(wchar_t) - 1);
    // Set once, so a later call with another folder does not save the test's folder as the user's.
    saved = true;
  }
  if (folder != nullptr) {
    const std::wstring wide = fs::u8path(folder).make_preferred().wstring();
    RegSetValueExW(key, L"Local AppData", 0, REG_EXPAND_SZ,
                   reinterpret_cast<const BYTE*>(wide.c_str()),
                   static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
  } else if (hadValue) {
    RegSetValueExW(key, L"Local AppData", 0, REG_EXPAND_SZ,
                   reinterpret_cast<const BYTE*>(savedValue.c_str()),
                   static_cast<DWORD>((savedValue.size() + 1) * sizeof(wchar_t)));
  } else {
    RegDeleteValueW(key, L"Local AppData");
  }
  RegCloseKey(key);
}
#else
namespace {

bool saved = false;
bool hadValue = false;
std::string savedValue;

}  // namespace

void PointUserDataAt(const char* folder) {
  if (folder == nullptr && !saved) return;
  if (!saved) {
    const char* value = std::getenv("XDG_DATA_HOME");
    hadValue = value != nullptr;
    // Copied, since setting the variable below may invalidate what getenv returned.
    if (hadValue) savedValue = value;
    saved = true;
  }
  if (folder != nullptr) {
    SetEnvironment("XDG_DATA_HOME", folder);
  } else {
    SetEnvironment("XDG_DATA_HOME", hadValue ? savedValue.c_str() : nullptr);
  }
}
#endif

#ifdef _WIN32
int ProcessNumber() {
  return static_cast<int>(GetCurrentProcessId());
}

bool ReadsEveryFile() {
  // Wine's files are the build machine's, read with its user's rights.
  return true;
}
#else
#include <unistd.h>

int ProcessNumber() {
  return static_cast<int>(getpid());
}

bool ReadsEveryFile() {
  // Root is not held back by permission bits, and file access goes by the effective user.
  return geteuid() == 0;
}
#endif
