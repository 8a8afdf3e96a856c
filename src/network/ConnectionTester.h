// The connection tester: a peer of its own connects to a connection-tester server and either
// has the NAT type classified (state 1) or asks the server to connect back to the network
// manager's port (any other positive state). Its result is one number the manager keeps.
#pragma once

#include <functional>
#include <memory>

#include "netkit/NatTypeDetectionClient.h"
#include "netkit/Peer.h"

class NetworkManager;

class ConnectionTester {
 public:
  enum Result {
    kError = -2,
    kNoResult = -1,
    kPublicAddress = 2,
    kPortTestAnswered = 3,
    kPortRestrictedNat = 5,
    kSymmetricNat = 6,
    kFullConeNat = 7,
    kAddressRestrictedNat = 8,
  };
  static constexpr double kTimeoutSeconds = 60.0;

  // state: 1 NAT type test, 2 port test. clock: the manager's real time in seconds.
  ConnectionTester(NetworkManager& manager, const NetKit::SystemAddress& tester, int state,
                   std::function<double()> clock);
  ~ConnectionTester();

  // Starts the tester's peer and connects it to the tester; false when that cannot start (the
  // result is then -2).
  bool Begin();
  int Update();  // the current result
  void StartTest();
  void Finish(int result);

  int GetResult() const { return m_Result; }
  int GetState() const { return m_State; }
  const NetKit::SystemAddress& GetTesterAddress() const { return m_TesterAddress; }
  NetKit::Peer& GetPeer() { return *m_Peer; }
  // The NAT type detection answer's mapping to a result; -2 for an unknown type.
  static int ResultOfNatType(int natType);
  // Handles one packet of the tester's peer (Update's table); exposed for the tests' table.
  void HandlePacket(const NetKit::Packet& packet);

 private:
  NetworkManager& m_Manager;
  int m_Result = kNoResult;
  int m_State;
  std::unique_ptr<NetKit::Peer> m_Peer;
  NetKit::NatTypeDetectionClient m_NatTypeDetection;
  NetKit::SystemAddress m_TesterAddress;
  std::function<double()> m_Clock;
  double m_StartTime;
};
