// The base device's static and dynamic batching, skinning jobs, and the statistics they record.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/Ticks.h"
#include "gfx/GfxDevice.h"
#include "gfx/VBO.h"
#include "gfx/VertexStreamTransform.h"
#include "jobs/JobScheduler.h"

namespace {

// Gathers many small meshes into one draw, and runs mesh skinning either at once or across worker
// threads. Each of the three jobs is a begin call, one call per mesh and an end call, which must
// come in that order because progress is kept in file-wide state that the begin call resets; two
// batches of one kind therefore cannot overlap. Static batching collects only indices and draws
// from an existing vertex buffer, while dynamic batching writes transformed vertices and indices
// into a chunk of the streaming buffer. Both finish by recording triangles, vertices, meshes and
// elapsed ticks.
struct StaticBatchState {
  bool active = false;
  uint64_t startTime = 0;
  ChannelBindings channels;
  int indexCount = 0;
  int vertexCount = 0;
  int meshCount = 0;
  bool strip = false;
  uint32_t firstVertex = 0xFFFFFFFFu;
  uint32_t vertexEnd = 0;
  uint16_t* indices = nullptr;  // GetStaticBatchIndexLimit() indices, kept for the process
};

struct DynamicBatchState {
  bool chunkObtained = false;
  uint64_t startTime = 0;
  ChannelBindings channels;
  uint32_t maxVertices = 0, maxIndices = 0;
  int verticesWritten = 0, indicesWritten = 0;
  int meshCount = 0;
  bool strip = false;
  int stride = 0;
  uint8_t* vertexWrite = nullptr;
  uint16_t* indexWrite = nullptr;
};

StaticBatchState gStaticBatch;
DynamicBatchState gDynamicBatch;
// While this is null, SkinMesh still maps and unmaps the target and still returns true, but
// nothing is written to it.
RunSkinningJobFunc gRunSkinningJob = nullptr;
ReleaseSkinningJobFunc gReleaseSkinningJob = nullptr;
int gSkinningJobs = 0;
bool gSkinningActive = false;

// A batch of several jobs runs on the job scheduler's workers: each job's buffer is mapped on
// the calling thread when it is submitted and unmapped, with the job released, once the whole
// group has finished.
struct DeferredSkinJob {
  SkinMeshInfo* job = nullptr;
  VBO* target = nullptr;
  void* output = nullptr;
};
struct SkinningGroup {
  JobScheduler* scheduler = nullptr;
  // A negative value means no group is open, and SkinMesh then runs its jobs on the calling
  // thread.
  JobScheduler::JobGroupID group = -1;
  std::vector<DeferredSkinJob> jobs;  // reserved at the batch's start: entries never move
};
SkinningGroup gSkinningGroup;

void* RunDeferredSkinJob(void* data) {
  DeferredSkinJob& d = *static_cast<DeferredSkinJob*>(data);
  if (gRunSkinningJob != nullptr) gRunSkinningJob(*d.job, d.output);
  return nullptr;
}

int64_t TicksSince(uint64_t start) { return static_cast<int64_t>(GetTicks() - start); }

}  // namespace

void SetSkinningJobFuncs(RunSkinningJobFunc run, ReleaseSkinningJobFunc release) {
  gRunSkinningJob = run;
  gReleaseSkinningJob = release;
}

void GfxDevice::BeginStaticBatching(const ChannelBindings& channels, bool strip) {
  StaticBatchState& s = gStaticBatch;
  // Allocated by the first batch only; later batches reset indexCount and overwrite the same
  // memory.
  if (s.indices == nullptr)
    s.indices = static_cast<uint16_t*>(
        std::aligned_alloc(32, GetStaticBatchIndexLimit() * sizeof(uint16_t)));
  s.startTime = GetTicks();
  s.channels = channels;
  s.indexCount = s.vertexCount = s.meshCount = 0;
  s.vertexEnd = 0;
  // Starts at the largest value so that the first mesh's firstVertex replaces it.
  s.firstVertex = 0xFFFFFFFFu;
  s.strip = strip;
  s.active = true;
}

