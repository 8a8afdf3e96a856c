// What bit-exactness costs: ours (the library, no fused multiply-add) against Eigen built for
// AVX2 with fused multiply-add, the fastest form it has on this host. The benchmarks register
// only when the processor has both, so the binary runs everywhere.
#include <cstdio>

#include "EigenComparison.inc"

namespace {

void Multiply4x4Ours(benchmark::State& state) {
  MatrixData d;
  for (auto _ : state) {
    MultiplyMatrixArray4x4(d.a.data(), d.b.data(), d.out.data(), kMatrixCount);
    benchmark::DoNotOptimize(d.out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kMatrixCount);
}

}  // namespace

int main(int argc, char** argv) {
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) {
    std::printf("bench_math_eigen_fma: skipped, the processor lacks AVX2 or FMA\n");
    return 0;
  }
  RegisterEigenComparison("eigenfma", Multiply4x4Ours);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
