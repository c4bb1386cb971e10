// The settings reader: any bytes as config.txt.
#include <cstddef>
#include <cstdint>

#include "board_round_trip.h"
#include "persistence/board_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckBoardFileRoundTrip(kConfigFileName, data, size);
  return 0;
}
