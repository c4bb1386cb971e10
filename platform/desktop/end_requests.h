// The system asking the program to end, and the display going away: the kit
// sees both so that the board saves before it ends.
#pragma once

// From now on a request to end (SIGHUP, SIGTERM, SIGINT; a console's close
// on Windows) only sets a flag that EndRequested reads.
void WatchEndRequests();
bool EndRequested();

// lost() is called when the connection to the display breaks for good, on
// the thread that found it; it ends the program and does not return.
void WatchDisplayConnection(void (*lost)());
