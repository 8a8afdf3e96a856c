// Writing the player preferences: 10,000 keys saved through the preference store (escaping,
// temporary file, flush to disk, rename), against writing the same bytes by the same atomic
// replace with plain system calls in the same run. Both flush to disk, so both measure the
// file system's sync as much as the formatting.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/PreferenceStore.h"

namespace {

constexpr int kKeys = 10000;

// The constructor saves the store once and reads the file back, so `bytes` holds exactly what the
// reference must write. Empty `bytes` is how both benchmarks learn that the setup failed.
struct Fixture {
  Fixture() {
    char pattern[] = "/var/tmp/korva-bench-prefs-XXXXXX";
    // mkdtemp overwrites the X's in place, so the pattern has to be a writable array.
    if (mkdtemp(pattern) == nullptr) return;
    folder = pattern;
    for (int i = 0; i < kKeys; ++i) {
      const std::string key = "mission " + std::to_string(i) + " best time";
      // The remainder picks the type: key 0 is an int, key 1 a float, key 2 a string, giving 3334,
      // 3333 and 3333 of them. The tab and newline give the escaping work to do.
      if (i % 3 == 0) store.SetInt(key, i * 7);
      if (i % 3 == 1) store.SetFloat(key, float(i) / 7.0f);
      if (i % 3 == 2) store.SetString(key, "squad\tA\n" + std::to_string(i));
    }
    std::string error;
    store.Save(folder + "/probe.txt", &error);
    std::ifstream in(folder + "/probe.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    bytes = text.str();
  }
  ~Fixture() {
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
  std::string folder, bytes;
  PreferenceStore store;
};

Fixture& GetFixture() {
  // Built on the first call, before either timed loop, then shared by both benchmarks; its
  // destructor removes the folder at process exit.
  static Fixture fixture;
  return fixture;
}

void BM_PreferencesSyncOurs(benchmark::State& state) {
  Fixture& fixture = GetFixture();
  if (fixture.bytes.empty()) return state.SkipWithError("no temporary folder");
  const std::string path = fixture.folder + "/preferences.txt";
  std::string error;
  for (auto _ : state)
    if (!fixture.store.Save(path, &error)) return state.SkipWithError(error.c_str());
  state.SetBytesProcessed(int64_t(state.iterations() * fixture.bytes.size()));
}

void BM_PreferencesSyncReference(benchmark::State& state) {
  Fixture& fixture = GetFixture();
  if (fixture.bytes.empty()) return state.SkipWithError("no temporary folder");
  const std::string path = fixture.folder + "/reference.txt";
  // A sibling in the same folder keeps the rename within one file system, where it replaces the
  // target atomically.
  const std::string temporary = path + ".new";
  for (auto _ : state) {
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The order matters: fsync comes before rename, so the final name never points at unflushed
    // data. A short write counts as failure.
    if (fd < 0 ||
        write(fd, fixture.bytes.data(), fixture.bytes.size()) != ssize_t(fixture.bytes.size()) ||
        fsync(fd) != 0 || close(fd) != 0 || rename(temporary.c_str(), path.c_str()) != 0)
      return state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations() * fixture.bytes.size()));
}

}  // namespace

// Real time is needed because waiting for the disk uses almost no processor time.
BENCHMARK(BM_PreferencesSyncOurs)
    ->Name("BM_PreferencesSync/ours/10000keys")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreferencesSyncReference)
    ->Name("BM_PreferencesSync/reference/10000keys")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
