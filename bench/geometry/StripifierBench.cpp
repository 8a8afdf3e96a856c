// The stripifier against meshoptimizer's meshopt_stripify (linear time) on the same meshes:
// regular grids in row order, and "scan"-like meshes (random diagonals, random vertex numbering
// and face order, as meshes from scanners and converters come). The counter "idx/tri" is the
// strip length per triangle: the strip quality. "meshoptcache" runs meshoptimizer's recommended
// pipeline (vertex-cache reordering, then stripify), whose strips are much better on scans.
#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "geometry/TriangleStripifier.h"

namespace {

// A triangle list, three entries of indices per triangle, each below vertexCount.
struct Mesh {
  std::vector<uint32_t> indices;
  uint32_t vertexCount = 0;
};

// Builds a square grid of side × side quads, two triangles each. side is rounded from the square
// root of triangles / 2, so the mesh only comes near the requested size: 1000 gives side 22 and
// 968 triangles, 10000 gives side 71 and 10082.
Mesh MakeMesh(int triangles, bool scan) {
  const int side = std::max(1, int(std::lround(std::sqrt(triangles / 2.0))));
  Mesh mesh;
  mesh.vertexCount = uint32_t((side + 1) * (side + 1));
  // The fixed seed gives equal arguments the same mesh, so the three stripifiers work on identical
  // input.
  std::mt19937 random(7);
  // Maps a grid position to a vertex number. It stays the identity for a plain grid and becomes a
  // random permutation for a scan, which changes the numbering but not the connectivity.
  std::vector<uint32_t> rename(mesh.vertexCount);
  std::iota(rename.begin(), rename.end(), 0u);
  if (scan) std::shuffle(rename.begin(), rename.end(), random);
  std::vector<std::array<uint32_t, 3>> faces;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      uint32_t a = rename[y * (side + 1) + x], b = rename[y * (side + 1) + x + 1];
      uint32_t c = rename[(y + 1) * (side + 1) + x], d = rename[(y + 1) * (side + 1) + x + 1];
      // The two branches cut the quad along a-d or b-c. All four triangles wind the same way, so
      // neighbouring faces stay consistently oriented whichever diagonal is drawn.
      if (scan && (random() & 1)) {
        faces.push_back({a, c, d});
        faces.push_back({a, d, b});
      } else {
        faces.push_back({a, c, b});
        faces.push_back({b, c, d});
      }
    }
  }
  // Whole faces are shuffled, not single indices, so each triangle keeps its corners and its
  // winding.
  if (scan) std::shuffle(faces.begin(), faces.end(), random);
  for (const auto& face : faces) mesh.indices.insert(mesh.indices.end(), face.begin(), face.end());
  return mesh;
}

void BM_Ours(benchmark::State& state, int triangles, bool scan) {
  const Mesh mesh = MakeMesh(triangles, scan);
  std::vector<uint32_t> strip;
  for (auto _ : state) {
    // The strip lives outside the loop because its size after the last pass feeds the quality
    // counter below.
    bool ok = Stripify(mesh.indices.data(), int(mesh.indices.size()), strip);
    benchmark::DoNotOptimize(ok);
    if (!ok) state.SkipWithError("Stripify failed");
  }
  state.counters["tris"] = double(mesh.indices.size() / 3);
  // Divides by the triangles really built, not by the number asked for. One unbroken strip of n
  // triangles needs n + 2 indices, so a value near 1 is best; a plain list would give 3.
  state.counters["idx/tri"] = double(strip.size()) / double(mesh.indices.size() / 3);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(mesh.indices.size() / 3));
}

void BM_Meshopt(benchmark::State& state, int triangles, bool scan) {
  const Mesh mesh = MakeMesh(triangles, scan);
  // meshopt_stripify writes into the caller's buffer and returns the length used, so the buffer
  // takes the worst-case size, once and outside the timing.
  std::vector<uint32_t> strip(meshopt_stripifyBound(mesh.indices.size()));
  size_t length = 0;
  for (auto _ : state) {
    // A restart index of 0 makes meshoptimizer join strips with degenerate triangles instead of a
    // restart marker. Those extra indices are part of length and so count in idx/tri.
    length = meshopt_stripify(strip.data(), mesh.indices.data(), mesh.indices.size(),
                              mesh.vertexCount, 0);
    benchmark::DoNotOptimize(length);
  }
  state.counters["tris"] = double(mesh.indices.size() / 3);
  state.counters["idx/tri"] = double(length) / double(mesh.indices.size() / 3);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(mesh.indices.size() / 3));
}

// meshoptimizer's own pipeline: reorder for the vertex cache first, which its stripifier expects.
void BM_MeshoptCache(benchmark::State& state, int triangles, bool scan) {
  const Mesh mesh = MakeMesh(triangles, scan);
  // Reordering permutes the triangles without adding or dropping one, so the buffer matches the
  // source in size.
  std::vector<uint32_t> ordered(mesh.indices.size());
  std::vector<uint32_t> strip(meshopt_stripifyBound(mesh.indices.size()));
  size_t length = 0;
  for (auto _ : state) {
    // The reordering is inside the timed loop, so the reported time covers both passes. Its output
    // goes to a separate buffer, which leaves the mesh in its original order for the next
    // iteration.
    meshopt_optimizeVertexCacheStrip(ordered.data(), mesh.indices.data(), mesh.indices.size(),
                                     mesh.vertexCount);
    length = meshopt_stripify(strip.data(), ordered.data(), ordered.size(), mesh.vertexCount, 0);
    benchmark::DoNotOptimize(length);
  }
  state.counters["tris"] = double(mesh.indices.size() / 3);
  state.counters["idx/tri"] = double(length) / double(mesh.indices.size() / 3);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(mesh.indices.size() / 3));
}

// Registers each stripifier for both mesh kinds and all three sizes, 18 benchmarks in all.
void Register() {
  const struct {
    const char* name;
    int triangles;
  } sizes[] = {{"1k", 1000}, {"10k", 10000}, {"65k", 65000}};
  for (bool scan : {false, true}) {
    for (const auto& size : sizes) {
      // Gives names such as "BM_Stripify/ours/scan/10k". The size in the name is the requested
      // one; the "tris" counter has the real one.
      const std::string suffix = std::string(scan ? "/scan/" : "/grid/") + size.name;
      benchmark::RegisterBenchmark(("BM_Stripify/ours" + suffix).c_str(), BM_Ours, size.triangles,
                                   scan)
          ->Unit(benchmark::kMillisecond)
          ->MinTime(0.05);
      benchmark::RegisterBenchmark(("BM_Stripify/meshopt" + suffix).c_str(), BM_Meshopt,
                                   size.triangles, scan)
          ->Unit(benchmark::kMillisecond)
          ->MinTime(0.05);
      benchmark::RegisterBenchmark(("BM_Stripify/meshoptcache" + suffix).c_str(), BM_MeshoptCache,
                                   size.triangles, scan)
          ->Unit(benchmark::kMillisecond)
          ->MinTime(0.05);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before RunSpecifiedBenchmarks, which runs only what is registered by then.
  Register();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
