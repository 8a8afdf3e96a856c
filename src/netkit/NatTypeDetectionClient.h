// The kit's NAT type detection client: asks a connection-tester server to classify this
// device's NAT. The server answers with a packet 108 whose byte 1 is the type (0 none, 1 full
// cone, 2 address-restricted cone, 3 port-restricted cone, 4 symmetric).
#pragma once

#include "netkit/Peer.h"

namespace NetKit {

constexpr uint8_t kIdNatTypeDetectionRequest = 107;
constexpr uint8_t kIdNatTypeDetectionResult = 108;

class NatTypeDetectionClient {
 public:
  void Attach(Peer* peer) { m_Peer = peer; }
  void Detach() { m_Peer = nullptr; }
  // Sends the request (107) to the tester over the attached peer's connection to it; false
  // when detached or the send fails.
  bool DetectNATType(const SystemAddress& tester);

 private:
  Peer* m_Peer = nullptr;
};

}  // namespace NetKit
