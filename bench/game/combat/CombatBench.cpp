// The battle on the whole engine. BM_AreaDamage: one blast over 200 tagged objects of the sixteen
// target groups, all out of reach ("ours"), against the same bounds look-ups and the four tag
// searches from a bare managed loop ("reference", the engine floor). BM_AreaDamageChain: a chain
// of 10 charges 4.7 apart among those objects, each blast handing the next charge its delayed
// strike ("ours"), against the bare loop's work for each of the 10 ("reference").
// BM_ParticleProximity: one particle check of a flame of 500 particles against 6 soldiers ("ours")
// against a bare loop over the same particles and positions ("reference"). BM_BattleFrame: a player
// frame of a battle of 30 enemies, 6 soldiers and 4 turrets firing ("ours") and of the empty level
// ("empty"); the game's share of the frame is (ours - empty) / 16.7 ms.
//
// The engine starts as korva-testhost --bundle starts it on the battle's test level; in place of
// the NUnit run the benchmarks run, calling the managed loops of GameTests.Combat.dll.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "ManagedBenchHost.h"

namespace {

MonoClass* g_Loops = nullptr;

int Call(const char* name, int value) { return CallBenchLoop<int>(g_Loops, name, value); }

void RunLoop(benchmark::State& state, const char* setup, const char* loop) {
  Call(setup, static_cast<int>(state.range(0)));
  if (!RunBenchCalls(state, g_Loops, loop)) return;
  Call("SetupEmpty", 0);
}

void BM_BlastOurs(benchmark::State& s) { RunLoop(s, "SetupBlast", "Blasts"); }
void BM_BlastReference(benchmark::State& s) { RunLoop(s, "SetupBlast", "BareBlasts"); }
void BM_ChainOurs(benchmark::State& s) { RunLoop(s, "SetupChain", "Chains"); }
void BM_ChainReference(benchmark::State& s) { RunLoop(s, "SetupChain", "BareChains"); }
void BM_FlameOurs(benchmark::State& s) { RunLoop(s, "SetupFlame", "FlameChecks"); }
void BM_FlameReference(benchmark::State& s) { RunLoop(s, "SetupFlame", "BareFlameChecks"); }
void BM_BattleOurs(benchmark::State& s) { RunLoop(s, "SetupBattle", "Frames"); }
void BM_BattleEmpty(benchmark::State& s) { RunLoop(s, "SetupEmpty", "Frames"); }

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("CombatBenchLoops", "GameTests.Combat", "GameTests.Combat.dll");
  if (g_Loops == nullptr) return 1;
  benchmark::RegisterBenchmark("BM_AreaDamage/ours", &BM_BlastOurs)
      ->Arg(200)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_AreaDamage/reference", &BM_BlastReference)
      ->Arg(200)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_AreaDamageChain/ours", &BM_ChainOurs)
      ->Arg(10)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_AreaDamageChain/reference", &BM_ChainReference)
      ->Arg(10)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_ParticleProximity/ours", &BM_FlameOurs)
      ->Arg(500)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_ParticleProximity/reference", &BM_FlameReference)
      ->Arg(500)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_BattleFrame/ours", &BM_BattleOurs)
      ->Arg(30)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_BattleFrame/empty", &BM_BattleEmpty)
      ->Arg(0)
      ->Unit(benchmark::kMillisecond);
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) {
  return RunManagedBenchOnBundle(argc, argv, KORVA_COMBAT_BUNDLE, "GameTests.Combat.dll");
}
