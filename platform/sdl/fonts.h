// Fonts matched through fontconfig, rendered with SDL_ttf.
#pragma once

#include <string>

bool FontsStart();
void FontsStop();
// The font file fontconfig gives for a face, preferring one with Japanese
// glyphs; empty when there is none at all.
std::string MatchFontFile(const char* face, int* index);
