#include "slots/sound_folder.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "slots/list_name.h"

namespace {

constexpr const char* kSoundFolder = "se";
constexpr int kMaxNumberedNames = 1000;

// Both files hold the same bytes. A file that cannot be read is taken as
// different.
bool SameContent(const char* a, const char* b) {
  std::FILE* first = std::fopen(a, "rb");
  std::FILE* second = std::fopen(b, "rb");
  bool same = first != nullptr && second != nullptr;
  if (same) {
    std::fseek(first, 0, SEEK_END);
    std::fseek(second, 0, SEEK_END);
    same = std::ftell(first) == std::ftell(second);
    std::rewind(first);
    std::rewind(second);
  }
  static char blockA[65536];
  static char blockB[65536];
  while (same) {
    const size_t gotA = std::fread(blockA, 1, sizeof blockA, first);
    const size_t gotB = std::fread(blockB, 1, sizeof blockB, second);
    if (gotA != gotB || std::memcmp(blockA, blockB, gotA) != 0) same = false;
    if (gotA < sizeof blockA) break;
  }
  if (same && (std::ferror(first) != 0 || std::ferror(second) != 0)) same = false;
  if (first != nullptr) std::fclose(first);
  if (second != nullptr) std::fclose(second);
  return same;
}

bool Exists(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

// The n-th name to try for a file called name: name itself, then
// "stem (2).ext", "stem (3).ext", ...
std::string NumberedName(const std::string& name, int n) {
  if (n == 1) return name;
  const size_t dot = name.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot > 0;
  const std::string stem = hasExtension ? name.substr(0, dot) : name;
  const std::string extension = hasExtension ? name.substr(dot) : "";
  return stem + " (" + std::to_string(n) + ")" + extension;
}

bool Fits(const std::string& text) {
  return text.size() < kPathLength;
}

// The path of full inside the folder whose full path is folder, or empty.
std::string InsideFolder(const char* full, const char* folder) {
  const size_t length = std::strlen(folder);
  if (std::strncmp(full, folder, length) != 0 || full[length] != '/') return "";
  return full + length + 1;
}

void SetPaths(const std::string& load, const std::string& list, char (&loadPath)[kPathLength],
              char (&listName)[kPathLength]) {
  std::snprintf(loadPath, sizeof loadPath, "%s", load.c_str());
  std::snprintf(listName, sizeof listName, "%s", list.c_str());
}

bool CannotCopy(const char* chosenPath, const char* why, char (&loadPath)[kPathLength],
                char (&listName)[kPathLength]) {
  std::fprintf(stderr,
               "zarbelle: could not copy \"%s\" into the %s folder (%s); it plays from "
               "where it is until the board ends\n",
               chosenPath, kSoundFolder, why);
  SetPaths(chosenPath, FileNameOf(chosenPath), loadPath, listName);
  return false;
}

}  // namespace

bool PlaceInSoundFolder(const char* chosenPath, char (&loadPath)[kPathLength],
                        char (&listName)[kPathLength]) {
  char full[4096];
  char folder[4096];
  if (GetFullPathNameA(chosenPath, sizeof full, full, nullptr) == 0) {
    return CannotCopy(chosenPath, "it cannot be found", loadPath, listName);
  }
  if (GetFullPathNameA(kSoundFolder, sizeof folder, folder, nullptr) == 0) {
    CreateDirectoryA(kSoundFolder, nullptr);
    if (GetFullPathNameA(kSoundFolder, sizeof folder, folder, nullptr) == 0) {
      return CannotCopy(chosenPath, "the folder cannot be made", loadPath, listName);
    }
  }

  const std::string inside = InsideFolder(full, folder);
  if (!inside.empty()) {
    const std::string load = kSoundFolderPrefix + inside;
    if (IsListableName(inside.c_str()) && Fits(load)) {
      SetPaths(load, inside, loadPath, listName);
      return true;
    }
    return CannotCopy(chosenPath, "its name is too long", loadPath, listName);
  }

  const std::string name = FileNameOf(full);
  for (int n = 1; n <= kMaxNumberedNames; ++n) {
    const std::string candidate = NumberedName(name, n);
    const std::string load = kSoundFolderPrefix + candidate;
    if (!Fits(load) || !IsListableName(candidate.c_str())) {
      return CannotCopy(chosenPath, "its name is too long", loadPath, listName);
    }
    if (Exists(load.c_str())) {
      if (!SameContent(full, load.c_str())) continue;
      SetPaths(load, candidate, loadPath, listName);
      return true;
    }
    if (CopyFileA(full, load.c_str(), 1) != 0) {
      SetPaths(load, candidate, loadPath, listName);
      return true;
    }
    // Something took the name meanwhile: try the next; any other failure
    // (a full disk, a read-only folder) ends here.
    if (!Exists(load.c_str())) return CannotCopy(chosenPath, "the copy failed", loadPath, listName);
    --n;  // look at what is there now
  }
  return CannotCopy(chosenPath, "no free name", loadPath, listName);
}
