// The window, its events, input state, frame pacing and the kit's life
// cycle, over SDL2.
#include <SDL.h>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/common/timing_trace.h"
#include "platform/desktop/display_connection.h"
#include "platform/desktop/end_requests.h"
#include "platform/desktop/input_wait.h"
#include "platform/desktop/instance_lock.h"
#include "platform/desktop/instance_socket.h"
#include "platform/desktop/midi_ports.h"
#include "platform/desktop/pointer_grab.h"
#include "platform/desktop/udp_port.h"
#include "platform/platform.h"
#include "platform/sdl/canvas.h"
#include "platform/sdl/drop_files.h"
#include "platform/sdl/fonts.h"
#include "platform/sdl/key_codes.h"
#include "platform/sdl/kit_window.h"
#include "platform/sdl/window_view.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/sound_output.h"
#include "resources/icon.h"

namespace {

// A board whose frame has not changed for kFramesBeforeRest frames running
// rests: it waits up to kRestMilliseconds for its next frame instead of one
// display period, and any event (a press, a key, the mouse moved over it, a
// window or device event) or an OSC or MIDI message ends the wait at once,
// as a press always does. The first frame that draws something new ends
// the rest.
constexpr int kFramesBeforeRest = 30;
constexpr Uint64 kRestMilliseconds = 50;

struct KitConfig {
  int iconId = -1;
  std::string title = "Zarbelle";
  int width = 640;
  int height = 480;
  Colour background = 0x000000;
  bool windowed = true;
};

struct Kit {
  bool running = false;
  bool closed = false;
  bool endAsked = false;  // by the system, not by the window's close
  bool ignoreButtons = false;
  // Presses seen by the last event pump: a click or key tap shorter than a
  // frame still reads as held for that frame.
  int buttonsPressed = 0;
  int wheel = 0;  // notches turned since the last PumpMessages
  std::bitset<SDL_NUM_SCANCODES> keysPressed;
  // Keys let go during this frame's events: still held for this frame, so
  // that a click and the release of its Ctrl read in one slow frame keep
  // their order.
  std::bitset<SDL_NUM_SCANCODES> keysReleased;
  SDL_Window* window = nullptr;
  Uint64 lastFrame = 0;
  Uint64 framePeriod = 0;  // performance-counter ticks
  bool frameShown = false;
  int unchangedFrames = 0;  // frames shown running that equalled the one before
  int inputFd = -2;         // what the pacing waits on for input; -1 none, -2 not looked up
  bool remoteWoke = false;  // the last frame's wait was ended by OSC or MIDI
  bool fullScreen = false;
  WindowView view{};              // where the drawing lies in the window, as last shown
  SDL_Surface* scaled = nullptr;  // the frame in the window's format, before it is scaled
  // The window surface that holds the last frame pixel for pixel, and its
  // size: the next frame need only send what it changed into that one.
  // Null when the last frame was shown scaled, or none was shown yet.
  SDL_Surface* holdsFrame = nullptr;
  void* heldPixels = nullptr;
  int heldWidth = 0;
  int heldHeight = 0;
};

KitConfig config;
Kit kit;
int (*displayLostHandler)() = nullptr;

// The display is gone: the board's last word, then the end, with no window
// or device left to close.
void EndForLostDisplay() {
  static bool ending = false;
  int code = 1;
  if (!ending && displayLostHandler != nullptr) {
    ending = true;
    code = displayLostHandler();
  }
  std::fflush(nullptr);
  std::_Exit(code);
}

void SilentLog(void*, int, SDL_LogPriority, const char*) {}

void SetIcon(SDL_Window* window) {
  const IconImage* icon = FindIconResource(config.iconId);
  if (icon == nullptr) return;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint32_t*>(icon->pixels), icon->width, icon->height, 32, icon->width * 4,
      SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

Uint64 RefreshPeriod(SDL_Window* window) {
  SDL_DisplayMode mode;
  int rate = 0;
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) rate = mode.refresh_rate;
  if (rate < 20 || rate > 500) rate = 60;
  return SDL_GetPerformanceFrequency() / static_cast<Uint64>(rate);
}

// Without a display SDL falls back to a video driver that shows nothing
// (offscreen): the board would run unseen, with no way to end it. Such a
// driver is taken only when asked for by name, as the headless tests do.
bool ShowsWindows() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  const bool unseen = SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0 ||
                      SDL_strcmp(driver, "evdev") == 0;
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  return !unseen || (asked != nullptr && SDL_strcasecmp(asked, driver) == 0);
}

