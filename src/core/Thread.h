// An engine thread: a POSIX thread prepared for the engine (its own temporary stack allocator
// while the entry function runs). Reusable: Run starts it, WaitForExit joins it.
#pragma once

#include <pthread.h>
#include <time.h>

#include <atomic>

class Thread {
 public:
  typedef void* (*EntryFunction)(void* userData);

  // Priorities: 0 lowest, 1 below normal, 2 normal, 4 high.
  enum Priority {
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 4
  };

  Thread();
  ~Thread();  // reports "***Thread was not cleaned up!***" when still running or not joined
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // stackSize 0 takes the default; processor -1 means any (stored, not applied). Returns false
  // when the thread could not be created; the Thread is then idle again.
  bool Run(EntryFunction entry, void* userData, size_t stackSize = 0, int processor = -1);
  void WaitForExit(bool signalQuit = false);
  // Raises the should-quit flag of a running thread without waiting for it.
  void SignalQuit() {
    if (m_Running.load()) m_ShouldQuit.store(true, std::memory_order_release);
  }

  void SetPriority(int priority);
  int GetPriority() const { return m_Priority; }
  bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }
  bool IsQuitSignaled() const { return m_ShouldQuit.load(std::memory_order_acquire); }
  void SetName(const char* name) { m_Name = name; }  // not owned
  const char* GetName() const { return m_Name; }

  static pthread_t GetCurrentThreadID() { return pthread_self(); }
  static bool EqualsCurrentThreadID(pthread_t id) { return pthread_equal(id, pthread_self()) != 0; }
  // Resolution one microsecond: the fraction below it is dropped.
  static void Sleep(double seconds);
  static timespec SleepDuration(double seconds);
  // The scheduling value for a priority within a policy's range: 0 and every undefined value give
  // the minimum, 1 the midpoint between minimum and default, 2 the default, 4 the maximum.
  static int PriorityValue(int priority, int minimum, int defaultPriority, int maximum);

 private:
  static void* RunThreadWrapper(void* thread);

  pthread_t m_Thread{};
  bool m_HasThread = false;
  int m_DefaultPriority = 0;
  int m_Processor = -1;
  void* m_UserData = nullptr;
  EntryFunction m_Entry = nullptr;
  std::atomic<bool> m_Running{false};
  std::atomic<bool> m_ShouldQuit{false};
  int m_Priority = kNormalPriority;
  const char* m_Name = nullptr;
};
