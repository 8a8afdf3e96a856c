// The engine's whole frame: a scene korva-mkdata writes (1,000 or 5,000 mesh renderers over 10
// pixel-lit materials, 2 pixel lights, 100 script behaviours with Update, two particle systems of
// 1,000 particles, one skinned mesh bent every frame), one player frame per iteration through the
// real player loop (AppController::Repaint on the manual clock), main-thread wall time.
//   ours: the frame with every GL call going to a counting no-op table (the engine's own cost,
//     the driver excluded).
//   floor: the same frame's GL call sequence, recorded once, issued from its pre-recorded arrays
//     into the same no-op table by a plain loop: what the frame costs when nothing but the calls
//     is left. The counters check that both issue the same number of calls.
//   fair: the work the frame must do written by hand over arrays built from the level (world
//     matrices and their products with the camera's, culling, light choice, the draw list's sort,
//     the draw statistic, the particle quads), issuing the same calls with its own values; its
//     stream, values included, is checked equal to the engine's before anything is timed.
//   BM_FrameOnLlvmpipe/ours: the same frames on the ES 2.0 device on Mesa's llvmpipe.
//   ours and fair are timed in one loop, in alternating blocks of frames (see PairedFrames), so
//     that a busy machine's slow and fast stretches fall on both alike.
// Counters: GL calls and draws per frame, microseconds per renderer (the frame over the count).
//
// The engine starts as korva-testhost --bundle starts it, on a bundle this program writes first;
// in place of the NUnit run the benchmarks step frames.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "ManagedBenchHost.h"
#include "baseclasses/GameObject.h"
#include "camera/Camera.h"
#include "core/Ticks.h"
#include "geometry/AABB.h"
#include "geometry/Intersection.h"
#include "gfx/GLFunctions.h"
#include "gfx/GfxDevice.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "graphics/Transform.h"
#include "lighting/Light.h"
#include "lighting/RenderSettings.h"
#include "math/ColorSpace.h"
#include "mesh/Mesh.h"
#include "meshrenderers/MeshFilter.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleSystemParticles.h"
#include "particles/ParticleSystemRenderer.h"
#include "platform/linux/TimeSource.h"
#include "player/PlayerStartup.h"
#include "player/PreloadManager.h"
#include "player/shell/AppController.h"
#include "player/shell/GlesContext.h"
#include "renderer/Renderer.h"
#include "renderer/Scene.h"
#include "settings/QualitySettings.h"
#include "shaders/Material.h"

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
  // Points the call's data argument (its last, a pointer) at other bytes of the same size.
  void (*point)(uint64_t* arguments, const void* data);
  // The call's first argument when it is a number (a location, a program), else 0.
  int64_t (*first)(const uint64_t* arguments);
  uint32_t offset;
  uint32_t dataOffset, dataSize;  // the bytes the call passed by pointer, in g_TapeData
  int id;
};
std::vector<TapeEntry> g_Tape;
std::vector<uint64_t> g_TapeArguments;  // 8-byte cells: every GL argument fits their alignment
std::vector<uint8_t> g_TapeData;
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

// The bytes behind the data pointer of the calls that pass values by pointer: uniform values
// (count elements) and buffer contents (size bytes); 0 for every other call.
template <int Id, typename Arguments>
size_t PointedBytes(const Arguments& a) {
  constexpr size_t kElement =
      Id == kGL_Uniform1fv || Id == kGL_Uniform1iv                                 ? 4
      : Id == kGL_Uniform2fv || Id == kGL_Uniform2iv                               ? 8
      : Id == kGL_Uniform3fv || Id == kGL_Uniform3iv                               ? 12
      : Id == kGL_Uniform4fv || Id == kGL_Uniform4iv || Id == kGL_UniformMatrix2fv ? 16
      : Id == kGL_UniformMatrix3fv                                                 ? 36
      : Id == kGL_UniformMatrix4fv                                                 ? 64
                                                                                   : 0;
  if constexpr (kElement != 0) return kElement * static_cast<size_t>(std::get<1>(a));
  if constexpr (Id == kGL_BufferSubData) return static_cast<size_t>(std::get<2>(a));
  return 0;
}

