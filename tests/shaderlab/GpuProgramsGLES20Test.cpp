/*
 * Checks the OpenGL ES 2.0 shader path from a fixed-function key to drawn pixels. Keys built by
 * hand go through text comparison, an external GLSL validator and real linking; GLSL program text
 * then goes through SubProgram, and uniform values are read back from GL to see what was really
 * sent. The later tests cover runs of draws under one pass and the reuse of an unchanged pass
 * set-up. Most GL tests share a fixture that makes the context, then the device, then the shader
 * system, and takes them down in reverse.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "ShaderLabTestKit.h"
#include "gfx/EglHeadlessContext.h"
#include "gfx/GLFunctions.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/ShaderGeneratorGLES20.h"
#include "shaderlab/GpuProgramFactory.h"
#include "shaderlab/IntShader.h"
#include "shaderlab/ParserRecords.h"
#include "shaderlab/Pass.h"
#include "shaderlab/PropertySheet.h"
#include "shaderlab/ShaderConversion.h"
#include "shaderlab/ShaderErrors.h"
#include "shaderlab/ShaderKeywords.h"
#include "shaderlab/ShaderLabProgram.h"
#include "shaderlab/SubShader.h"
#include "shaderlab/gles20/GpuProgramsGLES20.h"

using namespace ShaderLab;

namespace {

// Only the first units entries are filled; the rest keep their defaults. The default word
// 0x01010103 generates texture times vertex colour, as TextFollowsTheKey expects.
FixedFunctionStateGLES20 Key(int units, uint32_t color = 0x01010103, uint32_t alpha = 0x01010103) {
  FixedFunctionStateGLES20 key;
  key.texUnitCount = units;
  for (int i = 0; i < units; ++i) {
    key.texUnitColorCombiner[i] = color;
    key.texUnitAlphaCombiner[i] = alpha;
  }
  return key;
}

// The keys every generated shader is checked on: lighting kinds, fog modes, texgen and cube
// units, combiner kinds and alpha tests.
std::vector<FixedFunctionStateGLES20> EnumeratedKeys() {
  std::vector<FixedFunctionStateGLES20> keys;
  keys.push_back(Key(0));
  const uint32_t combiners[] = {0x01010000, 0x02010103, 0x01000201, 0x0100A201,
                                0x0100E201, 0x01018100, 0x01000601, 0x01000701,
                                0x01020000, 0x04000304, 0x010D0004};
  for (uint32_t c : combiners) keys.push_back(Key(1, c, c));
  // Here the colour word always differs from the alpha word, since no entry of the list is
  // 0x01050004. The loop above covers equal words, which the generator may write as a single
  // statement.
  for (uint32_t c : combiners) keys.push_back(Key(2, c, 0x01050004));
  for (int fog = 1; fog <= 3; ++fog) {
    FixedFunctionStateGLES20 k = Key(1);
    k.fogMode = static_cast<int8_t>(fog);
    keys.push_back(k);
  }
  // These loops give 3 * 2 * 2 = 12 keys. The two vertex colour switches hang on the light count,
  // one on 1 and the other on 4, so both are covered without more keys.
  for (int lights : {0, 1, 4}) {
    for (bool directional : {false, true}) {
      for (bool specular : {false, true}) {
        FixedFunctionStateGLES20 k = Key(1);
        k.lightingEnabled = true;
        k.lightCount = static_cast<int8_t>(lights);
        k.onlyDirectionalLights = directional;
        k.specularEnabled = specular;
        k.useVertexColorAsAmbientAndDiffuse = lights == 1;
        k.useVertexColorAsEmission = lights == 4;
        keys.push_back(k);
      }
    }
  }
  {
    // One key that combines what the others vary alone: three units with cube maps and generated
    // coordinates, a uniform colour, four lights and fog.
    FixedFunctionStateGLES20 k = Key(3);
    k.texUnitCube[0] = 1;
    k.texUnitGen[0] = 4;
    k.texUnitCube[1] = 1;
    k.texUnitGen[1] = 4;
    k.texUnitGen[2] = 2;
    k.useUniformInsteadOfVertexColor = true;
    k.lightingEnabled = true;
    k.lightCount = 4;
    k.fogMode = 3;
    keys.push_back(k);
  }
  for (int test = 1; test <= 8; ++test) {
    FixedFunctionStateGLES20 k = Key(1);
    k.alphaTest = static_cast<uint8_t>(test);
    keys.push_back(k);
  }
  // No two keys may be equal, because EveryEnumeratedKeyLinksOnMesa expects one cached program for
  // each: 1 + 11 + 11 + 3 + 12 + 1 + 8 = 47.
  return keys;
}

TEST(ShaderGeneratorGLES20Test, PlainKeyGivesThePassThroughShaders) {
  // A default key has no units, lights, fog or alpha test. The whole text is compared, so a change
  // of white space in the generator fails here as well.
  const FixedFunctionStateGLES20 key;
  EXPECT_EQ(
      "uniform highp mat4 glstate_matrix_mvp;\n"
      "attribute highp vec4 _glesVertex;\n"
      "attribute mediump vec3 _glesNormal;\n"
      "attribute lowp vec4 _glesColor;\n"
      "varying lowp vec4 v_color;\n"
      "\nvoid main()\n"
      "{\n"
      "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
      "    vec4 vertexColor = _glesColor;\n"
      "    v_color = vertexColor;\n"
      "}\n",
      GenerateFixedFunctionVertexShader(key));
  EXPECT_EQ(
      "varying lowp vec4 v_color;\n"
      "\nvoid main()\n"
      "{\n"
      "    lowp vec4 color = v_color;\n"
      "    gl_FragColor = color;\n"
      "}\n",
      GenerateFixedFunctionFragmentShader(key));
}

TEST(ShaderGeneratorGLES20Test, OneUnitModulateWithAlphaTest) {
  // The words differ, so colour and alpha get a statement each, and the leading 02 of the colour
  // word appears as the factor 2.0. The alpha test is written inverted: Greater keeps alpha above
  // the reference, so the shader discards on <=, equality included.
  FixedFunctionStateGLES20 key = Key(1, 0x02010103, 0x01050004);
  key.alphaTest = 5;  // Greater
  EXPECT_EQ(
      "varying lowp vec4 v_color;\n"
      "uniform lowp float _glesAlphaTestReference;\n"
      "varying highp vec2 v_texCoord0;\n"
      "uniform sampler2D u_sampler0;\n"
      "uniform mediump vec4 _glesTextureEnvColor0;\n"
      "\nvoid main()\n"
      "{\n"
      "    lowp vec4 color = v_color;\n"
      "    {\n        /* Combiner 0 */\n"
      "        lowp vec4 texture = texture2D(u_sampler0, v_texCoord0);\n"
      "        lowp vec4 prev = v_color;\n"
      "        color.rgb = (texture).rgb * (v_color).rgb * float(2.0);\n"
      "        color.a = (texture).a;\n"
      "    }\n"
      "    gl_FragColor = color;\n"
      "    if (color.a <=_glesAlphaTestReference)\n"
      "        discard;\n"
      "}\n",
      GenerateFixedFunctionFragmentShader(key));
}

