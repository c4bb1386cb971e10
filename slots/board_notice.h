// The notice band: short texts the board shows along its bottom edge, so
// that nothing fails without a word. Any part of the program posts to it
// (it needs nothing of the board); the frame draws it last.
#pragma once

#include "platform/platform.h"

// What a notice is about: a new notice on a topic replaces the one before
// it, and a topic's notice can be taken back when its cause is gone.
enum class NoticeTopic {
  kSave,            // the board files could not be written
  kSettingsUnread,  // config.txt is there but cannot be read
  kListUnread,      // se_list.txt is there but cannot be read
  kShowUnread,      // zarbelle.txt is there but cannot be read
  kListedSounds,    // sounds of the list that did not load at start
  kChosenFile,      // a file chosen or dropped that was not taken
  kDrop,            // files of a drop that were not placed
  kSoundFolder,     // the sound folder: copies, missing files
  kCount
};

// Shown until ClearBoardNotice for the topic.
constexpr int kNoticeUntilCleared = 0;
// How long a notice about one file stays.
constexpr int kNoticeFewSeconds = 6000;

// Shows the formatted text (UTF-8, Japanese like the board's own) for
// milliseconds from now, or until cleared (kNoticeUntilCleared).
void PostBoardNotice(NoticeTopic topic, int milliseconds, const char* format, ...)
    __attribute__((format(BOARD_PRINTF_FORMAT, 3, 4)));
void ClearBoardNotice(NoticeTopic topic);
// Every notice taken back (a new board starts without any).
void ClearBoardNotices();
// The topic's text while it is shown, else null.
const char* BoardNoticeText(NoticeTopic topic);

// Draws the notices shown now, newest at the bottom, in the given font and
// its size; notices whose time is up are dropped first.
void DrawBoardNotices(int font, int fontSize);
