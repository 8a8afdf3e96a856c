// What bit-exactness costs: ours (the library, no fused multiply-add) against Eigen built for
// AVX2 with fused multiply-add, the fastest form it has on this host. The benchmarks register
// only when the processor has both, so the binary runs everywhere.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "BenchData.h"
#include "EigenReference.h"

namespace {

using namespace bench;

void Multiply4x4Ours(benchmark::State& state) {
  MatrixData d;
  for (auto _ : state) {
    MultiplyMatrixArray4x4(d.a.data(), d.b.data(), d.out.data(), kMatrixCount);
    benchmark::DoNotOptimize(d.out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kMatrixCount);
}

void Multiply4x4EigenFma(benchmark::State& state) {
  MatrixData d;
  EigenMatrices a = ToEigen(d.a), b = ToEigen(d.b), out(kMatrixCount);
  for (auto _ : state) {
    EigenMultiply(a, b, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kMatrixCount);
}

void TransformPointsOurs(benchmark::State& state) {
  PointData d;
  for (auto _ : state) {
    TransformPoints3x4(d.m, d.in.data(), sizeof(Vector3f), d.out.data(), sizeof(Vector3f), kPointCount);
    benchmark::DoNotOptimize(d.out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPointCount);
}

void TransformPointsEigenFma(benchmark::State& state) {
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
void SkinOurs(benchmark::State& state) {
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
void SkinEigenFma(benchmark::State& state) {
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

int main(int argc, char** argv) {
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) {
    std::printf("bench_math_eigen_fma: skipped, the processor lacks AVX2 or FMA\n");
    return 0;
  }
  benchmark::RegisterBenchmark("BM_Multiply4x4/ours", Multiply4x4Ours)->MinTime(0.05);
  benchmark::RegisterBenchmark("BM_Multiply4x4/eigenfma", Multiply4x4EigenFma)->MinTime(0.05);
  benchmark::RegisterBenchmark("BM_TransformPoints3x4/ours", TransformPointsOurs)->MinTime(0.05);
  benchmark::RegisterBenchmark("BM_TransformPoints3x4/eigenfma", TransformPointsEigenFma)->MinTime(0.05);
  benchmark::RegisterBenchmark("BM_Skin1Bone/ours", SkinOurs<1>)->MinTime(0.05);
  benchmark::RegisterBenchmark("BM_Skin1Bone/eigenfma", SkinEigenFma<1>)->MinTime(0.05);
  benchmark::RegisterBenchmark("BM_Skin2Bones/ours", SkinOurs<2>)->MinTime(0.05);
  benchmark::RegisterBenchmark("BM_Skin2Bones/eigenfma", SkinEigenFma<2>)->MinTime(0.05);
  benchmark::RegisterBenchmark("BM_Skin4Bones/ours", SkinOurs<4>)->MinTime(0.05);
  benchmark::RegisterBenchmark("BM_Skin4Bones/eigenfma", SkinEigenFma<4>)->MinTime(0.05);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
