// MinGW's <unistd.h>, with the POSIX calls the sound engine makes that it
// lacks: positioned reads and the page size.
#pragma once
#pragma GCC system_header

#include_next <unistd.h>

#include <cstddef>

#define _SC_PAGESIZE 30

long sysconf(int name);
ssize_t pread(int fd, void* to, std::size_t bytes, off_t offset);
