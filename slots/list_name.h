// The names the slot list holds: a file's path inside the sound folder, as
// the bytes of the list (UTF-8, or CP932 from a list written on Japanese
// Windows).
#pragma once

#include "slots/slot.h"

// What the slot list holds for a slot without a sound.
constexpr const char* kNoSoundName = "no_sound";

// True when text is well-formed UTF-8.
bool IsValidUtf8(const char* text);
// A relative path inside the sound folder: not empty, not absolute, and no
// part of it empty, "." or "..".
bool IsListableName(const char* name);
// The paths to try, in order, for a list name (each below the sound
// folder): its UTF-8 form first where the name is CP932, then the name's
// own bytes. Writes up to two into paths and returns how many; none when
// the name is empty, not listable, or too long for a path.
int SoundPathsOfListName(const char* name, char (*paths)[kPathLength]);
// The name as text to show: the name itself, or its UTF-8 form where it is
// CP932.
void ShownTextOf(const char* name, char (&shown)[kPathLength]);
