// The immediate-mode GUI's internal calls from scripts: control id lists (and a missing one),
// the fixed answers, the script GUI state without a player, and the two GUI materials over the
// clip texture bound in the global properties.
#include "ScriptEngineTestRuntime.h"
#include "script/GUIState.h"
#include "script/ScriptingUtilities.h"
#include "shaderlab/PropertySheet.h"
#include "shaderlab/TexEnv.h"

namespace {

class GUICallsTest : public ScriptEngineTest {};

TEST_F(GUICallsTest, ControlIdsComeBackByHintAndTheCounterAdvancesOncePerNewPair) {
  IDList list;
  void* pointer = &list;
  EXPECT_EQ(CallStaticText("GUICalls", "Ids", {&pointer}), "True 1 True");
  ASSERT_EQ(list.GetPairs().size(), 2u);

  // A pair found with id 0 gets a second pair and a fresh id.
  IDList zero;
  zero.GetPairs().push_back({3, 0});
  const int next = IDList::PeekNextID();
  EXPECT_EQ(zero.CalculateNextFromHintList(3), next);
  EXPECT_EQ(zero.GetPairs().size(), 2u);
  EXPECT_EQ(zero.GetIndex(), 2);
}

// A B, then A C B: A keeps its id, C and B take fresh ones; the old B, which no lookup of that
// cycle reached, is dropped at the next cycle, and the ids of the others stay.
TEST_F(GUICallsTest, CyclesKeepTheReachedIdsAndDropTheRest) {
  IDList list;
  auto pass = [&list](std::initializer_list<int> hints) {
    std::vector<int> ids;
    list.ResetIndex();
    for (int hint : hints) ids.push_back(list.CalculateNextFromHintList(hint));
    return ids;
  };
  list.BeginCycle();
  const std::vector<int> first = pass({1, 2});
  list.BeginCycle();
  const std::vector<int> second = pass({1, 3, 2});
  EXPECT_EQ(second[0], first[0]);
  EXPECT_NE(second[2], first[1]);
  EXPECT_EQ(pass({1, 3, 2}), second) << "a second pass of the cycle finds the same ids";
  EXPECT_EQ(list.GetPairs().size(), 4u);
  list.BeginCycle();
  EXPECT_EQ(list.GetPairs().size(), 3u);
  EXPECT_EQ(pass({1, 3, 2}), second);

  // Rows whose hints change every cycle: the list holds one cycle's rows, not all of them.
  for (int cycle = 0; cycle < 1000; ++cycle) {
    list.BeginCycle();
    for (int repeat = 0; repeat < 2; ++repeat) {
      list.ResetIndex();
      for (int row = 0; row < 10; ++row) list.CalculateNextFromHintList(1000 + cycle + row);
    }
  }
  list.BeginCycle();
  EXPECT_EQ(list.GetPairs().size(), 10u);
}

TEST_F(GUICallsTest, AMissingListRaisesWithTheCallsName) {
  EXPECT_EQ(CallStaticText("GUICalls", "NullList", {}),
            "NullReferenceException: CalculateNextFromHintList accessing GUI state from destroyed "
            "monobehaviour|NullReferenceException: ResetIDx accessing GUI state from destroyed "
            "monobehaviour|NullReferenceException: SkipToControlID accessing GUI state from "
            "destroyed monobehaviour");
}

TEST_F(GUICallsTest, FixedAnswersAndTheScriptGUIState) {
  EXPECT_EQ(CallStaticText("GUICalls", "Constants", {}), "2.0 True True");
  GetScriptGUIState().mouseUsedTracking = false;
  EXPECT_EQ(CallStaticText("GUICalls", "State", {}), "5 False -1 copied ä")
      << "the mouse-used flag is not stored while tracking is off";
  EXPECT_EQ(GetScriptGUIState().GetDepth(), 5);
  EXPECT_EQ(GetGUIDrawingState().colors[2].b, 1.0f);
  GetScriptGUIState().mouseUsedTracking = true;
  GetScriptGUIState().SetMouseUsed(true);
  EXPECT_TRUE(GetScriptGUIState().GetMouseUsed());
  GetScriptGUIState().SetMouseUsed(false);
  GetScriptGUIState().mouseUsedTracking = false;
  GetScriptGUIState().SetDepth(1);
}

TEST_F(GUICallsTest, GUIMaterialsAreMadeOnceOverTheGlobalClipTexture) {
  EXPECT_EQ(CallStaticText("GUICalls", "Materials", {}), "True False True");
  ShaderLab::TexEnv* clip =
      ShaderLab::g_GlobalProperties->GetTexEnv(ShaderLab::PropertyName("_GUIClipTexture"));
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->m_MatrixName, ShaderLab::PropertyName("_GUIClipTextureMatrix"));
}

}  // namespace
