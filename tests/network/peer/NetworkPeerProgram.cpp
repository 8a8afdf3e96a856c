// One engine peer in a process of its own for the network manager's tests: the object model
// with the network manager in its slot, started as a server or a client by commands on the
// standard input, printing every script message the manager sends. It runs at most a minute.
//   server <max connections>   -> "port <port>"
//   connect <port>             -> "connect <result>"
//   players                    -> "players <count> <id> <id> ..."
//   disconnect                 -> the manager's Disconnect(200)
//   quit                       -> "bye"
// Every script message prints as "message <name> <argument>".
#include <cstdio>

#include "NetworkPeerLoop.h"
#include "ObjectModelTestSetup.h"
#include "input/InputClasses.h"
#include "network/NetworkClasses.h"
#include "network/NetworkManager.h"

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
  RunNetworkPeerCommands(manager);
  manager->Disconnect(0);
  SetManagerInContext(kNetworkManagerSlot, nullptr);
  DestroyObjectNow(manager);
  std::printf("bye\n");
  std::fflush(stdout);
  return 0;
}
