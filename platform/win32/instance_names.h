// Names of the one-copy objects of this user's session on Windows.
#pragma once

#include <string>

// Local\<name>-<kind>-<user>: the session's namespace, the user's name in it.
std::wstring InstanceObjectName(const char* name, const wchar_t* kind);
// The pipe remote commands come through: \\.\pipe\zarbelle-commands-<user>-
// <session> (pipes have no session namespace, so the session is in the name).
std::wstring InstanceCommandPipeName();
