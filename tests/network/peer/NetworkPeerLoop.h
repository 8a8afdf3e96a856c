// The command loop of the engine peer programs the network tests run in processes of their
// own (see NetworkPeerProgram.cpp for the commands); it runs at most a minute.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>

#include "network/NetworkManager.h"

namespace network_peer {

bool ReadLine(std::string& pending, std::string& line) {
  pollfd in{STDIN_FILENO, POLLIN, 0};
  if (poll(&in, 1, 1) > 0) {
    char buffer[256];
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      line = "quit";
      return true;
    }
    pending.append(buffer, size_t(n));
  }
  size_t end = pending.find('\n');
  if (end == std::string::npos) return false;
  line = pending.substr(0, end);
  pending.erase(0, end + 1);
  return true;
}

}  // namespace network_peer

// A program's own commands: true when it took the command (the rest of the line in `words`).
typedef std::function<bool(const std::string& command, std::istringstream& words)> PeerCommands;

// Runs the commands on the standard input against the manager, calling afterUpdate after every
// NetworkUpdate, until "quit" or the minute is up.
inline void RunNetworkPeerCommands(NetworkManager* manager,
                                   const std::function<void()>& afterUpdate = {},
                                   const PeerCommands& more = {}) {
  auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  std::string pending, line;
  while (std::chrono::steady_clock::now() < until) {
    manager->NetworkUpdate();
    if (afterUpdate) afterUpdate();
    if (!network_peer::ReadLine(pending, line)) continue;
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "server") {
      int connections = 4;
      words >> connections;
      manager->InitializeServer(connections, 0);
      manager->GetPeer().SetTimeoutTime(1000);
      std::printf("port %d\n", int(manager->GetPort()));
    } else if (command == "connect") {
      int port = 0;
      words >> port;
      std::printf("connect %d\n", manager->Connect("127.0.0.1", uint16_t(port), ""));
    } else if (command == "players") {
      std::printf("players %d", manager->GetConnectionCount());
      for (const PlayerEntry& player : manager->GetPlayers())
        std::printf(" %d/%d", player.playerID, player.scopeIndex);
      std::printf("\n");
    } else if (command == "disconnect") {
      manager->Disconnect(200);
    } else if (command == "quit") {
      break;
    } else if (more) {
      more(command, words);
    }
    std::fflush(stdout);
  }
}
