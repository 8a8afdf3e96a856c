// The render loops' pass sort against std::sort of packed 64-bit keys, and dynamic batching of
// small meshes (world-space transform into the streaming buffer) against a plain loop writing
// the same transformed vertices and moved indices.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "FakeGfxDevice.h"
#include "ObjectModelTestSetup.h"
#include "baseclasses/GameObject.h"
#include "camera/Camera.h"
#include "camera/CameraClasses.h"
#include "camera/RenderLoop.h"
#include "gfx/RenderBatchQueue.h"
#include "gfx/VBO.h"
#include "graphics/GraphicsClasses.h"
#include "graphics/Transform.h"
#include "math/Vector2f.h"
#include "mesh/Mesh.h"
#include "mesh/MeshClasses.h"
#include "meshrenderers/MeshFilter.h"
#include "meshrenderers/MeshRenderer.h"
#include "meshrenderers/MeshRenderersClasses.h"
#include "renderer/RendererClasses.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "shaders/ShadersClasses.h"
#include "textures/TexturesClasses.h"

namespace {

// Times two pieces of the rendering code, each against a hand-written loop that gets identical
// input. For sorting, SortScene fills a RenderQueue from a fixed random seed; one benchmark has
// BuildPassRecords turn it into pass records, the other packs the same records into integers and
// sorts those. For batching, BatchScene builds 30 meshes with renderers and a BatchDevice that
// catches the output in ordinary memory; one benchmark calls MeshRenderer::RenderMultiple, the
// other transforms the same arrays itself and finally compares its bytes with the batcher's. Each
// scene's constructor starts the object model before creating objects, and its destructor destroys
// them.
void RegisterClasses() {
  RegisterGraphicsClasses();
  RegisterTexturesClasses();
  RegisterShadersClasses();
  RegisterMeshClasses();
  RegisterRendererClasses();
  RegisterCameraClasses();
  RegisterMeshRenderersClasses();
}

// Both scene constructors come through here, and a new scene is built for every benchmark run, so
// StartObjectModelForTests is called repeatedly in one process with the same callback.
void StartOnce() { StartObjectModelForTests(&RegisterClasses); }

// ---------------------------------------------------------------------------------------------
// Pass sort

class SortedRenderer : public BaseRenderer {
 public:
  SortedRenderer() : BaseRenderer(kRendererMesh) {}
  // Empty because the benchmark builds and sorts records and has no use for drawn output.
  void Render(int, const ChannelBindings&) override {}
  void UpdateTransformInfo() override {}
  int GetLayer() const override { return 0; }
  int GetMaterialCount() const override { return 1; }
  // An empty pointer is enough here: SortScene writes the material and shader into each queue
  // record itself.
  PPtr<Korva::Material> GetMaterial(int) const override { return {}; }
};

// Owns all that a pass sort needs: a camera with its render loop, 64 materials over one shader,
// and a queue of count records. The generator's seed is constant, so the two sort benchmarks see
// the same sequence of materials, queues and distances for a given count.
struct SortScene {
  explicit SortScene(int count) {
    StartOnce();
    cameraObject = NewObject<Korva::GameObject>();
    camera = NewObject<Camera>();
    camera->Reset();
    loop = std::make_unique<RenderLoop>(*camera);
    // The shader is created together with the first material and is reachable only through it. Its
    // two passes are what make every queue record expand into two pass records.
    Korva::Material* first = Korva::Material::CreateMaterialFromShaderText(
        "Shader \"Bench/Two Pass\" { SubShader { Pass { Color (1,0,0,1) }"
        " Pass { Tags { \"LightMode\" = \"Vertex\" } Color (0,1,0,1) } } }",
        0);
    materials.push_back(first);
    for (int i = 1; i < 64; ++i) {
      auto* m = NewObject<Korva::Material>();
      m->Reset();
      // Sharing one shader keeps the pass count at two for all materials, so records differ by
      // material, queue and distance but not by shader.
      m->SetShader(first->GetShader());
      materials.push_back(m);
    }
    // Sized in full before the loop because the records store addresses of elements; growing the
    // vector while filling it would move the nodes and leave earlier records pointing at freed
    // memory.
    nodes.resize(static_cast<size_t>(count));
    std::mt19937 random(7);
    std::uniform_real_distribution<float> distance(-1000.0f, 0.0f);
    for (int i = 0; i < count; ++i) {
      nodes[i].renderer = &renderer;
      RenderQueueRecord r;
      r.material = materials[random() % materials.size()];
      r.shader = r.material->GetShader();
      // About one record in four lands in queue 2450 and the rest in 2000, so the sort has two
      // queue groups to separate.
      r.queue = static_cast<int16_t>(2000 + (random() % 4 == 0 ? 450 : 0));
      // Distances lie in [-1000, 0), so they are negative; the reference key relies on that sign
      // when it compares raw float bits.
      r.sortDistance = distance(random);
      r.node = &nodes[i];
      queue.push_back(r);
    }
  }
  ~SortScene() {
    // The shader pointer has to be fetched while the first material still exists; the shader
    // itself goes only after all 64 materials that use it.
    Shader* shader = materials[0]->GetShader();
    for (Korva::Material* m : materials) DestroyObjectNow(m);
    DestroyObjectNow(shader);
    // The loop was constructed from the camera by reference, so it is released before the camera
    // is destroyed.
    loop.reset();
    DestroyObjectNow(camera);
    DestroyObjectNow(cameraObject);
  }
  Korva::GameObject* cameraObject = nullptr;
  Camera* camera = nullptr;
  std::unique_ptr<RenderLoop> loop;
  std::vector<Korva::Material*> materials;
  SortedRenderer renderer;
  std::vector<VisibleNode> nodes;
  RenderQueue queue;
};

// Building the pass records of an opaque queue (two passes per object) and sorting them.
void BM_PassSort_Ours(benchmark::State& state) {
  SortScene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // The queue is only filled by the scene, so each iteration starts from the same unsorted
    // records; the pass records are produced again every time.
    BuildPassRecords(*scene.loop, scene.queue, true, 0);
    benchmark::DoNotOptimize(scene.loop->GetLastVertexLitPassRecords().data());
  }
  // Counts pass records, not objects: 5000 objects give 10000 items per iteration. The reference
  // uses the same factor, which keeps the two rates comparable.
  state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}

