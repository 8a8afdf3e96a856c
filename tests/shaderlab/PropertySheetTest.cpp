/*
 * Checks how property names become indices, how sheets store values under them, and how texture
 * environments keep their companion vectors in step with the bound texture. Values come from three
 * places: a sheet, the global sheet, and the device's built-in storage, which the range of a
 * name's index selects. Sheets are reference counted, and a test releases the ones it makes.
 * Channel bindings, the error set and combiner words are tested alongside. The last test cleans up
 * the name registry, which renumbers names for the whole process, so it does that in a child
 * process.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FakeGfxDevice.h"
#include "LogCapture.h"
#include "ShaderLabTestKit.h"
#include "shaderlab/BuiltinParams.h"
#include "shaderlab/ParserRecords.h"
#include "shaderlab/PropertyName.h"
#include "shaderlab/PropertySheet.h"
#include "shaderlab/ShaderErrors.h"
#include "shaderlab/ShaderLabValues.h"
#include "shaderlab/TexEnv.h"
#include "strings/StringUtilities.h"

using namespace ShaderLab;

namespace {

using PropertyNameTest = ShaderLabTest;

TEST_F(PropertyNameTest, BuiltinRangesAliasesAndRuntimeCounter) {
  // The top two bits of an index tell the kind: 0x40000000 for built-in vectors, 0x80000000 for
  // matrices, 0xC0000000 for textures. Names registered at run time count up from the bottom. An
  // alias shares the index of its partner, so GetName can return a different spelling from the one
  // asked for.
  EXPECT_EQ(0x40000000, PropertyName("glstate_light0_diffuse").index);
  EXPECT_STREQ("korva_LightColor0", PropertyName("glstate_light0_diffuse").GetName());
  // The index is a signed int, so values from 0x80000000 up are negative and need the cast to
  // compare.
  EXPECT_EQ(static_cast<int>(0x80000002u), PropertyName("korva_World2Shadow0").index);
  EXPECT_STREQ("_World2Shadow", PropertyName("korva_World2Shadow0").GetName());
  EXPECT_EQ(static_cast<int>(0xC0000000u), PropertyName("white").index);
  EXPECT_EQ(0x40000000 + 71, PropertyName("lightmap_TexelSize").index);

  const int first = PropertyName("_FreshNameA").index;
  EXPECT_GE(first, 0);
  PropertyName("korva_LightColor2");  // built-in: the counter does not move
  EXPECT_EQ(first, PropertyName("_FreshNameA").index);
  // Only one number is used between the two fresh names: neither the built-in name nor the
  // repeated lookup takes one.
  EXPECT_EQ(first + 1, PropertyName("_FreshNameB").index);
  // Property names are case-sensitive, so "White" is an ordinary run-time name and not the
  // built-in texture.
  EXPECT_NE(PropertyName("white").index, PropertyName("White").index);
  EXPECT_GE(PropertyName("White").index, 0);
  EXPECT_STREQ("_FreshNameB", PropertyName(first + 1).GetName());

  // A default name and an index nobody registered both give this placeholder instead of failing.
  EXPECT_STREQ("<noninit>", PropertyName().GetName());
  EXPECT_STREQ("<noninit>", PropertyName(0x3FFFFFF0).GetName());
}

// Four threads race to register the same 100 names, each asking three times in the same order. The
// result lists must therefore match entry by entry, whichever thread came first.
TEST_F(PropertyNameTest, ConcurrentRegistrationGivesOneIndexPerText) {
  std::vector<std::vector<int>> seen(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &seen] {
      // Each thread appends only to its own list, and the outer vector was sized beforehand, so
      // the lists need no lock.
      for (int i = 0; i < 300; ++i)
        seen[t].push_back(PropertyName(FormatString("_Thread%d", i % 100)).index);
    });
  for (std::thread& th : threads) th.join();
  for (int t = 1; t < 4; ++t) EXPECT_EQ(seen[0], seen[t]);
  for (int i = 0; i < 100; ++i)
    EXPECT_STREQ(FormatString("_Thread%d", i).c_str(), PropertyName(seen[0][i]).GetName());
}

using ShaderLabValueTest = ShaderLabTest;

// A built-in name is read from the device. Any other name is looked up in the given sheet, then in
// the global one, and yields zero if neither has it.
TEST_F(ShaderLabValueTest, EvaluationOrder) {
  PropertySheet* sheet = new PropertySheet;
  const PropertyName a("_A"), color("_Color"), onlyGlobal("_OnlyGlobal");
  sheet->SetFloat(a, 2.0f);
  sheet->SetVector(color, 1, 2, 3, 4);
  g_GlobalProperties->SetFloat(a, 7.0f);
  g_GlobalProperties->SetVector(onlyGlobal, 5, 6, 7, 8);
  // A built-in name reads the device's storage whatever the sheets hold.
  const PropertyName light("korva_LightPosition1");
  sheet->SetVector(light, 9, 9, 9, 9);

  EXPECT_EQ(0.0f, GetFloatProperty(sheet, -1));
  EXPECT_EQ(2.0f, GetFloatProperty(sheet, a.index));
  // With no sheet the lookup goes straight to the global value, 7 instead of 2.
  EXPECT_EQ(7.0f, GetFloatProperty(nullptr, a.index));
  EXPECT_EQ(0.0f, GetFloatProperty(sheet, PropertyName("_Nowhere").index));
  // The nines stored in the sheet are passed over in favour of the device's own value.
  EXPECT_EQ(Vector4f(1, 0, 0, 0), GetVectorProperty(sheet, light.index));
  // Reading a vector as a float gives its x component.
  EXPECT_EQ(1.0f, GetFloatProperty(sheet, light.index));
  EXPECT_EQ(Vector4f(5, 6, 7, 8), GetVectorProperty(sheet, onlyGlobal.index));

  VectorValue mixed;
  mixed.Set(1, 0, 3, 4);
  // Only y is tied to a property, so its 0 is replaced by 2 from the sheet while the other three
  // stay literal.
  mixed.y.SetProperty(a.index);
  EXPECT_EQ(Vector4f(1, 2, 3, 4), mixed.Evaluate(sheet));
  VectorValue whole;
  // A reference on the whole value takes the place of all four components. If the property is
  // missing, the result is zeros.
  whole.ref = onlyGlobal.index;
  EXPECT_EQ(Vector4f(5, 6, 7, 8), whole.Evaluate(sheet));
  whole.ref = PropertyName("_Missing").index;
  EXPECT_EQ(Vector4f(0, 0, 0, 0), whole.Evaluate(sheet));
  // A missing matrix does not read as zeros the way a missing vector does: its last element is 1.
  EXPECT_EQ(1.0f, GetMatrixProperty(sheet, PropertyName("_NoMatrix").index)[15]);
  sheet->Release();
}

TEST(ChannelBindingTest, StandardMappingAndValidation) {
  ChannelBindings b;
  b.Bind(kShaderChannelVertex, kVertexCompVertex);
  b.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
  EXPECT_TRUE(b.standardMapping);
  // Sending the first texture coordinate to a second target breaks the one-to-one mapping.
  // Unbinding it restores the flag, so the flag follows the current bindings and is not just
  // cleared once.
  b.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0 + 1);
  EXPECT_FALSE(b.standardMapping);
  b.Unbind(kVertexCompTexCoord0 + 1);
  EXPECT_TRUE(b.standardMapping);

  EXPECT_EQ(1, GetSourceChannel("Normal"));
  EXPECT_EQ(1, GetSourceChannel("NORMAL"));
  EXPECT_EQ(-1, GetSourceChannel("binormal"));

  ShaderErrors errors;
  EXPECT_TRUE(IsValidChannelBinding(GetSourceChannel("tangent"), kVertexCompTexCoord, errors));
  EXPECT_TRUE(errors.IsEmpty());
  ParserChannels channels;
  channels.Bind(GetSourceChannel("normal"), kVertexCompColor, true, &errors);
  ASSERT_EQ(1u, errors.GetErrors().size());
  // The numbers are the source and the target: channel 1 is the normal and 2 is the colour
  // component. A refused binding leaves the target mask untouched.
  EXPECT_EQ("Invalid channel binding (1 to 2)", errors.GetErrors().begin()->message);
  EXPECT_EQ(0, errors.GetErrors().begin()->line);
  EXPECT_EQ(0u, channels.targetMask);
  // An unknown name passes for an ATTR input but is never bound as channel -1.
  channels.Bind(GetSourceChannel("binormal"), kVertexCompAttrib0, true, &errors);
  EXPECT_EQ(0u, channels.targetMask);
}

TEST(ShaderErrorsTest, OrderedSetWithoutDuplicates) {
  ShaderErrors errors;
  errors.AddShaderError("syntax error", 4, false);
  errors.AddShaderError("syntax error", 3, false);
  errors.AddShaderError("syntax error", 3, true);
  errors.AddShaderError("a warning", 3, true);
  ASSERT_EQ(3u, errors.GetErrors().size());
  auto it = errors.GetErrors().begin();
  EXPECT_EQ("a warning", it->message);
  EXPECT_EQ(3, (++it)->line);
  // The error was added before the warning with the same text and line, and the first one stays.
  EXPECT_FALSE(it->warning);
  EXPECT_EQ(4, (++it)->line);
  EXPECT_TRUE(errors.HasErrors());
  ShaderErrors warnings;
  warnings.AddShaderError("w", 1, true);
  EXPECT_FALSE(warnings.HasErrors());
  // The last argument marks a program error, the kind that ClearNonProgramErrors leaves in place.
  errors.AddShaderError("kept", 9, false, true);
  errors.ClearNonProgramErrors();
  ASSERT_EQ(1u, errors.GetErrors().size());
  EXPECT_EQ("kept", errors.GetErrors().begin()->message);
}

using PropertySheetTest = ShaderLabTest;

TEST_F(PropertySheetTest, VectorsTexturesAndCompanions) {
  PropertySheet* sheet = new PropertySheet;
  const PropertyName n("_N"), tex("_MainTex"), st("_MainTex_ST"), texel("_MainTex_TexelSize");
  // Setting one component of a missing vector creates it with zeros in the others.
  sheet->SetVectorComponent(n, 2, 5);
  EXPECT_EQ(Vector4f(0, 0, 5, 0), *sheet->FindVector(n));

  // Setting an offset before any texture creates the environment, which accepts any dimension,
  // along with both companions. The texel size is all ones until a texture is bound.
  sheet->SetTextureOffset(tex, 0.25f, 0.5f);
  ASSERT_NE(nullptr, sheet->GetTexEnv(tex));
  EXPECT_EQ(kTexDimAny, sheet->GetTexEnv(tex)->m_DeclaredDim);
  EXPECT_EQ(Vector4f(1, 1, 0.25f, 0.5f), *sheet->FindVector(st));
  EXPECT_EQ(Vector4f(1, 1, 1, 1), *sheet->FindVector(texel));
  EXPECT_TRUE(sheet->HasProperty(st));

  FakeTexture texture(11, kTexDim2D, 64, 32);
  // The sheet's scale is multiplied by the texture's own UV scale: 2 * 0.5 = 1 for x, while y
  // keeps its 3.
  texture.m_UVScale[0] = 0.5f;
  sheet->SetTextureScale(tex, 2, 3);
  LogCapture log;
  sheet->SetTexture(tex, &texture);
  EXPECT_TRUE(log.Records().empty());
  EXPECT_EQ(Vector4f(1, 3, 0.25f, 0.5f), *sheet->FindVector(st));
  // The texel size holds 1/width, 1/height, width and height.
  EXPECT_EQ(Vector4f(1.0f / 64, 1.0f / 32, 64, 32), *sheet->FindVector(texel));
  EXPECT_EQ(11u, sheet->GetTexEnv(tex)->m_TextureID);

  // Removing the texture resets scale and offset too, so the values set by hand above are lost.
  sheet->SetTexture(tex, nullptr);
  EXPECT_EQ(Vector4f(1, 1, 0, 0), *sheet->FindVector(st));
  EXPECT_EQ(Vector4f(1, 1, 1, 1), *sheet->FindVector(texel));
  EXPECT_EQ(0u, sheet->GetTexEnv(tex)->m_BoundTextureID);
  sheet->Release();
}

// Setting the texture a property already holds again leaves it only when the set would change
// nothing: a texture whose values changed behind the sheet's back, another texture in between,
// or another user linked after the environment each take the whole set.
TEST_F(PropertySheetTest, SettingTheHeldTextureAgainWritesWhatAFirstSetWould) {
  PropertySheet* sheet = new PropertySheet;
  PropertySheet* other = new PropertySheet;
  const PropertyName tex("_LightTexture9"), st("_LightTexture9_ST");
  FakeTexture a(11, kTexDim2D, 64, 32), b(12, kTexDim2D, 16, 16);
  sheet->SetTexture(tex, &a);
  sheet->SetTexture(tex, &a);
  TexEnv* env = sheet->GetTexEnv(tex);
  // A set links the environment at the end of the texture's user list, so the newest user is the
  // last.
  EXPECT_EQ(env, &*a.GetTexEnvUsers().back());

  a.m_UVScale[0] = 0.5f;  // not told to its users
  a.m_MipBias = -1.0f;
  // The same texture again, but its values have changed, so the scale and the mip bias must be
  // written anew.
  sheet->SetTexture(tex, &a);
  EXPECT_EQ(Vector4f(0.5f, 1, 0, 0), *sheet->FindVector(st));
  EXPECT_EQ(-1.0f, env->m_MipBias);

  sheet->SetTexture(tex, &b);
  sheet->SetTexture(tex, &a);
  EXPECT_EQ(11u, env->m_BoundTextureID);
  EXPECT_EQ(Vector4f(1.0f / 64, 1.0f / 32, 64, 32),
            *sheet->FindVector(PropertyName("_LightTexture9_TexelSize")));
  // Binding another texture takes the environment off the former one's user list.
  EXPECT_TRUE(b.GetTexEnvUsers().empty());

  // Another sheet's environment linked after this one: setting again makes this one the last.
  other->SetTexture(tex, &a);
  EXPECT_NE(env, &*a.GetTexEnvUsers().back());
  sheet->SetTexture(tex, &a);
  EXPECT_EQ(env, &*a.GetTexEnvUsers().back());
  other->Release();
  sheet->Release();
}

// The mismatch is reported twice, without and with the property name, but the texture is bound all
// the same.
TEST_F(PropertySheetTest, DimensionMismatchReportsBothMessagesAndKeepsTheTexture) {
  PropertySheet* sheet = new PropertySheet;
  ParserTextureProperty cube;
  cube.dimension = kTexDimCUBE;
  cube.defaultTexture = "white";
  const PropertyName name("_Cube");
  sheet->AddTexEnv(name, new TexEnv(cube));
  FakeTexture flat(5, kTexDim2D);
  LogCapture log;
  sheet->SetTexture(name, &flat);
  EXPECT_TRUE(log.Contains(
      "Error assigning 2D texture to cubemap texture property: Dimensions must match"));
  EXPECT_TRUE(log.Contains(
      "Error assigning 2D texture to cubemap texture property '_Cube': Dimensions must match"));
  EXPECT_EQ(5u, sheet->GetTexEnv(name)->m_BoundTextureID);
  sheet->Release();
}

TEST_F(PropertySheetTest, BuiltinCompanionWritesDeviceStorage) {
  PropertySheet* sheet = new PropertySheet;
  FakeTexture lightmap(3, kTexDim2D, 128, 256);
  sheet->SetTexture(PropertyName("lightmap"), &lightmap);
  // lightmap_TexelSize is the built-in vector with index 0x40000000 + 71, so the companion goes to
  // the device's slot 71 and the sheet gets no entry for it.
  EXPECT_EQ(Vector4f(1.0f / 128, 1.0f / 256, 128, 256), BuiltinVectorValue(71));
  EXPECT_EQ(nullptr, sheet->FindVector(PropertyName("lightmap_TexelSize")));
  // The slot belongs to the device and not to the sheet, so releasing the sheet would not reset
  // it.
  BuiltinVectorValue(71) = Vector4f();
  sheet->Release();
}

// The global properties outlive a device that is shut down and made again: a built-in
// companion they write reaches the device of the moment, not the memory of the one before.
// Each device is made before the last one goes, so it never takes the same address by chance.
TEST_F(PropertySheetTest, BuiltinCompanionsReachADeviceMadeAgain) {
  std::unique_ptr<FakeGfxDevice> device;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    auto next = std::make_unique<FakeGfxDevice>();
    device = std::move(next);  // the last device shuts down, and uninstalls itself
    SetGfxDevice(device.get());
    EXPECT_EQ(Vector4f(), device->GetBuiltinParamValues().GetVector(71));  // a fresh start
    // The width is 128, 256 and then 512, so a value left from an earlier round cannot pass for
    // the new one.
    const int width = 128 << round;
    FakeTexture lightmap(3, kTexDim2D, width, 256);
    g_GlobalProperties->SetTexture(PropertyName("lightmap"), &lightmap);
    EXPECT_EQ(Vector4f(1.0f / width, 1.0f / 256, float(width), 256),
              device->GetBuiltinParamValues().GetVector(71));
  }
}

TEST_F(PropertySheetTest, CopyIsDeepAndTextureListsFollow) {
  PropertySheet* source = new PropertySheet;
  const PropertyName tex("_MainTex"), st("_MainTex_ST");
  FakeTexture texture(9, kTexDim2D);
  source->SetTexture(tex, &texture);
  source->SetTextureOffset(tex, 0.5f, 0);
  source->MarkColor(PropertyName("_Color"));
  PropertySheet* copy = new PropertySheet(*source);
  EXPECT_NE(source->GetTexEnv(tex), copy->GetTexEnv(tex));
  // Each environment points back to its sheet, and a copy has to point to the new one.
  EXPECT_EQ(copy, copy->GetTexEnv(tex)->m_Sheet);
  EXPECT_EQ(*source->FindVector(st), *copy->FindVector(st));
  // The environment keeps a pointer to its scale and offset vector. It must lead into the copy's
  // own storage, or the offset set below would change the source as well.
  EXPECT_EQ(copy->FindVector(st), copy->FindTexEnvProperty(tex)->scaleOffset);
  EXPECT_TRUE(copy->IsColor(PropertyName("_Color")));
  copy->SetTextureOffset(tex, 0.75f, 0);
  EXPECT_EQ(0.5f, source->FindVector(st)->z);
  // Both environments are users of the texture; a UV-scale change reaches both.
  int users = 0;
  for (auto& node : texture.GetTexEnvUsers()) {
    node->SetUVScale(0.5f, 1);
    ++users;
  }
  EXPECT_EQ(2, users);
  source->Release();
  copy->Release();
  // Releasing the sheets unlinks their environments, so the texture keeps no pointers to freed
  // ones.
  EXPECT_TRUE(texture.GetTexEnvUsers().empty());
}

using TexEnvTest = ShaderLabTest;

// A quarter turn maps x to y and y to -x, plus an offset that keeps the pivot in place. For the
// pivot (0.5, 0.5) that offset is (0.5 - 0.5, 0.5 + 0.5) = (0, 1), found in elements 12 and 13.
// The zeros are compared with a tolerance because the cosine of 90 degrees is not exactly 0 in
// floating point.
TEST_F(TexEnvTest, TransformMatrix) {
  TexEnv env;
  env.SetRotationPivot(0.5f, 0.5f);
  env.SetRotation(90);
  EXPECT_NEAR(0.0f, env.m_Matrix[0], 1e-6f);
  EXPECT_FLOAT_EQ(-1.0f, env.m_Matrix[1]);
  EXPECT_FLOAT_EQ(1.0f, env.m_Matrix[4]);
  EXPECT_NEAR(0.0f, env.m_Matrix[5], 1e-6f);
  EXPECT_NEAR(0.0f, env.m_Matrix[12], 1e-6f);
  EXPECT_NEAR(1.0f, env.m_Matrix[13], 1e-6f);
  EXPECT_FALSE(env.m_IsIdentity);
  // Zeroing component 6 of the transform takes the rotation out, and both sine elements are then
  // exactly 0.
  env.SetTransformComponent(6, 0);
  EXPECT_EQ(0.0f, env.m_Matrix[1]);
  EXPECT_EQ(0.0f, env.m_Matrix[4]);

  TexEnv snapped;
  // Scales within rounding distance of 1 are snapped to 1, otherwise the transform would not count
  // as identity.
  snapped.SetScale(1.0000001f, 0.9999999f);
  EXPECT_EQ(1.0f, snapped.m_Transform[0]);
  EXPECT_TRUE(snapped.m_IsIdentity);

  Matrix4x4f m;
  bool identity = false;
  // GetMatrix includes the UV scale, so the result is no identity even though the transform itself
  // is one.
  snapped.SetUVScale(0.5f, 1);
  snapped.GetMatrix(nullptr, m, identity);
  EXPECT_FALSE(identity);
  EXPECT_EQ(0.5f, m[0]);
  EXPECT_EQ(1.0f, m[5]);
}

TEST_F(TexEnvTest, FindTexEnvOrderAndPreparedData) {
  PropertySheet* sheet = new PropertySheet;
  const PropertyName tex("_MainTex");
  FakeTexture globalTexture(21, kTexDim2D);
  g_GlobalProperties->SetTexture(tex, &globalTexture);
  // The sheet's own environment has nothing bound: the global one qualifies.
  sheet->GetOrCreateTexEnvProperty(tex);
  EXPECT_EQ(g_GlobalProperties->GetTexEnv(tex), FindTexEnv(sheet, tex, kTexDimAny));
  FakeTexture own(22, kTexDim2D);
  sheet->SetTexture(tex, &own);
  EXPECT_EQ(sheet->GetTexEnv(tex), FindTexEnv(sheet, tex, kTexDimAny));
  // Both bound textures are 2D, so neither serves a cubemap request and the shared fallback is
  // returned.
  EXPECT_EQ(&GetFallbackTexEnv(kTexDimCUBE), FindTexEnv(sheet, tex, kTexDimCUBE));

  // The fallback of "any" defaults to a 2D texture when prepared.
  TexEnv& fallback = GetFallbackTexEnv(kTexDimAny);
  TexEnvData data;
  fallback.PrepareTexEnvData(tex, sheet, data);
  // The low four bits hold the dimension.
  EXPECT_EQ(kTexDim2D, data.dimAndTexGen & 0xF);
  EXPECT_EQ(1, data.flags);
  EXPECT_EQ(tex, data.nameID);

  int dimension = 0, texGen = 0;
  // Both values start at 0, so reading -1 shows that they were written for the missing property.
  GetTexEnvDimension(sheet, PropertyName("_NotThere"), dimension, texGen);
  EXPECT_EQ(-1, dimension);
  EXPECT_EQ(-1, texGen);
  sheet->Release();
}

// A combiner word packs a scale, an operation and its arguments, and the accessors each take one
// part out. A ternary word names its kind, such as multiply-add, in place of a two-argument
// operation.
TEST(CombinerWordTest, Layout) {
  const uint32_t word = 0x02010103;  // texture * primary double
  EXPECT_EQ(2, CombinerScale(word));
  EXPECT_EQ(kCombTexture, CombinerArg0(word));
  EXPECT_EQ(kCombModulate, CombinerOp(word));
  EXPECT_EQ(kCombPrimary, CombinerArg1(word));
  const uint32_t ternary = 0x0100A201;  // previous * constant + texture
  EXPECT_TRUE(CombinerIsTernary(ternary));
  EXPECT_EQ(kCombTernaryMulAdd, CombinerTernaryKindOf(ternary));
  EXPECT_STREQ("cubemap", GetTextureDimensionName(4));
  EXPECT_STREQ("NONE", GetTextureDimensionName(0));
}

}  // namespace

// Names are remembered per thread in front of the registry: repeats, slot collisions and names
// too long to be remembered must all give the registry's index, and a clean-up must not leave a
// remembered index behind (run in a child process: the clean-up renumbers the run-time names).
TEST(PropertyNames, RepeatedLookUpsAgreeWithTheRegistryThroughACleanUp) {
  // Builds the same 302 names on each call. The number in each name keeps them distinct, and the
  // suffix of 0 to 29 letters varies the length.
  auto names = [] {
    std::vector<std::string> generated;
    unsigned state = 12345;
    for (int i = 0; i < 300; ++i) {
      state = state * 1103515245u + 12345u;
      std::string name = "_Generated" + std::to_string(i);
      name.append(state % 30, static_cast<char>('a' + i % 26));  // some past the remembered length
      generated.push_back(name);
    }
    generated.push_back("_Color");
    generated.push_back("glstate_matrix_mvp");  // a built-in name
    return generated;
  };
  // Records every index once, then asks again three times in reverse order, and finally compares
  // all pairs to make sure that no two names share an index.
  auto consistent = [&](std::vector<int>* indices) {
    const std::vector<std::string> all = names();
    indices->clear();
    for (const std::string& name : all) indices->push_back(PropertyName(name).index);
    for (int round = 0; round < 3; ++round) {
      for (size_t i = all.size(); i-- > 0;) {
        if (PropertyName(all[i]).index != (*indices)[i]) return false;
        // The last name is left out of the text check: it is built in, and such a name may report
        // another spelling, as glstate_light0_diffuse does.
        if (std::string(PropertyName((*indices)[i]).GetName()) != all[i] && i + 1 < all.size())
          return false;
      }
    }
    for (size_t i = 0; i + 1 < indices->size(); ++i)
      for (size_t j = i + 1; j < indices->size(); ++j)
        if ((*indices)[i] == (*indices)[j]) return false;
    return true;
  };
  std::vector<int> before;
  EXPECT_TRUE(consistent(&before));
  // The verdict travels as the exit code, since expectations that fail in the child would not
  // reach the parent. The index comparison stops two short of the end and so covers just the 300
  // generated names, as a built-in name keeps its index through a clean-up.
  EXPECT_EXIT(
      {
        std::vector<int> first;
        std::vector<int> second;
        bool ok = consistent(&first);
        CleanupPropertyNames();
        const int fresh = PropertyName("_NameAfterTheCleanUp").index;
        ok = ok && consistent(&second);
        // The run-time names were numbered again after the clean-up: none keeps its old index.
        for (size_t i = 0; i + 2 < first.size(); ++i) ok = ok && first[i] != second[i];
        ok = ok && fresh != -1;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