TEST(ShaderGeneratorGLES20Test, TextFollowsTheKey) {
  FixedFunctionStateGLES20 point = Key(0);
  point.lightingEnabled = true;
  point.lightCount = 4;
  const std::string pointText = GenerateFixedFunctionVertexShader(point);
  EXPECT_NE(std::string::npos, pointText.find("LightSourceParameters light3;"));
  EXPECT_NE(std::string::npos, pointText.find("computeSpotLight(light0"));
  // Lights count from 0: three of them end at light2, so light3 must no longer be declared. With
  // only directional lights the shorter computeDirLight is called in place of computeSpotLight.
  point.onlyDirectionalLights = true;
  point.lightCount = 3;
  const std::string dirText = GenerateFixedFunctionVertexShader(point);
  EXPECT_EQ(std::string::npos, dirText.find("LightSourceParameters light3;"));
  EXPECT_NE(std::string::npos, dirText.find("computeDirLight(light2"));

  FixedFunctionStateGLES20 fog = Key(0);
  fog.fogMode = 3;
  EXPECT_NE(std::string::npos,
            GenerateFixedFunctionVertexShader(fog).find("exp2(-_fogArg*_fogArg)"));
  fog.fogMode = 2;
  // The closing parenthesis right after _fogArg keeps this search from matching the squared form
  // of mode 3.
  EXPECT_NE(std::string::npos, GenerateFixedFunctionVertexShader(fog).find("exp2(-_fogArg)"));

  // Equal words: one statement over all channels; a dot3 alpha word: no alpha statement.
  EXPECT_NE(std::string::npos, GenerateFixedFunctionFragmentShader(Key(1, 0x01010103, 0x01010103))
                                   .find("        color = (texture).rgba * (v_color).rgba;\n"));
  // The alpha word works out as 0x01050605 and so differs from the colour word. The alpha
  // statement is therefore not missing because of the merging of equal words checked above.
  const std::string dot3 =
      GenerateFixedFunctionFragmentShader(Key(1, 0x01010601, 0x01010601 | 0x00040004));
  EXPECT_EQ(std::string::npos, dot3.find("color.a ="));
  FixedFunctionStateGLES20 object = Key(1);
  // For this coordinate source the division by w is done per fragment, so the vertex shader must
  // not write the usual temporary coordinate.
  object.texUnitGen[0] = 2;
  EXPECT_NE(std::string::npos, GenerateFixedFunctionFragmentShader(object).find(
                                   "v_texCoord0 = v_texGenObjCoord0.xy / v_texGenObjCoord0.w;"));
  EXPECT_EQ(std::string::npos, GenerateFixedFunctionVertexShader(object).find("tmpTexCoord0"));

  // The message is logged during generation, so the capture has to exist before the call; the
  // returned text is not needed.
  LogCapture log;
  GenerateFixedFunctionFragmentShader(Key(1, 0x0100C201, 0x0100C201));
  EXPECT_TRUE(log.Contains("Combiner function not supported by OpenGLES, defaulting to LERP!"));
}

TEST(ShaderGeneratorGLES20Test, KeyOrders) {
  FixedFunctionStateGLES20 a = Key(2), b = Key(2);
  b.texUnitAlphaCombiner[1] = 0x01050004;
  // Neither key sorting before the other means they count as equal. An alpha combiner matters to
  // the fragment shader only, so both keys can use one vertex shader.
  EXPECT_FALSE(CompareVertexKeys(a, b) || CompareVertexKeys(b, a));
  // Exactly one of the two directions must hold, which is what a sorted cache needs to keep the
  // keys apart.
  EXPECT_TRUE(CompareFragmentKeys(a, b) != CompareFragmentKeys(b, a));
  EXPECT_TRUE(CompareFixedFunctionKeys(a, b) != CompareFixedFunctionKeys(b, a));
  FixedFunctionStateGLES20 lit = a;
  lit.lightingEnabled = true;
  // Lighting is worked out in the vertex shader, so a lit and an unlit key share their fragment
  // shader.
  EXPECT_FALSE(CompareFragmentKeys(a, lit) || CompareFragmentKeys(lit, a));
  // Units beyond the count do not take part.
  FixedFunctionStateGLES20 c = Key(1), d = Key(1);
  d.texUnitColorCombiner[5] = 7;
  EXPECT_FALSE(CompareFixedFunctionKeys(c, d) || CompareFixedFunctionKeys(d, c));
}

TEST(ShaderGeneratorGLES20Test, EveryEnumeratedShaderIsStrictGlslEs100) {
  const std::string dir = std::string(KORVA_BINARY_DIR) + "/shaderlab-glsl";
  std::system(("mkdir -p " + dir).c_str());
  int index = 0;
  for (const FixedFunctionStateGLES20& key : EnumeratedKeys()) {
    for (int stage = 0; stage < 2; ++stage) {
      // GLSL ES gives floats no default precision in a fragment shader, and the generated text
      // leaves it out, so the line is added here. Vertex shaders have a default of their own.
      const std::string text =
          stage == 0 ? GenerateFixedFunctionVertexShader(key)
                     : "precision mediump float;\n" + GenerateFixedFunctionFragmentShader(key);
      const std::string path =
          dir + "/key" + std::to_string(index) + (stage == 0 ? ".vert" : ".frag");
      // The version directive has to come first in the file. The stream is a temporary, so the
      // file is flushed and closed at the end of this statement, before the validator opens it.
      std::ofstream(path) << "#version 100\n" << text;
      // The validator takes the shader stage from the .vert or .frag ending. Its output goes to a
      // log beside the shader, and its exit status decides the test, so the tool has to be on the
      // path.
      const std::string command = "glslangValidator " + path + " > " + path + ".log 2>&1";
      EXPECT_EQ(0, std::system(command.c_str())) << text;
    }
    ++index;
  }
}

