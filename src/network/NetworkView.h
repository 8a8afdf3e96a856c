// NetworkView (class 148): the component that makes a scene object known to the other peers of
// a network game: its network id, the component whose state is synchronised and the mode.
#pragma once

#include <cstdint>
#include <vector>

#include "baseclasses/Behaviour.h"
#include "baseclasses/GameObject.h"
#include "containers/LinkedList.h"
#include "netkit/SystemAddress.h"
#include "network/NetworkViewID.h"

class BitstreamPacker;
class NetworkManager;
namespace NetKit {
class BitStream;
}

// What a script hears with a packed state or an arriving call: the sender's time in seconds
// (-1.0 for none), the sender's player id (-1 for none) and the view.
struct NetworkMessageInfo {
  double timestamp = -1.0;
  int32_t sender = -1;
  NetworkViewID viewID;
};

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
  // Stores the id with its owner: this peer's own address when the allocator says the id is
  // this peer's, on a server the owning player's address, on a client none. The scope set is
  // sized to the manager's scope indices with the new entries in scope.
  void SetViewID(const NetworkViewID& id);
  // The id alone, as a scene stores it (tests and loaders).
  void SetViewIDDirect(const NetworkViewID& id);
  int GetGroup() const { return m_Group; }
  void SetGroup(int group) { m_Group = group; }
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

  // Sends the observed state to the players selected by address (every one but the target
  // when broadcasting, else the target alone) and group: an initial state (128) to those that
  // have none yet, an update (127) to the others when anything changed.
  void SendToPlayers(const NetKit::SystemAddress& target, bool broadcast);
  // Applies an arrived state (the stream is at the state bits).
  void ReceiveState(NetKit::BitStream& stream, const NetworkMessageInfo& info, int messageID);
  // Writes the header and the observed state into the stream; whether anything changed.
  bool Pack(NetKit::BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* previousData,
            int previousSize, int messageID);
  const std::vector<uint8_t>& GetLastSentState() const { return m_LastSent; }
  const std::vector<uint8_t>& GetLastReceivedState() const { return m_LastReceived; }
  bool GetInitialReceived() const { return m_InitialReceived; }

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    transfer.TransferWithTypeString(m_StateSynchronization, "m_StateSynchronization", "int");
    TRANSFER(m_Observed);
    transfer.Transfer(m_ViewID, "m_ViewID", kNotEditableMask);
  }

 private:
  enum SerializeResult { kPacked, kNothingObserved, kUnsupported };
  // Writes or reads the observed component's state through the packer.
  SerializeResult SerializeObserved(BitstreamPacker& packer, const NetworkMessageInfo& info);
  // Tells the manager whose list holds the view that its look-up must be rebuilt.
  void NotifyLinkedManager();

  int m_StateSynchronization = kReliableDeltaCompressed;
  PPtr<Korva::Component> m_Observed;
  NetworkViewID m_ViewID;
  NetKit::SystemAddress m_OwnerAddress{0, 0};
  int m_Group = 0;
  bool m_InitialReceived = false;
  std::vector<uint8_t> m_LastSent;
  std::vector<uint8_t> m_LastReceived;
  std::vector<bool> m_Scope;
  std::vector<bool> m_InitialSent;
  ListNode<NetworkView> m_Node;
  NetworkManager* m_LinkedManager = nullptr;  // whose list m_Node is in, while it is
  ListNode<NetworkView> m_AllNode;
};
