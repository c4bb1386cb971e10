/* Holds reads of chosen files, to stand for a copy or a comparison that
 * takes as long as a test wants (a file of hours, or gigabytes, on a slow
 * disk). Preloaded into the program:
 *   HELD_READS_MARK     reads of a file whose path holds this text wait...
 *   HELD_READS_RELEASE  ...until a file of this name exists (at most 300 s);
 *                       the first held read makes RELEASE.waiting meanwhile.
 * Only read() is held: the board's copies and comparisons read with it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef ssize_t (*ReadFunction)(int, void*, size_t);

static int Held(int fd) {
  const char* mark = getenv("HELD_READS_MARK");
  const char* release = getenv("HELD_READS_RELEASE");
  if (mark == NULL || mark[0] == '\0' || release == NULL) return 0;
  char link[64];
  char path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, path, sizeof path - 1);
  if (length <= 0) return 0;
  path[length] = '\0';
  return strstr(path, mark) != NULL && access(release, F_OK) != 0;
}

static void WaitForRelease(void) {
  const char* release = getenv("HELD_READS_RELEASE");
  char waiting[4200];
  snprintf(waiting, sizeof waiting, "%s.waiting", release);
  const int marker = open(waiting, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (marker >= 0) close(marker);
  const struct timespec step = {0, 20 * 1000 * 1000};
  for (int i = 0; i < 300 * 50 && access(release, F_OK) != 0; ++i) nanosleep(&step, NULL);
}

ssize_t read(int fd, void* buffer, size_t count) {
  static ReadFunction next = NULL;
  if (next == NULL) next = (ReadFunction)dlsym(RTLD_NEXT, "read");
  if (Held(fd)) WaitForRelease();
  return next(fd, buffer, count);
}
