// The board's own file, zarbelle.txt, beside config.txt and se_list.txt:
// what the board keeps beyond those two (persistence/show_text.h has its
// text). Read at start after them, written with them as one save; a file
// that is missing, empty or broken gives the defaults and loses nothing
// else; lines the board does not know stay as they are.
#pragma once

#include <string>

#include "persistence/show_text.h"

struct SoundBoard;

constexpr const char* kShowFileName = "zarbelle.txt";

// Keeps the file as read at start (board_files.h reads it), so that its
// lines the board does not set are written back.
void KeepShowText(const ShowText& show);
// What the file holds now, as the board would write it: the lines as read,
// with the board's own keys set from the board.
std::string ShowFileTextOf(const SoundBoard* board);

// The mapping of the keys to the board, one line for each key in each.
void ApplyShowText(const ShowText& show, SoundBoard* board);
void FillShowText(const SoundBoard* board, ShowText* show);
