/*
 * Releases requested off the main thread wait in a mutex-guarded queue until
 * RunPendingMainThreadReleases drains it; on the main thread they run at once.
 */
#include "script/MainThreadReleases.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "core/Log.h"

namespace {

std::mutex g_Mutex;
std::vector<std::pair<MainThreadRelease, void*>> g_Pending;
std::atomic<bool> g_HasPending{false};

}  // namespace

void ReleaseOnMainThread(MainThreadRelease release, void* object) {
  if (IsMainThread()) {
    release(object);
    return;
  }
  std::lock_guard<std::mutex> lock(g_Mutex);
  g_Pending.emplace_back(release, object);
  g_HasPending.store(true, std::memory_order_release);
}

void RunPendingMainThreadReleases() {
  if (!g_HasPending.load(std::memory_order_acquire)) return;
  std::vector<std::pair<MainThreadRelease, void*>> pending;
  {
    std::lock_guard<std::mutex> lock(g_Mutex);
    pending.swap(g_Pending);
    // Cleared under the same lock as the swap, so a later enqueue's true is never overwritten.
    g_HasPending.store(false, std::memory_order_relaxed);
  }
  // The mutex is already dropped, so a callback may re-enter these functions without deadlocking.
  for (const auto& [release, object] : pending) release(object);
}
