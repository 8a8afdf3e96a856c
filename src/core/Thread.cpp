/*
 * Starts a POSIX thread on a caller's entry function, tracks whether it still runs, and joins it.
 * Run sets the flags and creates the thread, RunThreadWrapper brackets the entry function with the
 * memory manager's per-thread setup and cleanup, and WaitForExit joins. Two states are kept apart:
 * m_Running follows the entry function, while m_HasThread means a join is still owed. Stopping is
 * cooperative: the quit flag is only raised here, and the entry function has to return by itself.
 */
#include "core/Thread.h"

#include <time.h>

#include <cmath>
#include <cstdio>

#include "core/Logging.h"
#include "core/MemoryManager.h"

namespace {
const char* const kThreadSource = "Runtime/Threads/Thread";
}

Thread::Thread() = default;

Thread::~Thread() {
  if (m_Running.load() || m_HasThread)
    LogAt(kLogModeError, "***Thread was not cleaned up!***", LogSite{kThreadSource, 400});
}

bool Thread::Run(EntryFunction entry, void* userData, size_t stackSize, int processor) {
  m_UserData = userData;
  m_Entry = entry;
  m_ShouldQuit.store(false);
  // Set before pthread_create, since a short entry function may finish and clear the flag before
  // Run goes on; a later store would leave it stuck at true.
  m_Running.store(true, std::memory_order_release);
  m_DefaultPriority = 0;

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  if (stackSize != 0) pthread_attr_setstacksize(&attributes, stackSize);
  const int error = pthread_create(&m_Thread, &attributes, &Thread::RunThreadWrapper, this);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    // Without a thread nothing would ever clear the running flag, and owners waiting on it
    // would wait for ever.
    char text[64];
    snprintf(text, sizeof text, "Failed to create thread (error %d)", error);
    LogAt(kLogModeError, text, LogSite{kThreadSource, __LINE__});
    m_Running.store(false, std::memory_order_release);
    m_HasThread = false;
    return false;
  }
  m_HasThread = true;

  int policy = 0;
  sched_param param{};
  if (pthread_getschedparam(m_Thread, &policy, &param) == 0)
    m_DefaultPriority = param.sched_priority;
  m_Processor = processor;
  if (m_Priority != kNormalPriority) {
    const int requested = m_Priority;
    // SetPriority skips a value equal to m_Priority, so the field goes back to normal first;
    // otherwise a priority chosen before Run would not reach the new thread.
    m_Priority = kNormalPriority;
    SetPriority(requested);
  }
  return true;
}

void* Thread::RunThreadWrapper(void* argument) {
  Thread* thread = static_cast<Thread*>(argument);
  MemoryManagerThreadInitialize(MemoryManager::kEngineThreadTempSize);
  void* result = thread->m_Entry(thread->m_UserData);
  // Cleared before the memory cleanup, so a false IsRunning does not mean the thread is gone; only
  // the join shows that.
  thread->m_Running.store(false, std::memory_order_seq_cst);
  MemoryManagerThreadCleanup();
  return result;
}

void Thread::SetPriority(int priority) {
  if (m_Running.load() && m_HasThread && priority != m_Priority) {
    int policy = 0;
    sched_param param{};
    if (pthread_getschedparam(m_Thread, &policy, &param) != 0) {
      LogAt(kLogModeError, "pthread_getschedparam(m_Thread, &policy, &param)",
            LogSite{kThreadSource, 139});
    } else {
      const int minimum = sched_get_priority_min(policy);
      const int maximum = sched_get_priority_max(policy);
      param.sched_priority = PriorityValue(priority, minimum, m_DefaultPriority, maximum);
      if (pthread_setschedparam(m_Thread, policy, &param) != 0)
        LogAt(kLogModeError, "pthread_setschedparam(m_Thread, policy, &param)",
              LogSite{kThreadSource, 172});
    }
  }
  // Stored even without a running thread, for the next Run to apply.
  m_Priority = priority;
}

void Thread::WaitForExit(bool signalQuit) {
  if (m_Running.load() && signalQuit) m_ShouldQuit.store(true, std::memory_order_release);
  if (m_HasThread) {
    const int error = pthread_join(m_Thread, nullptr);
    if (error != 0) {
      char text[64];
      snprintf(text, sizeof text, "Error joining threads: %d", error);
      LogAt(kLogModeError, text, LogSite{kThreadSource, 455});
    }
    m_HasThread = false;
    m_Thread = pthread_t{};
  }
  if (m_Running.load())
    LogAt(kLogModeError, "Thread shouldn't be running anymore", LogSite{kThreadSource, 461});
  m_Running.store(false);
}

int Thread::PriorityValue(int priority, int minimum, int defaultPriority, int maximum) {
  switch (priority) {
    case kBelowNormalPriority:
      // With minimum 1 and default 50 this gives 1 + 49 / 2 = 25.
      return minimum + (defaultPriority - minimum) / 2;
    case kNormalPriority:
      return defaultPriority;
    case kHighPriority:
      return maximum;
    default:
      return minimum;
  }
}

timespec Thread::SleepDuration(double seconds) {
  const double whole = std::floor(static_cast<float>(seconds));
  timespec ts;
  ts.tv_sec = static_cast<time_t>(whole);
  // Cut to whole microseconds: 1.5 gives 500000 * 1000 = 500000000 ns.
  ts.tv_nsec = static_cast<long>((seconds - whole) * 1000000.0) * 1000;
  // The single-precision whole part may round above or far below the value.
  if (ts.tv_nsec < 0) ts.tv_nsec = 0;
  if (ts.tv_nsec >= 1000000000) ts.tv_nsec = 999999000;
  // A negative time becomes no sleep: -0.25 floors to -1 with 750000000 ns left over, and both are
  // zeroed.
  if (ts.tv_sec < 0) ts.tv_sec = ts.tv_nsec = 0;
  return ts;
}

void Thread::Sleep(double seconds) {
  const timespec ts = SleepDuration(seconds);
  nanosleep(&ts, nullptr);
}
