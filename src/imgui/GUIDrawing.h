// The immediate-mode GUI's drawing globals and shared resources: the enabled flag, the three
// colours the GUI class sets together, the default font, the GUI materials (blit, blend and
// text, each made once on a built-in shader) over the process-wide clip texture bound in the
// global properties, and the drawing of text layouts through the text material.
#pragma once

#include "baseclasses/PPtr.h"
#include "math/ColorRGBA.h"
#include "math/Rectf.h"

class Font;
class GUITextLayout;
class TextMeshGenerator2;
class Texture2D;
namespace Korva {
class Material;
}

struct GUIDrawingState {
  // Disabled drawing uses only the normal (or on-normal) state, at half alpha, and draws no
  // cursor or selection.
  bool enabled = true;
  // Set together, in this order: the colour (it also tints the cursor and selection), the
  // background colour and the content colour.
  ColorRGBAf colors[3] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
  // The font of styles that name none (none: the built-in "Arial.ttf").
  PPtr<Font> defaultFont;

  const ColorRGBAf& color() const { return colors[0]; }
  const ColorRGBAf& backgroundColor() const { return colors[1]; }
  const ColorRGBAf& contentColor() const { return colors[2]; }
};
GUIDrawingState& GetGUIDrawingState();

// The default font, else the built-in one; null (with "Couldn't load default font or font
// material!") when neither exists.
Font* GetGUIDefaultFont();
// Null selects the built-in "Arial.ttf".
void SetGUIDefaultFont(Font* font);

// The GUI shaders, each the texture (text: the atlas's alpha times "_Color") with its alpha
// times the clip texture: their built-in resource names and texts (shaders/*.shader), in this
// order. The engine parses a text when the built-in resources hold no shader of its name.
struct GUIShaderText {
  const char* name;
  const char* text;
};
enum { kGUIShaderClip, kGUIShaderClipText, kGUIShaderBlit, kGUIShaderCount };
extern const GUIShaderText kGUIShaderTexts[kGUIShaderCount];

// "Internal-GUITextureBlit.shader": returned to scripts only.
Korva::Material* GetGUIBlitMaterial();
// "Internal-GUITextureClip.shader": backgrounds, images, cursor and selection.
Korva::Material* GetGUIBlendMaterial();
// "Internal-GUITextureClipText.shader": text, the font atlas's alpha times "_Color".
Korva::Material* GetGUITextMaterial();
// The 16×16 alpha clip texture, made once and bound globally as "_GUIClipTexture" with
// "_GUIClipTextureMatrix" as its matrix, its coordinates taken from the GUI positions.
Texture2D* InitializeGUIClipTexture();

// Destroys the GUI materials and the clip texture (shutdown; tests that change devices); the next
// use makes them again.
void CleanupGUIDrawing();

// Draws the text cache's entry with its anchor at the offset, in the colour, through the text
// material (its mesh once per pass).
void DrawGUIText(TextMeshGenerator2& entry, float offsetX, float offsetY, const ColorRGBAf& color);
