// Internal calls of KorvaEngine.GUIStyle: the native style record behind each managed style
// (made, freed and refilled from the managed fields), drawing and measuring through it, and the
// default font. Texts cross as views of the managed strings' characters.
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <atomic>

#include "core/Logging.h"
#include "imgui/GUIDrawing.h"
#include "imgui/GUIStyle.h"
#include "imgui/TextUtil.h"
#include "script/GUIState.h"
#include "script/InternalCalls.h"
#include "script/MainThreadReleases.h"
#include "script/ScriptBindings.h"
#include "text/Font.h"
#include "textures/Texture.h"

namespace {

// The managed layouts of the two argument records.
struct DrawArguments {
  // Field order and sizes must match the managed struct, because Internal_Draw casts the raw
  // argument pointer to this type. The image is a managed reference, while the style is already
  // the native record.
  MonoObject* image;
  GUIStyle* style;
  Rectf position;
};
struct DrawWithTextSelectionArguments {
  // Here the style comes before the image, the reverse of DrawArguments, so the two records can't
  // be cast to each other or share a common prefix.
  GUIStyle* style;
  MonoObject* image;
  Rectf position;
  int first;
  int last;
  ColorRGBAf cursorColor;
  ColorRGBAf selectionColor;
};

// Packs text and image into the one view that the drawing and measuring calls take. The view
// doesn't own the characters, so it must not be kept after the internal call returns. A null
// string leaves text and length at the view's defaults.
GUIContentView Content(MonoString* text, MonoObject* image) {
  GUIContentView content;
  if (text != nullptr) {
    // Borrowed for the call: the managed string outlives it, and a cache entry copies it.
    const UTF16String borrowed(reinterpret_cast<const uint16_t*>(mono_string_chars(text)),
                               mono_string_length(text));
    // Only the pointer and length are taken, so they stay usable after the local wrapper leaves
    // scope at the closing brace: the characters belong to the managed string.
    content.text = borrowed.text;
    content.length = borrowed.length;
  }
  content.image = ScriptingObjectToNative<Texture>(image);
  return content;
}

// A style whose record was freed (or never made) cannot be used.
GUIStyle& StyleOrRaise(void* style) {
  // Null is the one state recognised here. Cleanup clears the binding on the managed style, so a
  // record fetched from it afterwards arrives as null and raises.
  if (style == nullptr) RaiseNullException();
  return *static_cast<GUIStyle*>(style);
}

// The fields the cache copy reads, looked up once per managed class (a reloaded domain brings
// new classes).
struct StyleFields {
  // The cache key: the other members are valid only for this class.
  MonoClass* styleClass = nullptr;
  // Indexed like GUIStyle::states, so entry i here fills native state i.
  MonoClassField* states[GUIStyle::kStateCount] = {};
  MonoClassField* offsets[4] = {};  // border, padding, margin, overflow
  MonoClassField *font = nullptr, *imagePosition = nullptr, *alignment = nullptr;
  MonoClassField *wordWrap = nullptr, *clipping = nullptr, *contentOffset = nullptr;
  MonoClassField *clipOffset = nullptr, *fixedWidth = nullptr, *fixedHeight = nullptr;
  MonoClassField *fontSize = nullptr, *fontStyle = nullptr;
  MonoClass* stateClass = nullptr;
  MonoClassField *background = nullptr, *textColor = nullptr;
  MonoClass* offsetsClass = nullptr;
  MonoClassField* edges[4] = {};  // left, right, top, bottom
};

// The name must match the managed field exactly, since a failed lookup trips the assert. Renaming
// a managed field means changing the string passed here too.
MonoClassField* Field(MonoClass* klass, const char* name) {
  MonoClassField* field = mono_class_get_field_from_name(klass, name);
  KORVA_ASSERT(field != nullptr);
  return field;
}

// Keeps a single entry, keyed by the class pointer. The first call finds a null key and fills it;
// later calls with the same class return at once; another class replaces everything. The returned
// reference points at this shared entry, which is filled without a lock, so callers have to stay
// on one thread.
const StyleFields& FieldsOf(MonoObject* style) {
  static StyleFields fields;
  MonoClass* klass = mono_object_get_class(style);
  if (fields.styleClass == klass) return fields;
  // Clears the handles of the previous class before new ones are looked up.
  fields = StyleFields();
  fields.styleClass = klass;
  // The order is the index order of GUIStyle::states: for example, index 4 pairs m_OnNormal with
  // states[4]. Reordering either side alone would swap looks between states.
  static const char* const kStates[GUIStyle::kStateCount] = {
      "m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
      "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
  for (int i = 0; i < GUIStyle::kStateCount; ++i) fields.states[i] = Field(klass, kStates[i]);
  static const char* const kOffsets[4] = {"m_Border", "m_Padding", "m_Margin", "m_Overflow"};
  for (int i = 0; i < 4; ++i) fields.offsets[i] = Field(klass, kOffsets[i]);
  fields.font = Field(klass, "m_Font");
  fields.imagePosition = Field(klass, "m_ImagePosition");
  fields.alignment = Field(klass, "m_Alignment");
  fields.wordWrap = Field(klass, "m_WordWrap");
  fields.clipping = Field(klass, "m_TextClipping");
  fields.contentOffset = Field(klass, "m_ContentOffset");
  fields.clipOffset = Field(klass, "m_ClipOffset");
  fields.fixedWidth = Field(klass, "m_FixedWidth");
  fields.fixedHeight = Field(klass, "m_FixedHeight");
  fields.fontSize = Field(klass, "m_FontSize");
  fields.fontStyle = Field(klass, "m_FontStyle");
  // The class comes from the declared type of m_Normal, not from a value, so it works even when
  // that field is null. The handles found through it are used for all the states, so these must
  // share the type.
  MonoClass* stateClass = mono_class_from_mono_type(mono_field_get_type(fields.states[0]));
  fields.stateClass = stateClass;
  fields.background = Field(stateClass, "m_Background");
  fields.textColor = Field(stateClass, "m_TextColor");
  // Likewise taken from m_Border and then used for padding, margin and overflow.
  MonoClass* offsetsClass = mono_class_from_mono_type(mono_field_get_type(fields.offsets[0]));
  fields.offsetsClass = offsetsClass;
  // ApplyToCache reads these by number, 0 as left through 3 as bottom, so the order must change in
  // both places together.
  static const char* const kEdges[4] = {"m_Left", "m_Right", "m_Top", "m_Bottom"};
  for (int i = 0; i < 4; ++i) fields.edges[i] = Field(offsetsClass, kEdges[i]);
  return fields;
}

// For a reference field Mono writes the object pointer itself into the buffer, hence the address
// of a pointer.
MonoObject* ObjectField(MonoObject* object, MonoClassField* field) {
  MonoObject* value = nullptr;
  mono_field_get_value(object, field, &value);
  return value;
}

// Mono copies the field's raw bytes into the local, so T must have the managed field's size and
// layout: a managed bool is read as MonoBoolean, not as an int32_t.
template <class T>
T ValueField(MonoObject* object, MonoClassField* field) {
  T value{};
  mono_field_get_value(object, field, &value);
  return value;
}

}  // namespace

namespace {

// Raised in Init and lowered only when a record is really deleted, so one still waiting for its
// main-thread release counts as live. Relaxed order is enough because the count guards no other
// data.
std::atomic<int> g_LiveRecords{0};

void DeleteRecord(void* style) {
  delete static_cast<GUIStyle*>(style);
  g_LiveRecords.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace

int GetLiveGUIStyleRecordCount() { return g_LiveRecords.load(std::memory_order_relaxed); }

// Binds a fresh record without looking at an earlier one, so it should run once for each managed
// style, before ApplyToCache.
void GUIStyle_CUSTOM_Init(MonoObject* self) {
  if (self == nullptr) RaiseNullException();
  SetBoundRecord(self, new GUIStyle());
  g_LiveRecords.fetch_add(1, std::memory_order_relaxed);
}

// Called by the finaliser, on Mono's finaliser thread: the record is deleted on the main thread,
// never while a frame may be drawing with it.
void GUIStyle_CUSTOM_Cleanup(MonoObject* self) {
  // Returns quietly where the other calls raise, as there is no script caller to receive an
  // exception on the finaliser thread.
  if (self == nullptr) return;
  void* record = GetBoundRecord(self);
  // The binding is cleared before the record is queued, so a second call finds null and can't
  // queue the same record twice.
  SetBoundRecord(self, nullptr);
  if (record != nullptr) ReleaseOnMainThread(&DeleteRecord, record);
}

// Copies the managed fields into the bound native record, which drawing and measuring then read.
// Changes to managed fields have no effect on that record until this runs again. Every field
// copied here is overwritten, so nothing from an earlier pass survives.
void GUIStyle_CUSTOM_Internal_ApplyToCache(MonoObject* self) {
  if (self == nullptr) RaiseNullException();
  GUIStyle& style = StyleOrRaise(GetBoundRecord(self));
  const StyleFields& f = FieldsOf(self);
  for (int i = 0; i < GUIStyle::kStateCount; ++i) {
    GUIStyleState& state = style.states[i];
    MonoObject* managed = ObjectField(self, f.states[i]);
    if (managed == nullptr) {
      // A missing state object resets the native state to its defaults; skipping it would leave
      // the colours and background of the previous pass.
      state = GUIStyleState();
      continue;
    }
    MonoObject* background = ObjectField(managed, f.background);
    // Stores the instance id read from the wrapper, without resolving the texture here; 0 stands
    // for no background.
    state.background = PPtr<Texture>(background != nullptr ? GetWrapperInstanceID(background) : 0);
    state.textColor = ValueField<ColorRGBAf>(managed, f.textColor);
  }
  // Managed order border, padding, margin, overflow.
  GUIEdgeOffsets* targets[4] = {&style.border, &style.padding, &style.margin, &style.overflow};
  // Each target is reset before the null check, so a missing offsets object gives default edges.
  // For i = 1 the m_Padding object is read and its four numbers land in style.padding.
  for (int i = 0; i < 4; ++i) {
    MonoObject* managed = ObjectField(self, f.offsets[i]);
    GUIEdgeOffsets& edges = *targets[i];
    edges = GUIEdgeOffsets();
    if (managed == nullptr) continue;
    edges.left = ValueField<int32_t>(managed, f.edges[0]);
    edges.right = ValueField<int32_t>(managed, f.edges[1]);
    edges.top = ValueField<int32_t>(managed, f.edges[2]);
    edges.bottom = ValueField<int32_t>(managed, f.edges[3]);
  }
  MonoObject* font = ObjectField(self, f.font);
  // Kept by instance id like the backgrounds, with 0 when no font is set.
  style.font = PPtr<Font>(font != nullptr ? GetWrapperInstanceID(font) : 0);
  style.imagePosition = ValueField<int32_t>(self, f.imagePosition);
  style.alignment = ValueField<int32_t>(self, f.alignment);
  style.wordWrap = ValueField<MonoBoolean>(self, f.wordWrap) != 0;
  style.clipping = ValueField<int32_t>(self, f.clipping);
  style.contentOffset = ValueField<Vector2f>(self, f.contentOffset);
  style.clipOffset = ValueField<Vector2f>(self, f.clipOffset);
  style.fixedWidth = ValueField<float>(self, f.fixedWidth);
  style.fixedHeight = ValueField<float>(self, f.fixedHeight);
  style.fontSize = ValueField<int32_t>(self, f.fontSize);
  style.fontStyle = ValueField<int32_t>(self, f.fontStyle);
}

// Takes no style: the font is set for the GUI as a whole, not in a record.
void GUIStyle_CUSTOM_SetDefaultFont(MonoObject* font) {
  SetGUIDefaultFont(ScriptingObjectToNative<Font>(font));
}

void GUIStyle_CUSTOM_Internal_Draw(const void* arguments, MonoString* text, MonoBoolean hover,
                                   MonoBoolean active, MonoBoolean on, MonoBoolean keyboardFocus) {
  const auto& a = *static_cast<const DrawArguments*>(arguments);
  // The style is the native pointer carried in the argument record, so no managed style is
  // consulted and the record must have been filled by ApplyToCache beforehand.
  StyleOrRaise(a.style).Draw(a.position, Content(text, a.image), hover != 0, active != 0, on != 0,
                             keyboardFocus != 0);
}

void GUIStyle_CUSTOM_Internal_DrawWithTextSelection(const void* arguments, MonoString* text,
                                                    MonoBoolean hover, MonoBoolean active,
                                                    MonoBoolean on, MonoBoolean keyboardFocus,
                                                    MonoBoolean composition) {
  const auto& a = *static_cast<const DrawWithTextSelectionArguments*>(arguments);
  StyleOrRaise(a.style).DrawWithTextSelection(
      a.position, Content(text, a.image), hover != 0, active != 0, on != 0, keyboardFocus != 0,
      composition != 0, a.first, a.last, a.cursorColor, a.selectionColor);
}

// From here on the calls receive the native record directly as a pointer, and StyleOrRaise turns a
// null one into a script exception.
void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_DrawCursor(void* style, const Rectf* position,
                                                       MonoString* text, MonoObject* image,
                                                       int index, const ColorRGBAf* cursorColor) {
  StyleOrRaise(style).DrawCursor(*position, Content(text, image), index, *cursorColor);
}

void GUIStyle_CUSTOM_Internal_CalcSize(void* style, MonoString* text, MonoObject* image,
                                       Vector2f* size) {
  *size = StyleOrRaise(style).CalcSize(Content(text, image));
}

float GUIStyle_CUSTOM_Internal_CalcHeight(void* style, MonoString* text, MonoObject* image,
                                          float width) {
  return StyleOrRaise(style).CalcHeight(Content(text, image), width);
}

// Both widths come from one measurement and are written through the caller's pointers, which must
// not be null.
void GUIStyle_CUSTOM_Internal_CalcMinMaxWidth(void* style, MonoString* text, MonoObject* image,
                                              float* minWidth, float* maxWidth) {
  StyleOrRaise(style).CalcMinMaxWidth(Content(text, image), *minWidth, *maxWidth);
}

void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorPixelPosition(void* style,
                                                                   const Rectf* position,
                                                                   MonoString* text,
                                                                   MonoObject* image, int index,
                                                                   Vector2f* result) {
  *result = StyleOrRaise(style).GetCursorPixelPosition(*position, Content(text, image), index);
}

// Goes the opposite way to GetCursorPixelPosition: a point comes in and a character index comes
// out, for the same rectangle and content.
int GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorStringIndex(void* style, const Rectf* position,
                                                                MonoString* text, MonoObject* image,
                                                                const Vector2f* point) {
  return StyleOrRaise(style).GetCursorStringIndex(*position, Content(text, image), *point);
}

float GUIStyle_CUSTOM_Internal_GetLineHeight(void* style) {
  return StyleOrRaise(style).GetLineHeight();
}

// Read from the shared script GUI state, so no style record is needed or checked.
float GUIStyle_CUSTOM_Internal_GetCursorFlashOffset() {
  return GetScriptGUIState().GetCursorFlashOffset();
}

MonoBoolean GUIStyle_CUSTOM_Internal_AnyTouchesOnScreen() {
  return GetScriptGUIState().AnyTouchesOnScreen() ? 1 : 0;
}