// Gives each test a 16 by 16 headless ES 2.0 context with a device and the shader system on top.
// The order is fixed: the device needs a current context, and the shader system is started on a
// live device. If an ASSERT in SetUp fails, the test body is skipped but TearDown still runs.
class GLES20ProgramTest : public ShaderLabTest {
 protected:
  static constexpr int kSize = 16;
  void SetUp() override {
    ASSERT_TRUE(m_Context.Create(2, kSize, kSize)) << m_Context.GetError();
    gGraphicsCaps.Reset();
    ASSERT_TRUE(InitializeGfxDevice(2));
    GetGfxDevice().SetViewport(0, 0, kSize, kSize);
    ShaderLabTest::SetUp();
  }
  void TearDown() override {
    ShaderLabTest::TearDown();
    // The cached programs belong to the GL context, so they are dropped while the device and the
    // context still exist.
    ResetFixedFunctionProgramCachesGLES20();
    ShutdownGfxDevice();
    m_Context.Destroy();
  }
  // Reads back one pixel as RGBA bytes. Tests ask for the centre, (8, 8), which a full-viewport
  // quad covers wherever its edges fall.
  std::array<uint8_t, 4> Pixel(int x, int y) {
    std::array<uint8_t, 4> p{};
    GetGfxDevice().CaptureScreenshot(x, y, 1, 1, p.data());
    return p;
  }
  EglHeadlessContext m_Context;
};

TEST_F(GLES20ProgramTest, EveryEnumeratedKeyLinksOnMesa) {
  for (const FixedFunctionStateGLES20& key : EnumeratedKeys())
    EXPECT_NE(0u, GetFixedFunctionProgramGLES20(key)->GetProgramName())
        << GenerateFixedFunctionFragmentShader(key);
  int programs = 0, vertexShaders = 0, fragmentShaders = 0;
  GetFixedFunctionCacheSizesGLES20(programs, vertexShaders, fragmentShaders);
  EXPECT_EQ(static_cast<int>(EnumeratedKeys().size()), programs);
  // Keys that differ in one stage only share the shader of the other, as KeyOrders checks, so both
  // counts stay below the number of programs.
  EXPECT_LT(vertexShaders, programs);
  EXPECT_LT(fragmentShaders, programs);

  // Keys differing in one alpha combiner share the vertex shader.
  ResetFixedFunctionProgramCachesGLES20();
  FixedFunctionStateGLES20 a = Key(2), b = Key(2);
  b.texUnitAlphaCombiner[1] = 0x01050004;
  GetFixedFunctionProgramGLES20(a);
  GetFixedFunctionProgramGLES20(b);
  GetFixedFunctionCacheSizesGLES20(programs, vertexShaders, fragmentShaders);
  EXPECT_EQ(2, programs);
  EXPECT_EQ(1, vertexShaders);
  EXPECT_EQ(2, fragmentShaders);
}

TEST_F(GLES20ProgramTest, SectionsOfGlslProgramText) {
  // The nested block inside the VERTEX section shows that #endif lines are matched by depth: the
  // first one closes X and not the section.
  std::string text =
      "common\n#ifdef VERTEX\nv\n#ifdef X\nnested\n#endif\nv2\n#endif\n#ifdef "
      "FRAGMENT\nf\n#endif\n";
  std::string vertex, fragment;
  SplitGlslProgram(text, vertex, fragment);
  // Each stage gets the common text and its own section. The section's directives are removed
  // while nested ones stay, and the empty line is what is left of the #ifdef line.
  EXPECT_EQ("common\n\nv\n#ifdef X\nnested\n#endif\nv2\n", vertex);
  EXPECT_EQ("common\n\nf\n", fragment);
  // Text without sections goes whole to both stages. The outputs are replaced, not appended to, so
  // the same strings can be used again.
  SplitGlslProgram("whole", vertex, fragment);
  EXPECT_EQ("whole", vertex);
  EXPECT_EQ("whole", fragment);
}

// The small factors keep the varying and the sampler in use, since a linker may drop what has no
// effect, and still leave _Color as the visible result. A white texture adds 0.001, about a
// quarter of one 8-bit step.
const char kGlslProgram[] =
    "!!GLES\n"
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex;\n"
    "attribute vec4 _glesMultiTexCoord2;\n"
    "attribute vec4 _glesTANGENT; // TANGENT\n"
    "uniform mat4 glstate_matrix_mvp;\n"
    "uniform vec4 lp[4];\n"
    "varying vec4 c;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; c = lp[0] + lp[3] + "
    "_glesMultiTexCoord2 + _glesTANGENT; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "varying vec4 c;\n"
    "uniform sampler2D _MainTex;\n"
    "uniform vec4 _Color;\n"
    "void main() { gl_FragColor = _Color + c * 0.0001 + texture2D(_MainTex, vec2(0.5)) * 0.001; }\n"
    "#endif\n";

TEST_F(GLES20ProgramTest, GlslProgramBindsAttributesAndRegistersUniforms) {
  ShaderErrors errors;
  auto* sub = new SubProgram(kGlslProgram, errors);
  ASSERT_NE(nullptr, sub->GetGpuProgram());
  EXPECT_TRUE(sub->GetGpuProgram()->IsSupported());
  EXPECT_EQ(4, sub->GetParamTableCount());
  auto& glsl = static_cast<GlslGpuProgramGLES20&>(*sub->GetGpuProgram());
  // The number passed here and to GetParams is a fog mode; 0 is the plain variant, which is
  // already linked after construction.
  const unsigned program = glsl.GetProgramName(0);
  ASSERT_NE(0u, program);
  EXPECT_EQ(5, gGL.GetAttribLocation(program, "_glesMultiTexCoord2"));
  // The tangent does not share location 5 with the third texture coordinates.
  EXPECT_EQ(6, gGL.GetAttribLocation(program, "_glesTANGENT"));
  EXPECT_EQ(kShaderChannelTangent, sub->GetChannels().sources[8]);
  EXPECT_EQ(-1, sub->GetChannels().sources[7]);
  GpuProgramParamTable& table = sub->GetParams(0);
  // An array uniform is registered element by element: lp[4] becomes lp0 to lp3, which a property
  // name can address one at a time.
  for (const char* name : {"lp0", "lp1", "lp2", "lp3", "_Color"})
    EXPECT_NE(nullptr, table.FindVectorParam(PropertyName(name))) << name;
  // The element's parameter must carry the location of lp[3] itself, not that of the start of the
  // array.
  EXPECT_EQ(gGL.GetUniformLocation(program, "lp[3]"),
            table.FindVectorParam(PropertyName("lp3"))->location);
  ASSERT_EQ(1u, table.GetTextureParams().size());
  EXPECT_EQ(PropertyName("_MainTex"), table.GetTextureParams()[0].name);
  EXPECT_NE(-1, table.GetBuiltinMatrixBindings()[kShaderMatMVP].location);

  // A fog variant is linked on first use.
  GpuProgramParamTable* foggy = glsl.Apply(nullptr, kFogLinear);
  ASSERT_NE(nullptr, foggy);
  EXPECT_NE(0u, glsl.GetProgramName(kFogLinear));
  EXPECT_NE(program, glsl.GetProgramName(kFogLinear));
  delete sub;

  LogCapture log;
  ShaderErrors broken;
  // There are no sections in this text, so both stages get all of it and the vertex stage reports
  // the error. The program object still exists and only says that it is unsupported, so callers
  // have to ask IsSupported.
  std::unique_ptr<SubProgram> bad(new SubProgram("!!GLES\nvoid main() { nonsense; }\n", broken));
  ASSERT_NE(nullptr, bad->GetGpuProgram());
  EXPECT_FALSE(bad->GetGpuProgram()->IsSupported());
  EXPECT_NE(std::string::npos, log.Console().find("GLES20: failed to compile vertex shader:\n"));
  EXPECT_NE(std::string::npos, log.Console().find("-------- GLSL error: "));
}

