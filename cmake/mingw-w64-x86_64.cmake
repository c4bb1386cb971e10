# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 compilers. The
# -posix ones: std::thread, std::mutex and std::condition_variable need the
# POSIX threading model (the unsuffixed compilers use the win32 one).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZARBELLE_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZARBELLE_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZARBELLE_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ZARBELLE_MINGW}-windres)

# The libraries tools/windows/deps.sh cross-built, in one prefix outside the
# source tree.
if(DEFINED ENV{ZARBELLE_WIN_DEPS})
  set(ZARBELLE_WIN_DEPS $ENV{ZARBELLE_WIN_DEPS})
else()
  set(ZARBELLE_WIN_DEPS $ENV{HOME}/.cache/zarbelle/win64-deps)
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${ZARBELLE_MINGW} ${ZARBELLE_WIN_DEPS})
list(APPEND CMAKE_PREFIX_PATH ${ZARBELLE_WIN_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config sees the prefix's .pc files and none of the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} ${ZARBELLE_WIN_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