template <typename F, F GLFunctions::*Member, int Id>
struct TapeCall;
template <typename R, typename... A, R (GL_APIENTRY* GLFunctions::*Member)(A...), int Id>
struct TapeCall<R(GL_APIENTRY*)(A...), Member, Id> {
  using Arguments = std::tuple<A...>;
  static_assert(alignof(Arguments) <= alignof(uint64_t));
  static constexpr size_t kLast = sizeof...(A) == 0 ? 0 : sizeof...(A) - 1;
  static R GL_APIENTRY Record(A... arguments) {
    const size_t offset = g_TapeArguments.size();
    g_TapeArguments.resize(offset + (sizeof(Arguments) + 7) / 8);
    const Arguments& recorded = *new (&g_TapeArguments[offset]) Arguments(arguments...);
    size_t bytes = 0;
    const size_t dataOffset = g_TapeData.size();
    if constexpr (sizeof...(A) != 0) {
      if constexpr (std::is_pointer_v<std::tuple_element_t<kLast, Arguments>>) {
        bytes = PointedBytes<Id>(recorded);
        const auto* data = reinterpret_cast<const uint8_t*>(std::get<kLast>(recorded));
        if (data != nullptr) g_TapeData.insert(g_TapeData.end(), data, data + bytes);
      }
    }
    g_Tape.push_back({&Issue, &Point, &First, static_cast<uint32_t>(offset),
                      static_cast<uint32_t>(dataOffset), static_cast<uint32_t>(bytes), Id});
    g_TapeText += std::to_string(Id);
    (AppendArgument(g_TapeText, arguments), ...);
    g_TapeText += '\n';
    return (g_CountingTable.*Member)(arguments...);
  }
  // Pointer arguments keep the address the engine passed; the no-op table never reads them.
  static void Issue(const uint64_t* cell) {
    std::apply(gGL.*Member, *reinterpret_cast<const Arguments*>(cell));
  }
  static int64_t First(const uint64_t* cell) {
    if constexpr (sizeof...(A) != 0) {
      using Head = std::tuple_element_t<0, Arguments>;
      if constexpr (std::is_integral_v<Head>)
        return static_cast<int64_t>(std::get<0>(*reinterpret_cast<const Arguments*>(cell)));
    }
    return 0;
  }
  static void Point(uint64_t* cell, const void* data) {
    if constexpr (sizeof...(A) != 0) {
      using Last = std::tuple_element_t<kLast, Arguments>;
      if constexpr (std::is_pointer_v<Last> && std::is_const_v<std::remove_pointer_t<Last>>)
        std::get<kLast>(*reinterpret_cast<Arguments*>(cell)) = static_cast<Last>(data);
    }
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
                           KORVA_SOURCE_DIR "/content/sample/particle-add.shader",
                           KORVA_SOURCE_DIR "/content/sample/checker.png",
                           KORVA_SOURCE_DIR "/content/sample/glow.png"})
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

// One frame into the no-op table first (the state the measured frames start from), then one
// recorded into g_Tape; the recording table stays in place. With forgetUniforms the programs'
// kept uniform values are forgotten before the recorded frame, so that each program's first draw
// in it sets every uniform the program has.
void RecordFrame(bool forgetUniforms = false) {
  gGL = g_CountingTable;
  StepFrame();
  g_Tape.clear();
  g_TapeArguments.clear();
  g_TapeData.clear();
  g_TapeText.clear();
  if (forgetUniforms && GetGfxDevice().GetRenderer() == kGfxRendererOpenGLES20)
    static_cast<GfxDeviceGLES20&>(GetGfxDevice()).ForgetAllProgramUniforms();
  gGL = MakeTapeTable();
  StepFrame();
}

bool IsUniformCall(const TapeEntry& call) {
  return call.dataSize != 0 && call.id >= kGL_Uniform1f && call.id <= kGL_UniformMatrix4fv;
}

