// Zarbelle: a one-window sound board. The board folder is the current
// directory, or the folder the command line names (see board_folder.h); a
// remote option plays the board already running instead (remote_client.h).
#include "app/app.h"
#include "app/board_folder.h"
#include "app/remote_client.h"

int main(int argc, char** argv) {
  const int sent = SendRemoteArguments(argc, argv);
  if (sent != kStartBoard) return sent;
  const int code = EnterBoardFolder(argc, argv);
  if (code != kStartBoard) return code;
  return RunZarbelle();
}
