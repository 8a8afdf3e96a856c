#include "network/NetworkView.h"

IMPLEMENT_OBJECT_CLASS(NetworkView, false)

namespace {
constexpr int kTransformClassID = 4;
}  // namespace

NetworkView::NetworkView(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

NetworkView::~NetworkView() = default;

void NetworkView::Reset() {
  Super::Reset();
  if (m_Observed.Dereference() == nullptr)
    if (Korva::GameObject* gameObject = GetGameObjectPtr())
      m_Observed = gameObject->QueryComponent(kTransformClassID);
}
