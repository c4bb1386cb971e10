// The paths of the file-open dialog: where it starts, which chosen path it
// may return, and how that path is copied into the record.
#pragma once

#include <string>

#include "platform/platform.h"

// The process's current directory, or "" when it cannot be read.
std::string CurrentDirectory();

// Where the dialog starts: a file to select, or a folder to show.
struct DialogStart {
  std::string path;
  bool isFile = false;
};

// lpstrFile when it names an existing file (a name without a folder lives in
// the initial folder), else its folder when that exists; otherwise
// lpstrInitialDir (relative to cwd), or cwd when that is no folder.
DialogStart ChooseDialogStart(const OPENFILENAMEA& record, const std::string& cwd);

// OFN_FILEMUSTEXIST: path must be an existing regular file (symbolic links
// followed). OFN_PATHMUSTEXIST: its folder must exist.
bool PathAcceptable(const std::string& path, DWORD flags);

// Copies the absolute path into lpstrFile and its last component into
// lpstrFileTitle (when given), both NUL-terminated, and sets nFileOffset and
// nFileExtension (the index after the name's last '.', the index of the NUL
// when there is none, 0 when the name ends with '.'). False, with the record
// untouched, when either buffer is too small.
bool StoreChosenPath(const std::string& path, OPENFILENAMEA* record);
