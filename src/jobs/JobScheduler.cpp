#include "jobs/JobScheduler.h"

#include <pthread.h>
#include <sched.h>

#include <new>

#include "core/Logging.h"
#include "core/Thread.h"
#include "core/ThreadCache.h"
#include "core/Ticks.h"
#include "platform/PlatformServices.h"

namespace {

constexpr int kJobGroupCount = 4;
// How long an idle worker, or a group's waiter, keeps looking before it sleeps: about what
// waking a sleeping thread costs, so that back-to-back groups find their workers awake.
constexpr uint64_t kSpinNanoseconds = 20000;
// Only the first workers spin that long before they sleep; the others give up sooner. A crowd of
// idle spinners keeps the groups' count lines from the submitter, and two are enough to take the
// next burst at once (they wake more workers as work piles up).
constexpr int kLongSpinningWorkers = 2;
constexpr uint64_t kShortSpinNanoseconds = kSpinNanoseconds / 8;
// Pause instructions between two looks at the shared words while spinning.
constexpr int kPausesPerLook = 16;
JobScheduler* g_JobScheduler = nullptr;

inline void Pause() { __builtin_ia32_pause(); }

inline uint32_t Published(uint64_t range) { return static_cast<uint32_t>(range >> 32); }
inline uint32_t Claimed(uint64_t range) { return static_cast<uint32_t>(range); }

// Spins until done() holds (true) or the spin time is spent (false).
template <class Done>
bool SpinUntil(Done done, uint64_t spinNanoseconds = kSpinNanoseconds) {
  const uint64_t start = GetTicks();
  for (;;) {
    for (int i = 0; i < kPausesPerLook; ++i) Pause();
    if (done()) return true;
    if (TicksToNanoseconds(GetTicks() - start) > spinNanoseconds) return false;
  }
}

class SchedulerLock {
 public:
  explicit SchedulerLock(pthread_mutex_t& mutex) : m_Mutex(mutex) { pthread_mutex_lock(&m_Mutex); }
  ~SchedulerLock() { pthread_mutex_unlock(&m_Mutex); }
  SchedulerLock(const SchedulerLock&) = delete;
  SchedulerLock& operator=(const SchedulerLock&) = delete;

 private:
  pthread_mutex_t& m_Mutex;
};

}  // namespace

JobScheduler::JobScheduler(int workerCount, int groupCount, int processorBase)
    : m_Groups(new JobGroup[groupCount]),
      m_GroupCount(groupCount),
      m_WorkerCount(workerCount > 0 ? workerCount : 0) {
  pthread_mutex_init(&m_Mutex, nullptr);
  if (m_WorkerCount == 0) return;
  m_SleepMaskCount = (m_WorkerCount + 63) / 64;
  m_SleepMasks = new std::atomic<uint64_t>[m_SleepMaskCount];
  for (int i = 0; i < m_SleepMaskCount; ++i) m_SleepMasks[i].store(0, std::memory_order_relaxed);
  m_Workers = new Worker[m_WorkerCount];
  m_Threads = new Thread[m_WorkerCount];
  for (int i = 0; i < m_WorkerCount; ++i) {
    m_Workers[i].scheduler = this;
    m_Workers[i].index = i;
    m_Threads[i].SetName("KorvaWorker");
    m_Threads[i].Run(&JobScheduler::WorkerLoop, &m_Workers[i], 0,
                     processorBase < 0 ? -1 : processorBase + i);
  }
}

JobScheduler::~JobScheduler() {
  if (m_WorkerCount > 0) {
    m_Quit.store(true, std::memory_order_seq_cst);
    // Every worker is woken, asleep or not; one that is about to sleep sees the flag first.
    for (int i = 0; i < m_WorkerCount; ++i) {
      m_Workers[i].wake.store(1, std::memory_order_seq_cst);
      m_Workers[i].wake.notify_one();
    }
    for (int i = 0; i < m_WorkerCount; ++i) m_Threads[i].WaitForExit(true);
    delete[] m_Threads;
    delete[] m_Workers;
    delete[] m_SleepMasks;
  }
  for (int i = 0; i < m_GroupCount; ++i)
    for (std::atomic<Job*>& block : m_Groups[i].blocks) delete[] block.load();
  delete[] m_Groups;
  pthread_mutex_destroy(&m_Mutex);
}

