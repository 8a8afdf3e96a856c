// The host side of the benchmarks that boot the whole engine as korva-testhost does and, in
// place of the NUnit run, time the static loops of a managed bench assembly: booting, finding
// the loops class, calling its methods and the frame loop most of them share.
#pragma once

#include <benchmark/benchmark.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <string>

#include "BenchLoopErrors.h"

// RunNUnitConsole, which each benchmark defines to register and run its benchmarks.
#include "EngineTestHost.h"

// Boots the engine on an empty level (korva-testhost --no-bundle) with `assembly` of the managed
// folder as the test assembly. The command line is kept for the benchmark options.
int RunManagedBenchWithoutBundle(int argc, char** argv, const char* assembly);
// The same on the bundle folder `bundle` (korva-testhost --bundle).
int RunManagedBenchOnBundle(int argc, char** argv, const std::string& bundle, const char* assembly);

// The loops class `name` of namespace `space`; nullptr, having said "<program>: <assembly> did
// not load", when the assembly did not bring it.
MonoClass* FindBenchLoops(const char* name, const char* space, const char* assembly);

// The fast-call entry of the static method `method` of `loops` taking `arguments` values; a
// missing method ends the run with "<program>: no <class>.<method>".
void* BenchEntry(MonoClass* loops, const char* method, int arguments = 1);

// Calls the one-value static method `method` of `loops`, which returns a `Result`; a managed
// exception ends the run.
template <typename Result>
Result CallBenchLoop(MonoClass* loops, const char* method, int value) {
  MonoException* exception = nullptr;
  const Result result = reinterpret_cast<Result (*)(int, MonoException**)>(
      BenchEntry(loops, method))(value, &exception);
  if (exception != nullptr) BenchLoopRaised(loops, method, exception);
  return result;
}

// Registers nothing: reads the benchmark options kept at boot, runs what the benchmark registered
// and shuts the library down. What RunNUnitConsole returns once its benchmarks are registered.
int RunRegisteredBenchmarks();

// setup(setupValue), then one player frame per iteration through Frames(1), which returns the
// script bytes it allocated, summed into the "bytes_per_frame" counter; teardown(teardownValue)
// after; their results are not read.
void RunBenchFrames(benchmark::State& state, MonoClass* loops, const char* setup, int setupValue,
                    const char* teardown, int teardownValue = 0);

// loop(1) once per iteration, its int result kept from the optimiser. False when it threw: the
// benchmark is marked failed and its iterations end there.
bool RunBenchCalls(benchmark::State& state, MonoClass* loops, const char* loop);
