// The GUI clip stack from scripts: Event.current's record copied out, rewritten by the stack and
// copied back through nested pushes and pops, the conversions, and the matrix calls.
#include "LogCapture.h"
#include "ScriptEngineTestRuntime.h"
#include "imgui/GUIClip.h"

namespace {

class GUIClipApiTest : public ScriptEngineTest {};

TEST_F(GUIClipApiTest, NestedGroupsRewriteTheCurrentEvent) {
  LogCapture log;
  EXPECT_EQ(CallStaticText("GUIClipCalls", "Nested", {}),
            "12,25 -10000,-10000,40000,40000 | 7,5 2,5 True 5,0,25,30 7,5 12,25 12,25,3,4 12,25 "
            "| 12,25 MouseMove");
  EXPECT_EQ(log.Count("Invalid GUIClip stack popping"), 1) << "the third pop reaches the root";
  EXPECT_TRUE(GetGUIClipState().GetStack().empty());
}

TEST_F(GUIClipApiTest, MatrixWithoutInverseIsRefused) {
  LogCapture log;
  EXPECT_EQ(CallStaticText("GUIClipCalls", "Matrix", {}), "20,30 2 1 2 1");
  EXPECT_EQ(log.Count("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be "
                      "invertible. Did you scale by 0 on Z-axis?"),
            2);
  EXPECT_TRUE(
      log.Contains("GUI Error: You are pushing more GUIClips than you are popping. Make "
                   "sure they are balanced (type:0)"));
  EXPECT_TRUE(GetGUIClipState().GetStack().empty());
}

}  // namespace
