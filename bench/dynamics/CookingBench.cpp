// Cooking collision meshes: a 100k-triangle mesh cooked into a kit triangle mesh (triangles
// collected, positions welded, cooked through a stream, read back and its bounding volume tree
// built) against building the back end's tree directly from the same arrays; the position
// welding against meshoptimizer's vertex remap; and the kit's convex hull of 10k points against
// qhull's.
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <meshoptimizer.h>

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "ObjectModelTestSetup.h"
#include "containers/VertexWelding.h"
#include "dynamics/CollisionMeshData.h"
#include "dynamics/DynamicsClasses.h"
#include "dynamics/MemoryStream.h"
#include "dynamics/PhysicsManager.h"
#include "gamecode/GameCodeClasses.h"
#include "graphics/GraphicsClasses.h"
#include "input/InputClasses.h"
#include "math/Matrix4x4f.h"
#include "mesh/Mesh.h"
#include "mesh/MeshClasses.h"
#include "physics/NxMeshes.h"
#include "physics/NxPhysicsSDK.h"

namespace {

void StartEngine() {
  StartObjectModelForTests([] {
    RegisterInputClasses();
    RegisterGameCodeClasses();
    RegisterGraphicsClasses();
    RegisterMeshClasses();
    RegisterDynamicsClasses();
  });
}

// A wavy 224 x 224 vertex grid: 50,176 vertices, 99,458 triangles.
struct Terrain {
  // The side gives 224 * 224 = 50,176 vertices and 223 * 223 cells of two triangles, 99,458 in
  // all.
  static constexpr int kSide = 224;
  std::vector<Vector3f> positions;
  std::vector<SInt32> triangles;
  Terrain() {
    // Rows run along x, so vertex (x, z) lies at z * kSide + x. The triangle loop below computes
    // its indices from this order, and the two must change together.
    for (int z = 0; z < kSide; ++z)
      for (int x = 0; x < kSide; ++x)
        positions.emplace_back(float(x), std::sin(x * 0.3f) * std::cos(z * 0.2f) * 3.0f, float(z));
    for (int z = 0; z + 1 < kSide; ++z)
      for (int x = 0; x + 1 < kSide; ++x) {
        const int i = z * kSide + x;
        // Each cell is split along the diagonal from i + 1 to i + kSide. The first cell gives (0,
        // 224, 1) and (1, 224, 225), both wound the same way round.
        triangles.insert(triangles.end(), {i, i + kSide, i + 1, i + 1, i + kSide, i + kSide + 1});
      }
  }
};

const Terrain& GetTerrain() {
  // Built on the first call and shared afterwards. The benchmarks fetch it ahead of their loops,
  // so building it is not timed.
  static const Terrain terrain;
  return terrain;
}

void BM_CookTriangleMesh100k_Ours(benchmark::State& state) {
  StartEngine();
  const Terrain& terrain = GetTerrain();
  // The source mesh is filled once and destroyed after the loop, so an iteration covers just the
  // cooking and the release of its result.
  Mesh* mesh = NewObject<Mesh>();
  mesh->SetVertices(terrain.positions.data(), UInt32(terrain.positions.size()));
  mesh->SetTriangles(terrain.triangles.data(), UInt32(terrain.triangles.size()));
  for (auto _ : state) {
    auto* kit = static_cast<NxTriangleMesh*>(
        CollisionMeshData::CookKitMesh(*mesh, false, Matrix4x4f::kIdentity, 1));
    benchmark::DoNotOptimize(kit);
    // Releasing inside the loop keeps cooked meshes from piling up over the iterations; its cost
    // is part of the measured time.
    GetPhysicsSDK()->releaseTriangleMesh(*kit);
  }
  state.counters["triangles"] = double(terrain.triangles.size() / 3);
  DestroyObjectNow(mesh);
}
BENCHMARK(BM_CookTriangleMesh100k_Ours)
    ->Name("BM_CookTriangleMesh100k/ours")
    ->Unit(benchmark::kMillisecond);

void BM_CookTriangleMesh100k_Reference(benchmark::State& state) {
  const Terrain& terrain = GetTerrain();
  for (auto _ : state) {
    // Bullet keeps pointers to these arrays and does not copy them, so the terrain has to outlive
    // the shape. The casts only satisfy the constructor's non-const parameters. The strides are
    // one index triple per triangle and one Vector3f per vertex.
    btTriangleIndexVertexArray array(int(terrain.triangles.size() / 3),
                                     const_cast<int*>(terrain.triangles.data()), 3 * sizeof(int),
                                     int(terrain.positions.size()),
                                     const_cast<float*>(&terrain.positions[0].x), sizeof(Vector3f));
    // The first flag turns on quantized bounds and the second builds the tree in the constructor,
    // which is the work being measured. The shape is declared after the array it refers to, so it
    // is destroyed first.
    btBvhTriangleMeshShape shape(&array, true, true);
    benchmark::DoNotOptimize(shape.getOptimizedBvh());
  }
}
BENCHMARK(BM_CookTriangleMesh100k_Reference)
    ->Name("BM_CookTriangleMesh100k/reference")
    ->Unit(benchmark::kMillisecond);

// 20,000 triangles with three vertices of their own (60,000 vertices, 10,201 distinct).
struct Soup {
  std::vector<Vector3f> positions;
  std::vector<UInt16> indices;
  Soup() {
    // A side of 101 gives 100 * 100 cells with six vertices each. The 60,000 vertices still fit a
    // UInt16 index, whose limit is 65,535; a side of 106 would already exceed it.
    constexpr int kSide = 101;
    for (int z = 0; z + 1 < kSide; ++z)
      for (int x = 0; x + 1 < kSide; ++x) {
        // Small whole numbers are exact in a float, so fx + 1 in one cell has the same bits as fx
        // in the next. Shared corners are therefore equal byte for byte, which meshoptimizer's
        // comparison needs to merge them.
        const float fx = float(x), fz = float(z);
        for (const Vector3f& p :
             {Vector3f(fx, 0, fz), Vector3f(fx, 0, fz + 1), Vector3f(fx + 1, 0, fz),
              Vector3f(fx + 1, 0, fz), Vector3f(fx, 0, fz + 1), Vector3f(fx + 1, 0, fz + 1)}) {
          // The index is taken before the position is added, so it names that position. The soup's
          // indices simply count 0, 1, 2 and so on, with no sharing.
          indices.push_back(UInt16(positions.size()));
          positions.push_back(p);
        }
      }
  }
};

const Soup& GetSoup() {
  static const Soup soup;
  return soup;
}

void BM_WeldVertices_Ours(benchmark::State& state) {
  const Soup& soup = GetSoup();
  for (auto _ : state) {
    // Each iteration welds fresh copies of the soup, so it starts from the full 60,000 vertices.
    // Setting up and filling the arrays is part of the measured time.
    dynamic_array<Vector3f> positions(kMemPhysics);
    positions.assign(soup.positions.data(), soup.positions.data() + soup.positions.size());
    dynamic_array<UInt16> indices(kMemPhysics);
    indices.assign(soup.indices.data(), soup.indices.data() + soup.indices.size());
    dynamic_array<UInt16> remap(kMemPhysics);
    WeldVertices(positions, indices, remap);
    benchmark::DoNotOptimize(positions.size());
  }
}
BENCHMARK(BM_WeldVertices_Ours)->Name("BM_WeldVertices60k/ours")->Unit(benchmark::kMicrosecond);

void BM_WeldVertices_Reference(benchmark::State& state) {
  const Soup& soup = GetSoup();
  // The outputs are sized for the worst case, in which no two vertices are equal. They are
  // allocated once and overwritten in each iteration.
  std::vector<unsigned int> remap(soup.positions.size());
  std::vector<Vector3f> positions(soup.positions.size());
  std::vector<UInt16> indices(soup.indices.size());
  for (auto _ : state) {
    // The remap table must come first, because both calls below read it to find the new place of
    // each old vertex.
    const size_t unique =
        meshopt_generateVertexRemap(remap.data(), soup.indices.data(), soup.indices.size(),
                                    soup.positions.data(), soup.positions.size(), sizeof(Vector3f));
    meshopt_remapIndexBuffer(indices.data(), soup.indices.data(), soup.indices.size(),
                             remap.data());
    meshopt_remapVertexBuffer(positions.data(), soup.positions.data(), soup.positions.size(),
                              sizeof(Vector3f), remap.data());
    benchmark::DoNotOptimize(unique);
  }
}
BENCHMARK(BM_WeldVertices_Reference)
    ->Name("BM_WeldVertices60k/reference")
    ->Unit(benchmark::kMicrosecond);

// 10,000 points inside a unit ball.
const std::vector<Vector3f>& GetCloud() {
  static const std::vector<Vector3f> cloud = [] {
    // The fixed seed gives both hull benchmarks the same cloud, and repeated runs of the program
    // the same one too.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<Vector3f> points;
    while (points.size() < 10000) {
      const Vector3f p(unit(random), unit(random), unit(random));
      // Points are drawn from the enclosing cube and those outside the ball are thrown away, which
      // keeps the density even. For example (0.9, 0.9, 0) has a squared length of 1.62 and is
      // rejected. About 52% are kept, so some 19,000 draws are needed.
      if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) points.push_back(p);
    }
    return points;
  }();
  return cloud;
}

