#include "platform/midi/jack/jack_server.h"

#include <jack/jack.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

jack_client_t* watch = nullptr;        // held while the server answers
std::atomic<bool> serverEnded{false};  // set on JACK's thread when it ends
bool noted = false;
// The watches of servers that ended. Closing one crashed inside libjack
// (seen once, a server stopped under the running board), as closing the
// ports of such a server does: they are kept unclosed to the end, a little
// memory each time a server ends (in a list never destroyed, so still held
// when the program ends).
std::vector<jack_client_t*>* watchesOfEndedServers = nullptr;

void Quiet(const char*) {}

void Ended(void*) {
  serverEnded.store(true);
}

// Asks the server a question only it can answer: its graph is in shared
// memory that stays mapped after the server ends, so reading ports or joins
// from there answers for a server that is gone. Being told of the end is
// not enough on its own: under load the watch was once left untold for
// good, and the board went on using (and then closing) ports of a server
// that had ended.
bool Asked() {
  char* id = jack_get_uuid_for_client_name(watch, jack_get_client_name(watch));
  if (id == nullptr) return false;
  jack_free(id);
  return true;
}

}  // namespace

bool JackServerStillAnswers() {
  if (watch == nullptr || serverEnded.load()) return false;
  if (Asked()) return true;
  serverEnded.store(true);
  return false;
}

bool JackServerAnswers(bool* ended) {
  *ended = false;
  if (JackServerStillAnswers()) return true;
  *ended = watch != nullptr;
  ForgetJackServer();
  // Before the first client: libjack prints through these from then on.
  jack_set_error_function(Quiet);
  jack_set_info_function(Quiet);
  jack_status_t status;
  watch = jack_client_open("Zarbelle", JackNoStartServer, &status);
  if (watch == nullptr) {
    if (!noted) {
      noted = true;
      std::fprintf(stderr, "zarbelle: MIDI: no JACK server runs; looked for again every second\n");
    }
    return false;
  }
  // Never activated: it takes no part in the server's cycles, so a busy
  // machine cannot have the server drop it; it hears the server end, and
  // each look asks the server (JackServerStillAnswers).
  serverEnded.store(false);
  jack_on_shutdown(watch, Ended, nullptr);
  return true;
}

void ForgetJackServer() {
  if (watch == nullptr) return;
  if (serverEnded.load()) {
    if (watchesOfEndedServers == nullptr) watchesOfEndedServers = new std::vector<jack_client_t*>;
    watchesOfEndedServers->push_back(watch);
  } else {
    jack_client_close(watch);
  }
  watch = nullptr;
}

bool JackPortJoinedTo(const char* name, const char* prefix) {
  if (!JackServerStillAnswers()) return false;
  jack_port_t* port = jack_port_by_name(watch, name);
  if (port == nullptr) return false;
  const char** joined = jack_port_get_all_connections(watch, port);
  if (joined == nullptr) return false;
  bool found = false;
  for (const char** other = joined; *other != nullptr && !found; ++other) {
    found = std::strncmp(*other, prefix, std::strlen(prefix)) == 0;
  }
  jack_free(joined);
  return found;
}
