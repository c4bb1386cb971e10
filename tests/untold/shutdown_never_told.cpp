// Links in place of libjack's own: a client asks to be told when its server
// ends and never is. The JACK tests built with this file show that the
// board finds a server's end by asking, and keeps that server's ports
// unclosed, even when libjack does not tell it (as it once did not, under
// load).
#include <jack/jack.h>

extern "C" void jack_on_shutdown(jack_client_t*, JackShutdownCallback, void*) {}
