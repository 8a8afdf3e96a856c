// Mesh hot paths against same-run references: skinning (kernel path, generic loop, a scalar
// Eigen loop), triangle lookup (against collecting every triangle per call, as a naive lookup
// does), decompression (against memcpy of the decoded bytes and a plain shift-and-mask decoding
// loop), normal recalculation (against a plain accumulation loop) and combining (against the same
// work as a plain loop over flat arrays, and memcpy of the vertex bytes it produces); and a frame's
// skinning batch on the job scheduler's workers against the same jobs run one after another.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "FakeGfxDevice.h"
#include "jobs/JobScheduler.h"
#include "math/Vector2f.h"
#include "mesh/CompressedMesh.h"
#include "mesh/Mesh.h"
#include "mesh/MeshCombiner.h"
#include "mesh/MeshSkinning.h"

namespace {

// The values also index kLayoutNames, so the two lists must keep the same order.
enum Layout { kP, kPN, kPNT };
const char* const kLayoutNames[] = {"P", "PN", "PNT"};

// An interleaved skinning job: position, normal (PN, PNT), two copied floats, tangent (PNT).
struct SkinBench {
  int floats = 0;
  int vertices = 0;
  std::vector<float> in, out;
  // The allocator gives the palette the alignment Eigen asks for, which a plain vector does not
  // promise for this type.
  std::vector<Matrix4x4f, Eigen::aligned_allocator<Matrix4x4f>> palette;
  std::vector<SInt32> one;
  std::vector<BoneInfluence2> two;
  std::vector<BoneInfluence> four;
  // Holds raw pointers into the vectors above. They must not be resized after construction, and a
  // copy of the struct would still point at the original's buffers.
  SkinMeshInfo job;

