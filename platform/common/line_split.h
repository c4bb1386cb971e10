// What a caller of the running copy sent, read in pieces, cut into lines.
// The socket (posix/) and the named pipe (win32/) read into a buffer of
// their own and hand it here after each read.
#pragma once

// Takes every whole line out of text[0, *used) in turn: each goes to take
// without its line break (which becomes a '\0'), with context. What follows
// the last line break moves to the front of text and *used becomes its
// length. True when any call of take returned true.
bool SplitLines(char* text, int* used, bool (*take)(void* context, const char* line),
                void* context);
