/*
 * Copies the state of one observed component from peer to peer. SendToPlayers picks the receivers,
 * packs the component once for those that already have an initial state and once for those that do
 * not, and sends the results; ReceiveState reads such a message into the component on the other
 * side. Both go through SerializeObserved, which handles writing and reading in one field order.
 * In delta mode, m_LastSent and m_LastReceived hold the images that the next update is measured
 * against. Per-player flags are indexed by the player's scope index.
 */
#include "network/NetworkView.h"

#include "animation/Animation.h"
#include "animation/AnimationState.h"
#include "dynamics/Rigidbody.h"
#include "graphics/Transform.h"
#include "netkit/BitStream.h"
#include "network/BitstreamPacker.h"
#include "network/NetworkManager.h"
#include "network/NetworkMessages.h"
#include "network/NetworkScriptHooks.h"
#include "strings/StringUtilities.h"

IMPLEMENT_OBJECT_CLASS(NetworkView, false)

namespace {
constexpr int kTransformClassID = 4;
constexpr int kMonoBehaviourClassID = 114;
constexpr float kPositionThreshold = 0.00001f;
constexpr float kRotationThreshold = 0.0001f;
constexpr float kAnimationThreshold = 0.01f;

// Starts with null pointers, so a hook is tested before it is called. Setting replaces the whole
// table: a field left null in the new one removes the hook set before.
NetworkScriptHooks g_ScriptHooks;
}  // namespace

void SetNetworkScriptHooks(const NetworkScriptHooks& hooks) { g_ScriptHooks = hooks; }
const NetworkScriptHooks& GetNetworkScriptHooks() { return g_ScriptHooks; }

NetworkView::NetworkView(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Node(this), m_AllNode(this) {}

NetworkView::~NetworkView() {
  // Must come before the unlinking: NotifyLinkedManager does nothing once m_Node has left its
  // list.
  NotifyLinkedManager();
  m_Node.RemoveFromList();
  m_AllNode.RemoveFromList();
}

void NetworkView::NotifyLinkedManager() {
  // The node is unlinked when the manager's lists go, so a linked view's manager still lives.
  if (m_Node.IsInList() && m_LinkedManager != nullptr) m_LinkedManager->ViewsChanged();
}

// Changes the id alone; SetViewID also works out the owner's address and fits the scope set.
void NetworkView::SetViewIDDirect(const NetworkViewID& id) {
  m_ViewID = id;
  NotifyLinkedManager();
}

// Scene ids take the manager's current level prefix on load; ids of other types, and awakenings
// for another reason, keep the one they have. The manager hears of the change just when m_Node is
// already linked.
void NetworkView::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  NetworkManager* manager = GetNetworkManagerPtr();
  if (manager == nullptr) return;
  manager->GetAllViews().push_back(m_AllNode);
  if ((mode & kAwakeFromLoad) != 0 && m_ViewID.m_Type == NetworkViewID::kScene) {
    m_ViewID.m_LevelPrefix = uint32_t(manager->GetLevelPrefix());
    NotifyLinkedManager();
  }
}

// The list is picked from the synchronization mode at the time of the call, so a view whose mode
// changes has to be removed and added again to move to the other list.
void NetworkView::AddToManager() {
  NetworkManager* manager = GetNetworkManagerPtr();
  if (manager == nullptr) return;
  if (m_StateSynchronization != kOff)
    manager->GetSynchronizedViews().push_back(m_Node);
  else
    manager->GetUnsynchronizedViews().push_back(m_Node);
  m_LinkedManager = manager;
  manager->ViewsChanged();
}

void NetworkView::RemoveFromManager() {
  NotifyLinkedManager();
  m_Node.RemoveFromList();
}

void NetworkView::Reset() {
  Super::Reset();
  if (m_Observed.Dereference() == nullptr)
    if (Korva::GameObject* gameObject = GetGameObjectPtr())
      m_Observed = gameObject->QueryComponent(kTransformClassID);
}