void BM_ConvexHull10k_Ours(benchmark::State& state) {
  const std::vector<Vector3f>& cloud = GetCloud();
  // The descriptor points into the cloud, which is static and so outlives it. The flag asks for
  // the hull to be computed from bare points, as no triangles are given.
  NxConvexMeshDesc desc;
  desc.numVertices = NxU32(cloud.size());
  desc.pointStrideBytes = sizeof(Vector3f);
  desc.points = cloud.data();
  desc.flags = NX_CF_COMPUTE_CONVEX;
  for (auto _ : state) {
    // A new stream for each iteration keeps the cooked output from growing from one hull to the
    // next.
    MemoryStream stream(nullptr, 0);
    benchmark::DoNotOptimize(NxCookConvexMesh(desc, stream));
  }
}
BENCHMARK(BM_ConvexHull10k_Ours)->Name("BM_ConvexHull10k/ours")->Unit(benchmark::kMillisecond);

void BM_ConvexHull10k_Reference(benchmark::State& state) {
  const std::vector<Vector3f>& cloud = GetCloud();
  std::vector<coordT> points;
  // qhull wants its coordinates packed as x, y, z in its own number type. The conversion is done
  // once, outside the timed loop.
  for (const Vector3f& p : cloud) points.insert(points.end(), {p.x, p.y, p.z});
  FILE* devnull = std::fopen("/dev/null", "w");
  for (auto _ : state) {
    qhT context;
    qhT* qh = &context;
    // This macro checks that the linked qhull matches the headers, and it brings its own
    // semicolon.
    QHULL_LIB_CHECK
    qh_zero(qh, devnull);
    // The command has to begin with the word qhull, and Qt asks for triangulated facets. It is a
    // writable array because the call takes a non-const pointer.
    char options[] = "qhull Qt";
    const int failed =
        qh_new_qhull(qh, 3, int(cloud.size()), points.data(), False, options, nullptr, devnull);
    // The vertex count is read only after a successful run; a failed one yields -1.
    benchmark::DoNotOptimize(failed == 0 ? qh->num_vertices : -1);
    int curlong, totlong;
    // qhull is torn down in two steps: first its long memory blocks, then the pool of short ones.
    // Both are needed in each iteration, or the context on the stack would go away with memory
    // still allocated.
    qh_freeqhull(qh, !qh_ALL);
    qh_memfreeshort(qh, &curlong, &totlong);
  }
  std::fclose(devnull);
}
BENCHMARK(BM_ConvexHull10k_Reference)
    ->Name("BM_ConvexHull10k/reference")
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
