// Grid and point graphs on the whole engine (booted as korva-testhost --no-bundle boots it):
//  - the scan of generated 128² and 512² scenes (a ground box, a fifth of the cells under
//    obstacle boxes) by the grid graph ("ours") against the same ray and capsule queries issued
//    natively to the physics manager for every cell (the scan's managed share is the difference);
//  - searches on 128², 512² and 1024² eight-neighbour grids with 0, 20 and 40 % blocked cells:
//    the path object over grid nodes against a C++ A* and Boost Graph's astar_search over the
//    same link bits and estimate;
//  - the worst ring search (a filter that accepts nothing, 39 rings) and line tests of 10 and 100
//    cells against a C++ loop sampling the same cells;
//  - point graph scans of 50, 200 and 500 points against the same casts in a bare loop;
//  - region updates of 4 x 4 and 32 x 32 cells of the scanned 128² scene, per cell against the
//    scan's own per-cell cost (BM_GridScan/ours/128 in the same run);
//  - a run of graph updates on a 1024² grid (a 4 x 4 walkability request, then every node's
//    area renumbered) against a C++ flood fill over the same link bits;
//  - loading a 1024² grid's start-up cache against a bare BinaryReader loop over its bytes and
//    against the same load in C++ (the same nodes made and filled from the same bytes);
//  - mesh graph builds of floors of 1k to 60k triangles (the box tree on its own too) against the
//    same build in C++ (placement, merging, nodes, links and box tree, checked equal to the
//    graph's) and, as a bound, a C++ edge-hash adjacency over the same merged index array;
//    nearest-node queries on, near and far from 10k and 50k triangle floors against Detour's
//    findNearestPoly on a nav mesh of the same triangles;
//  - line tests over a 10k-triangle floor (1,000 short and 1,000 long lines) against Detour's
//    raycast on the same triangles and against the plainest C# of the same walk, and reading
//    the floor's saved node block (with its box tree) against a plain read of the same bytes and
//    against the same read and box tree in C++;
//  - the funnel over 1,000 seeded corridors of that floor against Detour's findStraightPath on
//    the same corridors, and the turn arcs, curve smoothing and route variation over them;
//  - the mesh clamp's moves on that floor against Detour's moveAlongSurface, and the graph
//    matrix's products and point transforms against the engine's Matrix4x4;
//  - the line-of-sight modifier over 200 paths in the 128² scene against its two passes with
//    the engine's line casts called directly;
//  - frames with 200 path movers (character controllers, a path every 0.1 s each) walking a
//    scanned 64² scene against the same frames without them: the difference / 200 is a mover's
//    share of a frame, to be set against the 16.7 ms of a 60 fps frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

#include "BoostGrid.h"
#include "DetourTriangleMesh.h"
#include "ManagedBenchHost.h"
#include "dynamics/PhysicsManager.h"

namespace {

typedef int64_t (*LongEntry)(int value, MonoException** exception);

MonoClass* g_Loops = nullptr;

int64_t Call(const char* name, int value) { return CallBenchLoop<int64_t>(g_Loops, name, value); }

constexpr UInt32 kGroundMask = 1;
constexpr UInt32 kObstacleMask = 1u << 8;
constexpr float kCapsuleRadius = 0.3f;

// --- Scans ---

void BM_ScanOurs(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  Call("SetupScene", side * 100 + 20);
  int64_t cells = 0;
  for (auto _ : state) cells += Call("Scan", 0);
  state.SetItemsProcessed(cells);
  state.counters["ms_per_1000_cells"] =
      benchmark::Counter(static_cast<double>(cells) / 1000.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// What the scan asks of the physics for each cell: the ground ray with its hit from 100 above
// the cell down to just below it, and the obstacle capsule from the ground point up 2 units.
void BM_ScanQueries(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  Call("SetupScene", side * 100 + 20);
  PhysicsManager& physics = GetPhysicsManager();
  const Vector3f down(0.0f, -1.0f, 0.0f);
  int64_t cells = 0, free = 0;
  for (auto _ : state)
    for (int z = 0; z < side; ++z)
      for (int x = 0; x < side; ++x) {
        RaycastHit hit;
        Vector3f p(x + 0.5f, 0.0f, z + 0.5f);
        if (physics.Raycast(Vector3f(p.x, 100.0f, p.z), down, 100.005f, kGroundMask, &hit))
          p = hit.point;
        free +=
            physics.CheckCapsule(p, p + Vector3f(0.0f, 2.0f, 0.0f), kCapsuleRadius, kObstacleMask)
                ? 0
                : 1;
        ++cells;
      }
  benchmark::DoNotOptimize(free);
  state.SetItemsProcessed(cells);
  state.counters["ms_per_1000_cells"] =
      benchmark::Counter(static_cast<double>(cells) / 1000.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["queries_per_second"] =
      benchmark::Counter(static_cast<double>(cells * 2), benchmark::Counter::kIsRate);
}

// --- Searches ---

struct Grid {
  int side = 0;
  std::vector<uint8_t> links, walkable;
  std::vector<int> starts, ends;
};

const int kStepX[8] = {0, 1, 0, -1, 1, 1, -1, -1};
const int kStepZ[8] = {-1, 0, 1, 0, -1, 1, 1, -1};

Grid ReadGrid(int side, int blocked) {
  Grid g;
  g.side = side;
  const int pairs = static_cast<int>(Call("SetupSearchGrid", side * 100 + blocked));
  g.links.resize(static_cast<size_t>(side) * side);
  g.walkable.resize(g.links.size());
  for (int i = 0; i < side * side; ++i) {
    g.links[i] = static_cast<uint8_t>(Call("Links", i));
    g.walkable[i] = static_cast<uint8_t>(Call("GridWalkable", i));
  }
  for (int i = 0; i < pairs; ++i) {
    g.starts.push_back(static_cast<int>(Call("PairStart", i)));
    g.ends.push_back(static_cast<int>(Call("PairEnd", i)));
  }
  return g;
}

// The grid of (side, blocked) as the searches' references read it: the same generated grid
// every time, so it is read once and kept for every round and every reference (a read asks
// for each cell's links from the scripts, a million calls at 1,024).
const Grid& KeptGrid(int side, int blocked) {
  static std::map<std::pair<int, int>, Grid> kept;
  auto found = kept.find({side, blocked});
  if (found == kept.end())
    found = kept.emplace(std::make_pair(side, blocked), ReadGrid(side, blocked)).first;
  return found->second;
}

// The Euclidean estimate as the nodes compute it, on cell centres 100 units apart.
int Estimate(int side, int a, int b) {
  const double dx = (a % side - b % side) * 100.0, dz = (a / side - b / side) * 100.0;
  const float length = static_cast<float>(std::sqrt(dx * dx + dz * dz));
  return static_cast<int>(static_cast<float>(static_cast<double>(length)) + 0.5f);
}

int PathsPerRound(int side) { return side <= 128 ? 100 : side <= 512 ? 20 : 5; }

void BM_SearchOurs(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0)), blocked = static_cast<int>(state.range(1));
  Call("SetupSearchGrid", side * 100 + blocked);
  const int paths = PathsPerRound(side);
  int64_t expanded = 0;
  for (auto _ : state) expanded += Call("Search", paths);
  state.SetItemsProcessed(state.iterations() * paths);
  state.counters["expansions_per_second"] =
      benchmark::Counter(static_cast<double>(expanded), benchmark::Counter::kIsRate);
}

// A* over the link bits with search stamps and lazy duplicates in a binary heap.
void BM_SearchCpp(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0)), blocked = static_cast<int>(state.range(1));
  const Grid& grid = KeptGrid(side, blocked);
  const size_t n = grid.links.size();
  std::vector<int> g(n), h(n);
  std::vector<uint32_t> stamp(n, 0);
  std::vector<std::pair<int, int>> storage;
  storage.reserve(n * 2);
  std::priority_queue<std::pair<int, int>, std::vector<std::pair<int, int>>, std::greater<>> open(
      std::greater<>{}, std::move(storage));
  uint32_t id = 0;
  const int paths = PathsPerRound(side);
  int64_t expanded = 0;
  for (auto _ : state)
    for (int p = 0; p < paths; ++p) {
      const int s = grid.starts[p % grid.starts.size()], t = grid.ends[p % grid.ends.size()];
      ++id;
      while (!open.empty()) open.pop();
      stamp[s] = id;
      g[s] = 0;
      int current = s;
      while (current != t) {
        const uint8_t bits = grid.links[current];
        for (int d = 0; d < 8; ++d) {
          if (!(bits >> d & 1)) continue;
          const int m = current + kStepX[d] + kStepZ[d] * side;
          const int cost = g[current] + (d < 4 ? 100 : 141);
          if (stamp[m] != id) {
            stamp[m] = id;
            h[m] = Estimate(side, m, t);
            g[m] = cost;
            open.push({cost + h[m], m});
          } else if (cost < g[m]) {
            g[m] = cost;
            open.push({cost + h[m], m});
          }
        }
        ++expanded;
        if (open.empty()) break;
        current = open.top().second;
        open.pop();
      }
    }
  state.SetItemsProcessed(state.iterations() * paths);
  state.counters["expansions_per_second"] =
      benchmark::Counter(static_cast<double>(expanded), benchmark::Counter::kIsRate);
}