namespace {

template <class... Values>
void LogAtLevelOne(const char* format, Values... values) {
  // The level is tested before formatting, so the text is not built when it would not be logged.
  NetworkManager* manager = GetNetworkManagerPtr();
  if (manager != nullptr && manager->GetDebugLevel() >= 1)
    manager->NetworkLog(1, FormatString(format, values...));
}

}  // namespace

void NetworkView::SetScope(int index, bool inScope) {
  if (index < 0) return;
  // Taken before the resize, because the log text depends on it. With 2 entries, index 4 grows the
  // set to 5: entries 2 and 3 become true and entry 4 takes inScope.
  const bool grown = size_t(index) >= m_Scope.size();
  // New entries stay in scope, as indices beyond the set counted before it grew.
  if (grown) m_Scope.resize(size_t(index) + 1, true);
  m_Scope[size_t(index)] = inScope;
  LogAtLevelOne(
      grown ? "New scope index %d is now %s scope for %s" : "Scope index %d is now %s scope for %s",
      index, inScope ? "in" : "out of", m_ViewID.ToString().c_str());
}

bool NetworkView::IsInScope(int index) const {
  return index < 0 || size_t(index) >= m_Scope.size() || m_Scope[size_t(index)];
}

// The default is the opposite of the scope set's: entries added on the way are false, so from
// empty, index 2 gives false, false, true. Clearing an index beyond the set needs no entry, since
// GetInitialSent already reads it as false.
void NetworkView::SetInitialSent(int index, bool sent) {
  if (index < 0) return;
  if (size_t(index) < m_InitialSent.size()) {
    m_InitialSent[size_t(index)] = sent;
    LogAtLevelOne("Initial state being sent to index %d", index);
  } else if (sent) {
    m_InitialSent.resize(size_t(index) + 1, false);
    m_InitialSent[size_t(index)] = true;
  }
}

bool NetworkView::GetInitialSent(int index) const {
  return index >= 0 && size_t(index) < m_InitialSent.size() && m_InitialSent[size_t(index)];
}

void NetworkView::ResetForDisconnect() {
  // With the flags gone, SendToPlayers treats the players as new and sends them the full state
  // first.
  m_InitialSent.clear();
  m_InitialSent.shrink_to_fit();
  m_OwnerAddress = NetKit::SystemAddress{0, 0};
}

void NetworkView::SetViewID(const NetworkViewID& id) {
  NetworkManager* manager = GetNetworkManagerPtr();
  if (manager == nullptr) {
    m_ViewID = id;
    return;
  }
  manager->NetworkLog(2, FormatString("Assigning a view ID: old view ID '%s', new view ID '%s'\n",
                                      m_ViewID.ToString().c_str(), id.ToString().c_str()));
  // Three cases: an id of this player gives the peer's own address; on the server, another
  // player's id gives the address from the player list, or the unassigned one if that player is
  // not listed; on a client, another player's id gives a zero address.
  const int32_t owner = manager->GetViewIDAllocator().FindOwner(id);
  if (owner == manager->GetPlayerID()) {
    m_OwnerAddress = manager->GetPeer().GetOwnAddress();
  } else if (manager->IsServer()) {
    const PlayerEntry* entry = manager->GetPlayer(owner);
    m_OwnerAddress = entry != nullptr ? entry->address : NetKit::kUnassignedSystemAddress;
  } else {
    m_OwnerAddress = NetKit::SystemAddress{0, 0};
  }
  const size_t indices = manager->GetScopeIndices().size();
  if (m_Scope.size() != indices) m_Scope.resize(indices, true);
  m_ViewID = id;
  NotifyLinkedManager();
}

// ---- Packing ----

