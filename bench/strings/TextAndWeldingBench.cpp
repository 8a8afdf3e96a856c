// UTF-8 to UTF-16 conversion against glibc iconv, and vertex welding against a weld through
// std::unordered_map.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstring>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "containers/VertexWelding.h"
#include "strings/UTF8.h"

namespace {

// range 0: ASCII text; 1: mixed (Latin, Cyrillic, CJK and emoji among ASCII).
std::string MakeText(int64_t kind) {
  // The pieces cover UTF-8 sequences of one, two, three and four bytes. The four-byte emoji
  // becomes a surrogate pair in UTF-16.
  static const char* const kMixed[] = {"Soldier ", "r\xC3\xA4nk ", "\xD0\xA1\xD0\xBE\xD0\xBB ",
                                       "\xE5\x85\xB5\xE5\xA3\xAB ", "\xF0\x9F\x98\x80 "};
  std::string text;
  // The fixed seed gives both converters the same text on every run.
  std::mt19937 random(3);
  // Whole pieces are appended until the text reaches 1 MiB, so it may run slightly over but never
  // ends inside a multi-byte sequence.
  while (text.size() < (1u << 20)) {
    if (kind == 0)
      text += "Squad leader reports all clear. ";
    else
      text += kMixed[random() % 5];
  }
  return text;
}

void BM_UTF8ToUTF16_Ours(benchmark::State& state) {
  const std::string text = MakeText(state.range(0));
  // One unit per input byte is always enough: one byte gives one unit, two or three bytes also
  // give one, and four bytes give two.
  std::vector<uint16_t> target(text.size());
  for (auto _ : state) {
    int units = 0;
    ConvertUTF8ToUTF16String(text.data(), static_cast<int>(text.size()), target.data(), &units);
    benchmark::DoNotOptimize(units);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_UTF8ToUTF16_Iconv(benchmark::State& state) {
  const std::string text = MakeText(state.range(0));
  // iconv counts its output space in bytes, so the same bound is doubled here.
  std::vector<char> target(text.size() * 2);
  // Naming the byte order keeps iconv from writing a byte order mark ahead of the text.
  iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
  for (auto _ : state) {
    // iconv advances both pointers and reduces both counts, so all four must be set again for each
    // iteration. The cast only suits its signature; the input is not written.
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* out = target.data();
    size_t outLeft = target.size();
    iconv(cd, &in, &inLeft, &out, &outLeft);
    benchmark::DoNotOptimize(outLeft);
    benchmark::ClobberMemory();
  }
  iconv_close(cd);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

struct Position {
  float x, y, z;
};

// A quad grid with four vertices per quad, as a mesh with hard edges stores it: 65,536 vertices,
// about a quarter of them distinct.
void MakeGrid(std::vector<Position>& positions, std::vector<uint16_t>& indices) {
  // 128 * 128 quads of four vertices make 65,536, the most that 16-bit indices can address. The
  // last quad starts at 65,532 and its last index is 65,535, so a larger grid would wrap.
  for (int qy = 0; qy < 128; ++qy)
    for (int qx = 0; qx < 128; ++qx) {
      const uint16_t base = static_cast<uint16_t>(positions.size());
      // The corner's low bit steps x and its high bit steps z, while the height is the same across
      // a quad. Neighbours share positions only where their heights agree: quads (3, 2) and (4, 2)
      // get 0.6 and 0.1, so their common edge stays split.
      for (int corner = 0; corner < 4; ++corner)
        positions.push_back(Position{float(qx + corner % 2) * 0.5f, float((qx * qy) % 7) * 0.1f,
                                     float(qy + corner / 2) * 0.5f});
      // Two triangles, 0-1-2 and 2-1-3, which share the diagonal between corners 1 and 2.
      for (int k : {0, 1, 2, 2, 1, 3}) indices.push_back(static_cast<uint16_t>(base + k));
    }
}

void BM_Weld_Ours(benchmark::State& state) {
  std::vector<Position> grid;
  std::vector<uint16_t> gridIndices;
  MakeGrid(grid, gridIndices);
  dynamic_array<Position> positions;
  dynamic_array<uint16_t> indices, remap;
  for (auto _ : state) {
    // Each weld starts from a full copy of the grid, and the copying is kept out of the time.
    state.PauseTiming();
    positions.assign(grid.data(), grid.data() + grid.size());
    indices.assign(gridIndices.data(), gridIndices.data() + gridIndices.size());
    state.ResumeTiming();
    benchmark::DoNotOptimize(WeldVertices(positions, indices, remap));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(grid.size()));
}

struct PositionKey {
  float x, y, z;
  // Compares by value, so -0 equals +0, and a position holding a NaN never matches anything,
  // itself included.
  bool operator==(const PositionKey& o) const { return x == o.x && y == o.y && z == o.z; }
};
struct PositionKeyHash {
  size_t operator()(const PositionKey& p) const {
    // +0.0f folds -0 into +0 so that equal keys hash alike.
    const float c[3] = {p.x + 0.0f, p.y + 0.0f, p.z + 0.0f};
    uint32_t b[3];
    std::memcpy(b, c, sizeof b);
    // x and y fill the two halves of a 64-bit word. The multiplication spreads z over the whole
    // word, so that it does not simply cancel against y.
    return std::hash<uint64_t>()((uint64_t(b[0]) << 32 | b[1]) ^
                                 (uint64_t(b[2]) * 0x9E3779B97F4A7C15ull));
  }
};

void BM_Weld_UnorderedMap(benchmark::State& state) {
  std::vector<Position> grid;
  std::vector<uint16_t> gridIndices;
  MakeGrid(grid, gridIndices);
  std::vector<Position> positions;
  std::vector<uint16_t> indices, remap;
  for (auto _ : state) {
    state.PauseTiming();
    positions = grid;
    indices = gridIndices;
    state.ResumeTiming();
    // Sized for one bucket per vertex, so the map need not rehash while it fills. Building and
    // freeing it counts as part of the weld.
    std::unordered_map<PositionKey, uint16_t, PositionKeyHash> seen(positions.size());
    remap.resize(positions.size());
    size_t kept = 0;
    for (size_t j = 0; j < positions.size(); ++j) {
      const Position p = positions[j];
      // The next free slot is offered as the value, but for a known position emplace keeps the
      // earlier one. Positions A, B, A give remap 0, 1, 0 and kept 2.
      auto [it, inserted] = seen.emplace(PositionKey{p.x, p.y, p.z}, static_cast<uint16_t>(kept));
      remap[j] = it->second;
      // Compacts in place. kept never exceeds j, so no vertex still to be read is overwritten.
      if (inserted) positions[kept++] = p;
    }
    positions.resize(kept);
    // The indices still name the old vertices until this pass sends them through remap.
    for (uint16_t& index : indices) index = remap[index];
    benchmark::DoNotOptimize(positions.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(grid.size()));
}

}  // namespace

BENCHMARK(BM_UTF8ToUTF16_Ours)
    ->Name("BM_UTF8ToUTF16/ours")
    ->ArgName("mixed")
    ->Arg(0)
    ->Arg(1)
    ->MinTime(0.05);
BENCHMARK(BM_UTF8ToUTF16_Iconv)
    ->Name("BM_UTF8ToUTF16/iconv")
    ->ArgName("mixed")
    ->Arg(0)
    ->Arg(1)
    ->MinTime(0.05);
BENCHMARK(BM_Weld_Ours)->Name("BM_Weld/ours/65536")->MinTime(0.05);
BENCHMARK(BM_Weld_UnorderedMap)->Name("BM_Weld/unordered_map/65536")->MinTime(0.05);

BENCHMARK_MAIN();
