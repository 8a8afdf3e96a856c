/*
 * Feeds small ShaderLab texts to the parser and checks the IntShader that comes out: light modes,
 * path masks, removed passes, queues, subshader choice, default properties and references to other
 * shaders. The fixture routes name lookups to a map at file level, so a shader has to be
 * registered before a text that refers to it is parsed. It also changes the global graphics caps,
 * which decide which passes survive a parse, so a test sets them before parsing. Shaders in the
 * map are deleted at tear-down, while those a test parses for itself belong to that test.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "LogCapture.h"
#include "ShaderLabTestKit.h"
#include "gfx/GraphicsCaps.h"
#include "shaderlab/IntShader.h"
#include "shaderlab/ParserRecords.h"
#include "shaderlab/Pass.h"
#include "shaderlab/PropertySheet.h"
#include "shaderlab/ShaderConversion.h"
#include "shaderlab/ShaderErrors.h"
#include "shaderlab/SubShader.h"
#include "shaderlab/TagNames.h"
#include "shaderlab/TexEnv.h"
#include "strings/StringUtilities.h"

using namespace ShaderLab;

namespace {

// Shaders by name for UsePass, Fallback and Dependency, with instance IDs from 100.
std::map<std::string, std::pair<IntShader*, int>> gShaders;

// Writes outInstanceID only on a hit, and the returned pointer stays owned by the map.
IntShader* LookupShader(const std::string& name, int& outInstanceID) {
  auto it = gShaders.find(name);
  if (it == gShaders.end()) return nullptr;
  outInstanceID = it->second.second;
  return it->second.first;
}

// The member errors holds the messages of the latest parse only, so a test checks them before it
// parses again.
class IntShaderTest : public ShaderLabTest {
 protected:
  void SetUp() override {
    ShaderLabTest::SetUp();
    SetShaderLabShaderLookup(LookupShader);
    // Saved before the four switches below are changed, so that TearDown can put back what other
    // tests expect.
    m_SavedCaps = gGraphicsCaps;
    // With all four features on, a pass is unsupported only where a test switches one of them off.
    gGraphicsCaps.hasFixedFunction = true;
    gGraphicsCaps.hasBlendSquare = true;
    gGraphicsCaps.hasSeparateAlphaBlend = true;
    gGraphicsCaps.hasBlendMinMax = true;
  }
  void TearDown() override {
    // Shaders held in locals of the test body are gone by now, so passes they shared with these
    // through UsePass have already lost that extra reference.
    for (auto& entry : gShaders) delete entry.second.first;
    // The map outlives the fixture. Without this the next test would find pointers to deleted
    // shaders.
    gShaders.clear();
    SetShaderLabShaderLookup(nullptr);
    gGraphicsCaps = m_SavedCaps;
    ShaderLabTest::TearDown();
  }
  // Returns a shader the caller owns, or null when parsing fails. The parse tree is dropped on
  // return, so the shader has to stand without it.
  IntShader* Parse(const std::string& text) {
    errors.Clear();
    std::unique_ptr<ParserShader> tree;
    return ParseShader(text.data(), text.size(), tree, errors, 8);
  }
  // Use each name once per test, because a second registration replaces the pointer that TearDown
  // deletes. The assertion inside leaves only this helper, not the test that called it.
  void Register(const std::string& name, const std::string& text, int instanceID) {
    IntShader* shader = Parse(text);
    ASSERT_NE(nullptr, shader) << text;
    gShaders[name] = {shader, instanceID};
  }
  // Compares the whole text and the warning flag, and ignores the line of the message.
  bool HasMessage(const std::string& message, bool warning) const {
    for (const ShaderError& e : errors.GetErrors())
      if (e.message == message && e.warning == warning) return true;
    return false;
  }

  ShaderErrors errors;
  DeviceCaps m_SavedCaps;
};

TEST_F(IntShaderTest, LightModesAndOptions) {
  std::unique_ptr<IntShader> s(Parse(
      "Shader \"L\" { SubShader {"
      " Pass { Lighting On }"
      " Pass { Tags { \"LightMode\" = \"ForwardBase\" \"RequireOptions\" = \"SoftVegetation\" } }"
      " Pass { Tags { \"LightMode\" = \"Sideways\" } } } }"));
  ASSERT_TRUE(s);
  SubShader& sub = s->GetSubShader(0);
  EXPECT_EQ(kLightModeVertex, sub.GetPass(0)->GetLightMode());
  EXPECT_EQ(kLightModeForwardBase, sub.GetPass(1)->GetLightMode());
  // The light mode sits above bit 16, and bit 0 says that SoftVegetation is required.
  EXPECT_EQ((kLightModeForwardBase << 16) | 1, sub.GetPass(1)->GetLightModeAndOptions());
  // Opened only now, so the message must come from asking for the mode and not from parsing.
  LogCapture log;
  EXPECT_EQ(kLightModeAlways, sub.GetPass(2)->GetLightMode());
  EXPECT_TRUE(log.Contains("Invalid lightMode: Sideways"));
}

// The light mode is remembered between calls: over generated changes of the pass's tags, its
// lighting switch and the tag names, every answer equals the mode worked out from scratch, and
// an invalid mode is reported on every call.
TEST_F(IntShaderTest, LightModeFollowsEveryChange) {
  // Null removes the tag, "Sideways" names no mode, and the mixed spellings check that case is
  // ignored.
  const char* const modes[] = {nullptr,        "Vertex",   "forwardbase", "ForwardAdd",
                               "ShadowCaster", "Sideways", "ALWAYS",      "PrepassFinal"};
  const char* const options[] = {nullptr, "SoftVegetation", "softvegetation Other", "Other"};
  // Works the answer out with nothing remembered. Tag IDs are looked up anew each time, because
  // the test clears the tag names along the way and an ID kept from before would be stale.
  auto expected = [](const Pass& pass, int& modeAndOptions, bool& invalid) {
    const int value = pass.GetTagValue(GetTagID("LIGHTMODE"));
    // Without a LightMode tag the lighting switch decides: Vertex when it is on, Always when it is
    // off.
    int mode = pass.GetState().lighting ? kLightModeVertex : kLightModeAlways;
    invalid = false;
    if (value != -1) {
      mode = -1;
      for (int i = 0; i < kLightModeCount; ++i)
        if (StrICmp(GetTagName(value), GetLightModeName(i)) == 0) mode = i;
      invalid = mode == -1;
      if (invalid) mode = kLightModeAlways;
    }
    const int option = pass.GetTagValue(GetTagID("REQUIREOPTIONS"));
    modeAndOptions = mode << 16;
    // A substring search on the upper-cased value, so "softvegetation Other" sets the bit and
    // "Other" does not.
    if (option != -1 && ToUpper(GetTagName(option)).find("SOFTVEGETATION") != std::string::npos)
      modeAndOptions |= 1;
    return mode;
  };
  Pass* pass = new Pass(0);
  unsigned seed = 12345;
  // A fixed seed makes each run take the same steps, so a reported step can be reproduced. The
  // upper bits are used because the low bits of such a generator repeat after short periods.
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int step = 0; step < 2000; ++step) {
    switch (next(4)) {
      case 0: {
        const char* mode = modes[next(8)];
        if (mode == nullptr)
          pass->GetTags().erase(GetTagID("LIGHTMODE"));
        else
          pass->GetTags()[GetTagID("LIGHTMODE")] = GetTagID(mode);
        break;
      }
      case 1: {
        const char* option = options[next(4)];
        if (option == nullptr)
          pass->GetTags().erase(GetTagID("REQUIREOPTIONS"));
        else
          pass->GetTags()[GetTagID("REQUIREOPTIONS")] = GetTagID(option);
        break;
      }
      case 2:
        pass->GetState().lighting = !pass->GetState().lighting;
        break;
      // A quarter of the steps come here and about one in twenty of those clears the names, some
      // 25 times in 2000 steps. The other visits change nothing, which tests the remembered mode
      // over an idle step.
      default:
        // New IDs for the names: the pass's tag values now stand for the new names of them.
        if (next(20) == 0) {
          ClearTagNames();
          GetTagID("Unrelated");
        }
        break;
    }
    // The second question follows with no change in between, so it can be answered from memory,
    // yet it has to log an invalid mode again. Each round has its own capture, which keeps the
    // expected count at one.
    for (int ask = 0; ask < 2; ++ask) {
      int modeAndOptions = 0;
      bool invalid = false;
      const int mode = expected(*pass, modeAndOptions, invalid);
      LogCapture log;
      ASSERT_EQ(mode, pass->GetLightMode()) << "step " << step;
      ASSERT_EQ(modeAndOptions, pass->GetLightModeAndOptions()) << "step " << step;
      const std::string name = GetTagName(pass->GetTagValue(GetTagID("LIGHTMODE")));
      ASSERT_EQ(invalid ? 1 : 0, log.Count("Invalid lightMode: " + name)) << "step " << step;
    }
  }
  // Passes are reference counted, so the test gives up its reference instead of deleting.
  pass->Release();
}

// Bit 1 stands for vertex lit, 2 for VertexLM, 4 for forward and 8 for prepass. An untagged pass
// has mode Always and gives 1 + 4 = 5, but a lit pass beside it, whose mode is Vertex, narrows
// that to 1. VertexLM with ForwardBase gives 2 + 4 = 6, and a shadow caster adds no bit.
TEST_F(IntShaderTest, RenderPathMasks) {
  struct Case {
    const char* passes;
    int mask;
    bool forwardAdd;
  } cases[] = {
      {"Pass { }", 5, false},
      {"Pass { } Pass { Lighting On }", 1, false},
      {"Pass { Tags { \"LightMode\" = \"VertexLM\" } } Pass { Tags { \"LightMode\" = "
       "\"ForwardBase\" } }",
       6, false},
      {"Pass { Tags { \"LightMode\" = \"ForwardBase\" } } Pass { Tags { \"LightMode\" = "
       "\"ForwardAdd\" } }",
       4, true},
      {"Pass { Tags { \"LightMode\" = \"ShadowCaster\" } }", 0, false},
      {"Pass { Tags { \"LightMode\" = \"PrePassBase\" } }", 8, false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<IntShader> s(
        Parse(std::string("Shader \"M\" { SubShader { ") + c.passes + " } }"));
    ASSERT_TRUE(s) << c.passes;
    s->SelectActiveSubShaders();
    EXPECT_EQ(c.mask, s->GetSubShader(0).GetRenderPathMask()) << c.passes;
    EXPECT_EQ(c.forwardAdd, s->GetSubShader(0).HasForwardAdd()) << c.passes;
  }
}

TEST_F(IntShaderTest, UnsupportedPassesAreRemovedOrSinkTheSubShader) {
  // Set before any parse here, since support is judged while parsing. SrcColor as the source
  // factor multiplies the source by itself, which is what this switch covers.
  gGraphicsCaps.hasBlendSquare = false;
  const std::string unsupported = "Blend SrcColor Zero";
  // An RGBM lightmap pass goes, the subshader stays.
  std::unique_ptr<IntShader> rgbm(Parse("Shader \"R\" { SubShader { Pass { } Pass { " +
                                        unsupported +
                                        " Tags { \"LightMode\" = \"VertexLMRGBM\" } } } }"));
  ASSERT_TRUE(rgbm);
  EXPECT_EQ(1, rgbm->GetSubShader(0).GetTotalPassCount());
  EXPECT_EQ(1, rgbm->GetSubShader(0).GetValidPassCount());
  // A shadow caster stays in the list but is not counted.
  std::unique_ptr<IntShader> shadow(Parse("Shader \"S\" { SubShader { Pass { } Pass { " +
                                          unsupported +
                                          " Tags { \"LightMode\" = \"ShadowCaster\" } } } }"));
  ASSERT_TRUE(shadow);
  EXPECT_EQ(2, shadow->GetSubShader(0).GetTotalPassCount());
  EXPECT_EQ(1, shadow->GetSubShader(0).GetValidPassCount());
  std::unique_ptr<SubShader> copy(shadow->GetSubShader(0).Clone());
  // The clone reports both passes as valid, where the original reports one.
  EXPECT_EQ(2, copy->GetValidPassCount());
  // The sum puts the reference count at 2: the clone holds the same Pass objects as the original
  // instead of copies.
  EXPECT_EQ(3, copy->GetPass(0)->GetRefCount() + 1);
  // Any other unsupported pass sinks the subshader; with nothing left the shader fails.
  EXPECT_EQ(nullptr, Parse("Shader \"U\" { SubShader { Pass { " + unsupported + " } } }"));
  EXPECT_TRUE(HasMessage("No subshaders can run on this graphics card", true));
  // The same failure as above, but an explicit "Fallback Off" keeps the message from being added.
  EXPECT_EQ(nullptr,
            Parse("Shader \"U\" { SubShader { Pass { " + unsupported + " } } Fallback Off }"));
  EXPECT_TRUE(errors.IsEmpty());

  // Without fixed function: only shadow passes may remain.
  gGraphicsCaps.hasFixedFunction = false;
  std::unique_ptr<IntShader> onlyShadow(
      Parse("Shader \"O\" { SubShader { Pass { } Pass { Tags { \"LightMode\" = \"ShadowCaster\" } "
            "} } }"));
  ASSERT_TRUE(onlyShadow);
  EXPECT_TRUE(onlyShadow->GetSubShader(0).HasOnlyShadowPasses());
  // With no shadow pass to keep, nothing is left of the only subshader and the parse fails.
  EXPECT_EQ(nullptr, Parse("Shader \"N\" { SubShader { Pass { } } }"));
}

TEST_F(IntShaderTest, TagNamesAndQueues) {
  const int queue = GetTagID("Queue");
  EXPECT_EQ(queue, GetTagID("QUEUE"));
  EXPECT_EQ(queue, GetTagID("queue"));
  // Names match without regard to case, and asking with another spelling does not replace the
  // stored one.
  EXPECT_EQ("Queue", GetTagName(GetTagID("queue")));
  EXPECT_EQ("<unknown tag>", GetTagName(100000));

  // A queue is a named base plus an optional offset: 3000 + 1, 2000 - 100, or 2000 + 5 with a
  // space in place of the sign. Trailing letters or a bare number make the name undefined, and the
  // queue becomes 2000.
  struct Case {
    const char* text;
    int queue;
  } cases[] = {{"Transparent+1", 3001}, {"Geometry-100", 1900}, {"overlay", 4000},
               {"Geometry 5", 2005},    {"AlphaTest", 2450},    {"Transparentx", 2000},
               {"2500", 2000}};
  for (const Case& c : cases) {
    std::unique_ptr<IntShader> s(
        Parse(std::string("Shader \"Q\" { SubShader { Tags { \"Queue\" = \"") + c.text +
              "\" \"IgnoreProjector\" = \"True\" } Pass { } } }"));
    ASSERT_TRUE(s);
    LogCapture log;
    s->SelectActiveSubShaders();
    EXPECT_EQ(c.queue, s->GetQueue()) << c.text;
    // Expects the message exactly when the queue fell back to 2000. A plain "Geometry" would reach
    // 2000 properly, hence the second condition, though no case here uses it.
    EXPECT_EQ(c.queue == 2000 && std::string(c.text) != "Geometry",
              log.Contains(std::string("Undefined Queue: '") + c.text + "'"))
        << c.text;
    EXPECT_TRUE(s->GetIgnoreProjector());
  }
}

TEST_F(IntShaderTest, SubShaderChoiceByLODAndPath) {
  std::unique_ptr<IntShader> lod(
      Parse("Shader \"D\" { SubShader { LOD 600 Pass { } } SubShader { LOD 200 Pass { } } }"));
  ASSERT_TRUE(lod);
  lod->SetMaximumLOD(300);
  // The limit of 300 rules out the subshader with LOD 600. The choice is read with no
  // SelectActiveSubShaders call in between, so setting the limit has to be enough.
  EXPECT_EQ(1, lod->GetChosenSubShader(0));
  EXPECT_EQ(1, lod->GetChosenSubShader(2));

  const char* vertexLit = "SubShader { Pass { Tags { \"LightMode\" = \"Vertex\" } } }";
  const char* forward = "SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } } }";
  std::unique_ptr<IntShader> a(Parse(std::string("Shader \"A\" { ") + vertexLit + forward + " }"));
  a->SelectActiveSubShaders();
  EXPECT_EQ(0, a->GetChosenSubShader(0));
  // The arguments are bit positions in the path mask: 0 for vertex lit, 2 for forward. A forward
  // subshader behind a vertex-lit one is not chosen for path 2, while in the reverse order below
  // both paths find theirs.
  EXPECT_EQ(-1, a->GetChosenSubShader(2));
  std::unique_ptr<IntShader> b(Parse(std::string("Shader \"B\" { ") + forward + vertexLit + " }"));
  b->SelectActiveSubShaders();
  EXPECT_EQ(2 - 2, b->GetChosenSubShader(2));
  EXPECT_EQ(1, b->GetChosenSubShader(0));
}

TEST_F(IntShaderTest, PropertiesBecomeTheDefaultSheet) {
  std::unique_ptr<IntShader> s(
      Parse("Shader \"P\" { Properties { _Color (\"c\", Color) = (1, 0.5, 0, 1) _R (\"r\", Range "
            "(0.01, 1)) = 0.25"
            " _MainTex (\"t\", 2D) = \"white\" {} } SubShader { Pass { Color [_Color] } } }"));
  ASSERT_TRUE(s);
  PropertySheet* sheet = s->GetProperties();
  EXPECT_TRUE(sheet->IsColor(PropertyName("_Color")));
  EXPECT_EQ(Vector4f(1, 0.5f, 0, 1), *sheet->FindVector(PropertyName("_Color")));
  EXPECT_FLOAT_EQ(0.25f, *sheet->FindFloat(PropertyName("_R")));
  ASSERT_NE(nullptr, sheet->GetTexEnv(PropertyName("_MainTex")));
  EXPECT_EQ(kTexDim2D, sheet->GetTexEnv(PropertyName("_MainTex"))->m_DeclaredDim);
  // The text sets no scale or offset, so the companion vector starts at scale 1, 1 and offset 0,
  // 0.
  EXPECT_EQ(Vector4f(1, 1, 0, 0), *sheet->FindVector(PropertyName("_MainTex_ST")));
  // A reference into the shader s, which must stay alive until the check further down.
  const std::vector<int>& used = s->GetSubShader(0).GetUsedProperties();
  std::unique_ptr<IntShader> offset(
      Parse("Shader \"O\" { SubShader { Pass { Offset -2, -1.7 ZWrite Off ColorMask RGB } } }"));
  ASSERT_TRUE(offset);
  const PassState& state = offset->GetSubShader(0).GetPass(0)->GetState();
  // The second number of Offset becomes a whole number by dropping the fraction: -1.7 gives -1,
  // not -2. The first one stays a float as the slope factor.
  EXPECT_EQ(-1, state.rasterDesc.depthBias);
  EXPECT_EQ(-2.0f, state.rasterDesc.slopeScaledDepthBias);
  EXPECT_EQ(0, state.depthDesc.depthWrite);
  // 14 is 8 + 4 + 2, the three colour bits; the remaining bit 1 is alpha.
  EXPECT_EQ(14, state.blendDesc.renderTargetWriteMask);
  EXPECT_NE(used.end(), std::find(used.begin(), used.end(), PropertyName("_Color").index));
  PropertySheet* copy = s->CreatePropertiesCopy();
  // The copy has texture environments of its own, so changing one sheet leaves the other alone.
  EXPECT_NE(sheet->GetTexEnv(PropertyName("_MainTex")), copy->GetTexEnv(PropertyName("_MainTex")));
  copy->Release();
}

TEST_F(IntShaderTest, UsePassFallbackAndDependencies) {
  Register("Other",
           "Shader \"Other\" { SubShader { Pass { Name \"Base\" } Pass { Name \"Extra\" } } }",
           100);
  Register("Other/Inner", "Shader \"Other/Inner\" { SubShader { Pass { Name \"Base\" } } }", 101);

  // The pass is declared as "Base" but must be asked for in upper case; "Other/Base" fails further
  // down.
  std::unique_ptr<IntShader> used(Parse("Shader \"U\" { SubShader { UsePass \"Other/BASE\" } }"));
  ASSERT_TRUE(used);
  ASSERT_EQ(1, used->GetSubShader(0).GetTotalPassCount());
  // UsePass shares the Pass object itself, which is why its reference count is 2.
  EXPECT_EQ(gShaders["Other"].first->GetSubShader(0).GetPass(0), used->GetSubShader(0).GetPass(0));
  EXPECT_EQ(2, used->GetSubShader(0).GetPass(0)->GetRefCount());
  EXPECT_EQ(std::vector<int>{100}, used->GetDependencyShaders());

  EXPECT_EQ(nullptr, Parse("Shader \"U\" { SubShader { UsePass \"Other/Base\" } }"));
  // The text is split at its last slash, giving shader "Other/Inner" and pass "BASE". A split at
  // the first one would look in "Other", and the ID would be 100.
  std::unique_ptr<IntShader> inner(
      Parse("Shader \"U\" { SubShader { UsePass \"Other/Inner/BASE\" } }"));
  ASSERT_TRUE(inner);
  EXPECT_EQ(std::vector<int>{101}, inner->GetDependencyShaders());

  EXPECT_EQ(nullptr, Parse("Shader \"U\" { SubShader { UsePass \"BASE\" } }"));
  EXPECT_TRUE(HasMessage("UsePass: unable to separate shader/passname part in 'BASE'", false));
  const std::string longName(300, 'x');
  EXPECT_EQ(nullptr, Parse("Shader \"U\" { SubShader { UsePass \"" + longName + "/BASE\" } }"));
  EXPECT_TRUE(HasMessage("UsePass: shader name too long in '" + longName + "/BASE'", false));

  // The comparison is by name, as "Self" is never registered. The parse still succeeds, with a
  // warning and an empty fallback name.
  std::unique_ptr<IntShader> self(
      Parse("Shader \"Self\" { SubShader { Pass { } } Fallback \"Self\" }"));
  ASSERT_TRUE(self);
  EXPECT_TRUE(HasMessage("can't fallback to the same shader name 'Self'", true));
  EXPECT_EQ("", self->GetFallbackName());

  // Stays open over both parses below, so the console text gathers the messages of each.
  LogCapture log;
  std::unique_ptr<IntShader> withFallback(
      Parse("Shader \"F\" { SubShader { Pass { } } Fallback \"Other\" Dependency \"Base\" = "
            "\"Other/Inner\""
            " Dependency \"Gone\" = \"Missing\" }"));
  ASSERT_TRUE(withFallback);
  // One subshader of its own plus the one taken from the fallback.
  EXPECT_EQ(2, withFallback->GetSubShaderCount());
  // 100 comes from the fallback and 101 from the dependency "Base". The missing shader adds no ID
  // and is only logged.
  EXPECT_EQ((std::vector<int>{100, 101}), withFallback->GetDependencyShaders());
  EXPECT_EQ("Other/Inner", *withFallback->GetDependency("Base"));
  // Dependency names are case-sensitive, unlike tag names.
  EXPECT_EQ(nullptr, withFallback->GetDependency("base"));
  EXPECT_NE(std::string::npos,
            log.Console().find("Shader 'F': dependency 'Gone' shader 'Missing' not found\n"));
  std::unique_ptr<IntShader> lost(
      Parse("Shader \"G\" { SubShader { Pass { } } Fallback \"Nowhere\" }"));
  EXPECT_NE(std::string::npos,
            log.Console().find("Shader 'G': fallback shader 'Nowhere' not found\n"));
}

}  // namespace
