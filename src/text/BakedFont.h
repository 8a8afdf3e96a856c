// The built-in bitmap font baked at build time (korva-fontbake over a free TrueType face): a
// per-character Font with its 8-bit atlas texture, for when the built-in resources hold no font.
#pragma once

class Font;
class Texture2D;
namespace Korva {
class Material;
}

// The text of the built-in "Font.shader" used when the built-in resources hold none: the
// atlas's alpha times the "_Color" property, blended over what is drawn, on top of the scene.
extern const char* const kFontShaderText;
// Creates the font, its texture and its material (on "Font.shader", the atlas as "_MainTex")
// once, hidden and not saved, and returns the font afterwards.
Font* GetBakedFont();
// Fills texture with the atlas and font with the glyphs, line spacing and kerning on it, and
// sets material (may be null; a material of "Font.shader") to draw them: for the stand-in above
// and for the built-in resources file korva-mkdata writes.
void FillBakedFont(Font& font, Texture2D& texture, Korva::Material* material);
// The face the font was baked from.
const char* GetBakedFontFamily();
// Destroys the baked font and texture (tests, shutdown).
void DestroyBakedFont();
