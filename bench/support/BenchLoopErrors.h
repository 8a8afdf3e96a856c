// How a benchmark names a managed exception raised by the loops it times: the exception's class,
// message and stack on stderr, and then either that benchmark marked failed (the others still
// run) or, outside a benchmark, the run ended with exit status 1 instead of an abort.
#pragma once

#include <benchmark/benchmark.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

// Ends the run (exit status 1) after a managed exception in `method`, with "<program>:
// <class>.<method> raised" and the exception's class, message and stack.
[[noreturn]] void BenchLoopRaised(MonoClass* loops, const char* method,
                                  MonoException* exception = nullptr);

// After a call into the loops inside a benchmark: false when it raised, having printed the
// exception's class, message and stack and marked the benchmark failed with them (the other
// benchmarks still run); the caller then returns.
bool BenchLoopFailed(benchmark::State& state, MonoException* exception);