// A program keeps the uniform values it was given, so an unchanged one is not sent again; what
// changed, a program linked anew under a name GL hands out again, and the state after a reset of
// the device (a lost context) all reach GL.
TEST_F(GLES20ProgramTest, UniformsAreSentWhenTheProgramDoesNotHoldTheirValue) {
  auto& device = static_cast<GfxDeviceGLES20&>(GetGfxDevice());
  ShaderErrors errors;
  std::unique_ptr<SubProgram> a(new SubProgram(kGlslProgram, errors));
  std::unique_ptr<SubProgram> b(new SubProgram(kGlslProgram, errors));
  const auto program = [](SubProgram& sub) {
    return static_cast<GlslGpuProgramGLES20&>(*sub.GetGpuProgram()).GetProgramName(0);
  };
  PropertySheet* sheet = new PropertySheet;
  const std::array<float, 4> kRed = {1, 0, 0, 1}, kGreen = {0, 1, 0, 1};
  // Applies the program with the sheet's colour set to value (changed in place, as a material's).
  const auto apply = [&](SubProgram& sub, const std::array<float, 4>& value) {
    sheet->SetVector(PropertyName("_Color"), value[0], value[1], value[2], value[3]);
    static_cast<GlslGpuProgramGLES20&>(*sub.GetGpuProgram()).Apply(sheet, 0);
  };
  const GpuProgramParamTable::ValueParameter* color =
      a->GetParams(0).FindVectorParam(PropertyName("_Color"));
  ASSERT_NE(nullptr, color);
  const int location = color->location;
  // Asks GL itself for the value, so the check does not depend on what the device believes it has
  // sent.
  const auto held = [&](unsigned name) {
    std::array<float, 4> v{};
    gGL.GetUniformfv(name, location, v.data());
    return v;
  };
  // Recorded calls are plain text. Matching up to the component count picks out _Color among the
  // other vec4 uniforms and leaves out the last argument, which varies.
  const std::string colorCall = "Uniform4fv(" + std::to_string(location) + ", 1, ";
  const auto sends = [&](const GLCallRecorder& rec) {
    int count = 0;
    for (const std::string& call : rec.Named("Uniform4fv"))
      count += call.compare(0, colorCall.size(), colorCall) == 0;
    return count;
  };

  GLCallRecorder rec;
  apply(*a, kRed);
  apply(*a, kRed);  // held: left out
  EXPECT_EQ(1, sends(rec));
  apply(*a, kGreen);  // changed after a left-out one
  EXPECT_EQ(2, sends(rec));
  EXPECT_EQ(kGreen, held(program(*a)));
  // Each program holds its own values.
  apply(*b, kRed);
  apply(*a, kGreen);
  // The running count is one for red, one for green and one for the second program. Going back to
  // the first program sends nothing, since it still holds green although another program was
  // current in between.
  EXPECT_EQ(3, sends(rec));
  EXPECT_EQ(kGreen, held(program(*a)));
  EXPECT_EQ(kRed, held(program(*b)));

  // A deleted program's values are forgotten: a program GL makes under its name again starts
  // with none (the current program below stands for it; Mesa itself hands out new names).
  const unsigned deletedName = program(*b);
  b.reset();
  rec.Clear();
  // From here on only the device's record of held values is tested; GL no longer knows the name.
  device.SetCurrentGLProgram(deletedName);
  // Red is the value the deleted program held last, so a send can only mean that its record went
  // away with it.
  device.SetUniformVector(location, 4, kRed.data());
  EXPECT_EQ(1, sends(rec));
  device.SetCurrentGLProgram(0);
  // Using a deleted program raises GL errors; they are drained so that no later check picks them
  // up.
  while (gGL.GetError() != GL_NO_ERROR) {
  }

  // After a device reset every value is sent again.
  apply(*a, kGreen);
  rec.Clear();
  // The program already held green before the reset, so the single send that follows comes from
  // the reset alone.
  device.ResetDevice();
  apply(*a, kGreen);
  EXPECT_EQ(1, sends(rec));
  EXPECT_EQ(kGreen, held(program(*a)));
  sheet->Release();
}

// A program looks up where its uniforms read their values once per sheet: what a draw sends must
// still be what a lookup by name finds now, after either sheet gains the entry or another sheet
// is applied.
TEST_F(GLES20ProgramTest, UniformsReadWhatTheSheetsHoldAtEachApply) {
  ShaderErrors errors;
  std::unique_ptr<SubProgram> sub(new SubProgram(kGlslProgram, errors));
  auto& glsl = static_cast<GlslGpuProgramGLES20&>(*sub->GetGpuProgram());
  const GpuProgramParamTable::ValueParameter* color =
      sub->GetParams(0).FindVectorParam(PropertyName("_Color"));
  ASSERT_NE(nullptr, color);
  ASSERT_NE(nullptr, g_GlobalProperties);
  const auto held = [&] {
    // The colours used here are made of 0, 0.5 and 1, which are exact as floats, so comparing for
    // equality is sound.
    std::array<float, 4> v{};
    gGL.GetUniformfv(glsl.GetProgramName(0), color->location, v.data());
    return v;
  };
  using Color = std::array<float, 4>;
  const PropertyName name("_Color");
  // This sheet starts empty, so the first lookups fall through to the global sheet.
  PropertySheet* own = new PropertySheet;
  PropertySheet* other = new PropertySheet;
  other->SetVector(name, 0, 0, 1, 1);

  g_GlobalProperties->SetVector(name, 0, 1, 0, 1);
  glsl.Apply(own, 0);
  EXPECT_EQ((Color{0, 1, 0, 1}), held()) << "the global value, the sheet having none";
  // The entry stays where it is and only its numbers change, so a remembered lookup has to read
  // the value anew at each apply.
  g_GlobalProperties->SetVector(name, 0, 0.5f, 0, 1);
  glsl.Apply(own, 0);
  EXPECT_EQ((Color{0, 0.5f, 0, 1}), held()) << "the global value changed in place";
  // The new entry changes where the name resolves for a sheet already looked up: from the global
  // sheet to this one.
  own->SetVector(name, 1, 0, 0, 1);
  glsl.Apply(own, 0);
  EXPECT_EQ((Color{1, 0, 0, 1}), held()) << "the sheet's own entry, once it has one";
  glsl.Apply(other, 0);
  EXPECT_EQ((Color{0, 0, 1, 1}), held()) << "another sheet";
  glsl.Apply(own, 0);
  EXPECT_EQ((Color{1, 0, 0, 1}), held()) << "the first sheet again";
  // Without a sheet only the global value is left, still the 0.5 green set earlier.
  glsl.Apply(nullptr, 0);
  EXPECT_EQ((Color{0, 0.5f, 0, 1}), held()) << "no sheet: the global value";
  own->Release();
  other->Release();
}

