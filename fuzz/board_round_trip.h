// One fuzz input as one board file: written into a scratch board folder,
// read by a board on the recording fake platform, saved, read again by a
// second board and saved again. Aborts (a finding) when a board breaks its
// own records, when a slot does not hold the sound its line names, or when
// the saved files do not read back to the same board.
#pragma once

#include <cstddef>
#include <cstdint>

void CheckBoardFileRoundTrip(const char* fileName, const std::uint8_t* data, std::size_t size);