void GfxDevice::StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount,
                                const IndexBufferData& indices, uint32_t firstIndexByte,
                                uint32_t indexCount) {
  StaticBatchState& s = gStaticBatch;
  s.vertexCount += static_cast<int>(vertexCount);
  if (firstVertex < s.firstVertex) s.firstVertex = firstVertex;
  // vertexEnd is one past the last vertex used. Meshes at 100 with 50 vertices and at 20 with 10
  // give the range 20 to 150, while vertexCount is 60: the range may span vertices that no mesh
  // uses.
  if (firstVertex + vertexCount > s.vertexEnd) s.vertexEnd = firstVertex + vertexCount;
  // The offset is in bytes, so it is added before the cast: 12 skips six 16-bit indices.
  const uint16_t* source = reinterpret_cast<const uint16_t*>(
      static_cast<const uint8_t*>(indices.indices) + firstIndexByte);
  AppendIndices16(s.indices, s.indexCount, source, static_cast<int>(indexCount), s.strip);
  ++s.meshCount;
}

void GfxDevice::EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, int transformType,
                                  int triangleCount, uint32_t missingChannels) {
  StaticBatchState& s = gStaticBatch;
  SetWorldMatrixAndType(matrix, transformType);
  vbo.DrawCustomIndexed(s.channels, s.indices, static_cast<uint32_t>(s.indexCount), s.strip,
                        static_cast<uint32_t>(triangleCount), s.firstVertex, s.vertexEnd,
                        static_cast<uint32_t>(s.vertexCount), missingChannels);
  // The statistics count triangles from the gathered indices, not from the caller's triangleCount,
  // which goes only to the draw.
  RecordBatchStats(TrianglesFromIndexCount(s.indexCount, s.strip), s.vertexCount, s.meshCount,
                   TicksSince(s.startTime));
  s.active = false;
}

void GfxDevice::BeginDynamicBatching(const ChannelBindings& channels, uint32_t channelMask,
                                     uint32_t maxVertices, uint32_t maxIndices, bool strip) {
  DynamicBatchState& s = gDynamicBatch;
  s.startTime = GetTicks();
  s.channels = channels;
  s.maxVertices = maxVertices;
  s.maxIndices = maxIndices;
  s.strip = strip;
  s.verticesWritten = s.indicesWritten = s.meshCount = 0;
  s.stride = GetVertexStride(channelMask);
  void* vertices = nullptr;
  void* indices = nullptr;
  // Room for the whole batch is requested here, so the two maxima must cover every mesh that
  // follows.
  s.chunkObtained = GetDynamicVBO().GetChunk(
      channelMask, maxVertices, maxIndices,
      strip ? kDrawIndexedTriangleStrip : kDrawIndexedTriangles, &vertices, &indices);
  s.vertexWrite = static_cast<uint8_t*>(vertices);
  s.indexWrite = static_cast<uint16_t*>(indices);
}

void GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices,
                                 uint32_t firstVertex, uint32_t vertexCount,
                                 const IndexBufferData& indices, uint32_t firstIndexByte,
                                 uint32_t indexCount) {
  DynamicBatchState& s = gDynamicBatch;
  // A refused chunk gives nowhere to write: the batch's meshes are skipped.
  if (!s.chunkObtained || s.vertexWrite == nullptr || s.indexWrite == nullptr) return;
  // Meshes that would overflow the chunk the batch asked for are skipped too.
  // Counted in 64 bits: a corrupt count near the top of the range must not wrap past the check.
  const uint64_t extra = s.strip ? 3 : 0;
  // With maxVertices 100 and 90 written, a mesh of 20 makes 110 and is left out whole, while a
  // later mesh of 10 still fits. A strip must also leave room for three indices beyond its own.
  if (static_cast<uint64_t>(s.verticesWritten) + vertexCount > s.maxVertices ||
      static_cast<uint64_t>(s.indicesWritten) + indexCount + extra > s.maxIndices)
    return;
  // Takes verticesWritten as the place where this mesh's vertices will start in the chunk, so it
  // must run before the counters move on.
  const int written = CopyOffsetIndices16(
      s.indexWrite, indices.indices, firstIndexByte, static_cast<int>(indexCount),
      static_cast<int>(firstVertex), s.verticesWritten, s.strip);
  VertexStreamSource source;
  for (int c = 0; c < kShaderChannelCount; ++c) source.channels[c] = vertices.channels[c];
  source.stride = vertices.sourceStride;
  const int vertexWritten = TransformVertexStreams(
      s.vertexWrite, matrix, source, static_cast<int>(firstVertex), static_cast<int>(vertexCount));
  s.indexWrite += written;
  // vertexWrite is a byte pointer and needs the stride, while indexWrite already steps by whole
  // indices.
  s.vertexWrite += static_cast<size_t>(vertexWritten) * s.stride;
  s.indicesWritten += written;
  s.verticesWritten += vertexWritten;
  ++s.meshCount;
}