  SkinBench(int bones, Layout layout, int count) : vertices(count) {
    // This gives 5 floats (20 bytes) for P, 8 (32 bytes) for PN and 12 (48 bytes) for PNT.
    floats = 3 + (layout != kP ? 3 : 0) + 2 + (layout == kPNT ? 4 : 0);
    // The fixed seed gives every variant of a configuration identical input.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    in.resize(static_cast<size_t>(floats) * count);
    for (float& f : in) f = value(rng);
    out.resize(in.size());
    constexpr int kBones = 32;
    palette.resize(kBones);
    // The matrices are sixteen arbitrary numbers each, not proper rotations. That is enough for
    // timing, as the skinning arithmetic does not depend on their values.
    for (Matrix4x4f& m : palette)
      for (int e = 0; e < 16; ++e) m.m_Data[e] = value(rng);
    std::uniform_int_distribution<int> bone(0, kBones - 1);
    // All three influence lists are filled whatever the bone count, and the job then points at
    // just one of them. The weights in each record sum to 1.
    for (int v = 0; v < count; ++v) {
      one.push_back(bone(rng));
      two.push_back(BoneInfluence2{{0.75f, 0.25f}, {bone(rng), bone(rng)}});
      four.push_back(
          BoneInfluence{{0.4f, 0.3f, 0.2f, 0.1f}, {bone(rng), bone(rng), bone(rng), bone(rng)}});
    }
    job.bonesPerVertex = bones;
    // The pointer is untyped, so bonesPerVertex is what tells the skinning code how to read it.
    // The casts give the branches of the conditional a common type.
    job.influences = bones == 1   ? static_cast<const void*>(one.data())
                     : bones == 2 ? static_cast<const void*>(two.data())
                                  : static_cast<const void*>(four.data());
    job.boneCount = kBones;
    job.source = in.data();
    job.destination = out.data();
    // Strides and offsets in the job are in bytes, while the floats field counts floats.
    job.sourceStride = job.destinationStride = floats * 4;
    job.hasNormals = layout != kP;
    job.hasTangents = layout == kPNT;
    job.normalOffset = 12;
    // The two copied floats follow the normal if there is one, otherwise the position. For PNT the
    // copy starts at 24 and the tangent at 32, in a 48-byte vertex. For P and PN the tangent
    // offset equals the stride and points past the vertex, so hasTangents must be checked before
    // it is used.
    job.copyOffset = job.hasNormals ? 24 : 12;
    job.copySize = 8;
    job.tangentOffset = job.copyOffset + 8;
    job.vertexCount = count;
    job.skinMatrices = palette.data();
  }
};

// The scalar reference: Eigen matrices blended and applied per vertex.
void EigenSkin(const SkinBench& d) {
  const float* in = d.in.data();
  // The benchmark is passed as const, but its output still has to be written. The cast is legal
  // because the caller's object is not itself const.
  float* out = const_cast<float*>(d.out.data());
  const SkinMeshInfo& j = d.job;
  for (int v = 0; v < d.vertices; ++v, in += d.floats, out += d.floats) {
    Eigen::Matrix4f b;
    // Returns a view of the palette entry, so no matrix is copied or converted while the loop is
    // being timed.
    const auto m = [&](int i) { return Eigen::Map<const Eigen::Matrix4f>(d.palette[i].m_Data); };
    if (j.bonesPerVertex == 1) {
      b = m(d.one[v]);
    } else if (j.bonesPerVertex == 2) {
      const BoneInfluence2& w = d.two[v];
      b = m(w.boneIndex[0]) * w.weight[0] + m(w.boneIndex[1]) * w.weight[1];
    } else {
      const BoneInfluence& w = d.four[v];
      b = m(w.boneIndex[0]) * w.weight[0] + m(w.boneIndex[1]) * w.weight[1] +
          m(w.boneIndex[2]) * w.weight[2] + m(w.boneIndex[3]) * w.weight[3];
    }
    // A view into b, used for position, normal and tangent alike. Only the position adds the
    // fourth column, the translation.
    const auto rotation = b.topLeftCorner<3, 3>();
    Eigen::Map<Eigen::Vector3f> position(out);
    position = rotation * Eigen::Map<const Eigen::Vector3f>(in) + b.col(3).head<3>();
    if (j.hasNormals) {
      Eigen::Map<Eigen::Vector3f> normal(out + 3);
      normal = rotation * Eigen::Map<const Eigen::Vector3f>(in + 3);
    }
    // The job's byte offsets are divided by 4 to index floats: for PNT, 24 / 4 = 6. The 8 bytes
    // are the two floats that skinning leaves alone.
    std::memcpy(out + j.copyOffset / 4, in + j.copyOffset / 4, 8);
    if (j.hasTangents) {
      Eigen::Map<Eigen::Vector3f> tangent(out + j.tangentOffset / 4);
      tangent = rotation * Eigen::Map<const Eigen::Vector3f>(in + j.tangentOffset / 4);
      // The tangent's fourth float is not a direction component, so it is carried over
      // untransformed.
      out[j.tangentOffset / 4 + 3] = in[j.tangentOffset / 4 + 3];
    }
  }
}

void RegisterSkinning() {
  // Three bone counts, three layouts and two sizes give 18 configurations, each registered in
  // three variants.
  for (int bones : {1, 2, 4})
    for (Layout layout : {kP, kPN, kPNT})
      for (int count : {2048, 1 << 18}) {
        // Two bones with normals at 2,048 vertices become BM_Skin2PN_Warm. In the PNT layout the
        // small size is 96 KiB each way and the large one 12 MiB, so the large one has to stream
        // from farther out in the memory hierarchy.
        const std::string name = "BM_Skin" + std::to_string(bones) + kLayoutNames[layout] +
                                 (count == 2048 ? "_Warm" : "_Cold");
        // The captures are by value because the benchmarks run after this function has returned,
        // when references to the loop variables would dangle.
        auto run = [bones, layout, count](benchmark::State& state, int variant) {
          // There is one such pointer per thread for all configurations, since they share this
          // lambda's code. Each call replaces the data, so the previous set stays alive until the
          // next one has been built.
          static thread_local std::unique_ptr<SkinBench> data;
          data = std::make_unique<SkinBench>(bones, layout, count);
          SkinBench& d = *data;
          for (auto _ : state) {
            // The variant is tested once per pass, not per vertex, so the test hardly weighs on
            // the timing.
            if (variant == 0)
              MeshSkinning::SkinMesh(d.job);
            else if (variant == 1)
              MeshSkinning::SkinMeshGeneric(d.job);
            else
              EigenSkin(d);
            benchmark::DoNotOptimize(d.out.data());
            benchmark::ClobberMemory();
          }
          state.SetItemsProcessed(state.iterations() * count);
          // Eight bytes per float count it once as read and once as written: 64 bytes for a PN
          // vertex. The influence records are not included.
          state.SetBytesProcessed(state.iterations() * count * (d.floats * 8));
        };
        // Each small lambda holds its own copy of run and fixes the variant: 0 for SkinMesh, 1 for
        // the generic loop, 2 for Eigen.
        benchmark::RegisterBenchmark((name + "/ours").c_str(),
                                     [run](benchmark::State& s) { run(s, 0); });
        benchmark::RegisterBenchmark((name + "/generic").c_str(),
                                     [run](benchmark::State& s) { run(s, 1); });
        benchmark::RegisterBenchmark((name + "/reference").c_str(),
                                     [run](benchmark::State& s) { run(s, 2); });
      }
}

// A frame's batch: 16 skinned meshes of 8,192 vertices, two bones, normals. Ours hands them to
// the device as one batch (on the scheduler's workers); the reference skins them in turn.
void BM_SkinBatch(benchmark::State& state, bool batch) {
  constexpr int kMeshes = 16;
  std::vector<std::unique_ptr<SkinBench>> meshes;
  // Each job has its own input and output buffers, so the jobs can run at the same time without
  // touching each other's data. They are held by pointer, so growing the list does not move the
  // structs the jobs belong to.
  for (int i = 0; i < kMeshes; ++i) meshes.push_back(std::make_unique<SkinBench>(2, kPN, 8192));
  // Another benchmark run may have created the scheduler already, so it is made only when absent.
  if (GetJobScheduler() == nullptr) CreateJobScheduler();
  FakeGfxDevice device;
  // The palettes belong to the benchmark: the device must not free them.
  SetSkinningJobFuncs([](SkinMeshInfo& job, void*) { MeshSkinning::SkinMesh(job); },
                      [](SkinMeshInfo&) {});
  for (auto _ : state) {
    if (batch) {
      // Every iteration opens and closes a batch of its own, so the cost of handing out the jobs
      // is part of the measured time.
      device.BeginSkinning(kMeshes);
      for (auto& m : meshes) device.SkinMesh(m->job, nullptr);
      device.EndSkinning();
    } else {
      for (auto& m : meshes) MeshSkinning::SkinMesh(m->job);
    }
    benchmark::ClobberMemory();
  }
  // A pass skins 16 * 8,192 = 131,072 vertices.
  state.SetItemsProcessed(state.iterations() * kMeshes * 8192);
}
// Wall-clock time is used because work done on the scheduler's threads does not show up in the
// calling thread's processor time.
BENCHMARK_CAPTURE(BM_SkinBatch, ours, true)->Name("BM_SkinBatch/ours")->UseRealTime();
BENCHMARK_CAPTURE(BM_SkinBatch, reference, false)->Name("BM_SkinBatch/reference")->UseRealTime();

// A grid mesh of side × side vertices with positions, normals and uvs, as one triangle list.
Mesh* MakeGrid(int side) {
  // The caller owns the mesh. The two grid functions below keep theirs for the life of the
  // process.
  Mesh* mesh = new Mesh(kMemBaseObject, kCreateObjectLocked);
  std::vector<Vector3f> positions, normals;
  std::vector<Vector2f> uvs;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // The heights cycle through 0 to 0.4, for example (2 * 7 + 1 * 3) % 5 = 2 gives 0.2 at x =
      // 2, y = 1. The bumps make neighbouring faces point in different directions, so
      // recalculating the normals has real sums to do.
      positions.emplace_back(float(x), float((x * 7 + y * 3) % 5) * 0.1f, float(y));
      normals.emplace_back(0.0f, 1.0f, 0.0f);
      uvs.emplace_back(float(x) / float(side), float(y) / float(side));
    }
  std::vector<SInt32> triangles;
  // Stopping one short leaves a right and a lower neighbour for each cell. A side of 0 or 1 yields
  // no triangles.
  for (int y = 0; y + 1 < side; ++y)
    for (int x = 0; x + 1 < side; ++x) {
      const int v = y * side + x;
      // Each cell splits into two triangles with the same winding. For side 181 the first cell
      // gives (0, 181, 1) and (1, 181, 182), and on a flat grid the cross product of their edges
      // points to +y, like the normals set above.
      triangles.insert(triangles.end(), {v, v + side, v + 1, v + 1, v + side, v + side + 1});
    }
  mesh->SetVertices(positions.data(), static_cast<UInt32>(positions.size()));
  mesh->SetChannelArray(kVertexChannelNormal, normals.data(), static_cast<UInt32>(normals.size()),
                        "normals");
  mesh->SetChannelArray(kVertexChannelUV, uvs.data(), static_cast<UInt32>(uvs.size()), "uv");
  mesh->SetTriangles(triangles.data(), static_cast<UInt32>(triangles.size()));
  return mesh;
}

