/*
 * Shader texts go through the parser, and the resulting tree of sub-shaders, passes, stages and
 * programs is compared field by field with expected encoded numbers. Parse empties the shared
 * error list before it runs, so the list describes the latest text alone, and it returns null when
 * the text does not parse. PassAt then reaches one pass by its two indices. Some mistakes only add
 * a message and still give a result, while syntax errors give a message and no result, and the
 * tests keep these two outcomes apart.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ShaderLabTestKit.h"
#include "shaderlab/ParserRecords.h"
#include "shaderlab/PropertyName.h"
#include "shaderlab/ShaderErrors.h"
#include "shaderlab/ShaderKeywords.h"
#include "shaderlab/ShaderLabParser.h"
#include "shaderlab/TagNames.h"

using namespace ShaderLab;

namespace {

class ShaderLabGrammarTest : public ShaderLabTest {
 protected:
  // The renderer number decides which sub-programs survive: 8 keeps the "gles " ones and those
  // without a name. Clearing first matters because several tests parse more than once and count
  // the messages afterwards.
  std::unique_ptr<ParserShader> Parse(const std::string& text, int renderer = 8) {
    errors.Clear();
    return ParseShaderText(text.data(), text.size(), renderer, errors);
  }
  // The indices are checked by at(), which throws when one is out of range, but the cast is not
  // checked. Use it only for a slot filled by a Pass block, since UsePass and GrabPass entries in
  // the same list have other record types.
  const ParserPass& PassAt(const ParserShader& s, int sub, int pass) {
    return static_cast<const ParserPass&>(*s.subShaders.at(sub)->passes.at(pass));
  }
  ShaderErrors errors;
};

// The built-in error shader, as the shader assets parse it.
const char kGrammarErrorShader[] =
    "Shader \"Default\" {\tSubShader { Tags { \"ForceSupported\" = \"True\" } Pass{ Cull Off "
    "SetTexture[_Dummy] { constantColor (1,0,1,1) combine constant }}}\t \n}";

TEST_F(ShaderLabGrammarTest, MinimalShaderHasDefaultState) {
  auto s = Parse("Shader \"A\" { SubShader { Pass { } } }");
  ASSERT_TRUE(s);
  EXPECT_EQ("A", s->name);
  // The name stays readable through the global accessor after the parse has returned.
  EXPECT_EQ("A", GetCurrentShaderName());
  ASSERT_EQ(1u, s->subShaders.size());
  const ParserState& st = PassAt(*s, 0, 0).state;
  EXPECT_EQ(4, st.zTest);
  EXPECT_EQ(2, st.cull);
  EXPECT_TRUE(st.zWrite);
  // The mask has one bit per channel: RGB together is 14 and A is 1, so 15 writes all four.
  EXPECT_EQ(15, st.colorMask);
  // Factor 1 is One and 0 is Zero, so the default replaces what is in the target, for colour and
  // alpha alike.
  EXPECT_EQ(1, st.srcBlend);
  EXPECT_EQ(0, st.dstBlend);
  EXPECT_EQ(1, st.srcBlendAlpha);
  EXPECT_EQ(0, st.dstBlendAlpha);
  // Without a Fog block the mode stays at -1, which differs from what a Mode word gives, such as 3
  // for Exp2.
  EXPECT_EQ(-1, st.fogMode);
  // A state value is either a literal in val or a property index in ref. The fog defaults are
  // references, so they follow named properties unless a Fog block replaces them.
  EXPECT_EQ(PropertyName("korva_FogStart").index, st.fogStart.ref);
  EXPECT_EQ(PropertyName("korva_FogColor").index, st.fogColor.ref);
  EXPECT_TRUE(errors.IsEmpty());
}

// A block starts with the state gathered so far around it, so the position of a command matters.
// ZWrite Off reaches the passes inside the Category but not the second SubShader, which stands
// outside it.
TEST_F(ShaderLabGrammarTest, BlocksInheritTheirSurroundings) {
  auto s = Parse(
      "Shader \"A\" {"
      " Category { ZWrite Off Tags { \"Queue\" = \"Geometry\" }"
      "   SubShader { Tags { \"Queue\" = \"Transparent\" } Pass { } Cull Front Pass { } } }"
      " SubShader { Cull Front Pass { Blend SrcAlpha OneMinusSrcAlpha } Pass { } }"
      " Fallback \"Diffuse\", 1 }");
  ASSERT_TRUE(s);
  ASSERT_EQ(2u, s->subShaders.size());
  EXPECT_FALSE(PassAt(*s, 0, 0).state.zWrite);
  // This pass stands before Cull Front and keeps the default 2, while the next one stands after it
  // and gets 1.
  EXPECT_EQ(2, PassAt(*s, 0, 0).state.cull);
  EXPECT_EQ(1, PassAt(*s, 0, 1).state.cull);
  EXPECT_TRUE(PassAt(*s, 1, 0).state.zWrite);
  EXPECT_EQ(1, PassAt(*s, 1, 0).state.cull);
  EXPECT_EQ(1, PassAt(*s, 1, 1).state.cull);
  // Category and SubShader both set the Queue tag, and the outer value is kept. Looking the tag up
  // as "queue" also shows that tag names ignore case.
  EXPECT_EQ(GetTagID("Geometry"), s->subShaders[0]->tags.at(GetTagID("queue")));
  const ParserState& blend = PassAt(*s, 1, 0).state;
  // A single pair of factors fills the colour and the alpha fields: SrcAlpha is 5 and
  // OneMinusSrcAlpha is 10.
  EXPECT_EQ(5, blend.srcBlend);
  EXPECT_EQ(5, blend.srcBlendAlpha);
  EXPECT_EQ(10, blend.dstBlend);
  EXPECT_EQ(10, blend.dstBlendAlpha);
  // Blend was set inside the sibling pass, so it ends with that pass and does not leak into this
  // one.
  EXPECT_EQ(1, PassAt(*s, 1, 1).state.srcBlend);
  // The number after the comma is accepted and does not become part of the name.
  EXPECT_EQ("Diffuse", s->fallback);
}

TEST_F(ShaderLabGrammarTest, PropertiesBlock) {
  auto s = Parse(
      "Shader \"P\" { Properties {"
      " _Color (\"Main\", Color) = (1, 0.5, 0, 1)"
      " _V (\"V\", Float) = (1, 2, 3, 4)"
      " _F (\"F\", Float) = 3"
      " _R (\"R\", Range (0.01, 1)) = 0.25"
      " _MainTex (\"Base\", 2D) = \"white\" { TexGen CubeReflect Matrix [_M] LightmapMode }"
      " _Cube (\"C\", Cube) = \"grey\" {}"
      " } SubShader { Pass { } } }");
  ASSERT_TRUE(s);
  ASSERT_EQ(6u, s->properties.size());
  EXPECT_EQ(kPropColor, s->properties[0].type);
  EXPECT_EQ(0.5f, s->properties[0].values[1]);
  // The property is declared Float, but its value has four components, and the value decides the
  // type.
  EXPECT_EQ(kPropVector, s->properties[1].type);
  EXPECT_EQ(4.0f, s->properties[1].values[3]);
  EXPECT_EQ(kPropFloat, s->properties[2].type);
  EXPECT_EQ(3.0f, s->properties[2].values[0]);
  EXPECT_EQ(kPropRange, s->properties[3].type);
  // A range stores its default first and then its limits: Range (0.01, 1) = 0.25 becomes 0.25,
  // 0.01, 1.
  EXPECT_FLOAT_EQ(0.25f, s->properties[3].values[0]);
  EXPECT_FLOAT_EQ(0.01f, s->properties[3].values[1]);
  EXPECT_EQ(1.0f, s->properties[3].values[2]);
  const ParserTextureProperty& t = s->properties[4].texture;
  EXPECT_EQ(kPropTexture, s->properties[4].type);
  EXPECT_EQ("white", t.defaultTexture);
  // The dimension words have fixed numbers, 2 for 2D and 4 for Cube.
  EXPECT_EQ(2, t.dimension);
  EXPECT_EQ(4, t.texGen);
  // A bracketed name is stored without its brackets.
  EXPECT_EQ("_M", t.matrixName);
  EXPECT_EQ(4, s->properties[5].texture.dimension);
  EXPECT_EQ("Main", s->properties[0].description);
}

// A combine is packed into four bytes. The top byte is the scale (1, 2 for double, 4 for Quad),
// the next is the first source, the lowest is the last source, and the byte between them holds the
// operation. Sources are previous 0, texture 1, constant 2 and primary 3, plus 4 for the alpha of
// a source and 8 for one minus it.
TEST_F(ShaderLabGrammarTest, CombinerWordsAndStages) {
  auto s = Parse(
      "Shader \"C\" { SubShader { Pass {"
      " SetTexture [_A] { combine texture * primary double }"
      " SetTexture [_B] { combine previous + texture }"
      " SetTexture [_C] { combine texture * primary, texture }"
      " SetTexture [_D] { combine previous * constant + texture Quad, one - texture alpha"
      "   constantColor [_Tint] Matrix [_Rot] }"
      " SetTexture [_E] { combine texture lerp(texture) previous }"
      " SetTexture [_F] }}}");
  // The list is tested first because begin() of an empty list must not be dereferenced while the
  // failure message is built.
  ASSERT_TRUE(s) << (errors.IsEmpty() ? "" : errors.GetErrors().begin()->message);
  const auto& st = PassAt(*s, 0, 0).textureStages;
  ASSERT_EQ(6u, st.size());
  // Scale 2, texture 1, multiply 01, primary 3. The add in the next stage has 02 in the same byte.
  EXPECT_EQ(0x02010103u, st[0].colorCombine);
  EXPECT_EQ(0x01000201u, st[1].colorCombine);
  EXPECT_EQ(0x01010103u, st[2].colorCombine);
  // In the part after the comma a source reads its alpha, so texture is 1 + 4 = 5 and the unused
  // last source is previous, 0 + 4.
  EXPECT_EQ(0x01050004u, st[2].alphaCombine);
  // With three sources the middle byte carries the third one in its low half: A2 is multiply-add
  // with constant 2. The lerp stage below has 81, with texture 1 as its factor.
  EXPECT_EQ(0x0400A201u, st[3].colorCombine);
  // One minus the texture's alpha is 8 + 4 + 1 = 0x0D.
  EXPECT_EQ(0x010D0004u, st[3].alphaCombine);
  EXPECT_TRUE(st[3].hasConstantColor);
  EXPECT_EQ(PropertyName("_Tint").index, st[3].constantColor.ref);
  EXPECT_EQ(PropertyName("_Rot").index, st[3].matrix);
  EXPECT_EQ(0x01018100u, st[4].colorCombine);
  // A stage without a block still gets a combine: the texture alone at scale 1.
  EXPECT_EQ(0x01010000u, st[5].colorCombine);
  EXPECT_EQ(PropertyName("_F").index, st[5].texture);
}

TEST_F(ShaderLabGrammarTest, StateCommands) {
  auto s = Parse(
      "Shader \"S\" { SubShader { LOD 200 Pass { Name \"base\" ZTest Greater ZWrite Off"
      " AlphaTest GEqual [_Cutoff] ColorMask RGB Lighting On SeparateSpecular On Offset -2, -1.7"
      " Color (1, 0, 0) Material { Diffuse [_Color] Shininess 0.5 }"
      " Fog { Mode Exp2 Density 0.1 Range 1, [_End] Color (1,1,1,1) }"
      " BlendOp Max, Min Blend One Zero, SrcAlpha DstAlpha ColorMaterial AmbientAndDiffuse"
      " BindChannels { Bind \"vertex\", vertex Bind \"texcoord\", texcoord Bind \"normal\", color }"
      " Tags { LightMode = Vertex } } } }");
  ASSERT_TRUE(s);
  EXPECT_EQ(200, s->subShaders[0]->LOD);
  const ParserState& st = PassAt(*s, 0, 0).state;
  // Pass names are stored in upper case, which lets a UsePass reference match whatever case the
  // author of the pass used.
  EXPECT_EQ("BASE", st.name);
  EXPECT_EQ(5, st.zTest);
  EXPECT_FALSE(st.zWrite);
  EXPECT_EQ(7, st.alphaTest);
  EXPECT_EQ(PropertyName("_Cutoff").index, st.alphaRef.ref);
  EXPECT_EQ(14, st.colorMask);
  EXPECT_TRUE(st.lighting);
  EXPECT_TRUE(st.separateSpecular);
  EXPECT_EQ(-2.0f, st.offsetFactor);
  EXPECT_FLOAT_EQ(-1.7f, st.offsetUnits);
  // A colour with three components gets 1 as its fourth.
  EXPECT_EQ(1.0f, st.color.w.val);
  EXPECT_EQ(PropertyName("_Color").index, st.diffuse.ref);
  EXPECT_EQ(0.5f, st.shininess.val);
  EXPECT_EQ(3, st.fogMode);
  EXPECT_FLOAT_EQ(0.1f, st.fogDensity.val);
  // The two ends of Range are independent, so one can be a literal and the other a property.
  EXPECT_EQ(1.0f, st.fogStart.val);
  EXPECT_EQ(PropertyName("_End").index, st.fogEnd.ref);
  // The operation after the comma applies to alpha only: Max is 4 for colour and Min is 3 for
  // alpha.
  EXPECT_EQ(4, st.blendOp);
  EXPECT_EQ(3, st.blendOpAlpha);
  EXPECT_EQ(1, st.srcBlend);
  EXPECT_EQ(7, st.dstBlendAlpha);
  EXPECT_EQ(2, st.colorMaterial);
  // The array is indexed by target and holds the source, so entry 1 is the vertex target fed by
  // source 0, and -1 marks a target nothing is bound to.
  EXPECT_EQ(0, st.channels.sources[1]);
  EXPECT_EQ(3, st.channels.sources[4]);
  EXPECT_EQ(-1, st.channels.sources[2]);
  // Binding normal (1) to color (2) is refused with a message, the target stays unbound and the
  // parse still succeeds.
  EXPECT_EQ(1u, errors.GetErrors().size());
  EXPECT_EQ("Invalid channel binding (1 to 2)", errors.GetErrors().begin()->message);
  // Tags may be written without quotes, and the case of both name and value is ignored.
  EXPECT_EQ(GetTagID("vertex"), st.tags.at(GetTagID("LIGHTMODE")));
}

TEST_F(ShaderLabGrammarTest, ProgramsAndRendererFilter) {
  const std::string text =
      "Shader \"G\" { SubShader { Pass {"
      " Program \"vp\" {"
      "  SubProgram \"gles \" { Keywords { \"LIGHTMAP_ON\" \"MY_NEW_KEY\" } Bind \"vertex\" ATTR0"
      "    Vector 3 [_Color] Matrix 0 [_M] 3 SetTexture [_MainTex] 2D SetTexture 4 [_Other] Cube"
      "    \"!!GLES\n first\" \"!!GLES second\" }"
      "  SubProgram \"glesdesktop \" { \"desktop\" }"
      "  SubProgram { ConstBuffer \"cb\" 64 Float 1 [_InBuffer] BindCB \"cb\" 2 \"plain\" }"
      " }"
      " Program \"vp\" { }"
      " Program \"xx\" { }"
      "} } }";
  auto s = Parse(text, 8);
  ASSERT_TRUE(s);
  const ParserPass& p = PassAt(*s, 0, 0);
  // Slot 1 belongs to "vp"; the later "xx" block must leave slot 2 empty.
  ASSERT_TRUE(p.programs[1]);
  EXPECT_TRUE(p.programs[1]->empty());  // the second "vp" replaced the first
  EXPECT_FALSE(p.programs[2]);
  ASSERT_EQ(2u, errors.GetErrors().size());
  // Both messages are searched for in the whole list, so the test does not rely on their order.
  bool sawExists = false, sawHadErrors = false;
  for (const ShaderError& e : errors.GetErrors()) {
    sawExists |= e.message == "Shader program of type 'vp' already exists";
    sawHadErrors |= e.message == "Shader program had errors";
  }
  EXPECT_TRUE(sawExists);
  EXPECT_TRUE(sawHadErrors);

  // The first Program block is cut out of the text up to the empty "vp" block, because in the full
  // text that second block replaces it and nothing would be left to inspect.
  auto first = Parse("Shader \"G\" { SubShader { Pass {" +
                         text.substr(text.find(" Program"),
                                     text.find(" Program \"vp\" { }") - text.find(" Program")) +
                         "} } }",
                     8);
  ASSERT_TRUE(first);
  const ParserSubPrograms& subs = *PassAt(*first, 0, 0).programs[1];
  ASSERT_EQ(2u, subs.size());
  const ParserSubProgram& gles = *subs[0];
  // Of several program strings in one sub-program the last one is kept.
  EXPECT_EQ("!!GLES second", gles.text);
  // Keywords become bits in a 64-bit mask, so the shifted ones must be 64 bits wide. LIGHTMAP_ON
  // is built in at bit 13, and asking again for the new name returns the number the parser gave
  // it.
  EXPECT_EQ((uint64_t(1) << 13) | (uint64_t(1) << CreateShaderKeyword("MY_NEW_KEY")),
            gles.keywords);
  // ATTR0 is channel 13, and it is fed by source 0, the vertex position.
  EXPECT_EQ(0, gles.channels.sources[13]);
  ASSERT_EQ(1u, gles.vectorParams.size());
  EXPECT_EQ(4, gles.vectorParams[0].dimension);
  EXPECT_EQ(3, gles.vectorParams[0].index);
  ASSERT_EQ(1u, gles.matrixParams.size());
  EXPECT_EQ(3, gles.matrixParams[0].rows);
  ASSERT_EQ(2u, gles.textureParams.size());
  // Without a number the texture takes unit 0, while the second one names unit 4 itself.
  EXPECT_EQ(0, gles.textureParams[0].unit);
  EXPECT_EQ(4, gles.textureParams[1].unit);
  EXPECT_EQ(4, gles.textureParams[1].dimension);
  const ParserSubProgram& plain = *subs[1];
  EXPECT_EQ("plain", plain.text);
  // The Float follows ConstBuffer, so it is filed under that buffer and not under the sub-program.
  EXPECT_TRUE(plain.vectorParams.empty());
  ASSERT_EQ(1u, plain.constantBuffers.size());
  EXPECT_EQ(1u, plain.constantBuffers[0].vectorParams.size());
  EXPECT_EQ(2, plain.bufferBindings[0].bindIndex);

  auto desktop = Parse("Shader \"G\" { SubShader { Pass {" +
                           text.substr(text.find(" Program"),
                                       text.find(" Program \"vp\" { }") - text.find(" Program")) +
                           "} } }",
                       10);
  ASSERT_TRUE(desktop);
  // Renderer 10 drops the "gles " variant and takes the "glesdesktop " one.
  EXPECT_EQ("desktop", (*PassAt(*desktop, 0, 0).programs[1])[0]->text);
  auto es1 = Parse("Shader \"G\" { SubShader { Pass {" +
                       text.substr(text.find(" Program"),
                                   text.find(" Program \"vp\" { }") - text.find(" Program")) +
                       "} } }",
                   7);
  // Renderer 7 filters nothing out.
  EXPECT_EQ(3u, PassAt(*es1, 0, 0).programs[1]->size());
}

TEST_F(ShaderLabGrammarTest, FailuresGiveOneParseErrorAndNoResult) {
  const char* const failing[] = {
      "Shader \"A\" { SubShader { Pass { } }",
      // A texture property without its braces leaves the scanner in the texture words.
      "Shader \"A\" { Properties { _T (\"t\", 2D) = \"white\" _C (\"c\", Color) = (1,1,1,1) } }",
      // Bind after SetTexture inside a sub-program reads the channel as an identifier.
      "Shader \"A\" { SubShader { Pass { Program \"vp\" { SubProgram { SetTexture [_T] 2D "
      "Bind \"vertex\" Vertex } } } } }",
      "Shader \"A\" { Blend }",
  };
  for (const char* text : failing) {
    EXPECT_FALSE(Parse(text)) << text;
    // The parser stops at the first syntax error, so a text gives one message.
    ASSERT_EQ(1u, errors.GetErrors().size()) << text;
    EXPECT_EQ("Parse error: syntax error", errors.GetErrors().begin()->message);
  }
  // The same texture property followed by a Float property still reads.
  EXPECT_TRUE(
      Parse("Shader \"A\" { Properties { _T (\"t\", 2D) = \"white\" _F (\"f\", Float) = 1 } }"));

  // The directive numbers the line after it, so the stray bracket on that line is reported at 7
  // and not at 4.
  EXPECT_FALSE(Parse("Shader \"A\" {\n\n#LINE 7\n SubShader { Pass { ] } } }"));
  EXPECT_EQ(7, errors.GetErrors().begin()->line);
}

// The braces balance and the words are valid, so depth alone causes the failure. It must end in a
// message and a null result, not in a crash.
TEST_F(ShaderLabGrammarTest, DeepNestingExhaustsTheParserStack) {
  std::string text = "Shader \"Deep\" { ";
  for (int i = 0; i < 6000; ++i) text += "Category { ";
  for (int i = 0; i < 6000; ++i) text += "} ";
  text += "}";
  EXPECT_FALSE(Parse(text));
  ASSERT_FALSE(errors.IsEmpty());
  EXPECT_EQ("Parse error: memory exhausted", errors.GetErrors().begin()->message);
}

TEST_F(ShaderLabGrammarTest, LinksAndTheErrorShader) {
  auto s = Parse(
      "Shader \"L\" { SubShader { UsePass \"Other/BASE\" GrabPass { Name \"grab\" \"_Grab\""
      " Tags { \"A\" = \"B\" } } } Dependency \"Base\" = \"Diffuse\" Fallback Off }");
  ASSERT_TRUE(s);
  // Fallback Off is recorded as a flag, which differs from having no Fallback line.
  EXPECT_TRUE(s->fallbackOff);
  ASSERT_EQ(1u, s->dependencies.size());
  EXPECT_EQ("Diffuse", s->dependencies[0].second);
  ASSERT_EQ(2u, s->subShaders[0]->passes.size());
  // Passes of different kinds share one list in text order, so the position tells which record
  // type to cast to.
  EXPECT_EQ("Other/BASE", static_cast<const ParserUsePass&>(*s->subShaders[0]->passes[0]).name);
  const auto& grab = static_cast<const ParserGrabPass&>(*s->subShaders[0]->passes[1]);
  EXPECT_EQ("GRAB", grab.name);
  // The name is changed to upper case but the texture name keeps its own case, since properties
  // are looked up by it.
  EXPECT_EQ("_Grab", grab.textureName);
  EXPECT_EQ(1u, grab.tags.size());

  auto e = Parse(kGrammarErrorShader);
  ASSERT_TRUE(e);
  const ParserPass& p = PassAt(*e, 0, 0);
  EXPECT_EQ(0, p.state.cull);
  ASSERT_EQ(1u, p.textureStages.size());
  // Without a comma the same combine serves colour and alpha. Constant is source 2, and the
  // constant (1,0,1,1) gives the magenta of the error shader.
  EXPECT_EQ(0x01020000u, p.textureStages[0].colorCombine);
  EXPECT_EQ(0x01020000u, p.textureStages[0].alphaCombine);
  EXPECT_EQ(1.0f, p.textureStages[0].constantColor.z.val);
}

}  // namespace
