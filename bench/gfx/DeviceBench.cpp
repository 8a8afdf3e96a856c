/*
 * Times vertex transformation, index copying, draw preparation, dynamic vertex upload and
 * immediate-mode vertices, each next to a plain loop, a library or a memcpy doing comparable work.
 * The transform and index benchmarks work on plain memory and need no graphics device. Those that
 * do need one call Setup() first, which creates the headless context and the device once and
 * shares them, so device state set by one benchmark is still there for the next. Where a pair
 * reports a byte rate, both sides count bytes with the same formula, so the rates can be compared
 * directly.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <glm/glm.hpp>
#include <map>
#include <vector>

#include "DrawPreparationReference.h"
#include "gfx/EglHeadlessContext.h"
#include "gfx/GLFunctions.h"
#include "gfx/GfxDevice.h"
#include "gfx/VertexStreamTransform.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/GpuProgramsGLES20.h"
#include "math/Matrix4x4f.h"

namespace {

// Separate streams and one interleaved copy of position, normal, uv0 and tangent.
struct Mesh {
  // A vertex takes 12 floats (48 bytes) in interleaved and in out: position at 0, normal at 3, uv
  // at 6, tangent at 8. The memcpy offsets below, the channel pointers and the reference loops all
  // depend on this layout.
  explicit Mesh(int n)
      : positions(n * 3), normals(n * 3), uvs(n * 2), tangents(n * 4), interleaved(n * 12) {
    for (int i = 0; i < n; ++i) {
      for (int k = 0; k < 3; ++k)
        positions[i * 3 + k] = normals[i * 3 + k] = static_cast<float>(i + k);
      uvs[i * 2] = uvs[i * 2 + 1] = 0.5f;
      for (int k = 0; k < 4; ++k) tangents[i * 4 + k] = 1.0f;
      std::memcpy(&interleaved[i * 12], &positions[i * 3], 12);
      std::memcpy(&interleaved[i * 12 + 3], &normals[i * 3], 12);
      std::memcpy(&interleaved[i * 12 + 6], &uvs[i * 2], 8);
      std::memcpy(&interleaved[i * 12 + 8], &tangents[i * 4], 16);
    }
    // Sized here so that the timed loops write into existing memory and never allocate.
    out.resize(n * 12);
  }
  std::vector<float> positions, normals, uvs, tangents, interleaved, out;
};

// The scale is uniform, so the upper 3x3 part turns normals the right way and the reference loops
// need no inverse transpose.
Matrix4x4f TestMatrix() {
  Matrix4x4f m;
  m.SetTRS(Vector3f(1, 2, 3), Quaternionf(0.1f, 0.2f, 0.3f, 0.927f), Vector3f(2, 2, 2));
  return m;
}

// Counts the 48 bytes written per vertex; the bytes read are not added. Every transform variant
// reports through here, so their rates share one basis.
void SetBytes(benchmark::State& state, int vertices) {
  state.SetItemsProcessed(state.iterations() * vertices);
  state.SetBytesProcessed(state.iterations() * vertices * 48);
}

void BM_TransformVertexStreams_ours(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // The second benchmark argument picks the source layout: 0 for separate streams, 1 for
  // interleaved.
  const bool interleaved = state.range(1) != 0;
  Mesh mesh(n);
  VertexStreamSource source;
  if (interleaved) {
    // The stride is the byte size of one whole vertex. Each channel pointer starts at that
    // channel's floats in vertex 0, so the same stride leads every channel to its next value.
    source.stride = 48;
    source.channels[kShaderChannelVertex] = &mesh.interleaved[0];
    source.channels[kShaderChannelNormal] = &mesh.interleaved[3];
    source.channels[kShaderChannelTexCoord0] = &mesh.interleaved[6];
    source.channels[kShaderChannelTangent] = &mesh.interleaved[8];
  } else {
    // Each channel is its own tightly packed array here, and stride keeps the value that
    // VertexStreamSource starts with.
    source.channels[kShaderChannelVertex] = mesh.positions.data();
    source.channels[kShaderChannelNormal] = mesh.normals.data();
    source.channels[kShaderChannelTexCoord0] = mesh.uvs.data();
    source.channels[kShaderChannelTangent] = mesh.tangents.data();
  }
  const Matrix4x4f m = TestMatrix();
  for (auto _ : state) {
    TransformVertexStreams(mesh.out.data(), m, source, 0, n);
    benchmark::DoNotOptimize(mesh.out.data());
  }
  SetBytes(state, n);
}

// The straightforward loop a compiler auto-vectorises, on the separate streams.
void BM_TransformVertexStreams_reference(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Mesh mesh(n);
  const Matrix4x4f mm = TestMatrix();
  // The matrix is read column by column: m[0] to m[2] is the first column and m[12] to m[14] the
  // translation.
  const float* m = mm.m_Data;
  for (auto _ : state) {
    // __restrict promises that the output overlaps none of the inputs. Without it the compiler has
    // to allow for a write to o changing a later read, which hinders vectorising.
    float* __restrict o = mesh.out.data();
    const float* __restrict p = mesh.positions.data();
    const float* __restrict nr = mesh.normals.data();
    const float* __restrict uv = mesh.uvs.data();
    const float* __restrict t = mesh.tangents.data();
    for (int i = 0; i < n; ++i, o += 12, p += 3, nr += 3, uv += 2, t += 4) {
      o[0] = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
      o[1] = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
      o[2] = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
      // Normals and tangents are directions, so m[12] to m[14] is left out. They are not
      // normalised again, so the matrix's scale stays in the result.
      o[3] = m[0] * nr[0] + m[4] * nr[1] + m[8] * nr[2];
      o[4] = m[1] * nr[0] + m[5] * nr[1] + m[9] * nr[2];
      o[5] = m[2] * nr[0] + m[6] * nr[1] + m[10] * nr[2];
      o[6] = uv[0];
      o[7] = uv[1];
      o[8] = m[0] * t[0] + m[4] * t[1] + m[8] * t[2];
      o[9] = m[1] * t[0] + m[5] * t[1] + m[9] * t[2];
      o[10] = m[2] * t[0] + m[6] * t[1] + m[10] * t[2];
      // Only three of the tangent's four floats go through the matrix; the last is copied as it
      // is, like the uvs.
      o[11] = t[3];
    }
    benchmark::DoNotOptimize(mesh.out.data());
  }
  SetBytes(state, n);
}

void BM_TransformVertexStreams_glm(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Mesh mesh(n);
  const Matrix4x4f mm = TestMatrix();
  glm::mat4 g;
  // glm stores its matrices by columns too, so the 16 floats (64 bytes) can be copied without
  // transposing.
  std::memcpy(&g[0][0], mm.m_Data, 64);
  // Cutting down to 3x3 drops the translation, which must not reach normals and tangents.
  const glm::mat3 g3(g);
  for (auto _ : state) {
    float* o = mesh.out.data();
    for (int i = 0; i < n; ++i, o += 12) {
      // The w of 1 brings in the translation column for positions.
      const glm::vec3 p = glm::vec3(g * glm::vec4(mesh.positions[i * 3], mesh.positions[i * 3 + 1],
                                                  mesh.positions[i * 3 + 2], 1.0f));
      const glm::vec3 nr =
          g3 * glm::vec3(mesh.normals[i * 3], mesh.normals[i * 3 + 1], mesh.normals[i * 3 + 2]);
      const glm::vec3 t =
          g3 * glm::vec3(mesh.tangents[i * 4], mesh.tangents[i * 4 + 1], mesh.tangents[i * 4 + 2]);
      std::memcpy(o, &p, 12);
      std::memcpy(o + 3, &nr, 12);
      o[6] = mesh.uvs[i * 2];
      o[7] = mesh.uvs[i * 2 + 1];
      std::memcpy(o + 8, &t, 12);
      o[11] = mesh.tangents[i * 4 + 3];
    }
    benchmark::DoNotOptimize(mesh.out.data());
  }
  SetBytes(state, n);
}

// A lower bound for the transforms: it writes the same 48 bytes per vertex with no arithmetic,
// from input already in the output layout.
void BM_TransformVertexStreams_memcpy(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Mesh mesh(n);
  for (auto _ : state) {
    std::memcpy(mesh.out.data(), mesh.interleaved.data(), static_cast<size_t>(n) * 48);
    benchmark::DoNotOptimize(mesh.out.data());
  }
  SetBytes(state, n);
}

// Runs every vertex count with both layouts, six runs in all. The output grows from 48 KiB at 1024
// vertices to 1.5 MiB at 32768, so the larger runs also show memory effects.
BENCHMARK(BM_TransformVertexStreams_ours)
    ->Name("BM_TransformVertexStreams/ours")
    ->ArgsProduct({{1024, 8192, 32768}, {0, 1}})
    ->MinTime(0.05);
BENCHMARK(BM_TransformVertexStreams_reference)
    ->Name("BM_TransformVertexStreams/reference")
    ->Arg(1024)
    ->Arg(8192)
    ->Arg(32768)
    ->MinTime(0.05);
BENCHMARK(BM_TransformVertexStreams_glm)
    ->Name("BM_TransformVertexStreams/glm")
    ->Arg(1024)
    ->Arg(8192)
    ->Arg(32768)
    ->MinTime(0.05);
BENCHMARK(BM_TransformVertexStreams_memcpy)
    ->Name("BM_TransformVertexStreams/memcpy")
    ->Arg(1024)
    ->Arg(8192)
    ->Arg(32768)
    ->MinTime(0.05);

void BM_CopyOffsetIndices16_ours(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // The destination is written from its second element on, so it needs at least n + 1 entries; n +
  // 8 leaves seven to spare.
  std::vector<uint16_t> src(n), dst(n + 8);
  for (int i = 0; i < n; ++i) src[i] = static_cast<uint16_t>(i % 1000);
  for (auto _ : state) {
    benchmark::DoNotOptimize(CopyOffsetIndices16(dst.data() + 1, src.data(), 0, n, 0, 7, false));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n * 2);
}

void BM_CopyOffsetIndices16_memcpy(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<uint16_t> src(n), dst(n + 8);
  for (auto _ : state) {
    // Writes at the same one-index shift as the measured function, so both face the same
    // destination alignment.
    std::memcpy(dst.data() + 1, src.data(), static_cast<size_t>(n) * 2);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n * 2);
}

BENCHMARK(BM_CopyOffsetIndices16_ours)
    ->Name("BM_CopyOffsetIndices16/ours")
    ->Arg(3000)
    ->Arg(32000)
    ->MinTime(0.05);
BENCHMARK(BM_CopyOffsetIndices16_memcpy)
    ->Name("BM_CopyOffsetIndices16/memcpy")
    ->Arg(3000)
    ->Arg(32000)
    ->MinTime(0.05);

// --- on llvmpipe -------------------------------------------------------------------------------

struct DeviceSetup {
  // The order matters: the device's GL calls need a context, so the context is created first, and
  // the hooks are installed once the device is up.
  DeviceSetup() {
    context.Create(2, 64, 64);
    InitializeGfxDevice(2);
    GpuProgramHooksGLES20 hooks;
    // The program cache lookup the generator side does: one map lookup on the key.
    hooks.applyFixedFunction = [](GfxDeviceGLES20&, const FixedFunctionStateGLES20& key,
                                  const ShaderLab::PropertySheet*) -> const BuiltinMatrixBinding* {
      // Static, so entries last across calls: the first draw with a given key pays for the
      // insertion and later draws only for the lookup.
      static std::map<std::vector<uint8_t>, BuiltinMatrixBinding*> cache;
      // The key is compared as raw bytes from its start to one past its end. Any padding takes
      // part, so a lookup hits only if the whole object matches byte for byte.
      std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t*>(&key),
                                 reinterpret_cast<const uint8_t*>(&key + 1));
      auto it = cache.find(bytes);
      if (it == cache.end()) {
        // The array stays allocated for the rest of the run, so the pointer handed to the device
        // remains valid however much the map grows.
        BuiltinMatrixBinding* b = new BuiltinMatrixBinding[kShaderMatCount];
        it = cache.emplace(bytes, b).first;
      }
      return it->second;
    };
    SetGpuProgramHooksGLES20(hooks);
  }
  // The destructor body runs before the members are destroyed, so the device shuts down while its
  // context still exists.
  ~DeviceSetup() { ShutdownGfxDevice(); }
  EglHeadlessContext context;
};

// Built on the first call, so a run filtered to the memory-only benchmarks never creates a GL
// context.
DeviceSetup& Setup() {
  static DeviceSetup setup;
  return setup;
}

void BM_BeforeDrawCall_ours(benchmark::State& state) {
  Setup();
  GfxDevice& device = GetGfxDevice();
  // 0 prepares the same state over and over; 1 gives each draw a new world matrix.
  const bool matrixChanges = state.range(0) != 0;
  Matrix4x4f world = TestMatrix();
  const float color[4] = {1, 0.5f, 0.25f, 1};
  // Colour state is set once, ahead of the loop, so between draws nothing but the world matrix can
  // differ.
  device.SetColor(color);
  device.SetColorMaterial(true, true, 2);
  for (auto _ : state) {
    if (matrixChanges) {
      // Element 12 is the x translation. Nudging it keeps the new matrix from equalling the
      // previous one, which a device could otherwise treat as no change.
      world[12] += 0.001f;
      device.SetWorldMatrix(world);
    }
    device.BeforeDrawCall(false);
  }
}
BENCHMARK(BM_BeforeDrawCall_ours)->Name("BM_BeforeDrawCall/ours")->Arg(0)->Arg(1)->MinTime(0.05);

void BM_BeforeDrawCall_reference(benchmark::State& state) { RunDrawPreparationReference(state); }
BENCHMARK(BM_BeforeDrawCall_reference)->Name("BM_BeforeDrawCall/reference")->MinTime(0.05);

void BM_DynamicChunk_ours(benchmark::State& state) {
  Setup();
  DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
  const uint32_t vertices = static_cast<uint32_t>(state.range(0));
  const uint32_t mask = kShaderChannelMaskVertex | kShaderChannelMaskColor;
  // 16 bytes per vertex: three position floats (12) and a four-byte colour, matching the two
  // channels in mask.
  std::vector<uint8_t> source(vertices * 16, 7);
  for (auto _ : state) {
    void* v = nullptr;
    void* i = nullptr;
    // GetChunk returns the write address through v, which has to be filled before ReleaseChunk
    // gives the chunk back. A strip needs no index list here, so both calls pass 0 indices.
    // Nothing is drawn, so only the upload path is timed.
    vbo.GetChunk(mask, vertices, 0, kDrawTriangleStrip, &v, &i);
    std::memcpy(v, source.data(), source.size());
    vbo.ReleaseChunk(vertices, 0);
  }
  state.SetBytesProcessed(state.iterations() * vertices * 16);
}
BENCHMARK(BM_DynamicChunk_ours)->Name("BM_DynamicChunk/ours")->Arg(256)->Arg(2048)->MinTime(0.05);

void BM_DynamicChunk_reference(benchmark::State& state) {
  Setup();
  const uint32_t vertices = static_cast<uint32_t>(state.range(0));
  std::vector<uint8_t> source(vertices * 16, 7);
  GLuint buffer = 0;
  gGL.GenBuffers(1, &buffer);
  gGL.BindBuffer(GL_ARRAY_BUFFER, buffer);
  // A null source allocates the storage without filling it. This must come first, as BufferSubData
  // can only write inside storage that already exists.
  gGL.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(source.size()), nullptr, GL_DYNAMIC_DRAW);
  for (auto _ : state)
    gGL.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(source.size()), source.data());
  // The context is shared through Setup(), so the binding is cleared for the benchmarks that run
  // later.
  gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
  gGL.DeleteBuffers(1, &buffer);
  state.SetBytesProcessed(state.iterations() * vertices * 16);
}
BENCHMARK(BM_DynamicChunk_reference)
    ->Name("BM_DynamicChunk/reference")
    ->Arg(256)
    ->Arg(2048)
    ->MinTime(0.05);

void BM_ImmediateVertices_ours(benchmark::State& state) {
  Setup();
  GfxDevice& device = GetGfxDevice();
  for (auto _ : state) {
    device.ImmediateBegin(kPrimitiveTriangles);
    // 1020 divides by 3, so each pass describes 340 whole triangles.
    for (int i = 0; i < 1020; ++i) {
      device.ImmediateColor(1, 0, 0, 1);
      device.ImmediateTexCoordAll(0.5f, 0.5f, 0);
      device.ImmediateVertex(static_cast<float>(i), 0, 0);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 1020 * 124);
}
BENCHMARK(BM_ImmediateVertices_ours)->Name("BM_ImmediateVertices/ours")->MinTime(0.05);

void BM_ImmediateVertices_memcpy(benchmark::State& state) {
  std::vector<uint8_t> src(124, 1), dst(1020 * 124);
  for (auto _ : state) {
    // Copies vertex by vertex instead of in one block, as the immediate calls also deliver one
    // vertex at a time.
    for (int i = 0; i < 1020; ++i) std::memcpy(&dst[i * 124], src.data(), 124);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 1020 * 124);
}
BENCHMARK(BM_ImmediateVertices_memcpy)->Name("BM_ImmediateVertices/memcpy")->MinTime(0.05);

}  // namespace

BENCHMARK_MAIN();
