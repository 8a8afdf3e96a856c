// Write throughput of the download cache: a stored archive of four 8 MiB files fed to the
// disk-cache file stream in 128 KiB pieces, as the loader's worker feeds it, up to and including
// the move into the cache; against dd writing the same 32 MiB in 128 KiB blocks to the same file
// system in the same run. Neither syncs: both measure writing into the page cache.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RunCommand.h"
#include "core/Log.h"
#include "files/FileUtilities.h"
#include "platform/LinuxPlatform.h"
#include "web/CachingManager.h"
#include "web/FileStreamDiskCache.h"

namespace {

constexpr size_t kFileSize = 8u << 20;
constexpr int kFileCount = 4;
constexpr size_t kPieceSize = 128 * 1024;
constexpr const char* kUrl = "http://127.0.0.1/bench/level.korva";

void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

// The library folder in a temporary folder under /var/tmp (a disk file system, like the one
// the cache lives on), the rest as on Linux.
class BenchPlatform : public LinuxPlatform {
 public:
  explicit BenchPlatform(const std::string& library) : m_Library(library) {}
  std::string GetUserLibraryFolder() override { return m_Library; }

 private:
  std::string m_Library;
};

struct Fixture {
  Fixture() {
    char pattern[] = "/var/tmp/korva-bench-cache-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    folder = pattern;
    platform.reset(new BenchPlatform(folder + "/Library"));
    SetPlatform(platform.get());
    // Directory, then the files' bytes.
    size_t directorySize = 4;
    for (int i = 0; i < kFileCount; ++i)
      directorySize += ("file" + std::to_string(i)).size() + 1 + 8;  // name, zero, offset, size
    AppendU32(archive, kFileCount);
    for (int i = 0; i < kFileCount; ++i) {
      const std::string name = "file" + std::to_string(i);
      archive.insert(archive.end(), name.begin(), name.end());
      archive.push_back(0);
      AppendU32(archive, uint32_t(directorySize + i * kFileSize));
      AppendU32(archive, uint32_t(kFileSize));
    }
    archive.resize(directorySize);
    uint32_t state = 99;
    for (size_t i = 0; i < kFileCount * kFileSize; ++i) {
      state = state * 1664525u + 1013904223u;
      archive.push_back(uint8_t(state >> 24));
    }
    source = folder + "/archive";
    std::ofstream(source, std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));
    GetCurrentCache().WaitUntilReady();
    entry = GetFolderOfCache(GetCurrentCache(), GetCacheEntryName(kUrl, 0), false);
  }
  ~Fixture() {
    ResetCachingManager();
    SetPlatform(nullptr);
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
  std::string folder, source, entry;
  std::vector<uint8_t> archive;
  std::unique_ptr<BenchPlatform> platform;
};

Fixture& GetFixture() {
  static Fixture fixture;
  return fixture;
}

void ConsoleToNowhere(const char*, void*) {}

void BM_CacheWriteOurs(benchmark::State& state) {
  Fixture& fixture = GetFixture();
  if (fixture.archive.empty()) return state.SkipWithError("no temporary folder");
  SetConsoleObserver(&ConsoleToNowhere, nullptr);  // the "cached to" line
  for (auto _ : state) {
    UncompressedFileStreamDiskCache stream(kUrl, 0);
    stream.SetExpectedSize(int32_t(fixture.archive.size()));
    for (size_t at = 0; at < fixture.archive.size(); at += kPieceSize)
      stream.ProcessData(fixture.archive.data() + at,
                         int(std::min(kPieceSize, fixture.archive.size() - at)));
    stream.Finish();
    if (!stream.GetError().empty()) {
      SetConsoleObserver(nullptr, nullptr);
      return state.SkipWithError(stream.GetError().c_str());
    }
    state.PauseTiming();
    DeleteFileOrDirectory(fixture.entry);
    state.ResumeTiming();
  }
  SetConsoleObserver(nullptr, nullptr);
  state.SetBytesProcessed(int64_t(state.iterations() * fixture.archive.size()));
}

void BM_CacheWriteDd(benchmark::State& state) {
  Fixture& fixture = GetFixture();
  if (fixture.archive.empty()) return state.SkipWithError("no temporary folder");
  const std::string target = fixture.folder + "/dd-output";
  for (auto _ : state) {
    if (RunCommand({"dd", "if=" + fixture.source, "of=" + target, "bs=128K"}) != 0)
      return state.SkipWithError("dd failed");
    state.PauseTiming();
    std::remove(target.c_str());
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations() * fixture.archive.size()));
}

}  // namespace

BENCHMARK(BM_CacheWriteOurs)
    ->Name("BM_CacheWrite/ours/32MiB")
    ->Iterations(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CacheWriteDd)
    ->Name("BM_CacheWrite/dd/32MiB")
    ->Iterations(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
