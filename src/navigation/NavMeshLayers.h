// NavMeshLayers: the project's 32 navigation layers, each with a name, a traversal cost and
// which of the two may be edited.
#pragma once

#include <string>

#include "baseclasses/GameManager.h"

struct NavMeshLayerData {
  enum EditType { kNameEditable = 1, kCostEditable = 2 };

  std::string name;
  float cost = 1.0f;
  int editType = kNameEditable | kCostEditable;

  static const char* GetTypeString() { return "NavMeshLayerData"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(name, "name",
                      (editType & kNameEditable) != 0 ? kNoTransferFlags : kNotEditableMask);
    transfer.Align();
    transfer.Transfer(cost, "cost",
                      (editType & kCostEditable) != 0 ? kNoTransferFlags : kNotEditableMask);
    transfer.TransferWithTypeString(editType, "editType", "int",
                                    kNotEditableMask | kHideInEditorMask);
  }
};

class NavMeshLayers : public GlobalGameManager {
  DECLARE_OBJECT_CLASS(NavMeshLayers, GlobalGameManager, 126)
 public:
  static constexpr int kLayerCount = 32;
  static constexpr int kBuiltinLayerCount = 3;

  NavMeshLayers(MemoryLabel label, ObjectCreationMode mode);

  void AwakeFromLoad(int) override {}
  void Reset() override;

  const NavMeshLayerData& GetLayer(int index) const { return m_Layers[index]; }
  NavMeshLayerData& GetLayer(int index) { return m_Layers[index]; }

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    for (int i = 0; i < kLayerCount; ++i) transfer.Transfer(m_Layers[i], LayerFieldName(i));
  }

  // "Built-in Layer %d" for the first three entries, "User Layer %d" (from 0) after them.
  static const char* LayerFieldName(int index);

 private:
  NavMeshLayerData m_Layers[kLayerCount];
};
