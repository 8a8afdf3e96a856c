// The engine's whole frame: a scene korva-mkdata writes (1,000 or 5,000 mesh renderers over 10
// pixel-lit materials, 2 pixel lights, 100 script behaviours with Update, two particle systems of
// 1,000 particles, one skinned mesh bent every frame), one player frame per iteration through the
// real player loop (AppController::Repaint on the manual clock), main-thread wall time.
//   ours: the frame with every GL call going to a counting no-op table (the engine's own cost,
//     the driver excluded).
//   floor: the same frame's GL call sequence, recorded once, issued from its pre-recorded arrays
//     into the same no-op table by a plain loop: what the frame costs when nothing but the calls
//     is left. The counters check that both issue the same number of calls.
//   BM_FrameOnLlvmpipe/ours: the same frames on the ES 2.0 device on Mesa's llvmpipe.
// Counters: GL calls and draws per frame, microseconds per renderer (the frame over the count).
//
// The engine starts as korva-testhost --bundle starts it, on a bundle this program writes first;
// in place of the NUnit run the benchmarks step frames.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "ManagedBenchHost.h"
#include "gfx/GLFunctions.h"
#include "platform/linux/TimeSource.h"
#include "player/PlayerStartup.h"
#include "player/PreloadManager.h"
#include "player/shell/AppController.h"
#include "player/shell/GlesContext.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMaterials = 10;
constexpr int kBehaviours = 100;
// Frames on the real device before a measurement: the particle systems (500 a second, 2 s of
// life) reach their 1,000 particles, and every buffer and program the scene needs exists.
constexpr int kWarmFrames = 80;

enum GLFunctionId {
#define KORVA_GL_ID(ret, name, params) kGL_##name,
  KORVA_GL_FUNCTIONS(KORVA_GL_ID)
#undef KORVA_GL_ID
      kGLFunctionCount
};

// --- The counting no-op table ---

uint64_t g_Counts[kGLFunctionCount];
GLuint g_NextName = 1u << 20;  // names the no-op table hands out, far above the device's own

template <typename F, int Id>
struct CountCall;
template <typename R, typename... A, int Id>
struct CountCall<R(GL_APIENTRY*)(A...), Id> {
  static R GL_APIENTRY Call(A...) {
    ++g_Counts[Id];
    return R();
  }
};

// Object names still come out of the Gen calls, so code that creates one mid-frame keeps a
// distinct name as on a real device.
template <int Id>
void GL_APIENTRY CountGen(GLsizei n, GLuint* names) {
  ++g_Counts[Id];
  for (GLsizei i = 0; i < n; ++i) names[i] = g_NextName++;
}

GLFunctions MakeCountingTable() {
  GLFunctions table;
#define KORVA_GL_COUNT(ret, name, params) \
  table.name = &CountCall<decltype(table.name), kGL_##name>::Call;
  KORVA_GL_FUNCTIONS(KORVA_GL_COUNT)
#undef KORVA_GL_COUNT
  table.GenBuffers = &CountGen<kGL_GenBuffers>;
  table.GenTextures = &CountGen<kGL_GenTextures>;
  table.GenFramebuffers = &CountGen<kGL_GenFramebuffers>;
  table.GenRenderbuffers = &CountGen<kGL_GenRenderbuffers>;
  return table;
}

const GLFunctions g_CountingTable = MakeCountingTable();

uint64_t TotalCalls() {
  uint64_t total = 0;
  for (uint64_t count : g_Counts) total += count;
  return total;
}

uint64_t DrawCalls() { return g_Counts[kGL_DrawElements] + g_Counts[kGL_DrawArrays]; }

void ClearCounts() {
  for (uint64_t& count : g_Counts) count = 0;
}

// --- The recorded call sequence the floor issues ---

// One recorded call: the function that issues it again and where its arguments are.
struct TapeEntry {
  void (*issue)(const uint64_t* arguments);
  uint32_t offset;
};
std::vector<TapeEntry> g_Tape;
std::vector<uint64_t> g_TapeArguments;  // 8-byte cells: every GL argument fits their alignment
// The recorded frame as text, one call a line (its number in the table and its arguments, a
// pointer as "p"), written where KORVA_FRAME_BENCH_CALLS names a file: two builds' sequences of
// the same frame then compare with diff.
std::string g_TapeText;

template <typename T>
void AppendArgument(std::string& text, T value) {
  if constexpr (std::is_pointer_v<T>) {
    text += " p";
  } else if constexpr (std::is_floating_point_v<T>) {
    char cell[32];
    std::snprintf(cell, sizeof cell, " %.9g", static_cast<double>(value));
    text += cell;
  } else {
    text += ' ';
    text += std::to_string(value);
  }
}