void BM_FrameFloor(benchmark::State& state, int renderers) {
  Prepare(renderers);
  const GLFunctions saved = gGL;
  RecordFrame();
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

// --- The fair floor: the frame's own work by hand over pre-built arrays ---
//
// What a frame must do for this scene, written as plain loops over arrays built once from the
// loaded level: each renderer's world matrix from its position, rotation and scale and its
// products with the camera's; its world bounds culled against the camera's frustum; for each lit
// renderer the lights that reach it, ranked by importance, as many as the quality's pixel-light
// count drawn in additive passes; the draw list sorted by the loop's keys (first passes first,
// material, pass, nearer first, object; farther first for the particles); the draw statistic;
// each particle's camera-facing quad. The GL calls are the recorded frame's, each value the
// engine computes pointed at the floor's own result for that draw, so the set-up can check that
// the floor's stream (calls, arguments and the values behind them) is the engine's.
class FairFloor {
 public:
  // Builds the arrays from the level as the last frame left it, and the call sequence from that
  // frame's recording (g_Tape); false after saying why it cannot.
  bool Build(const GLFunctions& device);
  // One frame: the work, then the calls; a uniform call whose value the program already holds
  // (the last one it was given) is left out, as the engine's device does.
  void Frame() {
    Compute();
    uint64_t* cells = m_Arguments.data();
    const size_t n = m_Tape.size();
    for (size_t i = 0; i < n; ++i) {
      const TapeEntry& call = m_Tape[i];
      const int slot = m_Slots[i];
      if (slot == kDrawSlot) {
        // The draw statistic's time, read around the draw call as the engine's devices do.
        const uint64_t start = ReadSpanCounter();
        call.issue(cells + call.offset);
        m_DrawTime += SpanCounterToTicks(ReadSpanCounter() - start);
        continue;
      }
      if (slot >= 0) {
        Kept& kept = m_Kept[static_cast<size_t>(slot)];
        if (kept.valid && std::memcmp(kept.bytes, m_Data[i], call.dataSize) == 0) continue;
        std::memcpy(kept.bytes, m_Data[i], call.dataSize);
        kept.valid = true;
      }
      call.issue(cells + call.offset);
    }
  }
  // Forgets the values the programs hold (as ForgetAllProgramUniforms does for the engine's).
  void ForgetUniforms() {
    for (Kept& kept : m_Kept) kept.valid = false;
  }
  const std::string& Failure() const { return m_Failure; }

 private:
  struct Item {
    Vector3f position, scale;
    Quaternionf rotation;
    Matrix4x4f fixedWorld;  // a skinned renderer draws with the matrix its skin was built for
    bool fixed = false;
    AABB localAABB;
    float invScale = 1.0f;
    int material = 0;    // index in m_Materials
    int particles = -1;  // index in m_Systems, for a particle system
    uint32_t triangles = 0, vertices = 0;
  };
  struct LightData {
    Vector3f position;
    float range = 0.0f, strength = 0.0f;  // strength: luminance × intensity
    AABB bounds;
    float position4[4], color[4];
  };
  struct MaterialData {
    int id = 0;
    int rank = 0;  // its place among the materials by instance id
    float color[4];
  };
  struct System {
    std::vector<Vector3f> position;
    std::vector<float> rotation, size;
    std::vector<ColorRGBA32> color;
    Matrix4x4f viewParticle;  // the camera's view times the system's particle-to-world
    float sizeLimit = 0.0f;   // the perspective size cap over the view depth
    std::vector<ParticleVertex> quads;
  };
  struct Draw {
    int object;
    int light;  // -1 for the base pass and the particles
  };
  // A visible object's record in the draw list, as one key in the loop's order: for the opaque
  // records the additive flag (first passes first), the material's rank by instance id, the
  // distance (nearer first) and the object; for the particles the distance (farther first) and
  // the object.
  static constexpr int kObjectBits = 20, kMaterialBits = 10;
  static uint64_t DistanceBits(float sortDistance) {
    if (sortDistance == 0.0f) sortDistance = 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &sortDistance, 4);
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
  }
  static uint64_t OpaqueKey(int object, bool additive, int materialRank, float sortDistance) {
    return (uint64_t(additive) << 63) | (uint64_t(materialRank) << 52) |
           ((0xFFFFFFFFu - DistanceBits(sortDistance)) << kObjectBits) | uint64_t(object);
  }
  static uint64_t TransparentKey(int object, float sortDistance) {
    return (DistanceBits(sortDistance) << kObjectBits) | uint64_t(object);
  }
  static int KeyObject(uint64_t key) { return static_cast<int>(key & ((1u << kObjectBits) - 1)); }
  static bool KeyAdditive(uint64_t key) { return (key >> 63) != 0; }

  void Compute();
  void WriteQuads(System& system);

  std::vector<Item> m_Objects;
  std::vector<LightData> m_Lights;
  std::vector<MaterialData> m_Materials;
  std::vector<System> m_Systems;
  Matrix4x4f m_ViewProjection, m_Projection;
  Plane m_Planes[6];
  Vector3f m_CameraPosition;
  float m_Ambient[4];
  int m_PixelLights = 0;

  // Per frame.
  std::vector<Matrix4x4f> m_Worlds;
  std::vector<AABB> m_WorldAABBs;
  std::vector<std::array<int8_t, 2>> m_ObjectLights;  // the additive lights of each object
  std::vector<uint64_t> m_Opaque, m_Transparent;
  std::vector<Draw> m_Draws;
  uint64_t m_DrawCount = 0, m_TriangleCount = 0, m_VertexCount = 0;
  int64_t m_DrawTime = 0;

  // What the calls read: one entry per draw of each value the engine computes.
  std::vector<Matrix4x4f> m_MVP, m_ObjectToWorld;
  std::vector<std::array<float, 4>> m_LightPosition, m_LightColor, m_Color;

  // Fills m_Tape, m_Arguments and m_Constants from the engine's recorded frame with every
  // uniform each draw's program has, also those the engine left out because the program held
  // their value: a left-out call is the program's call at its first draw in the frame, with the
  // value last sent to that location. False after saying why when the frame has another form.
  bool CompleteUniforms();

  std::vector<TapeEntry> m_Tape;
  std::vector<uint64_t> m_Arguments;
  std::vector<uint8_t> m_Constants;
  // Per call of m_Tape: the bytes it passes and, for a uniform, its (program, location) slot in
  // m_Kept (kDrawSlot for a draw, -1 otherwise).
  std::vector<const void*> m_Data;
  std::vector<int> m_Slots;
  static constexpr int kDrawSlot = -2;
  struct Kept {
    bool valid = false;
    uint8_t bytes[64];
  };
  std::vector<Kept> m_Kept;
  std::string m_Failure;
};

