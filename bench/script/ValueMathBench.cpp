// Script value-type math per frame: Vector3 add and normalise, Quaternion × Vector3 and
// Matrix4x4 × Matrix4x4, as managed loops over the engine's types (ours), the same loops over
// System.Numerics in the same runtime, and the same loops in C++ over the engine's native math.

#include <benchmark/benchmark.h>
#include <mono/metadata/class.h>

#include <cstdlib>
#include <string>

#include "ScriptBenchRuntime.h"
#include "math/Matrix4x4f.h"
#include "math/Quaternionf.h"
#include "math/Vector3f.h"
#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"

namespace {

// Times whole loops of this many steps, so that the cost of entering managed code is spread over
// 4,096 operations. The shared runner receives FindLoops from main, and that fills g_Loops. The
// managed benchmarks then look up their loop by name, so FindLoops must have succeeded before they
// run. The C++ loops need none of this state.
constexpr int kSteps = 4096;

// There is no instance parameter because the loops are called as static methods. The types must
// match the managed signature, since the cast in FindLoop checks nothing.
typedef float (*LoopEntry)(int count, MonoException** exception);

MonoClass* g_Loops = nullptr;

LoopEntry FindLoop(const char* name) {
  MonoMethod* method = mono_class_get_method_from_name(g_Loops, name, 1);
  // A name that doesn't match a one-argument method stops the program here, before a null entry
  // can be called.
  if (method == nullptr) std::abort();
  return reinterpret_cast<LoopEntry>(GetFastCallEntry(method));
}

void RunManaged(benchmark::State& state, const char* name) {
  LoopEntry loop = FindLoop(name);
  for (auto _ : state) {
    MonoException* exception = nullptr;
    benchmark::DoNotOptimize(loop(kSteps, &exception));
    // After an exception the returned float means nothing, so the benchmark is marked as failed.
    if (exception != nullptr) {
      state.SkipWithError("the managed loop raised");
      return;
    }
  }
  // Counts steps and not loop calls, so the rate reads as operations per second.
  state.SetItemsProcessed(state.iterations() * kSteps);
}

// Each step uses the result of the one before, so the steps can't be reordered or skipped, and
// returning a component keeps the loop alive.
__attribute__((noinline)) float NativeAddNormalize(int n) {
  Vector3f acc(0.1f, 0.2f, 0.3f);
  const Vector3f step(1.0f, 2.0f, 3.0f);
  for (int i = 0; i < n; ++i) acc = NormalizeSafe(acc + step);
  return acc.x;
}

__attribute__((noinline)) float NativeRotate(int n) {
  // These are the sine and cosine of 5 degrees, which makes a unit quaternion turning 10 degrees
  // about x. The vector therefore keeps its length, apart from rounding, over all the steps.
  const Quaternionf q(0.0871557f, 0.0f, 0.0f, 0.9961947f);
  Vector3f v(0.0f, 1.0f, 0.0f);
  for (int i = 0; i < n; ++i) v = RotateVectorByQuaternion(q, v);
  return v.y;
}

__attribute__((noinline)) float NativeMatrixMultiply(int n) {
  Matrix4x4f r;
  // Here the same two numbers are matrix entries, so this block turns by 5 degrees. Its
  // determinant is 1, so repeated products don't scale it up.
  r.Get(0, 0) = 0.9961947f;
  r.Get(0, 1) = -0.0871557f;
  r.Get(1, 0) = 0.0871557f;
  r.Get(1, 1) = 0.9961947f;
  Matrix4x4f m;
  for (int i = 0; i < n; ++i) m *= r;
  return m[0];
}

void RunNative(benchmark::State& state, float (*loop)(int)) {
  for (auto _ : state) benchmark::DoNotOptimize(loop(kSteps));
  state.SetItemsProcessed(state.iterations() * kSteps);
}

void BM_AddNormalizeOurs(benchmark::State& s) { RunManaged(s, "Vector3AddNormalize"); }
void BM_AddNormalizeNumerics(benchmark::State& s) { RunManaged(s, "NumericsVector3AddNormalize"); }
void BM_AddNormalizeCpp(benchmark::State& s) { RunNative(s, &NativeAddNormalize); }
void BM_RotateOurs(benchmark::State& s) { RunManaged(s, "QuaternionRotate"); }
void BM_RotateNumerics(benchmark::State& s) { RunManaged(s, "NumericsQuaternionRotate"); }
void BM_RotateCpp(benchmark::State& s) { RunNative(s, &NativeRotate); }
void BM_MatrixOurs(benchmark::State& s) { RunManaged(s, "MatrixMultiply"); }
void BM_MatrixNumerics(benchmark::State& s) { RunManaged(s, "NumericsMatrixMultiply"); }
void BM_MatrixCpp(benchmark::State& s) { RunNative(s, &NativeMatrixMultiply); }

BENCHMARK(BM_AddNormalizeOurs)->Name("BM_Vector3AddNormalize/ours");
BENCHMARK(BM_AddNormalizeNumerics)->Name("BM_Vector3AddNormalize/system_numerics");
BENCHMARK(BM_AddNormalizeCpp)->Name("BM_Vector3AddNormalize/cpp_O2");
BENCHMARK(BM_RotateOurs)->Name("BM_QuaternionTimesVector3/ours");
BENCHMARK(BM_RotateNumerics)->Name("BM_QuaternionTimesVector3/system_numerics");
BENCHMARK(BM_RotateCpp)->Name("BM_QuaternionTimesVector3/cpp_O2");
BENCHMARK(BM_MatrixOurs)->Name("BM_Matrix4x4Product/ours");
BENCHMARK(BM_MatrixNumerics)->Name("BM_Matrix4x4Product/system_numerics");
BENCHMARK(BM_MatrixCpp)->Name("BM_Matrix4x4Product/cpp_O2");

// Returns false if the class isn't found, so a missing assembly shows up before a loop is looked
// up.
bool FindLoops(MonoManager& manager) {
  g_Loops = manager.FindClass("ValueMathLoops", "KorvaValueMathBench");
  return g_Loops != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  return RunScriptOnlyBenchmarks(argc, argv, {"KorvaEngine.dll", "", "KorvaValueMathBench.dll"},
                                 &FindLoops);
}
