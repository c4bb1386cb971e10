// UTF-8, as the board keeps every path and text, to and from the UTF-16 of
// the Win32 W calls.
#pragma once

#include <string>

std::wstring WideFromUtf8(const char* text);
std::string Utf8FromWide(const wchar_t* text);
// path with '/' between its parts, as the board splits paths on every
// system (Windows takes either separator).
std::string ForwardSlashes(std::string path);
