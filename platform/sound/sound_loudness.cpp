// Files' loudness, measured on the survey thread with libebur128 from the
// file's own samples (its own rate and channels). A build without the
// library (ZARBELLE_LOUDNESS not defined) measures nothing: every request
// is refused.
#include "platform/platform.h"

#ifndef ZARBELLE_LOUDNESS

int RequestSoundLoudness(const char*) {
  return -1;
}

int TakeSoundLoudness(int, SoundLoudness*) {
  return -1;
}

#else

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "platform/desktop/sound_files.h"
#include "platform/platform.h"
#include "platform/sound/sound_format.h"
#include "platform/sound/sound_source.h"
#include "platform/sound/sound_survey.h"

namespace {

// Shared between the requests map on the main thread and the survey job that fills it in. The job
// sets loudness first and state last, so loudness may be read only once state is seen as 1.
struct Measure {
  // 0 while it runs, 1 measured, -1 failed: written once by the survey
  // thread (release), read by the main thread.
  std::atomic<int> state{0};
  SoundLoudness loudness{};
};

// Main thread.
std::map<int, std::shared_ptr<Measure> > requests;
int lastRequest = 0;

// Serves as SoundBytes::read. A failed read counts as 0 bytes, because a negative result turned
// into std::size_t would look like a huge count.
std::size_t ReadForCheck(void* file, std::uint64_t offset, void* out, std::size_t bytes) {
  const std::int64_t got = ReadSoundFileAt(*static_cast<const SoundFile*>(file),
                                           static_cast<std::int64_t>(offset), out, bytes);
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

// Writes only loudnessLufs and truePeakDb, and only on success; the size and modified stamp
// already in loudness stay as they are.
bool MeasureFile(const SoundFile& file, const std::atomic<bool>& quit, SoundLoudness* loudness) {
  SoundBytes bytes;
  bytes.size = static_cast<std::uint64_t>(file.size);
  bytes.read = ReadForCheck;
  bytes.context = const_cast<SoundFile*>(&file);
  const SoundContent content = DetectSoundContent(bytes);
  SoundSource source;
  if (content.format == SoundFormat::kUnknown || !OpenSoundSource(file, content, &source)) {
    return false;
  }
  const int channels = source.spec.channels;
  ebur128_state* state =
      ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(source.spec.rate),
                   EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
  bool measured = state != nullptr;
  constexpr int kPiece = 8192;
  // kPiece counts frames, not samples: a stereo file needs 16384 floats.
  std::vector<float> piece(static_cast<std::size_t>(kPiece) * channels);
  while (measured && !quit.load(std::memory_order_relaxed)) {
    const int got = ReadSoundSource(&source, piece.data(), kPiece);
    if (got > 0 && ebur128_add_frames_float(state, piece.data(), static_cast<std::size_t>(got)) !=
                       EBUR128_SUCCESS) {
      measured = false;
    }
    // A short piece ends the loop, but only after its frames have been added above.
    if (got < kPiece) break;
  }
  // Quitting leaves the file partly read, and the loudness of a part must not pass for that of the
  // whole.
  measured = measured && !quit.load(std::memory_order_relaxed);
  double integrated = 0;
  if (measured && ebur128_loudness_global(state, &integrated) != EBUR128_SUCCESS) measured = false;
  double peak = 0;
  for (int c = 0; measured && c < channels; ++c) {
    double channelPeak = 0;
    if (ebur128_true_peak(state, static_cast<unsigned>(c), &channelPeak) != EBUR128_SUCCESS) {
      measured = false;
    }
    peak = std::max(peak, channelPeak);
  }
  if (state != nullptr) ebur128_destroy(&state);
  CloseSoundSource(&source);
  if (!measured) return false;
  loudness->loudnessLufs = integrated;
  // The peak is linear, with full scale at 1.0: 0.5 gives about -6 dB and 2.0 about +6 dB. Silence
  // has no logarithm to take, so it is set to minus infinity.
  loudness->truePeakDb = peak > 0 ? 20 * std::log10(peak) : -HUGE_VAL;
  return true;
}

}  // namespace

int RequestSoundLoudness(const char* path) {
  long long size = 0;
  long long modified = 0;
  if (path == nullptr || GetFileStamp(path, &size, &modified) != 0) return -1;
  // The deleter closes the file when its last owner goes: the queued job, or this function if it
  // returns early.
  auto file = std::shared_ptr<SoundFile>(new SoundFile, [](SoundFile* opened) {
    CloseSoundFile(opened);
    delete opened;
  });
  if (!OpenSoundFile(path, file.get())) return -1;
  auto measure = std::make_shared<Measure>();
  measure->loudness.size = size;
  measure->loudness.modified = modified;
  if (++lastRequest <= 0) lastRequest = 1;
  requests[lastRequest] = measure;
  // The job holds the request weakly: if it is gone when the job starts, the file is not measured.
  // Once locked, it lives until the job ends.
  std::weak_ptr<Measure> result = measure;
  QueueSurveyJob([file, result](const std::atomic<bool>& quit) {
    auto running = result.lock();
    if (running == nullptr) return;
    SoundLoudness loudness = running->loudness;
    const bool measured = MeasureFile(*file, quit, &loudness);
    if (measured) running->loudness = loudness;
    running->state.store(measured ? 1 : -1, std::memory_order_release);
  });
  return lastRequest;
}

// Returns 0 while the measuring runs and keeps the request. A finished one is handed over once, as
// 1 or -1, and forgotten, so asking again gives -1.
int TakeSoundLoudness(int request, SoundLoudness* loudness) {
  auto found = requests.find(request);
  if (found == requests.end()) return -1;
  const int state = found->second->state.load(std::memory_order_acquire);
  if (state == 0) return 0;
  if (state == 1 && loudness != nullptr) *loudness = found->second->loudness;
  requests.erase(found);
  return state;
}

#endif  // ZARBELLE_LOUDNESS
