// GetOpenFileNameA over the system's own dialog: owned by the board's
// window (which takes no input while it is open), the clicks it took kept
// from the board afterwards. The system is handed a record of its own,
// sized as it expects, and the results are copied back.
#include <windows.h>
// windows.h first
#include <commdlg.h>

#include <cstring>
#include <string>

namespace {

// The system's call, reached before platform.h leads the name to this
// layer's.
BOOL SystemOpenDialog(OPENFILENAMEA* record) {
  return GetOpenFileNameA(record);
}

}  // namespace

#include "platform/platform.h"
#include "platform/sdl/input_guard.h"
#include "platform/win32/wide_text.h"

namespace {

// A relative initial folder from the current directory (the dialog would
// take it from elsewhere).
std::string FullFolder(const char* folder) {
  if (folder == nullptr || folder[0] == '\0') return {};
  char full[MAX_PATH * 4];
  if (GetFullPathNameA(folder, sizeof full, full, nullptr) == 0) return {};
  std::string native = full;
  for (char& c : native) {
    if (c == '/') c = '\\';
  }
  return native;
}

}  // namespace

int GetOpenFileNameA(OPENFILENAMEA* record) {
  if (record == nullptr || record->lpstrFile == nullptr || record->nMaxFile == 0) return 0;
  ReleasePointerForModal();
  OPENFILENAMEA native = *record;
  native.lStructSize = sizeof native;
  native.hwndOwner = static_cast<HWND>(BoardWindowHandle());
  native.hInstance = nullptr;
  native.Flags = record->Flags | OFN_EXPLORER | OFN_NOCHANGEDIR;
  native.Flags &= ~static_cast<DWORD>(OFN_ENABLEHOOK | OFN_ENABLETEMPLATE |
                                      OFN_ENABLETEMPLATEHANDLE | OFN_ALLOWMULTISELECT);
  native.lpfnHook = nullptr;
  native.lpTemplateName = nullptr;
  const std::string initialDir = FullFolder(record->lpstrInitialDir);
  if (!initialDir.empty()) native.lpstrInitialDir = initialDir.c_str();
  // lpstrFile is both the initial file and the answer: the answer is
  // written into a copy, so a failed call leaves the record as it was.
  std::string file(record->lpstrFile, record->nMaxFile);
  file.back() = '\0';
  native.lpstrFile = &file[0];
  std::string title;
  if (record->lpstrFileTitle != nullptr && record->nMaxFileTitle > 0) {
    title.assign(record->nMaxFileTitle, '\0');
    native.lpstrFileTitle = &title[0];
  }
  const BOOL chosen = SystemOpenDialog(&native);
  IgnoreMouseButtonsUntilReleased();
  if (chosen == 0) return 0;

  // Paths come back with '/' between their parts, as on the other systems.
  std::memcpy(record->lpstrFile, ForwardSlashes(file).c_str(), record->nMaxFile);
  if (!title.empty()) std::memcpy(record->lpstrFileTitle, title.c_str(), record->nMaxFileTitle);
  record->nFileOffset = native.nFileOffset;
  record->nFileExtension = native.nFileExtension;
  record->nFilterIndex = native.nFilterIndex;
  record->Flags =
      (record->Flags & ~static_cast<DWORD>(OFN_READONLY)) | (native.Flags & OFN_READONLY);
  return 1;
}
