/*
 * Sends a one-byte request over an existing connection; the result arrives later as an ordinary
 * packet.
 */
#include "netkit/NatTypeDetectionClient.h"

namespace NetKit {

bool NatTypeDetectionClient::DetectNATType(const SystemAddress& tester) {
  if (m_Peer == nullptr) return false;
  uint8_t request = kIdNatTypeDetectionRequest;
  return m_Peer->Send(&request, 1, kHighPriority, kReliableOrdered, 0, tester, false);
}

}  // namespace NetKit
