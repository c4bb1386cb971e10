/*
 * Plays the platform layer for the tests out of one global state: a test sets the answers in fake,
 * runs the board's code, then reads back what the calls recorded there. Sounds, images and works
 * live in lists whose indexes are their handles; deleting a sound or image only marks it dead, so
 * a handle is not given out twice before ResetFake. Background jobs and works run on the caller's
 * thread, either inside the call that starts them or, when held, once the test lets them go.
 * Copies, comparisons and directories use the real file system, while file stamps and loadable
 * sounds come from the state.
 */
#include "fake/fake_platform.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/common/format_text.h"

FakePlatform fake;

// Replaces the whole state, so handles given out before this must not be used after it.
void ResetFake() {
  fake = FakePlatform{};
}

int FakePlayingCount() {
  int count = 0;
  for (const FakeSound& s : fake.sounds) count += s.alive && s.playing ? 1 : 0;
  return count;
}

// Queues one drop for GetDragFiles. Paths past kMaxDragFiles are left out.
void FakeDrop(int x, int y, const std::vector<std::string>& paths) {
  DragFiles drop = {};
  drop.x = x;
  drop.y = y;
  for (const std::string& path : paths) {
    if (drop.count == kMaxDragFiles) break;
    if (path.size() < sizeof drop.paths[0]) {
      std::snprintf(drop.paths[drop.count], sizeof drop.paths[0], "%s", path.c_str());
    }
    // A path too long for its slot is counted all the same: its entry stays an empty string, so
    // the board sees that a file was there.
    ++drop.count;
  }
  fake.drops.push_back(drop);
}

// Ten pixels for each code point: UTF-8 continuation bytes (10xxxxxx) are not counted, so "aé",
// three bytes long, is 20 wide.
int FakeTextWidth(const std::string& text) {
  int points = 0;
  for (unsigned char c : text) points += (c & 0xC0) != 0x80 ? 1 : 0;
  return points * 10;
}

namespace {

// Null for a handle out of range or a deleted sound, which the callers turn into -1. The pointer
// goes into fake.sounds and may dangle after the next LoadSound, so it is not to be kept.
FakeSound* Sound(int handle) {
  if (handle < 0 || handle >= static_cast<int>(fake.sounds.size())) return nullptr;
  FakeSound* sound = &fake.sounds[handle];
  return sound->alive ? sound : nullptr;
}

std::string Format(const char* format, va_list args) {
  char text[kFormattedTextLimit + 1];
  FormatText(text, sizeof text, format, args);
  return text;
}

// Makes a list of strings ended by an empty one readable in a test: "a\0b\0\0" becomes "a|b|". A
// null list gives an empty string.
std::string DoubleNulList(const char* list) {
  std::string shown;
  if (list == nullptr) return shown;
  while (*list != '\0') {
    shown += list;
    shown += '|';
    list += std::strlen(list) + 1;
  }
  return shown;
}

// The target is filled in here from the current one; the 0 the callers put in its place is
// overwritten.
void Record(DrawCall call) {
  call.target = fake.drawTarget;
  fake.draws.push_back(call);
}

}  // namespace

int SetLogOutput(int) {
  return 0;
}
int SetWindowIcon(int) {
  return 0;
}
int SetWindowTitle(const char*) {
  return 0;
}
int SetScreenMode(int, int, int, int) {
  return 0;
}
int SetBackgroundColour(int, int, int) {
  return 0;
}
int ChangeWindowMode(int) {
  return 0;
}

// The kit counts as running only after a successful start; PrefetchSounds looks at this to tell
// early prefetches from later ones.
int InitKit() {
  if (fake.initResult == 0) fake.kitRunning = true;
  return fake.initResult;
}
int SetRunInBackground(int) {
  return 0;
}
int PumpMessages() {
  return fake.pumpResult;
}
// The refusal is counted in either case. When the system itself is ending it fails and pumpResult
// stays, so PumpMessages goes on reporting the close.
int RefuseWindowClose() {
  ++fake.closeRefusals;
  if (fake.systemEnd) return -1;
  fake.pumpResult = 0;
  return 0;
}
int SetFullScreen(int on) {
  fake.fullScreen = on != 0 ? 1 : 0;
  return 0;
}
int GetFullScreen() {
  return fake.fullScreen;
}
int PresentFrame() {
  ++fake.presents;
  return 0;
}
int EndKit() {
  fake.kitRunning = false;
  return 0;
}