void DestroyWindow() {
  if (kit.window != nullptr) SDL_DestroyWindow(kit.window);
  kit.window = nullptr;
  kit.holdsFrame = nullptr;
}

// The window shows its background colour at once, while the board loads
// its sounds; the X server also sets up the shared image then, not when
// the first frame is waited for.
void ShowBackground() {
  SDL_Surface* surface = SDL_GetWindowSurface(kit.window);
  if (surface == nullptr) return;
  const Colour colour = config.background;
  SDL_FillRect(
      surface, nullptr,
      SDL_MapRGB(surface->format, (colour >> 16) & 0xff, (colour >> 8) & 0xff, colour & 0xff));
  SDL_UpdateWindowSurface(kit.window);
}

// Starts SDL's video on a driver that shows windows. Connecting to the
// display can fail for a moment (seen under the sanitizers, SDL then
// falling back to its offscreen driver); where a display is named, the
// start is tried twice more before the board gives up.
bool StartVideo() {
  const bool named = SDL_getenv("DISPLAY") != nullptr || SDL_getenv("WAYLAND_DISPLAY") != nullptr;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0) {
      if (ShowsWindows()) return true;
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (!named) return false;
    SDL_Delay(50);
  }
  return false;
}

// SDL_Quit, except where the sound device's close was left unfinished (a
// hung sound server): the audio subsystem then stays as it is, since
// quitting it would wait on that device again, and the process ends
// without it.
void QuitSdl() {
  if (SoundOutputLeftOpen()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
  } else {
    SDL_Quit();
  }
}

// A start that failed undoes all of it, the sound device and the decoding
// a PrefetchSounds before InitKit began included.
int AbandonStart() {
  DestroyWindow();
  CloseSoundDevice();
  QuitSdl();
  CloseInstanceSocket();
  ReleaseInstanceLock();
  return -1;
}

// The window's size for the screen it opens on: the screen mode's own, or
// smaller to fit a smaller screen whole. The drivers that show nothing
// (asked for by the headless tests) have no screen to fit.
void WindowSize(int* width, int* height) {
  *width = config.width;
  *height = config.height;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || SDL_strcmp(driver, "dummy") == 0 ||
      SDL_strcmp(driver, "offscreen") == 0) {
    return;
  }
  SDL_Rect screen{};
  SDL_Rect usable{};
  if (SDL_GetDisplayBounds(0, &screen) != 0) screen = SDL_Rect{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = screen;
  WindowSizeForScreen(config.width, config.height, screen.w, screen.h, usable.w, usable.h, width,
                      height);
}

void UpdateView() {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(kit.window, &width, &height);
  kit.view = FitView(config.width, config.height, width, height, kit.fullScreen);
}

// The frame scaled into the view, the rest of the window black.
void ShowScaledFrame(SDL_Surface* surface, const std::uint32_t* pixels) {
  if (kit.scaled == nullptr || kit.scaled->format->format != surface->format->format) {
    if (kit.scaled != nullptr) SDL_FreeSurface(kit.scaled);
    kit.scaled =
        SDL_CreateRGBSurfaceWithFormat(0, config.width, config.height, 32, surface->format->format);
    if (kit.scaled == nullptr) return;
  }
  if (SDL_ConvertPixels(config.width, config.height, SDL_PIXELFORMAT_ARGB8888, pixels,
                        config.width * 4, kit.scaled->format->format, kit.scaled->pixels,
                        kit.scaled->pitch) != 0) {
    return;
  }
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_Rect target = {kit.view.x, kit.view.y, kit.view.width, kit.view.height};
  SDL_SoftStretchLinear(kit.scaled, nullptr, surface, &target);
  SDL_UpdateWindowSurface(kit.window);
}

