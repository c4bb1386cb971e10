// MinGW's <fcntl.h>, with the flags it lacks (meaningless on Windows) and
// open() for reading that shares the file as the sound engine needs.
#pragma once
#pragma GCC system_header

#include_next <fcntl.h>

#define O_CLOEXEC 0
#define O_NONBLOCK 0
#define O_NOFOLLOW 0

// open(path, O_RDONLY ...) leaves the file free to be renamed or deleted
// while it is open; other modes are the C runtime's.
int OpenShared(const char* path, int flags, ...);
#define open OpenShared
