/*
 * Checks the threading classes with real OS threads: starting, joining and destroying a Thread,
 * its priority and sleep arithmetic, then Mutex, ThreadSpecificValue and Semaphore. Worker
 * functions pass results back through pointers or captured variables, which the test reads after
 * joining, or through atomics while the worker is still alive. A LogCapture opened before the
 * object under test collects what it reports, so an empty record list is itself an expectation.
 * The signal test also needs Linux, as it reads thread states from /proc.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include "LogCapture.h"
#include "core/MemoryManager.h"
#include "core/Mutex.h"
#include "core/Semaphore.h"
#include "core/StackAllocator.h"
#include "core/TLSAllocator.h"
#include "core/Thread.h"
#include "core/ThreadSpecificValue.h"

namespace {

// Runs on the new thread, so the size is that of the temp allocator seen there. The caller may
// read it only after WaitForExit.
void* ReportTempAllocatorSize(void* out) {
  *static_cast<size_t*>(out) = GetMemoryManager().GetTempAllocator()->GetReservedBytes();
  return nullptr;
}

void* WorkUntilQuit(void* self) {
  // The Thread is handed in as its own argument so that the entry can poll its quit flag; it must
  // outlive the loop.
  Thread* thread = static_cast<Thread*>(self);
  while (!thread->IsQuitSignaled()) Thread::Sleep(0.0001);
  return nullptr;
}

// Waits (in real time, only for the other thread to get somewhere) until the condition holds.
template <class Condition>
void WaitUntil(Condition condition) {
  while (!condition()) Thread::Sleep(0.0001);
}

}  // namespace

TEST(Thread, EntryRunsWithItsOwnTempAllocator) {
  LogCapture capture;
  Thread thread;
  size_t tempSize = 0;
  ASSERT_TRUE(thread.Run(&ReportTempAllocatorSize, &tempSize));
  thread.WaitForExit();
  // 131072 is 128 * 1024. The second run passes 256 * 1024 as third argument and still expects
  // 131072, so that argument does not size the temp allocator.
  EXPECT_EQ(tempSize, 131072u);
  EXPECT_FALSE(thread.IsRunning());
  // Reusable once joined.
  tempSize = 0;
  // The zeroed tempSize proves that this run wrote the value, not the first one.
  ASSERT_TRUE(thread.Run(&ReportTempAllocatorSize, &tempSize, 256 * 1024));
  thread.WaitForExit();
  EXPECT_EQ(tempSize, 131072u);
  EXPECT_TRUE(capture.Records().empty());
}

TEST(Thread, WaitForExitSignalsQuitBeforeJoining) {
  LogCapture capture;
  Thread thread;
  ASSERT_TRUE(thread.Run(&WorkUntilQuit, &thread));
  // Not a race: the entry cannot return before quit is signalled, so the thread still counts as
  // running here.
  EXPECT_TRUE(thread.IsRunning());
  EXPECT_FALSE(thread.IsQuitSignaled());
  // Passing true raises the quit flag before the join. Without it the join would never end,
  // because WorkUntilQuit returns on that flag alone.
  thread.WaitForExit(true);
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_TRUE(capture.Records().empty());
}

// A thread that cannot be created is reported, and the Thread is idle again: nothing waits for a
// running flag that nobody would clear, and nothing joins an invalid handle.
TEST(Thread, CreationFailureIsReportedAndLeavesItIdle) {
  LogCapture capture;
  Thread thread;
  size_t tempSize = 0;
  // Asks for 2^46 bytes (64 TiB), a size that thread creation is expected to refuse.
  EXPECT_FALSE(thread.Run(&ReportTempAllocatorSize, &tempSize, size_t(1) << 46));
  EXPECT_FALSE(thread.IsRunning());
  ASSERT_EQ(capture.Records().size(), 1u);
  // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
  // error number open.
  EXPECT_EQ(capture.Records()[0].message.rfind("Failed to create thread (error ", 0), 0u);
  EXPECT_EQ(capture.Records()[0].mode, kLogModeError);
  // Waiting on the idle Thread must return at once and log nothing more, hence still one record
  // below.
  thread.WaitForExit(true);
  EXPECT_EQ(capture.Records().size(), 1u);
}

TEST(Thread, DestroyingAnUnjoinedThreadIsReported) {
  LogCapture capture;
  {
    Thread thread;
    // Detached by itself, so nothing leaks once the report is made.
    ASSERT_TRUE(thread.Run(
        [](void*) -> void* {
          pthread_detach(pthread_self());
          return nullptr;
        },
        nullptr));
    // The entry has to be finished before the scope closes, so that the destructor meets a thread
    // that has ended but was never joined.
    WaitUntil([&] { return !thread.IsRunning(); });
  }
  ASSERT_EQ(capture.Records().size(), 1u);
  EXPECT_EQ(capture.Records()[0].message, "***Thread was not cleaned up!***");
  // The reported line and file are compared as fixed values, so changing them in the report breaks
  // this test.
  EXPECT_EQ(capture.Records()[0].line, 400);
  EXPECT_EQ(capture.Records()[0].file, "Runtime/Threads/Thread");
  EXPECT_EQ(capture.Records()[0].mode, 1);
}

// Priority 0 gives the minimum, 1 the middle between minimum and default, 2 the default and 4 the
// maximum; the other values tried, 3 included, give the minimum. The middle is rounded down: 1 and
// 10 give 5, while -20 and -5 give -13, where halving the sum -25 with truncation would give -12.
TEST(Thread, PriorityValues) {
  struct Case {
    int priority, minimum, defaultPriority, maximum, expected;
  } cases[] = {{0, 1, 10, 99, 1}, {1, 1, 10, 99, 5},     {2, 1, 10, 99, 10},
               {3, 1, 10, 99, 1}, {4, 1, 10, 99, 99},    {-1, 1, 10, 99, 1},
               {7, 1, 10, 99, 1}, {1, -20, -5, 19, -13}, {1, 0, 0, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(Thread::PriorityValue(c.priority, c.minimum, c.defaultPriority, c.maximum),
              c.expected)
        << c.priority << " " << c.minimum;
}

TEST(Thread, PrioritySetBeforeRunIsAppliedWithoutErrors) {
  // SCHED_OTHER: minimum, default and maximum are all 0, so every priority is valid.
  LogCapture capture;
  Thread thread;
  thread.SetPriority(Thread::kBelowNormalPriority);
  ASSERT_TRUE(thread.Run(&WorkUntilQuit, &thread));
  // The value set before Run must survive the start; the next call changes it while the thread is
  // running.
  EXPECT_EQ(thread.GetPriority(), Thread::kBelowNormalPriority);
  thread.SetPriority(3);
  EXPECT_EQ(thread.GetPriority(), 3);
  thread.WaitForExit(true);
  EXPECT_TRUE(capture.Records().empty());
}

TEST(Thread, SleepKeepsWholeMicroseconds) {
  struct Case {
    double seconds;
    time_t wholeSeconds;
    long nanoseconds;
  } cases[] = {
      {1.5e-6, 0, 1000}, {2.25, 2, 250000000}, {0.0, 0, 0}, {1.9999e-6, 0, 1000}, {-1.0, 0, 0}};
  for (const Case& c : cases) {
    // The fraction is cut to whole microseconds, not rounded: 1.5e-6 and 1.9999e-6 both give 1000
    // ns. A negative time becomes zero.
    const timespec ts = Thread::SleepDuration(c.seconds);
    EXPECT_EQ(ts.tv_sec, c.wholeSeconds) << c.seconds;
    EXPECT_EQ(ts.tv_nsec, c.nanoseconds) << c.seconds;
  }
}

TEST(Mutex, RecursiveAndIsLockedOnlyForOthers) {
  Mutex mutex;
  mutex.Lock();
  mutex.Lock();
  EXPECT_FALSE(mutex.IsLocked());  // the owner may take it again
  bool lockedSeenByOther = false, tryLockByOther = true;
  // Only another thread can see the lock as taken, since the owner may always re-enter. Joining at
  // once makes the plain bools safe to read.
  std::thread([&] {
    lockedSeenByOther = mutex.IsLocked();
    tryLockByOther = mutex.TryLock();
  }).join();
  EXPECT_TRUE(lockedSeenByOther);
  EXPECT_FALSE(tryLockByOther);
  // Two Lock calls need two Unlock calls before another thread can take the mutex.
  mutex.Unlock();
  mutex.Unlock();
  std::thread([&] {
    lockedSeenByOther = mutex.IsLocked();
    tryLockByOther = mutex.TryLock();
    // A successful TryLock owns the mutex, so the thread must release it before it ends.
    if (tryLockByOther) mutex.Unlock();
  }).join();
  EXPECT_FALSE(lockedSeenByOther);
  EXPECT_TRUE(tryLockByOther);
}

TEST(ThreadSpecificValue, OneValuePerThread) {
  ThreadSpecificValue value;
  int mine = 0, theirs = 0;
  EXPECT_EQ(value.GetValue(), nullptr);
  value.SetValue(&mine);
  // Starts as non-null, so the null expected below must come from GetValue on the other thread.
  void* seenByOther = &mine;
  std::thread([&] {
    seenByOther = value.GetValue();
    value.SetValue(&theirs);
  }).join();
  EXPECT_EQ(seenByOther, nullptr);
  EXPECT_EQ(value.GetValue(), &mine);
}

namespace {

// Atomic because the handler changes it on the waiting thread while the test thread polls it.
std::atomic<int> g_Signals{0};
void CountSignal(int) { g_Signals.fetch_add(1); }

// 'S' while the thread sleeps in the kernel.
char ThreadState(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The thread name stands in parentheses and may itself contain ')', so the last one is searched;
  // the state letter follows after a space. In "12 (a)b) S 1" that yields 'S'. An unreadable file
  // leaves the line empty and gives '?'.
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
}

}  // namespace

// Both posts come before any wait and both must be counted, or the second wait would block.
TEST(Semaphore, SignalThenWait) {
  Semaphore semaphore;
  semaphore.Signal();
  semaphore.Signal();
  EXPECT_TRUE(semaphore.WaitForSignal());
  EXPECT_TRUE(semaphore.WaitForSignal());
}

// The garbage collector suspends attached threads with signals; a signal interrupting the wait
// is not a post and must not let the waiter through.
TEST(Semaphore, WaitIsNotEndedByASignal) {
  struct sigaction action {
  }, previous{};
  action.sa_handler = &CountSignal;  // no SA_RESTART: sem_wait fails with EINTR
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

  LogCapture capture;
  Semaphore semaphore;
  std::atomic<pid_t> waiterId{0};
  std::atomic<int> returns{0};
  bool result = false;
  std::thread waiter([&] {
    waiterId.store(static_cast<pid_t>(syscall(SYS_gettid)));
    result = semaphore.WaitForSignal();
    returns.fetch_add(1);
  });
  // Signals sent before the waiter sleeps would not interrupt the wait at all.
  WaitUntil([&] { return waiterId.load() != 0 && ThreadState(waiterId.load()) == 'S'; });
  g_Signals.store(0);
  for (int i = 0; i < 3; ++i) {
    const int before = g_Signals.load();
    pthread_kill(waiter.native_handle(), SIGUSR1);
    WaitUntil([&] { return g_Signals.load() > before; });
    // Lets the waiter go back to sleep before the next signal. The returns check ends the loop if
    // the wait wrongly finished, since the thread may then never sleep again.
    WaitUntil([&] { return ThreadState(waiterId.load()) == 'S' || returns.load() != 0; });
  }
  EXPECT_EQ(returns.load(), 0);
  // A real post must release the waiter, exactly once; result is a plain bool and is read only
  // after the join.
  semaphore.Signal();
  waiter.join();
  EXPECT_EQ(returns.load(), 1);
  EXPECT_TRUE(result);
  EXPECT_TRUE(capture.Records().empty());
  sigaction(SIGUSR1, &previous, nullptr);
}