// Hands the canvas's finished frame to the window's own pixels (an X shared
// memory image under X11) and shows it. A window that holds the frame
// whole shows it pixel for pixel in its top-left corner (a larger one keeps
// the rest); a smaller one, or a full screen, shows it scaled to fit. When
// the window's surface still holds the frame before, pixel for pixel, only
// the parts the canvas drew again are converted and sent.
void ShowFrame(const std::uint32_t* pixels, const std::vector<CanvasPart>& drawn) {
  SDL_Surface* surface = SDL_GetWindowSurface(kit.window);
  if (surface == nullptr) return;
  UpdateView();
  if (!ViewIsUnscaled(kit.view, config.width, config.height)) {
    kit.holdsFrame = nullptr;
    ShowScaledFrame(surface, pixels);
    return;
  }
  const int width = std::min(surface->w, config.width);
  const int height = std::min(surface->h, config.height);
  const bool held = kit.holdsFrame == surface && kit.heldPixels == surface->pixels &&
                    kit.heldWidth == surface->w && kit.heldHeight == surface->h;
  std::vector<SDL_Rect> rects;
  if (held) {
    for (const CanvasPart& part : drawn) {
      SDL_Rect rect{part.x, part.y, std::min(part.width, width - part.x),
                    std::min(part.height, height - part.y)};
      if (rect.w > 0 && rect.h > 0) rects.push_back(rect);
    }
  } else {
    rects.push_back(SDL_Rect{0, 0, width, height});
  }
  if (SDL_LockSurface(surface) != 0) {
    kit.holdsFrame = nullptr;
    return;
  }
  const int bytes = surface->format->BytesPerPixel;
  for (const SDL_Rect& rect : rects) {
    SDL_ConvertPixels(
        rect.w, rect.h, SDL_PIXELFORMAT_ARGB8888,
        pixels + static_cast<std::size_t>(rect.y) * config.width + rect.x, config.width * 4,
        surface->format->format,
        static_cast<Uint8*>(surface->pixels) + rect.y * surface->pitch + rect.x * bytes,
        surface->pitch);
  }
  SDL_UnlockSurface(surface);
  kit.holdsFrame = surface;
  kit.heldPixels = surface->pixels;
  kit.heldWidth = surface->w;
  kit.heldHeight = surface->h;
  if (held) {
    if (!rects.empty()) {
      SDL_UpdateWindowSurfaceRects(kit.window, rects.data(), static_cast<int>(rects.size()));
    }
  } else {
    SDL_UpdateWindowSurface(kit.window);
  }
}

// What the pacing waits on for input, looked up once.
int PacingDescriptor() {
  if (kit.inputFd == -2) kit.inputFd = InputDescriptor(kit.window);
  return kit.inputFd;
}

// A press, a release or a key waits to be handled; resting, any event.
bool InputWaiting(bool resting) {
  SDL_PumpEvents();
  if (resting) return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
  return SDL_HasEvents(SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP) == SDL_TRUE ||
         SDL_HasEvents(SDL_KEYDOWN, SDL_KEYUP) == SDL_TRUE || SDL_HasEvent(SDL_QUIT) == SDL_TRUE;
}

// Whether the next wait is a rest (see kFramesBeforeRest).
bool Resting() {
  return kit.unchangedFrames >= kFramesBeforeRest;
}

// An OSC message waits at its port (on Windows the port's event is
// cleared: the board reads what waits in its next frame, and the next
// datagram sets it again).
bool OscWaiting() {
  const int port = OscUdpPort();
  return port >= 0 && UdpDatagramWaiting(port);
}

// Sleeps for the performance-counter ticks, or until input arrives (or,
// with remote, a datagram at the OSC port or a MIDI message).
void Sleep(Uint64 ticks, int fd, bool remote) {
  WaitForInput(ticks * 1000000000u / SDL_GetPerformanceFrequency(), fd, remote ? OscUdpPort() : -1,
               remote);
}

