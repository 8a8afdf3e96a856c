/*
 * Checks how key codes, key state over frames and named axes fit together in the input manager.
 * The tests feed key, mouse and joystick state through the setters, let an axis's Update or the
 * manager's ProcessInput turn it into smoothed and raw values, and read those back from the axis
 * or by name. NewInput separates the frames: presses, releases, mouse deltas and typed text end
 * there, while held keys go on. Axes hold keys as codes but store them as names, so the name table
 * has to work in both directions, which the final test follows through a recording and a reading
 * pass.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FakePlatform.h"
#include "TransferRecorder.h"
#include "input/InputManager.h"
#include "input/TimeManager.h"

namespace {

class InputManagerTest : public testing::Test {
 protected:
  void SetUp() override { input = NewObject<InputManager>(); }
  void TearDown() override { DestroyObjectNow(input); }

  // Names alone are ambiguous: the default list has "Horizontal" at index 0 with type 0 and at
  // index 11 with type 2. The result refers into the list, so a test must not clear or grow the
  // list while it uses it.
  InputAxis& FirstAxis(const std::string& name, int type) {
    for (InputAxis& axis : input->GetAxes())
      if (axis.m_Name == name && axis.m_Type == type) return axis;
    // ASSERT macros return void and cannot be used in a function that returns a reference, so the
    // failure is recorded as non-fatal and the first axis stands in. That needs a list that is not
    // empty.
    ADD_FAILURE() << name;
    return input->GetAxes().front();
  }

  InputManager* input = nullptr;
};

TEST(KeyNames, TableEntriesAndLookups) {
  EXPECT_EQ(GetKeyNameCount(), 478);
  // The cases sit mostly at the ends of ranges and in the gaps between them. Joystick buttons come
  // in blocks of 20 from 330, the first block being for no particular joystick: joystick 11 button
  // 19 is 330 + 11 · 20 + 19 = 569, the last named code. A gap, a negative code and one past the
  // end give the empty string.
  const std::pair<int, const char*> cases[] = {
      {8, "backspace"},
      {13, "return"},
      {32, "space"},
      {33, "!"},
      {34, "\""},
      {37, ""},
      {39, "'"},
      {48, "0"},
      {64, "@"},
      {65, ""},
      {91, "["},
      {92, "\\"},
      {96, "`"},
      {97, "a"},
      {122, "z"},
      {127, "delete"},
      {159, ""},
      {160, "world 0"},
      {255, "world 95"},
      {256, "[0]"},
      {265, "[9]"},
      {266, "[.]"},
      {270, "[+]"},
      {271, "enter"},
      {272, "equals"},
      {273, "up"},
      {274, "down"},
      {281, "page down"},
      {282, "f1"},
      {296, "f15"},
      {297, ""},
      {300, "numlock"},
      {306, "left ctrl"},
      {313, "alt gr"},
      {322, "undo"},
      {323, "mouse 0"},
      {329, "mouse 6"},
      {330, "joystick button 0"},
      {349, "joystick button 19"},
      {350, "joystick 1 button 0"},
      {569, "joystick 11 button 19"},
      {570, ""},
      {-1, ""},
  };
  for (const auto& [code, name] : cases) {
    SCOPED_TRACE(code);
    EXPECT_EQ(KeyToString(code), name);
  }
  // The round trip also proves the names unique: if two codes shared one, the lookup could return
  // just one of them and the other would fail. Unnamed codes are skipped because the empty name
  // looks up as 0.
  for (int code = 0; code < kKeyCodeCount; ++code) {
    const std::string name = KeyToString(code);
    if (!name.empty()) {
      EXPECT_EQ(StringToKey(name), code) << name;
    }
  }
  EXPECT_EQ(StringToKey("left ctrl"), 306);
  // Lookups are exact in case and spacing, and 0 is the answer for anything unknown, the same
  // value an axis uses for no key.
  EXPECT_EQ(StringToKey("Left Ctrl"), 0);
  EXPECT_EQ(StringToKey("left  ctrl"), 0);
  EXPECT_EQ(StringToKey(""), 0);
}

TEST_F(InputManagerTest, DefaultAxes) {
  const InputManager::Axes& axes = input->GetAxes();
  ASSERT_EQ(axes.size(), 17u);
  const char* names[] = {"Horizontal",
                         "Vertical",
                         "Fire1",
                         "Fire2",
                         "Fire3",
                         "Jump",
                         "Mouse X",
                         "Mouse Y",
                         "Mouse ScrollWheel",
                         "Window Shake X",
                         "Window Shake Y",
                         "Horizontal",
                         "Vertical",
                         "Fire1",
                         "Fire2",
                         "Fire3",
                         "Jump"};
  // Type 0 axes are driven by keys, 1 by the mouse and 2 by a joystick axis. The second Fire1 to
  // Jump entries are type 0 as well, because joystick buttons are key codes: the last Jump has
  // 333, which is joystick button 3.
  const int types[] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 3, 3, 2, 2, 0, 0, 0, 0};
  for (int i = 0; i < 17; ++i) {
    EXPECT_EQ(axes[i].m_Name, names[i]);
    EXPECT_EQ(axes[i].m_Type, types[i]);
    EXPECT_TRUE(axes[i].m_DescriptiveName.empty());
    EXPECT_EQ(axes[i].m_JoyNum, 0);
  }
  const InputAxis& horizontal = axes[0];
  // 275 is the right arrow and 276 the left one; d and a are the alternatives.
  EXPECT_EQ(horizontal.m_PositiveKey, 275);
  EXPECT_EQ(horizontal.m_NegativeKey, 276);
  EXPECT_EQ(horizontal.m_AltPositiveKey, StringToKey("d"));
  EXPECT_EQ(horizontal.m_AltNegativeKey, StringToKey("a"));
  EXPECT_EQ(horizontal.m_Gravity, 3.0f);
  EXPECT_EQ(horizontal.m_Dead, 0.001f);
  EXPECT_TRUE(horizontal.m_Snap);
  const InputAxis& fire1 = axes[2];
  EXPECT_EQ(fire1.m_PositiveKey, 306);
  EXPECT_EQ(fire1.m_AltPositiveKey, 323);
  EXPECT_EQ(fire1.m_NegativeKey, 0);
  // A key axis moves by sensitivity times the frame time, so at 0.02 seconds a step is 1000 · 0.02
  // = 20, far beyond the limit of 1: the button is fully on in its first frame.
  EXPECT_EQ(fire1.m_Sensitivity, 1000.0f);
  EXPECT_EQ(axes[8].m_Axis, 2);
  EXPECT_EQ(axes[12].m_Dead, 0.19f);
  EXPECT_TRUE(axes[12].m_Invert);
  EXPECT_FALSE(axes[11].m_Invert);
  EXPECT_EQ(axes[16].m_PositiveKey, 333);
}

// A press and a release are both remembered until NewInput, so a tap shorter than a frame is not
// lost. GetKey is true for a key that is down or was pressed in this frame: the tapped space still
// counts after its release, while button 324, held since an earlier frame, stops counting at once.
TEST_F(InputManagerTest, KeyStatesWithinAndAcrossFrames) {
  const int key = StringToKey("space");
  input->SetKeyState(key, true);
  input->SetKeyState(key, false);  // pressed and released within one frame
  EXPECT_TRUE(input->GetKey(key));
  EXPECT_TRUE(input->GetKeyDown(key));
  EXPECT_TRUE(input->GetKeyUp(key));
  EXPECT_TRUE(input->GetAnyKey());
  input->NewInput();
  EXPECT_FALSE(input->GetKey(key));
  EXPECT_FALSE(input->GetAnyKey());

  // The first mouse button is 323, so this is 324, "mouse 1".
  input->SetKeyState(kMouseButtonKeyCode + 1, true);
  EXPECT_TRUE(input->GetKeyDown(324));
  input->NewInput();
  input->SetKeyState(324, true);  // still held: no second press
  EXPECT_TRUE(input->GetKey(324));
  EXPECT_FALSE(input->GetKeyDown(324));
  EXPECT_TRUE(input->GetAnyKey());
  input->NewInput();
  input->SetKeyState(324, false);
  EXPECT_TRUE(input->GetKeyUp(324));
  EXPECT_FALSE(input->GetKey(324));
  input->SetKeyState(324, false);

  input->SetKeyState(569, true);
  EXPECT_TRUE(input->GetKey(569));
  // 570 is one past the last code. The setter must ignore such codes and the getters answer false
  // for them.
  for (int invalid : {570, -1, 100000}) {
    input->SetKeyState(invalid, true);
    EXPECT_FALSE(input->GetKey(invalid));
    EXPECT_FALSE(input->GetKeyDown(invalid));
    EXPECT_FALSE(input->GetKeyUp(invalid));
  }
  // Key 569 is still held here. NewInput would keep it; ResetInputs drops held keys too.
  input->ResetInputs();
  EXPECT_FALSE(input->GetAnyKey());
}

// Update is called on the one axis with a chosen time step, so the numbers can be worked out by
// hand: sensitivity and gravity are both 3, and each moves the value by 3 · 0.1 = 0.3 per call.
TEST_F(InputManagerTest, KeyAxisSnapGravityAndBothKeys) {
  InputAxis& horizontal = FirstAxis("Horizontal", 0);
  const float dt = 0.1f;
  const int right = StringToKey("right");
  const int left = StringToKey("left");

  horizontal.m_Value = -0.8f;
  input->SetKeyState(right, true);
  horizontal.Update(*input, dt);
  EXPECT_EQ(horizontal.m_Value, 0.0f);  // snapped, no movement this frame
  EXPECT_EQ(horizontal.m_RawValue, 1.0f);
  horizontal.Update(*input, dt);
  EXPECT_FLOAT_EQ(horizontal.m_Value, 0.3f);
  // Five more steps would reach 0.3 + 1.5 = 1.8; the value stops at 1.
  for (int i = 0; i < 5; ++i) horizontal.Update(*input, dt);
  EXPECT_EQ(horizontal.m_Value, 1.0f);

  input->SetKeyState(left, true);  // both held: the value stays
  horizontal.Update(*input, dt);
  EXPECT_EQ(horizontal.m_Value, 1.0f);
  EXPECT_EQ(horizontal.m_RawValue, 0.0f);

  input->SetKeyState(right, false);
  input->SetKeyState(left, false);
  // Both keys were pressed since the last NewInput, so GetKey would go on reporting them despite
  // the release. Without this call gravity would not set in.
  input->NewInput();
  horizontal.Update(*input, dt);  // gravity 3 pulls it back
  EXPECT_FLOAT_EQ(horizontal.m_Value, 0.7f);
  EXPECT_EQ(horizontal.m_RawValue, 0.0f);
  // From 0.7 five steps of 0.3 would overshoot to -0.8; gravity has to stop at 0 and not swing to
  // the other side.
  for (int i = 0; i < 5; ++i) horizontal.Update(*input, dt);
  EXPECT_EQ(horizontal.m_Value, 0.0f);

  // Without snap the opposite key first fights the value, helped by gravity.
  horizontal.m_Snap = false;
  // One update takes 0.3 for the key and 0.3 for gravity, so 0.5 becomes -0.1. The raw value
  // ignores smoothing and goes straight to -1.
  horizontal.m_Value = 0.5f;
  input->SetKeyState(left, true);
  horizontal.Update(*input, dt);
  EXPECT_FLOAT_EQ(horizontal.m_Value, 0.5f - 0.3f - 0.3f);
  EXPECT_EQ(horizontal.m_RawValue, -1.0f);
  input->SetKeyState(left, false);
  input->NewInput();

  horizontal.m_Gravity = 0.0f;  // no gravity: the value stays where it was
  horizontal.m_Value = 0.4f;
  horizontal.Update(*input, dt);
  EXPECT_EQ(horizontal.m_Value, 0.4f);
}

// m_Value is kept already inverted, so Update has to undo the sign before it smooths further.
// Going on from -0.3 as it stands would treat the value as opposed to the held key, and it would
// not grow to -0.6.
TEST_F(InputManagerTest, InvertedAxisKeepsSmoothingAcrossFrames) {
  InputAxis axis("Test");
  axis.m_PositiveKey = StringToKey("w");
  axis.m_Sensitivity = 3.0f;
  axis.m_Gravity = 3.0f;
  axis.m_Invert = true;
  input->SetKeyState(axis.m_PositiveKey, true);
  axis.Update(*input, 0.1f);
  EXPECT_FLOAT_EQ(axis.m_Value, -0.3f);
  EXPECT_EQ(axis.m_RawValue, -1.0f);
  axis.Update(*input, 0.1f);
  EXPECT_FLOAT_EQ(axis.m_Value, -0.6f);
  input->SetKeyState(axis.m_PositiveKey, false);
  input->NewInput();
  axis.Update(*input, 0.1f);
  EXPECT_FLOAT_EQ(axis.m_Value, -0.3f);
  // -0.0f compares equal to 0.0f, so the sign of the zero is not checked.
  EXPECT_EQ(axis.m_RawValue, -0.0f);
}

TEST_F(InputManagerTest, JoystickDeadZoneAndCombinedRow) {
  InputAxis axis("Stick");
  axis.m_Type = InputAxis::kJoystickAxis;
  axis.m_Dead = 0.19f;
  axis.m_Sensitivity = 1.0f;
  // These two select the position that SetJoystickPosition(2, 5, ...) writes below; joystick 0
  // would be the combined row.
  axis.m_JoyNum = 2;
  axis.m_Axis = 5;
  // Beyond the dead zone the rest of the range is stretched to start at 0: 0.595 gives (0.595 -
  // 0.19) / (1 - 0.19) = 0.405 / 0.81 = 0.5, and exactly 0.19 still gives 0. The result is limited
  // to 1 in magnitude, while the raw value keeps the position as set, even 1.2.
  const std::pair<float, float> cases[] = {
      {0.0f, 0.0f},     {0.19f, 0.0f}, {-0.1f, 0.0f},  {0.595f, 0.5f},
      {-0.595f, -0.5f}, {1.2f, 1.0f},  {-1.5f, -1.0f}, {1.0f, 1.0f},
  };
  for (const auto& [position, expected] : cases) {
    SCOPED_TRACE(position);
    input->SetJoystickPosition(2, 5, position);
    // A joystick axis takes its value from the position at once, without smoothing, so no case
    // depends on the one before it.
    axis.Update(*input, 0.02f);
    EXPECT_NEAR(axis.m_Value, expected, 1e-6f);
    EXPECT_EQ(axis.m_RawValue, position);
  }
  // Row 0 takes, per axis, the value of largest magnitude over all joysticks; the first wins.
  input->SetJoystickPosition(2, 5, 0.0f);
  // Axis 0 is a tie in magnitude, where joystick 1 comes first and gives 0.5. On axis 1 the last
  // joystick's -0.75 beats 0.25 and keeps its sign.
  input->SetJoystickPosition(1, 0, 0.5f);
  input->SetJoystickPosition(3, 0, -0.5f);
  input->SetJoystickPosition(1, 1, 0.25f);
  input->SetJoystickPosition(11, 1, -0.75f);
  input->SetJoystickPosition(0, 2, 0.9f);  // recomputed each frame
  input->ProcessInput();
  EXPECT_EQ(input->GetJoystickPosition(0, 0), 0.5f);
  EXPECT_EQ(input->GetJoystickPosition(0, 1), -0.75f);
  EXPECT_EQ(input->GetJoystickPosition(0, 2), 0.0f);
  // Joystick 12, axis 20 and joystick -1 must read as 0, like a stick at rest.
  EXPECT_EQ(input->GetJoystickPosition(12, 0), 0.0f);
  EXPECT_EQ(input->GetJoystickPosition(0, 20), 0.0f);
  EXPECT_EQ(input->GetJoystickPosition(-1, 0), 0.0f);
}

TEST_F(InputManagerTest, AxisAndButtonQueriesByName) {
  InputAxis& keys = FirstAxis("Horizontal", 0);
  InputAxis& stick = FirstAxis("Horizontal", 2);
  // GetAxis reads the stored values and updates nothing, so they can be set by hand. Among axes of
  // one name the largest magnitude wins and keeps its sign.
  keys.m_Value = 0.5f;
  stick.m_Value = -0.5f;
  EXPECT_EQ(input->GetAxis("Horizontal"), 0.5f);  // a tie: the first in list order
  stick.m_Value = -0.6f;
  EXPECT_EQ(input->GetAxis("Horizontal"), -0.6f);
  EXPECT_EQ(input->GetAxis("No such axis"), 0.0f);
  EXPECT_EQ(input->GetAxis("horizontal"), 0.0f);

  // GetButton answers from the key state, not from axis values, so no ProcessInput is needed
  // between pressing a key and asking.
  EXPECT_FALSE(input->GetButton("Fire1"));
  input->SetKeyState(StringToKey("joystick button 0"), true);  // on the second "Fire1"
  EXPECT_TRUE(input->GetButton("Fire1"));
  EXPECT_FALSE(input->GetButton("Fire2"));
  input->SetKeyState(StringToKey("a"), true);  // an alternative negative key
  EXPECT_TRUE(input->GetButton("Horizontal"));
  EXPECT_FALSE(input->GetButton("Nothing"));
}

// Key axes scale with the frame time, 3 · 0.02 = 0.06 for "Vertical". Mouse axes do not, since a
// delta is already the movement of one frame: 4 becomes 0.4 by the factor 0.1 alone.
TEST_F(InputManagerTest, ProcessInputUsesTheTimeManagersDeltaAndMouseDeltas) {
  FakePlatform platform;
  TimeManager* time = NewObject<TimeManager>();
  // ProcessInput takes its time step from this slot, so the manager is installed and updated
  // first. The slot is emptied before the manager is destroyed, so that it does not keep a
  // dangling pointer.
  SetManagerInContext(kTimeManagerSlot, time);
  time->Update();  // delta 0.02
  input->SetKeyState(StringToKey("up"), true);
  input->SetMouseDelta(4.0f, -2.0f, 1.0f);
  input->ProcessInput();
  EXPECT_FLOAT_EQ(input->GetAxis("Vertical"), 3.0f * 0.02f);
  EXPECT_FLOAT_EQ(input->GetAxis("Mouse X"), 0.4f);
  EXPECT_FLOAT_EQ(input->GetAxis("Mouse Y"), -0.2f);
  EXPECT_FLOAT_EQ(input->GetAxis("Mouse ScrollWheel"), 0.1f);
  EXPECT_TRUE(input->GetButton("Vertical"));

  input->SetInputString("ab");
  input->NewInput();
  EXPECT_EQ(input->GetMouseDeltaX(), 0.0f);
  EXPECT_EQ(input->GetMouseWheelDelta(), 0.0f);
  EXPECT_TRUE(input->GetInputString().empty());
  EXPECT_TRUE(input->GetKey(StringToKey("up")));  // held keys persist

  input->CheckConsistency();  // resets the inputs
  EXPECT_FALSE(input->GetKey(StringToKey("up")));
  EXPECT_EQ(input->GetAxis("Vertical"), 0.0f);
  SetManagerInContext(kTimeManagerSlot, nullptr);
  DestroyObjectNow(time);
}

// Reset has to replace the list and not add to it: with "Custom" kept there would be 18 axes. It
// also drops a composition in progress.
TEST_F(InputManagerTest, ResetRestoresTheDefaultAxes) {
  input->GetAxes().clear();
  input->GetAxes().emplace_back("Custom");
  input->SetCompositionString("kana");
  input->Reset();
  EXPECT_EQ(input->GetAxes().size(), 17u);
  EXPECT_EQ(input->GetAxes().front().m_Name, "Horizontal");
  EXPECT_TRUE(input->GetCompositionString().empty());
}

// A reading pass that fills string fields from a table by field name and leaves the rest.
class StringFieldReader {
 public:
  // Constant expressions let the transfer code choose its branches at compile time; this pass
  // takes the reading ones.
  static constexpr bool IsReading() { return true; }
  static constexpr bool IsWriting() { return false; }
  static constexpr bool IsRemapPPtrTransfer() { return false; }
  static constexpr bool IsTypeTreeTransfer() { return false; }
  TransferOptions GetFlags() const { return 0; }
  template <class T>
  void Transfer(T& data, const char* name, TransferMetaFlags = 0) {
    // For a type other than a string the body compiles to nothing, so numbers and flags keep their
    // values.
    if constexpr (std::is_same_v<T, std::string>) {
      auto found = values.find(name);
      // A name absent from the table leaves the field alone, whereas an entry with an empty string
      // overwrites it.
      if (found != values.end()) data = found->second;
    }
  }
  template <class T>
  void TransferWithTypeString(T& data, const char* name, const char*, TransferMetaFlags = 0) {
    Transfer(data, name);
  }
  void Align() {}
  void SetVersion(int) {}

  std::map<std::string, std::string> values;
};

TEST_F(InputManagerTest, AxisStoresKeysByName) {
  // This is a copy, so the reading pass below changes no axis of the manager.
  InputAxis axis = input->GetAxes()[2];  // "Fire1": left ctrl, mouse 0
  TransferRecorder recorder;
  axis.Transfer(recorder);
  // Array sizes are string lengths: 9 for "left ctrl", 7 for "mouse 0", and 0 where the key code
  // is 0, which is written as the empty name.
  EXPECT_EQ(recorder.lines, (std::vector<std::string>{
                                "Version 3",
                                "m_Name string 0x0",
                                "  Array Array 0x0 size 5",
                                "descriptiveName string 0x0",
                                "  Array Array 0x0 size 0",
                                "descriptiveNegativeName string 0x0",
                                "  Array Array 0x0 size 0",
                                "negativeButton string 0x800",
                                "  Array Array 0x0 size 0",
                                "positiveButton string 0x800",
                                "  Array Array 0x0 size 9",  // "left ctrl"
                                "altNegativeButton string 0x0",
                                "  Array Array 0x0 size 0",
                                "altPositiveButton string 0x0",
                                "  Array Array 0x0 size 7",  // "mouse 0"
                                "gravity float 0x0",
                                "dead float 0x0",
                                "sensitivity float 0x800",
                                "snap bool 0x0",
                                "invert bool 0x0",
                                "Align",
                                "type int 0x800",
                                "axis int 0x0",
                                "joyNum int 0x0",
                            }));

  StringFieldReader reader;
  // One case for each outcome of the lookup. The empty altPositiveButton has to replace the old
  // key 323 with 0, and "joystick 3 button 7" is 330 + 3 · 20 + 7 = 397.
  reader.values = {{"positiveButton", "right shift"},
                   {"negativeButton", "Right Shift"},  // not a name: key 0
                   {"altPositiveButton", ""},
                   {"altNegativeButton", "joystick 3 button 7"}};
  axis.Transfer(reader);
  EXPECT_EQ(axis.m_PositiveKey, 303);
  EXPECT_EQ(axis.m_NegativeKey, 0);
  EXPECT_EQ(axis.m_AltPositiveKey, 0);
  EXPECT_EQ(axis.m_AltNegativeKey, 330 + 60 + 7);

  TransferRecorder managerRecorder;
  input->Transfer(managerRecorder);
  ASSERT_FALSE(managerRecorder.lines.empty());
  EXPECT_EQ(managerRecorder.lines[0], "m_Axes vector 0x800");
  EXPECT_EQ(managerRecorder.lines[1], "  Array Array 0x0 size 17");
  EXPECT_EQ(managerRecorder.lines[2], "    data InputAxis 0x0");
}

}  // namespace
