/*
 * Lets one text field at a time edit UTF-8 text, always at its end, with a single file-wide
 * pointer naming the editing field. A touch claims that role: the previous field resigns, the
 * keyboard notice goes out, then the delegate hears of it. Typing and deleting work only for the
 * named field and ask its delegate first. Drawing reads the same text, masked or replaced by the
 * placeholder.
 */
#include "viewkit/TextField.h"

#include "platform/linux/NotificationHub.h"
#include "viewkit/Canvas.h"
#include "viewkit/Label.h"

namespace viewkit {

namespace {
TextField* gFirstResponder = nullptr;
}

TextField::~TextField() {
  if (gFirstResponder == this) gFirstResponder = nullptr;
}

TextField* TextField::CurrentFirstResponder() { return gFirstResponder; }

bool TextField::becomeFirstResponder() {
  if (gFirstResponder == this) return true;
  // Asked before the old field resigns, so a refusal leaves the current editor and its keyboard
  // alone.
  if (delegate != nullptr && !delegate->textFieldShouldBeginEditing(*this)) return false;
  if (gFirstResponder != nullptr) gFirstResponder->resignFirstResponder();
  // Keeps the field alive if a callback drops its last owner; the field must already be held by a
  // shared_ptr.
  std::shared_ptr<View> keep = shared_from_this();
  gFirstResponder = this;
  GetNotificationHub().Post(kKeyboardWillShowNotification, this);
  if (delegate != nullptr) delegate->textFieldDidBeginEditing(*this);
  setNeedsDisplay();
  return true;
}

bool TextField::resignFirstResponder() {
  if (gFirstResponder != this) return true;
  std::shared_ptr<View> keep = shared_from_this();
  // Cleared before the callbacks, so a nested resign returns at once.
  gFirstResponder = nullptr;
  GetNotificationHub().Post(kKeyboardWillHideNotification, this);
  if (delegate != nullptr) delegate->textFieldDidEndEditing(*this);
  setNeedsDisplay();
  return true;
}

void TextField::TypeText(const std::string& typed) {
  if (!isFirstResponder()) return;
  if (delegate != nullptr &&
      !delegate->textFieldShouldChangeCharacters(*this, {text.size(), 0}, typed))
    return;
  text += typed;
  setNeedsDisplay();
}

void TextField::DeleteBackward() {
  if (!isFirstResponder() || text.empty()) return;
  // Steps back over continuation bytes: in "aé" (3 bytes) start goes from 2 to 1, giving the range
  // {1, 2}.
  size_t start = text.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  if (delegate != nullptr &&
      !delegate->textFieldShouldChangeCharacters(*this, {start, text.size() - start}, ""))
    return;
  text.erase(start);
  setNeedsDisplay();
}

void TextField::PressReturn() {
  if (!isFirstResponder()) return;
  if (delegate != nullptr) delegate->textFieldShouldReturn(*this);
}

void TextField::touchesBegan(const std::vector<Touch>&) { becomeFirstResponder(); }

void TextField::drawRect(Canvas& canvas, const Rect&) {
  const Rect& b = bounds();
  std::string shown = text;
  if (secureTextEntry) {
    shown.clear();
    for (unsigned char c : text)
      if ((c & 0xC0) != 0x80) shown += "\xE2\x80\xA2";
  }
  Color color = textColor;
  if (shown.empty()) {
    shown = placeholder;
    color = Color{0.7f, 0.7f, 0.7f, 1};
  }
  if (shown.empty()) return;
  canvas.SetFillColor(color);
  const float h = font.LineHeight();
  canvas.DrawText(shown, Rect(b.origin.x, b.MidY() - h / 2, b.size.width, h), font, textAlignment,
                  kLineBreakTailTruncation);
}

void TextField::DumpFields(std::vector<std::pair<std::string, std::string>>* fields) const {
  // One asterisk per byte, whereas drawRect shows one bullet per character.
  fields->push_back({"text", JSONQuote(secureTextEntry ? std::string(text.size(), '*') : text)});
  if (isFirstResponder()) fields->push_back({"editing", "true"});
}

}  // namespace viewkit
