/*
 * Keeps the state of an on-screen keyboard and its controls: a text view for multi-line input, a
 * text field for a single line, and a toolbar for each. Show fills the controls from the request
 * and makes the input first responder; KeyboardDidShow and KeyboardDidChangeFrame then place them
 * and record whether the keyboard is visible; Hide takes them down and sets m_Done. m_Text carries
 * the text from one showing to the next.
 */
#include "input/OnScreenKeyboard.h"

namespace {

// 1: the type's keyboard has a usable return key (the number, phone and name-phone pads do not).
constexpr bool kHasReturnKey[OnScreenKeyboard::kKeyboardTypeCount] = {true,  true,  true,  true,
                                                                      false, false, false, true};
constexpr float kTextFieldMargin = 36.0f + 50.0f;

}  // namespace

bool OnScreenKeyboard::TypeHasReturnKey(int keyboardType) {
  // A script may pass any number: it is no index into the table unless it is a known type.
  if (keyboardType < 0 || keyboardType >= kKeyboardTypeCount) keyboardType = 0;
  return kHasReturnKey[keyboardType];
}

void OnScreenKeyboard::EnsureControls() {
  if (m_HasControls) return;
  m_HasControls = true;
  m_Text.clear();
  m_TextView = KeyboardControl{};
  m_TextView.frame = Rectf(0.0f, 480.0f, 480.0f, 30.0f);
  m_ViewToolbar = KeyboardControl{};
  m_ViewToolbar.frame = Rectf(0.0f, 160.0f, 320.0f, 64.0f);
  m_TextField = KeyboardControl{};
  m_TextField.frame = Rectf(0.0f, 0.0f, 480.0f, 30.0f);
  m_FieldToolbar = KeyboardControl{};
  m_FieldToolbar.frame = Rectf(0.0f, 160.0f, 320.0f, 64.0f);
}

void OnScreenKeyboard::Open(const KeyboardRequest& request, const std::string& initialText) {
  // The first call creates the controls and clears m_Text, so it has to run before the initial
  // text is stored; left to Show, it would wipe that text.
  EnsureControls();
  m_Text = initialText;
  Show(request);
}

void OnScreenKeyboard::Show(const KeyboardRequest& request) {
  EnsureControls();
  // Must come before m_Multiline changes: Hide uses it to take down the view of the mode that was
  // showing.
  if (m_Active) Hide();
  m_Multiline = request.multiline;
  // With the toolbar hidden, the return key is what ends the input, so a keyboard type without one
  // keeps its toolbar even when m_HideInput is set. Multi-line input keeps it too.
  m_HideToolbar = m_HideInput && !m_Multiline && TypeHasReturnKey(request.keyboardType);
  KeyboardControl& input = InputControl();
  if (!m_Multiline) input.placeholder = request.placeholder;
  input.text = m_Text;
  input.keyboardType = request.keyboardType;
  input.autocorrection = request.autocorrection;
  input.secure = request.secure;
  input.alertAppearance = request.alert;
  if (!m_Multiline) input.doneReturnKey = m_HideToolbar;
  if (m_Multiline) input.inView = true;
  Toolbar().inView = true;
  m_HasInput = true;
  input.firstResponder = true;
  m_Done = false;
  m_Active = true;
}

void OnScreenKeyboard::Hide() {
  KeyboardWillHide();
  if (m_HasInput) {
    InputControl().firstResponder = false;
    if (m_Multiline) m_TextView.inView = false;
    Toolbar().inView = false;
  }
  m_Done = true;
}

void OnScreenKeyboard::SetActive(const KeyboardRequest& request, bool active) {
  if (active) {
    Show(request);
  } else {
    Hide();
  }
}

std::string OnScreenKeyboard::GetText(const KeyboardRequest& request) {
  if (m_HasControls) {
    const KeyboardControl& control = request.multiline ? m_TextView : m_TextField;
    if (!control.text.empty()) m_Text = control.text;
  }
  return m_Text;
}

void OnScreenKeyboard::SetText(const KeyboardRequest& request, const std::string& text) {
  // Both copies are written because GetText prefers a non-empty control text to m_Text.
  if (m_HasControls) (request.multiline ? m_TextView : m_TextField).text = text;
  m_Text = text;
}

