// Internal calls of KorvaEngine.iPhoneKeyboard and KorvaEngine.TouchScreenKeyboard: the script's
// keyboard object owns one KeyboardRequest; the keyboard itself is the process's one on-screen
// keyboard. Calls on an object whose request is gone do nothing and answer false or "".
#include <cstdint>
#include <string>

#include "input/OnScreenKeyboard.h"
#include "script/InternalCalls.h"
#include "script/ScriptingUtilities.h"

// The managed constructor's argument value (KorvaEngine.*_InternalConstructorHelperArguments).
struct KeyboardConstructorArguments {
  // Order and width of the fields must match the managed value type, whose address arrives as an
  // untyped pointer in Construct.
  MonoString* text;
  MonoString* placeholder;
  uint32_t keyboardType;
  // This and the next three are flags that take a full 32-bit word each; Construct counts anything
  // but 0 as set.
  uint32_t autocorrection;
  uint32_t multiline;
  uint32_t secure;
  uint32_t alert;
};

namespace {

// The request pointer is stored with the managed object. Null covers both a null self and an
// object whose request was destroyed, so callers need a single test.
KeyboardRequest* RequestOf(MonoObject* self) {
  return self != nullptr ? static_cast<KeyboardRequest*>(GetBoundRecord(self)) : nullptr;
}

// Shared by the constructors of both keyboard classes: fills a new request from the arguments,
// swaps it in for an earlier one and then opens the keyboard with it.
void Construct(MonoObject* self, const void* value) {
  const KeyboardConstructorArguments* arguments =
      static_cast<const KeyboardConstructorArguments*>(value);
  // Owned by the managed object through its bound record, and freed either by DestroyRequest or by
  // the next Construct on the same object.
  KeyboardRequest* request = new KeyboardRequest();
  request->keyboardType = static_cast<int>(arguments->keyboardType);
  request->placeholder = MonoStringToCpp(arguments->placeholder);
  request->autocorrection = arguments->autocorrection != 0;
  request->multiline = arguments->multiline != 0;
  request->secure = arguments->secure != 0;
  request->alert = arguments->alert != 0;
  // A second construction on the same object replaces its request.
  delete RequestOf(self);
  // The order matters: stored any earlier, the new request would be what RequestOf returns, and
  // the delete above would free it. It also has to come before Open, so that the record no longer
  // holds the old pointer by then.
  SetBoundRecord(self, request);
  GetOnScreenKeyboard().Open(*request, MonoStringToCpp(arguments->text));
}

void DestroyRequest(MonoObject* self) {
  KeyboardRequest* request = RequestOf(self);
  // A second Destroy ends here, because the first one cleared the record.
  if (request == nullptr) return;
  // Cleared before the delete, so that later calls on the object find null and not a freed
  // request.
  SetBoundRecord(self, nullptr);
  delete request;
}

MonoString* Text(MonoObject* self) {
  KeyboardRequest* request = RequestOf(self);
  return MonoStringNewFromCpp(request != nullptr ? GetOnScreenKeyboard().GetText(*request)
                                                 : std::string());
}

MonoBoolean Done(MonoObject* self) {
  // IsDone takes no request, as it is a state of the one shared keyboard. The request test only
  // decides whether this object gets an answer, so two objects with live requests are told the
  // same.
  return RequestOf(self) != nullptr && GetOnScreenKeyboard().IsDone() ? 1 : 0;
}

}  // namespace

// KorvaEngine.iPhoneKeyboard

void iPhoneKeyboard_CUSTOM_iPhoneKeyboard_InternalConstructorHelper(MonoObject* self,
                                                                    const void* arguments) {
  Construct(self, arguments);
}

void iPhoneKeyboard_CUSTOM_Destroy(MonoObject* self) { DestroyRequest(self); }

MonoString* iPhoneKeyboard_Get_Custom_PropText(MonoObject* self) { return Text(self); }

void iPhoneKeyboard_Set_Custom_PropText(MonoObject* self, MonoString* text) {
  if (KeyboardRequest* request = RequestOf(self))
    GetOnScreenKeyboard().SetText(*request, MonoStringToCpp(text));
}

MonoBoolean iPhoneKeyboard_Get_Custom_PropActive(MonoObject* self) {
  // As with Done, the state belongs to the shared keyboard and not to this object's request.
  return RequestOf(self) != nullptr && GetOnScreenKeyboard().IsActive() ? 1 : 0;
}

void iPhoneKeyboard_Set_Custom_PropActive(MonoObject* self, MonoBoolean active) {
  if (KeyboardRequest* request = RequestOf(self))
    GetOnScreenKeyboard().SetActive(*request, active != 0);
}

MonoBoolean iPhoneKeyboard_Get_Custom_PropDone(MonoObject* self) { return Done(self); }

// There is no self argument: the setting goes to the keyboard as a whole and needs no request.
void iPhoneKeyboard_Set_Custom_PropHideInput(MonoBoolean hide) {
  GetOnScreenKeyboard().SetHideInput(hide != 0);
}

// The keyboard follows the screen's orientation: these are accepted and change nothing.
void iPhoneKeyboard_Set_Custom_PropAutorotateToPortrait(MonoBoolean) {}
void iPhoneKeyboard_Set_Custom_PropAutorotateToPortraitUpsideDown(MonoBoolean) {}
void iPhoneKeyboard_Set_Custom_PropAutorotateToLandscapeLeft(MonoBoolean) {}
void iPhoneKeyboard_Set_Custom_PropAutorotateToLandscapeRight(MonoBoolean) {}

// KorvaEngine.TouchScreenKeyboard

void TouchScreenKeyboard_CUSTOM_TouchScreenKeyboard_InternalConstructorHelper(
    MonoObject* self, const void* arguments) {
  Construct(self, arguments);
}

void TouchScreenKeyboard_CUSTOM_Destroy(MonoObject* self) { DestroyRequest(self); }

MonoString* TouchScreenKeyboard_Get_Custom_PropText(MonoObject* self) { return Text(self); }

MonoBoolean TouchScreenKeyboard_Get_Custom_PropDone(MonoObject* self) { return Done(self); }
