// NetworkView (class 148): the component that makes a scene object known to the other peers of
// a network game: its network id, the component whose state is synchronised and the mode.
#pragma once

#include <vector>

#include "baseclasses/Behaviour.h"
#include "baseclasses/GameObject.h"
#include "containers/LinkedList.h"
#include "netkit/SystemAddress.h"
#include "network/NetworkViewID.h"

// A view id is stored as its id and type; the level prefix is given at load.
template <>
struct SerializeTraits<NetworkViewID> {
  static constexpr TransferKind kKind = TransferKind::kStructure;
  static const char* GetTypeString() { return "NetworkViewID"; }
  static constexpr TransferMetaFlags GetMetaFlags() { return 0; }
  template <class TransferFunction>
  static void Transfer(NetworkViewID& id, TransferFunction& transfer) {
    transfer.Transfer(id.m_ID, "m_ID");
    transfer.Transfer(id.m_Type, "m_Type");
  }
};

class NetworkView : public Behaviour {
  DECLARE_OBJECT_CLASS(NetworkView, Behaviour, 148)
 public:
  enum StateSynchronization { kOff = 0, kReliableDeltaCompressed = 1, kUnreliable = 2 };

  NetworkView(MemoryLabel label, ObjectCreationMode mode);
  ~NetworkView() override;

  // An empty observed component becomes the object's Transform.
  void Reset() override;
  // Links into the manager's list of all views; a scene id loaded from disk takes the
  // manager's current level prefix.
  void AwakeFromLoad(int mode) override;
  // Into the synchronised list (mode not off) or the unsynchronised one, and out again.
  void AddToManager() override;
  void RemoveFromManager() override;

  const NetworkViewID& GetViewID() const { return m_ViewID; }
  Korva::Component* GetObserved() { return m_Observed.Dereference(); }
  void SetObserved(Korva::Component* observed) { m_Observed = observed; }
  int GetStateSynchronization() const { return m_StateSynchronization; }
  void SetStateSynchronization(int mode) { m_StateSynchronization = mode; }

  // Scope and initial-sent bits by player scope index. An index beyond the scope set counts as
  // in scope; growing the set keeps it so for the new entries.
  void SetScope(int index, bool inScope);
  bool IsInScope(int index) const;
  void SetInitialSent(int index, bool sent);
  bool GetInitialSent(int index) const;
  const NetKit::SystemAddress& GetOwnerAddress() const { return m_OwnerAddress; }
  void SetOwnerAddress(const NetKit::SystemAddress& owner) { m_OwnerAddress = owner; }
  // When the network game ends: no initial state counts as sent and the view has no owner.
  void ResetForDisconnect();

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    transfer.TransferWithTypeString(m_StateSynchronization, "m_StateSynchronization", "int");
    TRANSFER(m_Observed);
    transfer.Transfer(m_ViewID, "m_ViewID", kNotEditableMask);
  }

 private:
  int m_StateSynchronization = kReliableDeltaCompressed;
  PPtr<Korva::Component> m_Observed;
  NetworkViewID m_ViewID;
  NetKit::SystemAddress m_OwnerAddress{0, 0};
  std::vector<bool> m_Scope;
  std::vector<bool> m_InitialSent;
  ListNode<NetworkView> m_Node;
  ListNode<NetworkView> m_AllNode;
};