void GfxDevice::EndDynamicBatching(int transformType, int triangleCount) {
  DynamicBatchState& s = gDynamicBatch;
  DynamicVBO& vbo = GetDynamicVBO();
  if (s.chunkObtained) {
    // Hands back the counts really written, which can be below the maxima requested, and comes
    // before the chunk is drawn.
    vbo.ReleaseChunk(static_cast<uint32_t>(s.verticesWritten),
                     static_cast<uint32_t>(s.indicesWritten));
    // Each mesh's own matrix already went into TransformVertexStreams, so the draw uses a
    // default-constructed one instead of any mesh's.
    SetWorldMatrixAndType(Matrix4x4f(), transformType);
    vbo.DrawChunk(s.channels, static_cast<uint32_t>(triangleCount));
  }
  // Runs even when the chunk was refused; the mesh and vertex counts are then zero.
  RecordBatchStats(TrianglesFromIndexCount(s.indicesWritten, s.strip), s.verticesWritten,
                   s.meshCount, TicksSince(s.startTime));
  s.chunkObtained = false;
}

void GfxDevice::BeginSkinning(int jobCount) {
  gSkinningJobs = jobCount;
  gSkinningActive = true;
  SkinningGroup& g = gSkinningGroup;
  g.jobs.clear();
  g.group = -1;
  g.scheduler = GetJobScheduler();
  // One job, or a scheduler without workers, gains nothing from a group. Leaving group at -1 sends
  // every job down SkinMesh's direct path.
  if (jobCount < 2 || g.scheduler == nullptr || g.scheduler->GetWorkerCount() == 0) return;
  g.group = g.scheduler->BeginGroup(0);
  if (g.group >= 0) g.jobs.reserve(static_cast<size_t>(jobCount));
}

// Returns false only when the target cannot be mapped, and the job is released in that case too. A
// queued job is kept by pointer, so job and target must stay alive until EndSkinning.
bool GfxDevice::SkinMesh(SkinMeshInfo& job, VBO* target) {
  void* output = nullptr;
  if (target != nullptr) {
    VertexBufferData mapped;
    if (!target->MapVertexStream(mapped)) {
      if (gReleaseSkinningJob != nullptr) gReleaseSkinningJob(job);
      return false;
    }
    output = mapped.channels[0];
  }
  SkinningGroup& g = gSkinningGroup;
  // The scheduler holds pointers into the vector, so growth past its capacity would leave workers
  // with dangling ones. Jobs beyond it run directly below, even while the group is open.
  if (gSkinningActive && g.group >= 0 && g.jobs.size() < g.jobs.capacity()) {
    g.jobs.push_back(DeferredSkinJob{&job, target, output});
    g.scheduler->SubmitJob(g.group, &RunDeferredSkinJob, &g.jobs.back());
    return true;
  }
  if (gRunSkinningJob != nullptr) gRunSkinningJob(job, output);
  if (target != nullptr) target->UnmapVertexStream();
  if (gReleaseSkinningJob != nullptr) gReleaseSkinningJob(job);
  return true;
}

void GfxDevice::EndSkinning() {
  SkinningGroup& g = gSkinningGroup;
  if (g.group >= 0) {
    // Workers may still be writing to the mapped buffers, so the wait must come before any unmap
    // or release.
    g.scheduler->WaitForGroup(g.group);
    // Holds only the queued jobs; those run directly were unmapped and released in SkinMesh.
    for (DeferredSkinJob& d : g.jobs) {
      if (d.target != nullptr) d.target->UnmapVertexStream();
      if (gReleaseSkinningJob != nullptr) gReleaseSkinningJob(*d.job);
    }
    g.jobs.clear();
    g.group = -1;
  }
  gSkinningJobs = 0;
  gSkinningActive = false;
}
