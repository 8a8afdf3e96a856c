/*
 * Builds loopback managers and drives both ends of their connections from one thread, polling each
 * manager in turn. AwaitConnections joins them, and ServiceUntilQuiet then empties the traffic
 * between them. Neither reports whether it ran out of time or rounds.
 */
#include "LoopbackManagers.h"

#include <chrono>

#include "netkit/Peer.h"
#include "network/NetworkManager.h"

NetworkManager* NewLoopbackManager() {
  NetworkManager* manager = NewObject<NetworkManager>();
  manager->SetBindAddress("127.0.0.1");
  manager->SetDebugLevel(-1);
  manager->SetSendRate(0.0001f);  // the benchmark's ticks only
  return manager;
}

void AwaitConnections(NetworkManager& server, const std::vector<NetworkManager*>& clients,
                      int connections) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (server.GetConnectionCount() < connections && std::chrono::steady_clock::now() < until) {
    server.NetworkUpdate();
    for (NetworkManager* client : clients) client->NetworkUpdate();
    NetKit::Sleep(1);
  }
}

void ServiceUntilQuiet(NetworkManager& server, const std::vector<NetworkManager*>& clients,
                       int maxRounds) {
  NetKit::Peer& own = server.GetPeer();
  int quietRounds = 0;
  // One empty round may only mean that packets are still on their way, so two in a row are needed;
  // a delivery in between sets the count back to zero.
  for (int round = 0; round < maxRounds && quietRounds < 2; ++round) {
    bool delivered = false;
    for (NetworkManager* client : clients) {
      NetKit::Peer& peer = client->GetPeer();
      while (NetKit::Packet* packet = peer.ReceiveIgnoreRPC()) {
        delivered = true;
        peer.DeallocatePacket(packet);
      }
    }
    while (NetKit::Packet* packet = own.ReceiveIgnoreRPC()) own.DeallocatePacket(packet);
    if (delivered) {
      quietRounds = 0;
    } else {
      ++quietRounds;
      NetKit::Sleep(1);
    }
  }
}