// Waits out the rest of the frame (showing a frame does not wait for the
// display's vertical retrace). A press, a release or a key ends the wait at
// once, so that the next frame handles it without waiting for its turn; the
// frame after that is paced from then. An OSC message or a MIDI message
// (the wake, set when one is queued; the frame's drain clears it) does the
// same, but not for two frames running: a flood of either or both cannot
// make the board draw more than twice as many frames. A resting board
// waits longer (see kFramesBeforeRest).
void PaceFrame() {
  const bool resting = Resting();
  const Uint64 period =
      resting ? SDL_GetPerformanceFrequency() * kRestMilliseconds / 1000 : kit.framePeriod;
  const Uint64 target = kit.lastFrame + period;
  Uint64 now = SDL_GetPerformanceCounter();
  const bool remoteMayWake = !kit.remoteWoke;
  kit.remoteWoke = false;
  if (kit.lastFrame != 0 && now < target) {
    const int fd = PacingDescriptor();
    // Resting, an event other than a press or a key ends the wait only
    // once a display period has gone by: the mouse moved over the window
    // cannot make the board draw faster than the display.
    const Uint64 displayDue = kit.lastFrame + kit.framePeriod;
    while (now < target) {
      const bool anyEvent = resting && now >= displayDue;
      const bool input = fd >= 0 && InputWaiting(anyEvent);
      const bool remote = !input && remoteMayWake && (OscWaiting() || InputWakeSet());
      if (input || remote) {
        kit.remoteWoke = remote;
        TraceEvent(TraceKind::kFrameEnd, TraceClock());
        kit.lastFrame = SDL_GetPerformanceCounter();
        return;
      }
      const Uint64 until = resting && now < displayDue ? displayDue : target;
      Sleep(until - now, fd, remoteMayWake);
      now = SDL_GetPerformanceCounter();
    }
  }
  // A late frame starts the next period now instead of rushing to catch up.
  kit.lastFrame = (kit.lastFrame != 0 && now < target + period) ? target : now;
}

// Asked for by a second copy: the window comes back if minimised and to the
// front with the keyboard focus.
void ShowInFront() {
  if ((SDL_GetWindowFlags(kit.window) & SDL_WINDOW_MINIMIZED) != 0) SDL_RestoreWindow(kit.window);
  SDL_RaiseWindow(kit.window);
}

}  // namespace

int SetLogOutput(int enabled) {
  if (enabled != 0) {
    SDL_LogSetOutputFunction(nullptr, nullptr);
    SDL_LogResetPriorities();
  } else {
    SDL_LogSetOutputFunction(SilentLog, nullptr);
  }
  return 0;
}

int SetWindowIcon(int resourceId) {
  config.iconId = resourceId;
  return 0;
}

int SetWindowTitle(const char* title) {
  config.title = title != nullptr ? title : "";
  if (kit.window != nullptr) SDL_SetWindowTitle(kit.window, config.title.c_str());
  return 0;
}

// The refresh rate has no effect in a window; the frames are paced to the
// display's own.
int SetScreenMode(int width, int height, int, int) {
  if (kit.running || width <= 0 || height <= 0) return -1;
  config.width = width;
  config.height = height;
  return 0;
}

int SetBackgroundColour(int r, int g, int b) {
  config.background = MakeColour(r, g, b);
  CanvasSetBackground(config.background);
  return 0;
}

int ChangeWindowMode(int windowed) {
  config.windowed = windowed != 0;
  return 0;
}

// Before InitKit the device is opened here, so that decoding runs while
// the window and the fonts are made. The one-copy lock is taken first, here
// or in InitKit and nowhere else: a second copy, which InitKit refuses,
// decodes nothing.
int PrefetchSounds(const char* const* paths, int count) {
  if (count < 0 || (paths == nullptr && count > 0)) return -1;
  int rate = 0;
  std::uint16_t format = 0;
  int channels = 0;
  if (!QuerySoundDevice(&rate, &format, &channels)) {
    if (!TakeInstanceLock(kInstanceLockName)) return -1;
    OpenSoundDevice();
  }
  return PrefetchSoundFiles(paths, count) ? 0 : -1;
}

