// The path search's hot operations as managed loops over the game's kernel types (ours) and,
// in the same binary, the same work in C++: open-list pushes and pops against
// std::priority_queue, a grid search's node expansion against a C++ relaxation loop over the
// same adjacency, the path object's search against that C++ A* and Boost Graph's astar_search on
// the same grid and estimate, and integer-position rounding against nearbyint on double.

#include <benchmark/benchmark.h>
#include <mono/metadata/class.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <queue>
#include <string>
#include <vector>

#include "BenchLoopErrors.h"
#include "BoostGrid.h"
#include "ScriptBenchRuntime.h"
#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"

namespace {

// The second argument is where a managed exception comes back; each call site hands in a pointer
// set to null first, so a non-null value afterwards means the loop threw.
typedef int (*LoopEntry)(int n, MonoException** exception);

// Both class handles stay null until FindLoops fills them, and every managed call below goes
// through one of them, so FindLoops has to run before any benchmark.
MonoClass* g_Loops = nullptr;
MonoClass* g_GraphLoops = nullptr;

// Only a method with exactly one parameter matches. A missing or renamed loop aborts the process
// here instead of leaving a null entry to be called later.
LoopEntry FindLoopIn(MonoClass* loops, const char* name) {
  MonoMethod* method = mono_class_get_method_from_name(loops, name, 1);
  if (method == nullptr) std::abort();
  return reinterpret_cast<LoopEntry>(GetFastCallEntry(method));
}

LoopEntry FindLoop(const char* name) { return FindLoopIn(g_Loops, name); }

// Looks the method up by name on each call, which suits set-up work. The benchmarks that time a
// managed loop of this class fetch its entry once with FindLoop and call that, keeping the lookup
// out of the measured rounds.
int CallManaged(const char* name, int n) {
  MonoException* exception = nullptr;
  const int result = FindLoop(name)(n, &exception);
  if (exception != nullptr) BenchLoopRaised(g_Loops, name, exception);
  return result;
}

// The managed loop's generator: xorshift32.
struct XorShift {
  // Must start non-zero: shifts and xors of zero give zero, so a zero seed would repeat zero for
  // ever.
  uint32_t state;
  // Unsigned 32-bit arithmetic drops the bits shifted out at the top. From state 1 the steps give
  // 8193, 8193 again (the right shift adds nothing) and 270369, which is both returned and kept as
  // the next state.
  uint32_t Next() {
    uint32_t x = state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state = x;
    return x;
  }
};

// --- Open list ---

// The fields of a graph node, so that the keys are read through records of a node's size.
struct KeyNode {
  KeyNode* parent;
  KeyNode** links;
  int* linkCosts;
  int x, y, z;
  uint32_t searchWord;
  // The queue's comparison reads g and h alone. BM_HeapStd fills g and leaves h at 0, so its keys
  // are plain g values.
  int g, h, entryCost, penalty;
  uint32_t flags;
  int walkStamp;
};

// std::priority_queue keeps the element that compares greatest on top, so the comparison is turned
// round to bring up the lowest g + h. With sums of 300 for a and 200 for b it returns true, a
// ranks below b, and b is popped first.
struct LaterF {
  bool operator()(const KeyNode* a, const KeyNode* b) const { return a->g + a->h > b->g + b->h; }
};

// The keys are set up and the entry is fetched before the timed loop, so a round costs one call
// into managed code plus n pushes and n pops.
void BM_HeapOurs(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  CallManaged("SetupHeap", n);
  LoopEntry loop = FindLoop("HeapPushPop");
  for (auto _ : state) {
    MonoException* exception = nullptr;
    benchmark::DoNotOptimize(loop(n, &exception));
  }
  state.SetItemsProcessed(state.iterations() * 2 * n);  // a push and a pop per key
}

void BM_HeapStd(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  XorShift random{12345u};
  std::vector<KeyNode> nodes(n);
  for (KeyNode& node : nodes) {
    node = KeyNode{};
    // The mask keeps 30 bits, so g lies between 0 and 1073741823 and adding the zero h cannot
    // overflow an int.
    node.g = static_cast<int>(random.Next() & 0x3FFFFFFFu);
  }
  // The queue keeps its storage between rounds, as the path finder keeps its heap.
  std::vector<const KeyNode*> storage;
  // At most n keys are held at once, and popping leaves a vector's capacity alone, so no round has
  // to reallocate.
  storage.reserve(n + 2);
  std::priority_queue<const KeyNode*, std::vector<const KeyNode*>, LaterF> heap(LaterF{},
                                                                                std::move(storage));
  for (auto _ : state) {
    for (const KeyNode& node : nodes) heap.push(&node);
    // Folding every popped key into one value that is handed to DoNotOptimize keeps the compiler
    // from dropping the pops as unused work.
    int check = 0;
    while (!heap.empty()) {
      check ^= heap.top()->g;
      heap.pop();
    }
    benchmark::DoNotOptimize(check);
  }
  state.SetItemsProcessed(state.iterations() * 2 * n);
}

// --- Grid search ---

constexpr int kSide = 512;

// g, h and parent mean something only while searchId equals the running search's id; otherwise
// they are left over from an earlier search. parent is an index into Grid::nodes, -1 for none, and
// the node's links are the linkCount entries from firstLink on.
struct GridNode {
  int x, y, z;  // integer position
  int g, h;
  int parent;
  int penalty;
  uint16_t searchId;
  bool walkable;
  int firstLink, linkCount;
};

// Adjacency packed into two parallel arrays: costs[i] is the price of following links[i]. They
// have to grow together, since nodes store only a start and a length that apply to both.
struct Grid {
  std::vector<GridNode> nodes;
  std::vector<int> links;
  std::vector<int> costs;
};

// Nodes lie row by row at index z * side + x, and links use the same numbering. Links into blocked
// nodes are stored too, so whoever walks them must test walkable or filter them out.
Grid MakeGrid(int side) {
  Grid grid;
  grid.nodes.resize(side * side);
  for (int z = 0; z < side; ++z) {
    for (int x = 0; x < side; ++x) {
      GridNode& node = grid.nodes[z * side + x];
      // Positions are 100 units apart per cell. The blocked cells form a wall in the middle column
      // that leaves the last ten rows open: with side 512, column 256 is blocked for z from 0 to
      // 501 and passable from 502 to 511.
      node = GridNode{x * 100, 0, z * 100, 0, 0, -1, 0, 0, !(x == side / 2 && z < side - 10), 0, 0};
      // Taken before the node's links are appended, so that the growth of the array afterwards is
      // the link count: 3 for a corner, 5 along an edge, 8 inside.
      node.firstLink = static_cast<int>(grid.links.size());
      for (int dz = -1; dz <= 1; ++dz) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, nz = z + dz;
          if ((dx == 0 && dz == 0) || nx < 0 || nz < 0 || nx >= side || nz >= side) continue;
          grid.links.push_back(nz * side + nx);
          // A diagonal step costs 141, which is 100 times the square root of 2 cut to an integer;
          // a straight step costs 100.
          grid.costs.push_back(dx != 0 && dz != 0 ? 141 : 100);
        }
      }
      node.linkCount = static_cast<int>(grid.links.size()) - node.firstLink;
    }
  }
  return grid;
}

