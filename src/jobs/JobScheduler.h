// Runs small units of work (a function and its user data) on worker threads. Callers open a job
// group, submit jobs into it and then wait for the group once; the waiting thread helps by
// running the group's jobs no worker has started. Without workers every job runs at once,
// inside SubmitJob. One scheduler exists per process (CreateJobScheduler / GetJobScheduler).
#pragma once

#include <atomic>
#include <cstdint>

#include "core/Mutex.h"
#include "core/Semaphore.h"
#include "containers/LinkedList.h"

class Thread;

class JobScheduler {
 public:
  typedef void* (*JobFunction)(void* userData);
  typedef int JobGroupID;

  // processorBase < 0: workers run on any processor, else worker i on processorBase + i.
  JobScheduler(int workerCount, int groupCount, int processorBase = -1);
  // Wakes and joins every worker.
  ~JobScheduler();
  JobScheduler(const JobScheduler&) = delete;
  JobScheduler& operator=(const JobScheduler&) = delete;

  // A free group with this priority (higher runs first), or -1 when all are in use (logged).
  JobGroupID BeginGroup(int priority);
  // Queues the job; its result is stored through resultDestination (may be null) and may be read
  // after WaitForGroup. extra is kept with the job and not used. False for a group index that is
  // not one of the scheduler's (logged), except that without workers the job runs at once.
  bool SubmitJob(JobGroupID group, JobFunction function, void* userData,
                 void** resultDestination = nullptr, void* extra = nullptr);
  // Runs the group's pending jobs on the calling thread, waits for the ones workers started, and
  // frees the group.
  void WaitForGroup(JobGroupID group);

  int GetWorkerCount() const { return m_WorkerCount; }
  int GetGroupCount() const { return m_GroupCount; }

 private:
  struct Job {
    Job() : node(this) {}
    ListNode<Job> node;
    JobFunction function = nullptr;
    void* userData = nullptr;
    void** resultDestination = nullptr;
    void* extra = nullptr;
    int group = 0;
    uint32_t sequence = 0;
  };
  struct JobGroup {
    bool free = true;
    int16_t priority = 0;
    List<Job> pending;  // oldest first
    List<Job> active;   // taken for execution, not finished
    Semaphore done;     // one signal per finished job
  };

  bool IsValidGroup(JobGroupID group) const { return group >= 0 && group < m_GroupCount; }
  Job* FetchNextJob();  // under the mutex
  void ProcessJob(Job* job);
  static void* WorkerLoop(void* scheduler);

  JobGroup* m_Groups;
  int m_GroupCount;
  Thread* m_Threads = nullptr;
  int m_WorkerCount;
  uint32_t m_NextSequence = 0;
  std::atomic<bool> m_Quit{false};
  Mutex m_Mutex;              // guards every group and job list
  Semaphore m_WorkSemaphore;  // idle workers wait here; one signal per submitted job
};

// Creates the process-wide scheduler with GetProcessorCount() - 1 workers and 4 groups.
void CreateJobScheduler();
void DestroyJobScheduler();
JobScheduler* GetJobScheduler();  // null before creation and after destruction