// The draws of a batch under one set pass: the first sets the program's values up, each draw
// gets its own matrices, a draw under another program in the run is set up in full, and once
// the run ends a changed value reaches the program again.
TEST_F(GLES20ProgramTest, ASamePassRunGivesEachDrawItsMatricesAndEndsWithTheRun) {
  auto& device = static_cast<GfxDeviceGLES20&>(GetGfxDevice());
  ShaderErrors errors;
  std::unique_ptr<SubProgram> a(new SubProgram(kGlslProgram, errors));
  std::unique_ptr<SubProgram> b(new SubProgram(kGlslProgram, errors));
  const auto glsl = [](SubProgram& sub) -> GlslGpuProgramGLES20& {
    return static_cast<GlslGpuProgramGLES20&>(*sub.GetGpuProgram());
  };
  const PropertyName colorName("_Color");
  // The location is taken from the first program and used for both, which relies on the same text
  // linking to the same locations.
  const int color = a->GetParams(0).FindVectorParam(colorName)->location;
  const int mvp = gGL.GetUniformLocation(glsl(*a).GetProgramName(0), "glstate_matrix_mvp");
  ASSERT_NE(-1, mvp);
  const auto held = [&](SubProgram& sub, int location) {
    // Sixteen floats hold a whole matrix; a vec4 fills only the first four.
    std::array<float, 16> v{};
    gGL.GetUniformfv(glsl(sub).GetProgramName(0), location, v.data());
    return v;
  };
  const auto translation = [&](SubProgram& sub) {
    // GL stores matrices by columns, so the translation sits in elements 12 to 14.
    const std::array<float, 16> m = held(sub, mvp);
    return std::array<float, 3>{m[12], m[13], m[14]};
  };
  const auto colorOf = [&](SubProgram& sub) {
    const std::array<float, 16> v = held(sub, color);
    return std::array<float, 4>{v[0], v[1], v[2], v[3]};
  };
  PropertySheet* sheet = new PropertySheet;
  sheet->SetVector(colorName, 1, 0, 0, 1);
  // With projection and view at identity, the combined matrix a program receives is the world
  // matrix of the draw.
  device.SetProjectionMatrix(Matrix4x4f());
  device.SetViewMatrix(Matrix4x4f());
  Matrix4x4f first, second, third;
  first.SetTranslate(Vector3f(1, 2, 3));
  second.SetTranslate(Vector3f(4, 5, 6));
  third.SetTranslate(Vector3f(7, 8, 9));

  // The shaders and their sheet are set before the run begins, and the first draw of the run then
  // sends all their values.
  device.SetShaders(&glsl(*a), nullptr, sheet);
  device.BeginSamePassRun();
  device.SetWorldMatrix(first);
  device.BeforeDrawCall(false);
  EXPECT_EQ((std::array<float, 3>{1, 2, 3}), translation(*a));
  EXPECT_EQ((std::array<float, 4>{1, 0, 0, 1}), colorOf(*a));
  device.SetWorldMatrix(second);
  device.BeforeDrawCall(false);
  EXPECT_EQ((std::array<float, 3>{4, 5, 6}), translation(*a)) << "a later draw of the run";
  // The second program has had nothing sent so far, so it needs the colour as well as the matrix,
  // even in the middle of a run.
  device.SetShaders(&glsl(*b), nullptr, sheet);
  device.SetWorldMatrix(third);
  device.BeforeDrawCall(false);
  EXPECT_EQ((std::array<float, 3>{7, 8, 9}), translation(*b));
  EXPECT_EQ((std::array<float, 4>{1, 0, 0, 1}), colorOf(*b)) << "another program in the run";
  device.EndSamePassRun();

  // The sheet changes only after the run has ended, so this draw shows that values are compared
  // again as usual.
  sheet->SetVector(colorName, 0, 1, 0, 1);
  device.BeforeDrawCall(false);
  EXPECT_EQ((std::array<float, 4>{0, 1, 0, 1}), colorOf(*b)) << "after the run";
  // The shaders are taken off the device before the sheet and the programs they came from go away.
  device.SetShaders(nullptr, nullptr, nullptr);
  sheet->Release();
}

// A run whose values vary (one pass under other lights): a draw after the values were marked
// gets the program's values as they stand, a draw without the mark only its matrices.
TEST_F(GLES20ProgramTest, ARunOfVaryingValuesSetsThemWhereMarked) {
  auto& device = static_cast<GfxDeviceGLES20&>(GetGfxDevice());
  ShaderErrors errors;
  std::unique_ptr<SubProgram> a(new SubProgram(kGlslProgram, errors));
  auto& glsl = static_cast<GlslGpuProgramGLES20&>(*a->GetGpuProgram());
  const PropertyName colorName("_Color");
  const int color = a->GetParams(0).FindVectorParam(colorName)->location;
  const auto red = [&] {
    std::array<float, 16> v{};
    gGL.GetUniformfv(glsl.GetProgramName(0), color, v.data());
    return v[0];
  };
  PropertySheet* sheet = new PropertySheet;
  sheet->SetVector(colorName, 1, 0, 0, 1);
  device.SetProjectionMatrix(Matrix4x4f());
  device.SetViewMatrix(Matrix4x4f());
  device.SetShaders(&glsl, nullptr, sheet);
  // The argument declares a run whose values may change between draws; such changes still have to
  // be marked to be sent.
  device.BeginSamePassRun(true);
  device.BeforeDrawCall(false);
  EXPECT_EQ(1.0f, red());
  // The sheet now says 0.5, but the next draw is not marked and must leave the 1.0 in GL.
  sheet->SetVector(colorName, 0.5f, 0, 0, 1);
  device.BeforeDrawCall(false);
  EXPECT_EQ(1.0f, red()) << "not marked";
  device.MarkSamePassRunValues();
  device.BeforeDrawCall(false);
  EXPECT_EQ(0.5f, red()) << "marked";
  sheet->SetVector(colorName, 0.25f, 0, 0, 1);
  // A restart makes the next draw set everything up as the first one did, so 0.25 arrives without
  // a mark.
  device.RestartSamePassRun();
  device.BeforeDrawCall(false);
  EXPECT_EQ(0.25f, red()) << "set up in full";
  device.EndSamePassRun();
  device.SetShaders(nullptr, nullptr, nullptr);
  sheet->Release();
}

