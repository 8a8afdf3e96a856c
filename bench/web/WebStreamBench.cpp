// Decoding throughput of a compressed web data payload: our memory file stream fed in 128 KiB
// pieces, as the loader's worker feeds it, against the stand-alone decoders of xz and of the
// LZMA SDK run on the same file in the same run. Bytes are the decoded archive bytes.
// And the web stream's hand-over: a download arriving in 128 KiB pieces, timed from the last
// piece to the stream being done, against processing that last piece and finishing the file
// stream inline.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "RunCommand.h"
#include "core/Thread.h"
#include "web/CompressedFileStream.h"
#include "web/KorvaWebStream.h"
#include "web/UncompressedFileStream.h"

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

void AppendU32(std::vector<uint8_t>& out, uint32_t value) {  // big-endian, as stored
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}
void AppendString(std::vector<uint8_t>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

// An uncompressed web data file (version 3 header) holding one 4 MiB level file.
std::vector<uint8_t> MakeRawWebFile() {
  const std::vector<uint8_t> level = MakePayload(4u << 20);
  std::vector<uint8_t> archive;
  const std::string name = "mainData";
  AppendU32(archive, 1);
  AppendString(archive, name);
  AppendU32(archive, uint32_t(4 + name.size() + 1 + 8));
  AppendU32(archive, uint32_t(level.size()));
  archive.insert(archive.end(), level.begin(), level.end());
  std::vector<uint8_t> fields;
  AppendU32(fields, 1);  // levels needed
  AppendU32(fields, 1);  // level count
  AppendU32(fields, 0);
  AppendU32(fields, uint32_t(archive.size()));
  std::vector<uint8_t> file;
  AppendString(file, "KorvaRaw");
  AppendU32(file, 3);
  AppendString(file, "3.5.1f2");
  AppendString(file, "3.5.1f2");
  AppendU32(file, 0);
  const uint32_t headerSize = uint32_t(file.size() + 4 + fields.size() + 8);
  AppendU32(file, headerSize);
  file.insert(file.end(), fields.begin(), fields.end());
  AppendU32(file, uint32_t(headerSize + archive.size()));
  AppendU32(file, 0x12345678);
  file.insert(file.end(), archive.begin(), archive.end());
  return file;
}

const std::vector<uint8_t>& RawWebFile() {
  static const std::vector<uint8_t> file = MakeRawWebFile();
  return file;
}

// Everything but the last piece is fed and processed untimed; the last one is timed until the
// worker is done with it.
void BM_WebStreamLastPieceOurs(benchmark::State& state) {
  const std::vector<uint8_t>& file = RawWebFile();
  const size_t last = (file.size() - 1) / kPieceSize * kPieceSize;
  for (auto _ : state) {
    state.PauseTiming();
    KorvaWebStream* stream = new KorvaWebStream("", 0);
    stream->Retain();
    for (size_t at = 0; at < last;) {
      const int taken =
          stream->FeedData(file.data() + at, int(std::min(kPieceSize, last - at)), false);
      at += size_t(taken);
      if (taken == 0) Thread::Sleep(0.0005);  // the stream holds its nine buffers: let it work
    }
    while (stream->GetFileStream() == nullptr || stream->GetBuffersInUse() > 0)
      Thread::Sleep(0.0005);
    state.ResumeTiming();
    size_t at = last;
    while (at < file.size())
      at += size_t(stream->FeedData(file.data() + at, int(file.size() - at), true));
    while (!stream->IsDone()) std::this_thread::yield();  // leaves the processor to the worker
    state.PauseTiming();
    if (stream->HasError()) state.SkipWithError(stream->GetError().c_str());
    stream->WaitAndUpdate();
    stream->Release();
    state.ResumeTiming();
  }
}

void BM_WebStreamLastPieceInline(benchmark::State& state) {
  const std::vector<uint8_t>& file = RawWebFile();
  const size_t last = (file.size() - 1) / kPieceSize * kPieceSize;
  for (auto _ : state) {
    state.PauseTiming();
    UncompressedFileStream stream;
    const size_t headerSize = 8 + 1 + 4 + 8 + 8 + 4 + 4 + 16 + 8;  // MakeRawWebFile's header
    stream.SetExpectedSize(int32_t(file.size() - headerSize));
    stream.ProcessData(file.data() + headerSize, int(last - headerSize));
    state.ResumeTiming();
    stream.ProcessData(file.data() + last, int(file.size() - last));
    stream.Finish();
    benchmark::DoNotOptimize(stream.GetProcessedSize());
  }
}

}  // namespace

BENCHMARK(BM_WebStreamLastPieceOurs)
    ->Name("BM_WebStreamLastPiece/ours/4MiB")
    ->Iterations(20)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WebStreamLastPieceInline)
    ->Name("BM_WebStreamLastPiece/inline/4MiB")
    ->Iterations(20)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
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
