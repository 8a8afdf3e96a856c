/*
 * Keeps running tasks as a numbered table of expiry handlers, with the foreground state and the
 * allowance beside it under one mutex. Begin adds an entry and End removes it, while TimeRemaining
 * measures from the moment SetInBackground recorded. Nothing here watches the clock, so a caller
 * has to decide when to run ExpireAll.
 */
#include "platform/linux/BackgroundTasks.h"

#include <vector>

#include "platform/linux/TimeSource.h"

namespace {
constexpr double kForeground = 1.0e9;
}

// Never destroyed: the SDK may be released from a static destructor that runs after this
// object's would have (one of an object made before it), and must find it whole.
BackgroundTasks& BackgroundTasks::Shared() {
  static BackgroundTasks& tasks = *new BackgroundTasks();
  return tasks;
}

unsigned BackgroundTasks::Begin(std::function<void()> expiryHandler) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (!m_Available) return kInvalidTask;
  // Numbering starts at 1, just past kInvalidTask (0).
  const unsigned task = m_Next++;
  m_Tasks.emplace(task, std::move(expiryHandler));
  return task;
}

void BackgroundTasks::End(unsigned task) {
  std::function<void()> handler;  // released outside the lock
  std::lock_guard<std::mutex> lock(m_Mutex);
  auto found = m_Tasks.find(task);
  if (found == m_Tasks.end()) return;
  handler = std::move(found->second);
  m_Tasks.erase(found);
}

bool BackgroundTasks::IsRunning(unsigned task) const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Tasks.count(task) != 0;
}

size_t BackgroundTasks::RunningCount() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Tasks.size();
}

double BackgroundTasks::TimeRemaining() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (!m_Background) return kForeground;
  // With 600 s allowed and the background entered at 100, a clock at 250 leaves 450; at 800 the
  // result would be -100 and is held at 0.
  const double left = m_Allowance - (TimeSource::GetTimeSinceStartup() - m_EnteredAt);
  return left > 0.0 ? left : 0.0;
}

bool BackgroundTasks::IsActive() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return !m_Background;
}

void BackgroundTasks::SetInBackground(bool background) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  // Only the change to background takes the time, so a repeated call does not restart the
  // allowance.
  if (background && !m_Background) m_EnteredAt = TimeSource::GetTimeSinceStartup();
  m_Background = background;
}

void BackgroundTasks::SetAllowance(double seconds) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Allowance = seconds;
}

void BackgroundTasks::SetAvailable(bool available) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Available = available;
}

void BackgroundTasks::ExpireAll() {
  std::vector<std::function<void()>> handlers;
  {
    // Handlers are copied under the lock and called after it: the mutex is not recursive, so a
    // handler calling End would otherwise deadlock.
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (auto& [task, handler] : m_Tasks) handlers.push_back(handler);
  }
  for (auto& handler : handlers)
    if (handler) handler();
}

void BackgroundTasks::Reset() {
  // Declared before the lock so the old handlers are destroyed after it is released. m_Next is not
  // reset, so a number from before does not match a later task.
  std::map<unsigned, std::function<void()>> tasks;
  std::lock_guard<std::mutex> lock(m_Mutex);
  tasks.swap(m_Tasks);
  m_Background = false;
  m_Available = true;
  m_Allowance = 600.0;
  m_EnteredAt = 0.0;
}
