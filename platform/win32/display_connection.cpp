// Windows has no display connection that can break under a running
// program: nothing to watch.
#include "platform/desktop/display_connection.h"

void WatchDisplayConnection(void (*)()) {}