void FairFloor::Compute() {
  const size_t n = m_Objects.size();
  m_Worlds.resize(n);
  m_WorldAABBs.resize(n);
  m_ObjectLights.resize(n);
  m_Opaque.clear();
  m_Transparent.clear();
  for (size_t i = 0; i < n; ++i) {
    const Item& o = m_Objects[i];
    Matrix4x4f& world = m_Worlds[i];
    if (o.fixed)
      world = o.fixedWorld;
    else
      world.SetTRS(o.position, o.rotation, o.scale);
    const AABB box = o.particles >= 0 ? o.localAABB : TransformAABBByMatrix(o.localAABB, world);
    m_WorldAABBs[i] = box;
    if (!TestAABBAgainstFrustum(box, m_Planes)) continue;
    const float sortDistance = -SqrMagnitude(box.m_Center - m_CameraPosition);
    const int object = static_cast<int>(i);
    if (o.particles >= 0) {
      m_Transparent.push_back(TransparentKey(object, sortDistance));
      continue;
    }
    const int rank = m_Materials[static_cast<size_t>(o.material)].rank;
    m_Opaque.push_back(OpaqueKey(object, false, rank, sortDistance));
    // The lights reaching the object, most important first.
    int candidates[2], count = 0;
    float importance[2];
    for (size_t l = 0; l < m_Lights.size() && count < 2; ++l) {
      const LightData& light = m_Lights[l];
      if (!TestAABBOverlap(box, light.bounds)) continue;
      const Vector3f d = light.position - world.GetPosition();
      const float s2 = o.invScale * o.invScale;
      Sphere sphere;
      sphere.center =
          Vector3f(Dot(d, Vector3f(world.Get(0, 0), world.Get(1, 0), world.Get(2, 0))),
                   Dot(d, Vector3f(world.Get(0, 1), world.Get(1, 1), world.Get(2, 1))),
                   Dot(d, Vector3f(world.Get(0, 2), world.Get(1, 2), world.Get(2, 2)))) *
          s2;
      sphere.radius = light.range * o.invScale;
      if (!TestSphereAABB(o.localAABB, sphere)) continue;
      const float d2 = SqrMagnitude(box.m_Center - light.position);
      importance[count] = light.strength / (1.0f + d2 * 25.0f / (light.range * light.range));
      candidates[count++] = static_cast<int>(l);
    }
    if (count == 2 && importance[1] > importance[0]) std::swap(candidates[0], candidates[1]);
    const int pixel = std::min(count, m_PixelLights);
    m_ObjectLights[i] = {static_cast<int8_t>(pixel > 0 ? candidates[0] : -1),
                         static_cast<int8_t>(pixel > 1 ? candidates[1] : -1)};
    if (pixel > 0) m_Opaque.push_back(OpaqueKey(object, true, rank, sortDistance));
  }
  std::sort(m_Opaque.begin(), m_Opaque.end());
  std::sort(m_Transparent.begin(), m_Transparent.end());

  // The draws, each with the values its calls read.
  m_Draws.clear();
  size_t k = 0;
  const auto draw = [&](int object, int light) {
    const Item& o = m_Objects[static_cast<size_t>(object)];
    m_Draws.push_back({object, light});
    ++m_DrawCount;
    m_TriangleCount += o.triangles;
    m_VertexCount += o.vertices;
    if (k >= m_MVP.size()) return false;  // more draws than the recorded frame: Build says so
    if (o.particles >= 0) {
      m_MVP[k] = m_Projection;  // the quads are written in camera space
    } else {
      m_MVP[k] = m_ViewProjection;
      m_MVP[k] *= m_Worlds[static_cast<size_t>(object)];
      m_ObjectToWorld[k] = m_Worlds[static_cast<size_t>(object)];
      std::memcpy(m_Color[k].data(), m_Materials[static_cast<size_t>(o.material)].color, 16);
      if (light >= 0) {
        std::memcpy(m_LightPosition[k].data(), m_Lights[static_cast<size_t>(light)].position4, 16);
        std::memcpy(m_LightColor[k].data(), m_Lights[static_cast<size_t>(light)].color, 16);
      }
    }
    ++k;
    return true;
  };
  for (const uint64_t key : m_Opaque) {
    const int object = KeyObject(key);
    if (!KeyAdditive(key)) {
      draw(object, -1);
      continue;
    }
    for (int8_t light : m_ObjectLights[static_cast<size_t>(object)])
      if (light >= 0) draw(object, light);
  }
  for (const uint64_t key : m_Transparent) {
    const int object = KeyObject(key);
    WriteQuads(m_Systems[static_cast<size_t>(m_Objects[static_cast<size_t>(object)].particles)]);
    draw(object, -1);
  }
}

// Four corners a particle, facing the camera, turned by the particle's rotation, its size capped
// by the renderer's largest screen share; one texture tile.
void FairFloor::WriteQuads(System& system) {
  const size_t n = system.position.size();
  system.quads.resize(4 * n);
  ParticleVertex* out = system.quads.data();
  static const float kU[4] = {0, 1, 1, 0}, kV[4] = {1, 1, 0, 0};
  for (size_t i = 0; i < n; ++i, out += 4) {
    const float c = std::cos(system.rotation[i]), s = std::sin(system.rotation[i]);
    const Vector3f P = system.viewParticle.MultiplyPoint3(system.position[i]);
    const float limit = -system.sizeLimit * P.z;
    const float h = (limit < system.size[i] ? limit : system.size[i]) * 0.5f;
    const Vector3f r = Vector3f(c, -s, 0) * h, u = Vector3f(s, c, 0) * h;
    const Vector3f corners[4] = {P - r + u, P + r + u, P + r - u, P - r - u};
    for (int corner = 0; corner < 4; ++corner) {
      ParticleVertex& v = out[corner];
      v.position = corners[corner];
      v.normal = Vector3f(0, 0, 1);
      v.color = system.color[i];
      v.u = kU[corner];
      v.v = kV[corner];
      v.tangent[0] = kU[corner];
      v.tangent[1] = kV[corner];
      v.tangent[2] = 0.0f;
      v.tangent[3] = 0.0f;
    }
  }
}

