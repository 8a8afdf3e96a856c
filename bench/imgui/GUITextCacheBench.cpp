// The GUI text cache on the built-in font. Hits: each of N live entries (10, 100, 1,000 distinct
// labels) asked for once per iteration, against a std::unordered_map keyed by font, settings and
// the text's hash over the same entries. A miss: laying out a 100-glyph label (GUI layout, and the
// same with its hidden mesh filled) against the engine's text generator on the same text and font.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ObjectModelTestSetup.h"
#include "baseclasses/GameManager.h"
#include "geometry/AABB.h"
#include "imgui/GUIDrawing.h"
#include "imgui/GUITextLayout.h"
#include "imgui/TextMeshGenerator2.h"
#include "input/InputClasses.h"
#include "input/TimeManager.h"
#include "mesh/MeshClasses.h"
#include "shaders/ShadersClasses.h"
#include "text/Font.h"
#include "text/TextClasses.h"
#include "text/TextGenerator.h"
#include "textures/TexturesClasses.h"

namespace {

// Each benchmark calls this first. Classes are registered before NewObject makes the TimeManager,
// and the font is asked for last, once that manager is in its slot.
Font* Start() {
  StartObjectModelForTests([] {
    RegisterTexturesClasses();
    RegisterMeshClasses();
    RegisterShadersClasses();
    RegisterTextClasses();
    RegisterInputClasses();
  });
  static TimeManager* time = [] {
    TimeManager* t = NewObject<TimeManager>();
    SetManagerInContext(kTimeManagerSlot, t);
    return t;
  }();
  (void)time;
  return GetGUIDefaultFont();
}

// The labels share "Squad member " and differ only in the number. The text is ASCII, so each char
// widens to one 16-bit unit.
std::vector<std::vector<uint16_t>> Labels(int count) {
  std::vector<std::vector<uint16_t>> labels;
  for (int i = 0; i < count; ++i) {
    const std::string text = "Squad member " + std::to_string(i);
    labels.emplace_back(text.begin(), text.end());
  }
  return labels;
}

void BM_HitOurs(benchmark::State& state) {
  Font* font = Start();
  const auto labels = Labels(static_cast<int>(state.range(0)));
  // Asks for every label once with the arguments the timed loop repeats, so layout is paid here
  // and the loop looks up entries already made.
  for (const auto& label : labels)
    TextMeshGenerator2::Get(label.data(), static_cast<int>(label.size()), font, 0, 0, 16, 0, 0);
  for (auto _ : state)
    for (const auto& label : labels)
      benchmark::DoNotOptimize(TextMeshGenerator2::Get(label.data(), static_cast<int>(label.size()),
                                                       font, 0, 0, 16, 0, 0));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(labels.size()));
  // Read before CleanupAll, to show how many labels were live during the run.
  state.counters["entries"] = static_cast<double>(TextMeshGenerator2::GetEntryCount());
  TextMeshGenerator2::CleanupAll();
}

// Equality compares the text's hash in place of its characters, so an entry stores no text and a
// lookup reads the label only to hash it.
struct Key {
  int font, alignment;
  float wrap, tab;
  int size, style;
  uint64_t textHash;
  bool operator==(const Key& o) const {
    return font == o.font && alignment == o.alignment && wrap == o.wrap && tab == o.tab &&
           size == o.size && style == o.style && textHash == o.textHash;
  }
};
// Mixes only the text hash and the font; the other fields are the same for all entries here and
// are left to operator==.
struct KeyHasher {
  size_t operator()(const Key& k) const {
    return std::hash<uint64_t>()(k.textHash) ^ (static_cast<size_t>(k.font) << 1);
  }
};
// FNV-1a with a whole 16-bit unit per round instead of a byte: xor first, then multiply, wrapping
// modulo 2^64. A 14-unit label costs 14 multiplies, and empty text returns the starting value.
uint64_t TextHash(const std::vector<uint16_t>& text) {
  uint64_t h = 14695981039346656037ull;
  for (uint16_t c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

void BM_HitUnorderedMap(benchmark::State& state) {
  Font* font = Start();
  const auto labels = Labels(static_cast<int>(state.range(0)));
  std::unordered_map<Key, TextMeshGenerator2*, KeyHasher> map;
  for (const auto& label : labels)
    map[Key{font->GetInstanceID(), 0, 0, 16, 0, 0, TextHash(label)}] = nullptr;
  // TextHash runs inside the timed loop because a caller arrives with text, not a hash. Only find
  // is measured, so the mapped values stay null.
  for (auto _ : state)
    for (const auto& label : labels)
      benchmark::DoNotOptimize(
          map.find(Key{font->GetInstanceID(), 0, 0, 16, 0, 0, TextHash(label)}));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(labels.size()));
}

const std::vector<uint16_t>& LongLabel() {
  static const std::vector<uint16_t> text = [] {
    std::string s;
    while (s.size() < 100) s += "Mission briefing ";
    // Six copies of the 17-character phrase make 102, cut here to 100. The callers pass a literal
    // 100 as the length, so the two must change together.
    s.resize(100);
    return std::vector<uint16_t>(s.begin(), s.end());
  }();
  return text;
}

void BM_MissLayout(benchmark::State& state) {
  Font* font = Start();
  GUITextLayout layout;
  const auto& text = LongLabel();
  for (auto _ : state) layout.Layout(text.data(), 100, *font, 0, 0, 16, 0, 0);
  state.SetItemsProcessed(state.iterations() * 100);
}

void BM_MissWithMesh(benchmark::State& state) {
  Font* font = Start();
  const auto& text = LongLabel();
  for (auto _ : state) {
    benchmark::DoNotOptimize(TextMeshGenerator2::Get(text.data(), 100, font, 0, 0, 16, 0, 0));
    // Emptying the cache inside the loop makes the next Get a miss again; its cost is part of the
    // measured time.
    TextMeshGenerator2::CleanupAll();
  }
  state.SetItemsProcessed(state.iterations() * 100);
}

void BM_MissTextGenerator(benchmark::State& state) {
  Font* font = Start();
  TextGenerator generator;
  generator.SetFont(font);
  generator.SetCodeUnits(LongLabel());
  // Room for 101 quads of 4 vertices and 6 indices, one more than the 100 glyphs. Generate gets
  // bare pointers and no capacity, so a longer label needs larger buffers.
  std::vector<TextVertex> vertices(4 * 101);
  std::vector<uint16_t> indices(6 * 101);
  for (auto _ : state) {
    int vertexCount = 0, indexCount = 0;
    AABB bounds;
    generator.Generate(vertices.data(), indices.data(), vertexCount, indexCount, bounds);
    benchmark::DoNotOptimize(vertexCount);
  }
  state.SetItemsProcessed(state.iterations() * 100);
}

BENCHMARK(BM_HitOurs)->Name("BM_GUITextCacheHit/ours")->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_HitUnorderedMap)
    ->Name("BM_GUITextCacheHit/unordered_map")
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000);
BENCHMARK(BM_MissLayout)->Name("BM_GUITextLayout/ours");
BENCHMARK(BM_MissWithMesh)->Name("BM_GUITextLayout/ours_with_mesh");
BENCHMARK(BM_MissTextGenerator)->Name("BM_GUITextLayout/text_generator");

}  // namespace

BENCHMARK_MAIN();