// The Euclidean heuristic as the nodes compute it: the length rounded to float, scaled, plus 0.5.
int Heuristic(const GridNode& node, const GridNode& target, float scale) {
  // The squares are taken in double because they outgrow an int: 511 cells along one axis are
  // 51100 units, whose square is above 2.6 billion.
  const double dx = node.x - target.x, dy = node.y - target.y, dz = node.z - target.z;
  const float length = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
  // Adding 0.5 and truncating rounds a non-negative length to the nearest integer. At scale 1,
  // offsets of 300 and 200 give 360.56, then 361.06, then 361; one diagonal cell gives 141, equal
  // to its link cost.
  return static_cast<int>(static_cast<float>(static_cast<double>(length) * scale) + 0.5f);
}

// Returns how many nodes were expanded; the route itself is left in the parent indices. The caller
// must pass an empty queue and an id that no node carries yet. Entries are (g + h, node index),
// and the queue is drained with pops before returning, so it keeps its storage for the next
// search.
int CppGridSearch(Grid& grid, uint16_t searchId,
                  std::priority_queue<std::pair<int, int>, std::vector<std::pair<int, int>>,
                                      std::greater<>>& open) {
  const int startIndex = 0;
  // Row 170, last column: 170 * 512 + 511 = 87551. The start is the corner at index 0 on the other
  // side of the wall, so every route has to go down through the ten open rows and back.
  const int targetIndex = (kSide / 3) * kSide + kSide - 1;
  const GridNode& target = grid.nodes[targetIndex];
  GridNode& start = grid.nodes[startIndex];
  // The start is expanded directly without entering the queue. Stamping it and zeroing g keeps its
  // neighbours from taking it for unseen, or from comparing against a g of an earlier search.
  start.searchId = searchId;
  start.parent = -1;
  start.g = 0;
  start.h = Heuristic(start, target, 1.0f);
  int current = startIndex;
  int expanded = 0;
  while (current != targetIndex) {
    // The reference stays valid and x.g stays fixed during the loop, because MakeGrid gives no
    // node a link to itself and nothing resizes the array.
    const GridNode& x = grid.nodes[current];
    for (int i = 0; i < x.linkCount; ++i) {
      const int index = grid.links[x.firstLink + i];
      const int k = grid.costs[x.firstLink + i];
      GridNode& n = grid.nodes[index];
      if (!n.walkable) continue;
      // A stamp that differs means the node is unseen in this search, whatever its g says. This
      // replaces clearing all 262144 nodes between searches.
      if (n.searchId != searchId) {
        n.parent = current;
        n.searchId = searchId;
        n.h = Heuristic(n, target, 1.0f);
        n.g = x.g + k + n.penalty;
        open.push({n.g + n.h, index});
      } else if (k + x.g + n.penalty < n.g) {
        // A cheaper way to a node already seen. h still holds, as the target is the same, but the
        // entry pushed earlier stays in the queue with its old sum. When that one comes up the
        // node is expanded again, and if its g has not dropped since, no neighbour improves.
        n.parent = current;
        n.g = x.g + k + n.penalty;
        open.push({n.g + n.h, index});
      }
    }
    // Repeated expansions from outdated entries count as well, the target does not: the loop ends
    // as soon as it is taken from the queue.
    ++expanded;
    // An empty queue here means that the target cannot be reached; the count so far is still
    // returned.
    if (open.empty()) break;
    // Pairs compare by sum first and then by index, so equal sums come out in index order: (300,
    // 5) before (300, 9).
    current = open.top().second;
    open.pop();
  }
  while (!open.empty()) open.pop();
  return expanded;
}

