// The on-screen keyboard as scripts use it: the request's settings reach the keyboard, the
// player's typing and Done reach the script, and objects whose request is gone answer nothing.
#include "ScriptEngineTestRuntime.h"
#include "input/OnScreenKeyboard.h"
#include "script/ScriptingUtilities.h"

namespace {

class KeyboardApiTest : public ScriptEngineTest {
 protected:
  void TearDown() override {
    GetOnScreenKeyboard().CloseIfOpen();
    GetOnScreenKeyboard().SetHideInput(false);
    ScriptEngineTest::TearDown();
  }
  std::string State() { return CallStaticText("Keyboards", "State", {}); }
};

TEST_F(KeyboardApiTest, ScriptsOpenTheKeyboardAndReadWhatThePlayerTyped) {
  MonoBoolean multiline = 0;
  CallStatic("Keyboards", "Open", {MonoStringNew("start"), &multiline});
  OnScreenKeyboard& keyboard = GetOnScreenKeyboard();
  const KeyboardControl& field = keyboard.GetTextField();
  EXPECT_EQ(field.text, "start");
  EXPECT_EQ(field.keyboardType, 4);
  EXPECT_EQ(field.placeholder, "hint");
  EXPECT_FALSE(field.autocorrection);
  EXPECT_TRUE(field.secure);
  EXPECT_EQ(State(), "start|True|False");

  keyboard.TypeText("42");
  keyboard.DonePressed();
  EXPECT_EQ(State(), "42|False|True");

  MonoBoolean active = 1;
  CallStatic("Keyboards", "Set", {MonoStringNew("again"), &active});
  EXPECT_EQ(State(), "again|True|False");

  CallStatic("Keyboards", "OpenTouch", {MonoStringNew("http://")});
  EXPECT_EQ(keyboard.GetTextField().keyboardType, 3);
  EXPECT_EQ(CallStaticText("Keyboards", "TouchState", {}), "http://|False");
}

TEST_F(KeyboardApiTest, HiddenInputAndDestroyedRequests) {
  MonoBoolean hide = 1;
  CallStatic("Keyboards", "HideInput", {&hide});
  EXPECT_TRUE(GetOnScreenKeyboard().GetHideInput());
  MonoBoolean multiline = 0;
  CallStatic("Keyboards", "Open", {MonoStringNew(""), &multiline});
  EXPECT_FALSE(GetOnScreenKeyboard().GetHideToolbar());  // the number pad keeps its toolbar
  EXPECT_EQ(CallStaticText("Keyboards", "Destroyed", {}), "|False|False");
}

}  // namespace
