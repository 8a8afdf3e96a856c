// Fuzz target over the readers of network message bodies: the engine messages, the procedure
// parameter block and internal procedures' parameters, the string compressor and the kit's
// procedure-call dispatcher. The first byte picks the reader, the rest is the body. Run with
// `--write-seeds DIR` it writes seeds made by the writers and exits.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/Log.h"
#include "netkit/Peer.h"
#include "netkit/StringCompressor.h"
#include "network/BitstreamPacker.h"
#include "network/NetworkMessages.h"

namespace M = NetworkMessage;
using NetKit::BitStream;

namespace {

// Must equal the number of cases in Read, which run from 0 to 13. A new case is not reached until
// this is raised, and raising it changes which reader a kept input with a first byte of 14 or more
// goes to.
constexpr int kReaders = 14;

void Read(int which, const uint8_t* data, size_t size) {
  BitStream s(data, size);
  switch (which) {
    case 0: {
      M::StateHeader h;
      // The ten floats follow the header in the same stream, so they are read only once the header
      // has been accepted.
      if (M::ReadStateHeader(s, h)) {
        BitstreamPacker p(s, true);
        float f;
        for (int i = 0; i < 10; ++i) p.Serialize(f);
      }
      break;
    }
    case 1: {
      M::ServerInit m;
      M::ReadServerInit(s, m);
      break;
    }
    case 2: {
      M::RemoveBufferedCalls m;
      M::ReadRemoveBufferedCalls(s, m);
      break;
    }
    case 3: {
      M::ClientInit m;
      M::ReadClientInit(s, m);
      break;
    }
    case 4: {
      M::ClientInitProxy m;
      M::ReadClientInitProxy(s, m);
      break;
    }
    case 5: {
      M::RelayHeader h;
      // The index is looked up in the whole body from its first byte, not from where the header
      // read left the stream.
      if (M::ReadRelayHeader(s, h)) M::RelayedInnerIDIndex(data, size);
      break;
    }
    case 6: {
      uint32_t v;
      M::ReadProxyInitRequest(s, v);
      break;
    }
    case 7: {
      M::ProxyInitAnswer m;
      M::ReadProxyInitAnswer(s, m);
      break;
    }
    case 8: {
      M::CallBlock b;
      // The block read leaves the stream at the call's arguments, and the relay writer takes them
      // from there, so nothing may read from it in between.
      if (M::ReadCallBlock(s, b) && b.relay) {
        BitStream out;
        M::WriteRelayedTargetedCall(out, b, s);
      }
      break;
    }
    case 9: {
      M::InstantiateParameters p;
      M::ReadInstantiateParameters(s, p);
      break;
    }
    case 10: {
      NetworkViewID v;
      // Both readers share one stream: the batch is read from whatever the destroy parameters
      // leave, even when that first read fails.
      M::ReadDestroyParameters(s, v);
      uint32_t b;
      M::ReadReceiveViewIDBatchParameters(s, b);
      break;
    }
    case 11: {
      std::string t;
      NetKit::StringCompressor::DecodeString(t, 4096, s);
      break;
    }
    case 12: {
      // Built on the first input that gets here and kept for the life of the process, so later
      // inputs meet the same peer with "Echo" already registered.
      static NetKit::Peer* peer = [] {
        auto* p = new NetKit::Peer();
        p->RegisterAsRemoteProcedureCall("Echo", [](const NetKit::RpcParameters& c) {
          BitStream in(c.input, (c.numberOfBitsOfData + 7) / 8);
          // The argument size comes in bits and is rounded up to whole bytes: 33 bits make 5
          // bytes.
          BitstreamPacker packer(in, true);
          int32_t n;
          packer.Serialize(n);
        });
        return p;
      }();
      peer->HandleRPCPacket(data, uint32_t(size), NetKit::kUnassignedSystemAddress);
      break;
    }
    case 13: {
      // A delta state against a previous image taken from the body itself.
      size_t half = size / 2;
      // The first half of the input serves as the previous image and the rest as the delta. With
      // 33 bytes, 16 are image and 17 are body.
      BitStream body(data + half, size - half);
      std::vector<uint8_t> image;
      BitstreamPacker p(body, &image, data, int(half), true);
      bool flag;
      uint8_t byte;
      int32_t i;
      float f;
      NetworkViewID v;
      std::string bytes;
      // Keeps the byte string's length between 0 and 16, whatever the input size: a half of 20
      // gives 3.
      int length = int(half % 17);
      p.Serialize(flag);
      p.Serialize(byte);
      p.Serialize(i);
      p.Serialize(f, 1e-5f);
      p.Serialize(v);
      p.Serialize(bytes, length);
      break;
    }
  }
}

// Puts the reader's number in front of the body, the layout LLVMFuzzerTestOneInput takes apart.
// The counter lasts across calls, so files are numbered in call order; one that cannot be opened
// is skipped but still uses up its number.
void WriteSeed(const std::string& dir, int which, const BitStream& body) {
  static int n = 0;
  std::string path = dir + "/seed-" + std::to_string(n++);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  uint8_t id = uint8_t(which);
  std::fwrite(&id, 1, 1, f);
  std::fwrite(body.GetData(), 1, body.GetNumberOfBytesUsed(), f);
  std::fclose(f);
}

// Writes one seed for each case of Read, in the same order, so here seed-N is meant for reader N.
// A new reader needs its block at the end to keep that match.
void WriteSeeds(const std::string& dir) {
  NetKit::SystemAddress a = *NetKit::SystemAddress::Parse("192.168.1.2:25000");
  {
    BitStream s;
    M::WriteStateHeader(s, {true, 77, M::kStateUpdate, NetworkViewID::Scene(5, 1)});
    for (int i = 0; i < 10; ++i) s.Write(float(i));
    WriteSeed(dir, 0, s);
  }
  {
    BitStream s;
    M::ServerInit m;
    m.relayed = true;
    m.client = a;
    m.batches = {0, 1};
    M::WriteServerInit(s, m);
    WriteSeed(dir, 1, s);
  }
  {
    BitStream s;
    M::WriteRemoveBufferedCalls(s, {-1, NetworkViewID::Allocated(20000), 5});
    WriteSeed(dir, 2, s);
  }
  {
    BitStream s;
    M::WriteClientInit(s, {});
    WriteSeed(dir, 3, s);
  }
  {
    BitStream s;
    M::ClientInitProxy m;
    m.server = a;
    m.hasPassword = true;
    m.password = "pw";
    M::WriteClientInitProxy(s, m);
    WriteSeed(dir, 4, s);
  }
  {
    BitStream s;
    M::WriteRelayHeader(s, {M::kRelayedMessage, a});
    // A complete client init follows the relay header, so that the relayed message has an inner
    // message to find.
    M::WriteClientInit(s, {});
    WriteSeed(dir, 5, s);
  }
  {
    BitStream s;
    M::WriteProxyInitRequest(s);
    WriteSeed(dir, 6, s);
  }
  {
    BitStream s;
    M::WriteProxyInitAnswer(s, {1, 10747});
    WriteSeed(dir, 7, s);
  }
  {
    BitStream s;
    M::WriteCallBlock(s, {NetworkViewID::Allocated(3), 3, true, 4});
    // Stands for the call's arguments, which the relay path copies on after the block.
    s.Write(int32_t(9));
    WriteSeed(dir, 8, s);
  }
  {
    BitStream s;
    M::InstantiateParameters p;
    p.views = {NetworkViewID::Allocated(1), NetworkViewID::Scene(2000, 3)};
    M::WriteInstantiateParameters(s, p);
    WriteSeed(dir, 9, s);
  }
  {
    BitStream s;
    M::WriteDestroyParameters(s, NetworkViewID::Scene(1, 1));
    // Gives the second reader of case 10 its value after the destroy parameters.
    s.Write(uint32_t(4));
    WriteSeed(dir, 10, s);
  }
  {
    BitStream s;
    NetKit::StringCompressor::EncodeString("hello", 4096, s);
    WriteSeed(dir, 11, s);
  }
  {
    BitStream s, p;
    p.Write(int32_t(5));
    // The name must match the one registered in case 12, and the packed int32 is what that handler
    // reads.
    NetKit::Peer::WriteRPCMessage(s, "Echo", &p, nullptr);
    WriteSeed(dir, 12, s);
  }
  {
    BitStream s;
    for (int i = 0; i < 8; ++i) s.Write(uint32_t(i));
    WriteSeed(dir, 13, s);
  }
}

// Refusals are expected by the thousand; they need not reach the console.
void QuietLog(const LogRecord&, void*) {}
void QuietConsole(const char*, void*) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  SetLogObserver(QuietLog, nullptr);
  SetConsoleObserver(QuietConsole, nullptr);
  // The bound makes sure a directory follows the flag; given last, the flag is ignored and fuzzing
  // goes ahead.
  for (int i = 1; i + 1 < *argc; ++i) {
    if (std::strcmp((*argv)[i], "--write-seeds") == 0) {
      WriteSeeds((*argv)[i + 1]);
      std::exit(0);
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An empty input has no first byte to pick a reader with. Otherwise the byte wraps round: 17
  // picks reader 3, and a one-byte input gives its reader an empty body.
  if (size == 0) return 0;
  Read(data[0] % kReaders, data + 1, size - 1);
  return 0;
}
