/*
 * Chooses which levels of detail a camera sees and how far a cross-fade between two of them has
 * gone. A component takes an index from one shared manager and writes that index and a level mask
 * into the scene nodes of its renderers. The manager turns its entries into one mask byte and one
 * fade per group for a camera. A group index of -1 means unregistered, 0 registered but disabled,
 * and above 0 an entry of its own. ComputeLODMasks has to run before GetLODFade for the same
 * camera, since each run overwrites the last results.
 */
#include "renderer/LODGroup.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "baseclasses/MessageHandler.h"
#include "core/Logging.h"
#include "graphics/Transform.h"
#include "renderer/CullingParameters.h"
#include "renderer/Renderer.h"
#include "renderer/Scene.h"

namespace {

std::unique_ptr<LODGroupManager> gManager;

void OnTransformChanged(Object* receiver, int, MessageData& data) {
  static_cast<LODGroup*>(receiver)->TransformChanged(data.GetInt());
}

void SetNodeLOD(Renderer& renderer, uint32_t group, uint32_t mask) {
  Korva::Scene* scene = GetScenePtr();
  if (scene != nullptr && renderer.GetSceneHandle() != -1)
    scene->SetRendererLOD(renderer.GetSceneHandle(), group, mask);
}

}  // namespace

LODGroupManager& GetLODGroupManager() {
  if (!gManager) gManager = std::make_unique<LODGroupManager>();
  return *gManager;
}

IMPLEMENT_OBJECT_CLASS(LODGroup, false)

LODGroup::LODGroup(MemoryLabel label, ObjectCreationMode mode) : Korva::Component(label, mode) {}

LODGroup::~LODGroup() {
  // A group destroyed without deactivation must not leave renderers pointing at it.
  for (Renderer* renderer : m_LinkedRenderers) renderer->SetLODGroup(nullptr);
  // Index 0 is no entry of this group's own. Testing gManager, not calling GetLODGroupManager,
  // keeps a group destroyed after CleanupClass from creating a new manager.
  if (m_GroupIndex > 0 && gManager) gManager->RemoveEntry(m_GroupIndex);
}

void LODGroup::InitializeClass() {
  GetLODGroupManager();
  RegisterMessageCallback(kClassID, kOnTransformChanged, &OnTransformChanged, kMessageIntParameter);
}

void LODGroup::CleanupClass() { gManager.reset(); }

void LODGroup::Reset() {
  Super::Reset();
  m_LocalReferencePoint = Vector3f(0, 0, 0);
  m_Size = 1.0f;
  m_Enabled = true;
  m_ScreenRelativeTransitionHeight = 0.0f;
  m_LODs.clear();
}

void LODGroup::ResetWithContext(int context) {
  Super::ResetWithContext(context);
  for (float height : {0.6f, 0.3f, 0.1f}) {
    LOD lod;
    lod.screenRelativeHeight = height;
    m_LODs.push_back(lod);
  }
}

void LODGroup::CheckConsistency() {
  Super::CheckConsistency();
  // An entry's distance array and the mask byte both hold eight levels, so further ones are
  // dropped.
  if (m_LODs.size() > kMaximumLODLevels) m_LODs.resize(kMaximumLODLevels);
}

void LODGroup::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  SetActive(IsActive());
  if (m_GroupIndex != -1) Refresh();
}

void LODGroup::Deactivate(int mode) {
  Super::Deactivate(mode);
  SetActive(false);
}

void LODGroup::SetActive(bool active) {
  // Unregistering first lets SetActive(true) be repeated; otherwise the old entry would stay in
  // the manager with no group holding its index.
  Unregister();
  if (active) Register();
}

void LODGroup::Refresh() {
  if (m_GroupIndex == -1) return;
  Unregister();
  Register();
}

void LODGroup::SetLODs(const std::vector<LOD>& lods) {
  // The previous renderers can still be released after this assignment, because Unregister walks
  // m_LinkedRenderers and not m_LODs.
  m_LODs = lods;
  CheckConsistency();
  Refresh();
}

void LODGroup::SetEnabled(bool enabled) {
  m_Enabled = enabled;
  Refresh();
}

float LODGroup::GetWorldSize() {
  Transform* transform = QueryComponent<Transform>();
  if (transform == nullptr) return m_Size;
  const Vector3f s = transform->GetWorldScaleLossy();
  return m_Size * std::max(std::fabs(s.x), std::max(std::fabs(s.y), std::fabs(s.z)));
}

Vector3f LODGroup::GetWorldReferencePoint() {
  Transform* transform = QueryComponent<Transform>();
  return transform != nullptr ? transform->TransformPoint(m_LocalReferencePoint)
                              : m_LocalReferencePoint;
}

