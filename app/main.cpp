// Zarbelle: a one-window sound board. The board folder is the current
// directory; arguments are ignored.
#include "app/app.h"

int main() {
  return RunZarbelle();
}
