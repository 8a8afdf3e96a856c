// The network manager's packet dispatch and joins against raw ENet doing the same exchange.
// Dispatch: a second process sends batches of 3000 packets (state updates, remote procedure
// calls, ignored ids) and the manager takes them through NetworkUpdate; the reference is a bare
// enet_host_service loop receiving the same bytes from a raw ENet sender. Joins: 32 clients in
// turn connect, send the client init, get the server init and leave; the reference is 32 bare
// ENet connects and disconnects.
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "ObjectModelTestSetup.h"
#include "input/InputClasses.h"
#include "netkit/Peer.h"
#include "network/NetworkClasses.h"
#include "network/NetworkManager.h"
#include "network/NetworkMessages.h"

namespace {

// A multiple of three, so BatchPackets makes equal shares: 1000 state updates, 1000 one-byte
// packets and 1000 calls.
constexpr int kBatch = 3000;
// BatchPackets writes the call under this name and BM_Dispatch_Ours registers its counter under
// it; if they differed, the counter would not reach its target.
constexpr const char* kCountProcedure = "BenchCount";

void StartObjectModel() {
  StartObjectModelForTests([] {
    RegisterInputClasses();
    RegisterNetworkClasses();
  });
}

// The packets of one batch, every third a call; the last one is a call too.
std::vector<std::vector<uint8_t>> BatchPackets() {
  std::vector<std::vector<uint8_t>> packets;
  NetKit::BitStream call;
  NetKit::Peer::WriteRPCMessage(call, kCountProcedure, nullptr, nullptr);
  std::vector<uint8_t> rpc(call.GetData(), call.GetData() + call.GetNumberOfBytesUsed());
  std::vector<uint8_t> state = {127, 0x40, 0x05, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  for (int i = 0; i < kBatch; ++i) {
    // For 3000 packets the last index is 2999, and 2999 % 3 is 2, so it is a call anyway; the
    // second test keeps that true for other batch sizes. BM_Dispatch_Ours counts only calls and
    // relies on the batch ending in one.
    if (i % 3 == 2 || i == kBatch - 1)
      packets.push_back(rpc);
    else if (i % 3 == 0)
      packets.push_back(state);
    else
      packets.push_back({1});
  }
  return packets;
}

// Waits (servicing `service`) until the command pipe has a byte; false at its end.
template <class Service>
bool AwaitCommand(int commands, Service service) {
  // Polls for a millisecond at a time, so the connection is serviced while no command waits. Once
  // the write end is closed, poll wakes and read returns 0, which gives false.
  for (;;) {
    pollfd waiting{commands, POLLIN, 0};
    if (poll(&waiting, 1, 1) > 0) {
      char c;
      return read(commands, &c, 1) == 1;
    }
    service();
  }
}

// Child process for BM_Dispatch_Ours: connects, sends its init once, then sends a full batch for
// each byte on the pipe until the pipe ends. It leaves through _exit, so exit handlers inherited
// from the parent don't run here.
[[noreturn]] void KitSender(uint16_t port, int commands) {
  NetKit::Peer peer;
  peer.Startup(1, 0, {0, "127.0.0.1"});
  peer.Connect("127.0.0.1", port, nullptr, 0);
  NetKit::SystemAddress server;
  bool connected = false;
  while (!connected) {
    while (NetKit::Packet* p = peer.Receive()) {
      if (p->data[0] == NetKit::kIdConnectionRequestAccepted) {
        connected = true;
        server = p->systemAddress;
      }
      peer.DeallocatePacket(p);
    }
    NetKit::Sleep(1);
  }
  uint8_t init[5] = {131, 0, 0, 0, 1};
  // Sent reliable and ordered on channel 0 like the batches, so it arrives ahead of them.
  peer.Send(init, 5, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, server, false);
  // Built before the first command, so that making the packets isn't part of a timed batch.
  auto packets = BatchPackets();
  auto drain = [&] {
    while (NetKit::Packet* p = peer.Receive()) peer.DeallocatePacket(p);
  };
  while (AwaitCommand(commands, drain))
    for (const auto& bytes : packets)
      peer.Send(bytes.data(), uint32_t(bytes.size()), NetKit::kHighPriority,
                NetKit::kReliableOrdered, 0, server, false);
  _exit(0);
}

[[noreturn]] void RawSender(uint16_t port, int commands) {
  ENetAddress address;
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = port;
  ENetHost* host = enet_host_create(nullptr, 1, 2, 0, 0);
  ENetPeer* peer = enet_host_connect(host, &address, 2, 0);
  ENetEvent event;
  while (enet_host_service(host, &event, 5) <= 0 || event.type != ENET_EVENT_TYPE_CONNECT) {
  }
  auto packets = BatchPackets();
  auto drain = [&] {
    // Servicing between batches also takes in the receiver's acknowledgements and resends lost
    // packets.
    while (enet_host_service(host, &event, 0) > 0)
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
  };
  while (AwaitCommand(commands, drain)) {
    // Flushed one by one, as the kit's Send does, so that both receivers get the same datagrams.
    for (const auto& bytes : packets) {
      enet_peer_send(peer, 0,
                     enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
      enet_host_flush(host);
    }
  }
  _exit(0);
}

// Starts a sender in a child process and gives the caller the pipe's write end in `commands`. Each
// side closes the end it doesn't use; a child still holding the write end would never see the pipe
// end.
pid_t ForkSender(void (*sender)(uint16_t, int), uint16_t port, int& commands) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[1]);
    sender(port, fds[0]);
  }
  close(fds[0]);
  commands = fds[1];
  return pid;
}

