#include "platform/large_buffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace glitchmill {
namespace {

TEST(LargeBufferTest, ThreadsNeverShareARecycledBuffer) {
  // Each thread marks the buffer it holds and looks again after a pause: a buffer handed to two
  // threads at once shows the other's mark.
  std::atomic<int> shared = 0;
  std::vector<std::thread> threads;
  for (int thread = 1; thread <= 4; ++thread) {
    threads.emplace_back([thread, &shared] {
      for (int i = 0; i < 20000; ++i) {
        LargeBuffer buffer(std::size_t{64} << 10);
        buffer.data()[0] = static_cast<std::uint8_t>(thread);
        std::this_thread::yield();
        if (buffer.data()[0] != thread) ++shared;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(shared.load(), 0);
}

}  // namespace
}  // namespace glitchmill
