// Where the system keeps the face a font handle asks for. Each desktop has
// its own lookup (fontconfig on Linux); the fonts code opens what it finds
// with SDL_ttf.
#pragma once

#include <string>
#include <vector>

struct FontFace {
  std::string file;                  // a font file on disk, or
  std::vector<unsigned char> bytes;  // the face's data handed over by the system
  int index = 0;                     // the face within a collection
};

// The face asked for, preferring one with Japanese glyphs: a face that is
// not installed, or whose substitute has no kana, gives way to any face that
// covers Japanese. False when the system has no face at all.
bool LookUpFontFace(const char* face, FontFace* found);
