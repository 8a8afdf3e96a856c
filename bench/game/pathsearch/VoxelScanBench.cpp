// The voxel generator on the whole engine (booted as korva-testhost --no-bundle boots it)
// against Recast on the same triangle soup (a floor with a yard of crates, built by the managed
// side and read back here) and the same box, cell sizes and limits, single-threaded: the
// pipeline run up to each stage (rasterisation with its filters, the compact field and links;
// erosion and the distance field; regions; contours; the polygon mesh), so that a stage's cost
// is the difference between two runs, and the recast graph's node building on the finished
// mesh on its own. The first stage is also split (the rasteriser alone, then its two filters, then
// the compact field without links), and the neighbour pass is timed apart on 1, 2 and 8 workers.
// Output sizes are counters, so that both sides are seen to do the same job; the managed side
// also reports the bytes it allocates per run, and both the process's peak resident set.
// Parameters in voxel units: walkable height 4 (2 / 0.4 truncated in double precision), climb
// 1, erosion 1 cell, the slope limit given to Recast in world terms (30 degrees in voxel space
// at 0.5 by 0.4 is about 24.8 in the world), contour error 2 cells, wall edges of 40 cells.

#include <benchmark/benchmark.h>
#include <recastnavigation/Recast.h>
#include <sys/resource.h>

#include <cmath>
#include <vector>

#include "ManagedBenchHost.h"

