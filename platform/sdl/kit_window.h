// What the window layer's other files need of the window kit.cpp keeps.
#pragma once

#include <SDL.h>

// The board window; null before InitKit and after EndKit.
SDL_Window* KitWindow();

// Presses read as released from now on until every button has been seen
// up once (GetMouseButtons then resumes SDL's capture of the pointer);
// the presses already read are forgotten and the frame pacing starts
// afresh.
void IgnoreKitButtons();
