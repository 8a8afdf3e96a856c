// Paths through the path finder's queue on the whole engine (booted as korva-testhost
// --no-bundle boots it): seeded pairs on 128², 512² and 1024² eight-neighbour grids with 0, 20
// and 40 % of the cells blocked, queued and answered on real frames ("ours", the budget large
// enough for the frame to hold them), against a C++ A* over the same cells and estimate and Boost
// Graph's astar_search on the same graph; the frames from request to callback with 10, 50 and
// 200 requesters asking every second or every tenth of a second at the 1 ms budget (p50 and p99
// as counters); and the worker thread's throughput with 1, 10 and 100 queued paths against the
// sliced processor on the same paths; paths per frame at the 1 ms budget against the same paths
// unsliced, and the basic result log against none.

#include <benchmark/benchmark.h>

#include <climits>
#include <cmath>
#include <functional>
#include <queue>
#include <string>
#include <vector>

#include "BoostGrid.h"
#include "ManagedBenchHost.h"

namespace {

typedef int64_t (*LongEntry)(int value, MonoException** exception);

MonoClass* g_Loops = nullptr;

int64_t Call(const char* name, int value) { return CallBenchLoop<int64_t>(g_Loops, name, value); }

// Paths per timed round: fewer on the larger grids, whose searches are longer.
int PathsPerRound(int side) { return side <= 128 ? 200 : side <= 512 ? 40 : 10; }

// --- The grid as the C++ searches see it ---

struct Cell {
  int x, z;
  int g, h;
  uint32_t searchId;
  bool walkable;
};

struct Cells {
  int side = 0;
  std::vector<Cell> cells;
  std::vector<int> starts, ends;
};

// The managed grid's cells and pairs, read through the loops.
Cells ReadCells(int side) {
  Cells c;
  c.side = side;
  c.cells.resize(static_cast<size_t>(side) * side);
  for (int i = 0; i < side * side; ++i)
    c.cells[i] = Cell{(i % side) * 100, (i / side) * 100, 0, 0, 0, Call("Walkable", i) != 0};
  const int pairs = static_cast<int>(Call("StartFinder", 0));
  for (int i = 0; i < pairs; ++i) {
    c.starts.push_back(static_cast<int>(Call("PairStart", i)));
    c.ends.push_back(static_cast<int>(Call("PairEnd", i)));
  }
  Call("StopFinder", 0);
  return c;
}

// The Euclidean estimate as the nodes compute it.
int Estimate(const Cell& a, const Cell& b) {
  const double dx = a.x - b.x, dz = a.z - b.z;
  const float length = static_cast<float>(std::sqrt(dx * dx + dz * dz));
  return static_cast<int>(static_cast<float>(static_cast<double>(length)) + 0.5f);
}

template <class Visit>
void ForNeighbours(const Cells& c, int index, Visit visit) {
  const int x = index % c.side, z = index / c.side;
  for (int dz = -1; dz <= 1; ++dz)
    for (int dx = -1; dx <= 1; ++dx) {
      const int nx = x + dx, nz = z + dz;
      if ((dx == 0 && dz == 0) || nx < 0 || nz < 0 || nx >= c.side || nz >= c.side) continue;
      const int n = nz * c.side + nx;
      if (c.cells[n].walkable) visit(n, dx != 0 && dz != 0 ? 141 : 100);
    }
}

// A* with search stamps and lazy duplicates in a binary heap, as the path finder searches.
int64_t CppSearch(Cells& c, int start, int target, uint32_t stamp,
                  std::priority_queue<std::pair<int, int>, std::vector<std::pair<int, int>>,
                                      std::greater<>>& open) {
  while (!open.empty()) open.pop();
  Cell& s = c.cells[start];
  const Cell& t = c.cells[target];
  s.searchId = stamp;
  s.g = 0;
  s.h = Estimate(s, t);
  int current = start;
  int64_t expanded = 0;
  while (current != target) {
    const int g = c.cells[current].g;
    ForNeighbours(c, current, [&](int n, int cost) {
      Cell& m = c.cells[n];
      if (m.searchId != stamp) {
        m.searchId = stamp;
        m.h = Estimate(m, t);
        m.g = g + cost;
        open.push({m.g + m.h, n});
      } else if (g + cost < m.g) {
        m.g = g + cost;
        open.push({m.g + m.h, n});
      }
    });
    ++expanded;
    if (open.empty()) break;
    current = open.top().second;
    open.pop();
  }
  return expanded;
}

void BM_QueuedOurs(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0)), blocked = static_cast<int>(state.range(1));
  Call("SetupGrid", side * 100 + blocked);
  Call("StartFinder", 0);
  Call("SetBudget", 1000000);  // a second a frame: the frame holds every queued path
  const int paths = PathsPerRound(side);
  // One round first, as the floor's check runs it, so that neither is timed compiling its code or
  // beside the collection of the grid's set-up.
  Call("QueueAndAnswer", paths);
  Call("Collect", 0);
  int64_t expanded = 0, frames = 0;
  for (auto _ : state) {
    expanded += Call("QueueAndAnswer", paths);
    frames += Call("LastFrames", 0);
  }
  Call("StopFinder", 0);
  state.SetItemsProcessed(state.iterations() * paths);
  state.counters["expansions_per_second"] =
      benchmark::Counter(static_cast<double>(expanded), benchmark::Counter::kIsRate);
  state.counters["expanded_per_path"] =
      static_cast<double>(expanded) / static_cast<double>(state.iterations() * paths);
  state.counters["frames_per_round"] =
      static_cast<double>(frames) / static_cast<double>(state.iterations());
}

