/*
 * Turns the network messages and procedure parameters into bits and back. Each reader takes its
 * fields in the order its writer puts them down, so a layout change has to be made on both sides.
 * A reader fills a local copy and assigns it to the caller's object as its last step, with the
 * Reader helper rewinding the stream on a refusal. Counts and lengths from a peer are measured
 * against the unread bits before a container is resized.
 */
#include "network/NetworkMessages.h"

#include <string>

#include "core/Logging.h"
#include "network/BitstreamPacker.h"

namespace NetworkMessage {

namespace {

// Reads the fields of one message; on the first failure it reports the message as refused and
// puts the read cursor back, so the caller's output and the stream are as they were.
class Reader {
 public:
  // The cursor is noted at construction, so a Reader has to be made before the first field is
  // read; bits read earlier are not put back by Fail.
  Reader(NetKit::BitStream& stream, const char* message)
      : m_Stream(stream), m_Start(stream.GetReadOffset()), m_Message(message) {}

  template <typename T>
  bool Get(T& value) {
    return m_Ok && Check(m_Stream.Read(value));
  }
  bool Address(NetKit::SystemAddress& address) {
    return m_Ok && Check(NetKit::ReadSystemAddress(m_Stream, address));
  }
  bool View(NetworkViewID& view) { return m_Ok && Check(view.Read(m_Stream)); }
  bool Id(uint8_t expected) {
    uint8_t id = 0;
    if (!Get(id)) return false;
    if (id != expected) return Fail("its id is " + std::to_string(id));
    return true;
  }
  bool Fail(const std::string& why) {
    // Just the first failure logs and rewinds. The result is false either way, so callers can
    // return Fail's value directly.
    if (m_Ok) {
      LogError(std::string("Refused a malformed ") + m_Message + " message: " + why);
      m_Stream.SetReadOffset(m_Start);
    }
    m_Ok = false;
    return false;
  }
  bool Ok() const { return m_Ok; }
  NetKit::BitStream& Stream() { return m_Stream; }

 private:
  bool Check(bool read) { return read || Fail("it ends early"); }