// Takes one job at a time: while one is held, another is refused with -1. When nothing is held
// back the job has ended before this returns, and BackgroundBusy never shows it.
int RunInBackground(void (*job)(void* data), void* data) {
  if (job == nullptr || fake.pendingJob != nullptr) return -1;
  ++fake.backgroundJobs;
  if (!fake.backgroundHeld) {
    job(data);
    return 0;
  }
  fake.pendingJob = job;
  fake.pendingData = data;
  return 0;
}
int BackgroundBusy() {
  return fake.pendingJob != nullptr ? 1 : 0;
}
// The time limit is ignored: a held job is run to its end here.
int WaitForBackground(int) {
  FakeFinishBackground();
  return 0;
}
void FakeFinishBackground() {
  void (*job)(void*) = fake.pendingJob;
  if (job == nullptr) return;
  job(fake.pendingData);
  // Cleared only after the job has returned, so a held job sees BackgroundBusy as 1 while it runs
  // and cannot start another.
  fake.pendingJob = nullptr;
}
long long GetNowMilliseconds() {
  return fake.now;
}
int SetDisplayLostHandler(int (*handler)()) {
  fake.displayLostHandler = handler;
  return 0;
}

int IsKeyHeld(int keyCode) {
  return fake.keysHeld.count(keyCode) != 0 ? 1 : 0;
}
int GetMousePosition(int* x, int* y) {
  *x = fake.mouseX;
  *y = fake.mouseY;
  return 0;
}
int GetMouseButtons() {
  ++fake.getMouseButtonsCalls;
  return fake.buttons;
}

int GetMouseWheel() {
  return fake.wheel;
}

// Packs the parts as 0xRRGGBB: (255, 128, 0) gives 0xFF8000. Only the low eight bits of each part
// count, so 300 becomes 44.
Colour MakeColour(int r, int g, int b) {
  return (static_cast<Colour>(r & 255) << 16) | (static_cast<Colour>(g & 255) << 8) |
         static_cast<Colour>(b & 255);
}

int DrawRect(int x1, int y1, int x2, int y2, Colour colour, int filled) {
  Record({DrawKind::Rect, 0, x1, y1, x2, y2, colour, filled, -1, {}});
  return 0;
}

// The alpha goes into the field that holds filled for a rectangle and transparent for an image.
int SetBlendMode(int, int alpha) {
  fake.blendAlpha = alpha;
  Record({DrawKind::Blend, 0, 0, 0, 0, 0, 0, alpha, -1, {}});
  return 0;
}

int MakeImage(int width, int height, int) {
  FakeImage image;
  image.width = width;
  image.height = height;
  fake.images.push_back(image);
  return static_cast<int>(fake.images.size()) - 1;
}

int SetDrawTarget(int target) {
  fake.drawTarget = target;
  return 0;
}

// The clear is recorded for any target, but only an image has texts to lose.
int ClearDrawTarget() {
  if (fake.drawTarget >= 0 && fake.drawTarget < static_cast<int>(fake.images.size())) {
    fake.images[fake.drawTarget].texts.clear();
  }
  Record({DrawKind::Clear, 0, 0, 0, 0, 0, 0, 0, -1, {}});
  return 0;
}

int DrawImage(int x, int y, int image, int transparent) {
  // An image drawn into another brings its texts along.
  const int count = static_cast<int>(fake.images.size());
  // An image drawn onto itself is left out, or its texts would double.
  if (fake.drawTarget >= 0 && fake.drawTarget < count && image >= 0 && image < count &&
      image != fake.drawTarget) {
    const std::vector<std::string> texts = fake.images[image].texts;
    for (const std::string& text : texts) fake.images[fake.drawTarget].texts.push_back(text);
  }
  Record({DrawKind::Image, 0, x, y, 0, 0, 0, transparent, image, {}});
  return 0;
}