bool FairFloor::Build(const GLFunctions& device) {
  const auto fail = [&](const std::string& why) {
    m_Failure = why;
    return false;
  };
  std::vector<::Object*> found;
  ::Object::FindObjectsOfType(Camera::GetClassIDStatic(), &found, false);
  if (found.size() != 1) return fail("the scene holds no single camera");
  Camera& camera = *static_cast<Camera*>(found[0]);
  const Matrix4x4f& view = camera.GetWorldToCameraMatrix();
  m_Projection = camera.GetProjectionMatrix();
  m_ViewProjection = m_Projection;
  m_ViewProjection *= view;
  FrustumPlanesFromMatrix(m_ViewProjection, m_Planes);
  m_CameraPosition = camera.QueryComponent<Transform>()->GetPosition();
  const ColorRGBAf ambient = ConvertToActiveColorSpace(GetRenderSettings()->GetAmbientLight());
  const float half[4] = {ambient.r * 0.5f, ambient.g * 0.5f, ambient.b * 0.5f, ambient.a * 0.5f};
  std::memcpy(m_Ambient, half, sizeof half);
  m_PixelLights = GetQualitySettingsPtr()->GetCurrent().pixelLightCount;

  found.clear();
  ::Object::FindObjectsOfType(Light::GetClassIDStatic(), &found, false);
  for (::Object* object : found) {
    Light& light = *static_cast<Light*>(object);
    if (light.GetType() != kLightKindPoint) return fail("a light that is not a point light");
    LightData data;
    data.position = light.GetWorldPosition();
    data.range = light.GetRange();
    const ColorRGBAf& color = light.GetColor();
    data.strength = (0.3f * color.r + 0.59f * color.g + 0.11f * color.b) * light.GetIntensity();
    data.bounds = AABB(data.position, Vector3f(data.range, data.range, data.range));
    const Vector3f& p = data.position;
    const float position4[4] = {p.x, p.y, p.z, 1.0f};
    std::memcpy(data.position4, position4, 16);
    const ColorRGBAf& c = light.GetConvertedFinalColor();
    const float final[4] = {c.r, c.g, c.b, c.a};
    std::memcpy(data.color, final, 16);
    m_Lights.push_back(data);
  }
  if (m_Lights.size() > 2) return fail("more than two lights");

  // The renderers in the scene's order, the order the culler hands them to the loop.
  Korva::Scene& scene = *GetScenePtr();
  const ShaderLab::PropertyName colorName("_Color");
  for (int handle = 0; handle < scene.GetNodeCount(); ++handle) {
    BaseRenderer* base = scene.GetNode(handle).renderer;
    if (base == nullptr) continue;
    Renderer& renderer = *static_cast<Renderer*>(base);
    Item o;
    const TransformInfo& info = renderer.GetTransformInfo();
    Transform& transform = *renderer.QueryComponent<Transform>();
    o.position = transform.GetLocalPosition();
    o.rotation = transform.GetLocalRotation();
    o.scale = transform.GetLocalScale();
    o.localAABB = info.localAABB;
    o.invScale = info.invScale;
    if (renderer.GetMaterialCount() != 1) return fail("a renderer without exactly one material");
    Korva::Material* material = renderer.GetMaterial(0).Dereference();
    const int id = material->GetInstanceID();
    size_t m = 0;
    while (m < m_Materials.size() && m_Materials[m].id != id) ++m;
    if (m == m_Materials.size()) {
      MaterialData data;
      data.id = id;
      const ColorRGBAf c = ConvertToActiveColorSpace(material->GetColor(colorName));
      const float color[4] = {c.r, c.g, c.b, c.a};
      std::memcpy(data.color, color, 16);
      m_Materials.push_back(data);
    }
    o.material = static_cast<int>(m);
    switch (renderer.GetRendererType()) {
      case kRendererMesh: {
        Mesh* mesh = renderer.QueryComponent<MeshFilter>()->GetSharedMesh().Dereference();
        o.triangles = mesh->GetTotalTriangleCount();
        o.vertices = mesh->GetVertexCount();
        if (transform.GetParent() != nullptr) return fail("a mesh renderer below another object");
        break;
      }
      case kRendererSkinnedMesh:
        o.fixed = true;
        o.fixedWorld = info.worldMatrix;
        break;
      case kRendererParticles: {
        ParticleSystem& particles = *renderer.QueryComponent<ParticleSystem>();
        ParticleSystemRenderer& drawer = static_cast<ParticleSystemRenderer&>(renderer);
        ParticleSystemParticles& ps = particles.GetParticleStorage();
        System system;
        const size_t count = ps.array_size();
        system.position.assign(ps.position.begin(), ps.position.end());
        system.rotation.assign(ps.rotation.begin(), ps.rotation.end());
        system.size.resize(count);
        system.color.resize(count);
        ParticleSystemRenderAttributes attributes;
        attributes.color = system.color.data();
        attributes.size = system.size.data();
        particles.EvaluateRenderAttributes(ps, attributes);
        system.viewParticle = view;
        if (!particles.IsWorldSpace()) system.viewParticle *= particles.GetLocalToWorldMatrix();
        system.sizeLimit =
            camera.GetFarPlaneWorldWidth() * drawer.GetMaxParticleSize() / camera.GetFar();
        if (drawer.GetRenderMode() != kParticleRenderBillboard || drawer.GetSortMode() != 0 ||
            camera.GetOrthographic() || particles.GetUVModule().GetEnabled())
          return fail("a particle system drawn other than as plain billboards");
        o.localAABB = info.worldAABB;
        o.particles = static_cast<int>(m_Systems.size());
        o.triangles = static_cast<uint32_t>(2 * count);
        o.vertices = static_cast<uint32_t>(4 * count);
        m_Systems.push_back(std::move(system));
        break;
      }
      default:
        return fail("a renderer of another kind");
    }
    m_Objects.push_back(o);
  }

  if (m_Objects.size() >= (1u << kObjectBits) || m_Materials.size() >= (1u << kMaterialBits))
    return fail("more renderers or materials than the sort keys hold");
  for (MaterialData& material : m_Materials)
    for (const MaterialData& other : m_Materials) material.rank += other.id < material.id;

  // The uniform names of each program the frame uses, from the device that linked them.
  std::map<std::pair<GLuint, GLint>, std::string> names;
  for (const TapeEntry& call : g_Tape) {
    if (call.id != kGL_UseProgram) continue;
    const GLuint program = static_cast<GLuint>(call.first(&g_TapeArguments[call.offset]));
    GLint count = 0;
    device.GetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
      char name[128];
      GLsizei length = 0;
      GLint size = 0;
      GLenum type = 0;
      device.GetActiveUniform(program, static_cast<GLuint>(i), sizeof name, &length, &size, &type,
                              name);
      names[{program, device.GetUniformLocation(program, name)}] = name;
    }
  }

  // The recorded calls, each value the floor computes pointed at its result for that draw.
  size_t draws = 0;
  for (const TapeEntry& call : g_Tape)
    draws += call.id == kGL_DrawElements || call.id == kGL_DrawArrays;
  m_MVP.resize(draws);
  m_ObjectToWorld.resize(draws);
  m_LightPosition.resize(draws);
  m_LightColor.resize(draws);
  m_Color.resize(draws);
  Compute();
  if (m_Draws.size() != draws)
    return fail("the floor draws " + std::to_string(m_Draws.size()) + " times, the engine " +
                std::to_string(draws));
  // Values the floor does not compute (texture matrices, sampler units) are issued from its own
  // copy of the recorded ones.
  if (!CompleteUniforms()) return false;
  m_Data.assign(m_Tape.size(), nullptr);
  m_Slots.assign(m_Tape.size(), -1);
  std::map<std::pair<GLuint, GLint>, int> slots;
  GLuint program = 0;
  size_t k = 0;
  for (size_t i = 0; i < m_Tape.size(); ++i) {
    TapeEntry& call = m_Tape[i];
    uint64_t* cell = &m_Arguments[call.offset];
    if (call.dataSize != 0) {
      call.point(cell, &m_Constants[call.dataOffset]);
      m_Data[i] = &m_Constants[call.dataOffset];
    }
    if (call.id == kGL_UseProgram) program = static_cast<GLuint>(call.first(cell));
    if (IsUniformCall(call)) {
      if (call.dataSize > sizeof(Kept::bytes)) return fail("a uniform of more than 64 bytes");
      const auto slot = slots.emplace(std::make_pair(program, static_cast<GLint>(call.first(cell))),
                                      static_cast<int>(slots.size()));
      m_Slots[i] = slot.first->second;
    }
    if (call.id == kGL_DrawElements || call.id == kGL_DrawArrays) {
      m_Slots[i] = kDrawSlot;
      ++k;
      continue;
    }
    if (k >= draws) continue;
    if (call.id == kGL_BufferSubData) {
      const int system = m_Objects[static_cast<size_t>(m_Draws[k].object)].particles;
      if (system >= 0) call.point(cell, m_Systems[static_cast<size_t>(system)].quads.data());
      continue;
    }
    if (call.dataSize == 0 || call.id < kGL_Uniform1f || call.id > kGL_UniformMatrix4fv) continue;
    const auto name = names.find({program, static_cast<GLint>(call.first(cell))});
    if (name == names.end()) continue;
    const std::string& uniform = name->second;
    const void* value = nullptr;
    if (uniform == "glstate_matrix_mvp") value = m_MVP[k].m_Data;
    if (uniform == "_Object2World") value = m_ObjectToWorld[k].m_Data;
    if (uniform == "_WorldSpaceLightPos0") value = m_LightPosition[k].data();
    if (uniform == "_LightColor0") value = m_LightColor[k].data();
    if (uniform == "_Color") value = m_Color[k].data();
    if (uniform == "glstate_lightmodel_ambient") value = m_Ambient;
    if (value == nullptr) continue;
    call.point(cell, value);
    m_Data[i] = value;
  }
  m_Kept.assign(slots.size(), Kept());
  return true;
}

