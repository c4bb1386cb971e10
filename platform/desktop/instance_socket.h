// The running copy's door for a second copy: a Unix socket beside the
// one-copy lock (zarbelle.sock next to zarbelle.lock), made by the copy that
// holds the lock. A second copy, refused the lock, asks through it for the
// running copy's window to be shown, and ends.
#pragma once

// Made by the lock's holder; a stale socket of an earlier run is replaced.
// False when it cannot be made: the board then runs without it.
bool OpenInstanceSocket();

// Reads what second copies sent since the last call, never waiting: true
// when one of them asked for the window.
bool InstanceSocketAskedToShow();

// Closes and removes the socket; call while the lock is still held.
void CloseInstanceSocket();

// For a copy refused the lock: asks the running copy to show its window,
// then says on standard error, in one line, that the board is already open.
// True when the request reached the running copy.
bool AskRunningCopyToShow();