// A light's draw in a run marks only the built-in values: the light's colour changed between
// two draws reaches GL at the second, a sheet's value only once every value is marked (the pass
// set again).
TEST_F(GLES20ProgramTest, ALightDrawOfARunSetsTheBuiltInValuesThatChanged) {
  // The fragment multiplies both uniforms, so neither can be dropped at link. One is fed from the
  // sheet and the other from the device's built-in values.
  static const char kLitProgram[] =
      "!!GLES\n"
      "#ifdef VERTEX\n"
      "attribute vec4 _glesVertex;\n"
      "uniform mat4 glstate_matrix_mvp;\n"
      "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
      "#endif\n"
      "#ifdef FRAGMENT\n"
      "uniform vec4 _Color;\n"
      "uniform vec4 _LightColor0;\n"
      "void main() { gl_FragColor = _Color * _LightColor0; }\n"
      "#endif\n";
  auto& device = static_cast<GfxDeviceGLES20&>(GetGfxDevice());
  ShaderErrors errors;
  std::unique_ptr<SubProgram> a(new SubProgram(kLitProgram, errors));
  auto& glsl = static_cast<GlslGpuProgramGLES20&>(*a->GetGpuProgram());
  const PropertyName colorName("_Color");
  const int color = a->GetParams(0).FindVectorParam(colorName)->location;
  const int light = a->GetParams(0).FindVectorParam(PropertyName("_LightColor0"))->location;
  // Returns the first component only; the test changes nothing but the red channel.
  const auto held = [&](int location) {
    std::array<float, 16> v{};
    gGL.GetUniformfv(glsl.GetProgramName(0), location, v.data());
    return v[0];
  };
  BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
  PropertySheet* sheet = new PropertySheet;
  sheet->SetVector(colorName, 1, 0, 0, 1);
  builtins.SetVector(kShaderVecLightColor0Forward, 0.5f, 0, 0, 1);
  device.SetProjectionMatrix(Matrix4x4f());
  device.SetViewMatrix(Matrix4x4f());
  device.SetShaders(&glsl, nullptr, sheet);
  device.BeginSamePassRun(true);
  device.BeforeDrawCall(false);
  EXPECT_EQ(0.5f, held(light));
  EXPECT_EQ(1.0f, held(color));
  builtins.SetVector(kShaderVecLightColor0Forward, 0.25f, 0, 0, 1);
  sheet->SetVector(colorName, 0.75f, 0, 0, 1);
  // Both sources have changed, but only the built-in values are marked: the light goes to 0.25 and
  // the sheet's colour stays at 1.
  device.MarkSamePassRunBuiltinValues();
  device.BeforeDrawCall(false);
  EXPECT_EQ(0.25f, held(light)) << "the next light's colour";
  EXPECT_EQ(1.0f, held(color)) << "the sheet is not read for a light";
  builtins.SetVector(kShaderVecLightColor0Forward, 0.125f, 0, 0, 1);
  device.MarkSamePassRunBuiltinValues();
  // With the second mark the sheet is read again, and the 0.75 set before the previous draw
  // finally arrives.
  device.MarkSamePassRunValues();
  device.BeforeDrawCall(false);
  EXPECT_EQ(0.125f, held(light));
  EXPECT_EQ(0.75f, held(color)) << "every value marked";
  device.EndSamePassRun();
  device.SetShaders(nullptr, nullptr, nullptr);
  sheet->Release();
}

TEST_F(GLES20ProgramTest, ProgramPrefixes) {
  ShaderErrors errors;
  LogCapture log;
  EXPECT_FALSE(IsGpuProgramTextSupported("3.0-!!ARBvp1.0 x"));
  EXPECT_FALSE(IsGpuProgramTextSupported("!!GLSL x"));
  EXPECT_TRUE(IsGpuProgramTextSupported("!!GLES x"));
  EXPECT_FALSE(IsGpuProgramTextSupported("!!ATIfs1.0"));
  EXPECT_NE(std::string::npos,
            log.Console().find("@TODO: found ATIfs1.0 shader; those are not supported anymore\n"));
  // Unknown text passes this check and is turned down only when a SubProgram is made from it, with
  // the "Unrecognized program string" error below.
  EXPECT_TRUE(IsGpuProgramTextSupported("garbage"));
  std::unique_ptr<SubProgram> empty(new SubProgram("", errors));
  EXPECT_EQ(nullptr, empty->GetGpuProgram());
  std::unique_ptr<SubProgram> garbage(new SubProgram("0123456789abcdef", errors));
  std::unique_ptr<SubProgram> marked(new SubProgram("!!error", errors));
  EXPECT_NE(std::string::npos,
            log.Console().find("Shader had programs with errors, disabling subshader\n"));
  // Three programs were made but only two errors stored: the "!!error" text leads to the console
  // line and adds no entry.
  ASSERT_EQ(2u, errors.GetErrors().size());
  EXPECT_EQ("Empty program string", errors.GetErrors().begin()->message);
  // The message quotes the first ten characters of the text, so "0123456789abcdef" is cut after
  // the 9.
  EXPECT_EQ("Unrecognized program string: 0123456789 ...",
            std::next(errors.GetErrors().begin())->message);
}

// A shader whose single stage outputs a constant. (1, 0, 1, 1) reads back as (255, 0, 255, 255),
// whatever _Dummy is.
const char kErrorShader[] =
    "Shader \"Default\" {\tSubShader { Tags { \"ForceSupported\" = \"True\" } Pass{ Cull Off "
    "SetTexture[_Dummy] { constantColor (1,0,1,1) combine constant }}}\t \n}";

// With all three matrices at identity the corners are already clip coordinates, so the quad fills
// the viewport. No colour is set here, and one texture coordinate is used throughout, so the quad
// has no gradient.
void DrawQuad(GfxDevice& device) {
  device.SetViewMatrix(Matrix4x4f());
  device.SetProjectionMatrix(Matrix4x4f());
  device.SetWorldMatrix(Matrix4x4f());
  device.ImmediateBegin(kPrimitiveQuads);
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const auto& c : corners) {
    device.ImmediateTexCoordAll(0.5f, 0.5f, 0);
    device.ImmediateVertex(c[0], c[1], 0);
  }
  device.ImmediateEnd();
}

