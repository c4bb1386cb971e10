// The system asking the program to end: the kit sees it so that the board
// saves before it ends.
#pragma once

// From now on a request to end (SIGHUP, SIGTERM, SIGINT; a console's close
// on Windows) only sets a flag that EndRequested reads.
void WatchEndRequests();
bool EndRequested();
