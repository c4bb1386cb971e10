// Decoded samples in page memory of their own rather than on the heap: a
// sound's pages go back to the system the moment it is deleted, and worker
// threads leave no fragmented heap behind.
#pragma once

#include <cstddef>
#include <cstdint>

struct SampleBuffer {
  std::int16_t* samples = nullptr;  // interleaved stereo frames
  std::size_t frames = 0;           // written so far
  std::size_t capacity = 0;         // frames the memory holds
};

// Room for at least frames frames in all (the frames written are kept);
// false when no memory is left.
bool ReserveSampleFrames(SampleBuffer* buffer, std::size_t frames);
// Gives back the pages past the frames written.
void TrimSampleBuffer(SampleBuffer* buffer);
void FreeSampleBuffer(SampleBuffer* buffer);