// The entries stay in the list: after three images the next handle is 3, even when all three were
// deleted.
int DeleteAllImages() {
  ++fake.deleteAllImagesCalls;
  for (FakeImage& image : fake.images) image.alive = false;
  return 0;
}

// Font handles start at 100, which helps tell them from image handles in the draw records, where
// both use the same field.
int CreateFontToHandle(const char* face, int size, int, int, int, int, int) {
  fake.fonts.push_back(std::string(face) + ":" + std::to_string(size));
  return 100 + static_cast<int>(fake.fonts.size()) - 1;
}

// The font is ignored: a text has the same width in every face and size.
int FormattedTextWidth(int, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = Format(format, args);
  va_end(args);
  return FakeTextWidth(text);
}

int DrawFormattedText(int x, int y, Colour colour, int font, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = Format(format, args);
  va_end(args);
  // Text drawn into an image is also kept with that image, so that DrawImage can carry it on; text
  // drawn elsewhere is only in the draw records.
  if (fake.drawTarget >= 0 && fake.drawTarget < static_cast<int>(fake.images.size())) {
    fake.images[fake.drawTarget].texts.push_back(text);
  }
  Record({DrawKind::Text, 0, x, y, 0, 0, colour, 0, font, text});
  return 0;
}

int PrefetchSounds(const char* const* paths, int count) {
  if (count == 0) {
    // Only the device opened, as before InitKit.
    ++fake.deviceOpensAsked;
    return fake.deviceOpenResult;
  }
  std::vector<std::string> asked;
  for (int i = 0; i < count; ++i) asked.push_back(paths[i]);
  fake.prefetches.push_back(asked);
  if (!fake.kitRunning) ++fake.prefetchesBeforeKit;
  return 0;
}

// Only paths the test has listed load. The same path loaded twice gives two separate sounds.
int LoadSound(const char* path, int) {
  if (fake.loadablePaths.count(path) == 0) return -1;
  FakeSound sound;
  sound.path = path;
  fake.sounds.push_back(sound);
  return static_cast<int>(fake.sounds.size()) - 1;
}

// Starting a sound that already plays counts as another start, with no stop in between.
int StartSound(int handle, int playType, int) {
  FakeSound* sound = Sound(handle);
  if (sound == nullptr) return -1;
  sound->playing = true;
  sound->looped = playType == kPlayLoop;
  ++sound->starts;
  return 0;
}

int GetSoundState(int handle) {
  FakeSound* sound = Sound(handle);
  if (sound == nullptr) return -1;
  return sound->playing ? 1 : 0;
}

int StopSound(int handle) {
  FakeSound* sound = Sound(handle);
  if (sound == nullptr) return -1;
  // Only a stop that silenced something is counted; stopping a silent sound still succeeds.
  if (sound->playing) ++sound->stops;
  sound->playing = false;
  return 0;
}

// The fade itself is left to the test: the sound plays on until the test
// ends it, as the real layer does when the fade has fallen to silence.
int FadeOutSound(int handle, int milliseconds) {
  FakeSound* sound = Sound(handle);
  if (sound == nullptr) return -1;
  // With no time to fade in, this is a plain stop, counted under stops and not fades.
  if (milliseconds <= 0) return StopSound(handle);
  if (sound->playing) {
    ++sound->fades;
    sound->fadeMilliseconds = milliseconds;
  }
  return 0;
}

int SetSoundVolume(int level, int handle) {
  FakeSound* sound = Sound(handle);
  if (sound == nullptr) return -1;
  sound->level = level;
  ++sound->volumeCalls;
  return 0;
}

int SetSoundGainDb(int handle, double decibels) {
  FakeSound* sound = Sound(handle);
  // Written as a negated range so that NaN, which fails every comparison, is refused too. Both
  // limits are allowed.
  if (sound == nullptr || !(decibels >= -100.0 && decibels <= 24.0)) return -1;
  sound->gainDb = decibels;
  return 0;
}

