// The engine's network messages (ids 127 to 136), the parameter block of a script procedure and
// the parameters of the internal procedures: a writer and a reader for each. Every reader takes
// an untrusted body: a truncated or inconsistent one is refused with an error line, and the
// output is left untouched (no partial effect).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "math/Quaternionf.h"
#include "math/Vector3f.h"
#include "netkit/BitStream.h"
#include "netkit/SystemAddress.h"
#include "network/NetworkViewID.h"

namespace NetworkMessage {

enum : uint8_t {
  kTimestamp = 27,
  kRemoteProcedureCall = 11,
  kStateUpdate = 127,
  kInitialState = 128,
  kServerInit = 129,
  kRemoveBufferedCalls = 130,
  kClientInit = 131,
  kClientInitProxy = 132,
  kProxiedClient = 133,
  kRelayHeader = 134,
  kRelayedMessage = 135,
  kProxyInit = 136,
};

constexpr uint32_t kProtocolVersion = 1;

// The id of a packet: its first byte, or data byte 9 when the first byte is the timestamp marker
// and the packet is longer than 9 bytes. -1 for an empty packet.
int PacketID(const uint8_t* data, size_t length);
// Index of the inner message's id in a relayed message (135): byte 7, or 16 when byte 7 is the
// timestamp marker; -1 when the packet is too short to hold it.
int RelayedInnerIDIndex(const uint8_t* data, size_t length);

// 127 / 128. The stream is left at the state bits.
struct StateHeader {
  bool proxied = false;  // 133 first: the sender is a client behind the proxy
  uint64_t time = 0;
  uint8_t id = kStateUpdate;
  NetworkViewID view;
};
bool WriteStateHeader(NetKit::BitStream& stream, const StateHeader& header);
bool ReadStateHeader(NetKit::BitStream& stream, StateHeader& header);

// 129.
struct ServerInit {
  bool relayed = false;  // for a proxied client: 134 and the client's address first
  NetKit::SystemAddress client;
  uint32_t version = kProtocolVersion;
  int32_t serverPlayerID = 0;
  int32_t newPlayerID = 0;
  uint32_t batchSize = 50;
  std::vector<uint32_t> batches;
};
bool WriteServerInit(NetKit::BitStream& stream, const ServerInit& message);
bool ReadServerInit(NetKit::BitStream& stream, ServerInit& message);

// 130.
struct RemoveBufferedCalls {
  int32_t playerID = -1;  // -1: every player
  NetworkViewID view;     // all zero: every view
  uint32_t groupMask = 0xFFFFFFFFu;
};
bool WriteRemoveBufferedCalls(NetKit::BitStream& stream, const RemoveBufferedCalls& message);
bool ReadRemoveBufferedCalls(NetKit::BitStream& stream, RemoveBufferedCalls& message);

// 131.
struct ClientInit {
  uint32_t version = kProtocolVersion;
};
bool WriteClientInit(NetKit::BitStream& stream, const ClientInit& message);
bool ReadClientInit(NetKit::BitStream& stream, ClientInit& message);

// 132.
struct ClientInitProxy {
  uint32_t proxyVersion = kProtocolVersion;
  NetKit::SystemAddress server;
  bool hasPassword = false;
  std::string password;
  bool useNat = false;
  uint32_t networkVersion = kProtocolVersion;
};
bool WriteClientInitProxy(NetKit::BitStream& stream, const ClientInitProxy& message);
bool ReadClientInitProxy(NetKit::BitStream& stream, ClientInitProxy& message);

// 134 / 135: the id and an address, then the complete inner message (left unread).
struct RelayHeader {
  uint8_t id = kRelayHeader;
  NetKit::SystemAddress address;
};
void WriteRelayHeader(NetKit::BitStream& stream, const RelayHeader& header);
bool ReadRelayHeader(NetKit::BitStream& stream, RelayHeader& header);

// 136, server to proxy.
void WriteProxyInitRequest(NetKit::BitStream& stream);
bool ReadProxyInitRequest(NetKit::BitStream& stream, uint32_t& version);
// 136, the proxy's answer.
struct ProxyInitAnswer {
  uint32_t version = kProtocolVersion;
  uint16_t relayPort = 0;  // 0: no port was available
};
void WriteProxyInitAnswer(NetKit::BitStream& stream, const ProxyInitAnswer& message);
bool ReadProxyInitAnswer(NetKit::BitStream& stream, ProxyInitAnswer& message);

// The parameter block of a script procedure; the arguments follow it.
enum CallMode : uint8_t { kServer = 0, kOthers = 1, kAll = 2, kOnePlayer = 3, kBuffered = 4 };
struct CallBlock {
  NetworkViewID view;
  uint8_t mode = kServer;  // 3 bits
  bool relay = false;      // mode 3 only
  int32_t target = -1;     // when relay
};
bool WriteCallBlock(NetKit::BitStream& stream, const CallBlock& block);
bool ReadCallBlock(NetKit::BitStream& stream, CallBlock& block);
// The block a server relays a targeted call with: view id, the same mode bits, a cleared relay
// flag and every unread bit of `arrived` (read past its block).
bool WriteRelayedTargetedCall(NetKit::BitStream& out, const CallBlock& block,
                              const NetKit::BitStream& arrived);

// Internal procedures.
inline constexpr const char* kInstantiateProcedure = "__RPCNetworkInstantiate";
inline constexpr const char* kDestroyProcedure = "__RPCNetworkDestroy";
inline constexpr const char* kRequestViewIDBatchProcedure = "__RPCRequestViewIDBatch";
inline constexpr const char* kReceiveViewIDBatchProcedure = "__RPCReceiveViewIDBatch";
constexpr uint8_t kWholeObject = 255;

struct InstantiateParameters {
  int32_t group = 0;
  uint32_t prefab[4] = {};
  uint8_t componentIndex = kWholeObject;
  Vector3f position{0, 0, 0};
  Quaternionf rotation{0, 0, 0, 1};
  std::vector<NetworkViewID> views;
};
bool WriteInstantiateParameters(NetKit::BitStream& stream, const InstantiateParameters& p);
bool ReadInstantiateParameters(NetKit::BitStream& stream, InstantiateParameters& p);
bool WriteDestroyParameters(NetKit::BitStream& stream, const NetworkViewID& view);
bool ReadDestroyParameters(NetKit::BitStream& stream, NetworkViewID& view);
void WriteReceiveViewIDBatchParameters(NetKit::BitStream& stream, uint32_t batch);
bool ReadReceiveViewIDBatchParameters(NetKit::BitStream& stream, uint32_t& batch);

}  // namespace NetworkMessage
