#include "network/NetworkView.h"

#include "network/NetworkManager.h"
#include "strings/StringUtilities.h"

IMPLEMENT_OBJECT_CLASS(NetworkView, false)

namespace {
constexpr int kTransformClassID = 4;
}  // namespace

NetworkView::NetworkView(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Node(this), m_AllNode(this) {}

NetworkView::~NetworkView() {
  m_Node.RemoveFromList();
  m_AllNode.RemoveFromList();
}

void NetworkView::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  NetworkManager* manager = GetNetworkManagerPtr();
  if (manager == nullptr) return;
  manager->GetAllViews().push_back(m_AllNode);
  if ((mode & kAwakeFromLoad) != 0 && m_ViewID.m_Type == NetworkViewID::kScene)
    m_ViewID.m_LevelPrefix = uint32_t(manager->GetLevelPrefix());
}

void NetworkView::AddToManager() {
  NetworkManager* manager = GetNetworkManagerPtr();
  if (manager == nullptr) return;
  if (m_StateSynchronization != kOff)
    manager->GetSynchronizedViews().push_back(m_Node);
  else
    manager->GetUnsynchronizedViews().push_back(m_Node);
}

void NetworkView::RemoveFromManager() { m_Node.RemoveFromList(); }

void NetworkView::Reset() {
  Super::Reset();
  if (m_Observed.Dereference() == nullptr)
    if (Korva::GameObject* gameObject = GetGameObjectPtr())
      m_Observed = gameObject->QueryComponent(kTransformClassID);
}

namespace {

void LogAtLevelOne(const std::string& message) {
  if (NetworkManager* manager = GetNetworkManagerPtr()) manager->NetworkLog(1, message);
}

}  // namespace

void NetworkView::SetScope(int index, bool inScope) {
  if (index < 0) return;
  const bool grown = size_t(index) >= m_Scope.size();
  // New entries stay in scope, as indices beyond the set counted before it grew.
  if (grown) m_Scope.resize(size_t(index) + 1, true);
  m_Scope[size_t(index)] = inScope;
  LogAtLevelOne(FormatString(
      grown ? "New scope index %d is now %s scope for %s" : "Scope index %d is now %s scope for %s",
      index, inScope ? "in" : "out of", m_ViewID.ToString().c_str()));
}

bool NetworkView::IsInScope(int index) const {
  return index < 0 || size_t(index) >= m_Scope.size() || m_Scope[size_t(index)];
}

void NetworkView::SetInitialSent(int index, bool sent) {
  if (index < 0) return;
  if (size_t(index) < m_InitialSent.size()) {
    m_InitialSent[size_t(index)] = sent;
    LogAtLevelOne(FormatString("Initial state being sent to index %d", index));
  } else if (sent) {
    m_InitialSent.resize(size_t(index) + 1, false);
    m_InitialSent[size_t(index)] = true;
  }
}

bool NetworkView::GetInitialSent(int index) const {
  return index >= 0 && size_t(index) < m_InitialSent.size() && m_InitialSent[size_t(index)];
}

void NetworkView::ResetForDisconnect() {
  m_InitialSent.clear();
  m_InitialSent.shrink_to_fit();
  m_OwnerAddress = NetKit::SystemAddress{0, 0};
}
