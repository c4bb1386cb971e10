// launch_timed NOTE_FILE PROGRAM ARGS...: writes "launch <ns>" (monotonic
// clock) to NOTE_FILE, then replaces itself with PROGRAM, so the note is
// the moment the program starts.
#include <time.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: launch_timed NOTE_FILE PROGRAM ARGS...\n");
    return 2;
  }
  std::FILE* note = std::fopen(argv[1], "w");
  if (note == nullptr) return 2;
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::fprintf(note, "launch %lld\n",
               static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  std::fclose(note);
  execvp(argv[2], argv + 2);
  std::perror("execvp");
  return 127;
}
