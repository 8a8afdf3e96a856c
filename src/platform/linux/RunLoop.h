// The main thread's run loop: timers (performSelector:afterDelay:), tasks posted from any thread
// (performSelectorOnMainThread:), and file-descriptor sources polled for readiness. RunOnce runs
// what is due and answers whether it handled a source. Time comes from TimeSource, so on the
// virtual clock a RunOnce that would wait jumps the clock to the next timer instead.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class RunLoop {
 public:
  using Task = std::function<void()>;

  RunLoop();
  ~RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  // Runs task on this loop's thread after delay seconds (0: at the next RunOnce). Returns an id
  // for CancelTimer.
  uint64_t PerformAfter(double delaySeconds, Task task);
  // Runs task at an absolute time of the clock (TimeSource ticks).
  uint64_t PerformAt(uint64_t ticks, Task task);
  void CancelTimer(uint64_t id);
  // From any thread: runs task at the next RunOnce, in posting order.
  void Post(Task task);
  // Calls onReady (on this thread) whenever fd is readable (events: POLLIN and/or POLLOUT).
  void AddFdSource(int fd, short events, std::function<void(short revents)> onReady);
  void RemoveFdSource(int fd);

  // Waits at most timeoutSeconds for a source, then runs the due timers, the posted tasks and
  // the ready descriptors. True when anything ran. A negative timeout waits until something runs.
  bool RunOnce(double timeoutSeconds);
  // RunOnce until Stop is called; returns the status given to Stop.
  int Run();
  void Stop(int status);
  bool IsStopped() const { return m_Stopped; }

  // The ticks of the earliest timer, or UINT64_MAX.
  uint64_t NextTimerTicks() const;

 private:
  struct Timer {
    uint64_t due;
    uint64_t id;
    Task task;
  };
  struct FdSource {
    int fd;
    short events;
    std::function<void(short)> onReady;
  };

  bool RunDueTimers();
  bool RunPostedTasks();

  std::vector<Timer> m_Timers;  // a heap by due time, then id
  uint64_t m_NextTimerID = 1;
  std::mutex m_PostedMutex;
  std::vector<Task> m_Posted;
  int m_WakeFd = -1;  // eventfd written by Post
  std::vector<FdSource> m_FdSources;
  bool m_Stopped = false;
  int m_Status = 0;
};
