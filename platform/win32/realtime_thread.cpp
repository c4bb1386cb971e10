#include "platform/desktop/realtime_thread.h"

// SDL already runs its audio threads at THREAD_PRIORITY_TIME_CRITICAL on
// Windows, the most an ordinary program is given.
bool TakeRealtimeForThisThread() {
  return false;
}
