// Zarbelle: a one-window sound board. The board folder is the current
// directory, or the folder the command line names (see board_folder.h).
#include "app/app.h"
#include "app/board_folder.h"

int main(int argc, char** argv) {
  const int code = EnterBoardFolder(argc, argv);
  if (code != kStartBoard) return code;
  return RunZarbelle();
}