bool FairFloor::CompleteUniforms() {
  const auto fail = [&](const std::string& why) {
    m_Failure = why;
    return false;
  };
  m_Tape.clear();
  m_Arguments.clear();
  m_Constants = g_TapeData;
  // Where each recorded call's argument cells end.
  const auto cellsOf = [&](size_t i) {
    const size_t end = i + 1 < g_Tape.size() ? g_Tape[i + 1].offset : g_TapeArguments.size();
    return std::make_pair(g_Tape[i].offset, end);
  };
  const auto append = [&](const TapeEntry& call, size_t from, size_t to, uint32_t dataOffset) {
    TapeEntry copy = call;
    copy.offset = static_cast<uint32_t>(m_Arguments.size());
    copy.dataOffset = dataOffset;
    m_Arguments.insert(m_Arguments.end(), g_TapeArguments.begin() + static_cast<ptrdiff_t>(from),
                       g_TapeArguments.begin() + static_cast<ptrdiff_t>(to));
    m_Tape.push_back(copy);
  };
  using Key = std::pair<GLuint, int64_t>;           // program, location
  std::map<GLuint, std::vector<size_t>> firstDraw;  // each program's uniform calls at its first
  std::map<Key, uint32_t> lastValue;                // where the last value sent lies in the data
  std::vector<size_t> pending;                      // the uniform calls since the last draw
  GLuint program = 0;
  for (size_t i = 0; i < g_Tape.size(); ++i) {
    const TapeEntry& call = g_Tape[i];
    const uint64_t* cell = &g_TapeArguments[call.offset];
    const auto [from, to] = cellsOf(i);
    if (call.id == kGL_UseProgram) {
      if (!pending.empty()) return fail("uniforms set before another program is made current");
      program = static_cast<GLuint>(call.first(cell));
    }
    if (IsUniformCall(call)) {
      pending.push_back(i);
      lastValue[{program, call.first(cell)}] = call.dataOffset;
      append(call, from, to, call.dataOffset);
      continue;
    }
    if (call.id == kGL_DrawElements || call.id == kGL_DrawArrays) {
      const auto first = firstDraw.find(program);
      if (first == firstDraw.end()) {
        firstDraw[program] = pending;
      } else {
        // The program's calls at its first draw, in order: the recorded ones where the engine
        // sent them, the others before the draw with the value the location last had.
        size_t next = 0;
        for (size_t model : first->second) {
          const TapeEntry& m = g_Tape[model];
          const int64_t location = m.first(&g_TapeArguments[m.offset]);
          if (next < pending.size()) {
            const TapeEntry& p = g_Tape[pending[next]];
            if (p.id == m.id && p.first(&g_TapeArguments[p.offset]) == location) {
              ++next;
              continue;
            }
          }
          const auto value = lastValue.find({program, location});
          if (value == lastValue.end()) return fail("a uniform left out before it was ever sent");
          const auto [mFrom, mTo] = cellsOf(model);
          append(m, mFrom, mTo, value->second);
        }
        if (next != pending.size())
          return fail("a draw sets a uniform its program's first draw did not");
      }
      pending.clear();
    }
    append(call, from, to, call.dataOffset);
  }
  return true;
}

