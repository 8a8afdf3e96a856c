/*
 * Shader text is turned into tokens, and these are written as one string, so a whole scan can be
 * compared at once. A token reads as its kind, its value if it has one, and "@" with its line
 * number. Many words have a meaning only after a certain command, so the scanner switches modes as
 * it goes, and the rows show when a mode begins and ends. Scan drops the messages; tests that need
 * them pass their own error list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shaderlab/ShaderErrors.h"
#include "shaderlab/ShaderLabParser.h"

using ShaderLab::ScanShaderTokens;

namespace {

std::string Join(const std::vector<std::string>& tokens) {
  std::string out;
  // The separator is added only once something has been written, so an empty token list gives an
  // empty string.
  for (const std::string& t : tokens) out += (out.empty() ? "" : " | ") + t;
  return out;
}

std::string Scan(const std::string& text) {
  ShaderErrors errors;
  return Join(ScanShaderTokens(text, errors));
}

struct ScanCase {
  const char* text;
  const char* tokens;
};

// ZTest and AlphaTest read one comparison word, and then the mode ends: after "ZTest True" the
// word Less is a plain identifier. Off ends it too, and so does a closing brace after ColorMask.
// Cull, in contrast, still reads a second value.
TEST(ShaderLabScannerTest, TokensFollowTheModes) {
  // Some rows depend on exact characters. "Previous Alpha" with one space is a single source, 0 +
  // 4, but with two spaces it is two tokens. Comments nest, so the first closing mark does not end
  // an outer one. A string over several lines carries the line where it ends. The pairs \r\n and
  // \n\r count as one line break, as does a lone \r.
  const ScanCase cases[] = {
      {"subshader SUBSHADER SubShader SubShaders",
       "SubShader@1 | SubShader@1 | SubShader@1 | Identifier SubShaders@1"},
      {"ZTest True Less", "ZTest@1 | CompareValue 4@1 | Identifier Less@1"},
      {"ZTest Off Less", "ZTest@1 | Off@1 | Identifier Less@1"},
      {"AlphaTest Greater [_Cutoff]", "AlphaTest@1 | CompareValue 5@1 | BracketName _Cutoff@1"},
      {"Blend ConstantColor OneMinusConstantAlpha", "Blend@1 | BlendFactor 1@1 | BlendFactor 0@1"},
      {"ColorMask RGB", "ColorMask@1 | ColorMaskValue 14@1"},
      {"ColorMask 0", "ColorMask@1 | ColorMaskValue 0@1"},
      {"ColorMask A", "ColorMask@1 | ColorMaskValue 1@1"},
      {"ColorMask Off", "ColorMask@1 | Off@1"},
      {"ColorMask } x", "ColorMask@1 | '}'@1 | Identifier x@1"},
      {"Bind \"vertex\" TexCoord0", "Bind@1 | String vertex@1 | ChannelValue 5@1"},
      {"Bind \"vertex\", TexCoord Color",
       "Bind@1 | String vertex@1 | ','@1 | ChannelValue 4@1 | Color@1"},
      {"Bind \"x\" ATTR15", "Bind@1 | String x@1 | ChannelValue 28@1"},
      {"SetTexture [_MainTex] { combine texture * primary } Pass",
       "SetTexture@1 | BracketName _MainTex@1 | '{'@1 | Combine@1 | CombineSource 1@1 | '*'@1 | "
       "CombineSource 3@1 | '}'@1 | Pass@1"},
      {"SetTexture Previous  Alpha", "SetTexture@1 | CombineSource 0@1 | Identifier Alpha@1"},
      {"SetTexture Previous Alpha", "SetTexture@1 | CombineSource 4@1"},
      {"SetTexture TexGen CubeReflect One", "SetTexture@1 | TexGen@1 | TexGenValue 4@1 | One@1"},
      {"-.5 - 5 2D 2.5",
       "Number -0.5@1 | '-'@1 | Number 5@1 | TextureDimensionValue 2@1 | Number 2.5@1"},
      {"1e5", "Number 1@1 | Identifier e5@1"},
      {"/* a /* b */ c */ Pass", "Pass@1"},
      {"/* a **/ Pass", "Pass@1"},
      {"\"a\nb\nc\" Pass", "String a\nb\nc@3 | Pass@3"},
      {"a\r\nb\n\rc\rd\ne",
       "Identifier a@1 | Identifier b@2 | Identifier c@3 | Identifier d@4 | Identifier e@5"},
      {"#LINE 7\nPass", "Pass@7"},
      {"#LINEX #pragma", "Identifier #LINEX@1 | Identifier #pragma@1"},
      {"Fog { Mode Exp2 Color (1,1,1,1) } Color",
       "Fog@1 | '{'@1 | Mode@1 | FogModeValue 3@1 | Color@1 | '('@1 | Number 1@1 | ','@1 | Number "
       "1@1 | "
       "','@1 | Number 1@1 | ','@1 | Number 1@1 | ')'@1 | '}'@1 | Color@1"},
      {"ColorMaterial // x\n AmbientAndDiffuse Pass",
       "ColorMaterial@1 | ColorMaterialValue 2@1 | Pass@1"},
      {"Cull Front Back", "Cull@1 | CullValue 1@1 | CullValue 2@1"},
      {"// comment\nLOD 200", "LOD@2 | Number 200@2"},
  };
  for (const ScanCase& c : cases) EXPECT_EQ(c.tokens, Scan(c.text)) << c.text;
}

