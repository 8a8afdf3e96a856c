/*
 * Multiplexes timers, posted tasks and descriptors over one poll call. RunOnce works out how long
 * it may sleep from the posted queue and the earliest timer, polls, then runs posted tasks, due
 * timers and ready descriptors in that order, checking for Stop between them. Only the posted
 * queue is guarded by a mutex; timers and descriptor sources belong to the loop's thread.
 */
#include "platform/linux/RunLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "platform/linux/TimeSource.h"

namespace {

// The standard heap functions keep the greatest element in front, so ordering by "later" puts the
// earliest timer there. Equal due times fall back to the id, which makes such timers run in the
// order they were added.
bool Later(const uint64_t dueA, const uint64_t idA, const uint64_t dueB, const uint64_t idB) {
  return dueA != dueB ? dueA > dueB : idA > idB;
}

uint64_t SecondsToTicks(double seconds) {
  // Written as a negation so that NaN gives 0 as well as negative delays.
  if (!(seconds > 0.0)) return 0;
  return static_cast<uint64_t>(std::llround(seconds * 1e9));
}

}  // namespace

RunLoop::RunLoop() { m_WakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

RunLoop::~RunLoop() {
  if (m_WakeFd >= 0) close(m_WakeFd);
}

uint64_t RunLoop::PerformAfter(double delaySeconds, Task task) {
  return PerformAt(TimeSource::GetTicks() + SecondsToTicks(delaySeconds), std::move(task));
}

uint64_t RunLoop::PerformAt(uint64_t ticks, Task task) {
  // Ids start at 1, so a caller can keep 0 for "no timer".
  const uint64_t id = m_NextTimerID++;
  m_Timers.push_back(Timer{ticks, id, std::move(task)});
  std::push_heap(m_Timers.begin(), m_Timers.end(),
                 [](const Timer& a, const Timer& b) { return Later(a.due, a.id, b.due, b.id); });
  return id;
}

void RunLoop::CancelTimer(uint64_t id) {
  auto it =
      std::find_if(m_Timers.begin(), m_Timers.end(), [id](const Timer& t) { return t.id == id; });
  if (it == m_Timers.end()) return;
  m_Timers.erase(it);
  // Erasing from the middle breaks the heap order, so the heap is rebuilt.
  std::make_heap(m_Timers.begin(), m_Timers.end(),
                 [](const Timer& a, const Timer& b) { return Later(a.due, a.id, b.due, b.id); });
}

void RunLoop::Post(Task task) {
  {
    std::lock_guard<std::mutex> lock(m_PostedMutex);
    m_Posted.push_back(std::move(task));
  }
  const uint64_t one = 1;
  // Makes the eventfd readable, which ends a poll already sleeping on another thread.
  if (m_WakeFd >= 0) (void)!write(m_WakeFd, &one, sizeof one);
}

void RunLoop::AddFdSource(int fd, short events, std::function<void(short)> onReady) {
  // Keeps one source per descriptor: adding it again replaces its events and callback.
  RemoveFdSource(fd);
  m_FdSources.push_back(FdSource{fd, events, std::move(onReady)});
}

void RunLoop::RemoveFdSource(int fd) {
  m_FdSources.erase(std::remove_if(m_FdSources.begin(), m_FdSources.end(),
                                   [fd](const FdSource& s) { return s.fd == fd; }),
                    m_FdSources.end());
}

uint64_t RunLoop::NextTimerTicks() const {
  return m_Timers.empty() ? UINT64_MAX : m_Timers.front().due;
}

bool RunLoop::RunDueTimers() {
  bool ran = false;
  const uint64_t now = TimeSource::GetTicks();
  // Only timers due now: a timer a task adds for "now" runs at the next RunOnce.
  std::vector<Timer> due;
  auto later = [](const Timer& a, const Timer& b) { return Later(a.due, a.id, b.due, b.id); };
  while (!m_Timers.empty() && m_Timers.front().due <= now) {
    std::pop_heap(m_Timers.begin(), m_Timers.end(), later);
    due.push_back(std::move(m_Timers.back()));
    m_Timers.pop_back();
  }
  for (Timer& timer : due) {
    timer.task();
    ran = true;
    if (m_Stopped) break;
  }
  return ran;
}

bool RunLoop::RunPostedTasks() {
  std::vector<Task> tasks;
  {
    std::lock_guard<std::mutex> lock(m_PostedMutex);
    // Taken out under the lock but run outside it, so a task may call Post without deadlock; what
    // it posts waits for the next RunOnce.
    tasks.swap(m_Posted);
  }
  for (Task& task : tasks) task();
  return !tasks.empty();
}

bool RunLoop::RunOnce(double timeoutSeconds) {
  bool hasPosted;
  {
    std::lock_guard<std::mutex> lock(m_PostedMutex);
    hasPosted = !m_Posted.empty();
  }
  const uint64_t now = TimeSource::GetTicks();
  const uint64_t next = NextTimerTicks();
  uint64_t waitTicks = timeoutSeconds < 0.0 ? UINT64_MAX : SecondsToTicks(timeoutSeconds);
  if (hasPosted || next <= now)
    waitTicks = 0;
  else if (next != UINT64_MAX)
    waitTicks = std::min(waitTicks, next - now);

  if (TimeSource::IsVirtual()) {
    // Nothing real to wait for: the clock jumps to the timer (or the end of the timeout).
    if (waitTicks != 0 && waitTicks != UINT64_MAX) TimeSource::Advance(waitTicks);
    waitTicks = 0;
  }

  std::vector<pollfd> fds;
  fds.push_back(pollfd{m_WakeFd, POLLIN, 0});
  for (const FdSource& source : m_FdSources) fds.push_back(pollfd{source.fd, source.events, 0});
  // Rounds up to whole milliseconds, or poll would wake before the timer is due: 1,500,000 ticks
  // become 2 ms. The cap keeps the value within an int, and -1 waits without limit.
  const int timeoutMs =
      waitTicks == UINT64_MAX
          ? -1
          : static_cast<int>(std::min<uint64_t>((waitTicks + 999999) / 1000000, 1u << 30));
  const int ready = poll(fds.data(), fds.size(), timeoutMs);

  bool ran = false;
  // Reading resets the eventfd's counter; left unread, it would make every later poll return at
  // once.
  if (ready > 0 && (fds[0].revents & POLLIN)) {
    uint64_t count;
    (void)!read(m_WakeFd, &count, sizeof count);
  }
  ran |= RunPostedTasks();
  if (m_Stopped) return true;
  ran |= RunDueTimers();
  if (m_Stopped) return true;
  if (ready > 0) {
    for (size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      // Looked up again because a task, timer or earlier callback of this round may have removed
      // the source.
      auto it = std::find_if(m_FdSources.begin(), m_FdSources.end(),
                             [&](const FdSource& s) { return s.fd == fds[i].fd; });
      if (it == m_FdSources.end()) continue;
      auto onReady = it->onReady;  // the callback may remove its own source
      onReady(fds[i].revents);
      ran = true;
      if (m_Stopped) return true;
    }
  }
  return ran;
}

int RunLoop::Run() {
  while (!m_Stopped) RunOnce(-1.0);
  return m_Status;
}

void RunLoop::Stop(int status) {
  m_Stopped = true;
  m_Status = status;
}
