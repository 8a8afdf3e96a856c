// The send tick: a server with V synchronised views (unreliable mode, so every view sends at
// every tick) and P connected players over UDP on 127.0.0.1 runs SendStates once per iteration.
// The reference does the same packing and sends in a plain loop over the player list taken once
// per tick. The bytes the messages of one tick carry are the reference's counter. Between ticks
// both ends are serviced as a running game's frames service them (untimed).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "LoopbackManagers.h"
#include "ObjectModelTestSetup.h"
#include "graphics/GraphicsClasses.h"
#include "graphics/Transform.h"
#include "input/InputClasses.h"
#include "netkit/Peer.h"
#include "network/NetworkClasses.h"
#include "network/NetworkManager.h"
#include "network/NetworkMessages.h"
#include "network/NetworkView.h"
#include "scene/GameObjectCreation.h"
#include "scene/GameObjectUtility.h"

namespace {

struct Session {
  Session(int viewCount, int playerCount) {
    static bool started = false;
    if (!started) {
      started = true;
      StartObjectModelForTests([] {
        RegisterInputClasses();
        RegisterGraphicsClasses();
        RegisterNetworkClasses();
      });
      InitializeGameObjectUtility();
    }
    server = NewLoopbackManager();
    SetManagerInContext(kNetworkManagerSlot, server);
    server->InitializeServer(playerCount, 0);
    for (int i = 0; i < playerCount; ++i) {
      NetworkManager* client = NewLoopbackManager();
      client->Connect("127.0.0.1", server->GetPort(), "");
      clients.push_back(client);
      AwaitConnections(*server, clients, i + 1);
    }
    // Each view observes its object's Transform.
    for (int i = 0; i < viewCount; ++i) {
      Korva::GameObject& object = CreateGameObject("Synced", "Transform", nullptr);
      objects.push_back(&object);
      auto* view = static_cast<NetworkView*>(AddComponentByName(object, "NetworkView"));
      view->SetStateSynchronization(NetworkView::kUnreliable);
      view->SetViewIDDirect(NetworkViewID::Scene(uint32_t(i % 1000), uint32_t(i / 1000)));
      views.push_back(view);
    }
  }
  ~Session() {
    for (Korva::GameObject* object : objects) DestroyObjectImmediate(object);
    for (NetworkManager* client : clients) {
      client->Disconnect(0);
      DestroyObjectNow(client);
    }
    server->Disconnect(0);
    SetManagerInContext(kNetworkManagerSlot, nullptr);
    DestroyObjectNow(server);
  }
  // Between ticks, outside the timing, both ends run as their frames would: the clients take
  // what arrived (and acknowledge it), then the server reads the acknowledgements and sends what
  // its reliable window held back, round after round until a round delivers nothing. Without
  // the server's turn the first tick's reliable initial states would stay queued unacknowledged
  // in front of every later tick's updates, which no running server lets happen.
  void Settle() { ServiceUntilQuiet(*server, clients, 2000); }
  NetworkManager* server;
  std::vector<NetworkManager*> clients;
  std::vector<Korva::GameObject*> objects;
  std::vector<NetworkView*> views;
};

void Report(benchmark::State& state, const Session& session, size_t bytesPerTick) {
  state.counters["players"] = double(session.server->GetConnectionCount());
  if (bytesPerTick != 0) state.counters["bytes/tick"] = double(bytesPerTick);
  state.SetItemsProcessed(state.iterations() * int64_t(session.views.size()) *
                          session.server->GetConnectionCount());
}

void BM_SendTick_Ours(benchmark::State& state) {
  Session session(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) {
    session.server->SendStates();
    state.PauseTiming();
    session.Settle();
    state.ResumeTiming();
  }
  Report(state, session, 0);
}

void BM_SendTick_Reference(benchmark::State& state) {
  Session session(int(state.range(0)), int(state.range(1)));
  NetKit::BitStream stream;
  size_t bytes = 0;
  for (auto _ : state) {
    const std::vector<PlayerEntry>& players = session.server->GetPlayers();
    bytes = 0;
    for (NetworkView* view : session.views) {
      view->Pack(stream, nullptr, nullptr, 0, NetworkMessage::kStateUpdate);
      bytes += stream.GetNumberOfBytesUsed() * players.size();
      for (const PlayerEntry& player : players)
        session.server->GetPeer().Send(stream, NetKit::kHighPriority, NetKit::kUnreliableSequenced,
                                       0, player.address, false);
    }
    state.PauseTiming();
    session.Settle();
    state.ResumeTiming();
  }
  // The same messages as ours: the bytes the engine puts on the wire per tick (before ENet's
  // own headers).
  Report(state, session, bytes);
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int views : {100, 1000, 5000})
    for (int players : {1, 8, 32}) b->Args({views, players});
}

}  // namespace

BENCHMARK(BM_SendTick_Ours)->Name("BM_SendTick/ours")->Apply(Sizes)->Iterations(20);
BENCHMARK(BM_SendTick_Reference)->Name("BM_SendTick/reference")->Apply(Sizes)->Iterations(20);
BENCHMARK_MAIN();