void BM_GridOurs(benchmark::State& state) {
  CallManaged("SetupGrid", kSide);
  LoopEntry loop = FindLoop("GridSearch");
  int64_t expanded = 0;
  for (auto _ : state) {
    MonoException* exception = nullptr;
    expanded += loop(kSide, &exception);
  }
  // Items are expanded nodes, not searches, so the rate stays comparable when two searches expand
  // different numbers of nodes.
  state.SetItemsProcessed(expanded);
}

void BM_GridCpp(benchmark::State& state) {
  Grid grid = MakeGrid(kSide);
  std::vector<std::pair<int, int>> storage;
  // Room for 1048576 entries, four per node, set aside before timing so that the heap's growth
  // does not show in the rounds.
  storage.reserve(kSide * kSide * 4);
  std::priority_queue<std::pair<int, int>, std::vector<std::pair<int, int>>, std::greater<>> open(
      std::greater<>{}, std::move(storage));
  int64_t expanded = 0;
  uint16_t searchId = 0;
  for (auto _ : state) {
    // The 16-bit id wraps to 0 after 65535 searches. From then on old stamps could equal a new id
    // and pass for nodes seen in the current search, so all stamps are cleared and numbering
    // restarts at 1, leaving 0 to mean never visited.
    if (++searchId == 0) {
      for (GridNode& node : grid.nodes) node.searchId = 0;
      searchId = 1;
    }
    expanded += CppGridSearch(grid, searchId, open);
  }
  state.SetItemsProcessed(expanded);
}

