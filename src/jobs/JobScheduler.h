// Runs small units of work (a function and its user data) on worker threads. Callers open a job
// group, submit jobs into it and then wait for the group once; the waiting thread helps by
// running the group's jobs no worker has started. Without workers every job runs at once,
// inside SubmitJob. One scheduler exists per process (CreateJobScheduler / GetJobScheduler).
//
// Hand-overs are kept cheap: a worker takes a few jobs per visit to the queues, an idle worker
// spins briefly on its own wake word before it sleeps, a submission wakes a worker only when one
// is idle (never more than one wake per idle worker), and a group's waiter is woken once, when
// its last job finishes.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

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
    List<Job> pending;               // oldest first
    std::atomic<int> unfinished{0};  // submitted and not yet finished; the waiter sleeps on it
  };
  struct alignas(64) Worker {
    JobScheduler* scheduler = nullptr;
    std::atomic<int> wake{0};  // 1: look for work (or quit); the worker sleeps on it
  };

  static constexpr int kMaxJobsPerVisit = 8;

  bool IsValidGroup(JobGroupID group) const { return group >= 0 && group < m_GroupCount; }
  Job* FetchNextJob();                      // under the mutex: by priority, then oldest first
  int FairShare(int max) const;             // under the mutex: jobs one visit takes
  int FetchJobs(Job** jobs, int max);       // under the mutex
  void RunJob(Job* job);                    // outside the mutex; the job stays with the caller
  void RecycleJobs(Job** jobs, int count);  // under the mutex
  Worker* TakeIdleWorker();                 // under the mutex; null when none is idle
  static void Wake(Worker* worker);         // outside the mutex
  void WorkerRun(Worker& worker);
  static void* WorkerLoop(void* worker);

  JobGroup* m_Groups;
  int m_GroupCount;
  Thread* m_Threads = nullptr;
  Worker* m_Workers = nullptr;
  int m_WorkerCount;
  uint32_t m_NextSequence = 0;
  std::atomic<bool> m_Quit{false};
  pthread_mutex_t m_Mutex;  // guards the groups' lists, the free jobs and the idle workers
  List<Job> m_FreeJobs;
  int* m_IdleWorkers = nullptr;  // a stack of worker indices
  int m_IdleCount = 0;
  int m_PendingCount = 0;
};

// Creates the process-wide scheduler with GetProcessorCount() - 1 workers and 4 groups.
void CreateJobScheduler();
void DestroyJobScheduler();
JobScheduler* GetJobScheduler();  // null before creation and after destruction
