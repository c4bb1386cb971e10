// The slot list reader: any bytes as se_list.txt.
#include <cstddef>
#include <cstdint>

#include "board_round_trip.h"
#include "persistence/board_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckBoardFileRoundTrip(kSlotListFileName, data, size);
  return 0;
}
