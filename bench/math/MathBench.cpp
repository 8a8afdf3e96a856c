// 4x4 products, point transforms and skinning: ours against Eigen (vectorised) and glm in the
// same run, and the skinning kernels against a memcpy of the vertex bytes they move.
#include <benchmark/benchmark.h>

#include <cstring>
#include <glm/glm.hpp>

#include "BenchData.h"
#include "EigenReference.h"

namespace {

using namespace bench;

// Built on the first call and then shared by the three product benchmarks, which get it as const
// and write to buffers of their own.
const MatrixData& Matrices() {
  static const MatrixData data;
  return data;
}
const PointData& Points() {
  static const PointData data;
  return data;
}
// Not const, because the skinning variants all write into the one out array. Each pass reads only
// the inputs and overwrites the whole output, so the order of the benchmarks does not change the
// work.
SkinData& Skin() {
  static SkinData data;
  return data;
}

// The 64 bytes are sixteen 4-byte floats. A glm::mat4 also stores its columns one after another,
// so the copy needs no transposing.
std::vector<glm::mat4> ToGlm(const std::vector<Matrix4x4f>& m) {
  std::vector<glm::mat4> out(m.size());
  for (size_t i = 0; i < m.size(); ++i) std::memcpy(&out[i], m[i].m_Data, 64);
  return out;
}

// ---- 4x4 product

void BM_Multiply4x4_Ours(benchmark::State& state) {
  const MatrixData& d = Matrices();
  // Allocated before the loop, so the allocation is not timed.
  std::vector<Matrix4x4f> out(kMatrixCount);
  for (auto _ : state) {
    for (int i = 0; i < kMatrixCount; ++i) MultiplyMatrices4x4(&d.a[i], &d.b[i], &out[i]);
    // Handing over the pointer makes the buffer visible to the outside, and the clobber then
    // counts as a read of all such memory. Without the pair the compiler could drop the stores of
    // a result that nobody reads.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  // Items are single matrix products, so the reported rate compares directly across the three
  // variants.
  state.SetItemsProcessed(state.iterations() * kMatrixCount);
}

void BM_Multiply4x4_Eigen(benchmark::State& state) {
  // The conversion to Eigen's type happens here, outside the timing, and out is sized up front
  // because EigenMultiply does not grow it.
  EigenMatrices a = ToEigen(Matrices().a), b = ToEigen(Matrices().b), out(kMatrixCount);
  for (auto _ : state) {
    EigenMultiply(a, b, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kMatrixCount);
}

void BM_Multiply4x4_Glm(benchmark::State& state) {
  std::vector<glm::mat4> a = ToGlm(Matrices().a), b = ToGlm(Matrices().b), out(kMatrixCount);
  for (auto _ : state) {
    for (int i = 0; i < kMatrixCount; ++i) out[i] = a[i] * b[i];
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kMatrixCount);
}

// ---- point transform

void BM_TransformPoints_Ours(benchmark::State& state) {
  const PointData& d = Points();
  std::vector<Vector3f> out(kPointCount);
  for (auto _ : state) {
    // Both strides are the size of one Vector3f, so the points are read and written tightly
    // packed.
    TransformPoints3x4(d.m, d.in.data(), sizeof(Vector3f), out.data(), sizeof(Vector3f),
                       kPointCount);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPointCount);
}

void BM_TransformPoints_Eigen(benchmark::State& state) {
  const PointData& d = Points();
  // Eigen takes the same sixteen floats as an affine transform, which lets the product skip the
  // bottom row.
  Eigen::Affine3f m(Eigen::Map<const Eigen::Matrix4f>(d.m.m_Data));
  std::vector<Vector3f> out(kPointCount);
  for (auto _ : state) {
    EigenTransformPoints(m, d.in, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPointCount);
}

void BM_TransformPoints_Glm(benchmark::State& state) {
  const PointData& d = Points();
  glm::mat4 m;
  std::memcpy(&m, d.m.m_Data, 64);
  std::vector<glm::vec3> in(kPointCount), out(kPointCount);
  // This relies on glm::vec3 and Vector3f both being three packed floats, so that one block copy
  // fills the whole array.
  std::memcpy(in.data(), d.in.data(), kPointCount * sizeof(Vector3f));
  for (auto _ : state) {
    // The w of 1 brings in the translation column. The fourth component of the result is dropped
    // without a divide, which is right for an affine matrix.
    for (int i = 0; i < kPointCount; ++i) out[i] = glm::vec3(m * glm::vec4(in[i], 1.0f));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPointCount);
}

// ---- skinning, 48-byte vertices with normals and tangents

template <int kBones>
const void* InfluencesFor(const SkinData& d) {
  // The kernels take the influences as an untyped pointer, so the record type returned here must
  // match the table slot chosen for the same kBones. A value other than 1 or 2 yields the
  // four-bone records.
  if constexpr (kBones == 1)
    return d.one.data();
  else if constexpr (kBones == 2)
    return d.two.data();
  else
    return d.four.data();
}
// One bone is a bare 4-byte index, two bones are two weights and two indices (16 bytes), and four
// bones are four of each (32 bytes).
constexpr int InfluenceBytes(int bones) { return bones == 1 ? 4 : bones == 2 ? 16 : 32; }
constexpr int SkinSlot(int bones) { return bones == 1 ? 0 : bones == 2 ? 1 : 2; }

template <int kBones>
void BM_Skin_Ours(benchmark::State& state) {
  SkinData& d = Skin();
  // The table is laid out in groups of six entries per bone count, so 1, 2 and 4 bones pick
  // entries 4, 10 and 16.
  SkinVerticesFunc skin = kSkinVerticesTable[SkinSlot(kBones) * 6 + 4];
  for (auto _ : state) {
    // The kernel gets its range as a begin and an end pointer over the input floats instead of a
    // vertex count.
    skin(d.palette.data(), d.in.data(), d.in.data() + d.in.size(), InfluencesFor<kBones>(d),
         d.out.data());
    benchmark::DoNotOptimize(d.out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kVertexCount);
  // With two bones a vertex counts as 2 * 12 * 4 + 16 = 112 bytes. The other skinning variants use
  // the same figure, so their byte rates can be compared.
  state.SetBytesProcessed(state.iterations() * d.BytesPerPass(InfluenceBytes(kBones)));
}

template <int kBones>
void BM_Skin_Eigen(benchmark::State& state) {
  SkinData& d = Skin();
  EigenMatrices palette = ToEigen(d.palette);
  for (auto _ : state) {
    // The template argument and the influence array must agree: EigenSkin<1> uses each element
    // directly as a palette index, while the other two read weights and indices from a record.
    if constexpr (kBones == 1)
      EigenSkin<1>(palette, d.in.data(), kVertexCount, d.one.data(), d.out.data());
    else if constexpr (kBones == 2)
      EigenSkin<2>(palette, d.in.data(), kVertexCount, d.two.data(), d.out.data());
    else
      EigenSkin<4>(palette, d.in.data(), kVertexCount, d.four.data(), d.out.data());
    benchmark::DoNotOptimize(d.out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kVertexCount);
  state.SetBytesProcessed(state.iterations() * d.BytesPerPass(InfluenceBytes(kBones)));
}

template <int kBones>
void BM_Skin_Glm(benchmark::State& state) {
  SkinData& d = Skin();
  std::vector<glm::mat4> palette = ToGlm(d.palette);
  for (auto _ : state) {
    // The cursors are reset for every pass, since the inner loop advances them to the end of the
    // arrays.
    const float* in = d.in.data();
    float* out = d.out.data();
    for (int v = 0; v < kVertexCount; ++v, in += kVertexFloats, out += kVertexFloats) {
      glm::mat4 b;
      if constexpr (kBones == 1) {
        b = palette[d.one[v]];
      } else if constexpr (kBones == 2) {
        const BoneInfluence2& w = d.two[v];
        b = palette[w.boneIndex[0]] * w.weight[0] + palette[w.boneIndex[1]] * w.weight[1];
      } else {
        const BoneInfluence& w = d.four[v];
        b = palette[w.boneIndex[0]] * w.weight[0] + palette[w.boneIndex[1]] * w.weight[1] +
            palette[w.boneIndex[2]] * w.weight[2] + palette[w.boneIndex[3]] * w.weight[3];
      }
      // Keeps the upper left 3x3 part and so drops the translation, which must not move normals
      // and tangents.
      glm::mat3 rotation(b);
      glm::vec3 p = glm::vec3(b * glm::vec4(in[0], in[1], in[2], 1.0f));
      glm::vec3 n = rotation * glm::vec3(in[3], in[4], in[5]);
      glm::vec3 t = rotation * glm::vec3(in[8], in[9], in[10]);
      // The vertices are raw floats, so the results are stored one by one: position at 0 to 2,
      // normal at 3 to 5, tangent at 8 to 10. The uv pair and the tangent's fourth float pass
      // through unchanged.
      out[0] = p.x, out[1] = p.y, out[2] = p.z, out[3] = n.x, out[4] = n.y, out[5] = n.z;
      out[6] = in[6], out[7] = in[7];
      out[8] = t.x, out[9] = t.y, out[10] = t.z, out[11] = in[11];
    }
    benchmark::DoNotOptimize(d.out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kVertexCount);
  state.SetBytesProcessed(state.iterations() * d.BytesPerPass(InfluenceBytes(kBones)));
}

// The bandwidth bound: the vertex bytes in and out (and the influence records read) as plain
// copies.
template <int kBones>
void BM_Skin_Memcpy(benchmark::State& state) {
  SkinData& d = Skin();
  // The influence records need a destination of their own, because out is filled by the vertex
  // copy. It takes 1, 4 or 8 MiB for one, two or four bones.
  std::vector<char> influenceSink(size_t(kVertexCount) * InfluenceBytes(kBones));
  for (auto _ : state) {
    std::memcpy(d.out.data(), d.in.data(), d.in.size() * sizeof(float));
    std::memcpy(influenceSink.data(), InfluencesFor<kBones>(d), influenceSink.size());
    benchmark::DoNotOptimize(d.out.data());
    benchmark::DoNotOptimize(influenceSink.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kVertexCount);
  state.SetBytesProcessed(state.iterations() * d.BytesPerPass(InfluenceBytes(kBones)));
}

}  // namespace

// The part before the slash is shared by all variants of one task, so a name filter can select the
// whole group. MinTime asks for at least 0.05 seconds of measuring per benchmark.
BENCHMARK(BM_Multiply4x4_Ours)->Name("BM_Multiply4x4/ours")->MinTime(0.05);
BENCHMARK(BM_Multiply4x4_Eigen)->Name("BM_Multiply4x4/eigen")->MinTime(0.05);
BENCHMARK(BM_Multiply4x4_Glm)->Name("BM_Multiply4x4/glm")->MinTime(0.05);
BENCHMARK(BM_TransformPoints_Ours)->Name("BM_TransformPoints3x4/ours")->MinTime(0.05);
BENCHMARK(BM_TransformPoints_Eigen)->Name("BM_TransformPoints3x4/eigen")->MinTime(0.05);
BENCHMARK(BM_TransformPoints_Glm)->Name("BM_TransformPoints3x4/glm")->MinTime(0.05);
// Each bone count is its own instantiation, so the branches on kBones are settled at compile time
// and cost nothing in the loops.
BENCHMARK(BM_Skin_Ours<1>)->Name("BM_Skin1Bone/ours")->MinTime(0.05);
BENCHMARK(BM_Skin_Eigen<1>)->Name("BM_Skin1Bone/eigen")->MinTime(0.05);
BENCHMARK(BM_Skin_Glm<1>)->Name("BM_Skin1Bone/glm")->MinTime(0.05);
BENCHMARK(BM_Skin_Memcpy<1>)->Name("BM_Skin1Bone/memcpy")->MinTime(0.05);
BENCHMARK(BM_Skin_Ours<2>)->Name("BM_Skin2Bones/ours")->MinTime(0.05);
BENCHMARK(BM_Skin_Eigen<2>)->Name("BM_Skin2Bones/eigen")->MinTime(0.05);
BENCHMARK(BM_Skin_Glm<2>)->Name("BM_Skin2Bones/glm")->MinTime(0.05);
BENCHMARK(BM_Skin_Memcpy<2>)->Name("BM_Skin2Bones/memcpy")->MinTime(0.05);
BENCHMARK(BM_Skin_Ours<4>)->Name("BM_Skin4Bones/ours")->MinTime(0.05);
BENCHMARK(BM_Skin_Eigen<4>)->Name("BM_Skin4Bones/eigen")->MinTime(0.05);
BENCHMARK(BM_Skin_Glm<4>)->Name("BM_Skin4Bones/glm")->MinTime(0.05);
BENCHMARK(BM_Skin_Memcpy<4>)->Name("BM_Skin4Bones/memcpy")->MinTime(0.05);

BENCHMARK_MAIN();
