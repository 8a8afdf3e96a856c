#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FakePlatform.h"
#include "LogCapture.h"
#include "core/Semaphore.h"
#include "core/Thread.h"
#include "jobs/JobScheduler.h"

namespace {

int CountThreadsNamed(const std::string& name) {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    if (std::getline(comm, line) && line == name) ++count;
  }
  return count;
}

void* Double(void* value) { return reinterpret_cast<void*>(reinterpret_cast<intptr_t>(value) * 2); }

// Blocks the one worker of a scheduler until released, so that tests control what it fetches.
struct Gate {
  Semaphore started, release;
  static void* Run(void* gate) {
    static_cast<Gate*>(gate)->started.Signal();
    static_cast<Gate*>(gate)->release.WaitForSignal();
    return nullptr;
  }
};

// Records the order in which jobs ran and on which thread.
struct Recorder {
  std::mutex mutex;
  std::vector<int> order;
  std::vector<pthread_t> threads;
  Semaphore finished;
};
struct Tagged {
  Recorder* recorder;
  int tag;
  static void* Run(void* self) {
    Tagged* t = static_cast<Tagged*>(self);
    {
      std::lock_guard<std::mutex> lock(t->recorder->mutex);
      t->recorder->order.push_back(t->tag);
      t->recorder->threads.push_back(pthread_self());
    }
    t->recorder->finished.Signal();
    return nullptr;
  }
};

}  // namespace

TEST(JobScheduler, WithoutWorkersJobsRunInsideSubmit) {
  FakePlatform platform;
  platform.SetProcessorCount(1);
  CreateJobScheduler();
  JobScheduler* scheduler = GetJobScheduler();
  ASSERT_NE(scheduler, nullptr);
  EXPECT_EQ(scheduler->GetWorkerCount(), 0);
  void* result = nullptr;
  // The group is not examined: even the "no group" answer -1 runs the job.
  EXPECT_TRUE(scheduler->SubmitJob(-1, &Double, reinterpret_cast<void*>(21), &result));
  EXPECT_EQ(reinterpret_cast<intptr_t>(result), 42);
  const int group = scheduler->BeginGroup(0);
  EXPECT_EQ(group, 0);
  EXPECT_TRUE(scheduler->SubmitJob(group, &Double, reinterpret_cast<void*>(5), &result));
  EXPECT_EQ(reinterpret_cast<intptr_t>(result), 10);
  scheduler->WaitForGroup(group);
  EXPECT_EQ(scheduler->BeginGroup(0), 0);  // freed again
  DestroyJobScheduler();
  EXPECT_EQ(GetJobScheduler(), nullptr);
}

TEST(JobScheduler, WorkersAreNamedAndJoinedAtDestruction) {
  FakePlatform platform;
  platform.SetProcessorCount(4);
  const int before = CountThreadsNamed("KorvaWorker");
  CreateJobScheduler();
  EXPECT_EQ(GetJobScheduler()->GetWorkerCount(), 3);
  EXPECT_EQ(GetJobScheduler()->GetGroupCount(), 4);
  // The workers name themselves as they start; wait until all three have run a job.
  const int group = GetJobScheduler()->BeginGroup(0);
  Recorder recorder;
  std::vector<Tagged> jobs(3, Tagged{&recorder, 0});
  for (Tagged& job : jobs) GetJobScheduler()->SubmitJob(group, &Tagged::Run, &job);
  GetJobScheduler()->WaitForGroup(group);
  // A loaded machine may take a while to schedule a new thread; the limit only bounds a failure.
  for (int i = 0; i < 2000 && CountThreadsNamed("KorvaWorker") != before + 3; ++i)
    Thread::Sleep(0.005);
  EXPECT_EQ(CountThreadsNamed("KorvaWorker"), before + 3);
  DestroyJobScheduler();  // the workers are asleep: destruction wakes and joins them
  // A joined thread can stay listed in /proc for a moment while the kernel reaps it.
  for (int i = 0; i < 2000 && CountThreadsNamed("KorvaWorker") != before; ++i) Thread::Sleep(0.005);
  EXPECT_EQ(CountThreadsNamed("KorvaWorker"), before);
}

