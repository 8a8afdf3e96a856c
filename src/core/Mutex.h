// A recursive mutex: its owner may lock it again, so code that calls back into a locked
// subsystem on the same thread does not deadlock.
#pragma once

#include <pthread.h>

class Mutex {
 public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void Lock() { pthread_mutex_lock(&m_Mutex); }
  void Unlock() { pthread_mutex_unlock(&m_Mutex); }
  bool TryLock();  // true when the mutex was taken
  // True when another thread holds it; the owner itself sees false.
  bool IsLocked();

 private:
  pthread_mutex_t m_Mutex;
};

// Holds a mutex for its scope.
class MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
  ~MutexLock() { m_Mutex.Unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& m_Mutex;
};
