// A one-line text field: text, placeholder, font, colour, secure entry (drawn as bullets),
// keyboard and return-key types, and a delegate asked before every change and told when
// editing begins and ends. Becoming first responder (by a touch or a call) shows the keyboard,
// resigning hides it: both post the platform's keyboard notices ("UIKeyboardWillShowNotification",
// "UIKeyboardWillHideNotification") on the notification hub with the field as sender.
#pragma once

#include <string>

#include "viewkit/TextMetrics.h"
#include "viewkit/View.h"

namespace viewkit {

class TextField;

struct TextRange {
  size_t location = 0;  // bytes
  size_t length = 0;
};

class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
  virtual void textFieldDidBeginEditing(TextField&) {}
  virtual void textFieldDidEndEditing(TextField&) {}
  virtual bool textFieldShouldReturn(TextField&) { return true; }
  virtual bool textFieldShouldChangeCharacters(TextField&, TextRange, const std::string&) {
    return true;
  }
};

constexpr const char* kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";

class TextField : public View {
 public:
  explicit TextField(const Rect& frame = Rect()) : View(frame) {}
  ~TextField() override;
  std::string ClassName() const override { return "TextField"; }

  std::string text;
  std::string placeholder;
  Font font = Font::System(17);
  Color textColor = Color::Black();
  int textAlignment = kTextAlignmentLeft;
  bool secureTextEntry = false;
  int keyboardType = 0;                   // 0 default, 7 e-mail address, ...
  int returnKeyType = 0;                  // 0 default, 9 done, ...
  int autocapitalizationType = 2;         // 0 none, 2 sentences
  int autocorrectionType = 0;             // 0 default, 1 off, 2 on
  TextFieldDelegate* delegate = nullptr;  // not retained

  bool becomeFirstResponder();
  bool resignFirstResponder();
  bool isFirstResponder() const { return CurrentFirstResponder() == this; }
  static TextField* CurrentFirstResponder();

  // The keyboard: types text at the end, deletes the last character, presses return. Each
  // change is offered to the delegate first. Nothing happens unless the field is editing.
  void TypeText(const std::string& typed);
  void DeleteBackward();
  void PressReturn();

  void touchesBegan(const std::vector<Touch>& touches) override;
  void drawRect(Canvas& canvas, const Rect& rect) override;
  void DumpFields(std::vector<std::pair<std::string, std::string>>* fields) const override;
};

}  // namespace viewkit