// The Boost graph of a kept grid's link bits, built once for every round count the library
// tries (sorting the 8 million edges of a 1,024² grid takes a second); only the last one is
// kept, the tries of one benchmark following each other.
const BoostGrid& KeptBoostGraph(int side, int blocked) {
  static std::pair<int, int> keptFor;
  static std::unique_ptr<BoostGrid> graph;
  if (graph && keptFor == std::make_pair(side, blocked)) return *graph;
  graph.reset();
  keptFor = {side, blocked};
  const Grid& grid = KeptGrid(side, blocked);
  std::vector<std::pair<size_t, size_t>> edges;
  std::vector<EdgeCost> costs;
  for (size_t u = 0; u < grid.links.size(); ++u)
    for (int d = 0; d < 8; ++d)
      if (grid.links[u] >> d & 1) {
        edges.emplace_back(u, u + kStepX[d] + kStepZ[d] * side);
        costs.push_back(EdgeCost{d < 4 ? 100 : 141});
      }
  std::vector<size_t> order(edges.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return edges[a].first < edges[b].first; });
  std::vector<std::pair<size_t, size_t>> sortedEdges;
  std::vector<EdgeCost> sortedCosts;
  for (size_t i : order) {
    sortedEdges.push_back(edges[i]);
    sortedCosts.push_back(costs[i]);
  }
  graph = std::make_unique<BoostGrid>(boost::edges_are_sorted, sortedEdges.begin(),
                                      sortedEdges.end(), sortedCosts.begin(), grid.links.size());
  return *graph;
}

// Boost Graph's A* on the graph of the same link bits; only what a search touched is reset.
void BM_SearchBoost(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0)), blocked = static_cast<int>(state.range(1));
  const Grid& grid = KeptGrid(side, blocked);
  const BoostGrid& graph = KeptBoostGraph(side, blocked);
  BoostTouchedSearch search(graph);
  const int paths = PathsPerRound(side);
  for (auto _ : state)
    for (int p = 0; p < paths; ++p) {
      const size_t s = grid.starts[p % grid.starts.size()], t = grid.ends[p % grid.ends.size()];
      benchmark::DoNotOptimize(search.Run(s, t, [side, t](size_t v) {
        return Estimate(side, static_cast<int>(v), static_cast<int>(t));
      }));
    }
  state.SetItemsProcessed(state.iterations() * paths);
  state.counters["expansions_per_second"] =
      benchmark::Counter(static_cast<double>(search.Examined()), benchmark::Counter::kIsRate);
}

// --- Ring search and line tests ---

void BM_NearestRejected(benchmark::State& state) {
  Call("SetupSearchGrid", 128 * 100 + 0);
  for (auto _ : state) benchmark::DoNotOptimize(Call("NearestRejected", 100));
  state.SetItemsProcessed(state.iterations() * 100);
}

void BM_LineOurs(benchmark::State& state) {
  const int cells = static_cast<int>(state.range(0));
  Call("SetupSearchGrid", 128 * 100 + 0);
  // Opened once, outside the timing: reopening all 16,384 cells in each round was a third of it.
  Call("OpenSearchGrid", 0);
  for (auto _ : state) benchmark::DoNotOptimize(Call("LineTests", cells * 1000 + 100));
  state.SetItemsProcessed(state.iterations() * 100);
}

// The same samples as the grid's line test: steps of 0.18 cells from just after the start,
// each rounded to its cell and looked up in a walkability array.
void BM_LineCpp(benchmark::State& state) {
  const int cells = static_cast<int>(state.range(0)), side = 128;
  std::vector<uint8_t> walkable(static_cast<size_t>(side) * side, 1);
  const float step = 0.2f - 0.02f;
  const int n = static_cast<int>(cells / step);
  int64_t blocked = 0;
  for (auto _ : state)
    for (int line = 0; line < 100; ++line) {
      float x = 0.0f + step * 0.01f;
      for (int i = 0; i <= n; ++i, x += step) {
        const int cx = std::min(std::max(static_cast<int>(std::lround(x)), 0), side - 1);
        if (!walkable[cx]) {
          ++blocked;
          break;
        }
      }
      benchmark::DoNotOptimize(blocked);
    }
  state.SetItemsProcessed(state.iterations() * 100);
}

// --- Point graphs ---

void BM_PointScanOurs(benchmark::State& state) {
  Call("SetupPoints", static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Call("PointScan", 0));
}

void BM_PointScanCasts(benchmark::State& state) {
  Call("SetupPoints", static_cast<int>(state.range(0)));
  Call("PointScan", 0);
  for (auto _ : state) benchmark::DoNotOptimize(Call("PointCasts", 0));
}

// --- Graph updates ---

