#include "terrain/Heightmap.h"

#include <algorithm>

#include "physics/NxMeshes.h"
#include "physics/NxPhysicsSDK.h"

Heightmap::~Heightmap() { ReleaseHeightField(); }

void Heightmap::SetResolution(int width, int height) {
  m_Width = width;
  m_Height = height;
  m_Heights.assign(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0), 0);
}

float Heightmap::GetHeight(int x, int z) const {
  if (m_Heights.empty()) return 0.0f;
  x = std::clamp(x, 0, m_Width - 1);
  z = std::clamp(z, 0, m_Height - 1);
  return m_Heights[static_cast<size_t>(x) * m_Height + z] * m_Scale.y / kMaxHeight;
}

float Heightmap::InterpolateHeight(float u, float v) const {
  const float fx = u * (m_Width - 1), fz = v * (m_Height - 1);
  const int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
  const float tx = fx - ix, tz = fz - iz;
  if (tx > tz) {
    const float a = GetHeight(ix, iz), b = GetHeight(ix + 1, iz), c = GetHeight(ix + 1, iz + 1);
    return a + tx * (b - a) + tz * (c - b);
  }
  const float a = GetHeight(ix, iz), b = GetHeight(ix, iz + 1), c = GetHeight(ix + 1, iz + 1);
  return a + tx * (c - b) + tz * (b - a);
}

void Heightmap::GetHeights(int xBase, int zBase, int width, int height, float* out) const {
  for (int z = 0; z < height; ++z)
    for (int x = 0; x < width; ++x)
      out[z * width + x] = m_Heights[static_cast<size_t>(xBase + x) * m_Height + (zBase + z)] /
                           static_cast<float>(kMaxHeight);
}

Vector3f Heightmap::GetSize() const {
  return Vector3f((m_Width - 1) * m_Scale.x, m_Scale.y, (m_Height - 1) * m_Scale.z);
}

void Heightmap::BuildHeightFieldDesc(NxHeightFieldDesc* desc,
                                     std::vector<NxHeightFieldSample>* samples) const {
  const NxU8 material = static_cast<NxU8>(GetMaterialIndex() & 0x7F);
  samples->resize(m_Heights.size());
  for (size_t k = 0; k < m_Heights.size(); ++k) {
    NxHeightFieldSample& s = (*samples)[k];
    s.height = m_Heights[k];
    s.materialIndex0 = material;
    s.tessFlag = 1;
    s.materialIndex1 = material;
    s.unused = 0;
  }
  *desc = NxHeightFieldDesc();
  desc->nbRows = static_cast<NxU32>(m_Width);
  desc->nbColumns = static_cast<NxU32>(m_Height);
  desc->sampleStride = sizeof(NxHeightFieldSample);
  desc->samples = samples->data();
  desc->convexEdgeThreshold = 4.0f;
}

void Heightmap::CreateHeightField() {
  NxPhysicsSDK* sdk = NxGetPhysicsSDK();
  NxHeightFieldDesc desc;
  std::vector<NxHeightFieldSample> samples;
  BuildHeightFieldDesc(&desc, &samples);
  if (m_HeightField != nullptr) {
    m_HeightField->loadFromDesc(desc);
    return;
  }
  if (sdk != nullptr) m_HeightField = sdk->createHeightField(desc);
}

NxHeightField* Heightmap::GetHeightField() {
  if (m_HeightField == nullptr) CreateHeightField();
  return m_HeightField;
}

void Heightmap::ReleaseHeightField() {
  if (m_HeightField == nullptr) return;
  if (NxPhysicsSDK* sdk = NxGetPhysicsSDK()) sdk->releaseHeightField(*m_HeightField);
  m_HeightField = nullptr;
}