// Boost Graph's A* over the same grid: a compressed sparse row graph of the links into walkable
// nodes with their integer costs, the same estimate, and the search ended when the target is
// examined (Boost's way out of a search is an exception from the visitor). Boost initialises
// every vertex's maps per search, as it is meant to be called.
struct TargetVisitor : boost::default_astar_visitor {
  size_t target;
  // A pointer, because Boost passes visitors by value: a plain counter would be raised in a copy
  // and lost.
  int64_t* examined;
  template <class G>
  void examine_vertex(size_t v, const G&) {
    // Counted before the exception is thrown, so the target is included, unlike in CppGridSearch's
    // count.
    ++*examined;
    if (v == target) throw FoundTarget{};
  }
};

// Holds borrowed pointers, so copies are cheap, but the grid has to outlive every search that uses
// the estimate.
struct GridEstimate : boost::astar_heuristic<BoostGrid, int> {
  const Grid* grid;
  const GridNode* target;
  int operator()(size_t v) const { return Heuristic(grid->nodes[v], *target, 1.0f); }
};

void BM_GridBoost(benchmark::State& state) {
  const Grid grid = MakeGrid(kSide);
  std::vector<std::pair<size_t, size_t>> edges;
  std::vector<EdgeCost> costs;
  for (size_t u = 0; u < grid.nodes.size(); ++u) {
    const GridNode& node = grid.nodes[u];
    for (int i = 0; i < node.linkCount; ++i) {
      const int v = grid.links[node.firstLink + i];
      // Dropping links into blocked nodes here does the work of the walkable test in
      // CppGridSearch. Links leading out of blocked nodes stay in the graph, but nothing reaches
      // them.
      if (!grid.nodes[v].walkable) continue;
      // The edge and its cost are appended together because the graph matches them by position.
      edges.emplace_back(u, static_cast<size_t>(v));
      costs.push_back(EdgeCost{grid.costs[node.firstLink + i]});
    }
  }
  // edges_are_sorted demands edges ordered by source vertex, which the outer loop over u provides;
  // any other order would build a wrong graph.
  const BoostGrid graph(boost::edges_are_sorted, edges.begin(), edges.end(), costs.begin(),
                        grid.nodes.size());
  const size_t n = grid.nodes.size();
  const size_t startIndex = 0, targetIndex = (kSide / 3) * kSide + kSide - 1;
  std::vector<size_t> predecessor(n);
  std::vector<int> distance(n), rank(n);
  std::vector<boost::default_color_type> color(n);
  GridEstimate estimate;
  estimate.grid = &grid;
  estimate.target = &grid.nodes[targetIndex];
  int64_t examined = 0;
  TargetVisitor visitor;
  visitor.target = targetIndex;
  visitor.examined = &examined;
  for (auto _ : state) {
    try {
      boost::astar_search(graph, startIndex, estimate,
                          boost::predecessor_map(predecessor.data())
                              .distance_map(distance.data())
                              .rank_map(rank.data())
                              .color_map(color.data())
                              .weight_map(boost::get(&EdgeCost::cost, graph))
                              .distance_inf(INT_MAX)
                              .distance_zero(0)
                              .visitor(visitor));
    } catch (const FoundTarget&) {
    }
    // The distance map is the caller's own vector, so the result is still there after the
    // exception has unwound the search.
    benchmark::DoNotOptimize(distance[targetIndex]);
  }
  state.SetItemsProcessed(examined);
  // The route's cost in link units from the last search, 100 per straight and 141 per diagonal
  // step.
  state.counters["cost"] = distance[targetIndex];
}

// The path object's search over the same grid: the reference is the C++ A* above.
void BM_PathObjectOurs(benchmark::State& state) {
  CallManaged("SetupGrid", kSide);
  CallManaged("SetupPathSearch", kSide);
  LoopEntry loop = FindLoop("PathObjectSearch");
  int64_t expanded = 0;
  for (auto _ : state) {
    MonoException* exception = nullptr;
    expanded += loop(kSide, &exception);
    // Leaving at once means that a failed round reports no item rate.
    if (BenchLoopFailed(state, exception)) return;
  }
  state.SetItemsProcessed(expanded);
}

