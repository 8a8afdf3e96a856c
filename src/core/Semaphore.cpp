#include "core/Semaphore.h"

#include <cerrno>
#include <cstdio>

#include "core/Logging.h"
#include "core/ThreadCache.h"

namespace {

void ReportSemaphoreError(const char* verb, int error, int line) {
  char text[96];
  snprintf(text, sizeof text, "Failed to %s a semaphore (errno:%d)\n", verb, error);
  LogAt(kLogModeError, text, LogSite{"Runtime/Threads/Semaphore", line});
}

}  // namespace

Semaphore::Semaphore(int) {
  if (sem_init(&m_Semaphore, 0, 0) != 0) ReportSemaphoreError("open", errno, 117);
}

Semaphore::~Semaphore() {
  if (sem_destroy(&m_Semaphore) != 0) ReportSemaphoreError("close", errno, 127);
}

void Semaphore::Signal() {
  if (sem_post(&m_Semaphore) != 0) ReportSemaphoreError("post to", errno, 147);
}

bool Semaphore::WaitForSignal() {
  if (sem_trywait(&m_Semaphore) == 0) return true;
  // A thread that blocks may stay blocked for long: frees of its heap blocks on other threads
  // must not wait for it meanwhile.
  threadcache::ParkThread();
  bool posted = true;
  // A signal (the garbage collector suspends attached threads with one) interrupts sem_wait;
  // that is not a post, so wait again.
  while (sem_wait(&m_Semaphore) != 0) {
    if (errno == EINTR) continue;
    ReportSemaphoreError("wait on", errno, 137);
    posted = false;
    break;
  }
  threadcache::UnparkThread();
  return posted;
}
