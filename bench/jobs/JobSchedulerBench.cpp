// Job scheduler throughput: a group of jobs submitted and waited for, with 1 to 8 workers,
// against running the same jobs inline on the calling thread; 2 and 4 workers show how it scales.
#include <benchmark/benchmark.h>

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

void Arguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"us", "workers"});
  for (int kind : {0, 1})
    for (int workers : {1, 2, 4, 8}) b->Args({kind, workers});
  b->MinTime(0.05)->UseRealTime();
}

}  // namespace

BENCHMARK(BM_Jobs_Ours)->Name("BM_Jobs/ours")->Apply(Arguments);
BENCHMARK(BM_Jobs_Inline)->Name("BM_Jobs/inline")->Apply(Arguments);

BENCHMARK_MAIN();