// --- Integer positions ---

constexpr int kPositions = 1000000;

// Flat triples: entry i occupies elements 3 * i to 3 * i + 2 of either array.
struct Positions {
  std::vector<float> vectors;  // x, y, z per entry
  std::vector<int> offsets;    // x, y, z per entry
};

// Each entry takes six draws in a fixed order, three for the vector and three for the offset.
// Adding, dropping or reordering a draw changes the values that follow. Vector components are
// multiples of 1/64 between -15625 and 15625, which a float holds exactly.
Positions MakePositions() {
  XorShift random{777u};
  Positions p;
  p.vectors.reserve(3 * kPositions);
  p.offsets.reserve(3 * kPositions);
  for (int i = 0; i < kPositions; ++i) {
    for (int c = 0; c < 3; ++c)
      p.vectors.push_back(static_cast<float>(static_cast<int>(random.Next() % 2000001u) - 1000000) /
                          64.0f);
    // x and z offsets span 100000 either way, the height only 1000.
    p.offsets.push_back(static_cast<int>(random.Next() % 200001u) - 100000);
    p.offsets.push_back(static_cast<int>(random.Next() % 2001u) - 1000);
    p.offsets.push_back(static_cast<int>(random.Next() % 200001u) - 100000);
  }
  return p;
}

// Shared by both managed position loops, so they run on the same set-up and count items alike: one
// per position.
void RunManagedPositions(benchmark::State& state, const char* name) {
  CallManaged("SetupPositions", kPositions);
  LoopEntry loop = FindLoop(name);
  for (auto _ : state) {
    MonoException* exception = nullptr;
    benchmark::DoNotOptimize(loop(kPositions, &exception));
  }
  state.SetItemsProcessed(state.iterations() * kPositions);
}

void BM_FromVector3Ours(benchmark::State& state) { RunManagedPositions(state, "FromVector3Loop"); }
void BM_CostLengthOurs(benchmark::State& state) { RunManagedPositions(state, "CostLengthLoop"); }

