/*
 * Stores terrain heights as 16-bit samples, answers height queries from them and mirrors them into
 * a physics height field. Samples lie x by x, with z running fastest, and the query and physics
 * code relies on that layout. Changing samples does not touch the height field; RebuildPhysics or
 * CreateHeightField has to be called to carry the change over. Collider shapes depend on the
 * height field, so they are released before it and built again after it is refreshed.
 */
#include "terrain/Heightmap.h"

#include <algorithm>
#include <string>

#include "core/Logging.h"
#include "physics/NxMeshes.h"
#include "physics/NxPhysicsSDK.h"

namespace {
// Shared by all heightmaps; while it is null, GetMaterialIndex falls back to the index set on the
// object.
Heightmap::PhysicMaterialIndexLookup g_PhysicMaterialIndexLookup = nullptr;
}  // namespace

void Heightmap::SetPhysicMaterialIndexLookup(PhysicMaterialIndexLookup lookup) {
  g_PhysicMaterialIndexLookup = lookup;
}

Heightmap::~Heightmap() {
  // A collider still listed (its scene object was not told the terrain is going away) would
  // keep a shape on the height field released here.
  while (!m_Colliders.empty()) {
    ListNode<HeightmapCollider>& node = m_Colliders.front();
    // Unlinking first guarantees that the loop ends, whatever the collider does in its release
    // call.
    node.RemoveFromList();
    node->ReleaseHeightmapShape();
  }
  ReleaseHeightField();
}

int Heightmap::GetMaterialIndex() const {
  if (g_PhysicMaterialIndexLookup == nullptr) return m_MaterialIndex;
  if (m_DefaultPhysicMaterial.instanceID == 0) return 0;
  return std::max(g_PhysicMaterialIndexLookup(m_DefaultPhysicMaterial.instanceID), 0);
}

void Heightmap::SetResolution(int width, int height) {
  m_Width = width;
  m_Height = height;
  // Negative sizes count as 0, and the product is formed as size_t so that large grids do not
  // overflow int.
  m_Heights.assign(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0), 0);
}

float Heightmap::GetHeight(int x, int z) const {
  // Must come before the clamps: on an empty grid the upper bound would be -1, below the lower
  // one, which std::clamp does not allow.
  if (m_Heights.empty()) return 0.0f;
  x = std::clamp(x, 0, m_Width - 1);
  z = std::clamp(z, 0, m_Height - 1);
  // With scale.y 600, sample 16383 is half of kMaxHeight and gives 300.
  return m_Heights[static_cast<size_t>(x) * m_Height + z] * m_Scale.y / kMaxHeight;
}

float Heightmap::InterpolateHeight(float u, float v) const {
  // Splits the position into a cell and a fraction within it. At u = 1 the cell index is already
  // the last sample, and the clamping in GetHeight covers the neighbour at ix + 1.
  const float fx = u * (m_Width - 1), fz = v * (m_Height - 1);
  const int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
  const float tx = fx - ix, tz = fz - iz;
  // The cell is cut along the diagonal from (ix, iz) to (ix + 1, iz + 1). On this side the height
  // goes along x from a to b, then along z from b to c: with 0, 10 and 30, tx 0.5 and tz 0.25 give
  // 0 + 5 + 5 = 10.
  if (tx > tz) {
    const float a = GetHeight(ix, iz), b = GetHeight(ix + 1, iz), c = GetHeight(ix + 1, iz + 1);
    return a + tx * (b - a) + tz * (c - b);
  }
  // The other triangle goes along z first, from a to b, then along x from b to c. Both formulas
  // agree on the diagonal, so the surface has no step there.
  const float a = GetHeight(ix, iz), b = GetHeight(ix, iz + 1), c = GetHeight(ix + 1, iz + 1);
  return a + tx * (c - b) + tz * (b - a);
}

bool Heightmap::IsRectInside(int xBase, int zBase, int width, int height) const {
  if (xBase < 0 || zBase < 0 || width < 0 || height < 0) return false;
  return static_cast<int64_t>(xBase) + width <= m_Width &&
         static_cast<int64_t>(zBase) + height <= m_Height;
}

