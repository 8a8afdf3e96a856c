// Heightmap: a terrain's grid of 16-bit height samples with its scale. It answers height
// queries and builds the physics kit's height field from the samples (materials from the
// default physic material).
#pragma once

#include <cstdint>
#include <vector>

#include "math/Vector3f.h"

class NxHeightField;
struct NxHeightFieldDesc;
struct NxHeightFieldSample;

class Heightmap {
 public:
  // Sample value of the top of the terrain.
  static constexpr int kMaxHeight = 32766;

  Heightmap() = default;
  virtual ~Heightmap();
  Heightmap(const Heightmap&) = delete;
  Heightmap& operator=(const Heightmap&) = delete;

  // width x height samples, sample (x, z) at x * height + z, all 0.
  void SetResolution(int width, int height);
  void SetHeight(int x, int z, int16_t value) {
    m_Heights[static_cast<size_t>(x) * m_Height + z] = value;
  }
  void SetScale(const Vector3f& scale) { m_Scale = scale; }
  const Vector3f& GetScale() const { return m_Scale; }
  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }

  // The sample at (x, z), both clamped to the grid, in world height.
  float GetHeight(int x, int z) const;
  // Height at normalized (u, v), interpolated over the grid cell's two triangles.
  float InterpolateHeight(float u, float v) const;
  // out[z * width + x] = sample (xBase + x, zBase + z) / 32766; the caller checks the bounds.
  void GetHeights(int xBase, int zBase, int width, int height, float* out) const;
  // ((width - 1) * scale.x, scale.y, (height - 1) * scale.z).
  Vector3f GetSize() const;

  // The physic material's index in the physics kit; 0 without one. Until physic materials
  // exist as assets, the terrain sets the index it uses.
  int GetMaterialIndex() const { return m_MaterialIndex; }
  void SetMaterialIndex(int index) { m_MaterialIndex = index; }
  // The descriptor of the height field: rows along x, columns along z, 4-byte samples whose
  // first triangle material carries the tessellation flag. samples receives the storage.
  void BuildHeightFieldDesc(NxHeightFieldDesc* desc,
                            std::vector<NxHeightFieldSample>* samples) const;
  // Created on first use; null when the physics kit refuses or is not running.
  NxHeightField* GetHeightField();
  // Creates the height field, or refreshes its samples in place.
  void CreateHeightField();
  void ReleaseHeightField();

 private:
  std::vector<int16_t> m_Heights;
  int m_Width = 0;
  int m_Height = 0;
  Vector3f m_Scale = Vector3f(1.0f, 1.0f, 1.0f);
  int m_MaterialIndex = 0;
  NxHeightField* m_HeightField = nullptr;
};
