// Job scheduler throughput: a group of jobs submitted and waited for, with 1 to 8 workers,
// against running the same jobs inline on the calling thread; 2 and 4 workers show how it scales.
// "ideal" runs the same jobs on as many plain threads, created once, each handed a fixed slice:
// what the machine gives to that many threads, without any scheduling.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/Ticks.h"
#include "jobs/JobScheduler.h"

namespace {

constexpr int kJobsPerGroup = 1000;

void* EmptyJob(void* data) { return data; }

void* MicrosecondJob(void* data) {
  const uint64_t start = GetTicks();
  while (TicksToNanoseconds(GetTicks() - start) < 1000) {
  }
  return data;
}

JobScheduler::JobFunction JobFor(int64_t kind) { return kind == 0 ? &EmptyJob : &MicrosecondJob; }

// range(0): 0 empty jobs, 1 one-microsecond jobs; range(1): workers.
void BM_Jobs_Ours(benchmark::State& state) {
  JobScheduler scheduler(static_cast<int>(state.range(1)), 4);
  const JobScheduler::JobFunction job = JobFor(state.range(0));
  void* results[kJobsPerGroup];
  for (auto _ : state) {
    const int group = scheduler.BeginGroup(0);
    for (int i = 0; i < kJobsPerGroup; ++i) scheduler.SubmitJob(group, job, nullptr, &results[i]);
    scheduler.WaitForGroup(group);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kJobsPerGroup);
}

void BM_Jobs_Inline(benchmark::State& state) {
  const JobScheduler::JobFunction job = JobFor(state.range(0));
  void* results[kJobsPerGroup];
  for (auto _ : state) {
    for (int i = 0; i < kJobsPerGroup; ++i) results[i] = job(nullptr);
    benchmark::DoNotOptimize(results);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kJobsPerGroup);
}

// Threads that each run a fixed slice of every round; the caller runs one slice too, as the
// scheduler's waiter helps. Idle threads spin like the scheduler's workers, then sleep.
class IdealPool {
 public:
  IdealPool(int threads, JobScheduler::JobFunction job, void** results)
      : m_Slices(threads + 1), m_Job(job), m_Results(results) {
    for (int i = 0; i < threads; ++i) m_Threads.emplace_back([this, i] { Run(i + 1); });
  }
  ~IdealPool() {
    m_Quit.store(true);
    m_Round.fetch_add(1);
    m_Round.notify_all();
    for (std::thread& thread : m_Threads) thread.join();
  }
  void RunRound() {
    m_Done.store(0, std::memory_order_relaxed);
    m_Round.fetch_add(1, std::memory_order_release);
    m_Round.notify_all();
    RunSlice(0);
    const int others = m_Slices - 1;
    for (int done; (done = m_Done.load(std::memory_order_acquire)) != others;)
      if (!Spin([&] { return m_Done.load(std::memory_order_acquire) != done; }))
        m_Done.wait(done, std::memory_order_acquire);
  }

 private:
  template <class Done>
  static bool Spin(Done done) {
    const uint64_t start = GetTicks();
    while (TicksToNanoseconds(GetTicks() - start) < 20000) {
      for (int i = 0; i < 16; ++i) __builtin_ia32_pause();
      if (done()) return true;
    }
    return false;
  }
  void RunSlice(int slice) {
    const int first = kJobsPerGroup * slice / m_Slices,
              end = kJobsPerGroup * (slice + 1) / m_Slices;
    for (int i = first; i < end; ++i) m_Results[i] = m_Job(nullptr);
  }
  void Run(int slice) {
    unsigned seen = 0;
    for (;;) {
      unsigned round;
      while ((round = m_Round.load(std::memory_order_acquire)) == seen)
        if (!Spin([&] { return m_Round.load(std::memory_order_acquire) != seen; }))
          m_Round.wait(seen, std::memory_order_acquire);
      seen = round;
      if (m_Quit.load()) return;
      RunSlice(slice);
      if (m_Done.fetch_add(1, std::memory_order_acq_rel) + 1 == m_Slices - 1) m_Done.notify_one();
    }
  }

  const int m_Slices;
  const JobScheduler::JobFunction m_Job;
  void** const m_Results;
  std::vector<std::thread> m_Threads;
  std::atomic<unsigned> m_Round{0};
  std::atomic<int> m_Done{0};
  std::atomic<bool> m_Quit{false};
};

void BM_Jobs_Ideal(benchmark::State& state) {
  void* results[kJobsPerGroup];
  IdealPool pool(static_cast<int>(state.range(1)), JobFor(state.range(0)), results);
  for (auto _ : state) {
    pool.RunRound();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kJobsPerGroup);
}

void Arguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"us", "workers"});
  for (int kind : {0, 1})
    for (int workers : {1, 2, 4, 8}) b->Args({kind, workers});
  b->MinTime(0.05)->UseRealTime();
}

}  // namespace

BENCHMARK(BM_Jobs_Ours)->Name("BM_Jobs/ours")->Apply(Arguments);
BENCHMARK(BM_Jobs_Inline)->Name("BM_Jobs/inline")->Apply(Arguments);
BENCHMARK(BM_Jobs_Ideal)->Name("BM_Jobs/ideal")->Apply(Arguments);

BENCHMARK_MAIN();