void BM_QueuedCpp(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0)), blocked = static_cast<int>(state.range(1));
  Call("SetupGrid", side * 100 + blocked);
  Cells c = ReadCells(side);
  const int paths = PathsPerRound(side);
  std::vector<std::pair<int, int>> storage;
  storage.reserve(c.cells.size() * 2);
  std::priority_queue<std::pair<int, int>, std::vector<std::pair<int, int>>, std::greater<>> open(
      std::greater<>{}, std::move(storage));
  uint32_t stamp = 0;
  int64_t expanded = 0;
  for (auto _ : state)
    for (int i = 0; i < paths; ++i) {
      const size_t k = i % c.starts.size();
      expanded += CppSearch(c, c.starts[k], c.ends[k], ++stamp, open);
    }
  state.SetItemsProcessed(state.iterations() * paths);
  state.counters["expansions_per_second"] =
      benchmark::Counter(static_cast<double>(expanded), benchmark::Counter::kIsRate);
  state.counters["expanded_per_path"] =
      static_cast<double>(expanded) / static_cast<double>(state.iterations() * paths);
}

// The plainest C# of the same search on the same runtime: the grid graph's own search, the same
// link bits, steps and costs, on plain arrays instead of node objects (QueuedPathsFloor.cs says
// what it does), checked against the path finder's paths of the same pairs before it is timed.
void BM_QueuedFloor(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0)), blocked = static_cast<int>(state.range(1));
  Call("SetupGrid", side * 100 + blocked);
  Call("StartFinder", 0);
  Call("SetBudget", 1000000);
  const int paths = PathsPerRound(side);
  if (const int64_t differs = Call("CheckQueuedFloor", paths); differs != 0) {
    Call("StopFinder", 0);
    state.SkipWithError(("the plain C# search's path " + std::to_string(differs - 1) +
                         " differs from the path finder's")
                            .c_str());
    return;
  }
  Call("Collect", 0);
  int64_t expanded = 0;
  for (auto _ : state) expanded += Call("FloorPaths", paths);
  Call("StopFinder", 0);
  state.SetItemsProcessed(state.iterations() * paths);
  state.counters["expansions_per_second"] =
      benchmark::Counter(static_cast<double>(expanded), benchmark::Counter::kIsRate);
  state.counters["expanded_per_path"] =
      static_cast<double>(expanded) / static_cast<double>(state.iterations() * paths);
}

// Boost Graph's A* on the same graph: links into walkable cells with their costs, the same
// estimate, ended when the target is examined.
void BM_QueuedBoost(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0)), blocked = static_cast<int>(state.range(1));
  Call("SetupGrid", side * 100 + blocked);
  Cells c = ReadCells(side);
  const int paths = PathsPerRound(side);
  std::vector<std::pair<size_t, size_t>> edges;
  std::vector<EdgeCost> costs;
  for (size_t u = 0; u < c.cells.size(); ++u)
    ForNeighbours(c, static_cast<int>(u), [&](int v, int cost) {
      edges.emplace_back(u, static_cast<size_t>(v));
      costs.push_back(EdgeCost{cost});
    });
  const BoostGrid graph(boost::edges_are_sorted, edges.begin(), edges.end(), costs.begin(),
                        c.cells.size());
  BoostTouchedSearch search(graph);
  for (auto _ : state)
    for (int i = 0; i < paths; ++i) {
      const size_t k = i % c.starts.size();
      const size_t s = c.starts[k], t = c.ends[k];
      benchmark::DoNotOptimize(
          search.Run(s, t, [&c, t](size_t v) { return Estimate(c.cells[v], c.cells[t]); }));
    }
  state.SetItemsProcessed(state.iterations() * paths);
  state.counters["expansions_per_second"] =
      benchmark::Counter(static_cast<double>(search.Examined()), benchmark::Counter::kIsRate);
  state.counters["expanded_per_path"] =
      static_cast<double>(search.Examined()) / static_cast<double>(state.iterations() * paths);
}