JobScheduler::JobGroupID JobScheduler::BeginGroup(int priority) {
  SchedulerLock lock(m_Mutex);
  for (int i = 0; i < m_GroupCount; ++i) {
    if (!m_Groups[i].free) continue;
    m_Groups[i].priority.store(priority, std::memory_order_relaxed);
    m_Groups[i].free = false;
    return i;
  }
  LogError("JobScheduler: too many job groups");
  return -1;
}

JobScheduler::Job& JobScheduler::JobAt(JobGroup& group, uint32_t index) {
  Job* block = group.blocks[index / kJobsPerBlock].load(std::memory_order_acquire);
  KORVA_ASSERT(block != nullptr);
  return block[index % kJobsPerBlock];
}

JobScheduler::Job* JobScheduler::BlockFor(JobGroup& group, uint32_t index) {
  std::atomic<Job*>& slot = group.blocks[index / kJobsPerBlock];
  Job* block = slot.load(std::memory_order_acquire);
  if (block != nullptr) return block;
  SchedulerLock lock(m_Mutex);
  block = slot.load(std::memory_order_relaxed);
  if (block == nullptr) {
    block = new (std::nothrow) Job[kJobsPerBlock];
    slot.store(block, std::memory_order_release);
  }
  return block;
}

bool JobScheduler::SubmitJob(JobGroupID group, JobFunction function, void* userData,
                             void** resultDestination, void* extra) {
  if (m_WorkerCount == 0) {
    void* result = function(userData);
    if (resultDestination != nullptr) *resultDestination = result;
    return true;
  }
  // -1 is what BeginGroup answers when every group is taken: never an index.
  if (!IsValidGroup(group)) {
    LogError("Invalid job group ID");
    return false;
  }
  JobGroup& jobGroup = m_Groups[group];
  // A slot is reserved only once its block exists, so that every reserved slot gets published.
  uint32_t index = jobGroup.reserved.load(std::memory_order_relaxed);
  for (;;) {
    if (index >= kMaxJobsPerGroup) {
      // The group is full until its wait: the job runs now, its result is there all the same.
      void* result = function(userData);
      if (resultDestination != nullptr) *resultDestination = result;
      return true;
    }
    if (BlockFor(jobGroup, index) == nullptr) return false;
    if (jobGroup.reserved.compare_exchange_weak(index, index + 1, std::memory_order_relaxed)) break;
  }
  Job& job = JobAt(jobGroup, index);
  job.function = function;
  job.userData = userData;
  job.resultDestination = resultDestination;
  job.extra = extra;
  job.sequence.store(m_NextSequence.fetch_add(1, std::memory_order_relaxed),
                     std::memory_order_relaxed);
  // Publication follows reservation order; another submitter into this group may be between
  // the two.
  for (int spins = 0; Published(jobGroup.range.load(std::memory_order_acquire)) != index;) {
    if (++spins < 64) {
      Pause();
    } else {
      sched_yield();
    }
  }
  const uint64_t range =
      jobGroup.range.fetch_add(uint64_t(1) << 32, std::memory_order_seq_cst) + (uint64_t(1) << 32);
  // One looking worker per pending job: while fewer look than jobs wait, the submission wakes a
  // sleeper, so that a burst of jobs finds the workers awake in parallel rather than one by one.
  const uint32_t pending = Published(range) - Claimed(range);
  if (static_cast<uint32_t>(m_Searching.load(std::memory_order_seq_cst)) < pending) WakeSleepers(1);
  return true;
}

uint32_t JobScheduler::FairShare(uint32_t pending) const {
  // So that one thread does not sit on jobs others could run.
  const uint32_t share = pending / static_cast<uint32_t>(m_WorkerCount + 1);
  return share < 1 ? 1 : share > kMaxJobsPerClaim ? kMaxJobsPerClaim : share;
}