// Closing the pipe ends the command loop, the signal stops a child that is still busy, and waitpid
// collects it so that no zombie is left.
void StopSender(pid_t pid, int commands) {
  close(commands);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

void BM_Dispatch_Ours(benchmark::State& state) {
  StartObjectModel();
  NetworkManager* manager = NewObject<NetworkManager>();
  manager->SetBindAddress("127.0.0.1");
  manager->SetDebugLevel(-1);
  manager->SetScriptMessageSink([](const MessageIdentifier&, MessageData&) {});
  manager->InitializeServer(4, 0);
  int calls = 0;
  // The lambda refers to a local counter, so the manager is destroyed before this function
  // returns.
  manager->GetPeer().RegisterAsRemoteProcedureCall(kCountProcedure,
                                                   [&](const NetKit::RpcParameters&) { ++calls; });
  int commands = -1;
  pid_t sender = ForkSender(&KitSender, manager->GetPort(), commands);
  while (manager->GetConnectionCount() == 0) manager->NetworkUpdate();
  int callsPerBatch = 0;
  for (const auto& bytes : BatchPackets()) callsPerBatch += bytes[0] == 11;
  for (auto _ : state) {
    // Delivery is reliable and ordered and a batch ends in a call, so reaching the target means
    // the packets before that call have arrived too.
    int target = calls + callsPerBatch;
    if (write(commands, "g", 1) != 1) break;
    while (calls < target) manager->NetworkUpdate();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  StopSender(sender, commands);
  manager->Disconnect(0);
  DestroyObjectNow(manager);
}

void BM_Dispatch_Reference(benchmark::State& state) {
  // Comes before the fork, so the child running RawSender inherits an initialised ENet.
  enet_initialize();
  ENetAddress bind;
  enet_address_set_host_ip(&bind, "127.0.0.1");
  // Port 0 lets the system choose a free port, which is read back from the socket below.
  bind.port = 0;
  ENetHost* host = enet_host_create(&bind, 4, 2, 0, 0);
  ENetAddress bound;
  enet_socket_get_address(host->socket, &bound);
  int commands = -1;
  pid_t sender = ForkSender(&RawSender, bound.port, commands);
  ENetEvent event;
  while (enet_host_service(host, &event, 5) <= 0 || event.type != ENET_EVENT_TYPE_CONNECT) {
  }
  long received = 0;
  for (auto _ : state) {
    // Counts all 3000 packets, where BM_Dispatch_Ours counts only the calls; both stop at the end
    // of a batch.
    long target = received + kBatch;
    if (write(commands, "g", 1) != 1) break;
    while (received < target) {
      // A timeout of 0 makes the loop spin rather than sleep inside the timing.
      if (enet_host_service(host, &event, 0) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
        ++received;
        enet_packet_destroy(event.packet);
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  StopSender(sender, commands);
  enet_host_destroy(host);
}

constexpr int kJoiningClients = 32;

// Client and server share this thread, so each wait loop services both ends; waiting on one alone
// would hang. An item is one client's whole stay, from connecting to leaving.
void BM_Joins_Ours(benchmark::State& state) {
  StartObjectModel();
  NetworkManager* manager = NewObject<NetworkManager>();
  manager->SetBindAddress("127.0.0.1");
  manager->SetDebugLevel(-1);
  manager->SetScriptMessageSink([](const MessageIdentifier&, MessageData&) {});
  manager->InitializeServer(kJoiningClients, 0);
  const uint16_t port = manager->GetPort();
  for (auto _ : state) {
    for (int i = 0; i < kJoiningClients; ++i) {
      NetKit::Peer client;
      client.Startup(1, 0, {0, "127.0.0.1"});
      client.Connect("127.0.0.1", port, nullptr, 0);
      bool initialised = false;
      while (!initialised) {
        manager->NetworkUpdate();
        while (NetKit::Packet* p = client.Receive()) {
          if (p->data[0] == NetKit::kIdConnectionRequestAccepted) {
            uint8_t init[5] = {131, 0, 0, 0, 1};
            client.Send(init, 5, NetKit::kHighPriority, NetKit::kReliableOrdered, 0,
                        p->systemAddress, false);
          } else if (p->data[0] == NetworkMessage::kServerInit) {
            initialised = true;
          }
          client.DeallocatePacket(p);
        }
      }
      client.CloseConnection(client.GetConnectionList().front(), true);
      // The next client starts only when the server has dropped this one, so joins never overlap.
      while (manager->GetConnectionCount() != 0) {
        manager->NetworkUpdate();
        while (NetKit::Packet* p = client.Receive()) client.DeallocatePacket(p);
      }
      client.Shutdown(0);
    }
  }
  state.SetItemsProcessed(state.iterations() * kJoiningClients);
  manager->Disconnect(0);
  DestroyObjectNow(manager);
}

void BM_Joins_Reference(benchmark::State& state) {
  enet_initialize();
  ENetAddress bind;
  enet_address_set_host_ip(&bind, "127.0.0.1");
  bind.port = 0;
  ENetHost* server = enet_host_create(&bind, kJoiningClients + 1, 2, 0, 0);
  ENetAddress bound;
  enet_socket_get_address(server->socket, &bound);
  ENetAddress target;
  enet_address_set_host_ip(&target, "127.0.0.1");
  target.port = bound.port;
  ENetEvent event;
  for (auto _ : state) {
    for (int i = 0; i < kJoiningClients; ++i) {
      ENetHost* client = enet_host_create(nullptr, 1, 2, 0, 0);
      ENetPeer* peer = enet_host_connect(client, &target, 2, 0);
      bool connected = false, accepted = false;
      // The two ends report the connection at different moments, so the join is complete only when
      // both have. Separate ifs service both hosts on every pass.
      while (!connected || !accepted) {
        if (enet_host_service(server, &event, 0) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)
          accepted = true;
        if (enet_host_service(client, &event, 0) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)
          connected = true;
      }
      enet_peer_disconnect(peer, 1);
      bool gone = false;
      while (!gone) {
        // Serviced only to get the disconnect out; the next call overwrites its event.
        enet_host_service(client, &event, 0);
        if (enet_host_service(server, &event, 0) > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT)
          gone = true;
      }
      enet_host_destroy(client);
    }
  }
  state.SetItemsProcessed(state.iterations() * kJoiningClients);
  enet_host_destroy(server);
}

}  // namespace

// Real time is used because the sender's work happens in another process, outside this one's CPU
// time.
BENCHMARK(BM_Dispatch_Ours)->Name("BM_Dispatch/ours")->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Dispatch_Reference)->Name("BM_Dispatch/reference")->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Joins_Ours)->Name("BM_Joins32/ours")->UseRealTime()->Iterations(3);
BENCHMARK(BM_Joins_Reference)->Name("BM_Joins32/reference")->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
