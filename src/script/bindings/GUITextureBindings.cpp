// Internal calls of KorvaEngine.GUITexture.
#include "guilayer/GUITexture.h"
#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"
#include "textures/Texture.h"

namespace {

// Hands back a reference rather than a pointer, so the accessors below carry no null test of their
// own and rely on GetThisOrRaise to end a call that has no native object behind it.
GUITexture& This(MonoObject* self) { return GetThisOrRaise<GUITexture>(self); }

}  // namespace

MonoObject* GUITexture_CUSTOM_get_texture(MonoObject* self) {
  return GetMonoWrapper(This(self).GetTexture());
}

void GUITexture_CUSTOM_set_texture(MonoObject* self, MonoObject* texture) {
  This(self).SetTexture(ScriptingObjectToNative<Texture>(texture));
}

void GUITexture_CUSTOM_INTERNAL_get_color(MonoObject* self, void* value) {
  *static_cast<ColorRGBAf*>(value) = This(self).GetColor();
}

void GUITexture_CUSTOM_INTERNAL_set_color(MonoObject* self, const void* value) {
  // The untyped pointer is read as a ColorRGBAf, so the managed colour struct must keep the same
  // memory layout.
  This(self).SetColor(*static_cast<const ColorRGBAf*>(value));
}

void GUITexture_CUSTOM_INTERNAL_get_pixelInset(MonoObject* self, void* value) {
  *static_cast<Rectf*>(value) = This(self).m_PixelInset;
}

// Only stored: the next draw reads it.
void GUITexture_CUSTOM_INTERNAL_set_pixelInset(MonoObject* self, const void* value) {
  This(self).m_PixelInset = *static_cast<const Rectf*>(value);
}
