// Giving the heap's free memory back to the system, after work that used a
// lot of it for a while (the sound prefetch's decoding scratch).
#pragma once

// Hands the pages the heap holds free back to the system; nothing changes
// for the memory still in use.
void GiveBackFreeMemory();
