#include "jobs/JobScheduler.h"

#include <pthread.h>

#include <new>

#include "core/Log.h"
#include "core/Thread.h"
#include "platform/PlatformServices.h"

namespace {

constexpr int kJobGroupCount = 4;
JobScheduler* g_JobScheduler = nullptr;

}  // namespace

JobScheduler::JobScheduler(int workerCount, int groupCount, int processorBase)
    : m_Groups(new JobGroup[groupCount]),
      m_GroupCount(groupCount),
      m_WorkerCount(workerCount > 0 ? workerCount : 0) {
  if (m_WorkerCount == 0) return;
  m_Threads = new Thread[m_WorkerCount];
  for (int i = 0; i < m_WorkerCount; ++i) {
    m_Threads[i].SetName("KorvaWorker");
    m_Threads[i].Run(&JobScheduler::WorkerLoop, this, 0,
                     processorBase < 0 ? -1 : processorBase + i);
  }
}

JobScheduler::~JobScheduler() {
  if (m_WorkerCount > 0) {
    m_Quit.store(true, std::memory_order_seq_cst);
    for (int i = 0; i < m_WorkerCount; ++i) m_WorkSemaphore.Signal();
    for (int i = 0; i < m_WorkerCount; ++i) m_Threads[i].WaitForExit(true);
    delete[] m_Threads;
  }
  delete[] m_Groups;
}

JobScheduler::JobGroupID JobScheduler::BeginGroup(int priority) {
  MutexLock lock(m_Mutex);
  for (int i = 0; i < m_GroupCount; ++i) {
    if (!m_Groups[i].free) continue;
    m_Groups[i].priority = static_cast<int16_t>(priority);
    m_Groups[i].free = false;
    return i;
  }
  WriteLogMessage("JobScheduler: too many job groups", 0, __FILE__, __LINE__, kLogModeError, 0, 0);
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
    WriteLogMessage("Invalid job group ID", 0, __FILE__, __LINE__, kLogModeError, 0, 0);
    return false;
  }
  Job* job = new (std::nothrow) Job;
  if (job == nullptr) return false;
  job->function = function;
  job->userData = userData;
  job->resultDestination = resultDestination;
  job->extra = extra;
  job->group = group;
  {
    MutexLock lock(m_Mutex);
    job->sequence = m_NextSequence++;
    m_Groups[group].pending.push_back(job->node);
  }
  m_WorkSemaphore.Signal();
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
  best->active.push_back(job->node);
  return job;
}

void JobScheduler::ProcessJob(Job* job) {
  void* result = job->function(job->userData);
  if (job->resultDestination != nullptr) {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    *job->resultDestination = result;
  }
  MutexLock lock(m_Mutex);
  job->node.RemoveFromList();
  m_Groups[job->group].done.Signal();
  delete job;
}

void* JobScheduler::WorkerLoop(void* argument) {
  JobScheduler* scheduler = static_cast<JobScheduler*>(argument);
  // The name also shows in the system's thread lists (debuggers, /proc).
  pthread_setname_np(pthread_self(), "KorvaWorker");
  while (!scheduler->m_Quit.load(std::memory_order_acquire)) {
    Job* job;
    {
      MutexLock lock(scheduler->m_Mutex);
      job = scheduler->FetchNextJob();
    }
    if (job != nullptr) scheduler->ProcessJob(job);
    scheduler->m_WorkSemaphore.WaitForSignal();
  }
  return nullptr;
}

void JobScheduler::WaitForGroup(JobGroupID group) {
  if (!IsValidGroup(group)) {
    WriteLogMessage("Invalid job group ID", 0, __FILE__, __LINE__, kLogModeError, 0, 0);
    return;
  }
  JobGroup& jobGroup = m_Groups[group];
  m_Mutex.Lock();
  if (m_WorkerCount > 0) {
    while (!jobGroup.pending.empty()) {
      Job* job = jobGroup.pending.front().GetData();
      jobGroup.active.push_back(job->node);
      m_Mutex.Unlock();
      ProcessJob(job);
      m_Mutex.Lock();
    }
    while (!jobGroup.active.empty()) {
      m_Mutex.Unlock();
      jobGroup.done.WaitForSignal();
      m_Mutex.Lock();
    }
  }
  jobGroup.free = true;
  m_Mutex.Unlock();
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
