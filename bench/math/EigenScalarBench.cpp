// The same products, point transforms and skinning against Eigen's scalar path (this binary is
// built with vectorisation off for Eigen; ours is the same library code as in bench_math).
#include <benchmark/benchmark.h>

#include "BenchData.h"
#include "EigenReference.h"

namespace {

using namespace bench;

void BM_Multiply4x4_Ours(benchmark::State& state) {
  MatrixData d;
  for (auto _ : state) {
    for (int i = 0; i < kMatrixCount; ++i) MultiplyMatrices4x4(&d.a[i], &d.b[i], &d.out[i]);
    benchmark::DoNotOptimize(d.out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kMatrixCount);
}

void BM_Multiply4x4_EigenScalar(benchmark::State& state) {
  MatrixData d;
  EigenMatrices a = ToEigen(d.a), b = ToEigen(d.b), out(kMatrixCount);
  for (auto _ : state) {
    EigenMultiply(a, b, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kMatrixCount);
}

void BM_TransformPoints_Ours(benchmark::State& state) {
  PointData d;
  for (auto _ : state) {
    TransformPoints3x4(d.m, d.in.data(), sizeof(Vector3f), d.out.data(), sizeof(Vector3f), kPointCount);
    benchmark::DoNotOptimize(d.out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPointCount);
}

void BM_TransformPoints_EigenScalar(benchmark::State& state) {
  PointData d;
  Eigen::Affine3f m(Eigen::Map<const Eigen::Matrix4f>(d.m.m_Data));
  for (auto _ : state) {
    EigenTransformPoints(m, d.in, d.out);
    benchmark::DoNotOptimize(d.out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPointCount);
}

SkinData& Skin() {
  static SkinData data;
  return data;
}

template <int kBones>
void BM_Skin_Ours(benchmark::State& state) {
  SkinData& d = Skin();
  int slot = kBones == 1 ? 0 : kBones == 2 ? 1 : 2;
  const void* influences = kBones == 1 ? static_cast<const void*>(d.one.data())
                           : kBones == 2 ? static_cast<const void*>(d.two.data())
                                         : static_cast<const void*>(d.four.data());
  for (auto _ : state) {
    kSkinVerticesTable[slot * 6 + 4](d.palette.data(), d.in.data(), d.in.data() + d.in.size(), influences,
                                     d.out.data());
    benchmark::DoNotOptimize(d.out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kVertexCount);
}

template <int kBones>
void BM_Skin_EigenScalar(benchmark::State& state) {
  SkinData& d = Skin();
  EigenMatrices palette = ToEigen(d.palette);
  for (auto _ : state) {
    if constexpr (kBones == 1) EigenSkin<1>(palette, d.in.data(), kVertexCount, d.one.data(), d.out.data());
    else if constexpr (kBones == 2) EigenSkin<2>(palette, d.in.data(), kVertexCount, d.two.data(), d.out.data());
    else EigenSkin<4>(palette, d.in.data(), kVertexCount, d.four.data(), d.out.data());
    benchmark::DoNotOptimize(d.out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kVertexCount);
}

}  // namespace

BENCHMARK(BM_Multiply4x4_Ours)->Name("BM_Multiply4x4/ours")->MinTime(0.05);
BENCHMARK(BM_Multiply4x4_EigenScalar)->Name("BM_Multiply4x4/eigenscalar")->MinTime(0.05);
BENCHMARK(BM_TransformPoints_Ours)->Name("BM_TransformPoints3x4/ours")->MinTime(0.05);
BENCHMARK(BM_TransformPoints_EigenScalar)->Name("BM_TransformPoints3x4/eigenscalar")->MinTime(0.05);
BENCHMARK(BM_Skin_Ours<1>)->Name("BM_Skin1Bone/ours")->MinTime(0.05);
BENCHMARK(BM_Skin_EigenScalar<1>)->Name("BM_Skin1Bone/eigenscalar")->MinTime(0.05);
BENCHMARK(BM_Skin_Ours<2>)->Name("BM_Skin2Bones/ours")->MinTime(0.05);
BENCHMARK(BM_Skin_EigenScalar<2>)->Name("BM_Skin2Bones/eigenscalar")->MinTime(0.05);
BENCHMARK(BM_Skin_Ours<4>)->Name("BM_Skin4Bones/ours")->MinTime(0.05);
BENCHMARK(BM_Skin_EigenScalar<4>)->Name("BM_Skin4Bones/eigenscalar")->MinTime(0.05);

BENCHMARK_MAIN();
