// The path search's utilities on the whole engine (booted as korva-testhost --no-bundle boots
// it):
//  - the parallel loop over 10,000 and 100,000 indices at 2 and 8 workers, with a trivial body
//    and one shaped like the voxel neighbour pass, against Mono's Parallel.For on the same
//    bodies and degree of parallelism, and the cost of one thread started and joined;
//  - Huffman encoding and decoding of 16 KiB to 1 MiB of licence text, with the block size as a
//    counter, against zlib's deflate with the Huffman-only strategy on the same bytes;
//  - the OBJ reader on generated files of 21k faces (63,000 face vertices, what one engine mesh
//    holds) and 100k faces (the mesh then refuses the vertices) against tinyobjloader reading
//    the same file.

#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ManagedBenchHost.h"

namespace {

MonoClass* g_Loops = nullptr;

int64_t Call(const char* name, int value) { return CallBenchLoop<int64_t>(g_Loops, name, value); }

// --- Parallel loop: range(0) indices, range(1) workers, range(2) body ---

void BM_LoopOurs(benchmark::State& state) {
  Call("SetupLoop", static_cast<int>(state.range(0)));
  const int code = static_cast<int>(state.range(1) * 10 + state.range(2));
  for (auto _ : state) benchmark::DoNotOptimize(Call("RunOurs", code));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LoopParallelFor(benchmark::State& state) {
  Call("SetupLoop", static_cast<int>(state.range(0)));
  const int code = static_cast<int>(state.range(1) * 10 + state.range(2));
  for (auto _ : state) benchmark::DoNotOptimize(Call("RunParallelFor", code));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ThreadStartAndJoin(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Call("StartAndJoinThread", 0));
}

// --- Huffman: range(0) KiB ---

std::vector<unsigned char> LicenceText(size_t size) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/share/common-licenses"))
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  std::vector<unsigned char> text;
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    text.insert(text.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<unsigned char> data(size);
  for (size_t i = 0; i < size; i++) data[i] = text[i % text.size()];
  return data;
}

void BM_HuffmanEncode(benchmark::State& state) {
  const int64_t block = Call("SetupHuffman", static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Call("Encode", 0));
  state.SetBytesProcessed(state.iterations() * state.range(0) * 1024);
  state.counters["block_bytes"] = static_cast<double>(block);
}

void BM_HuffmanDecode(benchmark::State& state) {
  Call("SetupHuffman", static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Call("Decode", 0));
  state.SetBytesProcessed(state.iterations() * state.range(0) * 1024);
}

uLong DeflateHuffmanOnly(const std::vector<unsigned char>& data, std::vector<unsigned char>& out) {
  z_stream stream = {};
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_HUFFMAN_ONLY);
  out.resize(deflateBound(&stream, data.size()));
  stream.next_in = const_cast<unsigned char*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  const uLong size = stream.total_out;
  deflateEnd(&stream);
  return size;
}

void BM_ZlibHuffmanEncode(benchmark::State& state) {
  const std::vector<unsigned char> data = LicenceText(static_cast<size_t>(state.range(0)) * 1024);
  std::vector<unsigned char> out;
  uLong size = 0;
  for (auto _ : state) benchmark::DoNotOptimize(size = DeflateHuffmanOnly(data, out));
  state.SetBytesProcessed(state.iterations() * state.range(0) * 1024);
  state.counters["block_bytes"] = static_cast<double>(size);
}

void BM_ZlibHuffmanDecode(benchmark::State& state) {
  const std::vector<unsigned char> data = LicenceText(static_cast<size_t>(state.range(0)) * 1024);
  std::vector<unsigned char> packed, back(data.size());
  packed.resize(DeflateHuffmanOnly(data, packed));
  for (auto _ : state) {
    z_stream stream = {};
    inflateInit2(&stream, 15);
    stream.next_in = packed.data();
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = back.data();
    stream.avail_out = static_cast<uInt>(back.size());
    inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    benchmark::DoNotOptimize(back.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * 1024);
}

// --- OBJ import: range(0) faces ---

std::string ObjPath() {
  std::string path;
  for (int i = 0;; i++) {
    const int64_t c = Call("ObjPathChar", i);
    if (c == 0) break;
    path.push_back(static_cast<char>(c));
  }
  return path;
}

void BM_ObjOurs(benchmark::State& state) {
  Call("SetupObj", static_cast<int>(state.range(0)));
  int64_t triangles = 0;
  for (auto _ : state) triangles = Call("ImportObj", 0);
  state.counters["triangles"] = static_cast<double>(triangles);
  Call("RemoveObj", 0);
}

void BM_ObjTinyobjloader(benchmark::State& state) {
  Call("SetupObj", static_cast<int>(state.range(0)));
  const std::string path = ObjPath();
  size_t triangles = 0;
  for (auto _ : state) {
    tinyobj::ObjReader reader;
    tinyobj::ObjReaderConfig config;
    config.triangulate = true;
    reader.ParseFromFile(path, config);
    triangles = 0;
    for (const tinyobj::shape_t& shape : reader.GetShapes())
      triangles += shape.mesh.num_face_vertices.size();
    benchmark::DoNotOptimize(triangles);
  }
  state.counters["triangles"] = static_cast<double>(triangles);
  Call("RemoveObj", 0);
}

void RegisterBenchmarks() {
  for (auto* b :
       {benchmark::RegisterBenchmark("BM_ParallelLoop/ours", &BM_LoopOurs),
        benchmark::RegisterBenchmark("BM_ParallelLoop/parallel_for", &BM_LoopParallelFor)}) {
    for (int n : {10000, 100000})
      for (int workers : {2, 8})
        for (int body : {0, 1}) b->Args({n, workers, body});
    // The work runs on worker threads: the round count follows the wall clock, not this
    // thread's mostly idle CPU time, which had the library run thousands of rounds.
    b->Unit(benchmark::kMicrosecond)->UseRealTime();
  }
  benchmark::RegisterBenchmark("BM_ThreadStartAndJoin", &BM_ThreadStartAndJoin)
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
  for (int kib : {16, 256, 1024}) {
    benchmark::RegisterBenchmark("BM_HuffmanEncode/ours", &BM_HuffmanEncode)
        ->Arg(kib)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_HuffmanEncode/zlib_huffman_only", &BM_ZlibHuffmanEncode)
        ->Arg(kib)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_HuffmanDecode/ours", &BM_HuffmanDecode)
        ->Arg(kib)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_HuffmanDecode/zlib_huffman_only", &BM_ZlibHuffmanDecode)
        ->Arg(kib)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("BM_ObjImport/ours", &BM_ObjOurs)
      ->Arg(21000)
      ->Arg(100000)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ObjImport/tinyobjloader", &BM_ObjTinyobjloader)
      ->Arg(21000)
      ->Arg(100000)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("UtilityLoops", "KorvaVoxelBench", "KorvaVoxelBench.dll");
  if (g_Loops == nullptr) return 1;
  RegisterBenchmarks();
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) {
  return RunManagedBenchWithoutBundle(argc, argv, "KorvaVoxelBench.dll");
}