NetworkView::SerializeResult NetworkView::SerializeObserved(BitstreamPacker& packer,
                                                            const NetworkMessageInfo& info) {
  // One routine serves both directions: a field packed here is read back by the same line, so the
  // order cannot differ between writing and reading. The class tests run from Rigidbody down and
  // the first match wins.
  Korva::Component* observed = m_Observed.Dereference();
  if (observed == nullptr) return kNothingObserved;
  const bool reading = packer.IsReading();
  if (Object::IsDerivedFromClassID(*observed, Rigidbody::kClassID)) {
    auto& body = static_cast<Rigidbody&>(*observed);
    Vector3f position = reading ? Vector3f() : body.GetPosition();
    Quaternionf rotation = reading ? Quaternionf() : body.GetRotation();
    Vector3f velocity = reading ? Vector3f() : body.GetVelocity();
    Vector3f angular = reading ? Vector3f() : body.GetAngularVelocity();
    packer.Serialize(position, kPositionThreshold);
    packer.Serialize(rotation, kRotationThreshold);
    packer.Serialize(velocity, kPositionThreshold);
    packer.Serialize(angular, kPositionThreshold);
    // Applied together and only if all four fields arrived, so a cut message does not move the
    // body while leaving its old velocity.
    if (reading && packer.NoError()) {
      body.SetPosition(position);
      body.SetRotation(rotation);
      body.SetVelocity(velocity);
      body.SetAngularVelocity(angular);
    }
    return kPacked;
  }
  if (Object::IsDerivedFromClassID(*observed, Transform::kClassID)) {
    auto& transform = static_cast<Transform&>(*observed);
    Vector3f position = transform.GetLocalPosition();
    Quaternionf rotation = transform.GetLocalRotation();
    Vector3f scale = transform.GetLocalScale();
    packer.Serialize(position, kPositionThreshold);
    packer.Serialize(rotation, kRotationThreshold);
    packer.Serialize(scale, kPositionThreshold);
    if (reading && packer.NoError()) transform.SetLocalTRS(position, rotation, scale);
    return kPacked;
  }
  if (Object::IsDerivedFromClassID(*observed, Animation::kClassID)) {
    auto& animation = static_cast<Animation&>(*observed);
    animation.BuildAnimationStates();
    // Neither a count nor names are sent, so both ends need the same states in the same order.
    // Values are applied state by state: if the data ends inside the third state, the first two
    // have already been changed.
    for (AnimationState* state : animation.GetStates()) {
      bool enabled = state->IsEnabled();
      float weight = state->GetWeight();
      float time = float(state->GetTime());
      packer.Serialize(enabled);
      packer.Serialize(weight, kAnimationThreshold);
      packer.Serialize(time, kAnimationThreshold);
      if (reading && packer.NoError()) {
        state->SetEnabled(enabled);
        state->SetWeight(weight);
        state->SetTime(time);
      }
    }
    return kPacked;
  }
  if (Object::IsDerivedFromClassID(*observed, kMonoBehaviourClassID)) {
    // The hook's result is dropped: a script that packed nothing still gives kPacked, and Pack
    // then leaves the decision to HasChanged.
    if (g_ScriptHooks.serializeScript != nullptr)
      g_ScriptHooks.serializeScript(*observed, packer, info, *this);
    return kPacked;
  }
  return kUnsupported;
}

// Builds header and state in stream, whose earlier content is lost. newState collects the image of
// what was packed and previousData is the image to compare with; outside delta mode both are null.
// Returns true only if something changed and the packer met no error.
bool NetworkView::Pack(NetKit::BitStream& stream, std::vector<uint8_t>* newState,
                       const uint8_t* previousData, int previousSize, int messageID) {
  NetworkManager* manager = GetNetworkManagerPtr();
  stream.Reset();
  NetworkMessage::StateHeader header;
  header.proxied = manager != nullptr && manager->IsClient() && manager->GetUseProxy();
  header.time = NetKit::GetTime();
  header.id = uint8_t(messageID);
  header.view = m_ViewID;
  if (!NetworkMessage::WriteStateHeader(stream, header)) return false;
  BitstreamPacker packer(stream, newState, previousData, previousSize, false);
  NetworkMessageInfo info;
  info.viewID = m_ViewID;
  switch (SerializeObserved(packer, info)) {
    case kPacked:
      return packer.HasChanged() && packer.NoError();
    case kUnsupported: {
      Korva::Component* observed = m_Observed.Dereference();
      const std::string what = observed != nullptr ? observed->GetClassName() : std::string();
      if (manager != nullptr)
        manager->NetworkError(FormatString("Network View synchronization of  %s is not "
                                           "supported. Pack the state manually from a script.",
                                           what.c_str()),
                              GetInstanceID());
      return false;
    }
    case kNothingObserved:
      break;
  }
  return false;
}

