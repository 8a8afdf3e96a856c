/*
 * Times two terrain texture jobs, each beside a reference that does the core work more directly.
 * The splat pair compares the terrain's base map build with a plain blend loop over arrays
 * gathered in advance. The detail pair compares the detail database's prototype build with a
 * direct PackTextures call on textures made the same way. Scenes fill their textures from a fixed
 * seed, so repeated runs see the same input, and building and destroying them stays outside the
 * timed loops.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "ObjectModelTestSetup.h"
#include "geometry/TextureAtlas.h"
#include "math/Rand.h"
#include "terrain/TerrainClasses.h"
#include "terrain/TerrainData.h"
#include "textures/TexturesClasses.h"

namespace {

void StartOnce() {
  StartObjectModelForTests([] {
    RegisterTexturesClasses();
    RegisterTerrainClasses();
  });
}

Texture2D* NoiseTexture(int side, int format, bool mips, Rand& random) {
  Texture2D* texture = NewObject<Texture2D>();
  texture->InitTexture(side, side, format, mips ? Texture2D::kInitMipMap : 0);
  uint8_t* bytes = texture->GetRawImageData();
  // Fills the base level only, at four bytes per pixel, so the format passed in must be a 32-bit
  // one. The smaller levels come from RebuildMipMap, which has to follow the fill.
  for (int i = 0; i < side * side * 4; ++i) bytes[i] = static_cast<uint8_t>(random.Get() >> 8);
  texture->RebuildMipMap();
  return texture;
}

// Holds a terrain with `layers` splat textures and the alpha textures that weight them. The raw
// pointers are owned here: the destructor destroys the terrain first, then the textures its
// prototypes refer to.
struct SplatScene {
  explicit SplatScene(int layers) {
    StartOnce();
    Rand random(7);
    terrain = NewObject<TerrainData>();
    terrain->GetHeightmap().SetResolution(513, 513);
    terrain->GetHeightmap().SetScale(Vector3f(2, 600, 2));
    SplatDatabase& splats = terrain->GetSplatDatabase();
    for (int i = 0; i < layers; ++i) {
      textures.push_back(NoiseTexture(512, kTexFormatRGBA32, true, random));
      SplatPrototype prototype;
      prototype.texture = PPtr<Texture2D>(textures.back());
      prototype.tileSize = Vector2f(15.0f + i, 15.0f + i);
      splats.GetSplatPrototypes().push_back(prototype);
    }
    // One alpha texture serves four layers, one per channel, so the count is rounded up: 4 layers
    // need 1 texture, 5 need 2 and 8 still need 2.
    for (int t = 0; t < (layers + 3) / 4; ++t) {
      textures.push_back(NoiseTexture(512, kTexFormatRGBA32, false, random));
      splats.GetAlphaTextures().push_back(PPtr<Texture2D>(textures.back()));
    }
  }
  ~SplatScene() {
    DestroyObjectNow(terrain);
    for (Texture2D* texture : textures) DestroyObjectNow(texture);
  }
  TerrainData* terrain;
  std::vector<Texture2D*> textures;
};

void BM_SplatBaseMap_ours(benchmark::State& state) {
  SplatScene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    scene.terrain->GetSplatDatabase().BuildBaseMap(false);
    benchmark::DoNotOptimize(scene.terrain->GetSplatDatabase().GetBaseMap()->GetRawImageData());
  }
  // Counts 262,144 pixels per build, the same number as the reference, so the two item rates
  // compare directly.
  state.SetItemsProcessed(state.iterations() * 512 * 512);
}

// The same packed multiply-and-add over the same weights, with each layer's texel already
// gathered per pixel: what is left when texture walking is free.
void BM_SplatBaseMap_reference(benchmark::State& state) {
  const int layers = static_cast<int>(state.range(0));
  const size_t pixels = 512 * 512;
  Rand random(7);
  // Values are grouped by pixel: layer j of pixel p sits at p * layers + j, so the inner loop
  // reads neighbouring memory. With 8 layers, pixel 2 owns entries 16 to 23.
  std::vector<uint32_t> texels(pixels * layers);
  std::vector<uint8_t> weights(pixels * layers);
  for (uint32_t& t : texels) t = random.Get();
  for (uint8_t& w : weights) w = static_cast<uint8_t>(random.Get() >> 8);
  std::vector<uint32_t> out(pixels);
  for (auto _ : state) {
    for (size_t p = 0; p < pixels; ++p) {
      uint32_t sum = 0;
      for (int j = 0; j < layers; ++j) {
        const uint32_t t = texels[p * layers + j], w = weights[p * layers + j];
        // Each colour byte is scaled by weight / 256 and put back in its place. A byte of 200 with
        // weight 128 gives 25,600, and shifting right by 8 leaves 100. The texel's top byte is not
        // read.
        sum += (((t & 0xFF) * w) >> 8) | (((((t >> 8) & 0xFF) * w) >> 8) << 8) |
               (((((t >> 16) & 0xFF) * w) >> 8) << 16);
      }
      out[p] = sum;
    }
    benchmark::DoNotOptimize(out.data());
    // Makes the compiler treat the output as read, so the stores of each pass cannot be dropped.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pixels));
}

struct DetailScene {
  explicit DetailScene(int count) {
    StartOnce();
    Rand random(11);
    terrain = NewObject<TerrainData>();
    for (int i = 0; i < count; ++i) {
      // Every third texture is 128 pixels wide and the rest 64, so the packer gets mixed sizes: 8
      // prototypes give 3 large and 5 small, 32 give 11 and 21.
      textures.push_back(NoiseTexture(i % 3 == 0 ? 128 : 64, kTexFormatRGBA32, false, random));
      DetailPrototype prototype;
      prototype.prototypeTexture = PPtr<Texture2D>(textures.back());
      terrain->GetDetailDatabase().GetPrototypes().push_back(prototype);
    }
  }
  ~DetailScene() {
    DestroyObjectNow(terrain);
    for (Texture2D* texture : textures) DestroyObjectNow(texture);
  }
  TerrainData* terrain;
  std::vector<Texture2D*> textures;
};

void BM_DetailAtlas_ours(benchmark::State& state) {
  DetailScene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) scene.terrain->GetDetailDatabase().BuildPrototypes();
}

void BM_DetailAtlas_reference(benchmark::State& state) {
  DetailScene scene(static_cast<int>(state.range(0)));
  Texture2D* atlas = NewObject<Texture2D>();
  atlas->InitTexture(2, 2, kTexFormatARGB32, Texture2D::kInitMipMap);
  std::vector<AtlasTexture*> sources(scene.textures.begin(), scene.textures.end());
  // One rectangle per source, sized before timing so the loop itself allocates neither list.
  std::vector<Rectf> rects(sources.size());
  for (auto _ : state)
    PackTextures(atlas, 2048, static_cast<int>(sources.size()), sources.data(), rects.data(), 0,
                 true, false);
  DestroyObjectNow(atlas);
}

}  // namespace

BENCHMARK(BM_SplatBaseMap_ours)
    ->Name("BM_SplatBaseMap/ours")
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplatBaseMap_reference)
    ->Name("BM_SplatBaseMap/reference")
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailAtlas_ours)
    ->Name("BM_DetailAtlas/ours")
    ->Arg(8)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailAtlas_reference)
    ->Name("BM_DetailAtlas/reference")
    ->Arg(8)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
