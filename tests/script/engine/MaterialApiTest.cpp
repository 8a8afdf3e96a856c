// The Material and Shader API as scripts call it: materials from shader text or a shader, typed
// properties by name (short ASCII, long and non-ASCII names alike), tags, passes out of range
// and the global keywords.
#include "LogCapture.h"
#include "ScriptEngineTestRuntime.h"
#include "script/ScriptingUtilities.h"
#include "shaderlab/ShaderKeywords.h"
#include "textures/Texture2D.h"

namespace {

// Each test runs one or more managed MaterialApi methods through Api and compares the returned
// text as a whole, so one expectation covers several results in a fixed order. Effects outside
// that text, such as log messages and keyword bits, are checked on the native side afterwards.
class MaterialApiTest : public ScriptEngineTest {
 protected:
  std::string Api(const char* method, std::initializer_list<void*> arguments = {}) {
    return CallStaticText("MaterialApi", method, arguments);
  }
};

TEST_F(MaterialApiTest, MaterialsFromTextOrAShaderTakeItsNamePassesAndTags) {
  EXPECT_EQ(Api("FromText"), "Two 2 True True False Tinted [] none | Two 0.50 True | False");
}

TEST_F(MaterialApiTest, PropertiesReadBackWhateverTheirName) {
  Texture2D* texture = NewObject<Texture2D>();
  texture->Reset();
  ASSERT_TRUE(texture->InitTexture(4, 4, 5, 0, 1));
  EXPECT_EQ(Api("Properties", {GetMonoWrapper(texture)}),
            "0.50 (0.00,1.00,0.00,1.00) | 0.25 (0.50,0.25,1.00,1.00) 1.002.003.004.00 7.00 9.00 "
            "True True");
}

TEST_F(MaterialApiTest, PassesOutsideTheShaderAreReportedAndRefused) {
  MonoObject* material = CallStatic("MaterialApi", "Make", {});
  LogCapture log;
  EXPECT_EQ(Api("Passes", {material}), "False False");
  // The subshader has 2 passes, so the valid indices are 0 and 1: 2 is the first index past the
  // end and -1 the first below it.
  EXPECT_TRUE(log.Contains(
      "Trying to access pass 2, but material 'Two' subshader (0) has only 2 valid passes."));
  EXPECT_TRUE(log.Contains(
      "Trying to access pass -1, but material 'Two' subshader (0) has only 2 valid passes."));
}

TEST_F(MaterialApiTest, KeywordsSwitchTheirBitInTheGlobalState) {
  // The indices come from the native side and the script gets only the names, so both have to lead
  // to the same keyword.
  const int first = ShaderLab::CreateShaderKeyword("SCRIPT_KEYWORD_A");
  const int second = ShaderLab::CreateShaderKeyword("SCRIPT_KEYWORD_B");
  // One keyword is on beforehand, so the script has a bit to clear as well as one to set.
  ShaderLab::EnableShaderKeyword(second);
  CallStatic("MaterialApi", "Keywords",
             {MonoStringNew("SCRIPT_KEYWORD_A"), MonoStringNew("SCRIPT_KEYWORD_B")});
  EXPECT_TRUE(ShaderLab::IsShaderKeywordEnabled(first));
  EXPECT_FALSE(ShaderLab::IsShaderKeywordEnabled(second));
}

}  // namespace
