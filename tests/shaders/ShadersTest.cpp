/*
 * Shader assets and materials are tested first as plain objects and then by drawing on a headless
 * context and reading pixels back. Objects come from NewObject or the Create functions and are
 * destroyed by hand with DestroyObjectNow. Several things are global and outlive a single object:
 * the active colour space, the keyword mask, the script mapper slot and the device capabilities. A
 * test that changes one of them puts it back, or its fixture does. The drawing fixture builds a
 * device for each test on top of the same object model.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "LogCapture.h"
#include "MakeData.h"
#include "ObjectModelTestSetup.h"
#include "TransferTestSupport.h"
#include "assets/AssetClasses.h"
#include "baseclasses/GameManager.h"
#include "files/FileUtilities.h"
#include "gfx/EglHeadlessContext.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/MeshSubsetDrawing.h"
#include "image/Image.h"
#include "image/ImageCodecs.h"
#include "image/TextureFormat.h"
#include "math/ColorSpace.h"
#include "mesh/Mesh.h"
#include "mesh/MeshClasses.h"
#include "serialize/PersistentManager.h"
#include "serialize/ReferenceRemapTransfer.h"
#include "serialize/TransferFunctions.h"
#include "shaderlab/IntShader.h"
#include "shaderlab/PropertySheet.h"
#include "shaderlab/ShaderKeywords.h"
#include "shaderlab/SubShader.h"
#include "shaderlab/gles20/GpuProgramsGLES20.h"
#include "shaders/Material.h"
#include "shaders/ProceduralMaterial.h"
#include "shaders/ScriptMapper.h"
#include "shaders/Shader.h"
#include "shaders/ShadersClasses.h"
#include "textures/TexturesClasses.h"

using ShaderLab::PropertyName;

namespace {

// Handed to the object model start as a callback, which registers the real classes these tests
// create.
void ReplaceClasses() {
  RegisterAssetClasses();
  RegisterMeshClasses();
  RegisterTexturesClasses();
  RegisterShadersClasses();
}

// One property of each saved kind: a colour, a float and a texture. The pass draws flat in _Color,
// so a pixel shows directly which value the material handed over.
const char kTintShader[] =
    "Shader \"Tint\" { Properties { _Color (\"c\", Color) = (0, 1, 0, 1) _Gloss (\"g\", Float) = "
    "0.5"
    " _MainTex (\"t\", 2D) = \"white\" {} }"
    " SubShader { Tags { \"Queue\" = \"Transparent\" \"RenderType\" = \"Tinted\" } Pass { Cull Off "
    "Color [_Color] } } }";

class ShadersTest : public testing::Test {
 protected:
  // Runs once per suite, and the drawing fixture inherits it, so it runs again for that suite.
  static void SetUpTestSuite() { StartObjectModelForTests(&ReplaceClasses); }
  // A test may leave the linear space active, even when an assertion ends it early, and later
  // tests expect gamma.
  void TearDown() override { SetActiveColorSpace(kGammaColorSpace); }
  // The caller must destroy the result. Whether the text parsed is not returned here, so ask
  // IsSupported.
  Shader* NewShader(const std::string& text) {
    Shader* shader = NewObject<Shader>();
    shader->Reset();
    shader->SetScriptText(text);
    return shader;
  }
};

TEST_F(ShadersTest, ShaderAssetParsesOrFallsBackToTheErrorShader) {
  Shader* good = NewShader(kTintShader);
  EXPECT_TRUE(good->IsSupported());
  EXPECT_STREQ("Tint", good->GetName());
  EXPECT_EQ(1, good->GetPassCount());
  // The Transparent queue tag stands for 3000.
  EXPECT_EQ(3000, good->GetShaderLabShader()->GetQueue());

  LogCapture log;
  Shader* bad = NewObject<Shader>();
  bad->Reset();
  EXPECT_FALSE(bad->SetScriptText("Shader { broken"));
  EXPECT_FALSE(bad->IsSupported());
  // A text that fails to parse leaves the asset pointing at the one shared error shader, which is
  // why the pointers can be compared.
  EXPECT_EQ(Shader::GetErrorShader(), bad->GetShaderLabShader());
  // The name is empty because the broken text has none.
  EXPECT_NE(std::string::npos, log.Console().find("Unsupported: \n"));

  // Waiting after a threaded load, parsed by its awake.
  Shader* waiting = NewObject<Shader>();
  waiting->PrepareLoadedData();
  EXPECT_TRUE(waiting->NeedsParsing());
  // After PrepareLoadedData there is no parsed shader yet, so code that takes the pointer at this
  // stage has to expect null.
  EXPECT_EQ(nullptr, waiting->GetShaderLabShader());
  EXPECT_TRUE(waiting->IsSupported());

  Shader* shadow = NewShader(
      "Shader \"S\" { SubShader { Pass { } Pass { Tags { \"LightMode\" = \"shadowcaster\" } } } }");
  // The pass is found by its LightMode tag, written here in lower case, and no pass carries the
  // collector tag.
  ASSERT_NE(nullptr, shadow->GetShadowCasterPass());
  EXPECT_EQ(nullptr, shadow->GetShadowCollectorPass());
  DestroyObjectNow(good);
  DestroyObjectNow(bad);
  DestroyObjectNow(waiting);
  DestroyObjectNow(shadow);
}

TEST_F(ShadersTest, Keywords) {
  // Built-in keywords have fixed numbers from 0 to 18, and new names are numbered after them.
  EXPECT_EQ(0, ShaderLab::CreateShaderKeyword("SPOT"));
  EXPECT_EQ(18, ShaderLab::CreateShaderKeyword("HDR_LIGHT_PREPASS_ON"));
  const int first = ShaderLab::CreateShaderKeyword("MY_FIRST_KEYWORD");
  // Only a lower bound is checked, since names registered earlier in the process may already have
  // taken numbers.
  EXPECT_GE(first, 19);
  // Keyword names are case-sensitive, unlike tag names.
  EXPECT_NE(0, ShaderLab::CreateShaderKeyword("spot"));
  // The mask has 64 bits, so 70 further names are more than fit. From then on 64 is returned, one
  // past the last valid bit.
  for (int i = 0; i < 70; ++i) ShaderLab::CreateShaderKeyword("FILL" + std::to_string(i));
  EXPECT_EQ(64, ShaderLab::CreateShaderKeyword("ONE_TOO_MANY"));
  const uint64_t before = ShaderLab::g_ShaderKeywords;
  EnableShaderKeyword("ONE_TOO_MANY");
  // Enabling a name that got no bit must leave the mask as it was; a shift by 64 would be
  // undefined.
  EXPECT_EQ(before, ShaderLab::g_ShaderKeywords);
  EnableShaderKeyword("SPOT");
  EXPECT_TRUE(ShaderLab::IsShaderKeywordEnabled(0));
  DisableShaderKeyword("SPOT");
  EXPECT_FALSE(ShaderLab::IsShaderKeywordEnabled(0));
}

TEST_F(ShadersTest, ScriptMapperFindsByNameAndOldName) {
  ScriptMapper* mapper = NewObject<ScriptMapper>();
  // Lookups by name go through the mapper in this slot, so it must be installed before the shaders
  // below refer to one another.
  SetManagerInContext(kScriptMapperSlot, mapper);
  Shader* specular = NewShader("Shader \"Transparent/Specular\" { SubShader { Pass { } } }");
  Shader* diffuse = NewShader("Shader \"Diffuse\" { SubShader { Pass { } } }");
  Shader* hidden = NewShader("Shader \"Diffuse\" { SubShader { Pass { Cull Front } } }");
  // Flag value 13 hides this shader. It has the same name as the one before it, and the lookup
  // must still return the visible one.
  hidden->SetHideFlags(13);
  mapper->AddShader(specular);
  mapper->AddShader(diffuse);
  mapper->AddShader(hidden);
  // An old name is translated: "Alpha/Glossy" leads to "Transparent/Specular".
  EXPECT_EQ(specular, mapper->FindShader("Alpha/Glossy"));
  EXPECT_EQ(diffuse, mapper->FindShader("Diffuse"));
  // A leading space in the name is ignored.
  EXPECT_EQ(diffuse, mapper->FindShader(" Diffuse"));
  EXPECT_EQ(nullptr, mapper->FindShader("VertexLit"));
  // Starting from -1 shows that a failed lookup writes 0 and does not leave the variable alone.
  int id = -1;
  EXPECT_EQ(nullptr, FindShaderLabShader("Nothing", id));
  EXPECT_EQ(0, id);
  EXPECT_EQ(specular->GetShaderLabShader(), FindShaderLabShader("Transparent/Specular", id));
  EXPECT_EQ(specular->GetInstanceID(), id);

  // UsePass and Fallback reach other shaders through the map, parsing them when they wait.
  Shader* base = NewObject<Shader>();
  base->Reset();
  base->SetScriptText("Shader \"Base\" { SubShader { Pass { Name \"Main\" } } }");
  mapper->AddShader(base);
  base->PrepareLoadedData();  // the error shader is not replaced: base stays parsed
  Shader* user =
      NewShader("Shader \"User\" { SubShader { UsePass \"Base/MAIN\" } Fallback \"Diffuse\" }");
  ASSERT_TRUE(user->IsSupported());
  // One sub-shader is its own and one is taken over from the fallback.
  EXPECT_EQ(2, user->GetShaderLabShader()->GetSubShaderCount());
  // Used shaders are listed in front of the fallback.
  EXPECT_EQ((std::vector<int>{base->GetInstanceID(), diffuse->GetInstanceID()}),
            user->GetShaderLabShader()->GetDependencyShaders());
  // Collecting references visits the used shaders, then the fallback; remapping keeps neither.
  struct Remapper : GenerateIDFunctor {
    SInt32 GenerateInstanceID(SInt32 id, TransferMetaFlags flags) override {
      // Only references carrying the hidden flag are recorded, while each id is shifted by 1000,
      // so a stored change would show up in the dependency list checked afterwards.
      if (flags & kHideInEditorMask) visited.push_back(id);
      return id + 1000;
    }
    std::vector<SInt32> visited;
  } remapper;
  ReferenceRemapTransfer remap(0, true);
  remap.SetGenerateIDFunctor(&remapper);
  user->Transfer(remap);
  // Diffuse comes twice: once as a dependency and once as the fallback itself.
  EXPECT_EQ((std::vector<SInt32>{base->GetInstanceID(), diffuse->GetInstanceID(),
                                 diffuse->GetInstanceID()}),
            remapper.visited);
  EXPECT_EQ((std::vector<int>{base->GetInstanceID(), diffuse->GetInstanceID()}),
            user->GetShaderLabShader()->GetDependencyShaders());

  // A shader falling back to itself through another name finds itself unparsed, not freed.
  Shader* cycle = NewObject<Shader>();
  cycle->Reset();
  cycle->SetScriptText("Shader \"CycleA\" { SubShader { Pass { } } }");
  mapper->AddShader(cycle);
  // The name leads back to the shader being parsed. That UsePass finds nothing, and the second
  // sub-shader is enough for the text to succeed.
  EXPECT_TRUE(cycle->SetScriptText(
      "Shader \"CycleA\" { SubShader { UsePass \"CycleA/X\" } SubShader { Pass { } } }"));

  for (Shader* s : {specular, diffuse, hidden, base, user, cycle}) DestroyObjectNow(s);
  // Destroying a shader also takes it out of the mapper, so no entry points at a dead object.
  EXPECT_TRUE(mapper->GetShaders().GetObjectToName().empty());
  // The slot is emptied before the mapper is destroyed, so that the context does not keep a
  // dangling pointer.
  SetManagerInContext(kScriptMapperSlot, nullptr);
  DestroyObjectNow(mapper);
}

TEST_F(ShadersTest, MaterialPropertiesFollowTheSavedValues) {
  Shader* shader = NewShader(kTintShader);
  // The new material copies the shader's property defaults into its saved values, one of each kind
  // here.
  Korva::Material* material = Korva::Material::CreateMaterial(*shader, 0);
  const KorvaPropertySheet& saved = material->GetSavedProperties();
  EXPECT_EQ(1u, saved.m_Floats.size());
  EXPECT_EQ(1u, saved.m_Colors.size());  // not the _ST and _TexelSize companions
  EXPECT_EQ(1u, saved.m_TexEnvs.size());
  EXPECT_EQ(3000, material->GetActualRenderQueue());
  EXPECT_EQ("Tinted", material->GetTag("RenderType", false, "none"));
  EXPECT_EQ("none", material->GetTag("Missing", false, "none"));

  material->SetFloat(PropertyName("_Gloss"), 0.75f);
  EXPECT_EQ(0.75f, material->GetFloat(PropertyName("_Gloss")));
  // The shader does not declare this name, so the value lives only in the working sheet. The
  // rebuild below starts from the saved values, and the number reads as 0 afterwards.
  material->SetFloat(PropertyName("_Unsaved"), 3.0f);
  EXPECT_EQ(3.0f, material->GetFloat(PropertyName("_Unsaved")));
  material->AwakeFromLoad(kAwakeCreatedAtRuntime);  // rebuilt from the saved values
  EXPECT_EQ(0.75f, material->GetFloat(PropertyName("_Gloss")));
  EXPECT_EQ(0.0f, material->GetFloat(PropertyName("_Unsaved")));
  // The texture's companion values exist in the working sheet although they are not saved.
  EXPECT_TRUE(material->HasProperty(PropertyName("_MainTex_ST")));

  SetActiveColorSpace(kLinearColorSpace);
  // In linear space a colour is converted when it is set: ((0.5 + 0.055) / 1.055) to the power 2.4
  // is about 0.214. Alpha is stored unchanged.
  material->SetColor(PropertyName("_Color"), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
  const Vector4f* stored = material->GetProperties()->FindVector(PropertyName("_Color"));
  EXPECT_NEAR(0.2140411f, stored->x, 1e-5f);  // IEC 61966-2-1 decoding of 0.5
  EXPECT_EQ(0.5f, stored->w);
  const ColorRGBAf back = material->GetColor(PropertyName("_Color"));
  // Reading converts back, and the tolerance is wider because the value has gone through both
  // conversions.
  EXPECT_NEAR(0.5f, back.r, 1e-3f);
  EXPECT_EQ(0.5f, back.a);
  SetActiveColorSpace(kGammaColorSpace);

  // The number stands for the owner. Asking again with the instance and the same owner returns
  // that instance, so repeated calls do not pile up copies.
  Korva::Material* copy = Korva::Material::GetInstantiatedMaterial(material, 77);
  EXPECT_NE(copy, material);
  EXPECT_EQ(copy, Korva::Material::GetInstantiatedMaterial(copy, 77));
  EXPECT_STREQ("Tint (Instance)", copy->GetName());
  EXPECT_EQ(material->GetFloat(PropertyName("_Gloss")), copy->GetFloat(PropertyName("_Gloss")));

  // A change of the shader's maximum LOD fixes the materials' queues.
  shader->SetMaximumLOD(100);
  // The top bit of the raw queue is set by the change, and the actual queue still reads 3000
  // without it.
  EXPECT_NE(0u, material->GetRawRenderQueue() & 0x80000000u);
  EXPECT_EQ(3000, material->GetActualRenderQueue());

  LogCapture log;
  // Only pass 0 exists, so both an index past the end and a negative one are refused.
  EXPECT_FALSE(material->SetPassFromScript(3));
  EXPECT_FALSE(material->SetPassFromScript(-1));
  EXPECT_TRUE(log.Contains(
      "Trying to access pass 3, but material 'Tint' subshader (0) has only 1 valid passes."));

  Korva::Material* fallback = Korva::Material::GetDefaultMaterial();
  EXPECT_EQ(Shader::GetDefault(), fallback->GetShader());
  EXPECT_EQ(13, fallback->GetHideFlags());
  EXPECT_GT(material->GetRuntimeMemorySize(), static_cast<int>(sizeof(Korva::Material)));

  // The materials go before the shader they refer to.
  DestroyObjectNow(copy);
  DestroyObjectNow(material);
  DestroyObjectNow(shader);
}

// Stored colours and floats reach the device's colour state: the read makes them finite.
TEST_F(ShadersTest, StoredMaterialValuesAreMadeFinite) {
  Shader* shader = NewShader(kTintShader);
  Korva::Material* material = Korva::Material::CreateMaterial(*shader, 0);
  KorvaPropertySheet& saved = material->GetSavedProperties();
  // The values are put straight into the saved maps, past the setters, so that the written bytes
  // really hold them.
  saved.m_Colors.begin()->second = ColorRGBAf(NAN, INFINITY, -INFINITY, 0.25f);
  saved.m_Floats.begin()->second = NAN;
  const transfer_test::Bytes bytes = transfer_test::WriteBytes(*material);

  LogCapture log;
  Korva::Material* copy = NewObject<Korva::Material>();
  copy->Reset();
  transfer_test::ReadBytes(bytes, *copy);
  const ColorRGBAf color = copy->GetSavedProperties().m_Colors.begin()->second;
  // NaN becomes 0, an infinity becomes the largest float of the same sign, and a finite value is
  // left alone.
  EXPECT_EQ(0.0f, color.r);
  EXPECT_EQ(3.40282347e38f, color.g);
  EXPECT_EQ(-3.40282347e38f, color.b);
  EXPECT_EQ(0.25f, color.a);
  EXPECT_EQ(0.0f, copy->GetSavedProperties().m_Floats.begin()->second);
  // The message names the material and the property, so the bad value can be found in the asset.
  EXPECT_TRUE(
      log.Contains("Material 'Tint' has a stored value of '_Color' that is not a finite", true));
  EXPECT_TRUE(log.Contains("'_Gloss'", true));
  DestroyObjectNow(copy);
  DestroyObjectNow(material);
  DestroyObjectNow(shader);
}

// The size is passed along, so text with zero bytes in it, such as PNG data, is written whole.
bool WriteText(const std::string& text, const std::string& path) {
  return WriteBytesToFile(text.data(), static_cast<int>(text.size()), path);
}

TEST_F(ShadersTest, ProceduralMaterialsKeepTheirDataAndCopyForRenderers) {
  ProceduralMaterial* material = ProceduralMaterial::Create(kMemBaseObject);
  EXPECT_EQ(9, material->GetWidth());
  EXPECT_EQ(9, material->GetHeight());
  EXPECT_EQ(42, material->GetAnimationUpdateRate());
  EXPECT_EQ(0u, material->GetFlags());
  SubstanceInput input;
  input.name = "brightness";
  // Bit 4 is the stale mark, and bit 8 is what it turns into after reading.
  input.flags = 4;
  input.enumValues.push_back({3, "three"});
  material->GetInputs().push_back(input);

  // Written and read back: the input's stale bit becomes the read bit.
  BlockMemoryCacheWriter writer(kMemSerializationTemp);
  BinaryWriteTransfer write;
  write.GetCachedWriter().InitWrite(writer);
  material->Transfer(write);
  // Writing must be completed before the file length is used below.
  write.GetCachedWriter().CompleteWriting();
  // The buffer has 4096 bytes more than the file, and the reader is told this larger size as its
  // block size, with the true length given separately.
  std::vector<UInt8> bytes(writer.GetFileLength() + 4096);
  // The writer keeps its output in separate cache blocks. They are first copied into one
  // contiguous buffer, which then acts as a single block for reading.
  MemoryCacherReadBlocks blocks(writer.GetCacheBlocks(), writer.GetFileLength(),
                                BlockMemoryCacheWriter::kCacheSize);
  blocks.DirectRead(bytes.data(), 0, writer.GetFileLength());
  UInt8* block = bytes.data();
  MemoryCacherReadBlocks readBlocks(&block, writer.GetFileLength(), static_cast<int>(bytes.size()));
  ProceduralMaterial* read = ProceduralMaterial::Create(kMemBaseObject);
  BinaryReadTransfer reader;
  reader.GetCachedReader().Init(readBlocks, 0, writer.GetFileLength());
  read->Transfer(reader);
  reader.GetCachedReader().End();
  ASSERT_EQ(1u, read->GetInputs().size());
  EXPECT_EQ("brightness", read->GetInputs()[0].name);
  EXPECT_EQ(8u, read->GetInputs()[0].flags);
  EXPECT_EQ("three", read->GetInputs()[0].enumValues.at(0).text);
  EXPECT_EQ(9, read->GetWidth());

  // Copies: flags (f & ~0xAA) | 0x88, the data deep-copied; a renderer's instance is one.
  for (const auto& [flags, copied] : {std::pair<UInt32, UInt32>{0xFF, 0xDD}, {0, 0x88}}) {
    material->SetFlags(flags);
    ProceduralMaterial* copy = ProceduralMaterial::Clone(*material);
    EXPECT_EQ(copied, copy->GetFlags());
    EXPECT_EQ(42, copy->GetAnimationUpdateRate());
    // Changing the copy must not show in the original, which would happen if the inputs were
    // shared.
    copy->GetInputs()[0].name = "changed";
    EXPECT_EQ("brightness", material->GetInputs()[0].name);
    DestroyObjectNow(copy);
  }
  material->SetName("Wood");
  Korva::Material* instance = Korva::Material::GetInstantiatedMaterial(material, 77);
  // Instantiating through the base class keeps the dynamic type, so the procedural data is not cut
  // off.
  ASSERT_NE(nullptr, dynamic_cast<ProceduralMaterial*>(instance));
  EXPECT_STREQ("Wood (Instance)", instance->GetName());
  EXPECT_EQ(1u, static_cast<ProceduralMaterial*>(instance)->GetInputs().size());
  EXPECT_EQ(instance, Korva::Material::GetInstantiatedMaterial(instance, 77));
  // The casts give the braced list one common element type.
  for (Object* o :
       {static_cast<Object*>(instance), static_cast<Object*>(read), static_cast<Object*>(material)})
    DestroyObjectNow(o);
}

class ShadersDrawTest : public ShadersTest {
 protected:
  // The context comes first, then clean capabilities, then the device that needs both. The shaders
  // are reloaded last, so that those left from earlier tests are built for the new device.
  void SetUp() override {
    ASSERT_TRUE(m_Context.Create(2, 16, 16)) << m_Context.GetError();
    gGraphicsCaps.Reset();
    ASSERT_TRUE(InitializeGfxDevice(2));
    GetGfxDevice().SetViewport(0, 0, 16, 16);
    Shader::ReloadAllShaders();
  }
  // Releases in the opposite order of SetUp, since the later steps need the context to be alive.
  void TearDown() override {
    // The generated programs belong to this context.
    ResetFixedFunctionProgramCachesGLES20();
    ShutdownGfxDevice();
    m_Context.Destroy();
  }
  // Draws a full-viewport quad (texture coordinates 0..1) with the material's first pass and
  // reads back the pixel at (x, y).
  std::array<uint8_t, 4> DrawWith(Korva::Material& material, int x = 8, int y = 8) {
    GfxDevice& device = GetGfxDevice();
    const float black[4] = {0, 0, 0, 0};
    // Cleared to zero alpha, so a pixel that nothing was drawn on cannot pass for one of the
    // opaque colours expected.
    device.Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
    material.SetPass(0);
    // All three matrices are the identity, so the corners are already clip-space positions and
    // fill the viewport.
    device.SetViewMatrix(Matrix4x4f());
    device.SetProjectionMatrix(Matrix4x4f());
    device.SetWorldMatrix(Matrix4x4f());
    device.ImmediateBegin(kPrimitiveQuads);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
      // Texture coordinates are set before the vertex because the vertex takes the current ones. A
      // corner at -1 maps to 0 and one at 1 maps to 1.
      device.ImmediateTexCoordAll((c[0] + 1) / 2, (c[1] + 1) / 2, 0);
      device.ImmediateVertex(c[0], c[1], 0);
    }
    device.ImmediateEnd();
    std::array<uint8_t, 4> p{};
    device.CaptureScreenshot(x, y, 1, 1, p.data());
    return p;
  }
  EglHeadlessContext m_Context;
};

TEST_F(ShadersDrawTest, MaterialColourAndTheErrorShaderReachThePixels) {
  // This also creates the shader, which the material does not destroy, so it is fetched and
  // destroyed separately below.
  Korva::Material* tint = Korva::Material::CreateMaterialFromShaderText(kTintShader, 0);
  EXPECT_EQ((std::array<uint8_t, 4>{0, 255, 0, 255}), DrawWith(*tint));
  // The new colour is used at the next SetPass, with no rebuild in between.
  tint->SetColor(PropertyName("_Color"), ColorRGBAf(1, 0, 0, 1));
  EXPECT_EQ((std::array<uint8_t, 4>{255, 0, 0, 255}), DrawWith(*tint));
  Korva::Material* broken = Korva::Material::CreateMaterialFromShaderText("Shader \"X\" { nope", 0);
  // Broken text still gives a usable material, drawn in the error shader's magenta.
  EXPECT_EQ((std::array<uint8_t, 4>{255, 0, 255, 255}), DrawWith(*broken));
  Shader* shader = tint->GetShader();
  DestroyObjectNow(tint);
  DestroyObjectNow(broken);
  DestroyObjectNow(shader);
}

// Material.SetPass refuses, without a message, a pass that needs what the device lacks: here a
// min blend and a GLSL program once the device's profile switches blend min/max and GLSL off.
TEST_F(ShadersDrawTest, SetPassRefusesQuietlyAPassTheDeviceCannotRun) {
  Korva::Material* material = Korva::Material::CreateMaterialFromShaderText(
      "Shader \"Needs\" { SubShader {"
      " Pass { Color (1, 0, 0, 1) }"
      " Pass { BlendOp Min Blend One One Color (0, 1, 0, 1) }"
      " Pass { Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n"
      "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
      "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
      "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }\n#endif\n"
      "\" } } } } }",
      0);
  ASSERT_EQ(3, material->GetPassCount());
  // The device must support both features at the start; otherwise the refusals below would not
  // prove that the switches caused them.
  ASSERT_TRUE(gGraphicsCaps.hasBlendMinMax && gGraphicsCaps.hasGLSL);
  for (int pass = 0; pass < 3; ++pass)
    EXPECT_NE(nullptr, material->SetPassFromScript(pass)) << pass;
  // The capabilities are global, so the whole set is saved and restored before the objects are
  // destroyed.
  const DeviceCaps saved = gGraphicsCaps;
  gGraphicsCaps.hasBlendMinMax = false;
  gGraphicsCaps.hasGLSL = false;
  LogCapture log;
  // The first pass needs neither feature and must keep working.
  EXPECT_NE(nullptr, material->SetPassFromScript(0));
  EXPECT_EQ(nullptr, material->SetPassFromScript(1));
  EXPECT_EQ(nullptr, material->SetPassFromScript(2));
  EXPECT_TRUE(log.Records().empty());
  gGraphicsCaps = saved;
  Shader* shader = material->GetShader();
  DestroyObjectNow(material);
  DestroyObjectNow(shader);
}

// A Data file written by korva-mkdata from shader text, a PNG picture, a material naming both and
// a quad mesh is loaded back and drawn: the pixels are the picture's quadrants tinted by the
// saved colour.
TEST_F(ShadersDrawTest, MaterialFromADataFileDrawsItsTextureAndColour) {
  // The process id keeps parallel runs out of one another's folder.
  const std::string folder =
      std::string(KORVA_BINARY_DIR) + "/shaders-data-" + std::to_string(getpid());
  CreateDirectoryRecursive(folder);
  // 4x4 RGBA: bottom-left red, bottom-right green, top-left blue, top-right white (row 0 is the
  // bottom row).
  uint8_t texels[4 * 4 * 4];
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const uint8_t quadrant[4][4] = {
          {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
      // Halving x and y gives the quadrant: x = 2, y = 1 gives 0 * 2 + 1 = 1, the green one, and x
      // = 1, y = 3 gives 2, the blue one.
      std::memcpy(&texels[(y * 4 + x) * 4], quadrant[(y / 2) * 2 + x / 2], 4);
    }
  std::string png;
  // A row is 4 pixels of 4 bytes, hence the stride of 16.
  ASSERT_TRUE(EncodeImageToPNGString(ImageView(4, 4, 16, kTexFormatRGBA32, texels), &png));
  ASSERT_TRUE(WriteText(png, folder + "/quadrants.png"));
  ASSERT_TRUE(WriteText(
      "Shader \"Data/Tinted\" { Properties { _Color (\"c\", Color) = (1, 1, 1, 1)"
      " _MainTex (\"t\", 2D) = \"white\" {} } SubShader { Pass { Cull Off ZTest Always"
      " SetTexture [_MainTex] { constantColor [_Color] combine texture * constant } } } }",
      folder + "/tinted.shader"));
  std::string error;
  // Entries are numbered in the order they are written, from 1, so the material is object 3 and
  // the mesh is object 4. The material names its shader by the name inside the shader text, not by
  // the file name.
  ASSERT_TRUE(
      MakeDataFromDescription("file assets.assets\n"
                              "shader tinted.shader\n"
                              "texture \"Quadrants\" quadrants.png\n"
                              "material \"Half\" \"Data/Tinted\" _MainTex=Quadrants "
                              "_Color=0.5,1,1,1 _Unused=3\n"
                              "mesh \"Quad\" quad\n",
                              folder + "/Data", &error, folder))
      << error;

  PathNamePersistentManager manager(0, 2);
  manager.ClampHighestInstanceID();
  // Maps the short name used in the lookups to the real file in the test folder.
  manager.SetPathRemap("assets.assets", folder + "/Data/assets.assets");
  auto* material = dynamic_cast<Korva::Material*>(
      DereferencePPtr(manager.GetInstanceIDFromPathAndFileID("assets.assets", 3)));
  ASSERT_NE(nullptr, material);
  EXPECT_STREQ("Half", material->GetName());
  ASSERT_NE(nullptr, material->GetShader());
  EXPECT_STREQ("Data/Tinted", material->GetShader()->GetName());
  EXPECT_TRUE(material->GetShader()->IsSupported());
  ASSERT_NE(nullptr, material->GetTexture(PropertyName("_MainTex")));
  // Red times the saved colour (0.5, 1, 1) is 127.5, rounded to 128. The sample points lie in the
  // middle of the quadrants, where neighbouring texels have the same colour, so filtering does not
  // change the result.
  EXPECT_EQ((std::array<uint8_t, 4>{128, 0, 0, 255}), DrawWith(*material, 4, 4));
  EXPECT_EQ((std::array<uint8_t, 4>{0, 255, 0, 255}), DrawWith(*material, 12, 4));
  EXPECT_EQ((std::array<uint8_t, 4>{0, 0, 255, 255}), DrawWith(*material, 4, 12));
  EXPECT_EQ((std::array<uint8_t, 4>{128, 255, 255, 255}), DrawWith(*material, 12, 12));

  // The same through the file's quad mesh and the channels the pass binds.
  auto* mesh = dynamic_cast<Mesh*>(
      DereferencePPtr(manager.GetInstanceIDFromPathAndFileID("assets.assets", 4)));
  ASSERT_NE(nullptr, mesh);
  EXPECT_STREQ("Quad", mesh->GetName());
  GfxDevice& device = GetGfxDevice();
  const float black[4] = {0, 0, 0, 0};
  // Cleared again, or the pixels of the quad drawn before could satisfy the checks.
  device.Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
  // The returned bindings tell the mesh drawing which vertex channels the pass reads, so SetPass
  // has to come before the draw.
  const ChannelBindings* channels = material->SetPass(0);
  ASSERT_NE(nullptr, channels);
  device.SetViewMatrix(Matrix4x4f());
  device.SetProjectionMatrix(Matrix4x4f());
  Matrix4x4f doubled;  // the quad spans -0.5..0.5
  // Scaling by 2 moves the edges from 0.5 to 1, so the quad fills the viewport and the same four
  // points can be sampled.
  doubled.Get(0, 0) = doubled.Get(1, 1) = doubled.Get(2, 2) = 2.0f;
  device.SetWorldMatrix(doubled);
  DrawMeshSubset(*channels, *mesh, 0);
  const int points[4][2] = {{4, 4}, {12, 4}, {4, 12}, {12, 12}};
  const std::array<uint8_t, 4> expected[4] = {
      {128, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {128, 255, 255, 255}};
  for (int i = 0; i < 4; ++i) {
    std::array<uint8_t, 4> p{};
    device.CaptureScreenshot(points[i][0], points[i][1], 1, 1, p.data());
    EXPECT_EQ(expected[i], p) << i;
  }
  // The stream is closed before its folder is deleted at the end.
  manager.UnloadStream("assets.assets");

  const std::pair<const char*, const char*> bad[] = {
      {"file a\nshader missing.shader\n", "line 2: cannot read missing.shader"},
      {"file a\ntexture \"T\" tinted.shader\n", "line 2: tinted.shader: not a PNG or JPEG picture"},
      {"file a\nmaterial \"M\" \"Nope\"\n", "line 2: unknown shader Nope"},
      {"file a\nmesh \"M\" torus\n", "line 2: unknown mesh shape torus"},
      {"file a\nshader tinted.shader\nmaterial \"M\" \"Data/Tinted\" _MainTex=Nothing\n",
       "line 3: unknown texture Nothing"},
  };
  for (const auto& [description, message] : bad) {
    // The same string receives the message each time, so it must be replaced and not appended to.
    EXPECT_FALSE(MakeDataFromDescription(description, folder + "/Bad", &error, folder));
    EXPECT_EQ(message, error);
  }
  DeleteFileOrDirectory(folder);
}

}  // namespace
