// One engine peer in a process of its own for the network manager's tests: the object model
// with the network manager in its slot, started as a server or a client by commands on the
// standard input, printing every script message the manager sends. It runs at most a minute.
//   server <max connections>   -> "port <port>"
//   connect <port>             -> "connect <result>"
//   players                    -> "players <count> <id> <id> ..."
//   disconnect                 -> the manager's Disconnect(200)
//   quit                       -> "bye"
// Every script message prints as "message <name> <argument>".
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>

#include "ObjectModelTestSetup.h"
#include "input/InputClasses.h"
#include "netkit/SystemAddress.h"
#include "network/NetworkClasses.h"
#include "network/NetworkManager.h"

namespace {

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

}  // namespace

int main() {
  StartObjectModelForTests([] {
    RegisterInputClasses();
    RegisterNetworkClasses();
  });
  NetworkManager* manager = NewObject<NetworkManager>();
  SetManagerInContext(kNetworkManagerSlot, manager);
  manager->SetBindAddress("127.0.0.1");
  manager->SetDebugLevel(-1);
  manager->SetScriptMessageSink([](const MessageIdentifier& message, MessageData& data) {
    std::printf("message %s %d\n", message.messageName, data.GetInt());
    std::fflush(stdout);
  });
  auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  std::string pending, line;
  while (std::chrono::steady_clock::now() < until) {
    manager->NetworkUpdate();
    if (!ReadLine(pending, line)) continue;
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
    }
    std::fflush(stdout);
  }
  manager->Disconnect(0);
  SetManagerInContext(kNetworkManagerSlot, nullptr);
  DestroyObjectNow(manager);
  std::printf("bye\n");
  std::fflush(stdout);
  return 0;
}
