// The application's background tasks: work that asks to go on for a while after the application
// left the foreground, with the time the system still grants it. Headless, the grant is an
// allowance (600 s unless set) counted on the run loop's clock from the moment the application
// entered the background; expiry runs the handlers of the tasks still running. Safe from any
// thread; handlers run on the thread that expires the tasks.
#pragma once

#include <functional>
#include <map>
#include <mutex>

class BackgroundTasks {
 public:
  static constexpr unsigned kInvalidTask = 0;

  static BackgroundTasks& Shared();

  // A new task (never kInvalidTask), or kInvalidTask when tasks are switched off.
  unsigned Begin(std::function<void()> expiryHandler);
  void End(unsigned task);
  bool IsRunning(unsigned task) const;
  size_t RunningCount() const;
  // Seconds still granted: a very large number while the application is active.
  double TimeRemaining() const;
  bool IsActive() const;

  // The application host: entering the background starts the allowance, becoming active stops it.
  void SetInBackground(bool background);
  void SetAllowance(double seconds);
  void SetAvailable(bool available);
  // The grant ran out: every running task's handler, each task then forgotten if still running.
  void ExpireAll();
  void Reset();

 private:
  mutable std::mutex m_Mutex;
  std::map<unsigned, std::function<void()>> m_Tasks;
  unsigned m_Next = 1;
  bool m_Background = false;
  bool m_Available = true;
  double m_Allowance = 600.0;
  double m_EnteredAt = 0.0;
};
