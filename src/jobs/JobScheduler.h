// Runs small units of work (a function and its user data) on worker threads. Callers open a job
// group, submit jobs into it and then wait for the group once; the waiting thread helps by
// running the group's jobs no worker has started. Without workers every job runs at once,
// inside SubmitJob. One scheduler exists per process (CreateJobScheduler / GetJobScheduler).
//
// Hand-overs take no lock: a group's jobs sit in its own array, a submission publishes one more
// of them and threads claim runs of published jobs with one compare-and-swap; a group counts its
// finished jobs once per run. An idle worker spins briefly before it sleeps; a submission wakes a
// sleeping worker while fewer workers look for work than jobs wait, and a woken worker that sees
// more work wakes the next.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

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
  // Several threads may submit into one group; a group holds up to kMaxJobsPerGroup queued jobs
  // between two waits, and a job past that (or one no memory is left for) runs at once.
  bool SubmitJob(JobGroupID group, JobFunction function, void* userData,
                 void** resultDestination = nullptr, void* extra = nullptr);
  // Runs the group's pending jobs on the calling thread, waits for the ones workers started, and
  // frees the group. The group's own jobs may submit more into it; the wait covers those too.
  void WaitForGroup(JobGroupID group);

  int GetWorkerCount() const { return m_WorkerCount; }
  int GetGroupCount() const { return m_GroupCount; }

  static constexpr int kJobsPerBlock = 512;
  static constexpr int kMaxBlocksPerGroup = 1024;
  static constexpr uint32_t kMaxJobsPerGroup = uint32_t(kJobsPerBlock) * kMaxBlocksPerGroup;

 private:
  // One cache line each: a submitter writing a job does not disturb threads reading the one
  // before it.
  struct alignas(64) Job {
    JobFunction function = nullptr;
    void* userData = nullptr;
    void** resultDestination = nullptr;
    void* extra = nullptr;
    // Submission order across groups; read before the job is claimed, hence atomic.
    std::atomic<uint32_t> sequence{0};
  };
  struct alignas(64) JobGroup {
    // Published jobs in the high 32 bits, claimed ones in the low 32: one word, so that a claim
    // sees both at once. Every submission and every claim changes it.
    std::atomic<uint64_t> range{0};
    std::atomic<int> priority{0};
    // Jobs finished, counted once per claimed run; the waiter sleeps on it.
    alignas(64) std::atomic<uint32_t> finished{0};
    // Slots handed to submitters; ahead of the published count while a submission is written.
    alignas(64) std::atomic<uint32_t> reserved{0};
    bool free = true;  // under m_Mutex
    // Blocks of jobs, allocated on first use and kept for the scheduler's life.
    alignas(64) std::atomic<Job*> blocks[kMaxBlocksPerGroup] = {};
  };
  struct alignas(64) Worker {
    JobScheduler* scheduler = nullptr;
    int index = 0;
    std::atomic<int> wake{0};  // a waker's token (or quit); the worker sleeps on it
  };
  // A run of consecutive jobs of one group, claimed by one thread.
  struct Claim {
    JobGroup* group = nullptr;
    uint32_t first = 0;
    uint32_t count = 0;
  };

  static constexpr uint32_t kMaxJobsPerClaim = 8;

  bool IsValidGroup(JobGroupID group) const { return group >= 0 && group < m_GroupCount; }
  static Job& JobAt(JobGroup& group, uint32_t index);
  Job* BlockFor(JobGroup& group, uint32_t index);  // allocates it on first use; null: no memory
  uint32_t FairShare(uint32_t pending) const;
  // Claims a run from the best group: highest priority, then the oldest first pending job; the
  // run stops before a job that an equal-priority group has an older one than.
  bool ClaimNext(Claim& claim);
  bool ClaimFrom(JobGroup& group, Claim& claim);  // from this group only (the waiter)
  void RunClaim(const Claim& claim);
  bool HasPendingJobs() const;
  void WakeSleepers(int count);  // up to count sleeping workers
  void WorkerRun(Worker& worker);
  static void* WorkerLoop(void* worker);

  JobGroup* m_Groups;
  int m_GroupCount;
  Thread* m_Threads = nullptr;
  Worker* m_Workers = nullptr;
  int m_WorkerCount;
  std::atomic<uint64_t>* m_SleepMasks = nullptr;  // sleeping workers, one bit each
  int m_SleepMaskCount = 0;
  pthread_mutex_t m_Mutex;  // guards the groups' free flags and block allocation
  // Submitters only.
  alignas(64) std::atomic<uint32_t> m_NextSequence{0};
  // Workers looking for work before they sleep; while one looks, a submission wakes nobody.
  alignas(64) std::atomic<int> m_Searching{0};
  alignas(64) std::atomic<bool> m_Quit{false};
};

// Creates the process-wide scheduler with GetProcessorCount() - 1 workers and 4 groups.
void CreateJobScheduler();
void DestroyJobScheduler();
JobScheduler* GetJobScheduler();  // null before creation and after destruction