// The same number of 8-byte records made from packed 64-bit keys of the same order (queue,
// first pass, material, pass index, distance) and sorted with std::sort.
void BM_PassSort_Reference(benchmark::State& state) {
  SortScene scene(static_cast<int>(state.range(0)));
  std::vector<uint64_t> keys;
  for (auto _ : state) {
    // Clearing keeps the capacity, so after the first iteration the timing holds key building and
    // sorting without further allocation.
    keys.clear();
    for (size_t i = 0; i < scene.queue.size(); ++i) {
      const RenderQueueRecord& r = scene.queue[i];
      for (uint64_t pass = 0; pass < 2; ++pass) {
        uint32_t distanceBits;
        // Copies the float's bits unchanged. For negative floats a larger magnitude gives a larger
        // unsigned value, so -1 (0xBF800000) sorts ahead of -1000 (0xC47A0000).
        std::memcpy(&distanceBits, &r.sortDistance, 4);
        // Fields run from most to least significant: queue from bit 52, the later-pass flag at 51,
        // 16 bits of material id from 35, the pass at 34, and the distance in bits 0 to 29. Queue
        // 2450 is 0x992 and still fits the top 12 bits, above 0x7D0 for 2000. The flag puts the
        // first passes of a queue ahead of its second passes, whatever the material. Shifting the
        // distance right by 2 drops its lowest mantissa bits, so nearly equal distances may tie.
        keys.push_back((static_cast<uint64_t>(r.queue) << 52) | ((pass == 0 ? 0ull : 1ull) << 51) |
                       (static_cast<uint64_t>(r.material->GetInstanceID() & 0xFFFF) << 35) |
                       (pass << 34) | (distanceBits >> 2));
      }
    }
    std::sort(keys.begin(), keys.end());
    benchmark::DoNotOptimize(keys.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}

// The argument is the object count, so the sorts handle 10000 and 40000 records. The reference
// must use the same arguments for its rows to line up.
BENCHMARK(BM_PassSort_Ours)->Name("BM_PassSort/ours")->Arg(5000)->Arg(20000);
BENCHMARK(BM_PassSort_Reference)->Name("BM_PassSort/reference")->Arg(5000)->Arg(20000);

// ---------------------------------------------------------------------------------------------
// Dynamic batching

class NullVBO : public VBO {
 public:
  // Discards the data, like the other overrides here, so whatever reaches this buffer costs no
  // copying or drawing.
  void UpdateVertexData(const VertexBufferData&) override {}
  void UpdateIndexData(const IndexBufferData&) override {}
  void DrawVBO(const ChannelBindings&, uint32_t, uint32_t, bool, uint32_t, uint32_t, uint32_t,
               uint32_t) override {}
  void DrawCustomIndexed(const ChannelBindings&, void*, uint32_t, bool, uint32_t, uint32_t,
                         uint32_t, uint32_t, uint32_t) override {}
  bool MapVertexStream(VertexBufferData&) override { return false; }
  void UnmapVertexStream() override {}
  bool IsVertexBufferLost() const override { return false; }
  int GetRuntimeMemorySize() const override { return 0; }
};

// A streaming buffer of plain memory, kept between batches.
class MemoryDynamicVBO : public DynamicVBO {
 public:
  bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices,
                DynamicVBORenderMode, void** outVertices, void** outIndices) override {
    // The stride follows from the channels requested, so the chunk has room for maxVertices
    // interleaved vertices of that layout.
    const size_t bytes = static_cast<size_t>(GetVertexStride(channelMask)) * maxVertices;
    // Storage grows but never shrinks, so repeated batches of one size allocate once. Each chunk
    // begins at offset 0 and overwrites the one before it.
    if (vertices.size() < bytes) vertices.resize(bytes);
    if (indices.size() < maxIndices) indices.resize(maxIndices);
    *outVertices = vertices.data();
    *outIndices = indices.data();
    return true;
  }
  // Leaves the written bytes where they are; the reference benchmark reads them after the batch
  // has finished.
  void ReleaseChunk(uint32_t, uint32_t) override {}
  void DrawChunk(const ChannelBindings&, uint32_t) override {}
  std::vector<uint8_t> vertices;
  std::vector<uint16_t> indices;
};

class BatchDevice : public FakeGfxDevice {
 public:
  VBO* CreateVBO() override { return new NullVBO(); }
  void DeleteVBO(VBO* vbo) override { delete vbo; }
  DynamicVBO& GetDynamicVBO() override { return dynamic; }
  // Public so that the benchmarks can look at the vertices the batcher wrote.
  MemoryDynamicVBO dynamic;
};

// The order matters: normals are enabled by layout >= kPN and tangents by layout == kPNT. The
// values also index kLayoutNames and arrive as the first benchmark argument.
enum Layout { kP = 0, kPN = 1, kPNT = 2 };
const char* const kLayoutNames[] = {"P", "PN", "PNT"};

// 30 small meshes of 24 vertices with the layout's channels and copiedWords extra floats (uv
// and uv2: 0, 2 or 4), drawn by one pass reading them all.
struct BatchScene {
  BatchScene(Layout layout, int copiedWords) {
    StartOnce();
    const int vertexCount = 24;
    // These locals hide the members of the same names until the end of the constructor, which is
    // why the copies there go through this->.
    std::vector<Vector3f> positions, normals(vertexCount, Vector3f(0, 0, 1));
    std::vector<Vector4f> tangents(vertexCount, Vector4f(1, 0, 0, 1));
    std::vector<Vector2f> uvs(vertexCount, Vector2f(0.5f, 0.5f));
    std::vector<int> triangles;
    // Vertex 4, for example, is at (0.4, 0.2, 0): x grows by 0.1 per vertex and y cycles through
    // 0, 0.2 and 0.4.
    for (int i = 0; i < vertexCount; ++i) positions.emplace_back(i * 0.1f, (i % 3) * 0.2f, 0);
    // Eight triangles that share no vertices, using indices 0 to 23 in order. The last start is i
    // = 21.
    for (int i = 0; i + 2 < vertexCount; i += 3)
      triangles.insert(triangles.end(), {i, i + 1, i + 2});
    // The bindings must name the same channels that the meshes are given below, since the stride
    // behind the byte count is taken from this mask.
    channels.Bind(kVertexChannelPosition, 1);
    if (layout >= kPN) channels.Bind(kVertexChannelNormal, 3);
    if (copiedWords >= 2) channels.Bind(kVertexChannelUV, 5);
    if (copiedWords >= 4) channels.Bind(kVertexChannelUV2, 6);
    if (layout == kPNT) channels.Bind(kVertexChannelTangent, 7);
    for (int k = 0; k < 30; ++k) {
      Mesh* mesh = NewObject<Mesh>();
      mesh->Reset();
      mesh->AwakeFromLoad(kAwakeCreatedAtRuntime);
      mesh->SetVertices(positions.data(), vertexCount);
      if (layout >= kPN)
        mesh->SetChannelArray(kVertexChannelNormal, normals.data(), vertexCount, "normals");
      if (layout == kPNT)
        mesh->SetChannelArray(kVertexChannelTangent, tangents.data(), vertexCount, "tangents");
      if (copiedWords >= 2) mesh->SetChannelArray(kVertexChannelUV, uvs.data(), vertexCount, "uv");
      // The second set reuses the uv array, which lets the reference loop write one pair twice.
      if (copiedWords >= 4)
        mesh->SetChannelArray(kVertexChannelUV2, uvs.data(), vertexCount, "uv2");
      mesh->SetTriangles(triangles.data(), static_cast<UInt32>(triangles.size()));
      auto* go = NewObject<Korva::GameObject>();
      auto* transform = NewObject<Transform>();
      transform->Reset();
      // Mesh k is shifted by k along x, with no rotation or scale set. Each item thus has a
      // different matrix, and a wrong one would show in the final comparison.
      transform->SetLocalPosition(Vector3f(static_cast<float>(k), 0, 0));
      go->AttachComponent(*transform);
      auto* renderer = NewObject<MeshRenderer>();
      renderer->Reset();
      go->AttachComponent(*renderer);
      renderer->SetSharedMesh(PPtr<Mesh>(mesh));
      RenderBatchItem item;
      item.renderer = renderer;
      item.transformType = 1;
      transform->GetLocalToWorldMatrixAndType(item.worldMatrix);
      items.push_back(item);
      meshes.push_back(mesh);
      objects.push_back(go);
      // Sums up the interleaved size of the whole batch; it sizes the reference's output, bounds
      // the comparison and gives the byte rate.
      bytes += static_cast<size_t>(GetVertexStride(channels.sourceMask)) * vertexCount;
    }
    // The source channels, for the reference loop.
    this->positions = positions;
    this->normals = normals;
    this->tangents = tangents;
    this->uvs = uvs;
    // Narrowed to 16 bits to match the index type of the streaming buffer; the values stay below
    // 24.
    for (int index : triangles) indices.push_back(static_cast<uint16_t>(index));
  }
  ~BatchScene() {
    for (Korva::GameObject* go : objects) {
      // Components are taken from the last to the first and detached before being destroyed, so
      // the object never lists a dead component and is empty when it goes itself.
      while (go->GetComponentCount() > 0) {
        Korva::Component& c = go->GetComponentAtIndex(go->GetComponentCount() - 1);
        go->RemoveComponentAtIndex(go->GetComponentCount() - 1);
        DestroyObjectNow(&c);
      }
      DestroyObjectNow(go);
    }
    // Meshes go after the renderers that were pointed at them.
    for (Mesh* mesh : meshes) DestroyObjectNow(mesh);
  }
  // As a member, the device outlives the destructor's body, so it still exists while the meshes
  // are destroyed there.
  BatchDevice device;
  ChannelBindings channels;
  std::vector<RenderBatchItem> items;
  std::vector<Mesh*> meshes;
  std::vector<Korva::GameObject*> objects;
  size_t bytes = 0;
  std::vector<Vector3f> positions, normals;
  std::vector<Vector4f> tangents;
  std::vector<Vector2f> uvs;
  std::vector<uint16_t> indices;
};

void BM_DynamicBatch_Ours(benchmark::State& state) {
  BatchScene scene(static_cast<Layout>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    // All 30 items go in one call with the same bindings, and the vertices end up in the device's
    // memory buffer.
    MeshRenderer::RenderMultiple(scene.items.data(), static_cast<int>(scene.items.size()),
                                 scene.channels);
    benchmark::DoNotOptimize(scene.device.dynamic.vertices.data());
  }
  // An item is a vertex: 30 meshes of 24 make 720 per iteration.
  state.SetItemsProcessed(state.iterations() * 30 * 24);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(scene.bytes));
  state.SetLabel(kLayoutNames[state.range(0)]);
}

