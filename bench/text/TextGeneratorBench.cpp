/*
 * Times laying out a long text with the engine's TextGenerator against shaping the same text with
 * HarfBuzz alone. The first benchmark starts the object model, sets up a generator with the baked
 * font and writes vertices and indices into buffers it reuses. The reference splits the text into
 * lines and shapes each one in a single reused buffer, producing glyph positions but no vertices.
 * In both, the text, fonts and buffers are prepared before the timed loop.
 */
#include <benchmark/benchmark.h>
#include <hb.h>

#include <string>
#include <vector>

#include "ObjectModelTestSetup.h"
#include "graphics/GraphicsClasses.h"
#include "shaders/ShadersClasses.h"
#include "text/BakedFont.h"
#include "text/Font.h"
#include "text/TextClasses.h"
#include "text/TextGenerator.h"
#include "textures/TexturesClasses.h"

namespace {

// Twenty lines of mixed prose, about 1,300 characters: what a long GUI text rebuilds.
std::string MakeText() {
  std::string text;
  for (int line = 0; line < 20; ++line)
    text += "The squad moves AVAst the ridge, " + std::to_string(line * 37) +
            " metres to the WAVE point; keep formation.\n";
  return text;
}

void StartEngine() {
  StartObjectModelForTests([] {
    RegisterGraphicsClasses();
    RegisterTexturesClasses();
    RegisterShadersClasses();
    RegisterTextClasses();
  });
}

void BM_TextGeneration_ours(benchmark::State& state) {
  StartEngine();
  const std::string text = MakeText();
  TextGenerator generator;
  generator.SetFont(GetBakedFont());
  generator.SetText(text);
  generator.lineSpacing = 1;
  generator.anchor = kMiddleCenter;
  generator.alignment = kTextAlignCenter;
  const size_t units = generator.GetCodeUnits().size();
  // Room for one quad per code unit: four vertices and six indices, which is two triangles. A text
  // of 100 units gets 400 vertices and 600 indices.
  std::vector<TextVertex> vertices(units * 4);
  std::vector<uint16_t> indices(units * 6);
  for (auto _ : state) {
    int vertexCount = 0, indexCount = 0;
    AABB bounds;
    generator.Generate(vertices.data(), indices.data(), vertexCount, indexCount, bounds);
    benchmark::DoNotOptimize(vertices.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * units));
}

void BM_TextGeneration_reference(benchmark::State& state) {
  const std::string text = MakeText();
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    // Relies on the text ending in a newline. Without one, `end` would be npos, `end + 1` would
    // wrap to 0 and the split would start again from the beginning.
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  hb_blob_t* blob = hb_blob_create_from_file(KORVA_BUILTIN_FONT_FACE);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  // Sets 1,024 position units to the em, which is size 16 in steps of 1/64.
  hb_font_set_scale(font, 16 * 64, 16 * 64);
  hb_feature_t features[1];
  // Turns standard ligatures off; the length of -1 marks the string as zero-terminated.
  hb_feature_from_string("-liga", -1, &features[0]);
  hb_buffer_t* buffer = hb_buffer_create();
  for (auto _ : state) {
    for (const std::string& line : lines) {
      hb_buffer_clear_contents(buffer);
      hb_buffer_add_utf8(buffer, line.data(), static_cast<int>(line.size()), 0, -1);
      // Clearing the buffer also drops its script, direction and language, so they are guessed
      // again for each line before shaping.
      hb_buffer_guess_segment_properties(buffer);
      hb_shape(font, buffer, features, 1);
      unsigned count = 0;
      benchmark::DoNotOptimize(hb_buffer_get_glyph_positions(buffer, &count));
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  // HarfBuzz objects are reference counted, and each call gives up the reference this function
  // created.
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
}

BENCHMARK(BM_TextGeneration_ours)->Name("BM_TextGeneration/ours");
BENCHMARK(BM_TextGeneration_reference)->Name("BM_TextGeneration/reference");

}  // namespace

BENCHMARK_MAIN();
