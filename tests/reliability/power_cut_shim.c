/* A power cut, simulated: loaded into the board (LD_PRELOAD), it records
 * what the disk would hold if the power went now, under the pessimistic
 * rule that only what was flushed survives. At each successful fsync or
 * fdatasync of a file below ZARBELLE_CUT_ROOT the file's bytes are kept
 * (ZARBELLE_CUT_STORE/data-INODE-SEQ, with latest-INODE naming the newest);
 * at each one of a folder there, the folder's entries as they stand
 * (dir-PATH, one "INODE SEQ NAME" line each, "d - NAME" for folders), so a
 * rename or a new name survives only once its folder was flushed.
 * power_cut_rebuild.py makes the folder the disk would show from these. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

static atomic_long sequence = 1;

static void Escape(const char* rel, char* out, size_t size) {
  size_t n = 0;
  if (*rel == '\0') rel = ".";
  for (; *rel != '\0' && n + 1 < size; ++rel) out[n++] = *rel == '/' ? '%' : *rel;
  out[n] = '\0';
}

/* Writes text to path whole: a scratch file of this thread, then renamed. */
static void Put(const char* store, const char* path, const char* text, size_t size) {
  char scratch[PATH_MAX];
  snprintf(scratch, sizeof scratch, "%s/.scratch-%ld", store, (long)syscall(SYS_gettid));
  int fd = open(scratch, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  while (size > 0) {
    ssize_t n = write(fd, text, size);
    if (n <= 0) break;
    text += n;
    size -= (size_t)n;
  }
  close(fd);
  rename(scratch, path);
}

static long LatestOf(const char* store, unsigned long inode) {
  char path[PATH_MAX];
  snprintf(path, sizeof path, "%s/latest-%lu", store, inode);
  FILE* file = fopen(path, "r");
  long seq = -1;
  if (file != NULL) {
    if (fscanf(file, "%ld", &seq) != 1) seq = -1;
    fclose(file);
  }
  return seq;
}

static void Record(int fd) {
  const char* root = getenv("ZARBELLE_CUT_ROOT");
  const char* store = getenv("ZARBELLE_CUT_STORE");
  if (root == NULL || store == NULL) return;
  char link[64], path[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, path, sizeof path - 1);
  if (n < 0) return;
  path[n] = '\0';
  size_t length = strlen(root);
  if (strncmp(path, root, length) != 0 || (path[length] != '\0' && path[length] != '/')) return;
  const char* rel = path[length] == '\0' ? "" : path + length + 1;
  struct stat info;
  if (fstat(fd, &info) != 0) return;
  char out[PATH_MAX];
  if (S_ISREG(info.st_mode)) {
    char* data = malloc(info.st_size > 0 ? (size_t)info.st_size : 1);
    if (data == NULL) return;
    /* The board's descriptor may be open for writing only. */
    int reader = open(link, O_RDONLY | O_CLOEXEC);
    ssize_t got = reader >= 0 ? pread(reader, data, (size_t)info.st_size, 0) : -1;
    if (reader >= 0) close(reader);
    if (got < 0) got = 0;
    long seq = atomic_fetch_add(&sequence, 1);
    snprintf(out, sizeof out, "%s/data-%lu-%ld", store, (unsigned long)info.st_ino, seq);
    Put(store, out, data, (size_t)got);
    free(data);
    char text[32];
    int size = snprintf(text, sizeof text, "%ld\n", seq);
    snprintf(out, sizeof out, "%s/latest-%lu", store, (unsigned long)info.st_ino);
    Put(store, out, text, (size_t)size);
  } else if (S_ISDIR(info.st_mode)) {
    DIR* folder = opendir(path);
    if (folder == NULL) return;
    size_t capacity = 4096, used = 0;
    char* listing = malloc(capacity);
    struct dirent* entry;
    while (listing != NULL && (entry = readdir(folder)) != NULL) {
      if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
      struct stat child;
      if (fstatat(dirfd(folder), entry->d_name, &child, AT_SYMLINK_NOFOLLOW) != 0) continue;
      char line[PATH_MAX + 64];
      int size;
      if (S_ISDIR(child.st_mode)) {
        size = snprintf(line, sizeof line, "d - %s\n", entry->d_name);
      } else if (S_ISREG(child.st_mode)) {
        size = snprintf(line, sizeof line, "%lu %ld %s\n", (unsigned long)child.st_ino,
                        LatestOf(store, (unsigned long)child.st_ino), entry->d_name);
      } else {
        continue;
      }
      if (used + (size_t)size > capacity) {
        capacity = 2 * (used + (size_t)size);
        listing = realloc(listing, capacity);
        if (listing == NULL) break;
      }
      memcpy(listing + used, line, (size_t)size);
      used += (size_t)size;
    }
    closedir(folder);
    if (listing == NULL) return;
    char name[PATH_MAX];
    Escape(rel, name, sizeof name);
    snprintf(out, sizeof out, "%s/dir-%s", store, name);
    Put(store, out, listing, used);
    free(listing);
  }
}

int fsync(int fd) {
  static int (*real)(int);
  if (real == NULL) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  int result = real(fd);
  if (result == 0) Record(fd);
  return result;
}

int fdatasync(int fd) {
  static int (*real)(int);
  if (real == NULL) real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
  int result = real(fd);
  if (result == 0) Record(fd);
  return result;
}
