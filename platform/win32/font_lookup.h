// A face's font file, as GDI has it installed, for SDL_ttf to read from
// memory.
#pragma once

#include <string>

// The bytes of the font GDI picks for face (a face that is not installed
// gives a Japanese substitute), and the face's index when they are a
// collection; false when GDI gives no TrueType data.
bool FindFontBytes(const char* face, std::string* bytes, int* index);
