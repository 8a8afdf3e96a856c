/*
 * Keeps a table of plain texture IDs in step with the list of lightmaps, so that a lookup by index
 * has no references to resolve. Loading, replacing and appending all end in the same full rebuild;
 * code that changes m_Lightmaps without it would leave lookups with stale IDs.
 */
#include "textures/LightmapSettings.h"

#include <cstdio>

#include "core/Logging.h"

IMPLEMENT_OBJECT_CLASS(LightmapSettings, false)

void LightmapSettings::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  RebuildTextureIDTable();
}

void LightmapSettings::RebuildTextureIDTable() {
  // Each row starts as zeros, so a reference that resolves to nothing leaves ID 0 and no ID
  // survives from the previous list.
  m_Table.assign(m_Lightmaps.size(), TextureIDs());
  for (size_t i = 0; i < m_Lightmaps.size(); ++i) {
    const PPtr<Texture2D>* refs[3] = {&m_Lightmaps[i].m_Lightmap,
                                      &m_Lightmaps[i].m_IndirectLightmap,
                                      &m_Lightmaps[i].m_ThirdLightmap};
    for (int k = 0; k < 3; ++k)
      if (Texture2D* texture = refs[k]->Dereference()) m_Table[i].ids[k] = texture->GetTextureID();
  }
}

Object* LightmapSettings::GetLightProbes() const {
  return m_LightProbes.instanceID != 0 ? DereferencePPtr(m_LightProbes.instanceID) : nullptr;
}

LightmapSettings::TextureIDs LightmapSettings::GetLightmapTextureIDs(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_Table.size()) return TextureIDs();
  return m_Table[static_cast<size_t>(index)];
}

void LightmapSettings::SetLightmaps(const std::vector<LightmapData>& lightmaps) {
  m_Lightmaps = lightmaps;
  RebuildTextureIDTable();
}

void LightmapSettings::AppendLightmaps(const std::vector<LightmapData>& lightmaps) {
  const unsigned current = static_cast<unsigned>(m_Lightmaps.size());
  unsigned count = static_cast<unsigned>(lightmaps.size());
  // With 250 lightmaps present and 10 coming, 260 exceeds 254, so room is 4 and only the first
  // four are appended. SetLightmaps has no such cap, so the list may already be past the limit;
  // room is then 0 instead of a wrapped unsigned difference.
  if (current + count > static_cast<unsigned>(kMaxLightmaps)) {
    const unsigned room =
        current < static_cast<unsigned>(kMaxLightmaps) ? kMaxLightmaps - current : 0;
    char message[256];
    std::snprintf(message, sizeof(message),
                  "Can't append %i lightmaps, since that would exceed the %i lightmaps limit. "
                  "Appending only %i lightmaps. Objects that use lightmaps past that limit won't "
                  "get proper lightmaps.",
                  static_cast<int>(count), kMaxLightmaps, static_cast<int>(room));
    LogError(message);
    count = room;
  }
  m_Lightmaps.insert(m_Lightmaps.end(), lightmaps.begin(), lightmaps.begin() + count);
  RebuildTextureIDTable();
}

LightmapSettings* GetLightmapSettings() {
  return static_cast<LightmapSettings*>(GetManagerFromContext(kLightmapSettingsSlot));
}
