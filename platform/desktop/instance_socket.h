// The running copy's door for other programs of the same user: a Unix
// socket beside the one-copy lock (zarbelle.sock next to zarbelle.lock),
// made by the copy that holds the lock (on Windows, a named pipe of the
// user's alone). A second copy, refused the lock, asks through it for the
// running copy's window to be shown, and ends; a remote command
// (zarbelle --play 7) is sent through it as one line, which the running
// copy answers with "taken" once it is queued for the next frame.
#pragma once

// Made by the lock's holder; a stale socket of an earlier run is replaced.
// False when it cannot be made: the board then runs without it.
bool OpenInstanceSocket();

// Reads what other programs sent since the last call, never waiting: true
// when one of them asked for the window. Other lines are queued for
// TakeInstanceCommand. Only this user's programs are heard; a line too long
// for a command, or a caller that says nothing for two seconds, is dropped.
bool InstanceSocketAskedToShow();

// The oldest queued line, without its line break, into line: its length,
// or -1 when none waits.
int TakeInstanceCommand(char* line, int length);

// Callers refused or dropped since the socket opened: another user's, a
// line too long, silence, no place free.
int InstanceSocketRefusals();

// Closes and removes the socket; call while the lock is still held.
void CloseInstanceSocket();

// For a copy refused the lock: asks the running copy to show its window,
// then says on standard error, in one line, that the board is already open.
// True when the request reached the running copy.
bool AskRunningCopyToShow();

// For a program that does not run the board: sends the line (no line
// break in it) to the running copy and waits a few seconds at most for it
// to be taken. kRemoteTaken, kRemoteNoBoard or kRemoteNoAnswer.
int SendToRunningCopy(const char* line);
