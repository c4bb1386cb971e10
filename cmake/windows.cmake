# The Windows program's libraries, cross-built statically by
# tools/windows/deps.sh into one prefix (the toolchain file names it):
# SDL2 and SDL2_ttf (over freetype), libsndfile (with FLAC, Ogg Vorbis, Opus
# and MP3 through mpg123 and lame) and libsoxr. ZARBELLE_WINDOWS_LIBRARIES
# lists them with the system libraries they call.
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
# libsndfile's CMake files ask for Find modules it does not install: its
# pkg-config file names the static link instead.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SNDFILE REQUIRED sndfile)
add_library(sndfile_static INTERFACE)
target_include_directories(sndfile_static INTERFACE ${SNDFILE_STATIC_INCLUDE_DIRS})
target_link_directories(sndfile_static INTERFACE ${SNDFILE_STATIC_LIBRARY_DIRS})
target_link_libraries(sndfile_static INTERFACE ${SNDFILE_STATIC_LIBRARIES})
find_path(SOXR_INCLUDE_DIR soxr.h REQUIRED)
find_library(SOXR_LIBRARY soxr REQUIRED)
add_library(soxr_static INTERFACE)
target_include_directories(soxr_static INTERFACE ${SOXR_INCLUDE_DIR})
target_link_libraries(soxr_static INTERFACE ${SOXR_LIBRARY})
# libebur128, the loudness measurement, when the prefix has it (a
# cmake_library line for it in tools/windows/deps.sh). Without it the
# program measures no loudness (platform/sound/sound_loudness.cpp).
find_path(EBUR128_INCLUDE_DIR ebur128.h)
find_library(EBUR128_LIBRARY ebur128)
add_library(ebur128_static INTERFACE)
if(EBUR128_INCLUDE_DIR AND EBUR128_LIBRARY)
  target_include_directories(ebur128_static INTERFACE ${EBUR128_INCLUDE_DIR})
  target_link_libraries(ebur128_static INTERFACE ${EBUR128_LIBRARY})
  target_compile_definitions(ebur128_static INTERFACE ZARBELLE_LOUDNESS=1)
else()
  message(WARNING "libebur128 not in the Windows prefix: loudness is not measured")
endif()

# liblo, the OSC messages, when the prefix has it; without it the board has
# no OSC (platform/osc/osc_port.cpp).
find_path(LIBLO_INCLUDE_DIR lo/lo_lowlevel.h)
find_library(LIBLO_LIBRARY lo)
add_library(liblo_static INTERFACE)
if(LIBLO_INCLUDE_DIR AND LIBLO_LIBRARY)
  target_include_directories(liblo_static INTERFACE ${LIBLO_INCLUDE_DIR})
  target_link_libraries(liblo_static INTERFACE ${LIBLO_LIBRARY} ws2_32 iphlpapi)
  target_compile_definitions(liblo_static INTERFACE ZARBELLE_OSC=1)
else()
  message(WARNING "liblo not in the Windows prefix: the board has no OSC")
endif()

# RtMidi over WinMM, for MIDI controllers (a cmake_library line in
# tools/windows/deps.sh). A prefix without it builds a board that offers no
# MIDI input (platform/midi/absent/midi_ports_absent.cpp).
find_path(RTMIDI_INCLUDE_DIR RtMidi.h PATH_SUFFIXES rtmidi)
find_library(RTMIDI_LIBRARY rtmidi)
add_library(rtmidi_static INTERFACE)
if(RTMIDI_INCLUDE_DIR AND RTMIDI_LIBRARY)
  set(ZARBELLE_RTMIDI ON)
  target_include_directories(rtmidi_static INTERFACE ${RTMIDI_INCLUDE_DIR})
  target_link_libraries(rtmidi_static INTERFACE ${RTMIDI_LIBRARY} winmm)
else()
  set(ZARBELLE_RTMIDI OFF)
  message(WARNING "RtMidi not in the Windows prefix: the board offers no MIDI input")
endif()

set(ZARBELLE_WINDOWS_LIBRARIES
    # The UDP port of OSC.
    ws2_32
    # mpg123's own .pc leaves out the shell path calls it makes.
    shlwapi
    # The file dialog, the fonts through GDI, the user's folders.
    comdlg32 gdi32 shell32 ole32 user32 kernel32 advapi32)
# One .exe that imports only system DLLs.
add_link_options(-static -static-libgcc -static-libstdc++)
add_compile_definitions(UNICODE _UNICODE)

# Tests built here run under Wine, in a Wine prefix of the build folder.
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tools/windows/wine_run.sh
      ${CMAKE_BINARY_DIR}/wine)
endif()
