// MinGW's <fcntl.h>, with the flags it lacks (meaningless on Windows).
#pragma once
#pragma GCC system_header

#include_next <fcntl.h>

#define O_CLOEXEC 0
#define O_NONBLOCK 0
#define O_NOFOLLOW 0
