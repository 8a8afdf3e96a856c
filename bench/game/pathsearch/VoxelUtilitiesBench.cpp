// The path search's utilities on the whole engine (booted as korva-testhost --no-bundle boots
// it):
//  - the parallel loop over 10,000 and 100,000 indices at 2 and 8 workers, with a trivial body
//    and one shaped like the voxel neighbour pass, against Mono's Parallel.For on the same
//    bodies and degree of parallelism, and the cost of one thread started and joined;
//  - Huffman encoding and decoding of 16 KiB to 1 MiB of licence text, with the block size as a
//    counter, against zlib's deflate with the Huffman-only strategy on the same bytes (a bound:
//    other codes in another format) and against the same coder in C++ (the same blocks);
//  - the OBJ reader on generated files of 21k faces (63,000 face vertices, what one engine mesh
//    holds) and 100k faces (the mesh then refuses the vertices) against tinyobjloader reading
//    the same file.

#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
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

// The same coder in C++, a reference that does our work where zlib's Huffman-only deflate does
// other work (canonical codes of at most 15 bits in deflate blocks): the same tree, merged from
// the same sort (the library's introspective sort, whose order of equal counts sets the codes),
// the same block, and a decoder of that block looking 11 bits up at a time. The set-up checks the
// block against the managed coder's and the decoded bytes against the input.
struct SameBlockCoder {
  std::vector<int64_t> frequency;
  std::vector<int> parent;
  std::vector<bool> oneBranch;

  static void SwapIfGreater(std::vector<int>& k, const std::vector<int64_t>& f, int a, int b) {
    if (a != b && f[k[a]] > f[k[b]]) std::swap(k[a], k[b]);
  }

  static void DownHeap(std::vector<int>& k, int i, int n, int lo, const std::vector<int64_t>& f) {
    const int d = k[lo + i - 1];
    while (i <= n / 2) {
      int child = 2 * i;
      if (child < n && f[k[lo + child - 1]] < f[k[lo + child]]) child++;
      if (!(f[d] < f[k[lo + child - 1]])) break;
      k[lo + i - 1] = k[lo + child - 1];
      i = child;
    }
    k[lo + i - 1] = d;
  }

  static void IntroSort(std::vector<int>& k, int lo, int hi, int depth,
                        const std::vector<int64_t>& f) {
    while (hi > lo) {
      const int size = hi - lo + 1;
      if (size <= 16) {
        if (size == 2) SwapIfGreater(k, f, lo, hi);
        if (size == 3) {
          SwapIfGreater(k, f, lo, hi - 1);
          SwapIfGreater(k, f, lo, hi);
          SwapIfGreater(k, f, hi - 1, hi);
        }
        if (size <= 3) return;
        for (int i = lo; i < hi; i++) {
          int j = i;
          const int t = k[i + 1];
          while (j >= lo && f[t] < f[k[j]]) {
            k[j + 1] = k[j];
            j--;
          }
          k[j + 1] = t;
        }
        return;
      }
      if (depth == 0) {
        const int n = hi - lo + 1;
        for (int i = n / 2; i >= 1; i--) DownHeap(k, i, n, lo, f);
        for (int i = n; i > 1; i--) {
          std::swap(k[lo], k[lo + i - 1]);
          DownHeap(k, 1, i - 1, lo, f);
        }
        return;
      }
      depth--;
      const int middle = lo + ((hi - lo) >> 1);
      SwapIfGreater(k, f, lo, middle);
      SwapIfGreater(k, f, lo, hi);
      SwapIfGreater(k, f, middle, hi);
      const int64_t pivot = f[k[middle]];
      std::swap(k[middle], k[hi - 1]);
      int left = lo, right = hi - 1;
      while (left < right) {
        while (f[k[++left]] < pivot) {
        }
        while (pivot < f[k[--right]]) {
        }
        if (left >= right) break;
        std::swap(k[left], k[right]);
      }
      std::swap(k[left], k[hi - 1]);
      IntroSort(k, left + 1, hi, depth, f);
      hi = left - 1;
    }
  }

  // A list filled by Add holds an array of 4 doubled until it fits, whose length sets the depth.
  static void Sort(std::vector<int>& keys, int count, const std::vector<int64_t>& f) {
    if (count < 2) return;
    int capacity = 4, log = 0;
    while (capacity < count) capacity *= 2;
    for (int n = capacity; n >= 1; n /= 2) log++;
    IntroSort(keys, 0, count - 1, 2 * log, f);
  }