// The same output written by a plain loop: per mesh, every vertex's position through the world
// matrix, its normal and tangent through the matrix's rotation and scale, its uv and uv2 copied,
// interleaved in the device's channel order, then its indices moved by the batch's vertex base.
void BM_DynamicBatch_Reference(benchmark::State& state) {
  BatchScene scene(static_cast<Layout>(state.range(0)), static_cast<int>(state.range(1)));
  const Layout layout = static_cast<Layout>(state.range(0));
  const int words = static_cast<int>(state.range(1));
  const int vertexCount = static_cast<int>(scene.positions.size());
  // Must hold exactly what the loop writes. With PNT and 4 copied words that is 3 + 3 + 4 + 4 = 14
  // floats per vertex, or 10080 for 720 vertices.
  std::vector<float> out(scene.bytes / sizeof(float));
  std::vector<uint16_t> indices(scene.items.size() * scene.indices.size());
  for (auto _ : state) {
    float* o = out.data();
    uint16_t* io = indices.data();
    for (size_t k = 0; k < scene.items.size(); ++k) {
      const float* m = scene.items[k].worldMatrix.m_Data;
      for (int i = 0; i < vertexCount; ++i) {
        const Vector3f& p = scene.positions[static_cast<size_t>(i)];
        // The matrix is stored by columns, with the translation in elements 12 to 14. Vertex 4 of
        // mesh 2 goes from (0.4, 0.2, 0) to (2.4, 0.2, 0).
        o[0] = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        o[1] = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        o[2] = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
        o += 3;
        if (layout >= kPN) {
          const Vector3f& n = scene.normals[static_cast<size_t>(i)];
          // A direction takes no translation, so elements 12 to 14 are left out, and the result is
          // not normalized.
          o[0] = m[0] * n.x + m[4] * n.y + m[8] * n.z;
          o[1] = m[1] * n.x + m[5] * n.y + m[9] * n.z;
          o[2] = m[2] * n.x + m[6] * n.y + m[10] * n.z;
          o += 3;
        }
        // Runs once for 2 words and twice for 4. The uv pairs have to come before the tangent,
        // because the comparison below is sensitive to channel order.
        for (int w = 0; w < words; w += 2) {
          const Vector2f& uv = scene.uvs[static_cast<size_t>(i)];
          o[0] = uv.x;
          o[1] = uv.y;
          o += 2;
        }
        if (layout == kPNT) {
          const Vector4f& t = scene.tangents[static_cast<size_t>(i)];
          o[0] = m[0] * t.x + m[4] * t.y + m[8] * t.z;
          o[1] = m[1] * t.x + m[5] * t.y + m[9] * t.z;
          o[2] = m[2] * t.x + m[6] * t.y + m[10] * t.z;
          // The fourth component is carried over untouched by the matrix.
          o[3] = t.w;
          o += 4;
        }
      }
      // Mesh 2 starts at vertex 48, so its index 5 becomes 53. The highest index is 29 * 24 + 23 =
      // 719, well within 16 bits.
      const uint16_t base = static_cast<uint16_t>(k * static_cast<size_t>(vertexCount));
      for (uint16_t index : scene.indices) *io++ = static_cast<uint16_t>(index + base);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(indices.data());
    // Makes the compiler treat the stored values as observed, so it cannot drop writes that the
    // next iteration would overwrite.
    benchmark::ClobberMemory();
  }
  // The same vertex bytes as the batcher's.
  MeshRenderer::RenderMultiple(scene.items.data(), static_cast<int>(scene.items.size()),
                               scene.channels);
  // Runs once, after the timed loop. The size is tested first so that memcmp does not read past a
  // shorter buffer. The match is bitwise, so even a differing last bit or a -0 against 0 marks the
  // run as failed; indices are not compared.
  if (scene.device.dynamic.vertices.size() < scene.bytes ||
      std::memcmp(scene.device.dynamic.vertices.data(), out.data(), scene.bytes) != 0)
    state.SkipWithError("the reference wrote other vertices than the batcher");
  state.SetItemsProcessed(state.iterations() * 30 * 24);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(scene.bytes));
  state.SetLabel(kLayoutNames[state.range(0)]);
}

// Registers nine runs, each layout with 0, 2 and 4 copied words. The order within a pair is what
// the benchmarks read back as range(0) and range(1).
void BatchArgs(benchmark::internal::Benchmark* b) {
  for (int layout : {kP, kPN, kPNT})
    for (int words : {0, 2, 4}) b->Args({layout, words});
}
BENCHMARK(BM_DynamicBatch_Ours)->Name("BM_DynamicBatch/ours")->Apply(BatchArgs);
BENCHMARK(BM_DynamicBatch_Reference)->Name("BM_DynamicBatch/reference")->Apply(BatchArgs);

}  // namespace

BENCHMARK_MAIN();
