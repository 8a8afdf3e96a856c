// The same products, point transforms and skinning against Eigen's scalar path (this binary is
// built with vectorisation off for Eigen; ours is the same library code as in bench_math).
#include "EigenComparison.inc"

namespace {

void Multiply4x4Ours(benchmark::State& state) {
  MatrixData d;
  for (auto _ : state) {
    for (int i = 0; i < kMatrixCount; ++i) MultiplyMatrices4x4(&d.a[i], &d.b[i], &d.out[i]);
    benchmark::DoNotOptimize(d.out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kMatrixCount);
}

}  // namespace

int main(int argc, char** argv) {
  RegisterEigenComparison("eigenscalar", Multiply4x4Ours);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