  static std::vector<unsigned char> Encode(const std::vector<unsigned char>& data) {
    SameBlockCoder c;
    c.frequency.assign(256, 0);
    for (unsigned char b : data) c.frequency[b]++;
    c.parent.assign(256, -1);
    c.oneBranch.assign(256, false);
    std::vector<int> work(512), queue(512);
    // As the managed coder: the used parentless nodes in number order, the ones a round looks at.
    std::vector<int> waitingNodes;
    for (int i = 0; i < 256; i++)
      if (c.frequency[i] != 0) waitingNodes.push_back(i);
    const auto merge = [&c, &waitingNodes](int zero, int one) {
      const int node = static_cast<int>(c.frequency.size());
      c.frequency.push_back(c.frequency[zero] + c.frequency[one]);
      c.parent.push_back(-1);
      c.oneBranch.push_back(false);
      c.parent[zero] = node;
      c.parent[one] = node;
      c.oneBranch[one] = true;
      waitingNodes.erase(std::remove_if(waitingNodes.begin(), waitingNodes.end(),
                                        [zero, one](int n) { return n == zero || n == one; }),
                         waitingNodes.end());
      waitingNodes.push_back(node);
    };
    for (;;) {
      // As the managed coder: when the three lowest counts differ, the sorts could only put
      // those two first, so they are merged without sorting.
      int lowest = -1, nextLowest = -1;
      const int parentless = static_cast<int>(waitingNodes.size());
      int64_t f1 = INT64_MAX, f2 = INT64_MAX, f3 = INT64_MAX;
      for (const int i : waitingNodes) {
        const int64_t f = c.frequency[i];
        if (f < f1) {
          f3 = f2;
          f2 = f1;
          nextLowest = lowest;
          f1 = f;
          lowest = i;
        } else if (f < f2) {
          f3 = f2;
          f2 = f;
          nextLowest = i;
        } else if (f < f3) {
          f3 = f;
        }
      }
      if (parentless <= 1) break;
      if (nextLowest >= 0 && f1 < f2 && (parentless == 2 || f2 < f3)) {
        merge(lowest, nextLowest);
        continue;
      }
      int used = 0, waiting = 0;
      for (int i = 0; i < static_cast<int>(c.frequency.size()); i++)
        if (c.frequency[i] != 0) work[used++] = i;
      Sort(work, used, c.frequency);
      for (int k = 0; k < used; k++)
        if (c.parent[work[k]] < 0) queue[waiting++] = work[k];
      if (waiting <= 1) break;
      Sort(queue, waiting, c.frequency);
      merge(queue[0], queue[1]);
    }
    uint32_t codes[256] = {};
    int lengths[256] = {}, entries = 0;
    for (int s = 0; s < 256; s++) {
      if (c.frequency[s] == 0) continue;
      entries++;
      uint32_t code = 0;
      int length = 0;
      for (int n = s; c.parent[n] >= 0; n = c.parent[n]) {
        if (c.oneBranch[n]) code ^= 1u << length;
        length++;
      }
      if (code == 0) {
        code = 1;
        length++;
      }
      codes[s] = code;
      lengths[s] = length;
    }
    std::vector<unsigned char> block;
    auto put64 = [&block](uint64_t v) {
      for (int i = 0; i < 8; i++) block.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    put64(data.size());
    block.push_back(static_cast<unsigned char>(entries - 1));
    for (int s = 0; s < 256; s++)
      if (c.frequency[s] != 0)
        put64((((static_cast<uint64_t>(s) << 8) ^ static_cast<uint64_t>(lengths[s])) << 48) ^
              codes[s]);
    block.insert(block.end(), {0x42, 0x43, 0x44});
    uint64_t acc = 0;
    int n = 0;
    for (unsigned char b : data) {
      n += lengths[b];
      acc = (acc << lengths[b]) ^ codes[b];
      while (n >= 8) {
        n -= 8;
        block.push_back(static_cast<unsigned char>(acc >> n));
      }
      acc &= (uint64_t{1} << n) - 1;
    }
    if (n > 0) block.push_back(static_cast<unsigned char>(acc << (8 - n)));
    return block;
  }

  // A block of this coder (prefix-free codes of at most 31 bits).
  static std::vector<unsigned char> Decode(const std::vector<unsigned char>& block) {
    auto get64 = [&block](size_t at) {
      uint64_t v = 0;
      for (int i = 0; i < 8; i++) v |= static_cast<uint64_t>(block[at + i]) << (8 * i);
      return v;
    };
    const uint64_t length = get64(0);
    const int entries = block[8] + 1;
    constexpr int kFast = 11;
    std::vector<int> fast(1 << kFast, 0), zero(1, -1), one(1, -1), symbol(1, -1);
    for (int e = 0; e < entries; e++) {
      const uint64_t entry = get64(9 + 8 * static_cast<size_t>(e));
      const int s = static_cast<int>(entry >> 56), l = static_cast<int>((entry >> 48) & 0xFF);
      const uint32_t code = static_cast<uint32_t>(entry);
      int node = 0;
      for (int b = l - 1; b >= 0; b--) {
        std::vector<int>& side = ((code >> b) & 1) != 0 ? one : zero;
        if (side[node] < 0) {
          side[node] = static_cast<int>(symbol.size());
          zero.push_back(-1);
          one.push_back(-1);
          symbol.push_back(-1);
        }
        node = (((code >> b) & 1) != 0 ? one : zero)[node];
      }
      symbol[node] = s;
      if (l <= kFast)
        for (uint32_t i = 0; i < (1u << (kFast - l)); i++)
          fast[(code << (kFast - l)) | i] = s | l << 8;
    }
    std::vector<unsigned char> out(length);
    size_t at = 9 + 8 * static_cast<size_t>(entries) + 3, written = 0;
    uint64_t window = 0;
    int held = 0;
    while (written < length) {
      while (held <= 56 && at < block.size()) {
        window |= static_cast<uint64_t>(block[at++]) << (56 - held);
        held += 8;
      }
      const int hit = held >= kFast ? fast[window >> (64 - kFast)] : 0;
      if (hit != 0) {
        out[written++] = static_cast<unsigned char>(hit);
        window <<= hit >> 8;
        held -= hit >> 8;
        continue;
      }
      int node = 0;
      while (symbol[node] < 0 && held > 0) {
        node = (window >> 63) != 0 ? one[node] : zero[node];
        window <<= 1;
        held--;
        if (node < 0) return out;
      }
      if (symbol[node] < 0) return out;
      out[written++] = static_cast<unsigned char>(symbol[node]);
    }
    return out;
  }
};

// The managed set-up's block, read back byte by byte.
std::vector<unsigned char> ManagedBlock() {
  std::vector<unsigned char> block(static_cast<size_t>(Call("BlockLength", 0)));
  for (size_t i = 0; i < block.size(); i++)
    block[i] = static_cast<unsigned char>(Call("BlockByte", static_cast<int>(i)));
  return block;
}

void BM_SameBlockEncode(benchmark::State& state) {
  Call("SetupHuffman", static_cast<int>(state.range(0)));
  const std::vector<unsigned char> data = LicenceText(static_cast<size_t>(state.range(0)) * 1024);
  if (SameBlockCoder::Encode(data) != ManagedBlock()) {
    state.SkipWithError("the C++ coder's block differs from the managed coder's");
    return;
  }
  size_t size = 0;
  for (auto _ : state) benchmark::DoNotOptimize(size = SameBlockCoder::Encode(data).size());
  state.SetBytesProcessed(state.iterations() * state.range(0) * 1024);
  state.counters["block_bytes"] = static_cast<double>(size);
}

void BM_SameBlockDecode(benchmark::State& state) {
  Call("SetupHuffman", static_cast<int>(state.range(0)));
  const std::vector<unsigned char> data = LicenceText(static_cast<size_t>(state.range(0)) * 1024);
  const std::vector<unsigned char> block = ManagedBlock();
  if (SameBlockCoder::Decode(block) != data) {
    state.SkipWithError("the C++ decoder does not give the input back from the managed block");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(SameBlockCoder::Decode(block).data());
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
    benchmark::RegisterBenchmark("BM_HuffmanEncode/same_block_cpp", &BM_SameBlockEncode)
        ->Arg(kib)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_HuffmanDecode/ours", &BM_HuffmanDecode)
        ->Arg(kib)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_HuffmanDecode/zlib_huffman_only", &BM_ZlibHuffmanDecode)
        ->Arg(kib)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_HuffmanDecode/same_block_cpp", &BM_SameBlockDecode)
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
