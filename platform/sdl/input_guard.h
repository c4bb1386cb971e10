// Keeps a modal dialog and the board's mouse from getting in each other's
// way: the board holds no grab of the pointer while the dialog runs, and
// clicks made in the dialog do not reach the board afterwards.
#pragma once

// Before a modal window is shown: every grab and capture of the pointer the
// board window holds ends, and SDL takes none until the buttons are seen up
// after IgnoreMouseButtonsUntilReleased.
void ReleasePointerForModal();

// Mouse buttons read as released until every button has been seen up once,
// and pending window events are dropped.
void IgnoreMouseButtonsUntilReleased();

// The board window's own system handle (an HWND on Windows), for a modal
// window to be owned by; null without a window or where none is needed.
void* BoardWindowHandle();