TEST(ShaderLabScannerTest, DirectivesReportIntoTheErrorList) {
  ShaderErrors errors;
  // The directive gives no token of its own; its text goes to the list with the line it stands on.
  EXPECT_EQ("Pass@2", Join(ScanShaderTokens("#warning watch out\nPass", errors)));
  ASSERT_EQ(1u, errors.GetErrors().size());
  EXPECT_EQ("watch out", errors.GetErrors().begin()->message);
  EXPECT_EQ(1, errors.GetErrors().begin()->line);
  EXPECT_TRUE(errors.GetErrors().begin()->warning);
  // A warning is stored but does not count as an error.
  EXPECT_FALSE(errors.HasErrors());

  struct Failure {
    const char* text;
    const char* message;
  } failures[] = {
      {"Pass #error not terminated", "Parse error: #error not terminated"},
      {"Pass #warning   \nPass", "Parse error: #warning not terminated"},
      {"Pass /* open /* */", "Parse error: Block comment not closed (EOF in comment)"},
  };
  // An unfinished directive or comment ends the scan with an error, even when the directive is a
  // warning. The tokens before it are kept, and nothing after it is read, so the second Pass is
  // absent.
  for (const Failure& f : failures) {
    ShaderErrors e;
    EXPECT_EQ("Pass@1", Join(ScanShaderTokens(f.text, e))) << f.text;
    ASSERT_EQ(1u, e.GetErrors().size()) << f.text;
    EXPECT_EQ(f.message, e.GetErrors().begin()->message);
    EXPECT_TRUE(e.HasErrors());
  }
}

// Directives whose reading ends at the end of the text, with or without a last line break.
TEST(ShaderLabScannerTest, DirectivesOnTheLastLineEndTheScan) {
  // The last column counts the messages: a #LINE that runs into the end of the text reports
  // nothing, with or without its number.
  struct Case {
    const char* text;
    const char* tokens;
    size_t messages;
  } cases[] = {
      {"Pass #warning last\n", "Pass@1", 1},   {"Pass #error last\n", "Pass@1", 1},
      {"Pass #warning last\r\n", "Pass@1", 1}, {"Pass #warning last\r", "Pass@1", 1},
      {"Pass\n#LINE 5", "Pass@1", 0},          {"Pass #LINE", "Pass@1", 0},
      {"Pass #LINE 12 \t", "Pass@1", 0},       {"#LINE 3\n#warning w\n", "", 1},
  };
  for (const Case& c : cases) {
    ShaderErrors errors;
    EXPECT_EQ(c.tokens, Join(ScanShaderTokens(c.text, errors))) << c.text;
    EXPECT_EQ(c.messages, errors.GetErrors().size()) << c.text;
  }
  // The scanner stays usable for the next text.
  EXPECT_EQ("Pass@1", Scan("Pass"));
}

TEST(ShaderLabScannerTest, HugeLineNumberSaturates) {
  ShaderErrors errors;
  // The number has twenty digits and would overflow, so it stops at the largest int.
  EXPECT_EQ("Pass@2147483647", Join(ScanShaderTokens("#LINE 99999999999999999999\nPass", errors)));
}

TEST(ShaderLabScannerTest, EmbeddedZeroInCommentEndsTheScan) {
  ShaderErrors errors;
  // The length is passed because construction from the literal alone would stop at the zero byte.
  // The text has 19 characters counting that byte.
  const std::string text("Pass /* a\0b */ Pass", 19);
  EXPECT_EQ("Pass@1", Join(ScanShaderTokens(text, errors)));
  EXPECT_TRUE(errors.HasErrors());
}

}  // namespace