// The differences between two recorded streams (g_Tape's form): calls, their arguments and the
// bytes behind their data pointers, floats within rounding of each other; empty when equal.
std::string CompareStreams(const std::string& text, const std::vector<TapeEntry>& tape,
                           const std::vector<uint8_t>& data, const std::string& otherText,
                           const std::vector<TapeEntry>& otherTape,
                           const std::vector<uint8_t>& otherData) {
  if (tape.size() != otherTape.size())
    return std::to_string(tape.size()) + " calls against " + std::to_string(otherTape.size());
  size_t line = 0, otherLine = 0;
  for (size_t i = 0; i < tape.size(); ++i) {
    const size_t end = text.find('\n', line), otherEnd = otherText.find('\n', otherLine);
    const std::string a = text.substr(line, end - line);
    const std::string b = otherText.substr(otherLine, otherEnd - otherLine);
    line = end + 1;
    otherLine = otherEnd + 1;
    const std::string where = "call " + std::to_string(i) + " (" + a + ")";
    if (a != b) return where + " against (" + b + ")";
    if (tape[i].dataSize != otherTape[i].dataSize) return where + ": data of another size";
    for (uint32_t at = 0; at + 4 <= tape[i].dataSize; at += 4) {
      uint32_t x, y;
      std::memcpy(&x, &data[tape[i].dataOffset + at], 4);
      std::memcpy(&y, &otherData[otherTape[i].dataOffset + at], 4);
      if (x == y) continue;
      float fx, fy;
      std::memcpy(&fx, &x, 4);
      std::memcpy(&fy, &y, 4);
      if (std::isfinite(fx) && std::isfinite(fy) &&
          std::fabs(fx - fy) <= 1e-5f * std::max(1.0f, std::fabs(fx)))
        continue;
      return where + ": byte " + std::to_string(at) + " holds " + std::to_string(fx) + " against " +
             std::to_string(fy);
    }
  }
  return "";
}

// --- Ours and the fair floor, timed in one loop ---
//
// On this machine a core runs for a few hundred milliseconds at one speed and then at another
// (shared hosts, other work beside ours), and the engine's frame, far more code and data than
// the floor's, moves more with it (about 1.9× against 1.5× per frame). Timed one after the other,
// each for a second of its own, ours and the floor met such stretches unevenly, and their ratio
// went anywhere from 2 to 5 between runs of the same build. So both are timed in one loop, in
// alternating blocks of kBlockFrames frames, each block after kUntimedFrames untimed frames of its
// side: they bring that side's code and data back into the caches after the other's block, as a
// loop of its own frames keeps them (the first frame after the other side's block is 8-25 %
// slower for both sides, the second 4-12 %, the third as fast as any). Each benchmark reports
// its side's frames of that loop in the order they were timed: the n-th repetition of ours and
// of the floor cover the same stretch of it.
constexpr int kBlockFrames = 8;
constexpr int kUntimedFrames = 2;

