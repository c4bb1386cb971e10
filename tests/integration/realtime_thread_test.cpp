// Realtime for the sound device's thread: taken where the system allows
// it, and the thread left exactly as it was where it does not.
#include "platform/desktop/realtime_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <thread>

TEST(RealtimeThread, TakenAsAskedOrTheThreadLeftAsItWas) {
  bool taken = false;
  int before = -1;
  int after = -1;
  sched_param afterParam{};
  std::thread([&] {
    sched_param param{};
    pthread_getschedparam(pthread_self(), &before, &param);
    taken = TakeRealtimeForThisThread();
    pthread_getschedparam(pthread_self(), &after, &afterParam);
  }).join();
  ASSERT_EQ(before, SCHED_OTHER);
  if (taken) {
    EXPECT_EQ(after, SCHED_RR);
    EXPECT_GT(afterParam.sched_priority, 0);
    EXPECT_LT(afterParam.sched_priority, 5) << "below PulseAudio's own threads";
  } else {
    EXPECT_EQ(after, SCHED_OTHER);
  }
  // Only the thread that asked: this one is as it was.
  int mine = -1;
  sched_param param{};
  pthread_getschedparam(pthread_self(), &mine, &param);
  EXPECT_EQ(mine, SCHED_OTHER);
}
