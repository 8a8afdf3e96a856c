// Download throughput over loopback: a file of 1 MiB or 100 MiB fetched through the platform
// download (with and without Content-Length, so the receive buffer either jumps to the
// announced size or grows by its 1.5 rule), against the curl command fetching the same URL from
// the same server to /dev/null in the same run. Counters: receive-buffer reallocations per
// download, and bytes per second (the loopback rate the Python server allows).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../../tests/web/HttpTestServer.h"
#include "RunCommand.h"
#include "web/iPhoneWWW.h"

namespace {

struct Server {
  Server() {
    char pattern[] = "/var/tmp/korva-bench-www-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    folder = pattern;
    for (int megabytes : {1, 100}) {
      std::ofstream out(folder + "/" + std::to_string(megabytes) + "MiB.bin", std::ios::binary);
      std::string block(1 << 20, 'k');
      for (int i = 0; i < megabytes; ++i) {
        block[size_t(i) % block.size()] = char(i);
        out.write(block.data(), std::streamsize(block.size()));
      }
    }
    http.reset(new HttpTestServer(folder));
  }
  ~Server() {
    http.reset();
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
  std::string folder;
  std::unique_ptr<HttpTestServer> http;
};

Server& GetServer() {
  static Server server;
  return server;
}

std::string Url(const char* kind, int megabytes) {
  return GetServer().http->Url(std::string("/") + kind + "/" + std::to_string(megabytes) +
                               "MiB.bin");
}

void BM_DownloadOurs(benchmark::State& state, const char* kind) {
  if (GetServer().http == nullptr || !GetServer().http->IsRunning())
    return state.SkipWithError("no loopback server");
  const int megabytes = int(state.range(0));
  const std::string url = Url(kind, megabytes);
  int64_t reallocations = 0;
  for (auto _ : state) {
    WWW* www = WWW::Create(url.c_str(), nullptr, -1, {}, false, 0);
    www->Retain();
    while (!www->IsDone()) usleep(200);
    if (www->GetError() != nullptr || www->GetSize() != megabytes << 20) {
      www->Release();
      return state.SkipWithError("download failed");
    }
    reallocations += static_cast<iPhoneWWW*>(www)->GetReallocationCount();
    www->Release();
  }
  state.counters["reallocations"] = double(reallocations) / double(state.iterations());
  state.SetBytesProcessed(int64_t(state.iterations()) * (int64_t(megabytes) << 20));
}

void BM_DownloadCurl(benchmark::State& state, const char* kind) {
  if (GetServer().http == nullptr || !GetServer().http->IsRunning())
    return state.SkipWithError("no loopback server");
  const int megabytes = int(state.range(0));
  const std::string url = Url(kind, megabytes);
  for (auto _ : state) {
    if (RunCommand({"curl", "-s", "-f", "-o", "/dev/null", url}) != 0)
      return state.SkipWithError("curl failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * (int64_t(megabytes) << 20));
}

}  // namespace

BENCHMARK_CAPTURE(BM_DownloadOurs, length, "files")
    ->Name("BM_Download/ours/length")
    ->Arg(1)
    ->Arg(100)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DownloadCurl, length, "files")
    ->Name("BM_Download/reference/length")
    ->Arg(1)
    ->Arg(100)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DownloadOurs, nolength, "nolength")
    ->Name("BM_Download/ours/nolength")
    ->Arg(1)
    ->Arg(100)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DownloadCurl, nolength, "nolength")
    ->Name("BM_Download/reference/nolength")
    ->Arg(1)
    ->Arg(100)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
