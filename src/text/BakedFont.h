// The built-in bitmap font baked at build time (korva-fontbake over a free TrueType face): a
// per-character Font with its 8-bit atlas texture, for when the built-in resources hold no font.
#pragma once

class Font;

// Creates the font and its texture once (hidden, not saved) and returns it afterwards.
Font* GetBakedFont();
// The face the font was baked from.
const char* GetBakedFontFamily();
// Destroys the baked font and texture (tests, shutdown).
void DestroyBakedFont();