class PairedFrames {
 public:
  struct Side {
    std::vector<double> seconds;
    std::vector<uint64_t> calls, draws;
  };

  explicit PairedFrames(int renderers) : m_Renderers(renderers) {}
  // Frame `index` of a side, timing more blocks when it has not been reached yet; false after
  // saying why the floor cannot be timed against the engine.
  bool Reach(size_t index) {
    if (m_Ours.seconds.size() > index) return true;
    if (!m_Failure.empty()) return false;
    if (!m_Ready || g_LoadedLevel != LevelOf(m_Renderers)) {
      if (!SetUp()) return false;
    }
    const GLFunctions saved = gGL;
    gGL = g_CountingTable;
    while (m_Ours.seconds.size() <= index) {
      Block(true);
      Block(false);
    }
    gGL = saved;
    return true;
  }
  const Side& Ours() const { return m_Ours; }
  const Side& Fair() const { return m_Fair; }
  const std::string& Failure() const { return m_Failure; }

 private:
  // The level on the real device, the engine's frame recorded, the floor built from it and its
  // stream checked equal to the engine's.
  bool SetUp() {
    m_Ready = false;
    Prepare(m_Renderers);
    const GLFunctions saved = gGL;
    // The engine's frame, recorded with its values, each program's first draw setting all of
    // its uniforms.
    RecordFrame(true);
    const std::vector<TapeEntry> engineTape = g_Tape;
    const std::vector<uint8_t> engineData = g_TapeData;
    const std::string engineText = g_TapeText;
    m_Floor = std::make_unique<FairFloor>();
    if (!m_Floor->Build(saved)) {
      gGL = saved;
      m_Failure = "the fair floor cannot draw this scene: " + m_Floor->Failure();
      return false;
    }
    // The floor's frame, recorded the same way, must be the engine's.
    g_Tape.clear();
    g_TapeArguments.clear();
    g_TapeData.clear();
    g_TapeText.clear();
    m_Floor->ForgetUniforms();
    m_Floor->Frame();
    gGL = saved;
    const std::string difference =
        CompareStreams(engineText, engineTape, engineData, g_TapeText, g_Tape, g_TapeData);
    if (!difference.empty()) {
      m_Failure = "the fair floor's frame differs from the engine's: " + difference;
      return false;
    }
    m_Ready = true;
    return true;
  }

  void Block(bool ours) {
    Side& side = ours ? m_Ours : m_Fair;
    for (int i = 0; i < kUntimedFrames + kBlockFrames; ++i) {
      const uint64_t calls = TotalCalls(), draws = DrawCalls();
      const auto start = std::chrono::steady_clock::now();
      if (ours)
        StepFrame();
      else
        m_Floor->Frame();
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (i < kUntimedFrames) continue;
      side.seconds.push_back(seconds);
      side.calls.push_back(TotalCalls() - calls);
      side.draws.push_back(DrawCalls() - draws);
    }
  }

  int m_Renderers;
  bool m_Ready = false;
  std::string m_Failure;
  std::unique_ptr<FairFloor> m_Floor;
  Side m_Ours, m_Fair;
};

PairedFrames& PairedFramesOf(int renderers) {
  static std::map<int, std::unique_ptr<PairedFrames>> paired;
  std::unique_ptr<PairedFrames>& frames = paired[renderers];
  if (!frames) frames = std::make_unique<PairedFrames>(renderers);
  return *frames;
}

// Reports one side's frames of the paired loop, the next ones this side has not reported yet.
void ReportPairedFrames(benchmark::State& state, int renderers, bool ours) {
  PairedFrames& paired = PairedFramesOf(renderers);
  static std::map<std::pair<int, bool>, size_t> reported;
  size_t& next = reported[{renderers, ours}];
  double seconds = 0;
  uint64_t calls = 0, draws = 0;
  for (auto _ : state) {
    if (!paired.Reach(next)) {
      state.SkipWithError(paired.Failure().c_str());
      return;
    }
    const PairedFrames::Side& side = ours ? paired.Ours() : paired.Fair();
    state.SetIterationTime(side.seconds[next]);
    seconds += side.seconds[next];
    calls += side.calls[next];
    draws += side.draws[next];
    ++next;
  }
  ReportPerFrame(state, renderers, seconds, calls, draws);
}

void BM_FrameOurs(benchmark::State& state, int renderers) {
  ReportPairedFrames(state, renderers, true);
}

void BM_FrameFair(benchmark::State& state, int renderers) {
  ReportPairedFrames(state, renderers, false);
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
    // Ours and the fair floor report the same number of frames of their shared loop.
    const int frames = renderers == 1000 ? 800 : 160;
    benchmark::RegisterBenchmark(("BM_Frame/ours/" + count).c_str(), BM_FrameOurs, renderers)
        ->UseManualTime()
        ->Iterations(frames)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_Frame/floor/" + count).c_str(), BM_FrameFloor, renderers)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_Frame/fair/" + count).c_str(), BM_FrameFair, renderers)
        ->UseManualTime()
        ->Iterations(frames)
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
