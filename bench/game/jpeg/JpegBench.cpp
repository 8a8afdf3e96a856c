// The script JPEG encoder at quality 75. BM_JpegEncode/ours: a texture's pixels read, the tables
// built and the whole file written by JpegEncoder, for 8 x 8 (the fixed cost: the tables of
// 65 535 entries and the headers), 480 x 320, 960 x 640 and 2048 x 1536, with the megapixels per
// second. BM_JpegEncode/cjpeg and /cjpeg_nosimd: `cjpeg -baseline -quality 75 -dct float
// -sample 1x1,1x1,1x1` of the same pixels as a PPM file, run as a program each iteration (its
// start-up included, which the 8 x 8 case shows). BM_JpegEncode/csharp_floor: the same file from
// the same texture written as plainly as C# allows on the same runtime (JpegEncodeFloor.cs says
// what it does); its set-up checks that the file is ours byte for byte.
//
// The engine starts as korva-testhost --no-bundle starts it; in place of the NUnit run the
// benchmarks run, calling the managed loops of PlatformServicesBench.dll.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ManagedBenchHost.h"

extern char** environ;

namespace {

MonoClass* g_Loops = nullptr;
std::string g_Folder;

const int kSizes[][2] = {{8, 8}, {480, 320}, {960, 640}, {2048, 1536}};

// The pattern the managed loops draw, as a binary PPM.
std::string WritePattern(int width, int height) {
  const std::string path =
      g_Folder + "/pattern-" + std::to_string(width) + "x" + std::to_string(height) + ".ppm";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return path;
  std::fprintf(file, "P6\n%d %d\n255\n", width, height);
  std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      row[x * 3] = static_cast<unsigned char>((x ^ y) & 255);
      row[x * 3 + 1] = static_cast<unsigned char>((2 * x + y) & 255);
      row[x * 3 + 2] = static_cast<unsigned char>((x * y / 64) & 255);
    }
    std::fwrite(row.data(), 1, row.size(), file);
  }
  std::fclose(file);
  return path;
}

void SetPixelsPerSecond(benchmark::State& state) {
  const double pixels = static_cast<double>(state.range(0)) * static_cast<double>(state.range(1));
  state.counters["MP_per_s"] =
      benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Ours(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  CallBenchLoop<int>(g_Loops, "Setup", (width << 16) | height);
  for (auto _ : state) benchmark::DoNotOptimize(CallBenchLoop<int>(g_Loops, "Encode", 1));
  CallBenchLoop<int>(g_Loops, "Teardown", 0);
  SetPixelsPerSecond(state);
}

void BM_Floor(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  CallBenchLoop<int>(g_Loops, "Setup", (width << 16) | height);
  if (CallBenchLoop<int>(g_Loops, "CheckFloor", 0) != 0) {
    CallBenchLoop<int>(g_Loops, "Teardown", 0);
    state.SkipWithError("the floor's file differs from the encoder's");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(CallBenchLoop<int>(g_Loops, "FloorEncode", 1));
  CallBenchLoop<int>(g_Loops, "Teardown", 0);
  SetPixelsPerSecond(state);
}

void RunCjpeg(benchmark::State& state, bool simd) {
  const std::string input =
      WritePattern(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<std::string> words = {"cjpeg", "-baseline", "-quality",    "75",       "-dct",
                                    "float", "-sample",   "1x1,1x1,1x1", "-outfile", "/dev/null"};
  words.push_back(input);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // libjpeg-turbo's switch for its plain C code paths.
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  if (!simd) environment.emplace_back("JSIMD_FORCENONE=1");
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  for (auto _ : state) {
    pid_t child = 0;
    if (posix_spawnp(&child, "cjpeg", nullptr, nullptr, argv.data(), envp.data()) != 0) {
      state.SkipWithError("cjpeg did not start");
      break;
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("cjpeg failed");
      break;
    }
  }
  std::remove(input.c_str());
  SetPixelsPerSecond(state);
}

void BM_Cjpeg(benchmark::State& state) { RunCjpeg(state, true); }
void BM_CjpegNoSimd(benchmark::State& state) { RunCjpeg(state, false); }

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("JpegBenchLoops", "", "PlatformServicesBench.dll");
  if (g_Loops == nullptr) return 1;
  char folder[] = "/tmp/korva-jpeg-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  g_Folder = folder;
  const std::pair<const char*, void (*)(benchmark::State&)> runs[] = {
      {"BM_JpegEncode/ours", &BM_Ours},
      {"BM_JpegEncode/csharp_floor", &BM_Floor},
      {"BM_JpegEncode/cjpeg", &BM_Cjpeg},
      {"BM_JpegEncode/cjpeg_nosimd", &BM_CjpegNoSimd},
  };
  for (const auto& size : kSizes)
    for (const auto& run : runs)
      benchmark::RegisterBenchmark(run.first, run.second)
          ->Args({size[0], size[1]})
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
  const int result = RunRegisteredBenchmarks();
  rmdir(folder);
  return result;
}

int main(int argc, char** argv) {
  return RunManagedBenchWithoutBundle(argc, argv, "PlatformServicesBench.dll");
}