bool JobScheduler::ClaimNext(Claim& claim) {
  for (int backoff = 1;; backoff = backoff < 64 ? 2 * backoff : backoff) {
    JobGroup* best = nullptr;
    uint64_t bestRange = 0;
    uint32_t bestSequence = 0;
    int bestPriority = 0;
    for (int i = 0; i < m_GroupCount; ++i) {
      JobGroup& group = m_Groups[i];
      const uint64_t range = group.range.load(std::memory_order_acquire);
      if (Claimed(range) >= Published(range)) continue;
      const uint32_t sequence =
          JobAt(group, Claimed(range)).sequence.load(std::memory_order_relaxed);
      const int priority = group.priority.load(std::memory_order_relaxed);
      // Sequence numbers compare by signed difference, so wrap-around keeps the order.
      if (best == nullptr || priority > bestPriority ||
          (priority == bestPriority && static_cast<int32_t>(sequence - bestSequence) < 0)) {
        best = &group;
        bestRange = range;
        bestSequence = sequence;
        bestPriority = priority;
      }
    }
    if (best == nullptr) return false;
    const uint32_t first = Claimed(bestRange);
    uint32_t count = FairShare(Published(bestRange) - first);
    if (count > 1) {
      // Not past a job that is younger than another equal-priority group's first pending one.
      for (int i = 0; i < m_GroupCount; ++i) {
        JobGroup& group = m_Groups[i];
        if (&group == best || group.priority.load(std::memory_order_relaxed) != bestPriority)
          continue;
        const uint64_t range = group.range.load(std::memory_order_acquire);
        if (Claimed(range) >= Published(range)) continue;
        const uint32_t other =
            JobAt(group, Claimed(range)).sequence.load(std::memory_order_relaxed);
        for (uint32_t n = 1; n < count; ++n) {
          const uint32_t sequence =
              JobAt(*best, first + n).sequence.load(std::memory_order_relaxed);
          if (static_cast<int32_t>(sequence - other) > 0) {
            count = n;
            break;
          }
        }
      }
    }
    if (best->range.compare_exchange_strong(bestRange, bestRange + count,
                                            std::memory_order_acq_rel)) {
      claim = Claim{best, first, count};
      return true;
    }
    // Another thread took them: look again, later with every loss, so that a crowd of workers
    // after one new job does not keep its group's counts from the submitter.
    for (int i = 0; i < backoff; ++i) Pause();
  }
}

bool JobScheduler::ClaimFrom(JobGroup& group, Claim& claim) {
  uint64_t range = group.range.load(std::memory_order_acquire);
  for (;;) {
    if (Claimed(range) >= Published(range)) return false;
    const uint32_t count = FairShare(Published(range) - Claimed(range));
    if (group.range.compare_exchange_weak(range, range + count, std::memory_order_acq_rel)) {
      claim = Claim{&group, Claimed(range), count};
      return true;
    }
  }
}

void JobScheduler::RunClaim(const Claim& claim) {
  JobGroup& group = *claim.group;
  for (uint32_t i = 0; i < claim.count; ++i) {
    Job& job = JobAt(group, claim.first + i);
    void* result = job.function(job.userData);
    if (job.resultDestination != nullptr) *job.resultDestination = result;
  }
  // Releases the results to the waiter, which reads them once every published job finished.
  const uint32_t finished =
      group.finished.fetch_add(claim.count, std::memory_order_acq_rel) + claim.count;
  if (finished == Published(group.range.load(std::memory_order_acquire)))
    group.finished.notify_all();
}

bool JobScheduler::HasPendingJobs() const {
  for (int i = 0; i < m_GroupCount; ++i) {
    const uint64_t range = m_Groups[i].range.load(std::memory_order_seq_cst);
    if (Claimed(range) < Published(range)) return true;
  }
  return false;
}

void JobScheduler::WakeSleepers(int count) {
  for (int word = 0; word < m_SleepMaskCount && count > 0; ++word) {
    uint64_t sleeping = m_SleepMasks[word].load(std::memory_order_seq_cst);
    while (sleeping != 0 && count > 0) {
      const uint64_t bit = sleeping & (~sleeping + 1);
      sleeping = m_SleepMasks[word].fetch_and(~bit, std::memory_order_seq_cst);
      if ((sleeping & bit) == 0) continue;  // another waker took this one
      sleeping &= ~bit;
      --count;
      // The woken worker counts as looking from now on, so that the next submissions do not
      // wake another before it had its look.
      m_Searching.fetch_add(1, std::memory_order_seq_cst);
      Worker& worker = m_Workers[word * 64 + __builtin_ctzll(bit)];
      worker.wake.store(1, std::memory_order_release);
      worker.wake.notify_one();  // no system call while the worker is still on its way to sleep
    }
  }
}