void BM_FromVector3Cpp(benchmark::State& state) {
  const Positions p = MakePositions();
  for (auto _ : state) {
    int sum = 0;
    for (int i = 0; i < kPositions; ++i) {
      // The product is formed in double and, in the default rounding mode, ties go to the even
      // integer. Steps of 1/64 do produce ties: 0.125 gives 12.5 and rounds to 12, 0.375 gives
      // 37.5 and rounds to 38.
      const int x = static_cast<int>(std::nearbyint(static_cast<double>(p.vectors[3 * i]) * 100.0));
      const int y =
          static_cast<int>(std::nearbyint(static_cast<double>(p.vectors[3 * i + 1]) * 100.0));
      const int z =
          static_cast<int>(std::nearbyint(static_cast<double>(p.vectors[3 * i + 2]) * 100.0));
      sum += x ^ y ^ z;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPositions);
}

void BM_CostLengthCpp(benchmark::State& state) {
  const Positions p = MakePositions();
  for (auto _ : state) {
    int sum = 0;
    for (int i = 0; i < kPositions; ++i) {
      // Widened to double before squaring, since 100000 squared does not fit an int.
      const double x = p.offsets[3 * i], y = p.offsets[3 * i + 1], z = p.offsets[3 * i + 2];
      // The root is narrowed to float before it is rounded to an integer. Lengths reach about
      // 141425, where neighbouring floats are 1/64 apart.
      const float length = static_cast<float>(std::sqrt(x * x + y * y + z * z));
      sum += static_cast<int>(std::nearbyint(static_cast<double>(length)));
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPositions);
}

// --- Graph store and graph base ---

int CallGraphLoop(const char* name, int n) {
  // The counterpart of CallManaged for the second class of loops, with the same lookup on each
  // call.
  MonoException* exception = nullptr;
  const int result = FindLoopIn(g_GraphLoops, name)(n, &exception);
  if (exception != nullptr) BenchLoopRaised(g_GraphLoops, name, exception);
  return result;
}

constexpr int kCacheSide = 1024;
// Zero stands for a cache that has not been set up; afterwards this is the block's size in bytes
// and the base of every byte rate below.
int g_CacheBytes = 0;

// Each benchmark that needs the cache calls this first, so any of them can run alone or in any
// order, and the first one pays for the set-up before its timing starts.
void EnsureCache() {
  if (g_CacheBytes == 0) g_CacheBytes = CallGraphLoop("SetupCache", kCacheSide);
}

// A managed loop over the start-up cache, reported as bytes of the block per second, with the
// collections the runtime made per round.
void RunCacheLoop(benchmark::State& state, const char* name) {
  EnsureCache();
  LoopEntry loop = FindLoopIn(g_GraphLoops, name);
  // Read after the set-up, so only collections from here on enter the difference. kAvgIterations
  // then divides by the rounds: 8 collections over 4 rounds are reported as 2.
  const int gen0 = CallGraphLoop("Collections", 0), gen1 = CallGraphLoop("Collections", 1);
  for (auto _ : state) {
    MonoException* exception = nullptr;
    benchmark::DoNotOptimize(loop(0, &exception));
    if (BenchLoopFailed(state, exception)) return;
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(g_CacheBytes));
  state.counters["minor_gcs"] = benchmark::Counter(CallGraphLoop("Collections", 0) - gen0,
                                                   benchmark::Counter::kAvgIterations);
  state.counters["major_gcs"] = benchmark::Counter(CallGraphLoop("Collections", 1) - gen1,
                                                   benchmark::Counter::kAvgIterations);
}

// The four benchmarks differ only in the loop's name, so their rates are all based on the same
// block size.
void BM_SaveCacheOurs(benchmark::State& state) { RunCacheLoop(state, "SaveCache"); }
void BM_SaveCacheRaw(benchmark::State& state) { RunCacheLoop(state, "RawWrite"); }
void BM_LoadCacheOurs(benchmark::State& state) { RunCacheLoop(state, "LoadCache"); }
void BM_LoadCacheRaw(benchmark::State& state) { RunCacheLoop(state, "RawRead"); }

void BM_CacheMemcpy(benchmark::State& state) {
  EnsureCache();
  // Both buffers are filled when constructed, which keeps the first touch of their pages out of
  // the timing.
  std::vector<char> from(g_CacheBytes, 1), to(g_CacheBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    // Makes the compiler treat the copied bytes as observed; otherwise it could remove the copy,
    // as nothing reads the destination.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(g_CacheBytes));
}

void BM_AllocateNodes(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int gen0 = CallGraphLoop("Collections", 0), gen1 = CallGraphLoop("Collections", 1);
  // Goes through CallGraphLoop, so the lookup by name is part of every round, next to the 1048576
  // nodes of the registered argument.
  for (auto _ : state) benchmark::DoNotOptimize(CallGraphLoop("AllocateNodes", n));
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["minor_gcs"] = benchmark::Counter(CallGraphLoop("Collections", 0) - gen0,
                                                   benchmark::Counter::kAvgIterations);
  state.counters["major_gcs"] = benchmark::Counter(CallGraphLoop("Collections", 1) - gen1,
                                                   benchmark::Counter::kAvgIterations);
}

// Area numbers of the 1024 x 1024 torus grid of the start-up cache, against a C++ flood fill
// with an explicit stack over the same adjacency.
void BM_NumberAreasOurs(benchmark::State& state) {
  // The areas are numbered on the cached grid, so it must exist before the loop is called.
  EnsureCache();
  LoopEntry loop = FindLoopIn(g_GraphLoops, "NumberAreas");
  for (auto _ : state) {
    MonoException* exception = nullptr;
    benchmark::DoNotOptimize(loop(0, &exception));
    if (BenchLoopFailed(state, exception)) return;
  }
  state.SetItemsProcessed(state.iterations() * kCacheSide * kCacheSide);
}

void BM_NumberAreasCpp(benchmark::State& state) {
  const int side = kCacheSide, n = side * side;
  // Eight links for every node, as a torus has no border: the links of node i are elements 8 * i
  // to 8 * i + 7, with no separate counts needed.
  std::vector<int> links(8 * n);
  for (int z = 0; z < side; ++z)
    for (int x = 0; x < side; ++x) {
      int count = 0;
      for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx)
          if (dx != 0 || dz != 0)
            links[8 * (z * side + x) + count++] =
                ((z + dz + side) % side) * side + (x + dx + side) % side;
    }
  // Area 0 marks a node that has no number yet, so numbering starts at 1.
  std::vector<uint8_t> area(n);
  std::vector<uint8_t> walkable(n, 1);
  std::vector<int> stack;
  stack.reserve(1024);
  for (auto _ : state) {
    // Without this reset every round after the first would find all nodes numbered and do nothing.
    // It is part of the timed work.
    std::fill(area.begin(), area.end(), 0);
    int next = 0;
    // Each node still unnumbered seeds a new area. Here all nodes are walkable and connected, so
    // node 0 starts the only fill, the remaining seeds are skipped, and next ends at 1.
    for (int seed = 0; seed < n; ++seed) {
      if (!walkable[seed] || area[seed] != 0) continue;
      const uint8_t a = static_cast<uint8_t>(++next);
      stack.clear();
      stack.push_back(seed);
      // Nodes are numbered when pushed, not when popped, here and in the loop below, so none
      // enters the stack twice during a fill.
      area[seed] = a;
      while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        for (int l = 0; l < 8; ++l) {
          const int m = links[8 * at + l];
          if (walkable[m] && area[m] != a) {
            area[m] = a;
            stack.push_back(m);
          }
        }
      }
    }
    benchmark::DoNotOptimize(next);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

constexpr int kScattered = 10000;
constexpr int kQueries = 100;  // the managed loop's kQueries

void BM_NearestNodeOurs(benchmark::State& state) {
  CallGraphLoop("SetupNearest", kScattered);
  LoopEntry loop = FindLoopIn(g_GraphLoops, "NearestQueries");
  for (auto _ : state) {
    MonoException* exception = nullptr;
    benchmark::DoNotOptimize(loop(0, &exception));
  }
  state.SetItemsProcessed(state.iterations() * kQueries);
}

// The same positions and queries from the same generator; the scan converts each position to
// world units and keeps the nearest node and the nearest walkable one, as the graph base does.
void BM_NearestNodeCpp(benchmark::State& state) {
  XorShift random{777u};
  struct Scattered {
    int x, y, z;
    bool walkable;
  };
  std::vector<Scattered> nodes(kScattered);
  for (Scattered& node : nodes) {
    node.x = static_cast<int>(random.Next() % 100000u);
    node.y = static_cast<int>(random.Next() % 1000u);
    node.z = static_cast<int>(random.Next() % 100000u);
    // Blocked only when the low four bits are all zero, about one node in sixteen.
    node.walkable = (random.Next() & 15u) != 0;
  }
  std::vector<float> queries(2 * kQueries);
  for (int q = 0; q < kQueries; ++q) {
    queries[2 * q] = static_cast<float>(random.Next() % 100000u) * 0.01f;
    queries[2 * q + 1] = static_cast<float>(random.Next() % 100000u) * 0.01f;
  }
  auto world = [](int c) {
    // The factor is the float 0.01 widened to double, not the double 0.01, and the product is
    // rounded to float once. Changing either could shift a distance enough to pick another node.
    return static_cast<float>(static_cast<double>(c) * static_cast<double>(0.01f));
  };
  auto scan = [&]() {
    int check = 0;
    for (int q = 0; q < kQueries; ++q) {
      // Starting at infinity lets the first node win, so nearest is set after the first step.
      // accepted stays -1 if no node is walkable.
      float best = INFINITY, bestAccepted = INFINITY;
      int nearest = -1, accepted = -1;
      for (int i = 0; i < kScattered; ++i) {
        // Queries have only x and z and lie at height 0, hence the plain negated y.
        const float dx = queries[2 * q] - world(nodes[i].x), dy = -world(nodes[i].y),
                    dz = queries[2 * q + 1] - world(nodes[i].z);
        // Squared distances rank nodes in the same order as distances, so no root is needed. The
        // strict comparisons below keep the lower index on a tie.
        const float d = dx * dx + dy * dy + dz * dz;
        if (d < best) {
          best = d;
          nearest = i;
        }
        if (nodes[i].walkable && d < bestAccepted) {
          bestAccepted = d;
          accepted = i;
        }
      }
      // Falls back to the nearest node of any kind when none is walkable. The sum stays below 100
      // * 100000, well within an int.
      check += nodes[accepted >= 0 ? accepted : nearest].x;
    }
    return check;
  };
  // The graph base's answers to the same queries, summed as the scan sums its own.
  CallGraphLoop("SetupNearest", kScattered);
  // Both sides answer the queries once before timing. A differing sum ends the benchmark with an
  // error, so two searches that disagree are not compared for speed.
  const int want = CallGraphLoop("NearestQueries", 0), got = scan();
  if (got != want) {
    state.SkipWithError(("the scan's nodes sum to " + std::to_string(got) + ", the graph's to " +
                         std::to_string(want))
                            .c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(scan());
  state.SetItemsProcessed(state.iterations() * kQueries);
}

// Runs at 1000, 10000, 100000 and 1000000 keys, the same sizes as the standard queue below.
BENCHMARK(BM_HeapOurs)->Name("BM_OpenListPushPop/ours")->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_HeapStd)
    ->Name("BM_OpenListPushPop/std_priority_queue")
    ->RangeMultiplier(10)
    ->Range(1000, 1000000);
BENCHMARK(BM_GridOurs)->Name("BM_GridExpandNeighbours/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridCpp)
    ->Name("BM_GridExpandNeighbours/cpp_relaxation")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FromVector3Ours)->Name("BM_Int3FromVector3/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FromVector3Cpp)
    ->Name("BM_Int3FromVector3/cpp_nearbyint")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CostLengthOurs)->Name("BM_Int3CostLength/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CostLengthCpp)->Name("BM_Int3CostLength/cpp_nearbyint")->Unit(benchmark::kMillisecond);

BENCHMARK(BM_PathObjectOurs)->Name("BM_PathSearch512/ours")->Unit(benchmark::kMillisecond);
// The same function as BM_GridExpandNeighbours/cpp_relaxation, registered again so that the path
// object's search has its reference under a common prefix.
BENCHMARK(BM_GridCpp)->Name("BM_PathSearch512/cpp_astar")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridBoost)->Name("BM_PathSearch512/boost_astar")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumberAreasOurs)->Name("BM_NumberAreas1M/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumberAreasCpp)
    ->Name("BM_NumberAreas1M/cpp_flood_fill")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveCacheOurs)->Name("BM_SaveStartupCache/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveCacheRaw)
    ->Name("BM_SaveStartupCache/binarywriter_ints")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCacheOurs)->Name("BM_LoadStartupCache/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCacheRaw)
    ->Name("BM_LoadStartupCache/binaryreader_ints")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CacheMemcpy)->Name("BM_StartupCacheMemcpy")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllocateNodes)->Name("BM_AllocateNodes")->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearestNodeOurs)->Name("BM_NearestNode10k/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearestNodeCpp)
    ->Name("BM_NearestNode10k/cpp_linear_scan")
    ->Unit(benchmark::kMicrosecond);

// Reports failure if either class is missing, since the benchmarks registered above draw on both.
bool FindLoops(MonoManager& manager) {
  g_Loops = manager.FindClass("PathSearchLoops", "KorvaPathSearchBench");
  g_GraphLoops = manager.FindClass("GraphFileLoops", "KorvaPathSearchBench");
  return g_Loops != nullptr && g_GraphLoops != nullptr;
}

}  // namespace

// The benchmarks register themselves through static objects before main runs, while the class
// handles they use are filled only by FindLoops, passed on here.
int main(int argc, char** argv) {
  return RunScriptOnlyBenchmarks(
      argc, argv, {"KorvaEngine.dll", "", "Assembly-CSharp.dll", "KorvaPathSearchBench.dll"},
      &FindLoops);
}