// ---- Sending ----

namespace {

// To one player: directly, or for a proxied one behind the relay header through the proxy.
bool SendState(NetworkManager& manager, const NetKit::BitStream& state, const PlayerEntry& entry,
               int reliability, const char* relayedFailure, const char* relayedSent,
               const char* directFailure) {
  NetKit::Peer& peer = manager.GetPeer();
  if (entry.proxied) {
    // The relay header and the finished state go into a fresh stream, so state stays as it is for
    // the next player in the caller's loop. The packet itself goes to the proxy; the final
    // receiver is named in the header.
    NetKit::BitStream relayed;
    NetworkMessage::WriteRelayHeader(relayed, {NetworkMessage::kRelayHeader, entry.address});
    relayed.WriteBytes(state.GetData(), state.GetNumberOfBytesUsed());
    if (!peer.Send(relayed, NetKit::kHighPriority, reliability, 0, manager.GetProxyAddress(),
                   false)) {
      manager.NetworkError(relayedFailure);
      return false;
    }
    if (manager.GetDebugLevel() >= 2)
      manager.NetworkLog(2, FormatString(relayedSent, entry.address.ToString().c_str()));
    return true;
  }
  if (!peer.Send(state, NetKit::kHighPriority, reliability, 0, entry.address, false)) {
    manager.NetworkError(directFailure);
    return false;
  }
  return true;
}

}  // namespace

void NetworkView::SendToPlayers(const NetKit::SystemAddress& target, bool broadcast) {
  NetworkManager* manager = GetNetworkManagerPtr();
  if (manager == nullptr) return;
  // The mask keeps the shift within 0 to 31, as shifting by 32 or more is undefined: group 5 gives
  // 0x20, and group 33 wraps to 1 and gives 0x2.
  const uint32_t groupBit = 1u << (uint32_t(m_Group) & 31u);
  const std::vector<PlayerEntry>& players = manager->GetPlayers();
  // Main thread only, and never re-entered (a script packing a state sends nothing itself).
  static std::vector<const PlayerEntry*> updates, initials;
  updates.clear();
  initials.clear();
  for (const PlayerEntry& entry : players) {
    bool selected = (broadcast ? entry.address != target : entry.address == target) &&
                    (entry.sendGroupMask & groupBit) != 0;
    // A client's list holds only the server.
    if (!selected && manager->IsClient()) selected = true;
    if (!selected) continue;
    if (entry.scopeIndex >= 0 && size_t(entry.scopeIndex) >= m_Scope.size())
      SetScope(entry.scopeIndex, true);
    if (!IsInScope(entry.scopeIndex)) continue;
    // A player without the initial state gets the full image in this call and updates from the
    // next call on.
    if (GetInitialSent(entry.scopeIndex)) {
      updates.push_back(&entry);
    } else {
      initials.push_back(&entry);
      SetInitialSent(entry.scopeIndex, true);
    }
  }
  const char* broadcastText = broadcast ? "on" : "off";
  // Both halves below share this stream and Pack resets it, so the updates must be sent before the
  // initial state is packed.
  NetKit::BitStream& stream = manager->GetStateStream();

  if (!updates.empty()) {
    static std::vector<uint8_t> newState;
    newState.clear();
    bool changed;
    int reliability;
    // A delta builds on the image before it, so it needs reliable, ordered delivery. Other modes
    // pack without a baseline, so a lost update does not spoil the later ones.
    if (m_StateSynchronization == kReliableDeltaCompressed) {
      newState.reserve(m_LastSent.size());
      changed = Pack(stream, &newState, m_LastSent.data(), int(m_LastSent.size()),
                     NetworkMessage::kStateUpdate);
      reliability = NetKit::kReliableOrdered;
    } else {
      changed = Pack(stream, nullptr, nullptr, 0, NetworkMessage::kStateUpdate);
      reliability = NetKit::kUnreliableSequenced;
    }
    if (changed) {
      for (const PlayerEntry* entry : updates)
        SendState(*manager, stream, *entry, reliability, "Failed to send relayed state update",
                  "Sending state update relay message through proxy, destination is %s",
                  "Failed to send state update");
      if (manager->GetDebugLevel() >= 2)
        manager->NetworkLog(2, FormatString("Sending generic state update, broadcast %s, view ID "
                                            "'%s'\n",
                                            broadcastText, m_ViewID.ToString().c_str()));
      // Swapped in after Pack has finished reading m_LastSent; when nothing changed, the old image
      // stays. Outside delta mode newState is empty, so m_LastSent ends up empty too.
      m_LastSent.swap(newState);
    }
  }

  if (!initials.empty()) {
    static std::vector<uint8_t> newState;
    newState.clear();
    // No earlier image is passed, since these players have none. In delta mode the new image is
    // still collected, as the baseline for later updates.
    if (m_StateSynchronization == kReliableDeltaCompressed)
      Pack(stream, &newState, nullptr, 0, NetworkMessage::kInitialState);
    else
      Pack(stream, nullptr, nullptr, 0, NetworkMessage::kInitialState);
    for (const PlayerEntry* entry : initials)
      SendState(*manager, stream, *entry, NetKit::kReliableOrdered,
                "Failed to send relayed initial update",
                "Sending initial state relay message through proxy, destination is %s",
                "Failed to send initial update");
    if (manager->GetDebugLevel() >= 2)
      manager->NetworkLog(2, FormatString("Sending generic initial state update, broadcast %s, "
                                          "view ID '%s'\n",
                                          broadcastText, m_ViewID.ToString().c_str()));
    m_LastSent.swap(newState);
  }
}