  NetKit::BitStream& m_Stream;
  uint32_t m_Start;
  const char* m_Message;
  bool m_Ok = true;
};

}  // namespace

// Index 9 follows from the layout of WriteStateHeader: 1 marker byte and 8 bytes of 64-bit time. A
// timestamped packet of 9 bytes or fewer has no id there, so the marker 27 itself is returned.
int PacketID(const uint8_t* data, size_t length) {
  if (length == 0) return -1;
  if (data[0] == kTimestamp && length > 9) return data[9];
  return data[0];
}

// Byte 7 comes after the relay id and 6 address bytes. A timestamp inside moves the id on by 1
// marker byte and 8 time bytes: 7 + 9 = 16, so 17 bytes are needed and a 16-byte packet gives -1.
int RelayedInnerIDIndex(const uint8_t* data, size_t length) {
  if (length <= 7) return -1;
  if (data[7] == kTimestamp) return length > 16 ? 16 : -1;
  return 7;
}

bool WriteStateHeader(NetKit::BitStream& stream, const StateHeader& header) {
  if (header.view.EncodedBits() == 0 || (header.id != kStateUpdate && header.id != kInitialState)) {
    header.view.Write(stream);  // reports an id no form can carry
    if (header.view.EncodedBits() != 0) LogError("A state message must be 127 or 128");
    return false;
  }
  // Order on the wire: 133 when proxied, 27, the time, the id, the view id. Without the proxy byte
  // the id lands at index 9, where PacketID looks for it.
  if (header.proxied) stream.Write(uint8_t(kProxiedClient));
  stream.Write(uint8_t(kTimestamp));
  stream.Write(header.time);
  stream.Write(header.id);
  return header.view.Write(stream);
}

bool ReadStateHeader(NetKit::BitStream& stream, StateHeader& header) {
  Reader r(stream, "state");
  StateHeader h;
  uint8_t first = 0, marker = 0;
  if (!r.Get(first)) return false;
  if (first == kProxiedClient) {
    h.proxied = true;
    if (!r.Get(marker)) return false;
  } else {
    marker = first;
  }
  if (marker != kTimestamp) return r.Fail("no timestamp");
  if (!r.Get(h.time) || !r.Get(h.id)) return false;
  if (h.id != kStateUpdate && h.id != kInitialState)
    return r.Fail("its id is " + std::to_string(h.id));
  if (!r.View(h.view)) return false;
  header = h;
  return true;
}

bool WriteServerInit(NetKit::BitStream& stream, const ServerInit& m) {
  if (m.relayed) WriteRelayHeader(stream, {kRelayHeader, m.client});
  stream.Write(uint8_t(kServerInit));
  stream.Write(m.version);
  stream.Write(m.serverPlayerID);
  stream.Write(m.newPlayerID);
  stream.Write(m.batchSize);
  stream.Write(uint32_t(m.batches.size()));
  for (uint32_t b : m.batches) stream.Write(b);
  return true;
}

bool ReadServerInit(NetKit::BitStream& stream, ServerInit& message) {
  Reader r(stream, "server init");
  ServerInit m;
  uint8_t id = 0;
  if (!r.Get(id)) return false;
  // The id is read a second time after a relay header: 134, address, 129 in the relayed form,
  // plain 129 otherwise. Both forms end at the same test below.
  if (id == kRelayHeader) {
    m.relayed = true;
    if (!r.Address(m.client) || !r.Get(id)) return false;
  }
  if (id != kServerInit) return r.Fail("its id is " + std::to_string(id));
  uint32_t count = 0;
  if (!r.Get(m.version) || !r.Get(m.serverPlayerID) || !r.Get(m.newPlayerID) ||
      !r.Get(m.batchSize) || !r.Get(count))
    return false;
  if (m.batchSize == 0 || m.batchSize > NetworkViewID::kMaxAllocatedID + 1u)
    return r.Fail("batch size " + std::to_string(m.batchSize));
  // The count comes from the peer: nothing is sized by it beyond what the body holds.
  if (uint64_t(count) * 32 > stream.GetNumberOfUnreadBits())
    return r.Fail(std::to_string(count) + " batches do not fit the body");
  // The check above guarantees 32 bits per entry, so the reads in the loop cannot run short and
  // their results are not tested. It multiplies in 64 bits because 2^27 entries times 32 would
  // wrap to 0 in 32 bits.
  m.batches.resize(count);
  for (uint32_t& b : m.batches) r.Get(b);
  message = std::move(m);
  return true;
}

bool WriteRemoveBufferedCalls(NetKit::BitStream& stream, const RemoveBufferedCalls& m) {
  if (m.view.EncodedBits() == 0) return m.view.Write(stream);
  stream.Write(uint8_t(kRemoveBufferedCalls));
  stream.Write(m.playerID);
  m.view.Write(stream);
  stream.Write(m.groupMask);
  return true;
}

bool ReadRemoveBufferedCalls(NetKit::BitStream& stream, RemoveBufferedCalls& message) {
  Reader r(stream, "remove buffered calls");
  RemoveBufferedCalls m;
  if (!r.Id(kRemoveBufferedCalls) || !r.Get(m.playerID) || !r.View(m.view) || !r.Get(m.groupMask))
    return false;
  message = m;
  return true;
}

bool WriteClientInit(NetKit::BitStream& stream, const ClientInit& m) {
  stream.Write(uint8_t(kClientInit));
  stream.Write(m.version);
  return true;
}

bool ReadClientInit(NetKit::BitStream& stream, ClientInit& message) {
  Reader r(stream, "client init");
  ClientInit m;
  if (!r.Id(kClientInit) || !r.Get(m.version)) return false;
  message = m;
  return true;
}

bool WriteClientInitProxy(NetKit::BitStream& stream, const ClientInitProxy& m) {
  stream.Write(uint8_t(kClientInitProxy));
  stream.Write(m.proxyVersion);
  NetKit::WriteSystemAddress(stream, m.server);
  stream.Write(m.hasPassword);
  if (m.hasPassword) {
    stream.Write(uint32_t(m.password.size()));
    stream.WriteBytes(m.password.data(), m.password.size());
  }
  stream.Write(m.useNat);
  stream.Write(m.networkVersion);
  return true;
}

bool ReadClientInitProxy(NetKit::BitStream& stream, ClientInitProxy& message) {
  Reader r(stream, "client init through proxy");
  ClientInitProxy m;
  if (!r.Id(kClientInitProxy) || !r.Get(m.proxyVersion) || !r.Address(m.server) ||
      !r.Get(m.hasPassword))
    return false;
  if (m.hasPassword) {
    uint32_t length = 0;
    if (!r.Get(length)) return false;
    // Compared in 64 bits, as 2^29 bytes times 8 would wrap to 0 in 32 bits. Once the length fits,
    // ReadBytes finds all its bytes.
    if (uint64_t(length) * 8 > stream.GetNumberOfUnreadBits())
      return r.Fail("a password of " + std::to_string(length) + " bytes does not fit the body");
    m.password.resize(length);
    stream.ReadBytes(m.password.data(), length);
  }
  if (!r.Get(m.useNat) || !r.Get(m.networkVersion)) return false;
  message = std::move(m);
  return true;
}

void WriteRelayHeader(NetKit::BitStream& stream, const RelayHeader& header) {
  stream.Write(header.id);
  NetKit::WriteSystemAddress(stream, header.address);
}

bool ReadRelayHeader(NetKit::BitStream& stream, RelayHeader& header) {
  Reader r(stream, "relay");
  RelayHeader h;
  if (!r.Get(h.id)) return false;
  if (h.id != kRelayHeader && h.id != kRelayedMessage)
    return r.Fail("its id is " + std::to_string(h.id));
  if (!r.Address(h.address)) return false;
  // At least 8 bits must follow, room for the inner message's id. They are counted, not read, so
  // the cursor stays at the start of the inner message.
  if (stream.GetNumberOfUnreadBits() < 8) return r.Fail("it carries no message");
  header = h;
  return true;
}

void WriteProxyInitRequest(NetKit::BitStream& stream) {
  stream.Write(uint8_t(kProxyInit));
  stream.Write(uint32_t(1));
}

// Request and answer share id 136, and the answer adds a 16-bit port to the same layout. An answer
// would pass this reader with the port left over, so the caller must know from the direction which
// one it holds.
bool ReadProxyInitRequest(NetKit::BitStream& stream, uint32_t& version) {
  Reader r(stream, "proxy init");
  uint32_t v = 0;
  if (!r.Id(kProxyInit) || !r.Get(v)) return false;
  version = v;
  return true;
}

void WriteProxyInitAnswer(NetKit::BitStream& stream, const ProxyInitAnswer& m) {
  stream.Write(uint8_t(kProxyInit));
  stream.Write(m.version);
  stream.Write(m.relayPort);
}

bool ReadProxyInitAnswer(NetKit::BitStream& stream, ProxyInitAnswer& message) {
  Reader r(stream, "proxy init answer");
  ProxyInitAnswer m;
  if (!r.Id(kProxyInit) || !r.Get(m.version) || !r.Get(m.relayPort)) return false;
  message = m;
  return true;
}

bool WriteCallBlock(NetKit::BitStream& stream, const CallBlock& block) {
  // Three bits hold 0 to 7. A larger mode is refused before anything is written, since cutting 8
  // to 3 bits would turn it into 0, which is kServer.
  if (block.mode > 7) {
    LogError("Call mode " + std::to_string(block.mode) + " does not fit its 3 bits");
    return false;
  }
  if (!block.view.Write(stream)) return false;
  stream.WriteBitsOf(block.mode, 3);
  // The low two bits pick the receivers and kBuffered is a flag on top, hence the mask: 7 & 3 = 3
  // is kOnePlayer and the relay flag follows, while 6 & 3 = 2 is kAll and nothing does.
  if ((block.mode & 3) == kOnePlayer) {
    stream.Write(block.relay);
    if (block.relay) stream.Write(block.target);
  }
  return true;
}

bool ReadCallBlock(NetKit::BitStream& stream, CallBlock& block) {
  Reader r(stream, "procedure call");
  CallBlock b;
  uint64_t mode = 0;
  if (!r.View(b.view)) return false;
  if (!stream.ReadBitsOf(mode, 3)) return r.Fail("it ends early");
  b.mode = uint8_t(mode);
  if ((b.mode & 3) == kOnePlayer) {
    if (!r.Get(b.relay)) return false;
    if (b.relay && !r.Get(b.target)) return false;
  }
  block = b;
  return true;
}

bool WriteRelayedTargetedCall(NetKit::BitStream& out, const CallBlock& block,
                              const NetKit::BitStream& arrived) {
  // Clearing relay on a copy also drops the target from the output, because WriteCallBlock writes
  // it just when relay is set. The receiver then has nothing to pass on.
  CallBlock relayed = block;
  relayed.relay = false;
  relayed.target = -1;
  if (!WriteCallBlock(out, relayed)) return false;
  out.WriteUnreadBitsOf(arrived);
  return true;
}

bool WriteInstantiateParameters(NetKit::BitStream& stream, const InstantiateParameters& p) {
  // All view ids are checked before the first field is packed, so one that cannot be encoded does
  // not leave a partial block behind.
  for (const NetworkViewID& v : p.views)
    if (v.EncodedBits() == 0) return v.Write(stream);
  InstantiateParameters copy = p;
  BitstreamPacker packer(stream, false);
  packer.Serialize(copy.group);
  for (uint32_t& g : copy.prefab) packer.Serialize(g);
  packer.Serialize(copy.componentIndex);
  packer.Serialize(copy.position);
  packer.Serialize(copy.rotation);
  int32_t count = int32_t(copy.views.size());
  packer.Serialize(count);
  for (NetworkViewID& v : copy.views) packer.Serialize(v);
  return packer.NoError();
}

bool ReadInstantiateParameters(NetKit::BitStream& stream, InstantiateParameters& p) {
  Reader r(stream, "network instantiation");
  InstantiateParameters m;
  BitstreamPacker packer(stream, true);
  packer.Serialize(m.group);
  for (uint32_t& g : m.prefab) packer.Serialize(g);
  packer.Serialize(m.componentIndex);
  packer.Serialize(m.position);
  packer.Serialize(m.rotation);
  int32_t count = 0;
  packer.Serialize(count);
  if (!packer.NoError()) return r.Fail("it ends early");
  // Each view id takes at least 16 bits: a count beyond that is refused before anything is sized.
  if (count < 0 || uint64_t(count) * 16 > stream.GetNumberOfUnreadBits())
    return r.Fail(std::to_string(count) + " view ids do not fit the body");
  m.views.resize(size_t(count));
  for (NetworkViewID& v : m.views) packer.Serialize(v);
  // The count check is a lower bound: 3 views need at least 48 bits, but longer ids can still run
  // out in the loop, hence this second test.
  if (!packer.NoError()) return r.Fail("it ends early");
  p = std::move(m);
  return true;
}

bool WriteDestroyParameters(NetKit::BitStream& stream, const NetworkViewID& view) {
  return view.Write(stream);
}

// Procedure parameters start without an id byte, so nothing in the bits tells one block from
// another; the caller has to know the procedure before it picks a reader.
bool ReadDestroyParameters(NetKit::BitStream& stream, NetworkViewID& view) {
  Reader r(stream, "network destruction");
  NetworkViewID v;
  if (!r.View(v)) return false;
  view = v;
  return true;
}

void WriteReceiveViewIDBatchParameters(NetKit::BitStream& stream, uint32_t batch) {
  stream.Write(batch);
}

bool ReadReceiveViewIDBatchParameters(NetKit::BitStream& stream, uint32_t& batch) {
  Reader r(stream, "view id batch");
  uint32_t b = 0;
  if (!r.Get(b)) return false;
  batch = b;
  return true;
}

}  // namespace NetworkMessage
