// The slot list reader: any bytes as se_list.txt.
#include <cstddef>
#include <cstdint>

#include "app/board_files.h"
#include "board_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckBoardFileRoundTrip(kSlotListFileName, data, size);
  return 0;
}