// ---- Receiving ----

void NetworkView::ReceiveState(NetKit::BitStream& stream, const NetworkMessageInfo& info,
                               int messageID) {
  // The stream must stand right after the state header, where ReadStateHeader leaves it, because
  // the state fields are read from here on.
  NetworkManager* manager = GetNetworkManagerPtr();
  if (manager == nullptr) return;
  // An initial state is read against no earlier image; it counts as received only once it has
  // been read whole.
  const bool initial = messageID == NetworkMessage::kInitialState;
  // A delta cannot be decoded without the image it was built on; other modes carry no delta and
  // pass.
  if (!initial && !m_InitialReceived && m_StateSynchronization == kReliableDeltaCompressed) {
    manager->NetworkError(
        FormatString("Received state update for view ID %s but no initial "
                     "state has ever been sent. Ignoring message.\n",
                     m_ViewID.ToString().c_str()));
    return;
  }
  std::vector<uint8_t> newState;
  const bool delta = m_StateSynchronization == kReliableDeltaCompressed;
  const std::vector<uint8_t> noImage;
  const std::vector<uint8_t>& baseline = initial ? noImage : m_LastReceived;
  if (delta) newState.reserve(baseline.size());
  BitstreamPacker packer(stream, delta ? &newState : nullptr, baseline.data(), int(baseline.size()),
                         true);
  const SerializeResult result = SerializeObserved(packer, info);
  if (!packer.NoError()) {
    // A truncated state keeps the last received image and leaves the initial state unreceived,
    // so later updates are never read against a broken image; the fields read before the cut
    // may already have reached the observed object.
    manager->NetworkError(FormatString("Received a malformed state update for view ID %s",
                                       m_ViewID.ToString().c_str()));
    return;
  }
  switch (result) {
    case kUnsupported:
      manager->NetworkError(
          "Network View synchronization error. Received packet but the observed class is not "
          "supported as a synchronization type",
          GetInstanceID());
      break;
    case kNothingObserved:
      manager->NetworkLog(0,
                          "Receiving state for an object whose network view exists but the "
                          "observed object no longer exists");
      break;
    case kPacked:
      break;
  }
  if (manager->GetDebugLevel() >= 2)
    manager->NetworkLog(
        2, FormatString("Received state update for view ID %s\n", m_ViewID.ToString().c_str()));
  if (initial) m_InitialReceived = true;
  // baseline may refer to m_LastReceived, so the swap has to wait until reading is over. Outside
  // delta mode it leaves an empty image.
  m_LastReceived.swap(newState);
}
