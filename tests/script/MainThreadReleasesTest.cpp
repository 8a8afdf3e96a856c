// Releases handed over by other threads (Mono's finaliser thread frees GUI style records this
// way) run on the main thread only, in the order they were queued, while the main thread keeps
// working on the records that are still alive. The thread sanitizer build runs this too.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "core/Log.h"
#include "imgui/GUIStyle.h"
#include "script/MainThreadReleases.h"

namespace {

struct Released {
  std::vector<int> order;
  bool offMainThread = false;
};
Released* g_Released = nullptr;

struct Record {
  int index;
  GUIStyle style;
};

void DeleteRecord(void* object) {
  Record* record = static_cast<Record*>(object);
  if (!IsMainThread()) g_Released->offMainThread = true;
  g_Released->order.push_back(record->index);
  delete record;
}

TEST(MainThreadReleases, RecordsReleasedFromAnotherThreadAreFreedOnTheMainThreadInQueueOrder) {
  constexpr int kRecords = 2000;
  ASSERT_TRUE(IsMainThread());
  Released released;
  g_Released = &released;

  std::vector<Record*> handedOver(kRecords);
  for (int i = 0; i < kRecords; ++i) handedOver[i] = new Record{i, GUIStyle()};
  // Records the main thread keeps using while the others are being handed over.
  std::vector<std::unique_ptr<Record>> kept;
  for (int i = 0; i < 16; ++i) kept.push_back(std::make_unique<Record>(Record{-1, GUIStyle()}));

  std::atomic<int> queued{0};
  std::thread finaliser([&] {
    for (Record* record : handedOver) {
      queued.fetch_add(1, std::memory_order_release);
      ReleaseOnMainThread(&DeleteRecord, record);
    }
  });
  int frames = 0;
  bool freedEarly = false;
  while (released.order.size() < static_cast<size_t>(kRecords) && !freedEarly) {
    for (auto& record : kept) record->style.fixedWidth = static_cast<float>(frames);
    RunPendingMainThreadReleases();
    // Nothing is freed before it was handed over.
    freedEarly =
        released.order.size() > static_cast<size_t>(queued.load(std::memory_order_acquire));
    ++frames;
  }
  finaliser.join();
  EXPECT_FALSE(freedEarly);
  RunPendingMainThreadReleases();

  EXPECT_FALSE(released.offMainThread);
  ASSERT_EQ(released.order.size(), static_cast<size_t>(kRecords));
  for (int i = 0; i < kRecords; ++i) ASSERT_EQ(released.order[i], i) << "at " << i;
  g_Released = nullptr;
}

TEST(MainThreadReleases, AReleaseOnTheMainThreadRunsAtOnce) {
  Released released;
  g_Released = &released;
  ReleaseOnMainThread(&DeleteRecord, new Record{7, GUIStyle()});
  EXPECT_EQ(released.order, std::vector<int>{7});
  RunPendingMainThreadReleases();
  EXPECT_EQ(released.order, std::vector<int>{7});
  g_Released = nullptr;
}

}  // namespace
