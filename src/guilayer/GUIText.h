// GUIText (class 132): a GUI element that draws a string in screen space. Its Transform's world
// position is the anchor point as viewport fractions; the text generator lays the string out
// around it and the element draws it straight from the device's streaming buffer with its
// material (by default its font's). Pixel-correct text is drawn one texture pixel per screen
// pixel at a whole-pixel position; otherwise it scales with the Transform and the screen.
#pragma once

#include <string>

#include "baseclasses/PPtr.h"
#include "guilayer/GUIElement.h"
#include "math/Vector2f.h"

class Font;
class TextGenerator;
namespace Korva {
class Material;
}

class GUIText : public GUIElement {
  DECLARE_OBJECT_CLASS(GUIText, GUIElement, 132)
 public:
  GUIText(MemoryLabel label, ObjectCreationMode mode) : GUIElement(label, mode) {}
  ~GUIText() override;

  void Reset() override;
  void RenderGUIElement(const Rectf& cameraRect) override;
  Rectf GetScreenRect(const Rectf& cameraRect) override;

  // The font and material to draw with; false (both null) when either cannot be found.
  bool GetFontAndMaterial(Font*& font, Korva::Material*& material);
  // m_Font, else the built-in font.
  Font* GetFont();
  Korva::Material* GetMaterial();
  void SetMaterial(Korva::Material* material);
  void SetFont(Font* font);
  const std::string& GetText() const { return m_Text; }
  void SetText(const std::string& text) { m_Text = text; }

  std::string m_Text;
  int16_t m_Anchor = 0;
  int16_t m_Alignment = 0;
  Vector2f m_PixelOffset{0, 0};
  float m_LineSpacing = 1.0f;
  float m_TabSize = 4.0f;
  PPtr<Font> m_Font;
  PPtr<Korva::Material> m_Material;
  int m_FontSize = 0;
  int m_FontStyle = 0;
  bool m_PixelCorrect = true;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

 private:
  // Clears overrides a non-dynamic font cannot honour (logged), then fills the generator.
  void SetUpGenerator(TextGenerator& generator, Font& font);
};

template <class TransferFunction>
void GUIText::Transfer(TransferFunction& transfer) {
  transfer.SetVersion(3);
  Super::Transfer(transfer);
  transfer.Transfer(m_Text, "m_Text", 2048);
  transfer.Transfer(m_Anchor, "m_Anchor", 2048);
  transfer.Transfer(m_Alignment, "m_Alignment", 2048);
  transfer.Transfer(m_PixelOffset, "m_PixelOffset");
  transfer.Transfer(m_LineSpacing, "m_LineSpacing");
  transfer.Transfer(m_TabSize, "m_TabSize");
  transfer.Transfer(m_Font, "m_Font");
  transfer.Transfer(m_Material, "m_Material");
  transfer.Transfer(m_FontSize, "m_FontSize");
  transfer.Transfer(m_FontStyle, "m_FontStyle");
  transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
  transfer.Align();
}

// Forgets the built-in font the GUI texts cached (tests).
void ResetGUITextFontCache();