template <typename F, F GLFunctions::*Member, int Id>
struct TapeCall;
template <typename R, typename... A, R (GL_APIENTRY* GLFunctions::*Member)(A...), int Id>
struct TapeCall<R(GL_APIENTRY*)(A...), Member, Id> {
  using Arguments = std::tuple<A...>;
  static_assert(alignof(Arguments) <= alignof(uint64_t));
  static R GL_APIENTRY Record(A... arguments) {
    const size_t offset = g_TapeArguments.size();
    g_TapeArguments.resize(offset + (sizeof(Arguments) + 7) / 8);
    new (&g_TapeArguments[offset]) Arguments(arguments...);
    g_Tape.push_back({&Issue, static_cast<uint32_t>(offset)});
    g_TapeText += std::to_string(Id);
    (AppendArgument(g_TapeText, arguments), ...);
    g_TapeText += '\n';
    return (g_CountingTable.*Member)(arguments...);
  }
  // Pointer arguments keep the address the engine passed; the no-op table never reads them.
  static void Issue(const uint64_t* cell) {
    std::apply(gGL.*Member, *reinterpret_cast<const Arguments*>(cell));
  }
};

GLFunctions MakeTapeTable() {
  GLFunctions table;
#define KORVA_GL_TAPE(ret, name, params) \
  table.name = &TapeCall<decltype(table.name), &GLFunctions::name, kGL_##name>::Record;
  KORVA_GL_FUNCTIONS(KORVA_GL_TAPE)
#undef KORVA_GL_TAPE
  return table;
}

// --- The scene ---

std::string g_Root, g_Bundle;
int g_LoadedLevel = 0;  // level 0 holds 1,000 renderers, level 1 5,000

int LevelOf(int renderers) { return renderers == 1000 ? 0 : 1; }

// A level of `renderers` cubes in a block in front of the camera (10 × 10 per layer), the first
// 100 bobbing by script.
void WriteLevel(std::ofstream& out, int renderers) {
  out << "object \"Main Camera\" 0 0 -14\n";
  out << "camera \"Main Camera\" background=0.1,0.1,0.2,1 far=100\n";
  out << "ambient 0.3,0.3,0.3,1\n";
  out << "object \"Light A\" -3 4 -4\nlight \"Light A\" point color=1,0.9,0.8,1 range=80\n";
  out << "object \"Light B\" 3 -2 -4\nlight \"Light B\" point color=0.6,0.7,1,1 range=80\n";
  for (int i = 0; i < renderers; ++i) {
    const int column = i % 10, row = (i / 10) % 10, layer = i / 100;
    char line[160];
    std::snprintf(line, sizeof line, "object \"Cube %d\" %.2f %.2f %.2f\n", i, -2.7 + 0.6 * column,
                  -2.7 + 0.6 * row, 0.6 * layer);
    out << line;
    out << "scale \"Cube " << i << "\" 0.3 0.3 0.3\n";
    out << "meshrenderer \"Cube " << i << "\" \"Cube\" \"Lit " << i % kMaterials << "\"\n";
    if (i < kBehaviours) out << "script \"Cube " << i << "\" FrameBench.Bobber phase=" << i << "\n";
  }
  for (int system = 0; system < 2; ++system) {
    out << "object \"Sparks " << system << "\" " << (system == 0 ? -2 : 2) << " -3 -2\n";
    out << "rotate \"Sparks " << system << "\" -90 0 0\n";
    out << "particles \"Sparks " << system << "\" \"Glow\" rate=500 lifetime=2 speed=1 size=0.1\n";
  }
  out << "object \"Strip\" 0 -3 -3\n";
  out << "object \"Bone0\" 0 0 0 parent \"Strip\"\n";
  for (int bone = 1; bone < 4; ++bone)
    out << "object \"Bone" << bone << "\" 0 0.8 0 parent \"Bone" << bone - 1 << "\"\n";
  out << "skinnedmeshrenderer \"Strip\" \"Lit 0\"\n";
  out << "script \"Strip\" FrameBench.SkinnedStrip bones=[Bone0;Bone1;Bone2;Bone3]\n";
}

// Writes the bundle with korva-mkdata into a folder of its own; false after saying why.
bool WriteBundle(const char* program) {
  const fs::path root =
      fs::temp_directory_path() / ("korva-frame-bench-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "source");
  for (const char* file : {KORVA_FRAME_BENCH_DIR "/pixel-lit.shader",
                           KORVA_SOURCE_DIR "/tools/mkdata/sample/particle-add.shader",
                           KORVA_SOURCE_DIR "/tools/mkdata/sample/checker.png",
                           KORVA_SOURCE_DIR "/tools/mkdata/sample/glow.png"})
    fs::copy_file(file, root / "source" / fs::path(file).filename());
  const fs::path description = root / "source" / "frame.txt";
  {
    // The assets go with the first level; the second level's objects use them from there.
    std::ofstream out(description);
    out << "builtin-resources\nassembly FrameBench.dll\n";
    for (int renderers : {1000, 5000}) {
      out << "level\n";
      if (renderers == 1000) {
        out << "shader pixel-lit.shader\nshader particle-add.shader\n";
        out << "texture \"Checker\" checker.png\ntexture \"Glow\" glow.png\n";
        out << "material \"Glow\" \"Sample/Particle Add\" _MainTex=Glow\n";
        for (int m = 0; m < kMaterials; ++m)
          out << "material \"Lit " << m
              << "\" \"FrameBench/Pixel Lit\" _MainTex=Checker _Color=" << 0.5 + 0.05 * m << ",0.8,"
              << 1.0 - 0.05 * m << ",1\n";
        out << "mesh \"Cube\" cube\n";
      }
      WriteLevel(out, renderers);
    }
  }
  g_Root = root.string();
  g_Bundle = (root / "bundle").string();
  const std::string command = std::string(KORVA_MKDATA_PROGRAM) + " --managed " +
                              KORVA_MANAGED_FOLDER + " " + description.string() + " " + g_Bundle +
                              "/Data > " + (root / "mkdata.log").string() + " 2>&1";
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "%s: korva-mkdata failed (%s)\n", program,
                 (root / "mkdata.log").string().c_str());
    return false;
  }
  return true;
}

