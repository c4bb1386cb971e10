/*
 * Decides where the file dialog opens, which confirmed path it may return and how that path enters
 * the record. Relative paths are made absolute against a folder before the disk is asked about
 * them. The answers come from stat at the moment of the call, so a path accepted here can still
 * vanish before it is opened.
 */
#include "platform/gtk/file_dialog_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

bool IsFolder(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// path itself when absolute, else path below base.
std::string Resolve(const std::string& base, const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  if (base.empty() || base.back() == '/') return base + path;
  return base + "/" + path;
}

// The folder part of path: "/a/b" gives "/a", "/b" gives "/".
std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string CurrentDirectory() {
  // getcwd reports a buffer that is too small with ERANGE, so the size doubles until the path
  // fits; another error gives up with an empty string.
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return "";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

DialogStart ChooseDialogStart(const OPENFILENAMEA& record, const std::string& cwd) {
  DialogStart start;
  start.path = cwd;
  if (record.lpstrInitialDir != nullptr && record.lpstrInitialDir[0] != '\0') {
    std::string initial = Resolve(cwd, record.lpstrInitialDir);
    if (IsFolder(initial)) start.path = initial;
  }
  if (record.lpstrFile == nullptr) return start;
  std::size_t length = strnlen(record.lpstrFile, record.nMaxFile);
  // A length equal to nMaxFile means no NUL was found within the buffer, so the name is ignored
  // and the folder chosen so far stands.
  if (length == 0 || length == record.nMaxFile) return start;
  std::string file(record.lpstrFile, length);
  // A bare name is looked up in the initial folder, but one with a slash, such as "sounds/a.wav",
  // is resolved against cwd.
  std::string full = Resolve(file.find('/') == std::string::npos ? start.path : cwd, file);
  if (IsRegularFile(full)) {
    start.path = full;
    start.isFile = true;
  } else if (IsFolder(FolderOf(full))) {
    start.path = FolderOf(full);
  }
  return start;
}

bool PathAcceptable(const std::string& path, DWORD flags) {
  if (path.empty()) return false;
  if ((flags & OFN_FILEMUSTEXIST) != 0 && !IsRegularFile(path)) return false;
  // A path without any slash has an empty folder part, which IsFolder rejects, so it fails this
  // flag.
  if ((flags & OFN_PATHMUSTEXIST) != 0 && !IsFolder(FolderOf(path))) {
    return false;
  }
  return true;
}

bool StoreChosenPath(const std::string& path, OPENFILENAMEA* record) {
  // The offsets are stored as 16-bit WORDs, hence the 0xFFFF limit. Each size check comes before
  // the first copy, so a refusal leaves the record unchanged.
  if (record->lpstrFile == nullptr || path.size() + 1 > record->nMaxFile || path.size() > 0xFFFF) {
    return false;
  }
  std::size_t slash = path.rfind('/');
  std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::string name = path.substr(nameStart);
  if (record->lpstrFileTitle != nullptr && name.size() + 1 > record->nMaxFileTitle) {
    return false;
  }
  // For "/a/b/song.wav" nameStart is 5 and dot is 4, so extension becomes 10, the 'w'. Searching
  // the name alone keeps a dot in a folder's name from counting.
  std::size_t dot = name.rfind('.');
  std::size_t extension = path.size();
  if (dot != std::string::npos) {
    extension = dot + 1 == name.size() ? 0 : nameStart + dot + 1;
  }
  std::memcpy(record->lpstrFile, path.c_str(), path.size() + 1);
  if (record->lpstrFileTitle != nullptr) {
    std::memcpy(record->lpstrFileTitle, name.c_str(), name.size() + 1);
  }
  record->nFileOffset = static_cast<WORD>(nameStart);
  record->nFileExtension = static_cast<WORD>(extension);
  return true;
}