TEST_F(GLES20ProgramTest, ShaderTextDrawsItsPixels) {
  struct Case {
    std::string text;
    std::array<uint8_t, 4> expected;
  } cases[] = {
      {kErrorShader, {255, 0, 255, 255}},
      {"Shader \"Tint\" { Properties { _Color (\"c\", Color) = (0, 1, 0, 1) }"
       " SubShader { Pass { Cull Off ZTest Always Color [_Color] } } }",
       {0, 255, 0, 255}},
      {std::string("Shader \"Programmed\" { Properties { _Color (\"c\", Color) = (0, 0, 1, 1) }"
                   " SubShader { Pass { Cull Off Program \"vp\" { SubProgram \"gles \" { \"") +
           kGlslProgram + "\" } } } } }",
       {0, 0, 255, 255}},
  };
  for (const Case& c : cases) {
    ShaderErrors errors;
    std::unique_ptr<ParserShader> tree;
    std::unique_ptr<IntShader> shader(ParseShader(c.text.data(), c.text.size(), tree, errors, 8));
    ASSERT_TRUE(shader) << c.text << (errors.IsEmpty() ? "" : errors.GetErrors().begin()->message);
    // Clearing to zero in all four channels makes a draw that never happened visible: no case
    // expects (0, 0, 0, 0).
    const float black[4] = {0, 0, 0, 0};
    GetGfxDevice().Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
    Pass& pass = *shader->GetSubShader(0).GetPass(0);
    ASSERT_TRUE(pass.IsSupported(shader->GetProperties()));
    pass.ApplyPass(shader->GetProperties());
    DrawQuad(GetGfxDevice());
    EXPECT_EQ(c.expected, Pixel(kSize / 2, kSize / 2)) << c.text;
  }
}

// A colour program: the position through the model-view-projection, the fragment _Color.
#define KORVA_COLOR_PROGRAM                                           \
  "!!GLES\n"                                                          \
  "#ifdef VERTEX\n"                                                   \
  "attribute vec4 _glesVertex;\n"                                     \
  "uniform mat4 glstate_matrix_mvp;\n"                                \
  "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n" \
  "#endif\n"                                                          \
  "#ifdef FRAGMENT\n"                                                 \
  "uniform lowp vec4 _Color;\n"                                       \
  "void main() { gl_FragColor = _Color; }\n"                          \
  "#endif\n"

// Passes of every kind the set-up reuse treats apart: programs with blending, fixed-function
// colour with a depth bias, a colour read from a property (never reused), lighting with the
// scene's fog (fog values read from built-ins: reused only without fog), an alpha test with fog
// of its own.
const char kSetupShader[] =
    "Shader \"Setups\" { Properties { _Color (\"c\", Color) = (0, 0, 1, 1) } SubShader {"
    " Pass { Cull Off ZTest Always Blend One One"
    "  Program \"vp\" { SubProgram \"gles \" { \"" KORVA_COLOR_PROGRAM
    "\" } } }"
    " Pass { Cull Front ZWrite Off Offset 1, 1 Color (1, 0, 0, 1) }"
    " Pass { Cull Off ZTest Always Color [_Color] }"
    " Pass { Cull Off ZTest Always Lighting On"
    "  Material { Diffuse (0, 1, 0, 1) Ambient (0.2, 0.2, 0.2, 1) } Fog { Color (1, 0, 0, 1) } }"
    " Pass { Cull Back ZTest Always AlphaTest Greater 0.5 Blend SrcAlpha OneMinusSrcAlpha"
    "  Fog { Mode Linear Range 0, 40 Color (0, 1, 0, 1) }"
    "  Program \"vp\" { SubProgram \"gles \" { \"" KORVA_COLOR_PROGRAM "\" } } } } }";

