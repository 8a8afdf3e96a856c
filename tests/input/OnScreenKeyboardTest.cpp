// The on-screen keyboard: opening and reopening, the hide-input rule by keyboard type, the
// layout when the platform's keyboard shows or moves, finishing and reading the text.
#include <gtest/gtest.h>

#include "input/OnScreenKeyboard.h"

namespace {

// The multiline flag decides which control a test exercises: the text view when true, the text
// field when false.
KeyboardRequest Request(int type, bool multiline = false) {
  KeyboardRequest request;
  request.keyboardType = type;
  request.multiline = multiline;
  request.placeholder = "name";
  return request;
}

TEST(OnScreenKeyboardTest, OpeningShowsTheControlOfTheModeAndReopeningClosesFirst) {
  OnScreenKeyboard keyboard;
  EXPECT_EQ(keyboard.GetText(Request(0)), "");  // never shown
  keyboard.Open(Request(3, true), "lines");
  EXPECT_TRUE(keyboard.IsActive());
  EXPECT_FALSE(keyboard.IsDone());
  EXPECT_TRUE(keyboard.GetTextView().inView);
  EXPECT_TRUE(keyboard.GetTextView().firstResponder);
  EXPECT_EQ(keyboard.GetTextView().text, "lines");
  EXPECT_EQ(keyboard.GetTextView().keyboardType, 3);

  // Nothing closes the keyboard in between. A single-line request moves input to the text field,
  // so the text view and its toolbar must go first, or two controls would be up at once.
  keyboard.Open(Request(1), "line");
  EXPECT_FALSE(keyboard.GetTextView().inView);  // the first keyboard was closed
  EXPECT_FALSE(keyboard.GetTextView().firstResponder);
  EXPECT_FALSE(keyboard.GetViewToolbar().inView);
  EXPECT_TRUE(keyboard.GetTextField().firstResponder);
  EXPECT_TRUE(keyboard.GetFieldToolbar().inView);
  EXPECT_EQ(keyboard.GetTextField().placeholder, "name");
  EXPECT_TRUE(keyboard.IsActive());
  EXPECT_FALSE(keyboard.IsDone());  // reopening resets done
}

// Each row opens a fresh keyboard with hidden input on. Type 0 loses the toolbar when single-line,
// yet the last row keeps it for the same type because it is multiline.
TEST(OnScreenKeyboardTest, HiddenInputHidesTheToolbarOnlyForTypesWithAReturnKey) {
  struct Case {
    int type;
    bool multiline;
    bool hideToolbar;
  };
  // Pads have no return key; types outside the table count as the default type.
  const Case cases[] = {{0, false, true},  {4, false, false},   {5, false, false},
                        {6, false, false}, {7, false, true},    {8, false, true},
                        {-1, false, true}, {1000, false, true}, {0, true, false}};
  for (const Case& c : cases) {
    OnScreenKeyboard keyboard;
    keyboard.SetHideInput(true);
    keyboard.Open(Request(c.type, c.multiline), "");
    EXPECT_EQ(keyboard.GetHideToolbar(), c.hideToolbar) << c.type;
    // With the toolbar gone, the return key has to finish the input, so the two settings must
    // agree.
    if (!c.multiline) {
      EXPECT_EQ(keyboard.GetTextField().doneReturnKey, c.hideToolbar) << c.type;
    }
    keyboard.KeyboardDidShow(Rectf(0, 0, 320, 216), Vector2f(160, 372));
    // The multiline row does not use the field toolbar, so its flag is or-ed into both sides and
    // the check bears on single-line rows only.
    EXPECT_EQ(keyboard.GetFieldToolbar().hidden || c.multiline, c.hideToolbar || c.multiline);
  }
  OnScreenKeyboard keyboard;  // without hidden input the toolbar always shows
  keyboard.Open(Request(0), "");
  EXPECT_FALSE(keyboard.GetHideToolbar());
}

TEST(OnScreenKeyboardTest, LayoutFollowsTheKeyboardRectangle) {
  OnScreenKeyboard keyboard;
  KeyboardScreenInfo screen;
  screen.dotsPerInch = 326.0f;
  keyboard.SetScreenInfo(screen);
  keyboard.Open(Request(0, true), "");
  // The second argument is the keyboard's centre, so its top is 372 - 216 / 2 = 264. The toolbar
  // rests on that edge at 264 - 48 = 216, and the text view ends where the toolbar begins, at 216
  // - 75 = 141.
  keyboard.KeyboardDidShow(Rectf(0, 0, 320, 216), Vector2f(160, 372));  // top 264
  EXPECT_EQ(keyboard.GetViewToolbar().frame, Rectf(0, 216, 320, 48));
  EXPECT_EQ(keyboard.GetTextView().frame, Rectf(0, 141, 320, 75));
  EXPECT_FALSE(keyboard.GetTextView().hidden);
  EXPECT_TRUE(keyboard.IsVisible());

  screen.dotsPerInch = 163.0f;
  screen.portrait = false;
  screen.screenSize = Vector2f(480, 320);
  screen.applicationFrameSize = Vector2f(480, 300);
  keyboard.SetScreenInfo(screen);
  keyboard.Open(Request(0), "");
  keyboard.KeyboardDidChangeFrame(Rectf(0, 158, 480, 162));
  // This rectangle carries its own position, with the top at 158. The added 20 equals the screen
  // height less the application frame height, 320 - 300.
  EXPECT_EQ(keyboard.GetFieldToolbar().frame, Rectf(0, 158 - 48 + 20, 480, 48));
  EXPECT_EQ(keyboard.GetTextField().frame.width, 480 - 86);
  EXPECT_EQ(keyboard.GetTextField().frame.height, 30);

  // Moved off screen (a hardware keyboard): not active, not done.
  keyboard.KeyboardDidChangeFrame(Rectf(0, 480, 480, 162));
  // A top edge of 480 is past the 320 high screen. Hiding must not count as finishing, or a caller
  // polling IsDone would accept half-typed text.
  EXPECT_FALSE(keyboard.IsActive());
  EXPECT_FALSE(keyboard.IsDone());
  EXPECT_TRUE(keyboard.GetFieldToolbar().hidden);
}

TEST(OnScreenKeyboardTest, FinishingKeepsTheTypedTextAfterTheKeyboardCloses) {
  OnScreenKeyboard keyboard;
  const KeyboardRequest request = Request(0);
  keyboard.Open(request, "start");
  keyboard.KeyboardDidShow(Rectf(0, 0, 320, 216), Vector2f(160, 372));
  keyboard.TypeText("typed");
  EXPECT_EQ(keyboard.GetText(request), "typed");
  EXPECT_TRUE(keyboard.ReturnPressed());
  EXPECT_TRUE(keyboard.IsDone());
  EXPECT_FALSE(keyboard.IsActive());
  EXPECT_FALSE(keyboard.GetTextField().firstResponder);
  EXPECT_EQ(keyboard.GetText(request), "typed");

  keyboard.SetText(request, "set");
  EXPECT_EQ(keyboard.GetTextField().text, "set");
  // Activating a finished keyboard brings it back with the text just set, which the last check
  // still reads.
  keyboard.SetActive(request, true);
  EXPECT_TRUE(keyboard.IsActive());
  keyboard.CloseIfOpen();  // a scene load
  EXPECT_TRUE(keyboard.IsDone());
  EXPECT_EQ(keyboard.GetText(request), "set");
}

}  // namespace