// A sound that is not playing reports position 0, no loop and -1 for the fade, whatever the test
// has set in those fields.
int GetSoundTimes(int handle, SoundTimes* times) {
  FakeSound* sound = Sound(handle);
  if (sound == nullptr || times == nullptr) return -1;
  *times = SoundTimes{sound->lengthMs,
                      sound->lengthExact,
                      sound->playing ? 1 : 0,
                      sound->playing && sound->looped ? 1 : 0,
                      sound->playing ? sound->positionMs : 0,
                      sound->playing ? sound->fadeLeftMs : -1};
  return 0;
}

int RequestSoundLoudness(const char* path) {
  if (path == nullptr || fake.stamps.count(path) == 0) return -1;
  fake.loudnessRequests.push_back(path);
  // The number is the list's length after adding, so requests count from 1 and request 1 sits at
  // index 0.
  return static_cast<int>(fake.loudnessRequests.size());
}

// 0 means not ready yet, -1 an unknown request or a path with no loudness set. A request is not
// used up: asking again gives the answer again.
int TakeSoundLoudness(int request, SoundLoudness* loudness) {
  if (request < 1 || request > static_cast<int>(fake.loudnessRequests.size())) return -1;
  if (fake.loudnessHeld) return 0;
  const std::string& path = fake.loudnessRequests[static_cast<std::size_t>(request) - 1];
  auto found = fake.loudness.find(path);
  if (found == fake.loudness.end()) return -1;
  *loudness = found->second;
  // The stamp is read when the result is taken, not when it was requested, so a test can change
  // the file in between.
  loudness->size = fake.stamps[path].first;
  loudness->modified = fake.stamps[path].second;
  return 1;
}

int GetFileStamp(const char* path, long long* size, long long* modified) {
  auto found = path != nullptr ? fake.stamps.find(path) : fake.stamps.end();
  if (found == fake.stamps.end()) return -1;
  if (size != nullptr) *size = found->second.first;
  if (modified != nullptr) *modified = found->second.second;
  return 0;
}

// Ends playing and preview without adding to stops or previewStops, so those count only explicit
// stops.
int DeleteSound(int handle) {
  FakeSound* sound = Sound(handle);
  if (sound == nullptr) return -1;
  sound->alive = false;
  sound->playing = false;
  sound->previewing = false;
  return 0;
}

int DeleteAllSounds() {
  ++fake.deleteAllSoundsCalls;
  for (FakeSound& sound : fake.sounds) {
    sound.alive = false;
    sound.playing = false;
    sound.previewing = false;
  }
  return 0;
}

int CountSoundOutputs() {
  return static_cast<int>(fake.outputDevices.size());
}

int GetSoundOutputName(int index, char* name, int size) {
  if (index < 0 || index >= CountSoundOutputs() || name == nullptr || size <= 0) return -1;
  std::snprintf(name, static_cast<std::size_t>(size), "%s",
                fake.outputDevices[static_cast<std::size_t>(index)].c_str());
  return 0;
}

int SetSoundOutput(int output, const char* name) {
  if ((output != kSoundOutputMain && output != kSoundOutputCue) || name == nullptr) return -1;
  ++fake.outputSets;
  fake.outputChosen[output] = name;
  // Naming a cue device turns that output on and an empty name turns it off. The main output keeps
  // the state the test gave it.
  if (output == kSoundOutputCue)
    fake.outputState[output] = name[0] != '\0' ? kOutputPlaying : kOutputOff;
  return 0;
}

int GetSoundOutputState(int output, char* device, int size, int* fallback) {
  if (output != kSoundOutputMain && output != kSoundOutputCue) return -1;
  if (device != nullptr && size > 0) {
    std::snprintf(device, static_cast<std::size_t>(size), "%s", fake.outputInUse[output].c_str());
  }
  // Only the main output can report a fallback; the cue output always gives 0.
  if (fallback != nullptr) *fallback = output == kSoundOutputMain ? fake.outputFallback : 0;
  return fake.outputState[output];
}

// The preview has its own flag, apart from playing, so a sound can do both at once.
int StartSoundPreview(int handle) {
  FakeSound* sound = Sound(handle);
  if (sound == nullptr) return -1;
  sound->previewing = true;
  ++sound->previewStarts;
  return 0;
}

