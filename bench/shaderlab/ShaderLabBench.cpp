/*
 * Times two ShaderLab paths, each beside a simpler baseline run with the same arguments. The parse
 * pair works on one synthetic shader text of a requested size and reports throughput in bytes. The
 * evaluation pair reads the same property references, once through a property sheet and once
 * through plain hash maps, so the gap between the two is the cost of the sheet and the value
 * records. The shader system is started before names are turned into indices or text is parsed.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "math/Vector4f.h"
#include "shaderlab/ParserRecords.h"
#include "shaderlab/PropertyName.h"
#include "shaderlab/PropertySheet.h"
#include "shaderlab/ShaderErrors.h"
#include "shaderlab/ShaderLab.h"
#include "shaderlab/ShaderLabParser.h"
#include "shaderlab/ShaderLabValues.h"

namespace {

// A shader asset shaped like compiled ones: a few passes whose programs are long string literals.
std::string MakeShaderText(size_t bytes) {
  std::string program(2000, 'x');
  // Newlines land at offsets 0, 40, up to 1960, which makes 50 lines. The body holds no quote
  // character, so the string literal it is pasted into cannot end early.
  for (size_t i = 0; i < program.size(); i += 40) program[i] = '\n';
  std::string text =
      "Shader \"Bench\" { Properties { _Color (\"c\", Color) = (1,1,1,1) _MainTex (\"t\", 2D) = "
      "\"white\" {} }\n";
  text += "SubShader { Tags { \"Queue\" = \"Geometry\" } LOD 200\n";
  // The size is tested before a whole pass is appended, so the text overshoots the request and is
  // never cut inside a pass. A pass is a little under 2,300 bytes, so a request of 10,240 gives
  // five passes.
  while (text.size() < bytes) {
    text +=
        "Pass { Name \"P\" Tags { \"LightMode\" = \"ForwardBase\" } ZWrite On Cull Back Blend "
        "SrcAlpha OneMinusSrcAlpha\n";
    text +=
        " Program \"vp\" { SubProgram \"gles \" { Keywords { \"DIRECTIONAL\" } Bind \"vertex\" "
        "Vertex Vector 0 [_Color] \"!!GLES\n";
    text += program;
    // The quote ends the program literal, the next two braces close SubProgram and Program, and
    // the last brace on the SetTexture line closes the Pass.
    text += "\" } }\n SetTexture [_MainTex] { combine texture * primary double } }\n";
  }
  text += "} Fallback \"Diffuse\" }\n";
  return text;
}

void BM_ShaderParse_ours(benchmark::State& state) {
  ShaderLab::StartShaderLab();
  const std::string text = MakeShaderText(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    // Both the error list and the parse result are made anew and destroyed in each iteration, so
    // their teardown is part of the measured time.
    ShaderErrors errors;
    auto parsed = ShaderLab::ParseShaderText(text.data(), text.size(), 8, errors);
    benchmark::DoNotOptimize(parsed.get());
  }
  // Counts the real text length, not the requested size, because the text is longer than the
  // argument.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

// The bound: one pass over the bytes looking for the quote characters.
void BM_ShaderParse_reference(benchmark::State& state) {
  const std::string text = MakeShaderText(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    size_t quotes = 0;
    // The scan relies on the terminating zero of c_str, and on the text holding no other zero
    // byte. Starting again at p + 1 steps past the quote just found.
    for (const char* p = std::strchr(text.c_str(), '"'); p != nullptr; p = std::strchr(p + 1, '"'))
      ++quotes;
    benchmark::DoNotOptimize(quotes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

// What a pass evaluates per draw: colour, four material vectors, shininess, alpha reference and
// the fog values, against a sheet of n other properties plus the referenced ones.
struct PassValues {
  std::vector<ShaderLab::VectorValue> vectors;
  std::vector<ShaderLab::FloatValue> floats;
};

PassValues MakePassValues() {
  PassValues v;
  for (const char* name :
       {"_Color", "_Diffuse", "_Ambient", "_Specular", "_Emission", "_FogColorP"}) {
    ShaderLab::VectorValue value;
    // Only the index of the name is kept; the benchmarks rebuild a PropertyName from it or use it
    // directly as a map key.
    value.ref = ShaderLab::PropertyName(name).index;
    v.vectors.push_back(value);
  }
  for (const char* name : {"_Shininess", "_Cutoff", "_FogStartP", "_FogEndP", "_FogDensityP"}) {
    ShaderLab::FloatValue value;
    value.SetProperty(ShaderLab::PropertyName(name).index);
    v.floats.push_back(value);
  }
  return v;
}

void BM_EvaluatePass_ours(benchmark::State& state) {
  ShaderLab::StartShaderLab();
  const PassValues values = MakePassValues();
  ShaderLab::PropertySheet* sheet = new ShaderLab::PropertySheet;
  // These entries are never evaluated. They only make the sheet larger, to show how lookup cost
  // changes with its size.
  for (int i = 0; i < state.range(0); ++i)
    sheet->SetFloat(ShaderLab::PropertyName("_Other" + std::to_string(i)), 1.0f);
  for (const auto& v : values.vectors) sheet->SetVector(ShaderLab::PropertyName(v.ref), 1, 2, 3, 4);
  for (const auto& f : values.floats) sheet->SetFloat(ShaderLab::PropertyName(f.ref), 0.5f);
  for (auto _ : state) {
    float sum = 0;
    for (const auto& v : values.vectors) sum += v.Evaluate(sheet).x;
    for (const auto& f : values.floats) sum += f.Evaluate(sheet);
    benchmark::DoNotOptimize(sum);
  }
  sheet->Release();
}

void BM_EvaluatePass_reference(benchmark::State& state) {
  ShaderLab::StartShaderLab();
  const PassValues values = MakePassValues();
  std::unordered_map<int, float> floats;
  std::unordered_map<int, Vector4f> vectors;
  for (int i = 0; i < state.range(0); ++i)
    floats[ShaderLab::PropertyName("_Other" + std::to_string(i)).index] = 1.0f;
  for (const auto& v : values.vectors) vectors[v.ref] = Vector4f(1, 2, 3, 4);
  for (const auto& f : values.floats) floats[f.ref] = 0.5f;
  for (auto _ : state) {
    float sum = 0;
    // The iterator is used without a check against end, which holds because the maps were filled
    // from these same lists. The sum is 6 * 1 + 5 * 0.5 = 8.5.
    for (const auto& v : values.vectors) sum += vectors.find(v.ref)->second.x;
    for (const auto& f : values.floats) sum += floats.find(f.ref)->second;
    benchmark::DoNotOptimize(sum);
  }
}

BENCHMARK(BM_ShaderParse_ours)->Name("BM_ShaderParse/ours")->Arg(10 << 10)->Arg(200 << 10);
BENCHMARK(BM_ShaderParse_reference)
    ->Name("BM_ShaderParse/reference")
    ->Arg(10 << 10)
    ->Arg(200 << 10);
BENCHMARK(BM_EvaluatePass_ours)->Name("BM_EvaluatePass/ours")->Arg(0)->Arg(5)->Arg(20);
BENCHMARK(BM_EvaluatePass_reference)->Name("BM_EvaluatePass/reference")->Arg(0)->Arg(5)->Arg(20);

}  // namespace

BENCHMARK_MAIN();