void OnScreenKeyboard::CloseIfOpen() {
  if (m_HasControls) Hide();
}

void OnScreenKeyboard::HideViews() {
  if (!m_Visible) return;
  if (m_Multiline) m_TextView.hidden = true;
  Toolbar().hidden = true;
}

void OnScreenKeyboard::ShowViews() {
  if (!m_Visible) return;
  if (m_Multiline) m_TextView.hidden = false;
  Toolbar().hidden = false;
  // Resigning and becoming first responder again lays the keyboard out for the orientation.
  InputControl().firstResponder = false;
  InputControl().firstResponder = true;
}

void OnScreenKeyboard::KeyboardDidShow(const Rectf& bounds, const Vector2f& centre) {
  if (!m_HasInput) return;
  // The origin is worked out from the centre: a 320 by 216 keyboard centred at (160, 372) starts
  // at (0, 264).
  const Rectf keyboard(centre.x - bounds.width / 2.0f, centre.y - bounds.height / 2.0f,
                       bounds.width, bounds.height);
  Layout(keyboard);
  Toolbar().hidden = m_HideToolbar;
  m_Active = true;
  m_Visible = true;
}

void OnScreenKeyboard::KeyboardDidChangeFrame(const Rectf& endFrame) {
  if (!m_HasInput) return;
  Toolbar().hidden = m_HideToolbar;
  m_Active = true;
  m_Visible = true;
  const Rectf& view = m_Screen.viewBounds;
  // y grows downwards, and a frame starting exactly at the lower edge counts as off screen: y 480
  // in a view of height 480 from 0.
  if (endFrame.y >= view.y + view.height) {
    // Off screen (a hardware keyboard, say): no longer active, but not done either.
    m_Active = false;
    m_Visible = false;
    Toolbar().hidden = true;
    return;
  }
  Layout(endFrame);
}

void OnScreenKeyboard::KeyboardWillHide() {
  if (!m_HasInput) return;
  Toolbar().hidden = true;
  m_Active = false;
  m_Visible = false;
}

void OnScreenKeyboard::Layout(const Rectf& keyboard) {
  // The controls stack upwards from the keyboard's top edge: first the toolbar, then, for
  // multi-line input, the text view above it.
  float toolbarTop = keyboard.y - kToolbarHeight;
  if (m_Multiline) {
    m_ViewToolbar.frame = Rectf(0.0f, toolbarTop, keyboard.width, kToolbarHeight);
    const float height = m_Screen.dotsPerInch > 300.0f ? 75.0f : 100.0f;
    m_TextView.frame = Rectf(0.0f, toolbarTop - height, keyboard.width, height);
    m_TextView.hidden = false;
  } else {
    // An application frame 20 smaller than the screen gives -20 here, which moves the toolbar down
    // by 20.
    toolbarTop -= m_Screen.portrait ? m_Screen.applicationFrameSize.x - m_Screen.screenSize.x
                                    : m_Screen.applicationFrameSize.y - m_Screen.screenSize.y;
    m_FieldToolbar.frame = Rectf(0.0f, toolbarTop, keyboard.width, kToolbarHeight);
    m_TextField.frame.width = keyboard.width - kTextFieldMargin;
  }
}

void OnScreenKeyboard::StoreControlText() {
  if (m_HasInput) m_Text = InputControl().text;
}

void OnScreenKeyboard::DonePressed() {
  // Stored before Hide sets m_Done, so whoever sees the keyboard done finds the final text in
  // m_Text.
  StoreControlText();
  Hide();
}

bool OnScreenKeyboard::ReturnPressed() {
  DonePressed();
  return true;
}

void OnScreenKeyboard::TypeText(const std::string& text) {
  // Replaces the whole text of the control instead of appending; m_Text is left as it is.
  if (m_HasInput && m_Active) InputControl().text = text;
}

OnScreenKeyboard& GetOnScreenKeyboard() {
  // Created on first use and not deleted, so no destructor runs at exit while other code may still
  // hold the reference.
  static OnScreenKeyboard* keyboard = new OnScreenKeyboard();
  return *keyboard;
}