TEST(JobScheduler, GroupExhaustionAndInvalidGroups) {
  JobScheduler scheduler(1, 4);
  LogCapture log;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(scheduler.BeginGroup(0), i);
  EXPECT_EQ(scheduler.BeginGroup(0), -1);
  EXPECT_EQ(log.Count("JobScheduler: too many job groups"), 1);
  // The -1 from a failed BeginGroup, and indices past the end, are refused, never written.
  void* result = reinterpret_cast<void*>(7);
  EXPECT_FALSE(scheduler.SubmitJob(-1, &Double, nullptr, &result));
  EXPECT_FALSE(scheduler.SubmitJob(4, &Double, nullptr, &result));
  scheduler.WaitForGroup(-1);
  scheduler.WaitForGroup(4);
  EXPECT_EQ(log.Count("Invalid job group ID"), 4);
  EXPECT_EQ(reinterpret_cast<intptr_t>(result), 7);
  for (const LogRecord& record : log.Records()) EXPECT_EQ(record.mode, kLogModeError);
  for (int i = 0; i < 4; ++i) scheduler.WaitForGroup(i);
  EXPECT_EQ(scheduler.BeginGroup(0), 0);
  scheduler.WaitForGroup(0);
}

TEST(JobScheduler, WorkersFetchByPriorityThenOldestFirstPending) {
  JobScheduler scheduler(1, 4);
  Gate gate;
  const int gateGroup = scheduler.BeginGroup(9);
  ASSERT_TRUE(scheduler.SubmitJob(gateGroup, &Gate::Run, &gate));
  gate.started.WaitForSignal();  // the worker is busy until released

  Recorder recorder;
  const int low = scheduler.BeginGroup(1);
  const int lowLater = scheduler.BeginGroup(1);
  const int high = scheduler.BeginGroup(2);
  std::vector<Tagged> jobs;
  for (int tag : {10, 11, 20, 30, 31}) jobs.push_back(Tagged{&recorder, tag});
  scheduler.SubmitJob(low, &Tagged::Run, &jobs[0]);       // oldest, low priority
  scheduler.SubmitJob(lowLater, &Tagged::Run, &jobs[2]);  // same priority, younger first job
  scheduler.SubmitJob(low, &Tagged::Run, &jobs[1]);
  scheduler.SubmitJob(high, &Tagged::Run, &jobs[3]);  // youngest, but higher priority
  scheduler.SubmitJob(high, &Tagged::Run, &jobs[4]);
  gate.release.Signal();
  for (size_t i = 0; i < jobs.size(); ++i) recorder.finished.WaitForSignal();
  // After the high group, between equal priorities the older first pending job wins: 10 was
  // submitted before 20, and 20 before 11.
  EXPECT_EQ(recorder.order, (std::vector<int>{30, 31, 10, 20, 11}));
  for (int group : {gateGroup, low, lowLater, high}) scheduler.WaitForGroup(group);
}

TEST(JobScheduler, WaitForGroupRunsPendingJobsOnTheCaller) {
  JobScheduler scheduler(1, 4);
  Gate gate;
  const int gateGroup = scheduler.BeginGroup(0);
  ASSERT_TRUE(scheduler.SubmitJob(gateGroup, &Gate::Run, &gate));
  gate.started.WaitForSignal();
  Recorder recorder;
  const int group = scheduler.BeginGroup(0);
  std::vector<Tagged> jobs;
  for (int tag = 0; tag < 3; ++tag) jobs.push_back(Tagged{&recorder, tag});
  for (Tagged& job : jobs) ASSERT_TRUE(scheduler.SubmitJob(group, &Tagged::Run, &job));
  scheduler.WaitForGroup(group);
  EXPECT_EQ(recorder.order, (std::vector<int>{0, 1, 2}));
  for (pthread_t thread : recorder.threads) EXPECT_TRUE(pthread_equal(thread, pthread_self()));
  gate.release.Signal();
  scheduler.WaitForGroup(gateGroup);
}

TEST(JobScheduler, ManyJobsOnManyWorkersDeliverEveryResult) {
  JobScheduler scheduler(8, 4);
  constexpr int kJobs = 2000;
  std::vector<void*> results(kJobs, nullptr);
  for (int round = 0; round < 3; ++round) {
    const int a = scheduler.BeginGroup(round);
    const int b = scheduler.BeginGroup(1);
    for (int i = 0; i < kJobs; ++i)
      ASSERT_TRUE(scheduler.SubmitJob(i % 2 ? a : b, &Double,
                                      reinterpret_cast<void*>(static_cast<intptr_t>(i + round)),
                                      &results[i]));
    scheduler.WaitForGroup(b);
    scheduler.WaitForGroup(a);
    for (int i = 0; i < kJobs; ++i)
      ASSERT_EQ(reinterpret_cast<intptr_t>(results[i]), 2 * (i + round)) << i;
  }
}