// Built on the first call and shared by the lookup and compression benchmarks. Its highest index
// is 181 * 181 - 1 = 32,760, which fits the 16-bit indices that the shift-and-mask loop writes.
Mesh& Grid181() {  // 181 × 181 vertices: 64,800 triangles
  static Mesh* mesh = MakeGrid(181);
  return *mesh;
}
// Shared by the normal and combining benchmarks. Two copies make 20,000 vertices, so the combined
// indices still fit 16 bits.
Mesh& Grid100() {  // 10,000 vertices
  static Mesh* mesh = MakeGrid(100);
  return *mesh;
}

void BM_GetTriangle_ours(benchmark::State& state) {
  Mesh& mesh = Grid181();
  const UInt32 count = mesh.GetTotalTriangleCount();
  UInt32 t = 0, out[3];
  for (auto _ : state) {
    // 7919 is prime and does not divide 64,800, so the walk visits each triangle once before it
    // repeats, in jumps that are not sequential.
    t = (t + 7919) % count;
    benchmark::DoNotOptimize(mesh.GetTriangle(t, out));
  }
}
void BM_GetTriangle_reference(benchmark::State& state) {
  Mesh& mesh = Grid181();
  const UInt32 count = mesh.GetTotalTriangleCount();
  UInt32 t = 0;
  for (auto _ : state) {
    t = (t + 7919) % count;
    // Declared inside the loop, so every lookup pays for filling a fresh list. Entry 3 * t is the
    // first corner of triangle t.
    TriangleIndices all;
    mesh.GetTriangles(all);
    benchmark::DoNotOptimize(all[3 * t]);
  }
}
BENCHMARK(BM_GetTriangle_ours)->Name("BM_GetTriangle/ours");
BENCHMARK(BM_GetTriangle_reference)->Name("BM_GetTriangle/reference");

