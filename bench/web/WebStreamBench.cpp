// Decoding throughput of a compressed web data payload: our memory file stream fed in 128 KiB
// pieces, as the loader's worker feeds it, against the stand-alone decoders of xz and of the
// LZMA SDK run on the same file in the same run. Bytes are the decoded archive bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "RunCommand.h"
#include "web/CompressedFileStream.h"

namespace {

constexpr size_t kPayloadSize = 8u << 20;
constexpr size_t kPieceSize = 128 * 1024;

// Text-like runs mixed with short runs of noise, about what serialized assets compress like.
std::vector<uint8_t> MakePayload(size_t size) {
  static const char* const kWords[] = {"transform ", "mesh ",      "m_LocalPosition ",
                                       "material ",  "level0 ",    "sharedassets ",
                                       "\n",         "0123456789 "};
  std::vector<uint8_t> out;
  out.reserve(size);
  uint32_t state = 12345;
  while (out.size() < size) {
    state = state * 1664525u + 1013904223u;
    if ((state >> 28) < 3) {
      for (int i = 0; i < 16 && out.size() < size; ++i) {
        state = state * 1664525u + 1013904223u;
        out.push_back(uint8_t(state >> 24));
      }
    } else {
      for (const char* c = kWords[(state >> 20) % 8]; *c != 0 && out.size() < size; ++c)
        out.push_back(uint8_t(*c));
    }
  }
  return out;
}

// The payload and its LZMA-alone encoding by the LZMA SDK's encoder (fast mode, to keep the
// run short) in a folder under /tmp.
struct Fixture {
  Fixture() {
    char pattern[] = "/tmp/korva-bench-web-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    folder = pattern;
    const std::vector<uint8_t> payload = MakePayload(kPayloadSize);
    const std::string raw = folder + "/payload";
    encodedPath = raw + ".lzma";
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(payload.data()), std::streamsize(payload.size()));
    if (RunCommand({"lzma_alone", "e", raw, encodedPath, "-a0", "-mfhc4", "-fb32"}) != 0) return;
    std::ifstream in(encodedPath, std::ios::binary);
    encoded.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(raw.c_str());
  }
  ~Fixture() {
    if (folder.empty()) return;
    std::remove(encodedPath.c_str());
    rmdir(folder.c_str());
  }
  std::string folder, encodedPath;
  std::vector<uint8_t> encoded;
};

Fixture& GetFixture() {
  static Fixture fixture;
  return fixture;
}

void BM_LzmaStreamOurs(benchmark::State& state) {
  const std::vector<uint8_t>& encoded = GetFixture().encoded;
  if (encoded.empty()) return state.SkipWithError("lzma_alone could not encode the payload");
  for (auto _ : state) {
    CompressedFileStreamMemory stream;
    for (size_t at = 0; at < encoded.size(); at += kPieceSize)
      stream.ProcessData(encoded.data() + at, int(std::min(kPieceSize, encoded.size() - at)));
    if (stream.GetProcessedSize() != int32_t(kPayloadSize))
      return state.SkipWithError("the stream did not decode the whole payload");
    benchmark::DoNotOptimize(stream.GetBlocks());
  }
  state.SetBytesProcessed(int64_t(state.iterations() * kPayloadSize));
}

void RunReference(benchmark::State& state, const std::vector<std::string>& args) {
  if (GetFixture().encoded.empty()) return state.SkipWithError("no encoded payload");
  for (auto _ : state)
    if (RunCommand(args) != 0) return state.SkipWithError("reference decoder failed");
  state.SetBytesProcessed(int64_t(state.iterations() * kPayloadSize));
}

void BM_LzmaStreamXz(benchmark::State& state) {
  RunReference(state, {"xz", "-dc", "--format=lzma", GetFixture().encodedPath});
}

void BM_LzmaStreamSdk(benchmark::State& state) {
  RunReference(state, {"lzma_alone", "d", GetFixture().encodedPath, "/dev/null"});
}

}  // namespace

BENCHMARK(BM_LzmaStreamOurs)
    ->Name("BM_LzmaStream128KiB/ours/8MiB")
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzmaStreamXz)
    ->Name("BM_LzmaStream128KiB/xz/8MiB")
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzmaStreamSdk)
    ->Name("BM_LzmaStream128KiB/lzma_alone/8MiB")
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