void* JobScheduler::WorkerLoop(void* argument) {
  Worker* worker = static_cast<Worker*>(argument);
  // The name also shows in the system's thread lists (debuggers, /proc).
  pthread_setname_np(pthread_self(), "KorvaWorker");
  worker->scheduler->WorkerRun(*worker);
  return nullptr;
}

void JobScheduler::WorkerRun(Worker& worker) {
  std::atomic<uint64_t>& sleepMask = m_SleepMasks[worker.index / 64];
  const uint64_t sleepBit = uint64_t(1) << (worker.index % 64);
  bool searching = false;  // counted in m_Searching
  for (;;) {
    if (m_Quit.load(std::memory_order_acquire)) return;
    Claim claim;
    if (ClaimNext(claim)) {
      // The last looker to find work hands the looking on, when work is left for another.
      if (searching) {
        searching = false;
        if (m_Searching.fetch_sub(1, std::memory_order_seq_cst) == 1 && HasPendingJobs())
          WakeSleepers(1);
      }
      RunClaim(claim);
      continue;
    }
    if (!searching) {
      searching = true;
      m_Searching.fetch_add(1, std::memory_order_seq_cst);
    }
    if (SpinUntil([this] { return HasPendingJobs() || m_Quit.load(std::memory_order_relaxed); },
                  worker.index < kLongSpinningWorkers ? kSpinNanoseconds : kShortSpinNanoseconds))
      continue;
    // Going to sleep: first be findable, then look once more, so that a job published in
    // between is either seen here or its submitter sees the bit and wakes a sleeper.
    searching = false;
    m_Searching.fetch_sub(1, std::memory_order_seq_cst);
    sleepMask.fetch_or(sleepBit, std::memory_order_seq_cst);
    if ((HasPendingJobs() || m_Quit.load(std::memory_order_seq_cst)) &&
        (sleepMask.fetch_and(~sleepBit, std::memory_order_seq_cst) & sleepBit) != 0)
      continue;
    // Asleep until a waker, which took the bit and counted this worker as looking, hands over
    // its token (when it took the bit during the last look, the token is on its way).
    if (worker.wake.exchange(0, std::memory_order_acq_rel) == 0) {
      // Asleep for long maybe: frees of this worker's heap blocks must not wait for it.
      threadcache::ParkThread();
      while (worker.wake.exchange(0, std::memory_order_acq_rel) == 0)
        worker.wake.wait(0, std::memory_order_acquire);
      threadcache::UnparkThread();
    }
    searching = true;
  }
}

void JobScheduler::WaitForGroup(JobGroupID group) {
  if (!IsValidGroup(group)) {
    LogError("Invalid job group ID");
    return;
  }
  JobGroup& jobGroup = m_Groups[group];
  if (m_WorkerCount > 0) {
    // The group's jobs no worker has taken run here, oldest first, a fair share per claim; then
    // the wait for the ones workers are running. A job may submit more into its own group before
    // it finishes, so the group is done when its finished count reaches the published one.
    for (;;) {
      Claim claim;
      while (ClaimFrom(jobGroup, claim)) RunClaim(claim);
      const uint32_t finished = jobGroup.finished.load(std::memory_order_acquire);
      if (finished == Published(jobGroup.range.load(std::memory_order_acquire))) break;
      if (SpinUntil([&] {
            const uint64_t range = jobGroup.range.load(std::memory_order_acquire);
            return jobGroup.finished.load(std::memory_order_acquire) != finished ||
                   Claimed(range) < Published(range);
          }))
        continue;
      jobGroup.finished.wait(finished, std::memory_order_acquire);
    }
    // Every job is claimed and finished: the counts start again for the group's next user.
    jobGroup.range.store(0, std::memory_order_release);
    jobGroup.finished.store(0, std::memory_order_relaxed);
    jobGroup.reserved.store(0, std::memory_order_relaxed);
  }
  SchedulerLock lock(m_Mutex);
  jobGroup.free = true;
}

void CreateJobScheduler() {
  if (g_JobScheduler != nullptr) return;
  g_JobScheduler = new JobScheduler(GetProcessorCount() - 1, kJobGroupCount, -1);
}

void DestroyJobScheduler() {
  delete g_JobScheduler;
  g_JobScheduler = nullptr;
}

JobScheduler* GetJobScheduler() { return g_JobScheduler; }
