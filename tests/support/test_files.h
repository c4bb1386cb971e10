// Folders, files and environment settings for the unit tests, the same on
// every system the board builds for.
#pragma once

#include <string>

// A fresh, empty folder of the system's temporary folder, its path with '/'
// between its parts (as the layer gives paths); empty when none can be made.
std::string MakeTestFolder(const char* prefix);
// Leaves the folder if it is the current one and removes it with all in it.
void RemoveTestFolder(const std::string& folder);
// Makes the current directory path; true on success.
bool EnterFolder(const std::string& path);
std::string CurrentFolder();
// true when path names a folder, or anything at all.
bool IsFolderAt(const std::string& path);
bool ExistsAt(const std::string& path);
// Makes one folder (its parent must exist); true on success.
bool MakeFolder(const std::string& path);
// Sets the variable (value null: removes it).
void SetEnvironment(const char* name, const char* value);
// The user's data folder (SHGetFolderPathA's CSIDL_LOCAL_APPDATA) made
// folder for this process's tests: XDG_DATA_HOME, or on Windows the user's
// shell folder setting. Null puts back what was there before the first call
// (nothing when there was no call); every board test does so at its end.
void PointUserDataAt(const char* folder);
// This process's number, for names no other test run takes.
int ProcessNumber();
// true when the tests run with the rights to read any file (root; under
// Wine, which runs as the build machine's user, the same).
bool ReadsEveryFile();