// Requesters on the 128² grid with a fifth blocked, at the default 1 ms budget: 300 frames of
// requests, then until the last is answered. Frames on the manual clock; the wall time is the
// engine's frames with the searches in them.
void BM_RequestLatency(benchmark::State& state) {
  const int requesters = static_cast<int>(state.range(0)),
            interval = static_cast<int>(state.range(1));
  Call("SetupGrid", 128 * 100 + 20);
  Call("StartFinder", 0);
  int64_t requests = 0;
  for (auto _ : state) requests += Call("RunRequesters", requesters * 100 + interval);
  state.counters["p50_frames"] = static_cast<double>(Call("LatencyPercentile", 50));
  state.counters["p99_frames"] = static_cast<double>(Call("LatencyPercentile", 99));
  state.counters["answered"] = static_cast<double>(Call("Answered", 0));
  state.counters["cancelled"] = static_cast<double>(Call("Cancelled", 0));
  state.counters["requests"] = static_cast<double>(requests);
  Call("StopFinder", 0);
}

// Rounds of paths queued at once on the 128² grid with a fifth blocked, answered by the worker
// thread or the main thread's sliced processor at a frame budget (microseconds) and a log detail
// (0 silent, 1 basic); the frames a round takes and the paths a frame completes as counters.
void RunRounds(benchmark::State& state, int paths, int worker, int budget, int detail) {
  Call("SetupGrid", 128 * 100 + 20);
  Call("StartFinder", worker);
  Call("SetBudget", budget);
  Call("SetLogDetail", detail);
  int64_t frames = 0;
  for (auto _ : state) {
    Call("QueueAndAnswer", paths);
    frames += Call("LastFrames", 0);
  }
  Call("StopFinder", 0);
  state.SetItemsProcessed(state.iterations() * paths);
  state.counters["frames_per_round"] =
      static_cast<double>(frames) / static_cast<double>(state.iterations());
  state.counters["paths_per_frame"] =
      static_cast<double>(state.iterations() * paths) / static_cast<double>(frames);
}

// n paths: the worker thread against the sliced processor at the 1 ms budget.
void BM_ThroughputWorker(benchmark::State& s) {
  RunRounds(s, static_cast<int>(s.range(0)), 1, 1000, 0);
}
void BM_ThroughputSliced(benchmark::State& s) {
  RunRounds(s, static_cast<int>(s.range(0)), 0, 1000, 0);
}
// 200 paths sliced at 1 ms against the same unsliced, and logged against silent.
void BM_SlicedOurs(benchmark::State& s) { RunRounds(s, PathsPerRound(128), 0, 1000, 0); }
void BM_SlicedUnsliced(benchmark::State& s) { RunRounds(s, PathsPerRound(128), 0, 1000000, 0); }
void BM_LoggedBasic(benchmark::State& s) { RunRounds(s, PathsPerRound(128), 0, 1000, 1); }
void BM_LoggedSilent(benchmark::State& s) { RunRounds(s, PathsPerRound(128), 0, 1000, 0); }

void RegisterBenchmarks() {
  benchmark::RegisterBenchmark("BM_SlicedPaths/ours", &BM_SlicedOurs)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_SlicedPaths/unsliced", &BM_SlicedUnsliced)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_PathLogging/ours", &BM_LoggedBasic)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_PathLogging/silent", &BM_LoggedSilent)
      ->Unit(benchmark::kMillisecond);
  const std::pair<const char*, void (*)(benchmark::State&)> searches[] = {
      {"BM_QueuedPaths/ours", &BM_QueuedOurs},
      {"BM_QueuedPaths/cpp_astar", &BM_QueuedCpp},
      {"BM_QueuedPaths/csharp_floor", &BM_QueuedFloor},
      {"BM_QueuedPaths/boost_astar", &BM_QueuedBoost},
  };
  for (const auto& search : searches)
    benchmark::RegisterBenchmark(search.first, search.second)
        ->ArgsProduct({{128, 512, 1024}, {0, 20, 40}})
        ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_RequestLatency/ours", &BM_RequestLatency)
      ->ArgsProduct({{10, 50, 200}, {30, 3}})
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_WorkerThroughput/worker", &BM_ThroughputWorker)
      ->Arg(1)
      ->Arg(10)
      ->Arg(100)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_WorkerThroughput/sliced", &BM_ThroughputSliced)
      ->Arg(1)
      ->Arg(10)
      ->Arg(100)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("PathQueueLoops", "KorvaPathQueueBench", "KorvaPathQueueBench.dll");
  if (g_Loops == nullptr) return 1;
  RegisterBenchmarks();
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) {
  return RunManagedBenchWithoutBundle(argc, argv, "KorvaPathQueueBench.dll");
}