// A pass set up again with nothing it reads changed leaves its device calls out. Over generated
// sequences of set-ups and draws, with changes between them to the sheets, the keywords, the
// scene's fog and the device's own state (other state objects, colours, fog, shaders, a clear, a
// state reset), the GL calls, the device's record of pass state at every draw and the drawn
// pixels are the same as with every pass set up in full.
TEST_F(GLES20ProgramTest, APassSetUpAgainUnchangedLeavesWhatAFullSetUpLeaves) {
  GfxDevice& device = GetGfxDevice();
  ShaderErrors errors;
  std::unique_ptr<ParserShader> tree;
  const std::string text = kSetupShader;
  std::unique_ptr<IntShader> shader(ParseShader(text.data(), text.size(), tree, errors, 8));
  ASSERT_TRUE(shader) << (errors.IsEmpty() ? "" : errors.GetErrors().begin()->message);
  SubShader& sub = shader->GetSubShader(0);
  ASSERT_EQ(5, sub.GetValidPassCount());
  // Two copies of the same properties let one pass be set up with different sheets in turn, which
  // must not count as unchanged.
  PropertySheet* sheets[2] = {shader->CreatePropertiesCopy(), shader->CreatePropertiesCopy()};
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(sub.GetPass(i)->IsSupported(sheets[0])) << i;
  const int keyword = CreateShaderKeyword("SETUP_TEST_KEYWORD");
  // These state objects play another user of the device. They are bound between set-ups to change
  // what the device holds without the pass being involved.
  GfxBlendState otherBlend;
  otherBlend.srcBlend = kBlendSrcAlpha;
  otherBlend.dstBlend = kBlendOne;
  GfxRasterState otherRaster;
  otherRaster.cullMode = kCullFront;
  otherRaster.depthBias = 2;
  GfxDepthState otherDepth;
  otherDepth.depthWrite = 0;
  const DeviceBlendState* blend = device.CreateBlendState(otherBlend);
  const DeviceRasterState* raster = device.CreateRasterState(otherRaster);
  const DeviceDepthState* depth = device.CreateDepthState(otherDepth);

  // What is compared between two runs: every GL call as text, the device's pass state at each draw
  // and the centre pixel after it.
  struct Run {
    std::vector<std::string> calls;
    std::vector<std::vector<unsigned char>> records;
    std::vector<std::array<uint8_t, 4>> pixels;
  };
  // Addresses (uniform values, vertex data) and the streaming buffer's names (it takes turns)
  // differ from run to run: only their place is kept.
  const auto masked = [](const std::string& call) {
    // 34962 is GL_ARRAY_BUFFER, and 17 is the length of the prefix compared.
    if (call.compare(0, 17, "BindBuffer(34962,") == 0) return std::string("BindBuffer(34962, n)");
    std::string out;
    for (size_t i = 0; i < call.size();) {
      size_t j = i;
      while (j < call.size() && std::isdigit(static_cast<unsigned char>(call[j]))) ++j;
      // Nine or more digits in a row count as an address: "f(3, 140230011223344)" becomes "f(3,
      // p)". Shorter numbers such as locations and enums are kept, so a difference in them still
      // fails.
      if (j - i >= 9)
        out += 'p';
      else
        out.append(call, i, std::max<size_t>(j - i, 1));
      // On a character that is no digit j equals i, so the step has to be at least one for the
      // loop to go on.
      i = std::max(j, i + 1);
    }
    return out;
  };
  const auto run = [&](unsigned seed, bool reuse) {
    SetPassSetupReuse(reuse);
    Run result;
    // The same seed replays the same steps. Every choice must go through next and none may depend
    // on reuse, or the two runs would drift apart.
    std::srand(seed);
    const auto next = [](int n) { return std::rand() % n; };
    const auto color = [&] {
      // Each colour channel has four possible values and alpha two, so an equal colour comes up
      // again now and then.
      return Vector4f(next(4) / 3.0f, next(4) / 3.0f, next(4) / 3.0f, next(2) * 1.0f);
    };
    for (PropertySheet* sheet : sheets) sheet->SetVector(PropertyName("_Color"), 0, 0, 1, 1);
    DisableShaderKeyword(keyword);
    SetSceneFogMode(kFogDisabled);
    // The sheets, keyword, fog, device state, colour and target are put into one known state, so a
    // run does not depend on where the last one stopped.
    device.InvalidateState();
    device.DisableFog();
    device.ImmediateColor(1, 1, 1, 1);
    const float black[4] = {0, 0, 0, 0};
    device.Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
    // The recorder starts after the resets above, so only the generated steps are compared.
    GLCallRecorder recorder;
    for (int step = 0; step < 300; ++step) {
      // Values 0 to 4 are changes and the other seven of twelve are draws, about 175 of the 300
      // steps.
      switch (next(12)) {
        case 0:
          sheets[next(2)]->SetVector(PropertyName("_Color"), color());
          break;
        case 1:
          // No pass of kSetupShader mentions this keyword, so switching it must not alter what is
          // drawn.
          if (next(2) == 0)
            EnableShaderKeyword(keyword);
          else
            DisableShaderKeyword(keyword);
          break;
        case 2:
          SetSceneFogMode(next(2) == 0 ? kFogDisabled : kFogLinear);
          break;
        case 3: {
          // Another user of the device between two set-ups.
          const Vector4f c = color();
          switch (next(9)) {
            case 0:
              device.SetBlendState(blend, next(2) * 0.5f);
              break;
            case 1:
              device.SetRasterState(raster);
              break;
            case 2:
              device.SetDepthState(depth);
              break;
            case 3:
              device.SetColor(c.GetPtr());
              break;
            case 4:
              device.ImmediateColor(c.x, c.y, c.z, c.w);
              break;
            case 5:
              device.SetShaders(nullptr, nullptr, nullptr);
              break;
            case 6: {
              FogParams fog;
              fog.mode = kFogExp;
              fog.density = 0.5f;
              device.EnableFog(fog);
              break;
            }
            case 7:
              device.SetMaterial(c.GetPtr(), c.GetPtr(), c.GetPtr(), c.GetPtr(), 0.5f);
              break;
            default:
              device.Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
              break;
          }
          break;
        }
        case 4:
          // This is reached in 1 of 96 steps, about three times a run, so long stretches remain in
          // which a set-up can be reused.
          if (next(8) == 0) device.InvalidateState();
          break;
        default: {
          // Most steps set a pass up (often the same one again) and draw.
          const int pass = next(3) == 0 ? next(5) : step / 20 % 5;
          // Three of four set-ups use the first sheet, so the same pair of pass and sheet often
          // comes twice in a row.
          sub.GetPass(pass)->ApplyPass(sheets[next(4) == 0 ? 1 : 0]);
          PassSetupRecord record;
          EXPECT_TRUE(device.GetPassSetupRecord(record));
          // The bytes are copied at once, since the next set-up changes the device's state.
          result.records.emplace_back(record.bytes, record.bytes + record.size);
          DrawQuad(device);
          result.pixels.push_back(Pixel(kSize / 2, kSize / 2));
          break;
        }
      }
    }
    for (const std::string& call : recorder.calls()) result.calls.push_back(masked(call));
    return result;
  };
  for (unsigned seed = 1; seed <= 6; ++seed) {
    // A first run makes what the device and the programs make once (buffers, fixed-function
    // programs); the two compared runs start from the same.
    run(seed, false);
    const Run full = run(seed, false);
    const Run reused = run(seed, true);
    // The loop indexes both runs by the same number, so their lengths have to match first.
    ASSERT_EQ(full.records.size(), reused.records.size());
    for (size_t i = 0; i < full.records.size(); ++i) {
      EXPECT_EQ(full.records[i], reused.records[i]) << "seed " << seed << ", draw " << i;
      EXPECT_EQ(full.pixels[i], reused.pixels[i]) << "seed " << seed << ", draw " << i;
    }
    // The common part is compared before the lengths, so a failure names the first call that
    // differs and not just a different count.
    for (size_t i = 0; i < std::min(full.calls.size(), reused.calls.size()); ++i)
      ASSERT_EQ(full.calls[i], reused.calls[i]) << "seed " << seed << ", call " << i;
    ASSERT_EQ(full.calls.size(), reused.calls.size()) << "seed " << seed;
  }
  // Reuse, scene fog and keyword are set outside this test's own objects, so they are put back for
  // the tests that follow.
  SetPassSetupReuse(true);
  SetSceneFogMode(kFogDisabled);
  DisableShaderKeyword(keyword);
  for (PropertySheet* sheet : sheets) sheet->Release();
}

}  // namespace

// The fixed-function programs belong to the device's context: shutting the device down empties
// the caches, so a second device on a new context in the same process compiles and draws with
// programs of its own, without a reset by hand.
TEST(GLES20ProgramCaches, ADeviceShutdownClearsWhatBelongsToIt) {
  // This test runs without the fixture, so it installs the programs and makes its contexts itself.
  InstallGpuProgramsGLES20();
  // The second round is the real check: a program left over from the first would belong to a
  // context that no longer exists.
  for (int round = 0; round < 2; ++round) {
    EglHeadlessContext context;
    ASSERT_TRUE(context.Create(2, 8, 8)) << context.GetError();
    gGraphicsCaps.Reset();
    ASSERT_TRUE(InitializeGfxDevice(2));
    FixedFunctionProgramGLES20* program = GetFixedFunctionProgramGLES20(Key(1));
    ASSERT_NE(nullptr, program);
    EXPECT_NE(0u, program->GetProgramName()) << "round " << round;
    int programs = 0, vertexShaders = 0, fragmentShaders = 0;
    GetFixedFunctionCacheSizesGLES20(programs, vertexShaders, fragmentShaders);
    // Exactly one program shows that the round began with an empty cache.
    EXPECT_EQ(1, programs);
    ShutdownGfxDevice();
    GetFixedFunctionCacheSizesGLES20(programs, vertexShaders, fragmentShaders);
    // None of the three counts can be negative, so a sum of zero means each cache is empty.
    EXPECT_EQ(0, programs + vertexShaders + fragmentShaders) << "round " << round;
    context.Destroy();
  }
}
