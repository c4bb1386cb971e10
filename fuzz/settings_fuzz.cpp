// The settings reader: any bytes as config.txt.
#include <cstddef>
#include <cstdint>

#include "app/board_files.h"
#include "board_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckBoardFileRoundTrip(kConfigFileName, data, size);
  return 0;
}