namespace {

// A job that submits a follow-up job into its own group before it finishes.
struct Chain {
  JobScheduler* scheduler;
  int group;
  std::atomic<int> remaining;
  std::atomic<int> ran{0};
  static void* Run(void* self) {
    Chain* chain = static_cast<Chain*>(self);
    chain->ran.fetch_add(1);
    if (chain->remaining.fetch_sub(1) > 1) {
      EXPECT_TRUE(chain->scheduler->SubmitJob(chain->group, &Chain::Run, chain));
    }
    return nullptr;
  }
};

void* Count(void* counter) {
  static_cast<std::atomic<int>*>(counter)->fetch_add(1);
  return nullptr;
}

}  // namespace

TEST(JobScheduler, WaitForGroupCoversJobsTheGroupsJobsSubmit) {
  // Waiting while the workers may be asleep, spinning or busy: the chains end before the wait
  // returns however their links fall between the workers and the waiter.
  for (int workers : {1, 3}) {
    JobScheduler scheduler(workers, 4);
    for (int round = 0; round < 50; ++round) {
      const int group = scheduler.BeginGroup(0);
      std::vector<Chain> chains(4);
      for (Chain& chain : chains) {
        chain.scheduler = &scheduler;
        chain.group = group;
        chain.remaining = 20;
        ASSERT_TRUE(scheduler.SubmitJob(group, &Chain::Run, &chain));
      }
      scheduler.WaitForGroup(group);
      for (const Chain& chain : chains) ASSERT_EQ(chain.ran.load(), 20) << workers << " " << round;
    }
  }
}

TEST(JobScheduler, SeveralThreadsSubmitIntoOneGroup) {
  JobScheduler scheduler(2, 4);
  constexpr int kThreads = 4, kJobsEach = 3000;
  std::vector<void*> results(kThreads * kJobsEach, nullptr);
  const int group = scheduler.BeginGroup(0);
  std::vector<std::thread> submitters;
  for (int t = 0; t < kThreads; ++t)
    submitters.emplace_back([&, t] {
      for (int i = t * kJobsEach; i < (t + 1) * kJobsEach; ++i)
        ASSERT_TRUE(scheduler.SubmitJob(
            group, &Double, reinterpret_cast<void*>(static_cast<intptr_t>(i)), &results[i]));
    });
  for (std::thread& thread : submitters) thread.join();
  scheduler.WaitForGroup(group);
  for (int i = 0; i < kThreads * kJobsEach; ++i)
    ASSERT_EQ(reinterpret_cast<intptr_t>(results[i]), 2 * i) << i;
}

TEST(JobScheduler, AFullGroupRunsFurtherJobsAtOnce) {
  JobScheduler scheduler(1, 4);
  Gate gate;
  const int gateGroup = scheduler.BeginGroup(0);
  ASSERT_TRUE(scheduler.SubmitJob(gateGroup, &Gate::Run, &gate));
  gate.started.WaitForSignal();  // nothing of the full group runs before the wait
  std::atomic<int> counter{0};
  const int group = scheduler.BeginGroup(0);
  for (uint32_t i = 0; i < JobScheduler::kMaxJobsPerGroup; ++i)
    ASSERT_TRUE(scheduler.SubmitJob(group, &Count, &counter));
  EXPECT_EQ(counter.load(), 0);
  void* result = nullptr;
  ASSERT_TRUE(scheduler.SubmitJob(group, &Double, reinterpret_cast<void*>(4), &result));
  EXPECT_EQ(reinterpret_cast<intptr_t>(result), 8);  // ran inside SubmitJob
  scheduler.WaitForGroup(group);
  EXPECT_EQ(counter.load(), static_cast<int>(JobScheduler::kMaxJobsPerGroup));
  // The group starts empty again for its next user.
  const int again = scheduler.BeginGroup(0);
  EXPECT_EQ(again, group);
  result = nullptr;
  ASSERT_TRUE(scheduler.SubmitJob(again, &Double, reinterpret_cast<void*>(5), &result));
  scheduler.WaitForGroup(again);
  EXPECT_EQ(reinterpret_cast<intptr_t>(result), 10);
  gate.release.Signal();
  scheduler.WaitForGroup(gateGroup);
}