bool Heightmap::ValidateAfterRead() {
  const bool sizesValid = m_Width >= 0 && m_Height >= 0;
  // The product is taken in 64 bits because sizes such as 65536 x 65536 do not fit an int.
  if (sizesValid &&
      static_cast<int64_t>(m_Width) * m_Height == static_cast<int64_t>(m_Heights.size()))
    return true;
  LogError("Heightmap of " + std::to_string(m_Width) + " x " + std::to_string(m_Height) +
           " samples holds " + std::to_string(m_Heights.size()) +
           " samples; the terrain is loaded without heights");
  // The sizes are reset with the samples, so GetHeight answers 0 and RebuildPhysics creates no
  // height field.
  m_Heights.clear();
  m_Width = 0;
  m_Height = 0;
  return false;
}

// The output runs x fastest while the samples run z fastest, so the block is transposed on the way
// out.
void Heightmap::GetHeights(int xBase, int zBase, int width, int height, float* out) const {
  for (int z = 0; z < height; ++z)
    for (int x = 0; x < width; ++x)
      out[static_cast<size_t>(z) * width + x] =
          m_Heights[static_cast<size_t>(xBase + x) * m_Height + (zBase + z)] *
          (1.0f / static_cast<float>(kMaxHeight));
}

Vector3f Heightmap::GetSize() const {
  // A row of n samples spans n - 1 cells: 513 samples at scale 2 measure 1024.
  return Vector3f((m_Width - 1) * m_Scale.x, m_Scale.y, (m_Height - 1) * m_Scale.z);
}

void Heightmap::BuildHeightFieldDesc(NxHeightFieldDesc* desc,
                                     std::vector<NxHeightFieldSample>* samples) const {
  // Only the low seven bits are kept, so index 130 would become 2.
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
  // With rows along x, the kit's order equals the stored one and samples copy straight across by
  // index.
  desc->nbRows = static_cast<NxU32>(m_Width);
  desc->nbColumns = static_cast<NxU32>(m_Height);
  desc->sampleStride = sizeof(NxHeightFieldSample);
  // The descriptor points into the caller's vector, which must stay alive and unresized while the
  // descriptor is used.
  desc->samples = samples->data();
  desc->convexEdgeThreshold = 4.0f;
}

void Heightmap::CreateHeightField() {
  NxPhysicsSDK* sdk = NxGetPhysicsSDK();
  NxHeightFieldDesc desc;
  std::vector<NxHeightFieldSample> samples;
  BuildHeightFieldDesc(&desc, &samples);
  if (m_HeightField != nullptr) {
    // Reloading in place keeps the same height field object, so pointers to it stay valid.
    m_HeightField->loadFromDesc(desc);
    return;
  }
  // Without a running kit the pointer stays null, and GetHeightField tries again on its next call.
  if (sdk != nullptr) m_HeightField = sdk->createHeightField(desc);
}

NxHeightField* Heightmap::GetHeightField() {
  if (m_HeightField == nullptr) CreateHeightField();
  return m_HeightField;
}

void Heightmap::ReleaseHeightField() {
  if (m_HeightField == nullptr) return;
  if (NxPhysicsSDK* sdk = NxGetPhysicsSDK()) sdk->releaseHeightField(*m_HeightField);
  // Cleared even if the kit is already gone, so a later GetHeightField starts afresh.
  m_HeightField = nullptr;
}

void Heightmap::RebuildPhysics() {
  if (m_Width >= 2 && m_Height >= 2 && (m_HeightField != nullptr || NxGetPhysicsSDK() != nullptr))
    CreateHeightField();
  // Runs even when no height field was built, so the colliders still get to react to the new grid.
  RecreateColliderShapes();
}

void Heightmap::RecreateColliderShapes() {
  // A collider leaves the list and joins it again at the front while it re-creates its shape,
  // so the next one is taken first.
  List<HeightmapCollider>::iterator it = m_Colliders.begin();
  while (it != m_Colliders.end()) {
    HeightmapCollider* collider = it->GetData();
    // A collider that rejoins at the front lands behind the iterator, so the walk does not meet it
    // twice.
    ++it;
    collider->RecreateHeightmapShape();
  }
}