int InitKit() {
  if (kit.running) return -1;
  if (!TakeInstanceLock(kInstanceLockName)) {
    // A second copy: the running one shows its window instead.
    if (InstanceLockHeldElsewhere()) AskRunningCopyToShow();
    return -1;
  }
  SDL_SetHint(SDL_HINT_APP_NAME, "Zarbelle");  // window class as well as the sound device
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The canvas draws every pixel itself; the window only shows them. A GPU
  // renderer would add nothing but its start-up, which on a software GL
  // costs more than the rest of the board's start together.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!StartVideo()) return AbandonStart();
  Uint32 flags = SDL_WINDOW_SHOWN;
  if (!config.windowed) flags |= SDL_WINDOW_FULLSCREEN;
  int windowWidth = config.width;
  int windowHeight = config.height;
  WindowSize(&windowWidth, &windowHeight);
  kit.view = {0, 0, config.width, config.height};
  kit.window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, windowWidth, windowHeight, flags);
  if (kit.window == nullptr || SDL_GetWindowSurface(kit.window) == nullptr || !FontsStart()) {
    return AbandonStart();
  }
  ShowBackground();
  StartTakingDrops(kit.window);
  SetIcon(kit.window);
  CanvasStart(config.width, config.height);
  CanvasSetBackground(config.background);
  OpenSoundDevice();
  OpenInstanceSocket();
  WatchEndRequests();
  WatchDisplayConnection(EndForLostDisplay);
  kit.framePeriod = RefreshPeriod(kit.window);
  kit.lastFrame = 0;
  kit.closed = false;
  kit.running = true;
  return 0;
}

int SetRunInBackground(int enabled) {
  // SDL never stops the loop or the sounds for an inactive window; keep it
  // from blanking a minimised fullscreen window too.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, enabled != 0 ? "0" : "1");
  return 0;
}

int PumpMessages() {
  if (!kit.running || kit.closed) return -1;
  kit.buttonsPressed = 0;
  kit.keysPressed.reset();
  kit.keysReleased.reset();
  kit.wheel = 0;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (event.type == SDL_QUIT) kit.closed = true;
    if (event.type == SDL_AUDIODEVICEREMOVED && event.adevice.iscapture == 0) {
      NoteSoundOutputRemoved();
    }
    if (event.type == SDL_MOUSEWHEEL) {
      const int notches =
          event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      kit.wheel += notches;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN) {
      if (event.button.button == SDL_BUTTON_LEFT) kit.buttonsPressed |= kMouseLeft;
      if (event.button.button == SDL_BUTTON_RIGHT) kit.buttonsPressed |= kMouseRight;
      if (event.button.button == SDL_BUTTON_MIDDLE) kit.buttonsPressed |= kMouseMiddle;
    }
    if (event.type == SDL_KEYDOWN && event.key.keysym.scancode < SDL_NUM_SCANCODES) {
      kit.keysPressed.set(event.key.keysym.scancode);
    }
    if (event.type == SDL_KEYUP && event.key.keysym.scancode < SDL_NUM_SCANCODES) {
      kit.keysReleased.set(event.key.keysym.scancode);
    }
    if (event.type == SDL_WINDOWEVENT) {
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          kit.closed = true;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          UpdateView();
          CanvasInvalidate();
          kit.holdsFrame = nullptr;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
          CanvasInvalidate();
          break;
        default:
          break;
      }
    }
  }
  if (InstanceSocketAskedToShow()) ShowInFront();
  if (EndRequested()) kit.endAsked = true;
  if (kit.endAsked) kit.closed = true;
  return kit.closed ? -1 : 0;
}

int RefuseWindowClose() {
  if (!kit.running || kit.endAsked) return -1;
  kit.closed = false;
  return 0;
}

