/*
 * Times building the nine-slice vertices and indices of 1000 GUI elements against copying one
 * finished element 1000 times. Both variants fill the same kind of Frame at the same offsets, so
 * the gap between them is the cost of computing the geometry over merely writing it.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "guilayer/GUITexture.h"

namespace {

constexpr int kElements = 1000;

struct Frame {
  std::vector<GUITextureVertex> vertices =
      std::vector<GUITextureVertex>(kElements * GUITexture::kVertexCount);
  std::vector<uint16_t> indices = std::vector<uint16_t>(kElements * GUITexture::kIndexCount);
};

// Lays the elements out in rows of 40, so 1000 elements make 25 rows; element 41 starts at x 12.3,
// y 9.7.
Rectf ElementRect(int i) {
  return Rectf(static_cast<float>(i % 40) * 12.3f, static_cast<float>(i / 40) * 9.7f, 40.5f, 20.2f);
}

void BM_GUIElementVertices_ours(benchmark::State& state) {
  Frame frame;
  GUIBorders borders;
  borders.left = borders.right = borders.top = borders.bottom = 4;
  for (auto _ : state) {
    // Each element owns a fixed slot of kVertexCount vertices and kIndexCount indices, so slots
    // never overlap.
    for (int i = 0; i < kElements; ++i)
      BuildGUINineSlice(ElementRect(i), 64, 32, Rectf(0, 0, 1, 1), borders,
                        ColorRGBA32(128, 128, 128, 128),
                        frame.vertices.data() + i * GUITexture::kVertexCount,
                        frame.indices.data() + i * GUITexture::kIndexCount);
    // Nothing reads the frame, so exposing its pointer and then clobbering memory keeps the
    // compiler from dropping the writes.
    benchmark::DoNotOptimize(frame.vertices.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}

void BM_GUIElementVertices_reference(benchmark::State& state) {
  Frame frame;
  // Built once before the timing, so the loop below measures copying alone.
  GUITextureVertex grid[GUITexture::kVertexCount];
  uint16_t gridIndices[GUITexture::kIndexCount];
  BuildGUINineSlice(ElementRect(0), 64, 32, Rectf(0, 0, 1, 1), GUIBorders(),
                    ColorRGBA32(128, 128, 128, 128), grid, gridIndices);
  for (auto _ : state) {
    for (int i = 0; i < kElements; ++i) {
      std::memcpy(frame.vertices.data() + i * GUITexture::kVertexCount, grid, sizeof(grid));
      std::memcpy(frame.indices.data() + i * GUITexture::kIndexCount, gridIndices,
                  sizeof(gridIndices));
    }
    benchmark::DoNotOptimize(frame.vertices.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}

BENCHMARK(BM_GUIElementVertices_ours)->Name("BM_GUIElementVertices/ours");
BENCHMARK(BM_GUIElementVertices_reference)->Name("BM_GUIElementVertices/reference");

}  // namespace

BENCHMARK_MAIN();
