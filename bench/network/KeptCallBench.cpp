// The replay of kept calls to a joining player: SendBufferedRPCs with 10,000 kept calls (a
// call block and an int each) to one connected player, against the kit sending the same calls
// in a plain loop. The memory a kept call holds is a counter. Between replays both ends are
// serviced as a running game's frames service them (untimed).
#include <benchmark/benchmark.h>

#include "LoopbackManagers.h"
#include "ObjectModelTestSetup.h"
#include "input/InputClasses.h"
#include "netkit/Peer.h"
#include "network/NetworkClasses.h"
#include "network/NetworkManager.h"
#include "network/NetworkMessages.h"

namespace {

constexpr int kKeptCalls = 10000;

struct KeptSession {
  KeptSession() {
    static bool started = false;
    if (!started) {
      started = true;
      StartObjectModelForTests([] {
        RegisterInputClasses();
        RegisterNetworkClasses();
      });
    }
    server = NewLoopbackManager();
    client = NewLoopbackManager();
    server->InitializeServer(2, 0);
    client->Connect("127.0.0.1", server->GetPort(), "");
    AwaitConnections(*server, {client}, 1);
    for (int i = 0; i < kKeptCalls; ++i) {
      NetKit::BitStream parameters;
      NetworkMessage::CallBlock block;
      block.view = NetworkViewID::Scene(uint32_t(i % 1000), 0);
      block.mode = NetworkMessage::kAll | NetworkMessage::kBuffered;
      NetworkMessage::WriteCallBlock(parameters, block);
      parameters.Write(int32_t(i));
      server->AddBufferedRPC("Count", block.view, 1, 0, parameters);
    }
  }
  ~KeptSession() {
    client->Disconnect(0);
    server->Disconnect(0);
    DestroyObjectNow(client);
    DestroyObjectNow(server);
  }
  // Between replays, outside the timing, both ends run as their frames would: the client takes
  // what arrived (and acknowledges it), then the server reads the acknowledgements and sends
  // what its reliable window held back, until a round delivers nothing. Without the server's
  // turn every replay's reliable calls would stay queued in front of the next replay's.
  void Drain() { ServiceUntilQuiet(*server, {client}, 5000); }
  NetworkManager* server;
  NetworkManager* client;
};

void BM_KeptCallReplay_Ours(benchmark::State& state) {
  KeptSession session;
  const PlayerEntry player = session.server->GetPlayers().at(0);
  for (auto _ : state) {
    session.server->SendBufferedRPCs(player);
    state.PauseTiming();
    session.Drain();
    state.ResumeTiming();
  }
  size_t bytes = 0;
  for (const BufferedRPC& call : session.server->GetBufferedRPCs())
    bytes += sizeof(BufferedRPC) + call.name.capacity() + call.parameters.GetNumberOfBytesUsed();
  state.counters["bytes/kept call"] = double(bytes) / kKeptCalls;
  state.SetItemsProcessed(state.iterations() * kKeptCalls);
}

void BM_KeptCallReplay_Kit(benchmark::State& state) {
  KeptSession session;
  const PlayerEntry player = session.server->GetPlayers().at(0);
  const std::vector<BufferedRPC>& calls = session.server->GetBufferedRPCs();
  NetKit::Peer& peer = session.server->GetPeer();
  for (auto _ : state) {
    const uint64_t now = NetKit::GetTime();
    for (const BufferedRPC& call : calls)
      peer.RPC(call.name, &call.parameters, NetKit::kHighPriority, NetKit::kReliableOrdered, 0,
               player.address, false, &now);
    state.PauseTiming();
    session.Drain();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kKeptCalls);
}

}  // namespace

BENCHMARK(BM_KeptCallReplay_Ours)->Name("BM_KeptCallReplay/ours/10000")->Iterations(10);
BENCHMARK(BM_KeptCallReplay_Kit)->Name("BM_KeptCallReplay/kit/10000")->Iterations(10);