void BM_RegionUpdate(benchmark::State& state) {
  const int box = static_cast<int>(state.range(0));
  Call("SetupScene", 128 * 100 + 20);
  Call("Scan", 0);
  int64_t cells = 0;
  for (auto _ : state) cells += Call("RegionUpdate", box);
  // The time column is the time of one update; the counter is per cell of the box.
  state.counters["ms_per_1000_cells"] =
      benchmark::Counter(static_cast<double>(cells) / 1000.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

constexpr int kUpdateSide = 1024;

void BM_UpdateRunOurs(benchmark::State& state) {
  Call("SetupSearchGrid", kUpdateSide * 100 + 20);
  int call = 0;
  for (auto _ : state) benchmark::DoNotOptimize(Call("UpdateRun", call++));
  state.SetItemsProcessed(state.iterations() * kUpdateSide * kUpdateSide);
}

// Area numbers over the same grid's link bits: every walkable node in array order opens a new
// area unless an earlier flood reached it; the flood keeps an explicit stack.
void BM_UpdateRunCpp(benchmark::State& state) {
  const Grid& grid = KeptGrid(kUpdateSide, 20);
  const int side = grid.side, n = side * side;
  const std::vector<uint8_t>& walkable = grid.walkable;
  std::vector<uint8_t> area(n);
  std::vector<int> stack;
  stack.reserve(n);
  for (auto _ : state) {
    std::fill(area.begin(), area.end(), 0);
    int next = 0;
    for (int seed = 0; seed < n; ++seed) {
      if (!walkable[seed] || area[seed] != 0) continue;
      next = next % 253 + 1;
      area[seed] = static_cast<uint8_t>(next);
      stack.push_back(seed);
      while (!stack.empty()) {
        const int v = stack.back();
        stack.pop_back();
        const uint8_t bits = grid.links[v];
        for (int d = 0; d < 8; ++d) {
          if (!(bits >> d & 1)) continue;
          const int m = v + kStepX[d] + kStepZ[d] * side;
          if (walkable[m] && area[m] != next) {
            area[m] = static_cast<uint8_t>(next);
            stack.push_back(m);
          }
        }
      }
    }
    benchmark::DoNotOptimize(area.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// A managed load timed round after round, as bytes of its block per second, with what the
// runtime allocated and the collections it made per round. Every variant starts on a heap
// collected of the set-up's and the benchmark before it's garbage: otherwise whichever variant
// runs first after a large set-up pays the collection that garbage is owed, and the ratio says
// which ran first. What a variant allocates in its own rounds, and collects for it, stays in
// its time.
void RunManagedLoad(benchmark::State& state, const char* name, int64_t bytes) {
  Call("CollectAll", 0);
  const int64_t gen0 = Call("Collections", 0), gen1 = Call("Collections", 1);
  const int64_t allocatedBefore = Call("AllocatedBytes", 0);
  for (auto _ : state) benchmark::DoNotOptimize(Call(name, 0));
  const double rounds = static_cast<double>(state.iterations());
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["managed_MiB"] =
      static_cast<double>(Call("AllocatedBytes", 0) - allocatedBefore) / rounds / (1024.0 * 1024.0);
  state.counters["minor_gcs"] = static_cast<double>(Call("Collections", 0) - gen0) / rounds;
  state.counters["major_gcs"] = static_cast<double>(Call("Collections", 1) - gen1) / rounds;
}

// A managed loop over the grid's start-up cache.
void RunGridCacheLoop(benchmark::State& state, const char* name) {
  RunManagedLoad(state, name, Call("SetupGridCache", kUpdateSide));
}

void BM_GridCacheLoadOurs(benchmark::State& state) { RunGridCacheLoop(state, "LoadGridCache"); }
void BM_GridCacheLoadRaw(benchmark::State& state) { RunGridCacheLoop(state, "RawReadGridCache"); }
// The plainest C# of the same load on the same runtime (GridCacheFloor.cs says what it does),
// checked node by node against the graph's own load before it is timed.
void BM_GridCacheLoadFloor(benchmark::State& state) {
  Call("SetupGridCache", kUpdateSide);
  if (const int64_t differs = Call("CheckGridCacheFloor", 0); differs != 0) {
    state.SkipWithError(
        ("the plain C# load differs from the graph's at node " + std::to_string(differs - 1))
            .c_str());
    return;
  }
  RunGridCacheLoop(state, "FloorLoadGridCache");
}

// The same load in C++: the anchor table read into a map of names, the graph's node section
// found by its anchors, the nodes made (one array for all, the fields a grid node has) and filled
// as the grid fills them: each cell's index and the grid's registry position, the height read and
// the horizontal position placed by the placement matrix in the same float steps, the runs of
// penalties (kept at least 0) and flags, and each node's link count with its link records. The
// settings the position needs (the matrix and the cell counts) are taken from the loaded grid
// once: they are the same for every load. The set-up checks every node against the graph's own
// load, field by field.
struct CacheNode {
  void* parent;
  int32_t* links;  // the link records go to the load's link store: these stay null
  int32_t* linkCosts;
  int32_t x, y, z;
  uint32_t searchWord;
  int32_t g, h, entryCost, penalty;
  uint32_t flags;
  int32_t walkStamp, indexAndGraph, linkCount;
};

struct CacheShape {
  float m[16];  // row by row
  int cellsX, cellsZ, registry;
};

struct CacheReader {
  const std::vector<uint8_t>& bytes;
  size_t at;
  bool failed = false;
  bool Has(size_t n) {
    if (at + n > bytes.size()) failed = true;
    return !failed;
  }
  uint8_t U8() { return Has(1) ? bytes[at++] : 0; }
  int32_t I32() {
    int32_t v = 0;
    if (Has(4)) std::memcpy(&v, bytes.data() + at, 4), at += 4;
    return v;
  }
  int16_t I16() {
    int16_t v = 0;
    if (Has(2)) std::memcpy(&v, bytes.data() + at, 2), at += 2;
    return v;
  }
  std::string String() {
    int length = 0;
    for (int shift = 0; shift <= 28; shift += 7) {
      const uint8_t b = U8();
      length |= (b & 0x7F) << shift;
      if (!(b & 0x80)) break;
    }
    if (!Has(static_cast<size_t>(length))) return {};
    std::string text(reinterpret_cast<const char*>(bytes.data() + at), length);
    at += length;
    return text;
  }
};

int RoundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

// Integer units to world units, as the scripts convert them.
float ToWorld(int c) {
  return static_cast<float>(static_cast<double>(static_cast<float>(c)) *
                            static_cast<double>(0.01f));
}

// False when the bytes are not a start-up cache of one grid of the shape's size.
bool LoadGridCacheCpp(const std::vector<uint8_t>& bytes, const CacheShape& shape,
                      std::vector<CacheNode>& nodes, std::vector<int32_t>& linkStore) {
  CacheReader r{bytes, 0};
  const int32_t table = r.I32();
  if (table < 4 || static_cast<size_t>(table) > bytes.size()) return false;
  r.at = static_cast<size_t>(table);
  const int32_t count = r.I32();
  std::unordered_map<std::string, int32_t> anchors;
  for (int i = 0; i < count && !r.failed; ++i) {
    std::string name = r.String();
    anchors[std::move(name)] = r.I32();
  }
  auto seek = [&](const char* name) {
    auto found = anchors.find(name);
    if (found == anchors.end()) return false;
    r.at = static_cast<size_t>(found->second);
    return true;
  };
  if (r.failed || !seek("nodes0")) return false;
  const int32_t carried = r.I32();
  const bool positions = carried & 8, packed = carried & 16, links = carried & 2,
             costs = carried & 4;
  const int32_t c = r.I32();
  if (!(carried & 1) || c != shape.cellsX * shape.cellsZ) return false;
  nodes.assign(static_cast<size_t>(c), CacheNode{});
  linkStore.clear();
  // The graph index (0) in each node's flags, as the load sets it before reading them.
  for (CacheNode& n : nodes) n.flags &= ~(0x1Fu << 18);
  if (!seek("0_nodes:node_data")) return false;
  const bool wide = r.U8() != 0;
  const float* m = shape.m;
  // The placement matrix times the up axis (0, 1, 0), as the grid finds the axis.
  const float upX = m[0] * 0.0f + m[1] * 1.0f + m[2] * 0.0f;
  const float upY = m[4] * 0.0f + m[5] * 1.0f + m[6] * 0.0f;
  const float upZ = m[8] * 0.0f + m[9] * 1.0f + m[10] * 0.0f;
  const bool upright = std::fabs(upY) > 1e-3f;
  for (int z = 0; z < shape.cellsZ; ++z)
    for (int x = 0; x < shape.cellsX; ++x) {
      const int i = z * shape.cellsX + x;
      CacheNode& n = nodes[i];
      n.indexAndGraph = (i & 0xFFFFFF) | (shape.registry << 24);
      const int h = wide ? r.I32() : r.I16();
      const float vx = x + 0.5f, vz = z + 0.5f;
      if (upright) {
        float px = m[0] * vx + m[1] * 0.0f + m[2] * vz + m[3];
        float py = m[4] * vx + m[5] * 0.0f + m[6] * vz + m[7];
        float pz = m[8] * vx + m[9] * 0.0f + m[10] * vz + m[11];
        const float along = (ToWorld(h) - py) / upY;
        px = px + upX * along;
        pz = pz + upZ * along;
        n.x = RoundHalfEven(static_cast<double>(px) * 100.0);
        n.y = h;
        n.z = RoundHalfEven(static_cast<double>(pz) * 100.0);
      } else {
        const float vy = ToWorld(h);
        n.x = RoundHalfEven(static_cast<double>(m[0] * vx + m[1] * vy + m[2] * vz + m[3]) * 100.0);
        n.y = RoundHalfEven(static_cast<double>(m[4] * vx + m[5] * vy + m[6] * vz + m[7]) * 100.0);
        n.z =
            RoundHalfEven(static_cast<double>(m[8] * vx + m[9] * vy + m[10] * vz + m[11]) * 100.0);
      }
    }
  if (!seek("0_nodes:node_data_end")) return false;
  if (packed) {
    for (int i = 0; i < c;) {
      const int end = std::min(i + r.U8(), c);
      const int32_t value = r.I32();
      for (int k = i; k < end; ++k) nodes[k].penalty = value < 0 ? 0 : value;
      i = end;
      if (r.failed) return false;
    }
    for (int i = 0; i < c;) {
      const int end = std::min(i + r.U8(), c);
      const uint32_t value = static_cast<uint32_t>(r.I32());
      for (int k = i; k < end; ++k) nodes[k].flags = value;
      i = end;
      if (r.failed) return false;
    }
  }
  for (int i = 0; i < c; ++i) {
    CacheNode& n = nodes[i];
    if (positions) {
      n.x = r.I32();
      n.y = r.I32();
      n.z = r.I32();
    }
    if (!packed) {
      const int32_t penalty = r.I32();
      n.penalty = penalty < 0 ? 0 : penalty;
      n.flags = static_cast<uint32_t>(r.I32());
    }
    if (!links) continue;
    const int linkCount = r.U8();
    for (int l = 0; l < linkCount; ++l) {
      const int32_t reference = r.I32();
      const int32_t cost = costs ? r.I32() : 0;
      // One graph: every link stays in it, so no back-link flag follows.
      if ((reference >> 26 & 0x3F) != 0 || (reference & 0x03FFFFFF) >= c) return false;
      linkStore.push_back(reference & 0x03FFFFFF);
      linkStore.push_back(cost);
    }
    n.linkCount = linkCount;
  }
  return !r.failed;
}

void BM_GridCacheLoadCpp(benchmark::State& state) {
  const int64_t bytes = Call("SetupGridCache", kUpdateSide);
  std::vector<uint8_t> block(static_cast<size_t>(bytes));
  for (int64_t w = 0; w < (bytes + 3) / 4; ++w) {
    const int64_t word = Call("GridCacheWord", static_cast<int>(w));
    for (int k = 0; k < 4 && 4 * w + k < bytes; ++k)
      block[4 * w + k] = static_cast<uint8_t>(word >> (8 * k));
  }
  CacheShape shape;
  for (int k = 0; k < 16; ++k) {
    const int32_t bits = static_cast<int32_t>(Call("GridCacheShape", k));
    std::memcpy(&shape.m[k], &bits, 4);
  }
  shape.cellsX = static_cast<int>(Call("GridCacheShape", 16));
  shape.cellsZ = static_cast<int>(Call("GridCacheShape", 17));
  shape.registry = static_cast<int>(Call("GridCacheShape", 18));
  std::vector<CacheNode> nodes;
  std::vector<int32_t> linkStore;
  if (!LoadGridCacheCpp(block, shape, nodes, linkStore)) {
    state.SkipWithError("the reference could not read the start-up cache");
    return;
  }
  // The graph's own load of the same bytes, then every node against the reference's.
  Call("LoadGridCache", 0);
  for (size_t i = 0; i < nodes.size(); ++i) {
    const CacheNode& n = nodes[i];
    const int64_t want[8] = {n.x,
                             n.y,
                             n.z,
                             n.penalty,
                             static_cast<int64_t>(n.flags),
                             n.indexAndGraph,
                             n.linkCount,
                             static_cast<int64_t>(n.flags >> 18 & 0x1F)};
    for (int k = 0; k < 8; ++k) {
      int64_t got = Call("LoadedGridNodeValue", static_cast<int>(8 * i + k));
      if (k == 4) got &= 0xFFFFFFFF;
      if (got != want[k]) {
        state.SkipWithError(("the reference's node " + std::to_string(i) + " differs in field " +
                             std::to_string(k) + ": " + std::to_string(got) + " against " +
                             std::to_string(want[k]))
                                .c_str());
        return;
      }
    }
  }
  // Every load makes its nodes anew (zeroed, then filled) in storage kept from the last one, as
  // the runtime's heap keeps its memory: a fresh allocation would add the system's page faults.
  for (auto _ : state) {
    LoadGridCacheCpp(block, shape, nodes, linkStore);
    benchmark::DoNotOptimize(nodes.data());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}

// --- Mesh graphs ---

// The plainest C# of the same build on the same runtime (MeshBuildFloor.cs says what it does),
// checked against the graph's build first: triangles, vertices, nodes, links and the box tree.
void BM_MeshBuildFloor(benchmark::State& state) {
  const int64_t nodes = Call("SetupMeshFloor", static_cast<int>(state.range(0)));
  if (const int64_t differs = Call("CheckMeshBuildFloor", 0); differs != 0) {
    static const char* const kParts[] = {"",      "triangles",  "vertices",
                                         "nodes", "duplicates", "box tree"};
    state.SkipWithError(
        (std::string("the plain C# build differs from the graph's in its ") + kParts[differs])
            .c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(Call("FloorMeshBuild", 0));
  state.SetItemsProcessed(state.iterations() * nodes);
}

void BM_MeshBuildOurs(benchmark::State& state) {
  const int64_t nodes = Call("SetupMeshFloor", static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Call("MeshGraphMeshBuild", 0));
  state.SetItemsProcessed(state.iterations() * nodes);
}

void BM_MeshBoxTreeOurs(benchmark::State& state) {
  const int64_t nodes = Call("SetupMeshFloor", static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Call("MeshBoxTree", 0));
  state.SetItemsProcessed(state.iterations() * nodes);
}

// Triangles that share an edge, through a hash of the edges' sorted vertex pairs, over the
// build's merged index array; each triangle's neighbours sorted as the graph keeps them.
void BM_MeshLinksEdgeHash(benchmark::State& state) {
  Call("SetupMeshFloor", static_cast<int>(state.range(0)));
  const int t = static_cast<int>(Call("MeshTriangleCount", 0));
  std::vector<int> tris(3 * t);
  for (int i = 0; i < 3 * t; ++i) tris[i] = static_cast<int>(Call("MeshTriangleIndex", i));
  std::vector<std::vector<int>> links(t);
  for (auto _ : state) {
    std::unordered_map<uint64_t, std::pair<int, int>> edges;
    edges.reserve(3 * t);
    for (auto& l : links) l.clear();
    for (int i = 0; i < t; ++i)
      for (int a = 0; a < 3; ++a) {
        const uint32_t u = tris[3 * i + a], v = tris[3 * i + (a + 1) % 3];
        const uint64_t key = u < v ? (uint64_t(u) << 32 | v) : (uint64_t(v) << 32 | u);
        auto found = edges.emplace(key, std::make_pair(i, -1));
        if (!found.second) found.first->second.second = i;
      }
    for (const auto& e : edges)
      if (e.second.second >= 0) {
        links[e.second.first].push_back(e.second.second);
        links[e.second.second].push_back(e.second.first);
      }
    for (auto& l : links) std::sort(l.begin(), l.end());
    benchmark::DoNotOptimize(links.data());
  }
  state.SetItemsProcessed(state.iterations() * t);
}

void RunMeshNearest(benchmark::State& state, bool shuffled) {
  Call("SetupMeshFloor", static_cast<int>(state.range(0)));
  Call("SetupMeshQueries", static_cast<int>(state.range(1)));
  state.counters["tree_depth"] =
      static_cast<double>(shuffled ? Call("MeshShuffledTree", 0) : Call("MeshTreeDepth", 0));
  int64_t found = 0;
  for (auto _ : state) found += Call("MeshNearest", 0);
  state.SetItemsProcessed(state.iterations() * 1000);
  state.counters["found_share"] =
      benchmark::Counter(static_cast<double>(found) / (1000.0 * state.iterations()));
}

void BM_MeshNearestOurs(benchmark::State& state) { RunMeshNearest(state, false); }

// The same queries on a tree whose nodes were inserted in a shuffled order.
void BM_MeshNearestShuffled(benchmark::State& state) { RunMeshNearest(state, true); }

// The mesh floor as one Detour tile whose triangles keep our corner order and, when linked,
// know their neighbours across shared edges; false when Detour refuses it.
bool BuildFloorNavMesh(DetourTriangleMesh& nav, bool linked) {
  const int nv = static_cast<int>(Call("MeshVertexCount", 0)),
            nt = static_cast<int>(Call("MeshTriangleCount", 0));
  std::vector<unsigned short> verts(3 * nv);
  float bmax[3] = {0, 0.01f, 0};
  for (int i = 0; i < 3 * nv; ++i) {
    const int64_t c = Call("MeshVertexCoord", i);
    verts[i] = static_cast<unsigned short>(c);
    if (i % 3 != 1) bmax[i % 3] = std::max(bmax[i % 3], c * 0.01f);
  }
  std::vector<unsigned short> polys(6 * nt, 0xffff);
  for (int i = 0; i < nt; ++i)
    for (int a = 0; a < 3; ++a) {
      if (!linked) {
        polys[6 * i + a] = static_cast<unsigned short>(Call("MeshTriangleIndex", 3 * i + a));
        continue;
      }
      polys[6 * i + a] = static_cast<unsigned short>(Call("MeshNodeCorner", 3 * i + a));
      const int64_t n = Call("MeshNodeNeighbour", 3 * i + a);
      polys[6 * i + 3 + a] = n < 0 ? 0xffff : static_cast<unsigned short>(n);
    }
  return nav.Build(verts, polys, bmax, 2048);
}

// The same triangles as one Detour tile (three vertices per polygon, no neighbour links, a
// centimetre grid), queried with a box as wide as the radius our search ends with.
void BM_MeshNearestDetour(benchmark::State& state) {
  Call("SetupMeshFloor", static_cast<int>(state.range(0)));
  const int mode = static_cast<int>(state.range(1));
  Call("SetupMeshQueries", mode);
  DetourTriangleMesh nav;
  if (!BuildFloorNavMesh(nav, false)) {
    state.SkipWithError("Detour did not take the nav mesh");
    return;
  }
  std::vector<float> points(3000);
  for (int i = 0; i < 3000; ++i) points[i] = Call("MeshQueryCoord", i) * 0.01f;
  const float r0 = Call("MeshBaseRadius", 0) * 0.01f;
  const float reach = mode == 0 ? r0 : mode == 1 ? 3.0f * r0 : 11.0f * r0;
  const float extents[3] = {reach, 2.0f, reach};
  dtQueryFilter filter;
  int64_t found = 0;
  for (auto _ : state)
    for (int i = 0; i < 1000; ++i) {
      dtPolyRef ref = 0;
      float nearest[3];
      nav.query->findNearestPoly(&points[3 * i], extents, &filter, &ref, nearest);
      found += ref != 0 ? 1 : 0;
    }
  state.SetItemsProcessed(state.iterations() * 1000);
  state.counters["found_share"] =
      benchmark::Counter(static_cast<double>(found) / (1000.0 * state.iterations()));
}

// --- Mesh line tests and saved nodes ---

void BM_MeshLinecastOurs(benchmark::State& state) {
  Call("SetupMeshFloor", 10000);
  Call("SetupMeshLines", static_cast<int>(state.range(0)));
  int64_t blocked = 0;
  for (auto _ : state) blocked += Call("MeshLinecasts", 0);
  state.SetItemsProcessed(state.iterations() * 1000);
  state.counters["blocked_share"] =
      benchmark::Counter(static_cast<double>(blocked) / (1000.0 * state.iterations()));
}

// The plainest C# of the same line tests on the same runtime (MeshLinecastFloor.cs says what it
// does), each line's answer, hit point and hit triangle checked against the graph's first.
void BM_MeshLinecastFloor(benchmark::State& state) {
  Call("SetupMeshFloor", 10000);
  Call("SetupMeshLines", static_cast<int>(state.range(0)));
  if (const int64_t differs = Call("CheckMeshLinecastFloor", 0); differs != 0) {
    state.SkipWithError(
        ("the plain C# line test differs from the graph's at line " + std::to_string(differs - 1))
            .c_str());
    return;
  }
  int64_t blocked = 0;
  for (auto _ : state) blocked += Call("FloorMeshLinecasts", 0);
  state.SetItemsProcessed(state.iterations() * 1000);
  state.counters["blocked_share"] =
      benchmark::Counter(static_cast<double>(blocked) / (1000.0 * state.iterations()));
}

// The same lines from the same start triangles through dtNavMeshQuery::raycast.
void BM_MeshLinecastDetour(benchmark::State& state) {
  Call("SetupMeshFloor", 10000);
  Call("SetupMeshLines", static_cast<int>(state.range(0)));
  DetourTriangleMesh nav;
  if (!BuildFloorNavMesh(nav, true)) {
    state.SkipWithError("Detour did not take the nav mesh");
    return;
  }
  std::vector<float> lines(6000);
  std::vector<dtPolyRef> starts(1000);
  for (int i = 0; i < 1000; ++i) {
    lines[6 * i + 0] = Call("MeshLineValue", 5 * i + 0) * 0.01f;
    lines[6 * i + 1] = 0.0f;
    lines[6 * i + 2] = Call("MeshLineValue", 5 * i + 1) * 0.01f;
    lines[6 * i + 3] = Call("MeshLineValue", 5 * i + 2) * 0.01f;
    lines[6 * i + 4] = 0.0f;
    lines[6 * i + 5] = Call("MeshLineValue", 5 * i + 3) * 0.01f;
    starts[i] = nav.base | static_cast<dtPolyRef>(Call("MeshLineValue", 5 * i + 4));
  }
  dtQueryFilter filter;
  dtPolyRef visited[256];
  int64_t blocked = 0;
  for (auto _ : state)
    for (int i = 0; i < 1000; ++i) {
      float t = 0.0f, normal[3];
      int count = 0;
      nav.query->raycast(starts[i], &lines[6 * i], &lines[6 * i + 3], &filter, &t, normal, visited,
                         &count, 256);
      blocked += t <= 1.0f ? 1 : 0;
    }
  state.SetItemsProcessed(state.iterations() * 1000);
  state.counters["blocked_share"] =
      benchmark::Counter(static_cast<double>(blocked) / (1000.0 * state.iterations()));
}

// --- Path modifiers over the mesh floor ---

void BM_MeshFunnelOurs(benchmark::State& state) {
  Call("SetupMeshFloor", 10000);
  Call("SetupMeshCorridors", 0);
  int64_t points = 0;
  for (auto _ : state) points += Call("MeshFunnels", 0);
  state.SetItemsProcessed(state.iterations() * 1000);
  state.counters["points_per_path"] =
      benchmark::Counter(static_cast<double>(points) / (1000.0 * state.iterations()));
  state.counters["gc0_total"] = static_cast<double>(Call("Collections", 0));
}

// The same corridors, start and end points through dtNavMeshQuery::findStraightPath.
void BM_MeshFunnelDetour(benchmark::State& state) {
  Call("SetupMeshFloor", 10000);
  const int flatCount = static_cast<int>(Call("SetupMeshCorridors", 0));
  DetourTriangleMesh nav;
  if (!BuildFloorNavMesh(nav, true)) {
    state.SkipWithError("Detour did not take the nav mesh");
    return;
  }
  std::vector<dtPolyRef> refs;
  std::vector<int> offsets, counts;
  std::vector<float> ends;
  for (int i = 0; i < flatCount;) {
    const int n = static_cast<int>(Call("MeshCorridorFlat", i++));
    offsets.push_back(static_cast<int>(refs.size()));
    counts.push_back(n);
    int first = -1, last = -1;
    for (int k = 0; k < n; ++k) {
      last = static_cast<int>(Call("MeshCorridorFlat", i++));
      if (k == 0) first = last;
      refs.push_back(nav.base | static_cast<dtPolyRef>(last));
    }
    for (int node : {first, last})
      for (int a = 0; a < 3; ++a) ends.push_back(Call("MeshNodePosition", 3 * node + a) * 0.01f);
  }
  std::vector<float> straight(3 * 256);
  std::vector<unsigned char> flags(256);
  std::vector<dtPolyRef> straightRefs(256);
  int64_t points = 0;
  for (auto _ : state)
    for (size_t c = 0; c < counts.size(); ++c) {
      int count = 0;
      nav.query->findStraightPath(&ends[6 * c], &ends[6 * c + 3], &refs[offsets[c]], counts[c],
                                  straight.data(), flags.data(), straightRefs.data(), &count, 256);
      points += count;
    }
  state.SetItemsProcessed(state.iterations() * 1000);
  state.counters["points_per_path"] =
      benchmark::Counter(static_cast<double>(points) / (1000.0 * state.iterations()));
}

void BM_MeshTurnSmoothing(benchmark::State& state) {
  Call("SetupMeshFloor", 10000);
  Call("SetupMeshCorridors", 0);
  Call("MeshFunnels", 0);
  int64_t points = 0;
  for (auto _ : state) points += Call("MeshTurnSmoothing", 0);
  state.SetItemsProcessed(state.iterations() * 1000);
  state.counters["points_per_path"] =
      benchmark::Counter(static_cast<double>(points) / (1000.0 * state.iterations()));
}

void BM_MeshCurveSmoothing(benchmark::State& state) {
  Call("SetupMeshFloor", 10000);
  Call("SetupMeshCorridors", 0);
  int64_t points = 0;
  for (auto _ : state) points += Call("MeshCurveSmoothing", static_cast<int>(state.range(0)));
  state.SetItemsProcessed(state.iterations() * 1000);
  state.counters["points_per_path"] =
      benchmark::Counter(static_cast<double>(points) / (1000.0 * state.iterations()));
}

void BM_MeshRouteVariation(benchmark::State& state) {
  Call("SetupMeshFloor", 10000);
  Call("SetupMeshCorridors", 0);
  for (auto _ : state) benchmark::DoNotOptimize(Call("MeshRouteVariation", 0));
  state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_MeshNodeBlockLoadOurs(benchmark::State& state) {
  Call("SetupMeshFloor", static_cast<int>(state.range(0)));
  RunManagedLoad(state, "MeshNodeBlockLoad", Call("SetupMeshNodeBlock", 0));
}

void BM_MeshNodeBlockPlainRead(benchmark::State& state) {
  Call("SetupMeshFloor", static_cast<int>(state.range(0)));
  RunManagedLoad(state, "MeshNodeBlockPlainRead", Call("SetupMeshNodeBlock", 0));
}

// The plainest C# of the same load on the same runtime (MeshNodeBlockFloor.cs says what it does),
// its box tree checked against the graph's before it is timed.
void BM_MeshNodeBlockFloor(benchmark::State& state) {
  Call("SetupMeshFloor", static_cast<int>(state.range(0)));
  const int64_t bytes = Call("SetupMeshNodeBlock", 0);
  if (Call("CheckMeshNodeBlockFloor", 0) != 0) {
    state.SkipWithError("the plain C# load's box tree differs from the graph's");
    return;
  }
  RunManagedLoad(state, "MeshNodeBlockFloorLoad", bytes);
}

// The same block read and the same box tree built in C++: the corner indices and the integer
// vertices parsed and checked as the graph checks them, each triangle's ground rectangle in
// world units, the root's rectangle merged in node order, and the median splits along the
// longer side of the centres' extent with ties by node index (std::nth_element), the entries
// in one array. The set-up checks that the tree is the graph's, entry by entry in preorder.
struct TreeEntry {
  int node;  // -1 for an inner entry
  int child1, child2;
  float x, y, width, height;
};

struct BlockTree {
  std::vector<int> corners;
  std::vector<int> vertices;  // x, y, z per vertex
  std::vector<TreeEntry> entries;
  std::vector<float> centreX, centreZ;
  std::vector<int> ids;
  int root = -1;
};

void Merge(const TreeEntry& r, const TreeEntry& s, TreeEntry& into) {
  const float left = r.x < s.x ? r.x : s.x, top = r.y < s.y ? r.y : s.y;
  const float rr = r.x + r.width, sr = s.x + s.width, rb = r.y + r.height, sb = s.y + s.height;
  const float right = rr > sr ? rr : sr, bottom = rb > sb ? rb : sb;
  into.x = left;
  into.y = top;
  into.width = right - left;
  into.height = bottom - top;
}

int SplitTree(BlockTree& t, int from, int to) {
  if (to - from == 1) return t.ids[from];
  float minX = INFINITY, maxX = -INFINITY, minZ = INFINITY, maxZ = -INFINITY;
  for (int i = from; i < to; ++i) {
    const float x = t.centreX[t.ids[i]], z = t.centreZ[t.ids[i]];
    if (x < minX) minX = x;
    if (x > maxX) maxX = x;
    if (z < minZ) minZ = z;
    if (z > maxZ) maxZ = z;
  }
  const std::vector<float>& keys = maxX - minX >= maxZ - minZ ? t.centreX : t.centreZ;
  const int middle = from + (to - from) / 2;
  std::nth_element(
      t.ids.begin() + from, t.ids.begin() + middle, t.ids.begin() + to,
      [&keys](int a, int b) { return keys[a] < keys[b] || (keys[a] == keys[b] && a < b); });
  const int inner = static_cast<int>(t.entries.size());
  t.entries.push_back(TreeEntry{-1, -1, -1, 0, 0, 0, 0});
  const int first = SplitTree(t, from, middle), second = SplitTree(t, middle, to);
  TreeEntry& e = t.entries[inner];
  e.child1 = first;
  e.child2 = second;
  Merge(t.entries[first], t.entries[second], e);
  return inner;
}

void BuildBoxTree(BlockTree& t, int nodes);

// False when the block is damaged (counts beyond its bytes, corners outside the vertices).
bool ReadBlockTree(const std::vector<uint8_t>& block, int nodes, BlockTree& t) {
  size_t at = 0;
  auto readInt = [&block, &at]() {
    int32_t v;
    std::memcpy(&v, block.data() + at, 4);
    at += 4;
    return v;
  };
  if (static_cast<int64_t>(nodes) * 12 + 4 > static_cast<int64_t>(block.size())) return false;
  t.corners.resize(static_cast<size_t>(nodes) * 3);
  for (int& c : t.corners) c = readInt();
  const int n = readInt();
  if (n < 0 || static_cast<int64_t>(n) * 12 > static_cast<int64_t>(block.size() - at)) return false;
  for (int c : t.corners)
    if (c < 0 || c >= n) return false;
  t.vertices.resize(static_cast<size_t>(n) * 3);
  for (int& v : t.vertices) v = readInt();
  BuildBoxTree(t, nodes);
  return true;
}

// The box tree over t's corners and vertices, nodes triangles.
void BuildBoxTree(BlockTree& t, int nodes) {
  t.entries.clear();
  t.entries.reserve(2 * static_cast<size_t>(nodes));
  t.centreX.resize(nodes);
  t.centreZ.resize(nodes);
  t.ids.resize(nodes);
  for (int i = 0; i < nodes; ++i) {
    float x[3], z[3];
    for (int k = 0; k < 3; ++k) {
      const int v = t.corners[3 * i + k];
      x[k] = ToWorld(t.vertices[3 * v]);
      z[k] = ToWorld(t.vertices[3 * v + 2]);
    }
    const float lowX = x[1] < x[2] ? x[1] : x[2], highX = x[1] > x[2] ? x[1] : x[2];
    const float lowZ = z[1] < z[2] ? z[1] : z[2], highZ = z[1] > z[2] ? z[1] : z[2];
    const float minX = x[0] < lowX ? x[0] : lowX, maxX = x[0] > highX ? x[0] : highX;
    const float minZ = z[0] < lowZ ? z[0] : lowZ, maxZ = z[0] > highZ ? z[0] : highZ;
    t.entries.push_back(TreeEntry{i, -1, -1, minX, minZ, maxX - minX, maxZ - minZ});
    t.centreX[i] = minX + (maxX - minX) * 0.5f;
    t.centreZ[i] = minZ + (maxZ - minZ) * 0.5f;
    t.ids[i] = i;
  }
  if (nodes == 0) {
    t.root = -1;
    return;
  }
  TreeEntry whole = t.entries[0];
  for (int i = 1; i < nodes; ++i) Merge(whole, t.entries[i], whole);
  t.root = SplitTree(t, 0, nodes);
  TreeEntry& root = t.entries[t.root];
  root.x = whole.x;
  root.y = whole.y;
  root.width = whole.width;
  root.height = whole.height;
}

int32_t Bits(float f) {
  int32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

// Whether t is the graph's current box tree, entry by entry in preorder.
bool SameTreeAsGraphs(const BlockTree& t) {
  const int values = static_cast<int>(Call("SetupMeshTreeDump", 0));
  std::vector<int> open;
  if (t.root >= 0) open.push_back(t.root);
  int at = 0;
  while (!open.empty()) {
    const TreeEntry& e = t.entries[open.back()];
    open.pop_back();
    const int32_t want[5] = {e.node, Bits(e.x), Bits(e.y), Bits(e.width), Bits(e.height)};
    for (int k = 0; k < 5; ++k, ++at)
      if (at >= values || Call("MeshTreeDumpValue", at) != want[k]) return false;
    if (e.node < 0) {
      open.push_back(e.child2);
      open.push_back(e.child1);
    }
  }
  return at == values;
}

void BM_MeshNodeBlockCpp(benchmark::State& state) {
  const int nodes = static_cast<int>(Call("SetupMeshFloor", static_cast<int>(state.range(0))));
  const int64_t bytes = Call("SetupMeshNodeBlock", 0);
  std::vector<uint8_t> block(bytes);
  for (int64_t i = 0; i < bytes; ++i)
    block[i] = static_cast<uint8_t>(Call("MeshNodeBlockByte", static_cast<int>(i)));
  BlockTree tree;
  if (!ReadBlockTree(block, nodes, tree)) {
    state.SkipWithError("the reference could not read the block");
    return;
  }
  // The graph's own load of the block, then its tree against the reference's.
  Call("MeshNodeBlockLoad", 0);
  if (!SameTreeAsGraphs(tree)) {
    state.SkipWithError("the reference's box tree differs from the graph's");
    return;
  }
  for (auto _ : state) {
    ReadBlockTree(block, nodes, tree);
    benchmark::DoNotOptimize(tree.entries.data());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}

// The whole mesh graph build in C++, the same work as the graph's on the same input: every mesh
// vertex placed by the matrix and rounded to integer units, vertices on one integer position
// merged (a chained hash, the first vertex of a position giving the merged index) and the
// triangles renumbered, the merged vertices' world positions, one walkable node per triangle
// (its centre, its corners clockwise), the links across shared edges with their rounded centre
// distances in triangle order (the triangles at each vertex, merged for each triangle's three
// corners; a triangle that names a corner twice compares its nine index pairs), duplicates
// counted, and the box tree. The nodes and links live in arrays kept from the last build, as
// the runtime's heap keeps its memory; each build zeroes and fills them anew.
struct MeshBuild {
  std::vector<float> meshVertices;  // x, y, z per mesh vertex
  std::vector<int> meshTriangles;
  float m[16];
  std::vector<int> tris;
  std::vector<int> placed, head, chain, kept, mergedIndex;
  std::vector<float> positions;  // x, y, z per merged vertex
  std::vector<int> firstAt, fill, touching;
  std::vector<uint8_t> plain;
  std::vector<int> others, runs;
  struct Node {
    uint32_t flags;
    int x, y, z;
    int firstLink, linkCount;
  };
  std::vector<Node> nodes;
  std::vector<int> links, costs;
  BlockTree tree;  // its corners are the nodes' corners, its vertices the merged vertices
  int duplicates = 0;
};

constexpr uint32_t kWalkableFlag = 1u << 23;  // the node flag word's walkable bit

void BuildMeshGraph(MeshBuild& b) {
  const int vertexCount = static_cast<int>(b.meshVertices.size() / 3);
  b.tris = b.meshTriangles;
  const float* m = b.m;
  b.placed.resize(3 * static_cast<size_t>(vertexCount));
  for (int i = 0; i < vertexCount; ++i) {
    const float vx = b.meshVertices[3 * i], vy = b.meshVertices[3 * i + 1],
                vz = b.meshVertices[3 * i + 2];
    float rx = m[0] * vx + m[1] * vy + m[2] * vz + m[3];
    float ry = m[4] * vx + m[5] * vy + m[6] * vz + m[7];
    float rz = m[8] * vx + m[9] * vy + m[10] * vz + m[11];
    float w = m[12] * vx + m[13] * vy + m[14] * vz + m[15];
    w = 1.0f / w;
    rx *= w;
    ry *= w;
    rz *= w;
    b.placed[3 * i] = RoundHalfEven(static_cast<double>(rx) * 100.0);
    b.placed[3 * i + 1] = RoundHalfEven(static_cast<double>(ry) * 100.0);
    b.placed[3 * i + 2] = RoundHalfEven(static_cast<double>(rz) * 100.0);
  }
  int buckets = 1;
  while (buckets < vertexCount * 2) buckets <<= 1;
  const uint32_t mask = static_cast<uint32_t>(buckets - 1);
  b.head.assign(buckets, -1);
  b.chain.resize(vertexCount);
  b.kept.resize(vertexCount);
  b.mergedIndex.resize(vertexCount);
  int count = 0;
  for (int k = 0; k < vertexCount; ++k) {
    const int* p = &b.placed[3 * k];
    const uint32_t bucket =
        (static_cast<uint32_t>(p[0]) * 73856093u ^ static_cast<uint32_t>(p[1]) * 19349663u ^
         static_cast<uint32_t>(p[2]) * 83492791u) &
        mask;
    int index = b.head[bucket];
    while (index >= 0) {
      const int* q = &b.placed[3 * b.kept[index]];
      if (q[0] == p[0] && q[1] == p[1] && q[2] == p[2]) break;
      index = b.chain[index];
    }
    if (index >= 0) {
      b.mergedIndex[k] = index;
      continue;
    }
    b.kept[count] = k;
    b.chain[count] = b.head[bucket];
    b.head[bucket] = count;
    b.mergedIndex[k] = count++;
  }
  for (int& t : b.tris) t = b.mergedIndex[t];
  std::vector<int>& verts = b.tree.vertices;
  verts.resize(3 * static_cast<size_t>(count));
  b.positions.resize(3 * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    for (int c = 0; c < 3; ++c) {
      verts[3 * i + c] = b.placed[3 * b.kept[i] + c];
      b.positions[3 * i + c] = ToWorld(verts[3 * i + c]);
    }

  const int nodeCount = static_cast<int>(b.tris.size() / 3);
  const int* tris = b.tris.data();
  b.nodes.assign(nodeCount, MeshBuild::Node{0, 0, 0, 0, 0, 0});
  std::vector<int>& corners = b.tree.corners;
  corners.resize(3 * static_cast<size_t>(nodeCount));
  for (int n = 0; n < nodeCount; ++n) {
    MeshBuild::Node& node = b.nodes[n];
    node.flags |= kWalkableFlag;
    const int t0 = tris[3 * n], t1 = tris[3 * n + 1], t2 = tris[3 * n + 2];
    const int *a = &verts[3 * t0], *bb = &verts[3 * t1], *c = &verts[3 * t2];
    node.x = RoundHalfEven(static_cast<float>((int64_t(a[0]) + bb[0] + c[0]) / 3.0));
    node.y = RoundHalfEven(static_cast<float>((int64_t(a[1]) + bb[1] + c[1]) / 3.0));
    node.z = RoundHalfEven(static_cast<float>((int64_t(a[2]) + bb[2] + c[2]) / 3.0));
    const int64_t cross = (int64_t(bb[0]) - a[0]) * (int64_t(c[2]) - a[2]) -
                          (int64_t(c[0]) - a[0]) * (int64_t(bb[2]) - a[2]);
    corners[3 * n] = cross < 0 ? t0 : t2;
    corners[3 * n + 1] = t1;
    corners[3 * n + 2] = cross < 0 ? t2 : t0;
  }

  b.firstAt.assign(count + 1, 0);
  for (int n = 0; n < nodeCount; ++n) {
    const int t0 = tris[3 * n], t1 = tris[3 * n + 1], t2 = tris[3 * n + 2];
    b.firstAt[t0 + 1]++;
    if (t1 != t0) b.firstAt[t1 + 1]++;
    if (t2 != t0 && t2 != t1) b.firstAt[t2 + 1]++;
  }
  for (int v = 0; v < count; ++v) b.firstAt[v + 1] += b.firstAt[v];
  const int* firstAt = b.firstAt.data();
  b.touching.resize(firstAt[count]);
  b.fill.assign(b.firstAt.begin(), b.firstAt.end() - 1);
  b.plain.resize(nodeCount);
  for (int n = 0; n < nodeCount; ++n) {
    const int t0 = tris[3 * n], t1 = tris[3 * n + 1], t2 = tris[3 * n + 2];
    b.touching[b.fill[t0]++] = n;
    if (t1 != t0) b.touching[b.fill[t1]++] = n;
    if (t2 != t0 && t2 != t1) b.touching[b.fill[t2]++] = n;
    b.plain[n] = t0 != t1 && t0 != t2 && t1 != t2;
  }
  const int* touching = b.touching.data();
  b.links.clear();
  b.costs.clear();
  b.duplicates = 0;
  for (int n = 0; n < nodeCount; ++n) {
    const int* own = tris + 3 * n;
    b.others.clear();
    b.runs.clear();
    if (b.plain[n]) {
      int k0 = firstAt[own[0]], e0 = firstAt[own[0] + 1], k1 = firstAt[own[1]],
          e1 = firstAt[own[1] + 1], k2 = firstAt[own[2]], e2 = firstAt[own[2] + 1];
      while (true) {
        const int h0 = k0 < e0 ? touching[k0] : INT_MAX, h1 = k1 < e1 ? touching[k1] : INT_MAX,
                  h2 = k2 < e2 ? touching[k2] : INT_MAX;
        const int low = std::min(h0, std::min(h1, h2));
        if (low == INT_MAX) break;
        const int run = (h0 == low) + (h1 == low) + (h2 == low);
        k0 += h0 == low;
        k1 += h1 == low;
        k2 += h2 == low;
        if (low == n) continue;
        b.others.push_back(low);
        b.runs.push_back(run);
      }
    } else {
      for (int c = 0; c < 3; ++c)
        for (int k = firstAt[own[c]]; k < firstAt[own[c] + 1]; ++k)
          if (touching[k] != n) b.others.push_back(touching[k]);
      std::sort(b.others.begin(), b.others.end());
      b.others.erase(std::unique(b.others.begin(), b.others.end()), b.others.end());
      b.runs.assign(b.others.size(), 0);
    }
    MeshBuild::Node& node = b.nodes[n];
    node.firstLink = static_cast<int>(b.links.size());
    for (size_t o = 0; o < b.others.size(); ++o) {
      const int other = b.others[o];
      int shared = 0;
      if (b.plain[n] && b.plain[other]) {
        shared = b.runs[o];
      } else {
        for (int a = 0; a < 3; ++a)
          for (int c = 0; c < 3; ++c) shared += tris[3 * other + a] == own[c];
      }
      if (shared > 2) {
        b.duplicates++;
      } else if (shared == 2) {
        const MeshBuild::Node& p = b.nodes[other];
        const int dx = static_cast<int>(static_cast<uint32_t>(node.x) - static_cast<uint32_t>(p.x));
        const int dy = static_cast<int>(static_cast<uint32_t>(node.y) - static_cast<uint32_t>(p.y));
        const int dz = static_cast<int>(static_cast<uint32_t>(node.z) - static_cast<uint32_t>(p.z));
        b.links.push_back(other);
        b.costs.push_back(RoundHalfEven(
            static_cast<float>(std::sqrt(double(dx) * dx + double(dy) * dy + double(dz) * dz))));
      }
    }
    node.linkCount = static_cast<int>(b.links.size()) - node.firstLink;
  }
  BuildBoxTree(b.tree, nodeCount);
}

// The graph's build against the reference's, on the floor the last SetupMeshFloor built: the
// merged triangles and vertices, every node (walkable, centre, corners, links and costs in
// order), the vertices' world positions and the box tree. An empty string when all agree.
std::string MeshBuildDifference(const MeshBuild& b) {
  if (Call("MeshTriangleCount", 0) != static_cast<int64_t>(b.nodes.size()))
    return "the node counts differ";
  for (size_t i = 0; i < b.tris.size(); ++i)
    if (Call("MeshTriangleIndex", static_cast<int>(i)) != b.tris[i])
      return "merged triangle index " + std::to_string(i) + " differs";
  const std::vector<int>& verts = b.tree.vertices;
  if (Call("MeshVertexCount", 0) != static_cast<int64_t>(verts.size() / 3))
    return "the merged vertex counts differ";
  for (size_t i = 0; i < verts.size(); ++i)
    if (Call("MeshVertexCoord", static_cast<int>(i)) != verts[i])
      return "merged vertex coordinate " + std::to_string(i) + " differs";
  std::vector<int64_t> want;
  for (size_t n = 0; n < b.nodes.size(); ++n) {
    const MeshBuild::Node& node = b.nodes[n];
    want.insert(want.end(), {(node.flags & kWalkableFlag) != 0 ? 1 : 0, node.x, node.y, node.z,
                             b.tree.corners[3 * n], b.tree.corners[3 * n + 1],
                             b.tree.corners[3 * n + 2], node.linkCount});
    for (int k = 0; k < node.linkCount; ++k) {
      want.push_back(b.links[node.firstLink + k]);
      want.push_back(b.costs[node.firstLink + k]);
    }
  }
  for (float p : b.positions) want.push_back(Bits(p));
  const int values = static_cast<int>(Call("SetupMeshNodeDump", 0));
  if (values != static_cast<int>(want.size())) return "the node dumps differ in length";
  for (int i = 0; i < values; ++i)
    if (Call("MeshNodeDumpValue", i) != want[i])
      return "node dump value " + std::to_string(i) + " differs";
  if (b.duplicates != 0) return "the reference found duplicate triangles on the floor";
  if (!SameTreeAsGraphs(b.tree)) return "the box trees differ";
  return std::string();
}

void BM_MeshBuildCpp(benchmark::State& state) {
  Call("SetupMeshFloor", static_cast<int>(state.range(0)));
  MeshBuild b;
  b.meshVertices.resize(3 * Call("MeshFloorVertexCount", 0));
  for (size_t i = 0; i < b.meshVertices.size(); ++i) {
    const int32_t bits = static_cast<int32_t>(Call("MeshFloorVertexBits", static_cast<int>(i)));
    std::memcpy(&b.meshVertices[i], &bits, 4);
  }
  b.meshTriangles.resize(3 * Call("MeshFloorTriangleCount", 0));
  for (size_t i = 0; i < b.meshTriangles.size(); ++i)
    b.meshTriangles[i] = static_cast<int>(Call("MeshFloorTriangleIndex", static_cast<int>(i)));
  for (int i = 0; i < 16; ++i) {
    const int32_t bits = static_cast<int32_t>(Call("MeshMatrixBits", i));
    std::memcpy(&b.m[i], &bits, 4);
  }
  BuildMeshGraph(b);
  const std::string difference = MeshBuildDifference(b);
  if (!difference.empty()) {
    state.SkipWithError(("the reference's build differs from the graph's: " + difference).c_str());
    return;
  }
  for (auto _ : state) {
    BuildMeshGraph(b);
    benchmark::DoNotOptimize(b.tree.entries.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(b.nodes.size()));
}

// --- Movement clamps and the graph matrix ---

void BM_MeshClampOurs(benchmark::State& state) {
  Call("SetupMeshFloor", 10000);
  Call("SetupMeshClamps", 0);
  int64_t moved = 0;
  for (auto _ : state) moved += Call("MeshClamps", 0);
  state.SetItemsProcessed(state.iterations() * 1000);
  state.counters["clamped_share"] =
      benchmark::Counter(static_cast<double>(moved) / (1000.0 * state.iterations()));
}

// The same moves from the same start triangles through dtNavMeshQuery::moveAlongSurface.
void BM_MeshClampDetour(benchmark::State& state) {
  Call("SetupMeshFloor", 10000);
  Call("SetupMeshClamps", 0);
  DetourTriangleMesh nav;
  if (!BuildFloorNavMesh(nav, true)) {
    state.SkipWithError("Detour did not take the nav mesh");
    return;
  }
  std::vector<float> moves(6000);
  std::vector<dtPolyRef> starts(1000);
  for (int i = 0; i < 1000; ++i) {
    moves[6 * i + 0] = Call("MeshClampValue", 5 * i + 0) * 0.01f;
    moves[6 * i + 1] = 0.0f;
    moves[6 * i + 2] = Call("MeshClampValue", 5 * i + 1) * 0.01f;
    moves[6 * i + 3] = Call("MeshClampValue", 5 * i + 2) * 0.01f;
    moves[6 * i + 4] = 0.0f;
    moves[6 * i + 5] = Call("MeshClampValue", 5 * i + 3) * 0.01f;
    starts[i] = nav.base | static_cast<dtPolyRef>(Call("MeshClampValue", 5 * i + 4));
  }
  dtQueryFilter filter;
  dtPolyRef visited[16];
  int64_t moved = 0;
  for (auto _ : state)
    for (int i = 0; i < 1000; ++i) {
      float result[3];
      int count = 0;
      nav.query->moveAlongSurface(starts[i], &moves[6 * i], &moves[6 * i + 3], &filter, result,
                                  visited, &count, 16);
      moved += (result[0] != moves[6 * i + 3] || result[2] != moves[6 * i + 5]) ? 1 : 0;
    }
  state.SetItemsProcessed(state.iterations() * 1000);
  state.counters["clamped_share"] =
      benchmark::Counter(static_cast<double>(moved) / (1000.0 * state.iterations()));
}

void BM_PathMovers(benchmark::State& state) {
  Call("SetupMovers", static_cast<int>(state.range(0)));
  int64_t reached = 0;
  for (auto _ : state) reached += Call("MoverFrames", 1);
  // How often a mover reached its target (and was sent on): the movers do walk their paths.
  state.counters["reached_per_game_s"] =
      benchmark::Counter(static_cast<double>(reached) / (state.iterations() / 30.0));
  state.counters["walking_at_end"] = static_cast<double>(Call("MoversWalking", 0));
  Call("SetupMovers", 0);
}

template <const char* kLoop>
void BM_MatrixLoop(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Call(kLoop, 100000));
  state.SetItemsProcessed(state.iterations() * 100000);
}

constexpr char kGraphProducts[] = "GraphMatrixProducts";
constexpr char kEngineProducts[] = "EngineMatrixProducts";
constexpr char kGraphPoints[] = "GraphMatrixPoints";
constexpr char kEnginePoints[] = "EngineMatrixPoints";

// --- Line of sight ---

void RunSight(benchmark::State& state, const char* loop) {
  Call("SetupScene", 128 * 100 + 20);
  Call("SetupSightPaths", 0);
  int64_t points = 0;
  for (auto _ : state) points += Call(loop, 0);
  state.SetItemsProcessed(state.iterations() * 200);
  state.counters["points_per_path"] =
      benchmark::Counter(static_cast<double>(points) / (200.0 * state.iterations()));
}

void BM_SightOurs(benchmark::State& state) { RunSight(state, "SightModifier"); }
void BM_SightBare(benchmark::State& state) { RunSight(state, "SightBareCasts"); }

void RegisterBenchmarks() {
  benchmark::RegisterBenchmark("BM_GridScan/ours", &BM_ScanOurs)
      ->Arg(128)
      ->Arg(512)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_GridScan/native_queries", &BM_ScanQueries)
      ->Arg(128)
      ->Arg(512)
      ->Unit(benchmark::kMillisecond);
  const std::pair<const char*, void (*)(benchmark::State&)> searches[] = {
      {"BM_GridSearch/ours", &BM_SearchOurs},
      {"BM_GridSearch/cpp_astar", &BM_SearchCpp},
      {"BM_GridSearch/boost_astar", &BM_SearchBoost},
  };
  for (const auto& search : searches)
    benchmark::RegisterBenchmark(search.first, search.second)
        ->ArgsProduct({{128, 512, 1024}, {0, 20, 40}})
        ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_NearestSuitableRejected/ours", &BM_NearestRejected)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_GridTestLine/ours", &BM_LineOurs)
      ->Arg(10)
      ->Arg(100)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_GridTestLine/cpp_loop", &BM_LineCpp)
      ->Arg(10)
      ->Arg(100)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_PointScan/ours", &BM_PointScanOurs)
      ->Arg(50)
      ->Arg(200)
      ->Arg(500)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_PointScan/bare_casts", &BM_PointScanCasts)
      ->Arg(50)
      ->Arg(200)
      ->Arg(500)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_GridRegionUpdate/ours", &BM_RegionUpdate)
      ->Arg(4)
      ->Arg(32)
      ->Unit(benchmark::kMicrosecond);
  // Each run changes the grid, so every call of the benchmark makes it anew (a second at 1,024):
  // a fixed round count, one call.
  benchmark::RegisterBenchmark("BM_GraphUpdateRun1024/ours", &BM_UpdateRunOurs)
      ->Iterations(8)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_GraphUpdateRun1024/cpp_flood", &BM_UpdateRunCpp)
      ->Unit(benchmark::kMillisecond);
  // A load takes a tenth of a second: ours and its floor take some twenty rounds each, one right
  // after the other, so that a second of a shared machine's changing load weighs less on the ratio.
  benchmark::RegisterBenchmark("BM_GridCacheLoad1024/ours", &BM_GridCacheLoadOurs)
      ->MinTime(2.0)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_GridCacheLoad1024/csharp_floor", &BM_GridCacheLoadFloor)
      ->MinTime(2.0)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_GridCacheLoad1024/raw_reader", &BM_GridCacheLoadRaw)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_GridCacheLoad1024/cpp_read_and_nodes", &BM_GridCacheLoadCpp)
      ->Unit(benchmark::kMillisecond);
  for (const auto& build :
       {std::make_pair("BM_MeshGraphBuild/ours", &BM_MeshBuildOurs),
        std::make_pair("BM_MeshGraphBuild/box_tree_only", &BM_MeshBoxTreeOurs),
        std::make_pair("BM_MeshGraphBuild/cpp_edge_hash_links", &BM_MeshLinksEdgeHash),
        std::make_pair("BM_MeshGraphBuild/csharp_floor", &BM_MeshBuildFloor),
        std::make_pair("BM_MeshGraphBuild/cpp_same_build", &BM_MeshBuildCpp)})
    benchmark::RegisterBenchmark(build.first, build.second)
        ->Arg(1000)
        ->Arg(5000)
        ->Arg(20000)
        ->Arg(60000)
        ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_MeshNearest/ours", &BM_MeshNearestOurs)
      ->ArgsProduct({{10000, 50000}, {0, 1, 2}})
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_MeshNearest/ours_shuffled_tree", &BM_MeshNearestShuffled)
      ->ArgsProduct({{10000, 50000}, {0, 1, 2}})
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_MeshNearest/detour", &BM_MeshNearestDetour)
      ->ArgsProduct({{10000, 50000}, {0, 1, 2}})
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_MeshLinecast/ours", &BM_MeshLinecastOurs)
      ->Arg(0)
      ->Arg(1)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_MeshLinecast/csharp_floor", &BM_MeshLinecastFloor)
      ->Arg(0)
      ->Arg(1)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_MeshLinecast/detour_raycast", &BM_MeshLinecastDetour)
      ->Arg(0)
      ->Arg(1)
      ->Unit(benchmark::kMicrosecond);
  // Each size's variants one after another, so that a ratio compares runs seconds apart.
  for (int nodes : {10000, 50000})
    for (const auto& load :
         {std::make_pair("BM_MeshNodeBlockLoad/ours", &BM_MeshNodeBlockLoadOurs),
          std::make_pair("BM_MeshNodeBlockLoad/plain_read", &BM_MeshNodeBlockPlainRead),
          std::make_pair("BM_MeshNodeBlockLoad/csharp_floor", &BM_MeshNodeBlockFloor),
          std::make_pair("BM_MeshNodeBlockLoad/cpp_read_and_box_tree", &BM_MeshNodeBlockCpp),
          std::make_pair("BM_MeshNodeBlockLoad/box_tree_only", &BM_MeshBoxTreeOurs)})
      benchmark::RegisterBenchmark(load.first, load.second)
          ->Arg(nodes)
          ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_MeshFunnel/ours", &BM_MeshFunnelOurs)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_MeshFunnel/detour_straight_path", &BM_MeshFunnelDetour)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_MeshTurnSmoothing/ours", &BM_MeshTurnSmoothing)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_MeshCurveSmoothing/ours", &BM_MeshCurveSmoothing)
      ->Arg(0)
      ->Arg(1)
      ->Arg(2)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_MeshRouteVariation/ours", &BM_MeshRouteVariation)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_MeshClamp/ours", &BM_MeshClampOurs)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_MeshClamp/detour_move_along_surface", &BM_MeshClampDetour)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_MatrixMultiply/graph_matrix", &BM_MatrixLoop<kGraphProducts>);
  benchmark::RegisterBenchmark("BM_MatrixMultiply/engine_matrix", &BM_MatrixLoop<kEngineProducts>);
  benchmark::RegisterBenchmark("BM_MatrixPoint/graph_matrix", &BM_MatrixLoop<kGraphPoints>);
  benchmark::RegisterBenchmark("BM_MatrixPoint/engine_matrix", &BM_MatrixLoop<kEnginePoints>);
  benchmark::RegisterBenchmark("BM_PathMovers/ours", &BM_PathMovers)
      ->Arg(200)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_PathMovers/frame_without_movers", &BM_PathMovers)
      ->Arg(0)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_LineOfSight/ours", &BM_SightOurs)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_LineOfSight/bare_casts", &BM_SightBare)
      ->Unit(benchmark::kMicrosecond);
}

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("GridGraphLoops", "KorvaGridGraphBench", "KorvaGridGraphBench.dll");
  if (g_Loops == nullptr) return 1;
  RegisterBenchmarks();
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) {
  return RunManagedBenchWithoutBundle(argc, argv, "KorvaGridGraphBench.dll");
}