// Adds up the packed arrays this grid makes use of. The decompression variants all report their
// rate against this compressed size, not against the decoded bytes, so the rates share one base.
size_t PackedBytes(const CompressedMesh& c) {
  return c.m_Vertices.m_Data.size() + c.m_UV.m_Data.size() + c.m_Normals.m_Data.size() +
         c.m_NormalSigns.m_Data.size() + c.m_Triangles.m_Data.size();
}

// Equal within a few units of float rounding: the engine's loops and the references' may group
// the same sums differently.
bool Close(float a, float b) { return std::fabs(a - b) <= 1e-5f * std::max(1.0f, std::fabs(a)); }
// Each component has its own tolerance: around 200 it is 0.002, and below 1 it is 0.00001. A NaN
// compares false and so counts as a mismatch.
bool Close(const Vector3f& a, const Vector3f& b) {
  return Close(a.x, b.x) && Close(a.y, b.y) && Close(a.z, b.z);
}
bool Close(const Vector2f& a, const Vector2f& b) { return Close(a.x, b.x) && Close(a.y, b.y); }

void BM_MeshDecompress_ours(benchmark::State& state) {
  Mesh& source = Grid181();
  CompressedMesh compressed;
  compressed.Compress(source, 2);
  // One target serves all iterations, so after the first pass the mesh being decoded into already
  // holds data of the same shape.
  Mesh target(kMemBaseObject, kCreateObjectLocked);
  for (auto _ : state) {
    benchmark::DoNotOptimize(compressed.Decompress(target));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(PackedBytes(compressed)));
}
void BM_MeshDecompress_reference(benchmark::State& state) {
  Mesh& source = Grid181();
  CompressedMesh compressed;
  compressed.Compress(source, 2);
  const VertexData& data = source.GetVertexData();
  // Sized for the vertex bytes followed directly by the index bytes of the uncompressed source,
  // which the loop copies in that order.
  std::vector<UInt8> out(data.GetDataSize() + source.GetIndexBuffer().size());
  for (auto _ : state) {
    std::memcpy(out.data(), data.GetDataPtr(), data.GetDataSize());
    std::memcpy(out.data() + data.GetDataSize(), source.GetIndexBuffer().data(),
                source.GetIndexBuffer().size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(PackedBytes(compressed)));
}
// The same decoding as a plain loop: each packed vector read item by item with a shift and a
// mask (from a copy padded so that a word read never passes the end), floats scaled as the
// stored form asks, normals' z rebuilt from x, y and the sign, indices narrowed to 16 bits.
void BM_MeshDecompress_shiftmask(benchmark::State& state) {
  Mesh& source = Grid181();
  CompressedMesh compressed;
  compressed.Compress(source, 2);
  // Reading an item loads eight bytes from the byte where it starts, so the last items would reach
  // past the packed data without the eight extra zero bytes.
  const auto padded = [](const std::vector<UInt8>& data) {
    std::vector<UInt8> out(data);
    out.resize(data.size() + 8, 0);
    return out;
  };
  struct Stream {
    std::vector<UInt8> data;
    int bits;
    UInt32 count;
  };
  const Stream positions{padded(compressed.m_Vertices.m_Data), compressed.m_Vertices.m_BitSize,
                         compressed.m_Vertices.m_NumItems};
  const Stream uvs{padded(compressed.m_UV.m_Data), compressed.m_UV.m_BitSize,
                   compressed.m_UV.m_NumItems};
  const Stream normals{padded(compressed.m_Normals.m_Data), compressed.m_Normals.m_BitSize,
                       compressed.m_Normals.m_NumItems};
  const Stream signs{padded(compressed.m_NormalSigns.m_Data), compressed.m_NormalSigns.m_BitSize,
                     compressed.m_NormalSigns.m_NumItems};
  const Stream triangles{padded(compressed.m_Triangles.m_Data), compressed.m_Triangles.m_BitSize,
                         compressed.m_Triangles.m_NumItems};
  // For 10-bit items, item 3 starts at bit 30: the word is loaded from byte 3 and shifted right by
  // 6. The copy through memcpy allows any alignment, and the lowest bits must come first in
  // memory, as on a little-endian processor. The 64-bit index keeps the bit position from
  // overflowing.
  const auto code = [](const Stream& s, UInt64 i) {
    const UInt64 bit = i * static_cast<UInt64>(s.bits);
    UInt64 word;
    std::memcpy(&word, s.data.data() + bit / 8, 8);
    return static_cast<UInt32>((word >> (bit % 8)) & ((1ull << s.bits) - 1));
  };
  // The largest code maps to m_Start + m_Range and code 0 to m_Start. With 8 bits, a range of 4
  // and a start of -2, the divisor is 255 / 4 = 63.75, so code 255 gives 4 - 2 = 2. A zero range
  // makes the divisor infinite, and each code then decodes to m_Start.
  const auto decode = [&](const Stream& s, const PackedFloatVector& v, float* out) {
    const float divisor = static_cast<float>((1ull << s.bits) - 1) * (1.0f / v.m_Range);
    for (UInt32 i = 0; i < s.count; ++i)
      out[i] = static_cast<float>(code(s, i)) / divisor + v.m_Start;
  };
  // Positions hold three items per vertex, uvs and packed normals two, and the signs one. The
  // buffers are allocated here, so the timed passes only fill them.
  const UInt32 n = positions.count / 3;
  std::vector<float> p(positions.count), uv(uvs.count), xy(normals.count), normal(3 * n);
  std::vector<UInt16> indices(triangles.count);
  const auto run = [&] {
    decode(positions, compressed.m_Vertices, p.data());
    decode(uvs, compressed.m_UV, uv.data());
    decode(normals, compressed.m_Normals, xy.data());
    for (UInt32 i = 0; i < n; ++i) {
      // Rounding in the packed x and y can push their squares slightly above 1. The clamp to 0
      // then avoids the square root of a negative number. As an example, x = 0.6 and y = 0 give zz
      // = 0.64 and z = 0.8.
      const float x = xy[2 * i], y = xy[2 * i + 1], zz = 1.0f - x * x - y * y;
      const float z = zz >= 0.0f ? std::sqrt(zz) : 0.0f;
      normal[3 * i] = x;
      normal[3 * i + 1] = y;
      normal[3 * i + 2] = code(signs, i) != 0 ? z : -z;
    }
    for (UInt32 i = 0; i < triangles.count; ++i)
      indices[i] = static_cast<UInt16>(code(triangles, i));
  };
  // The loop's output must be the engine's decoded mesh.
  run();
  Mesh decoded(kMemBaseObject, kCreateObjectLocked);
  // The order matters: the sizes are compared before memcmp reads the index bytes, and the vertex
  // count before the loop below walks both sets of vertices. Each index takes two bytes.
  bool same = compressed.Decompress(decoded) && decoded.GetVertexCount() == n &&
              decoded.GetIndexBuffer().size() == 2 * indices.size() &&
              std::memcmp(decoded.GetIndexBuffer().data(), indices.data(),
                          decoded.GetIndexBuffer().size()) == 0;
  for (UInt32 i = 0; same && i < n; ++i)
    same = Close(decoded.GetVertexBegin()[i], Vector3f(&p[3 * i])) &&
           Close(decoded.GetNormalBegin()[i], Vector3f(&normal[3 * i])) &&
           Close(decoded.GetChannelBegin<Vector2f>(kVertexChannelUV)[i],
                 Vector2f(uv[2 * i], uv[2 * i + 1]));
  if (!same) {
    // Reports the benchmark as failed with this message. Returning before the timed loop keeps a
    // time for different work out of the results.
    state.SkipWithError("the shift-and-mask loop's mesh differs from the engine's");
    return;
  }
  for (auto _ : state) {
    run();
    benchmark::DoNotOptimize(indices.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(PackedBytes(compressed)));
}
BENCHMARK(BM_MeshDecompress_ours)->Name("BM_MeshDecompress/ours");
BENCHMARK(BM_MeshDecompress_reference)->Name("BM_MeshDecompress/reference");
BENCHMARK(BM_MeshDecompress_shiftmask)->Name("BM_MeshDecompress/shift_mask");

void BM_MeshCompress_ours(benchmark::State& state) {
  Mesh& source = Grid181();
  for (auto _ : state) {
    // A new object per iteration means its allocations and their release are timed with the
    // packing.
    CompressedMesh compressed;
    compressed.Compress(source, 2);
    benchmark::DoNotOptimize(compressed.m_Vertices.m_Data.data());
  }
  // The rate is based on the uncompressed vertex bytes. The index bytes are packed too but not
  // counted.
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(source.GetVertexData().GetDataSize()));
}
BENCHMARK(BM_MeshCompress_ours)->Name("BM_MeshCompress/ours");

// Writes the mesh's vertex block the given number of times, one copy behind the other, as a bound
// for producing that many bytes.
void CopyVertexBytes(benchmark::State& state, Mesh& mesh, int copies) {
  const VertexData& data = mesh.GetVertexData();
  std::vector<UInt8> out(data.GetDataSize() * static_cast<size_t>(copies));
  for (auto _ : state) {
    for (int c = 0; c < copies; ++c)
      std::memcpy(out.data() + c * data.GetDataSize(), data.GetDataPtr(), data.GetDataSize());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

void BM_RecalculateNormals_ours(benchmark::State& state) {
  Mesh& mesh = Grid100();
  // This rewrites the normals of the shared grid, so benchmarks that run later read the
  // recalculated ones. Positions and indices stay the same, so each pass repeats the same work.
  for (auto _ : state) mesh.RecalculateNormals();
}
// The plain accumulation loop: the same area-weighted sums over flat position and index arrays
// into a flat normal array, then normalised.
void BM_RecalculateNormals_reference(benchmark::State& state) {
  Mesh& mesh = Grid100();
  const UInt32 n = mesh.GetVertexCount();
  std::vector<Vector3f> positions(n), normals(n);
  for (UInt32 i = 0; i < n; ++i) positions[i] = mesh.GetVertexBegin()[i];
  // The index buffer is a byte array that holds 16-bit indices, so the count is half its size: 99
  // * 99 * 6 = 58,806.
  const UInt16* indices = reinterpret_cast<const UInt16*>(mesh.GetIndexBuffer().data());
  const size_t indexCount = mesh.GetIndexBuffer().size() / 2;
  for (auto _ : state) {
    // The sums start from zero in every pass. Otherwise they would build on the normalised results
    // of the pass before.
    for (Vector3f& v : normals) v = Vector3f(0, 0, 0);
    for (size_t t = 0; t + 2 < indexCount; t += 3) {
      const UInt32 a = indices[t], b = indices[t + 1], c = indices[t + 2];
      // A triangle with a corner outside the vertex array is left out as a whole, before any
      // position is read.
      if (a >= n || b >= n || c >= n) continue;
      // The cross product is as long as twice the triangle's area. Adding it without normalising
      // is what weights each face by its area.
      const Vector3f face = Cross(positions[b] - positions[a], positions[c] - positions[a]);
      normals[a] += face;
      normals[b] += face;
      normals[c] += face;
    }
    for (Vector3f& v : normals) {
      const float squared = SqrMagnitude(v);
      // A vertex whose sum is zero, such as one no triangle uses, keeps a zero normal instead of
      // being divided by zero.
      if (squared != 0.0f) v *= 1.0f / std::sqrt(squared);
    }
    benchmark::DoNotOptimize(normals.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RecalculateNormals_ours)->Name("BM_RecalculateNormals/ours");
BENCHMARK(BM_RecalculateNormals_reference)->Name("BM_RecalculateNormals/reference");

void BM_CombineMeshes_ours(benchmark::State& state) {
  Mesh& mesh = Grid100();
  Mesh target(kMemBaseObject, kCreateObjectLocked);
  std::vector<MeshCombineEntry> entries(2);
  entries[0].mesh = entries[1].mesh = &mesh;
  // Both entries use the same mesh. The grid spans 0 to 99 in x, so moving the second by 200 keeps
  // the copies apart and makes the result's bounds differ from the source's.
  entries[1].transform.SetTranslate(Vector3f(200, 0, 0));
  for (auto _ : state) MeshCombiner::CombineMeshes(entries, target, true, true);
}
// The same work as a plain loop over flat arrays: positions through the matrix, normals turned,
// uvs copied, indices offset, and the bounds of the result.
void BM_CombineMeshes_reference(benchmark::State& state) {
  Mesh& mesh = Grid100();
  const UInt32 n = mesh.GetVertexCount();
  std::vector<Vector3f> positions(n), normals(n);
  std::vector<Vector2f> uvs(n);
  // The data is pulled out of the mesh before timing, so the plain loop works on separate packed
  // arrays.
  for (UInt32 i = 0; i < n; ++i) {
    positions[i] = mesh.GetVertexBegin()[i];
    normals[i] = mesh.GetNormalBegin()[i];
    uvs[i] = mesh.GetChannelBegin<Vector2f>(kVertexChannelUV)[i];
  }
  const UInt16* indices = reinterpret_cast<const UInt16*>(mesh.GetIndexBuffer().data());
  const size_t indexCount = mesh.GetIndexBuffer().size() / 2;
  Matrix4x4f transforms[2];
  transforms[1].SetTranslate(Vector3f(200, 0, 0));
  std::vector<Vector3f> outPositions(2 * n), outNormals(2 * n);
  std::vector<Vector2f> outUvs(2 * n);
  std::vector<UInt16> outIndices(2 * indexCount);
  Vector3f min, max;
  const auto run = [&] {
    // The bounds start from the first transformed vertex, not from zero, which could wrongly pull
    // the origin into the box. This needs at least one vertex, which the grid has.
    min = transforms[0].MultiplyPoint3(positions[0]);
    max = min;
    for (int c = 0; c < 2; ++c) {
      const Matrix4x4f& m = transforms[c];
      // Offsets both where the vertices are written and what the indices refer to. In the second
      // copy, index 5 becomes 10,005.
      const UInt32 base = c * n;
      for (UInt32 i = 0; i < n; ++i) {
        const Vector3f p = m.MultiplyPoint3(positions[i]);
        outPositions[base + i] = p;
        outNormals[base + i] = m.MultiplyVector3(normals[i]);
        outUvs[base + i] = uvs[i];
        min = Min(min, p);
        max = Max(max, p);
      }
      for (size_t i = 0; i < indexCount; ++i)
        outIndices[c * indexCount + i] = static_cast<UInt16>(indices[i] + base);
    }
  };
  // The loop's output must be the engine's combined mesh: every channel, the indices and the
  // bounds.
  run();
  // The engine combines the same two entries once, outside the timing, to give the result the loop
  // is checked against.
  std::vector<MeshCombineEntry> entries(2);
  entries[0].mesh = entries[1].mesh = &mesh;
  entries[1].transform = transforms[1];
  Mesh combined(kMemBaseObject, kCreateObjectLocked);
  MeshCombiner::CombineMeshes(entries, combined, true, true);
  const AABB& bounds = combined.GetLocalAABB();
  // Sizes are compared first, so memcmp and the loop below never run over arrays of different
  // lengths. The indices must match exactly, while bounds and vertices may differ by the tolerance
  // of Close.
  bool same = combined.GetVertexCount() == 2 * n &&
              combined.GetIndexBuffer().size() == 2 * outIndices.size() &&
              std::memcmp(combined.GetIndexBuffer().data(), outIndices.data(),
                          combined.GetIndexBuffer().size()) == 0 &&
              Close(bounds.GetMin(), min) && Close(bounds.GetMax(), max);
  for (UInt32 i = 0; same && i < 2 * n; ++i)
    same = Close(combined.GetVertexBegin()[i], outPositions[i]) &&
           Close(combined.GetNormalBegin()[i], outNormals[i]) &&
           Close(combined.GetChannelBegin<Vector2f>(kVertexChannelUV)[i], outUvs[i]);
  if (!same) {
    state.SkipWithError("the plain loop's combined mesh differs from the engine's");
    return;
  }
  for (auto _ : state) {
    run();
    benchmark::DoNotOptimize(min);
    benchmark::DoNotOptimize(max);
    benchmark::ClobberMemory();
  }
}
// Two copies equal the vertex bytes of the combined mesh, without transforms, indices or bounds.
void BM_CombineMeshes_memcpy(benchmark::State& state) { CopyVertexBytes(state, Grid100(), 2); }
BENCHMARK(BM_CombineMeshes_ours)->Name("BM_CombineMeshes/ours");
BENCHMARK(BM_CombineMeshes_reference)->Name("BM_CombineMeshes/reference");
BENCHMARK(BM_CombineMeshes_memcpy)->Name("BM_CombineMeshes/memcpy");

}  // namespace

int main(int argc, char** argv) {
  // These benchmarks are registered by a call because their names are put together at run time. It
  // has to come before the run below, while those made with the BENCHMARK macros are already
  // registered when main starts.
  RegisterSkinning();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
