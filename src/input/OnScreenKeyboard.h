// The on-screen keyboard scripts open: one hidden single-line text field and one hidden
// multi-line text view, the right one shown with a toolbar above the keyboard when a script opens
// it, laid out whenever the platform's keyboard shows, moves or hides. The platform's controls
// are modelled by KeyboardControl (frame, visibility, text, input settings, first responder);
// the platform's keyboard notifications and the player's Done and return presses come in
// through the entry points below. Main thread only.
#pragma once

#include <string>

#include "math/Rectf.h"
#include "math/Vector2f.h"

// What a script asked for when it opened a keyboard.
struct KeyboardRequest {
  int keyboardType = 0;  // 0 default ... 7 e-mail address, passed to the platform unchanged
  std::string placeholder;
  bool autocorrection = true;
  bool multiline = false;
  bool secure = false;
  bool alert = false;
};

// One platform control (text field, text view or toolbar) as the keyboard uses it.
struct KeyboardControl {
  Rectf frame;
  bool hidden = true;
  bool inView = false;  // added to the view controller's view
  bool firstResponder = false;
  std::string text;
  std::string placeholder;
  int keyboardType = 0;
  bool autocorrection = true;  // default autocorrection, else off
  bool secure = false;
  bool alertAppearance = false;
  bool doneReturnKey = false;
};

// The screen facts the layout needs, from the screen manager of the platform layer.
struct KeyboardScreenInfo {
  float dotsPerInch = 163.0f;
  Vector2f screenSize{320.0f, 480.0f};
  Vector2f applicationFrameSize{320.0f, 480.0f};
  bool portrait = true;  // portrait or upside down
  Rectf viewBounds{0.0f, 0.0f, 320.0f, 480.0f};
};

class OnScreenKeyboard {
 public:
  static constexpr float kToolbarHeight = 48.0f;
  static constexpr int kKeyboardTypeCount = 8;

  // Makes the controls once (the first call only).
  void EnsureControls();
  bool HasControls() const { return m_HasControls; }

  // Script side.
  void Open(const KeyboardRequest& request, const std::string& initialText);
  void Show(const KeyboardRequest& request);
  void Hide();
  void SetActive(const KeyboardRequest& request, bool active);
  std::string GetText(const KeyboardRequest& request);
  void SetText(const KeyboardRequest& request, const std::string& text);
  bool IsActive() const { return m_Active; }
  bool IsDone() const { return m_Done; }
  void SetHideInput(bool hide) { m_HideInput = hide; }
  bool GetHideInput() const { return m_HideInput; }
  bool GetHideToolbar() const { return m_HideToolbar; }
  // Scene loading closes an open keyboard.
  void CloseIfOpen();
  // Around an orientation change.
  void HideViews();
  void ShowViews();

  // Platform side. Rectangles are in the game view's coordinates (points, origin top left).
  void KeyboardDidShow(const Rectf& bounds, const Vector2f& centre);
  void KeyboardDidChangeFrame(const Rectf& endFrame);
  void KeyboardWillHide();
  // The player pressed the toolbar's Done button or the field's return key: the control's
  // text is kept and the keyboard hides.
  void DonePressed();
  bool ReturnPressed();  // answers that the field may return

  // Whether a keyboard type has a usable return key; unknown types count as the default type.
  static bool TypeHasReturnKey(int keyboardType);

  void SetScreenInfo(const KeyboardScreenInfo& info) { m_Screen = info; }
  const KeyboardControl& GetTextField() const { return m_TextField; }
  const KeyboardControl& GetTextView() const { return m_TextView; }
  const KeyboardControl& GetFieldToolbar() const { return m_FieldToolbar; }
  const KeyboardControl& GetViewToolbar() const { return m_ViewToolbar; }
  // The player's typing goes into the control in use.
  void TypeText(const std::string& text);
  bool IsMultiline() const { return m_Multiline; }
  bool IsVisible() const { return m_Visible; }

 private:
  KeyboardControl& InputControl() { return m_Multiline ? m_TextView : m_TextField; }
  KeyboardControl& Toolbar() { return m_Multiline ? m_ViewToolbar : m_FieldToolbar; }
  void Layout(const Rectf& keyboard);
  void StoreControlText();

  bool m_HasControls = false;
  std::string m_Text;
  KeyboardControl m_TextView;
  KeyboardControl m_TextField;
  KeyboardControl m_ViewToolbar;
  KeyboardControl m_FieldToolbar;
  bool m_HasInput = false;  // a control is in use
  bool m_Multiline = false;
  bool m_Active = false;
  bool m_Done = false;
  bool m_Visible = false;
  bool m_HideInput = false;
  bool m_HideToolbar = false;
  KeyboardScreenInfo m_Screen;
};

// The process's keyboard, made on first use and kept to the end.
OnScreenKeyboard& GetOnScreenKeyboard();