uint64_t FrameTicks() {
  return 1000000000ull / static_cast<uint64_t>(AppController::GetTargetFrameRateClamped());
}

void StepFrame() {
  TimeSource::Advance(FrameTicks());
  GetAppController()->Repaint();
}

// Loads the level of `renderers` (not additively) and runs frames on the real device: the
// warm-up frames after a load, a few otherwise (the benchmark library calls a benchmark more
// than once).
void Prepare(int renderers) {
  const int level = LevelOf(renderers);
  static int warmed = -1;
  if (level != g_LoadedLevel) {
    PreloadLevelOperation* operation = LoadLevelAsync("", level, false, false);
    if (operation == nullptr) std::abort();
    while (!operation->IsDone()) GetPreloadManager().Update();
    operation->Release();
    g_LoadedLevel = level;
  }
  const int frames = warmed == level ? 3 : kWarmFrames;
  for (int i = 0; i < frames; ++i) StepFrame();
  warmed = level;
}

void ReportPerFrame(benchmark::State& state, int renderers, double seconds, uint64_t calls,
                    uint64_t draws) {
  const double frames = static_cast<double>(state.iterations());
  state.counters["gl_calls"] = static_cast<double>(calls) / frames;
  state.counters["draws"] = static_cast<double>(draws) / frames;
  state.counters["us_per_renderer"] = seconds * 1e6 / frames / renderers;
}

void BM_FrameOurs(benchmark::State& state, int renderers) {
  Prepare(renderers);
  const GLFunctions saved = gGL;
  gGL = g_CountingTable;
  ClearCounts();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    StepFrame();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const uint64_t calls = TotalCalls(), draws = DrawCalls();
  gGL = saved;
  ReportPerFrame(state, renderers, seconds, calls, draws);
}

void BM_FrameFloor(benchmark::State& state, int renderers) {
  Prepare(renderers);
  const GLFunctions saved = gGL;
  // One frame into the no-op table first (the state the measured frames start from), then the
  // recorded one.
  gGL = g_CountingTable;
  StepFrame();
  g_Tape.clear();
  g_TapeArguments.clear();
  g_TapeText.clear();
  gGL = MakeTapeTable();
  StepFrame();
  gGL = g_CountingTable;
  if (const char* path = std::getenv("KORVA_FRAME_BENCH_CALLS"))
    std::ofstream(std::string(path) + "." + std::to_string(renderers)) << g_TapeText;
  const std::vector<TapeEntry> tape = g_Tape;
  const std::vector<uint64_t> arguments = g_TapeArguments;
  ClearCounts();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const uint64_t* cells = arguments.data();
    for (const TapeEntry& call : tape) call.issue(cells + call.offset);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const uint64_t calls = TotalCalls(), draws = DrawCalls();
  gGL = saved;
  ReportPerFrame(state, renderers, seconds, calls, draws);
}

void BM_FrameOnLlvmpipe(benchmark::State& state, int renderers) {
  Prepare(renderers);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    StepFrame();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  ReportPerFrame(state, renderers, seconds, 0, 0);
}

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  // The host keeps every presented frame for its captures; the player keeps none.
  GetAppController()->GetContext()->SetFrameSink(nullptr);
  for (int renderers : {1000, 5000}) {
    const std::string count = std::to_string(renderers);
    benchmark::RegisterBenchmark(("BM_Frame/ours/" + count).c_str(), BM_FrameOurs, renderers)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_Frame/floor/" + count).c_str(), BM_FrameFloor, renderers)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_FrameOnLlvmpipe/ours/" + count).c_str(), BM_FrameOnLlvmpipe,
                                 renderers)
        ->UseRealTime()
        ->MinTime(0.5)
        ->Unit(benchmark::kMillisecond);
  }
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) {
  if (!WriteBundle(argv[0])) return 1;
  const int status = RunManagedBenchOnBundle(argc, argv, g_Bundle, "FrameBench.dll");
  std::error_code ignored;
  fs::remove_all(g_Root, ignored);
  return status;
}
