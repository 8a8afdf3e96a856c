// A counting semaphore, count 0 at creation. Waits are not cut short by signals.
#pragma once

#include <semaphore.h>

class Semaphore {
 public:
  explicit Semaphore(int maximumCount = 0x7fffffff);  // the maximum is accepted and ignored
  ~Semaphore();
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  void Signal();
  // Returns false when the wait failed for a reason other than an interruption.
  bool WaitForSignal();

 private:
  sem_t m_Semaphore;
};
