// SplatDatabase: a terrain's texture layers and their 8-bit blend weights (four layers per weight
// texture), and the base map, the blended colour of the whole terrain built on the processor
// with 16.16 fixed-point texture walkers (on the loading thread without upload when needed).
#pragma once

#include <cstdint>
#include <vector>

#include "baseclasses/PPtr.h"
#include "math/Vector2f.h"

class Texture2D;
class TerrainData;
struct ColorRGBAf;

struct SplatPrototype {
  PPtr<Texture2D> texture;
  Vector2f tileSize = Vector2f(15.0f, 15.0f);  // world size of one texture repetition (x, z)
  Vector2f tileOffset = Vector2f(0.0f, 0.0f);

  static const char* GetTypeString() { return "SplatPrototype"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(texture, "texture");
    transfer.Transfer(tileSize, "tileSize");
    transfer.Transfer(tileOffset, "tileOffset");
  }
};

class SplatDatabase {
 public:
  // The largest weight-map and base-map side the database builds with.
  static constexpr int kMaxResolution = 4096;

  explicit SplatDatabase(TerrainData* owner) : m_Owner(owner) {}
  ~SplatDatabase();
  SplatDatabase(const SplatDatabase&) = delete;
  SplatDatabase& operator=(const SplatDatabase&) = delete;

  // Main-thread post-load step: unless read by the background loader (mode bit 2), creates the
  // weight textures that do not resolve and marks the base map dirty.
  void AwakeFromLoad(int mode);
  // Builds or refits the base map and blends it; without upload the texture gets no instance
  // id and nothing reaches the device (loading thread).
  void BuildBaseMap(bool upload);
  bool BuildBaseMapIfDirty();
  // Registers and uploads a base map built without upload.
  void RegisterBaseMap();
  // out: layer count x resolution^2 bytes, layer-interleaved per weight-map pixel.
  void ReadLayerWeights(uint8_t* out) const;
  // A new weight texture of the alphamap resolution filled with the colour.
  Texture2D* CreateWeightTexture(const ColorRGBAf& color);

  std::vector<SplatPrototype>& GetSplatPrototypes() { return m_Splats; }
  std::vector<PPtr<Texture2D>>& GetAlphaTextures() { return m_AlphaTextures; }
  int GetAlphamapResolution() const { return m_AlphamapResolution; }
  void SetAlphamapResolution(int resolution) { m_AlphamapResolution = resolution; }
  int GetBaseMapResolution() const { return m_BaseMapResolution; }
  void SetBaseMapResolution(int resolution) { m_BaseMapResolution = resolution; }
  Texture2D* GetBaseMap() const { return m_BaseMap; }
  bool IsBaseMapDirty() const { return m_BaseMapDirty; }
  void SetBaseMapDirty() { m_BaseMapDirty = true; }

  static const char* GetTypeString() { return "SplatDatabase"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(m_Splats, "m_Splats");
    transfer.Transfer(m_AlphaTextures, "m_AlphaTextures");
    transfer.TransferWithTypeString(m_AlphamapResolution, "m_AlphamapResolution", "int");
    transfer.TransferWithTypeString(m_BaseMapResolution, "m_BaseMapResolution", "int");
  }

 private:
  // Fills every pixel of mip 0 with the colour (ARGB bytes), rebuilds mips and uploads.
  void FillWeightTexture(Texture2D& texture, const ColorRGBAf& color);

  std::vector<SplatPrototype> m_Splats;
  std::vector<PPtr<Texture2D>> m_AlphaTextures;
  Texture2D* m_BaseMap = nullptr;
  TerrainData* m_Owner;
  int m_AlphamapResolution = 512;
  int m_BaseMapResolution = 512;
  bool m_BaseMapDirty = true;
};

// The mip level a layer texture is read at so that about one texel lies under a base-map pixel:
// int(0.5 * log2(texelsPerPixel)), 0 for one texel or fewer, at most mipCount - 1.
int ChooseSplatMipLevel(int texelsPerPixel, int mipCount);
