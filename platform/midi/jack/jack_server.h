// Whether a JACK server answers, asked without a word on standard error:
// JACK's own messages go nowhere (a board with no JACK server, the usual
// case, would print a screenful every second), and RtMidi makes its JACK
// ports only while a server answers (its ports print warnings of their own
// when made without one). Linux only; on the worker of the MIDI ports.
#pragma once

// True while a JACK server answers: once one has, the board holds a client
// on it without ports, told when the server ends and asking the server each
// time; ended is set (once) when it has ended, whether another server
// answers already or none does. With none, one note is printed, the first
// time.
bool JackServerAnswers(bool* ended);
// Whether the server the client was opened on still answers a question,
// asked now (a fraction of a millisecond): false once it has ended, and the
// next JackServerAnswers tells the end. A port of that server must not be
// closed once it is false: closing it crashes inside libjack.
bool JackServerStillAnswers();
// The client closed: at the worker's end.
void ForgetJackServer();
// Whether the server's port of that name is joined to a port of a client
// whose name begins with prefix. A port that went away and came back under
// the same name between two looks has lost its joins: false. Also false
// with no server or no such port.
bool JackPortJoinedTo(const char* name, const char* prefix);