int SetFullScreen(int on) {
  if (!kit.running || kit.window == nullptr) return -1;
  const bool wanted = on != 0;
  if (wanted == kit.fullScreen) return 0;
  if (SDL_SetWindowFullscreen(kit.window, wanted ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    return -1;
  }
  kit.fullScreen = wanted;
  CanvasInvalidate();
  return 0;
}

int GetFullScreen() {
  return kit.fullScreen ? 1 : 0;
}

void WindowPointToCanvas(int* x, int* y) {
  WindowToCanvas(kit.view, config.width, config.height, x, y);
}

int PresentFrame() {
  if (!kit.running) return -1;
  if (CanvasFrameChanged()) {
    kit.unchangedFrames = 0;
    const std::uint32_t* pixels = CanvasFinishFrame(true);
    ShowFrame(pixels, CanvasDrawnParts());
  } else {
    if (kit.unchangedFrames < kFramesBeforeRest) ++kit.unchangedFrames;
    CanvasFinishFrame(false);
  }
  if (!kit.frameShown) {
    kit.frameShown = true;
    TraceEvent(TraceKind::kFirstFrame, TraceClock(), HeldSoundBytes(), TraceProcessorClock());
  }
  SoundFrameShown();
  FlushTimingTrace();
  PaceFrame();
  return 0;
}

long long GetNowMilliseconds() {
  return static_cast<long long>(SDL_GetTicks64());
}

int SetDisplayLostHandler(int (*handler)()) {
  displayLostHandler = handler;
  return 0;
}

int EndKit() {
  if (!kit.running) return -1;
  StopTakingDrops();
  CloseSoundDevice();
  FontsStop();
  CanvasStop();
  ResumePointerCapture();
  if (kit.scaled != nullptr) SDL_FreeSurface(kit.scaled);
  DestroyWindow();
  QuitSdl();
  StopMidiPorts();
  CloseInstanceSocket();
  ReleaseInstanceLock();
  kit = Kit{};
  return 0;
}

int IsKeyHeld(int keyCode) {
  const SDL_Scancode key = ScancodeForKeyCode(keyCode);
  if (!kit.running || key == SDL_SCANCODE_UNKNOWN) return 0;
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  return kit.keysPressed.test(key) || kit.keysReleased.test(key) ||
                 (keys != nullptr && keys[key] != 0)
             ? 1
             : 0;
}

int GetMousePosition(int* x, int* y) {
  if (!kit.running) return -1;
  int mx = 0;
  int my = 0;
  if (SDL_GetMouseFocus() == kit.window) {
    SDL_GetMouseState(&mx, &my);
  } else {
    // Outside the window: the position keeps running past its edges.
    int wx = 0;
    int wy = 0;
    SDL_GetGlobalMouseState(&mx, &my);
    SDL_GetWindowPosition(kit.window, &wx, &wy);
    mx -= wx;
    my -= wy;
  }
  WindowToCanvas(kit.view, config.width, config.height, &mx, &my);
  if (x != nullptr) *x = mx;
  if (y != nullptr) *y = my;
  return 0;
}

int GetMouseButtons() {
  if (!kit.running) return 0;
  const Uint32 state = SDL_GetMouseState(nullptr, nullptr);
  int buttons = kit.buttonsPressed;
  if ((state & SDL_BUTTON_LMASK) != 0) buttons |= kMouseLeft;
  if ((state & SDL_BUTTON_RMASK) != 0) buttons |= kMouseRight;
  if ((state & SDL_BUTTON_MMASK) != 0) buttons |= kMouseMiddle;
  if (kit.ignoreButtons) {
    if (buttons != 0) return 0;
    kit.ignoreButtons = false;
    ResumePointerCapture();
  }
  return buttons;
}

int GetMouseWheel() {
  return kit.running ? kit.wheel : 0;
}

SDL_Window* KitWindow() {
  return kit.window;
}

void IgnoreKitButtons() {
  kit.buttonsPressed = 0;
  kit.ignoreButtons = true;
  kit.lastFrame = 0;
}

int TakeRemoteLine(char* line, int length) {
  return TakeInstanceCommand(line, length);
}

int SendRemoteLine(const char* line) {
  return SendToRunningCopy(line);
}
