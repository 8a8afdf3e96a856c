// Log throughput: a formatted, flushed log message against one write(2) of a line, both into
// /dev/null so the terminal's speed does not count.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "core/Log.h"

namespace {

// Points standard output at /dev/null while it lives.
class QuietStdout {
 public:
  QuietStdout() {
    // Text buffered earlier goes to the real output first; flushed after the switch it would be
    // lost in /dev/null.
    fflush(stdout);
    // The duplicate keeps the real output open while descriptor 1 points elsewhere.
    m_Saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~QuietStdout() {
    // What stdio still holds must go out before descriptor 1 is restored, or the benchmark's
    // messages would show up in the real output.
    fflush(stdout);
    dup2(m_Saved, 1);
    close(m_Saved);
  }

 private:
  int m_Saved;
};

void LogOurs(benchmark::State& state) {
  QuietStdout quiet;
  for (auto _ : state)
    WriteLogMessage("Shader compiled with 3 warnings", 0, "Runtime/Graphics/Shader", 120, 1, 0, 0);
  state.SetItemsProcessed(state.iterations());
}

void LogWrite(benchmark::State& state) {
  QuietStdout quiet;
  const char line[] =
      "Shader compiled with 3 warnings\n \n(Filename: Runtime/Graphics/Shader Line: 120)\n\n";
  // The size of the array counts the terminating zero, so one is taken off to write just the text.
  for (auto _ : state) benchmark::DoNotOptimize(write(1, line, sizeof line - 1));
  state.SetItemsProcessed(state.iterations());
}

void PrintConsoleOurs(benchmark::State& state) {
  QuietStdout quiet;
  for (auto _ : state) PrintConsole("Loading level %d of %d\n", 3, 7);
  state.SetItemsProcessed(state.iterations());
}

void PrintConsoleWrite(benchmark::State& state) {
  QuietStdout quiet;
  // This is the text PrintConsole has to format from 3 and 7, ready-made here, so the loop pays
  // for the system call alone.
  const char line[] = "Loading level 3 of 7\n";
  for (auto _ : state) benchmark::DoNotOptimize(write(1, line, sizeof line - 1));
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(LogOurs)->Name("BM_LogMessage/ours")->MinTime(0.05);
BENCHMARK(LogWrite)->Name("BM_LogMessage/write")->MinTime(0.05);
BENCHMARK(PrintConsoleOurs)->Name("BM_PrintConsole/ours")->MinTime(0.05);
BENCHMARK(PrintConsoleWrite)->Name("BM_PrintConsole/write")->MinTime(0.05);

BENCHMARK_MAIN();