void LODGroup::Register() {
  if (m_Enabled) {
    LODGroupManager& manager = GetLODGroupManager();
    m_GroupIndex = manager.AddEntry(*this);
    manager.UpdateEntry(m_GroupIndex, *this, GetWorldReferencePoint(), GetWorldSize());
  } else {
    // A disabled group still links its renderers, but under the reserved entry 0, whose mask
    // ComputeLODMasks leaves at zero.
    m_GroupIndex = 0;
  }
  // Comes after the index is set, because each renderer's UpdateSceneNode reads it back through
  // GetLODInfo.
  LinkRenderers();
}

void LODGroup::LinkRenderers() {
  const int levels = std::min<int>(static_cast<int>(m_LODs.size()), kMaximumLODLevels);
  for (int i = 0; i < levels; ++i) {
    for (const LODRenderer& entry : m_LODs[i].renderers) {
      Renderer* renderer = entry.renderer.Dereference();
      if (renderer == nullptr) continue;
      // The first group to link a renderer keeps it; a later one only logs a warning and leaves
      // the node as it is.
      LODGroup* other = renderer->GetLODGroup();
      if (other == nullptr) {
        renderer->SetLODGroup(this);
        m_LinkedRenderers.push_back(renderer);
        renderer->UpdateSceneNode();
      } else if (other == this) {
        renderer->UpdateSceneNode();  // listed in several levels: its mask gains the bit
      } else {
        LogWarning("Renderer '" + std::string(renderer->GetName()) +
                       "' is registered with more than one LODGroup ('" + GetName() + "' and '" +
                       other->GetName() + "').",
                   renderer->GetInstanceID());
      }
    }
  }
}

void LODGroup::Unregister() {
  if (m_GroupIndex == -1) return;
  for (Renderer* renderer : m_LinkedRenderers) {
    renderer->SetLODGroup(nullptr);
    // The node must not keep this index, since RemoveEntry may hand it to another group.
    SetNodeLOD(*renderer, 0, 0);
  }
  m_LinkedRenderers.clear();
  if (m_GroupIndex > 0) GetLODGroupManager().RemoveEntry(m_GroupIndex);
  m_GroupIndex = -1;
}

// Fills the gap with the last element, so the order of the list is not kept. The renderer's own
// pointer to the group is left for the caller to clear.
void LODGroup::RemoveRenderer(Renderer& renderer) {
  auto it = std::find(m_LinkedRenderers.begin(), m_LinkedRenderers.end(), &renderer);
  if (it == m_LinkedRenderers.end()) return;
  *it = m_LinkedRenderers.back();
  m_LinkedRenderers.pop_back();
}

// Gathers the bits of every level that lists the renderer: one listed in levels 0 and 2 gets 1 | 4
// = 5. References are compared by instance id, without being dereferenced.
void LODGroup::GetLODInfo(const Renderer& renderer, uint32_t& groupIndex, uint32_t& mask) const {
  mask = 0;
  const int levels = std::min<int>(static_cast<int>(m_LODs.size()), kMaximumLODLevels);
  for (int i = 0; i < levels; ++i)
    for (const LODRenderer& entry : m_LODs[i].renderers)
      if (entry.renderer.GetInstanceID() == renderer.GetInstanceID()) mask |= 1u << i;
  groupIndex = static_cast<uint32_t>(std::max(m_GroupIndex, 0));
}

void LODGroup::TransformChanged(int changeMask) {
  if (m_GroupIndex <= 0) return;
  LODGroupManager& manager = GetLODGroupManager();
  // The switching distances depend on the world size, so they are worked out again only when this
  // bit is set; otherwise moving the point is enough.
  if (changeMask & 8)
    manager.UpdateEntry(m_GroupIndex, *this, GetWorldReferencePoint(), GetWorldSize());
  else
    manager.SetReferencePoint(m_GroupIndex, GetWorldReferencePoint());
}

// Reserves entry 0, so that real groups start at 1 and index 0 can stand for "no entry".
LODGroupManager::LODGroupManager() {
  m_Masks.push_back(0);
  m_Fades.push_back(0.0f);
  m_Entries.push_back(LODGroupEntry());
}

int LODGroupManager::AddEntry(LODGroup& group) {
  m_Masks.push_back(0);
  m_Fades.push_back(0.0f);
  m_Entries.push_back(LODGroupEntry());
  m_Entries.back().group = &group;
  return static_cast<int>(m_Entries.size()) - 1;
}

// Keeps the three parallel arrays dense. Removing 2 from entries 0 to 4 copies entry 4 to 2. The
// moved group must learn its new index before its renderers refresh their nodes, which store that
// index.
void LODGroupManager::RemoveEntry(int index) {
  const int last = static_cast<int>(m_Entries.size()) - 1;
  if (index <= 0 || index > last) return;
  if (index != last) {
    m_Masks[index] = m_Masks[last];
    m_Fades[index] = m_Fades[last];
    m_Entries[index] = m_Entries[last];
    if (LODGroup* moved = m_Entries[index].group) {
      moved->SetGroupIndex(index);
      for (Renderer* renderer : moved->GetLinkedRenderers()) renderer->UpdateSceneNode();
    }
  }
  m_Masks.pop_back();
  m_Fades.pop_back();
  m_Entries.pop_back();
}