int StopSoundPreview(int handle) {
  FakeSound* sound = Sound(handle);
  if (sound == nullptr) return -1;
  if (sound->previewing) ++sound->previewStops;
  sound->previewing = false;
  return 0;
}

int GetSoundPreviewState(int handle) {
  FakeSound* sound = Sound(handle);
  if (sound == nullptr) return -1;
  return sound->previewing ? 1 : 0;
}

int StopAllSoundPreviews() {
  for (FakeSound& sound : fake.sounds) {
    if (sound.alive && sound.previewing) {
      ++sound.previewStops;
      sound.previewing = false;
    }
  }
  return 0;
}

// The real current directory, as the board's own folder in the tests is
// real; paths in UTF-8 with '/' between their parts, as the layer gives them.
unsigned GetCurrentDirectoryA(unsigned bufferLength, char* buffer) {
  std::error_code error;
  const std::string path = std::filesystem::current_path(error).generic_u8string();
  // The length must stay below bufferLength to leave room for the ending NUL; 0 tells the caller
  // it failed.
  if (error || path.empty() || path.size() >= bufferLength) return 0;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return static_cast<unsigned>(path.size());
}

// The board goes back to its folder every frame: a folder it is in already
// is only compared (reading the current directory costs far less than
// changing it, which on Windows opens the folder each time).
int SetCurrentDirectoryA(const char* path) {
  // Noted before anything is tried, so requests that change nothing or fail are in the list too.
  fake.directoryChanges.push_back(path);
  const std::filesystem::path wanted = std::filesystem::u8path(path);
  std::error_code error;
  // Only an absolute path can be compared this way; a relative one depends on where the process is
  // now.
  if (wanted.is_absolute() && std::filesystem::current_path(error) == wanted) return 1;
  std::filesystem::current_path(wanted, error);
  return error ? 0 : 1;
}

int GetOpenFileNameA(OPENFILENAMEA* record) {
  FakeDialogCall call;
  call.filter = DoubleNulList(record->lpstrFilter);
  call.customFilter = DoubleNulList(record->lpstrCustomFilter);
  // Must be read before the answer is written, since lpstrFile is both the starting name and the
  // place for the result.
  call.initialFile = record->lpstrFile;
  call.initialDir = record->lpstrInitialDir != nullptr ? record->lpstrInitialDir : "";
  call.flags = record->Flags;
  call.filterIndex = record->nFilterIndex;
  call.structSize = record->lStructSize;
  call.soundsPlaying = FakePlayingCount();
  fake.dialogs.push_back(call);
  // Without an answer from the test the dialog counts as cancelled: 0, and the record is left as
  // it was.
  if (!fake.dialogAnswer) return 0;
  std::strncpy(record->lpstrFile, fake.dialogAnswer->c_str(), record->nMaxFile - 1);
  record->lpstrFile[record->nMaxFile - 1] = '\0';
  return 1;
}

int SetDragFileValidFlag(int enabled) {
  fake.dragFileValid = enabled;
  return 0;
}

int GetDragFiles(DragFiles* drop) {
  if (fake.drops.empty()) return 0;
  *drop = fake.drops.front();
  fake.drops.erase(fake.drops.begin());
  return 1;
}

// The real file system, as the board's own folder in the tests is real.
int CopyFileA(const char* existingPath, const char* newPath, int failIfExists) {
  if (fake.copyFails) return 0;
  std::ifstream in(std::filesystem::u8path(existingPath), std::ios::binary);
  if (!in) return 0;
  std::ostringstream content;
  content << in.rdbuf();
  std::error_code error;
  // Looked at before the output is opened, because opening with trunc would already empty the file
  // there.
  if (failIfExists != 0 && std::filesystem::exists(std::filesystem::u8path(newPath), error)) {
    return 0;
  }
  std::ofstream out(std::filesystem::u8path(newPath), std::ios::binary | std::ios::trunc);
  out << content.str();
  if (!out) return 0;
  fake.copies.push_back(std::string(existingPath) + " -> " + newPath);
  return 1;
}

