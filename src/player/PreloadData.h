// PreloadData: the asset of a shared-assets file (its local id 1) that lists the objects to
// read before the level itself.
#pragma once

#include <vector>

#include "baseclasses/EditorExtension.h"
#include "baseclasses/PPtr.h"

class PreloadData : public NamedObject {
  DECLARE_OBJECT_CLASS(PreloadData, NamedObject, 150)
 public:
  PreloadData(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    TRANSFER(m_Assets);
  }

  std::vector<PPtr<Object>> m_Assets;
};
