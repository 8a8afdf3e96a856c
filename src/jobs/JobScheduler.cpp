#include "jobs/JobScheduler.h"

#include <pthread.h>

#include <new>

#include "core/Logging.h"
#include "core/Thread.h"
#include "platform/PlatformServices.h"

namespace {

constexpr int kJobGroupCount = 4;
// Pause instructions an idle worker or a group's waiter spends looking before it sleeps: a few
// tens of microseconds, about what waking a sleeping thread costs.
constexpr int kSpinRounds = 2000;
JobScheduler* g_JobScheduler = nullptr;

inline void Pause() { __builtin_ia32_pause(); }

// Spins until value differs from old (true) or the rounds are spent (false).
template <class T>
bool SpinWhile(const std::atomic<T>& value, T old) {
  for (int i = 0; i < kSpinRounds; ++i) {
    if (value.load(std::memory_order_acquire) != old) return true;
    Pause();
  }
  return false;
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
  // Its critical sections are a few list operations: a waiter spins a little before it sleeps.
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
  pthread_mutex_init(&m_Mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
  if (m_WorkerCount == 0) return;
  m_Workers = new Worker[m_WorkerCount];
  m_IdleWorkers = new int[m_WorkerCount];
  m_Threads = new Thread[m_WorkerCount];
  for (int i = 0; i < m_WorkerCount; ++i) {
    m_Workers[i].scheduler = this;
    m_Threads[i].SetName("KorvaWorker");
    m_Threads[i].Run(&JobScheduler::WorkerLoop, &m_Workers[i], 0,
                     processorBase < 0 ? -1 : processorBase + i);
  }
}

JobScheduler::~JobScheduler() {
  if (m_WorkerCount > 0) {
    {
      SchedulerLock lock(m_Mutex);
      m_Quit.store(true, std::memory_order_release);
      m_IdleCount = 0;
    }
    // Busy workers see the flag on their next visit; every worker is woken, idle or not.
    for (int i = 0; i < m_WorkerCount; ++i) Wake(&m_Workers[i]);
    for (int i = 0; i < m_WorkerCount; ++i) m_Threads[i].WaitForExit(true);
    delete[] m_Threads;
    delete[] m_Workers;
    delete[] m_IdleWorkers;
  }
  for (int i = 0; i < m_GroupCount; ++i) {
    while (!m_Groups[i].pending.empty()) {
      Job* job = m_Groups[i].pending.front().GetData();
      job->node.RemoveFromList();
      delete job;
    }
  }
  while (!m_FreeJobs.empty()) {
    Job* job = m_FreeJobs.front().GetData();
    job->node.RemoveFromList();
    delete job;
  }
  delete[] m_Groups;
  pthread_mutex_destroy(&m_Mutex);
}

JobScheduler::JobGroupID JobScheduler::BeginGroup(int priority) {
  SchedulerLock lock(m_Mutex);
  for (int i = 0; i < m_GroupCount; ++i) {
    if (!m_Groups[i].free) continue;
    m_Groups[i].priority = static_cast<int16_t>(priority);
    m_Groups[i].free = false;
    return i;
  }
  LogError("JobScheduler: too many job groups");
  return -1;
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
  Worker* idle;
  {
    SchedulerLock lock(m_Mutex);
    Job* job;
    if (!m_FreeJobs.empty()) {
      job = m_FreeJobs.front().GetData();
      job->node.RemoveFromList();
    } else {
      job = new (std::nothrow) Job;
      if (job == nullptr) return false;
    }
    job->function = function;
    job->userData = userData;
    job->resultDestination = resultDestination;
    job->extra = extra;
    job->group = group;
    job->sequence = m_NextSequence++;
    m_Groups[group].unfinished.fetch_add(1, std::memory_order_relaxed);
    m_Groups[group].pending.push_back(job->node);
    ++m_PendingCount;
    idle = TakeIdleWorker();
  }
  if (idle != nullptr) Wake(idle);
  return true;
}

JobScheduler::Job* JobScheduler::FetchNextJob() {
  JobGroup* best = nullptr;
  uint32_t bestSequence = 0;
  for (int i = 0; i < m_GroupCount; ++i) {
    JobGroup& group = m_Groups[i];
    if (group.pending.empty()) continue;
    const uint32_t sequence = group.pending.front().GetData()->sequence;
    // Sequence numbers compare by signed difference, so wrap-around keeps the order.
    if (best == nullptr || group.priority > best->priority ||
        (group.priority == best->priority && static_cast<int32_t>(sequence - bestSequence) < 0)) {
      best = &group;
      bestSequence = sequence;
    }
  }
  if (best == nullptr) return nullptr;
  Job* job = best->pending.front().GetData();
  job->node.RemoveFromList();
  --m_PendingCount;
  return job;
}

int JobScheduler::FairShare(int max) const {
  // So that one thread does not sit on jobs others could run.
  const int share = m_PendingCount / (m_WorkerCount + 1);
  return share < 1 ? 1 : share > max ? max : share;
}

int JobScheduler::FetchJobs(Job** jobs, int max) {
  const int share = FairShare(max);
  int count = 0;
  while (count < share) {
    Job* job = FetchNextJob();
    if (job == nullptr) break;
    jobs[count++] = job;
  }
  return count;
}

void JobScheduler::RunJob(Job* job) {
  void* result = job->function(job->userData);
  if (job->resultDestination != nullptr) *job->resultDestination = result;
  JobGroup& group = m_Groups[job->group];
  // Releases the result to the waiter, which reads it once the count is 0.
  if (group.unfinished.fetch_sub(1, std::memory_order_acq_rel) == 1) group.unfinished.notify_all();
}

void JobScheduler::RecycleJobs(Job** jobs, int count) {
  for (int i = 0; i < count; ++i) m_FreeJobs.push_back(jobs[i]->node);
}

JobScheduler::Worker* JobScheduler::TakeIdleWorker() {
  if (m_IdleCount == 0) return nullptr;
  return &m_Workers[m_IdleWorkers[--m_IdleCount]];
}

void JobScheduler::Wake(Worker* worker) {
  worker->wake.store(1, std::memory_order_release);
  worker->wake.notify_one();  // no system call while the worker is still spinning
}

void* JobScheduler::WorkerLoop(void* argument) {
  Worker* worker = static_cast<Worker*>(argument);
  // The name also shows in the system's thread lists (debuggers, /proc).
  pthread_setname_np(pthread_self(), "KorvaWorker");
  worker->scheduler->WorkerRun(*worker);
  return nullptr;
}

void JobScheduler::WorkerRun(Worker& worker) {
  Job* jobs[kMaxJobsPerVisit];
  int count = 0;
  for (;;) {
    Worker* other = nullptr;
    {
      SchedulerLock lock(m_Mutex);
      RecycleJobs(jobs, count);
      if (m_Quit.load(std::memory_order_relaxed)) return;
      count = FetchJobs(jobs, kMaxJobsPerVisit);
      if (count == 0) {
        worker.wake.store(0, std::memory_order_relaxed);
        m_IdleWorkers[m_IdleCount++] = static_cast<int>(&worker - m_Workers);
      } else if (m_PendingCount > 0) {
        other = TakeIdleWorker();  // more than this worker takes: wake the next one
      }
    }
    if (other != nullptr) Wake(other);
    if (count > 0) {
      for (int i = 0; i < count; ++i) RunJob(jobs[i]);
      continue;
    }
    if (SpinWhile(worker.wake, 0)) continue;
    while (worker.wake.load(std::memory_order_acquire) == 0)
      worker.wake.wait(0, std::memory_order_acquire);
  }
}

void JobScheduler::WaitForGroup(JobGroupID group) {
  if (!IsValidGroup(group)) {
    LogError("Invalid job group ID");
    return;
  }
  JobGroup& jobGroup = m_Groups[group];
  if (m_WorkerCount > 0) {
    // The group's jobs no worker has taken run here, oldest first, a fair share per visit.
    Job* jobs[kMaxJobsPerVisit];
    int count = 0;
    for (;;) {
      {
        SchedulerLock lock(m_Mutex);
        RecycleJobs(jobs, count);
        const int share = FairShare(kMaxJobsPerVisit);
        for (count = 0; count < share && !jobGroup.pending.empty(); ++count) {
          jobs[count] = jobGroup.pending.front().GetData();
          jobs[count]->node.RemoveFromList();
          --m_PendingCount;
        }
      }
      if (count == 0) break;
      for (int i = 0; i < count; ++i) RunJob(jobs[i]);
    }
    // Then the ones workers are running.
    for (;;) {
      const int unfinished = jobGroup.unfinished.load(std::memory_order_acquire);
      if (unfinished == 0) break;
      if (SpinWhile(jobGroup.unfinished, unfinished)) continue;
      jobGroup.unfinished.wait(unfinished, std::memory_order_acquire);
    }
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