void LODGroupManager::UpdateEntry(int index, LODGroup& group, const Vector3f& worldPoint,
                                  float worldSize) {
  LODGroupEntry& entry = m_Entries[index];
  entry.worldReferencePoint = worldPoint;
  entry.group = &group;
  const std::vector<LOD>& lods = group.GetLODs();
  entry.levelCount = std::min<int>(static_cast<int>(lods.size()), LODGroup::kMaximumLODLevels);
  float maximum = 0.0f;
  for (int i = 0; i < entry.levelCount; ++i) {
    // A world size of 2 with heights 0.6, 0.3 and 0.1 gives distances of about 3.33, 6.67 and 20.
    entry.distances[i] = worldSize / lods[i].screenRelativeHeight;
    maximum = std::max(maximum, entry.distances[i]);
  }
  entry.maxDistanceSqr = maximum * maximum;
  const float t = group.GetScreenRelativeTransitionHeight();
  if (t > 0.00001f && entry.levelCount > 0) {
    const float h0 = lods[0].screenRelativeHeight;
    // One fade distance, derived from level 0, serves the whole group: size 2, h0 0.6 and t 0.1
    // give 4 - 3.33 = 0.67.
    entry.fadeDistance = worldSize / (h0 - t) - worldSize / h0;
  } else {
    entry.fadeDistance = 0.0f;
  }
}

void LODGroupManager::SetMaximumLODLevel(int level) {
  // A level beyond the eighth would shift the first bit out of the mask byte (and beyond 31 out
  // of the word): every group would be culled without a word.
  m_MaximumLODLevel = std::clamp(level, 0, LODGroup::kMaximumLODLevels - 1);
}

const uint8_t* LODGroupManager::ComputeLODMasks(const CullingParameters& p) {
  float s = p.isOrthographic ? 2.0f * p.lodOrthoSize
                             : 2.0f * std::tan(p.lodFieldOfView * 0.5f * 3.14159265f / 180.0f);
  // A larger bias shrinks the scaled distance, so finer levels last longer.
  s /= m_LODBias;
  const int m = m_MaximumLODLevel;
  for (size_t index = 1; index < m_Entries.size(); ++index) {
    const LODGroupEntry& entry = m_Entries[index];
    uint32_t mask = 0;
    float fade = 0.0f;
    // Scaled by the view angle, still squared to put off the square root. At 60 degrees s is about
    // 1.155, so a camera 5 units away counts as 5.77 and, with distances 3.33, 6.67 and 20, gets
    // level 1.
    const float d2 = SqrMagnitude(entry.worldReferencePoint - p.lodPosition) * s * s;
    const bool culled = !p.isOrthographic && d2 > entry.maxDistanceSqr;
    if (!culled) {
      for (int i = m; i < entry.levelCount; ++i) {
        const uint32_t bit = 1u << i;
        const float distance = entry.distances[i];
        const bool selected = p.isOrthographic ? s < distance : d2 < distance * distance;
        if (!selected) continue;
        const float left = distance - (p.isOrthographic ? s : std::sqrt(d2));
        // The coarser level of a cross-fade needs a bit of its own: the last level has none.
        if (entry.fadeDistance != 0.0f && entry.fadeDistance > left &&
            i + 1 < LODGroup::kMaximumLODLevels) {
          // With those distances and a fade distance of 0.67, a scaled distance of 6.47 leaves
          // 0.2: the mask is 2 | 4 = 6 and the fade 0.3. After a group's last level the extra bit
          // matches no renderer, so that level simply fades out.
          mask = bit | (bit << 1);
          fade = left / entry.fadeDistance;
        } else {
          mask = bit;
          fade = 1.0f;
        }
        break;
      }
    }
    m_Masks[index] = static_cast<uint8_t>(mask);
    m_Fades[index] = fade;
  }
  // The pointer lasts only until an entry is added or removed, which may move the array.
  return m_Masks.data();
}

// With active mask 6 and fade 0.3, a node of level 1 gets 0.3 and one of level 2 gets 0.7. A node
// in both levels stays at 0.999, as it has nothing to fade into.
float LODGroupManager::GetLODFade(uint32_t groupIndex, uint32_t nodeMask) const {
  if (groupIndex >= m_Masks.size()) return 0.999f;
  const uint32_t active = m_Masks[groupIndex];
  if (nodeMask == 0 || (active & nodeMask) == active) return 0.999f;
  const uint32_t lowest = active & (~active + 1);
  const float f = m_Fades[groupIndex];
  const float value = (nodeMask & lowest) != 0 ? f : 1.0f - f;
  return std::clamp(value, 0.0f, 0.999f);
}