namespace {

MonoClass* g_Loops = nullptr;

int64_t Call(const char* name, int value) { return CallBenchLoop<int64_t>(g_Loops, name, value); }
float CallFloat(const char* name, int value) { return CallBenchLoop<float>(g_Loops, name, value); }

struct Soup {
  std::vector<float> verts;
  std::vector<int> tris;
  float side = 0.0f;
};

// The managed side's soup, read back vertex by vertex.
Soup ReadSoup(int code) {
  Soup soup;
  const int64_t triangles = Call("SetupYard", code);
  const int64_t vertices = Call("VertexCount", 0);
  soup.side = static_cast<float>(code / 1000);
  for (int i = 0; i < vertices; i++) {
    soup.verts.push_back(CallFloat("VertexX", i));
    soup.verts.push_back(CallFloat("VertexY", i));
    soup.verts.push_back(CallFloat("VertexZ", i));
  }
  for (int i = 0; i < triangles * 3; i++)
    soup.tris.push_back(static_cast<int>(Call("TriangleIndex", i)));
  return soup;
}

// Recast through `stages` stages (numbered as the managed side's RunThrough); returns the last
// stage's output size.
int64_t RecastThrough(const Soup& soup, int stages) {
  rcContext context(false);
  const float half = soup.side / 2.0f + 2.0f;
  const float bmin[3] = {-half, -3.0f, -half}, bmax[3] = {half, 7.0f, half};
  const float cs = 0.5f, ch = 0.4f;
  int width = 0, height = 0;
  rcCalcGridSize(bmin, bmax, cs, &width, &height);
  const int nt = static_cast<int>(soup.tris.size() / 3);
  const int nv = static_cast<int>(soup.verts.size() / 3);
  rcHeightfield* solid = rcAllocHeightfield();
  rcCreateHeightfield(&context, *solid, width, height, bmin, bmax, cs, ch);
  std::vector<unsigned char> areas(nt, 0);
  rcMarkWalkableTriangles(&context, 24.8f, soup.verts.data(), nv, soup.tris.data(), nt,
                          areas.data());
  rcRasterizeTriangles(&context, soup.verts.data(), nv, soup.tris.data(), areas.data(), nt, *solid,
                       1);
  if (stages == 11) {
    const int64_t spans = rcGetHeightFieldSpanCount(&context, *solid);
    rcFreeHeightField(solid);
    return spans;
  }
  rcFilterLedgeSpans(&context, 4, 1, *solid);
  rcFilterWalkableLowHeightSpans(&context, 4, *solid);
  if (stages == 12) {
    const int64_t spans = rcGetHeightFieldSpanCount(&context, *solid);
    rcFreeHeightField(solid);
    return spans;
  }
  rcCompactHeightfield* chf = rcAllocCompactHeightfield();
  rcBuildCompactHeightfield(&context, 4, 1, *solid, *chf);
  rcFreeHeightField(solid);
  if (stages > 10) stages = 1;
  int64_t result = chf->spanCount;
  if (stages >= 2) {
    rcErodeWalkableArea(&context, 1, *chf);
    rcBuildDistanceField(&context, *chf);
    result = chf->maxDistance;
  }
  rcContourSet* contours = nullptr;
  rcPolyMesh* mesh = nullptr;
  if (stages >= 3) {
    rcBuildRegions(&context, *chf, 0, 0, 0);
    result = chf->maxRegions;
  }
  if (stages >= 4) {
    contours = rcAllocContourSet();
    rcBuildContours(&context, *chf, 2.0f, 40, *contours, RC_CONTOUR_TESS_WALL_EDGES);
    result = contours->nconts;
  }
  if (stages >= 5) {
    mesh = rcAllocPolyMesh();
    rcBuildPolyMesh(&context, *contours, 3, *mesh);
    result = mesh->npolys;
    rcFreePolyMesh(mesh);
  }
  if (contours != nullptr) rcFreeContourSet(contours);
  rcFreeCompactHeightfield(chf);
  return result;
}

// The process's peak resident set so far, in MiB (it only grows: run one benchmark per process,
// as --benchmark_filter does, to read one side's peak).
double PeakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// range(0): the soup code (side * 1000 + crates per row), range(1): the stages run. The
// stages run on one worker, as Recast runs on one thread.
void BM_VoxelOurs(benchmark::State& state) {
  Call("SetupYard", static_cast<int>(state.range(0)));
  Call("SetWorkers", 1);
  int64_t out = 0;
  Call("CollectAll", 0);
  const int64_t allocatedBefore = Call("AllocatedBytes", 0);
  for (auto _ : state) out = Call("RunThrough", static_cast<int>(state.range(1)));
  const int64_t allocated = Call("AllocatedBytes", 0) - allocatedBefore;
  Call("SetWorkers", 0);
  state.counters["output"] = static_cast<double>(out);
  state.counters["managed_MiB"] =
      static_cast<double>(allocated) / static_cast<double>(state.iterations()) / (1024.0 * 1024.0);
  state.counters["triangles"] =
      static_cast<double>(Call("SetupYard", static_cast<int>(state.range(0))));
  state.counters["peak_rss_MiB"] = PeakResidentMiB();
  if (state.range(1) == 5)
    state.counters["mesh_vertices"] = static_cast<double>(Call("MeshVertexCount", 0));
}

// The solid spans after the filters, the open spans and the distance maximum are the same
// figures on both sides: the set-up checks them against a managed run. The rasteriser's spans
// before the filters, the regions, contours and polygons are counted apart (Recast keeps spans
// ours merges, and its regions and contours are drawn differently), so those are not compared.
void BM_VoxelRecast(benchmark::State& state) {
  const Soup soup = ReadSoup(static_cast<int>(state.range(0)));
  const int stages = static_cast<int>(state.range(1));
  if (stages == 12 || stages == 13 || stages == 1 || stages == 2) {
    Call("SetWorkers", 1);
    const int64_t ours = Call("RunThrough", stages);
    Call("SetWorkers", 0);
    if (ours != RecastThrough(soup, stages)) {
      state.SkipWithError("Recast's output differs from the managed generator's");
      return;
    }
  }
  int64_t out = 0;
  for (auto _ : state) out = RecastThrough(soup, static_cast<int>(state.range(1)));
  state.counters["output"] = static_cast<double>(out);
  state.counters["peak_rss_MiB"] = PeakResidentMiB();
}

// The plainest C# of the same stages on the same runtime (VoxelStagesFloor.cs says what it does),
// every stage: its set-up checks every span, link, area, distance, region, contour and the mesh
// against ours.
void BM_VoxelFloor(benchmark::State& state) {
  Call("SetupYard", static_cast<int>(state.range(0)));
  const int stages = static_cast<int>(state.range(1));
  Call("SetWorkers", 1);
  const int64_t differs = Call("CheckFloor", stages);
  Call("SetWorkers", 0);
  if (differs != 0) {
    state.SkipWithError("the floor's output differs from the generator's");
    return;
  }
  int64_t out = 0;
  // The check's run of both sides leaves garbage that the floor's rounds would otherwise pay for.
  Call("CollectAll", 0);
  const int64_t allocatedBefore = Call("AllocatedBytes", 0);
  for (auto _ : state) out = Call("FloorRunThrough", stages);
  state.counters["managed_MiB"] = static_cast<double>(Call("AllocatedBytes", 0) - allocatedBefore) /
                                  static_cast<double>(state.iterations()) / (1024.0 * 1024.0);
  state.counters["output"] = static_cast<double>(out);
  state.counters["peak_rss_MiB"] = PeakResidentMiB();
}

// The neighbour pass alone on the yard's compact field, range(1) workers; Recast's reference is
// its compact-field build (stage 13), which links as it builds.
void BM_NeighbourLinks(benchmark::State& state) {
  Call("SetupYard", static_cast<int>(state.range(0)));
  Call("PrepareLinks", 0);
  Call("SetWorkers", static_cast<int>(state.range(1)));
  int64_t spans = 0;
  for (auto _ : state) spans = Call("LinkNeighbours", 0);
  Call("SetWorkers", 0);
  state.counters["open_spans"] = static_cast<double>(spans);
}

void BM_NodeBuilding(benchmark::State& state) {
  Call("SetupYard", static_cast<int>(state.range(0)));
  Call("RunThrough", 5);
  int64_t nodes = 0;
  for (auto _ : state) nodes = Call("BuildNodes", 0);
  state.counters["nodes"] = static_cast<double>(nodes);
}

void RegisterBenchmarks() {
  // Each case's three variants run one after another, so that a ratio compares runs seconds
  // apart: with every case of one variant before the next, a ratio spanned minutes of a shared
  // machine's changing load.
  for (int code : {40010, 100010})
    for (int stages : {11, 12, 13, 1, 2, 3, 4, 5})
      for (auto* b : {benchmark::RegisterBenchmark("BM_VoxelStages/ours", &BM_VoxelOurs),
                      benchmark::RegisterBenchmark("BM_VoxelStages/csharp_floor", &BM_VoxelFloor),
                      benchmark::RegisterBenchmark("BM_VoxelStages/recast", &BM_VoxelRecast)})
        b->Args({code, stages})->Unit(benchmark::kMillisecond);
  auto* links = benchmark::RegisterBenchmark("BM_VoxelNeighbourLinks/ours", &BM_NeighbourLinks);
  for (int code : {40010, 100010})
    for (int workers : {1, 2, 8}) links->Args({code, workers});
  links->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("BM_VoxelNodeBuilding/ours", &BM_NodeBuilding)
      ->Arg(40010)
      ->Arg(100010)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("VoxelScanLoops", "KorvaVoxelBench", "KorvaVoxelBench.dll");
  if (g_Loops == nullptr) return 1;
  RegisterBenchmarks();
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) {
  return RunManagedBenchWithoutBundle(argc, argv, "KorvaVoxelBench.dll");
}