// canonical needs the path to exist, so a missing one gives 0; BeginPlaceInSoundFolder relies on
// that to know when to make the folder. It also resolves links and "..", so a file and its folder
// can be compared by prefix.
unsigned GetFullPathNameA(const char* path, unsigned bufferLength, char* buffer, char**) {
  std::error_code error;
  const std::string full =
      std::filesystem::canonical(std::filesystem::u8path(path), error).generic_u8string();
  if (error || full.empty() || full.size() >= bufferLength) return 0;
  std::memcpy(buffer, full.c_str(), full.size() + 1);
  return static_cast<unsigned>(full.size());
}

// ---- work: on the caller's thread, at once or when the test says -------------

int StartWork(WorkFunction work, void* data) {
  // -1 makes the caller do the work itself, as BeginPlaceInSoundFolder does.
  if (fake.workFails || work == nullptr) return -1;
  FakeWork entry;
  entry.function = work;
  entry.data = data;
  fake.works.push_back(entry);
  // Unless held, the work has ended before the caller gets its handle, so its first poll already
  // finds it finished.
  if (!fake.holdWork) FakeRunWork();
  return static_cast<int>(fake.works.size()) - 1;
}

void FakeRunWork() {
  // Goes by index and reads the size each time, because a work may start another and so move the
  // list.
  for (size_t i = 0; i < fake.works.size(); ++i) {
    if (fake.works[i].done) continue;
    // Marked before the call, so that a nested FakeRunWork does not run the same work twice.
    fake.works[i].done = true;
    fake.works[i].function(fake.works[i].data);
  }
}

// Says 1 just once: that answer gives the handle up, and later calls get -1. 0 means the work is
// still held.
int WorkFinished(int handle) {
  if (handle < 0 || static_cast<size_t>(handle) >= fake.works.size()) return -1;
  FakeWork& work = fake.works[static_cast<size_t>(handle)];
  if (work.taken) return -1;
  if (!work.done) return 0;
  work.taken = true;
  return 1;
}

// Never waits: a held work answers 0 at once, like a time-out. As with WorkFinished, an answer of
// 1 uses the handle up.
int WaitWork(int handle, int) {
  return WorkFinished(handle);
}

// Only the handle is given up. A held work still runs at the next FakeRunWork, which is when a
// placement job that was let go frees itself.
void ForgetWork(int handle) {
  if (handle >= 0 && static_cast<size_t>(handle) < fake.works.size()) {
    fake.works[static_cast<size_t>(handle)].taken = true;
  }
}

FileCompare CompareFileContent(const char* a, const char* b, const std::atomic<bool>* cancel) {
  // Counted before the cancel check, so a cancelled comparison shows up in compares as well.
  ++fake.compares;
  if (cancel != nullptr && cancel->load()) return FileCompare::kCancelled;
  std::error_code error;
  if (!std::filesystem::is_regular_file(std::filesystem::u8path(a), error) ||
      !std::filesystem::is_regular_file(std::filesystem::u8path(b), error)) {
    return FileCompare::kNotRegular;
  }
  std::ifstream first(std::filesystem::u8path(a), std::ios::binary);
  std::ifstream second(std::filesystem::u8path(b), std::ios::binary);
  if (!first || !second) return FileCompare::kUnreadable;
  std::ostringstream contentA;
  std::ostringstream contentB;
  contentA << first.rdbuf();
  contentB << second.rdbuf();
  return contentA.str() == contentB.str() ? FileCompare::kSame : FileCompare::kDifferent;
}

FileCopy CopyNewFile(const char* existingPath, const char* newPath,
                     const std::atomic<bool>* cancel) {
  if (cancel != nullptr && cancel->load()) return FileCopy::kCancelled;
  std::error_code error;
  if (!std::filesystem::is_regular_file(std::filesystem::u8path(existingPath), error)) {
    return FileCopy::kNotRegular;
  }
  // As link() does: anything with the name, a link to nothing too, stays.
  if (std::filesystem::exists(
          std::filesystem::symlink_status(std::filesystem::u8path(newPath), error))) {
    return FileCopy::kExists;
  }
  // Goes through CopyFileA, so copyFails makes this fail too, and a finished copy is listed in
  // copies.
  return CopyFileA(existingPath, newPath, 1) != 0 ? FileCopy::kCopied : FileCopy::kFailed;
}
