/*
 * Turns a remote option into one text line, hands it to the running board and maps the answer to
 * an exit code. Without such an option it returns kStartBoard, and main goes on to choose a folder
 * and start the board.
 */
#include "app/remote_client.h"

#include <cstdio>

#include "app/board_folder.h"
#include "board/remote_command.h"
#include "platform/platform.h"

namespace {

constexpr int kNotDelivered = 1;

}  // namespace

int SendRemoteArguments(int argc, const char* const* argv) {
  RemoteCommand command;
  const char* problem = "";
  switch (ReadRemoteArguments(argc, argv, &command, &problem)) {
    case RemoteArguments::kNone:
      return kStartBoard;
    case RemoteArguments::kBad:
      std::fprintf(stderr, "zarbelle: %s\nsee zarbelle --help\n", problem);
      return kBadCommandLine;
    case RemoteArguments::kCommand:
      break;
  }
  char line[64];
  if (!FormatRemoteLine(command, line, sizeof line)) return kBadCommandLine;
  switch (SendRemoteLine(line)) {
    case kRemoteTaken:
      return 0;
    case kRemoteNoBoard:
      std::fprintf(stderr, "zarbelle: no board is running (nothing was started)\n");
      return kNotDelivered;
    // Every answer other than taken or no board ends here, with the same exit code as no board;
    // only the message tells them apart.
    default:
      std::fprintf(stderr,
                   "zarbelle: the running board did not take the command (is a dialog of "
                   "its open?)\n");
      return kNotDelivered;
  }
}
