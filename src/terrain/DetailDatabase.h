// DetailDatabase: a terrain's detail layers (grass quads and small prefab meshes) with their
// patches and waving-grass settings. At load it turns every prototype into geometry and packs
// all prototype textures into one atlas (on the loading thread from a stored list when there is
// one). It also carries the tree fields the file stores inside it.
#pragma once

#include <cstdint>
#include <vector>

#include "baseclasses/GameObject.h"
#include "baseclasses/PPtr.h"
#include "geometry/AABB.h"
#include "math/ColorRGBA.h"
#include "math/Rand.h"
#include "math/Rectf.h"
#include "math/Vector2f.h"
#include "math/Vector3f.h"
#include "terrain/TreeDatabase.h"

class Texture2D;
class TerrainData;

struct DetailPatch {
  AABB bounds;
  bool dirty = false;  // not stored
  std::vector<UInt8> layerIndices;
  std::vector<UInt8> numberOfObjects;

  static const char* GetTypeString() { return "DetailPatch"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(bounds, "bounds");
    transfer.Transfer(layerIndices, "layerIndices");
    transfer.Transfer(numberOfObjects, "numberOfObjects");
  }
};

struct DetailPrototype {
  PPtr<Korva::GameObject> prototype;
  PPtr<Texture2D> prototypeTexture;
  float minWidth = 1, maxWidth = 2, minHeight = 1, maxHeight = 2;
  float noiseSpread = 10, bendFactor = 1;
  ColorRGBAf healthyColor = ColorRGBAf(67 / 255.0f, 249 / 255.0f, 42 / 255.0f, 1);
  ColorRGBAf dryColor = ColorRGBAf(205 / 255.0f, 188 / 255.0f, 26 / 255.0f, 1);
  float lightmapFactor = 1;
  int renderMode = 2;
  int usePrototypeMesh = 0;

  // Run-time geometry (not stored); texture coordinates are in atlas space after a build.
  std::vector<Vector3f> vertices;
  std::vector<Vector3f> normals;
  std::vector<Vector2f> uvs;
  std::vector<ColorRGBA32> colors;
  std::vector<UInt16> triangles;

  static const char* GetTypeString() { return "DetailPrototype"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.SetVersion(2);
    transfer.Transfer(prototype, "prototype");
    transfer.Transfer(prototypeTexture, "prototypeTexture");
    transfer.Transfer(minWidth, "minWidth");
    transfer.Transfer(maxWidth, "maxWidth");
    transfer.Transfer(minHeight, "minHeight");
    transfer.Transfer(maxHeight, "maxHeight");
    transfer.Transfer(noiseSpread, "noiseSpread");
    transfer.Transfer(bendFactor, "bendFactor");
    transfer.Transfer(healthyColor, "healthyColor");
    transfer.Transfer(dryColor, "dryColor");
    transfer.Transfer(lightmapFactor, "lightmapFactor");
    transfer.TransferWithTypeString(renderMode, "renderMode", "int");
    transfer.TransferWithTypeString(usePrototypeMesh, "usePrototypeMesh", "int");
  }
};

class DetailDatabase {
 public:
  static constexpr int kMaxAtlasSize = 2048;

  DetailDatabase(TerrainData* owner, TreeDatabase* trees);
  ~DetailDatabase();
  DetailDatabase(const DetailDatabase&) = delete;
  DetailDatabase& operator=(const DetailDatabase&) = delete;

  void MarkPrototypesDirty() { m_PrototypesDirty = true; }
  bool ArePrototypesDirty() const { return m_PrototypesDirty; }
  void BuildPrototypesIfDirty() {
    if (m_PrototypesDirty) BuildPrototypes();
  }
  // Rebuilds every prototype's geometry and the atlas (main thread).
  void BuildPrototypes();
  // Loading thread: packs the stored texture list into a new atlas without an instance id.
  void BuildAtlasFromPreloadData();

  std::vector<DetailPrototype>& GetPrototypes() { return m_DetailPrototypes; }
  std::vector<DetailPatch>& GetPatches() { return m_Patches; }
  std::vector<PPtr<Texture2D>>& GetPreloadTextureAtlasData() { return m_PreloadTextureAtlasData; }
  const std::vector<Rectf>& GetAtlasRects() const { return m_AtlasRects; }
  Texture2D* GetAtlas() const { return m_Atlas; }
  const ColorRGBAf& GetWavingGrassTint() const { return m_WavingGrassTint; }

  static const char* GetTypeString() { return "DetailDatabase"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

 private:
  // The prototype's geometry; answers the texture its atlas rectangle comes from, or null.
  Texture2D* BuildPrototypeGeometry(DetailPrototype& prototype);
  static void MoveIntoRect(DetailPrototype& prototype, const Rectf& rect);

  bool m_PrototypesDirty = true;
  std::vector<DetailPatch> m_Patches;
  std::vector<DetailPrototype> m_DetailPrototypes;
  TerrainData* m_Owner;
  TreeDatabase* m_TreeDatabase;
  int m_PatchCount = 0;
  int m_PatchSamples = 8;
  std::vector<Vector3f> m_RandomRotations;
  Texture2D* m_Atlas = nullptr;
  ColorRGBAf m_WavingGrassTint = ColorRGBAf(0.7f, 0.6f, 0.5f, 0.0f);
  float m_WavingGrassStrength = 0.5f;
  float m_WavingGrassAmount = 0.5f;
  float m_WavingGrassSpeed = 0.5f;
  Rand m_Random = Rand(0);
  std::vector<PPtr<Texture2D>> m_PreloadTextureAtlasData;
  std::vector<Rectf> m_AtlasRects;
};

// The file keeps the tree prototypes and instances inside the detail database.
template <class TransferFunction>
void DetailDatabase::Transfer(TransferFunction& transfer) {
  transfer.Transfer(m_Patches, "m_Patches");
  transfer.Transfer(m_DetailPrototypes, "m_DetailPrototypes");
  transfer.TransferWithTypeString(m_PatchCount, "m_PatchCount", "int");
  transfer.TransferWithTypeString(m_PatchSamples, "m_PatchSamples", "int");
  transfer.Transfer(m_RandomRotations, "m_RandomRotations");
  transfer.Transfer(m_WavingGrassTint, "WavingGrassTint");
  transfer.Transfer(m_WavingGrassStrength, "m_WavingGrassStrength");
  transfer.Transfer(m_WavingGrassAmount, "m_WavingGrassAmount");
  transfer.Transfer(m_WavingGrassSpeed, "m_WavingGrassSpeed");
  transfer.Transfer(m_TreeDatabase->GetInstances(), "m_TreeInstances");
  transfer.Transfer(m_TreeDatabase->GetTreePrototypes(), "m_TreePrototypes");
  transfer.Transfer(m_PreloadTextureAtlasData, "m_PreloadTextureAtlasData");
}
