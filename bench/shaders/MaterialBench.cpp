// The per-draw material path, Material::SetPass and the device's draw preparation: SetPass
// (property sheet values evaluated through the sheet's maps, state objects, texture combiners)
// alternating between two materials of one shader with 0, 5 or 20 further properties, on the OpenGL
// ES 2.0 device. The reference issues the same device calls with the values fetched from
// std::unordered_map and every state object made once. Counter "gl_calls": GL calls one such draw
// preparation issues.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>

#include "DrawPreparationReference.h"
#include "ObjectModelTestSetup.h"
#include "assets/AssetClasses.h"
#include "gfx/EglHeadlessContext.h"
#include "gfx/GLFunctions.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "math/Matrix4x4f.h"
#include "math/Quaternionf.h"
#include "math/Vector4f.h"
#include "shaderlab/ParserRecords.h"
#include "shaderlab/PropertyName.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "shaders/ShadersClasses.h"
#include "textures/TexturesClasses.h"

namespace {

// Handed to StartObjectModelForTests as its callback, so that asset, texture and shader classes
// are registered before any material is made.
void ReplaceClasses() {
  RegisterAssetClasses();
  RegisterTexturesClasses();
  RegisterShadersClasses();
}

// One context and device for the whole run.
struct Device {
  // The order matters: GL calls need a context, so it is created before the capabilities are reset
  // and the device is initialised.
  Device() {
    StartObjectModelForTests(&ReplaceClasses);
    context.Create(2, 16, 16);
    gGraphicsCaps.Reset();
    InitializeGfxDevice(2);
  }
  EglHeadlessContext context;
};
GfxDevice& TheDevice() {
  // The static local runs the whole setup on the first call and keeps the context alive until the
  // process exits. Later calls only fetch the device.
  static Device device;
  return GetGfxDevice();
}

std::string ShaderText(int extraProperties) {
  std::string properties =
      "_Color (\"c\", Color) = (1, 1, 1, 1) _Cutoff (\"a\", Float) = 0"
      " _MainTex (\"t\", 2D) = \"white\" {}";
  // With 5 this adds _F0 to _F4, and the shader is named Bench/Lit5. The pass refers to none of
  // them, so they enlarge the property set without adding state to apply.
  for (int i = 0; i < extraProperties; ++i)
    properties += " _F" + std::to_string(i) + " (\"f\", Float) = 1";
  return "Shader \"Bench/Lit" + std::to_string(extraProperties) + "\" { Properties { " +
         properties +
         " } SubShader { Pass { Material { Diffuse [_Color] Ambient [_Color] } Lighting On"
         " AlphaTest Greater [_Cutoff] SetTexture [_MainTex] { combine texture * primary double }"
         " } } }";
}

// GL calls one call of f issues.
template <class F>
int CountGLCalls(F&& f) {
  // The recorder exists only for this one call of f. Callers use it after their timing loop, so
  // recording does not weigh on the measured iterations.
  GLCallRecorder recorder;
  f();
  return static_cast<int>(recorder.calls().size());
}

void BM_SetPass_ours(benchmark::State& state) {
  TheDevice();
  const int extra = static_cast<int>(state.range(0));
  Korva::Material* materials[2];
  for (int i = 0; i < 2; ++i) {
    materials[i] = Korva::Material::CreateMaterialFromShaderText(ShaderText(extra), 0);
    // Red is 0 for the first material and 0.5 for the second, so switching between them really
    // changes the colour.
    materials[i]->SetColor(ShaderLab::PropertyName("_Color"), ColorRGBAf(0.5f * i, 1, 1, 1));
    // Applying each pass once here keeps first-use work out of the timed loop.
    materials[i]->SetPass(0);
  }
  GfxDevice& device = GetGfxDevice();
  auto draw = [&](int m) {
    benchmark::DoNotOptimize(materials[m]->SetPass(0));
    device.BeforeDrawCall(false);
  };
  int n = 0;
  // The low bit of n alternates 0, 1, 0, 1, so each draw follows one with the other material.
  for (auto _ : state) draw(n++ & 1);
  // n carries on from the loop, so the counted draw is also a switch of material, like the timed
  // ones.
  state.counters["gl_calls"] = CountGLCalls([&] { draw(n++ & 1); });
  // The shader is reached through a material, so its pointer must be fetched before the materials
  // are destroyed.
  Shader* shader = materials[0]->GetShader();
  for (Korva::Material* m : materials) DestroyObjectNow(m);
  DestroyObjectNow(shader);
}

void BM_SetPass_reference(benchmark::State& state) {
  GfxDevice& device = TheDevice();
  const int extra = static_cast<int>(state.range(0));
  std::unordered_map<int, float> floats[2];
  std::unordered_map<int, Vector4f> vectors[2];
  const int color = ShaderLab::PropertyName("_Color").index;
  const int cutoff = ShaderLab::PropertyName("_Cutoff").index;
  for (int m = 0; m < 2; ++m) {
    for (int i = 0; i < extra; ++i)
      floats[m][ShaderLab::PropertyName("_F" + std::to_string(i)).index] = 1.0f;
    // The same colours as in the other benchmark: red 0 for the first set and 0.5 for the second.
    vectors[m][color] = Vector4f(0.5f * m, 1, 1, 1);
    floats[m][cutoff] = 0.0f;
  }
  // State objects and combiners are made once, before the loop, so an iteration pays only for the
  // map lookups and the device calls.
  GfxBlendState blend;
  DeviceBlendState* blendState = device.CreateBlendState(blend);
  DeviceDepthState* depthState = device.CreateDepthState(GfxDepthState());
  DeviceRasterState* rasterState = device.CreateRasterState(GfxRasterState());
  ShaderLab::ParserTexEnv stage;
  stage.texture = ShaderLab::PropertyName("_MainTex").index;
  stage.colorCombine = stage.alphaCombine = 0x02010103;
  TextureCombinersHandle* combiners = device.CreateTextureCombiners(1, &stage);
  const float zero[4] = {0, 0, 0, 0};
  auto apply = [&](int m) {
    device.DisableFog();
    device.SetShaders(nullptr, nullptr, nullptr);
    device.SetColorMaterial(true, false, 0);
    // Each draw makes two lookups, this one and the cutoff below. Both keys were inserted for both
    // sets during setup, so the results are used without a check against end.
    const Vector4f& c = vectors[m].find(color)->second;
    const float d[4] = {c.x, c.y, c.z, c.w};
    // The colour is passed twice because the shader text binds both Diffuse and Ambient to _Color.
    device.SetMaterial(d, d, zero, zero, 0.0f);
    device.SetColor(d);
    device.SetBlendState(blendState, floats[m].find(cutoff)->second);
    device.SetDepthState(depthState);
    device.SetRasterState(rasterState);
    device.SetTextureCombiners(combiners, nullptr);
    device.BeforeDrawCall(false);
  };
  int n = 0;
  for (auto _ : state) apply(n++ & 1);
  state.counters["gl_calls"] = CountGLCalls([&] { apply(n++ & 1); });
  device.DeleteTextureCombiners(combiners);
}

// One draw's preparation after a material's pass: the fixed-function key, the generated
// program's cache lookup or a GLSL program, and the built-in uniforms they bind, with the world
// matrix moving every draw or not. Arguments: program kind (0 generated, 1 GLSL), matrix change.
const char kGlslShader[] =
    "Shader \"Bench/Glsl\" { Properties { _Color (\"c\", Color) = (1, 1, 1, 1) } SubShader {"
    " Pass { Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\n"
    "attribute vec4 _glesVertex;\nattribute vec3 _glesNormal;\nuniform mat4 glstate_matrix_mvp;\n"
    "uniform mat4 glstate_matrix_invtrans_modelview0;\nuniform mat4 _Object2World;\n"
    "varying vec4 c;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex;"
    " c = glstate_matrix_invtrans_modelview0 * vec4(_glesNormal, 0.0) + _Object2World[0]; }\n"
    "#endif\n#ifdef FRAGMENT\nvarying lowp vec4 c;\nuniform lowp vec4 _Color;\n"
    "void main() { gl_FragColor = _Color * c; }\n#endif\n\" } } } } }";

// The material's pass is applied once, before the loop, so an iteration measures only
// BeforeDrawCall and, when the matrix moves, SetWorldMatrix.
void BM_DrawPreparation_ours(benchmark::State& state) {
  GfxDevice& device = TheDevice();
  const bool glsl = state.range(0) != 0;
  const bool moving = state.range(1) != 0;
  Korva::Material* material =
      Korva::Material::CreateMaterialFromShaderText(glsl ? kGlslShader : ShaderText(0), 0);
  material->SetPass(0);
  Matrix4x4f world;
  // The quaternion is close to unit length: 0.01 + 0.04 + 0.09 + 0.859 is about 0.999.
  world.SetTRS(Vector3f(1, 2, 3), Quaternionf(0.1f, 0.2f, 0.3f, 0.927f), Vector3f(2, 2, 2));
  device.SetWorldMatrix(world);
  // One untimed preparation, so that work done only for the first draw with this material stays
  // out of the loop.
  device.BeforeDrawCall(false);
  auto draw = [&] {
    if (moving) {
      // Changing one element is enough to hand the device a different matrix for the next draw;
      // without it the still case would be measured again.
      world[12] += 0.001f;
      device.SetWorldMatrix(world);
    }
    device.BeforeDrawCall(false);
  };
  for (auto _ : state) draw();
  // Counts through the same lambda, so in the moving case the figure includes what the matrix
  // change causes.
  state.counters["gl_calls"] = CountGLCalls(draw);
  // Read before the material goes, since the material is the only way to the shader here.
  Shader* shader = material->GetShader();
  DestroyObjectNow(material);
  DestroyObjectNow(shader);
}

void BM_DrawPreparation_reference(benchmark::State& state) { RunDrawPreparationReference(state); }

BENCHMARK(BM_DrawPreparation_ours)
    ->Name("BM_DrawPreparation/ours")
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1});
// Registered without arguments, so it gives a single result to set beside the four of the other
// benchmark.
BENCHMARK(BM_DrawPreparation_reference)->Name("BM_DrawPreparation/reference");

// Both variants take the same property counts, so results pair up line by line.
BENCHMARK(BM_SetPass_ours)->Name("BM_SetPass/ours")->Arg(0)->Arg(5)->Arg(20);
BENCHMARK(BM_SetPass_reference)->Name("BM_SetPass/reference")->Arg(0)->Arg(5)->Arg(20);

}  // namespace

BENCHMARK_MAIN();
