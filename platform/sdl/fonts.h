// Fonts the system looks up (font_lookup.h), rendered with SDL_ttf.
#pragma once

#include <string>

bool FontsStart();
void FontsStop();
