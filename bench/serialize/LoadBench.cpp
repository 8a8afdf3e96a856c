// Level loads from a warm file: the loading thread reads every object while the main thread
// integrates within a 4 ms budget per step ("ours"), against a single-threaded baseline that
// reads and awakes each object inline ("inline"), for 10k and 100k objects in the same run.
// Counters: the main thread's longest step and the number of steps.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SerializedFileWriter.h"
#include "math/Vector3f.h"
#include "serialize/PersistentManager.h"
#include "serialize/TransferFunctions.h"

namespace {

// Writes two levels of small probe objects to temporary files and times loading them back in two
// ways. The static fixture registers the classes, authors the files and owns the manager that both
// benchmarks use. Each iteration loads a whole level, then destroys the objects with the clock
// stopped so that the next one has to read them again. In the threaded variant the loading thread
// waits for integration, so the main thread must keep integrating until that thread reports that
// it is done.
class LoadProbe : public Object {
  DECLARE_OBJECT_CLASS(LoadProbe, Object, 1300)
 public:
  LoadProbe(MemoryLabel label, ObjectCreationMode mode) : Object(label, mode) {}
  // Counts awakenings on the object itself; the counter is not transferred, so it does not reach
  // the file.
  void AwakeFromLoad(int) override { ++m_Awoken; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    TRANSFER(m_Value);
    TRANSFER(m_Name);
    TRANSFER(m_Position);
  }
  SInt32 m_Value = 0;
  std::string m_Name;
  Vector3f m_Position;
  int m_Awoken = 0;
};
IMPLEMENT_OBJECT_CLASS(LoadProbe, false)

struct Level {
  std::string name;
  std::string path;
  int count;
};

struct Fixture {
  std::unique_ptr<PersistentManager> manager;
  std::vector<Level> levels;

  Fixture() {
    Object::RegisterClass();
    LoadProbe::RegisterClass();
    RegisterObjectTransferFunctions<LoadProbe>();
    manager = std::make_unique<PathNamePersistentManager>(0, 2);
    manager->ClampHighestInstanceID();
    const std::string base =
        (std::filesystem::temp_directory_path() / ("korva-bench-load-" + std::to_string(getpid())))
            .string();
    for (int count : {10000, 100000}) {
      Level level{"level" + std::to_string(count), base + "-" + std::to_string(count), count};
      SerializedFileWriter writer(*manager, level.name);
      std::vector<Object*> authored;
      // File ids run from 1 to count. Both benchmarks rebuild the same range instead of storing
      // it, so a change here must be made there too.
      for (int i = 1; i <= count; ++i) {
        auto* probe = static_cast<LoadProbe*>(writer.CreateObject(LoadProbe::kClassID, i));
        probe->m_Value = i;
        probe->m_Name = "Object " + std::to_string(i);
        probe->m_Position = Vector3f(static_cast<float>(i), 1, 2);
        authored.push_back(probe);
      }
      writer.WriteToFile(level.path);
      writer.EndAuthoring();
      // The authored objects are destroyed once the file is written; left alive, they would still
      // be in memory when the first load asks for them.
      for (Object* object : authored) {
        Object::SetIsPersistent(object, false);
        DestroyObjectNow(object);
      }
      // The benchmarks address a level by its short name, such as "level10000", and this maps it
      // to the temporary file.
      manager->SetPathRemap(level.name, level.path);
      levels.push_back(level);
    }
  }
  ~Fixture() {
    // The manager goes before the files are removed, so it no longer exists when its files
    // disappear.
    manager.reset();
    for (const Level& level : levels) std::remove(level.path.c_str());
  }
};

Fixture& GetFixture() {
  static Fixture fixture;
  return fixture;
}

// Destroys what a load made; the objects keep their file entries for the next iteration.
void Unload(std::vector<SInt32>& ids) {
  for (SInt32 id : ids) {
    // An id without a live object is skipped, so a list that was only partly filled can be passed.
    if (Object* object = Object::LookupInstanceID(id)) {
      Object::SetIsPersistent(object, false);
      DestroyObjectNow(object);
    }
  }
  ids.clear();
}

void BM_LoadLevel_Threaded(benchmark::State& state) {
  Fixture& fixture = GetFixture();
  // Turns the registered argument into an index: 10000 gives the first level, anything else the
  // second. It has to follow the order of the fixture's list.
  const Level& level = fixture.levels[state.range(0) == 10000 ? 0 : 1];
  PersistentManager& manager = *fixture.manager;
  manager.GetStream(manager.InsertPathNameImpl(level.name, true));  // warm
  double longest = 0, steps = 0;
  // Filled by the loading thread through a raw pointer, so it must have its full size before the
  // thread starts.
  std::vector<SInt32> ids(level.count);
  std::vector<SInt32> locals(level.count);
  for (int i = 0; i < level.count; ++i) locals[i] = i + 1;
  for (auto _ : state) {
    std::atomic<bool> done{false};
    std::thread loading([&] {
      manager.LoadFileCompletelyThreaded(level.name, locals.data(), ids.data(), level.count, true,
                                         nullptr);
      manager.WaitForIntegration();
      // Set only after WaitForIntegration returns, so the main loop goes on integrating until
      // nothing is left. If the main thread joined first, the loader would wait for integration
      // that nobody performs.
      done = true;
    });
    while (!done.load()) {
      const auto start = std::chrono::steady_clock::now();
      manager.IntegrateThreadedObjects(0.004f);
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count();
      // Covers the integration call alone; the sleep below is outside this figure but inside the
      // iteration's time.
      longest = std::max(longest, ms);
      ++steps;
      std::this_thread::sleep_for(std::chrono::microseconds(200));  // the rest of a frame
    }
    // The thread refers to locals of this iteration and writes into ids, so it must have ended
    // before the objects are unloaded.
    loading.join();
    state.PauseTiming();
    Unload(ids);
    // Unload empties the list, and the next load again writes count ids through its data pointer.
    ids.resize(level.count);
    state.ResumeTiming();
  }
  state.counters["main_step_ms_max"] = longest;
  // Divided by the iteration count: 300 steps over 3 iterations are reported as 100. The longest
  // step is instead the maximum over all iterations.
  state.counters["steps"] = benchmark::Counter(steps, benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations() * level.count);
}

void BM_LoadLevel_Inline(benchmark::State& state) {
  Fixture& fixture = GetFixture();
  const Level& level = fixture.levels[state.range(0) == 10000 ? 0 : 1];
  PersistentManager& manager = *fixture.manager;
  manager.GetStream(manager.InsertPathNameImpl(level.name, true));
  std::vector<SInt32> ids;
  for (auto _ : state) {
    // Resolves and loads one object at a time on this thread, so an object is finished before the
    // next is begun.
    for (int i = 1; i <= level.count; ++i) {
      const SInt32 id = manager.GetInstanceIDFromPathAndFileID(level.name, i);
      benchmark::DoNotOptimize(manager.LoadObject(id));
      ids.push_back(id);
    }
    state.PauseTiming();
    Unload(ids);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * level.count);
}

}  // namespace

// Wall time, because much of the work is on the loading thread, whose CPU time the benchmark
// thread's clock leaves out. The fixed count of 3 keeps the large level from being repeated many
// times.
BENCHMARK(BM_LoadLevel_Threaded)
    ->Name("BM_LoadLevel/ours")
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_LoadLevel_Inline)
    ->Name("BM_LoadLevel/inline")
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
