/*
 * Fills the layer table with its defaults and supplies the field names under which the layers are
 * serialized.
 */
#include "navigation/NavMeshLayers.h"

#include <string>
#include <vector>

IMPLEMENT_OBJECT_CLASS(NavMeshLayers, false)

NavMeshLayers::NavMeshLayers(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode) {
  Reset();
}

void NavMeshLayers::Reset() {
  Super::Reset();
  // Clears all entries first, so edited user layers do not survive a reset.
  for (NavMeshLayerData& layer : m_Layers) layer = NavMeshLayerData();
  m_Layers[0] = {"Default", 1.0f, NavMeshLayerData::kCostEditable};
  m_Layers[1] = {"Not Walkable", 1.0f, 0};
  m_Layers[2] = {"Jump", 2.0f, NavMeshLayerData::kCostEditable};
}

const char* NavMeshLayers::LayerFieldName(int index) {
  // Built once and kept for the life of the program, so the returned pointers stay valid. Index 3
  // gives "User Layer 0".
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (int i = 0; i < kLayerCount; ++i)
      all.push_back(i < kBuiltinLayerCount
                        ? "Built-in Layer " + std::to_string(i)
                        : "User Layer " + std::to_string(i - kBuiltinLayerCount));
    return all;
  }();
  return names[static_cast<size_t>(index)].c_str();
}
