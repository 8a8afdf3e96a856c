// TextMesh (class 102): the component that lays a string out with the text generator into a
// hidden Mesh in its scene object's local space and hands that mesh to the object's
// MeshRenderer, which draws it with its own materials. The mesh is rebuilt when the component
// is loaded or activated, when its text changes and when a font is reloaded.
#pragma once

#include <string>

#include "baseclasses/GameObject.h"
#include "baseclasses/PPtr.h"
#include "text/Font.h"

class Mesh;

class TextMesh : public Korva::Component {
  DECLARE_OBJECT_CLASS(TextMesh, Korva::Component, 102)
 public:
  TextMesh(MemoryLabel label, ObjectCreationMode mode);
  ~TextMesh() override;

  static void InitializeClass();
  static void CleanupClass();

  void AwakeFromLoad(int mode) override;
  void Reset() override;

  // The generated mesh, created (hidden, run-time) on first call.
  Mesh* GetMesh();
  // The generated mesh or null before the first build.
  Mesh* GetMeshIfBuilt() const { return m_Mesh; }
  // m_Font, else the built-in font.
  Font* GetFont() const;
  void SetFont(Font* font);
  const std::string& GetText() const { return m_Text; }
  // Stores and rebuilds when the text differs; an equal text changes nothing.
  void SetText(const std::string& text);
  // Rebuilds the mesh from the current settings.
  void ApplyToMesh();
  // Gives the scene object's MeshRenderer (exactly that class) this component's mesh.
  void LinkRenderer();
  // Rebuilds every live text mesh, active or not (after a font changed).
  static void RefreshAll();

  std::string m_Text;
  float m_OffsetZ = 0.0f;
  float m_CharacterSize = 1.0f;
  float m_LineSpacing = 1.0f;
  int16_t m_Anchor = 0;
  int16_t m_Alignment = 0;
  float m_TabSize = 4.0f;
  int m_FontSize = 0;
  int m_FontStyle = 0;
  PPtr<Font> m_Font;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

 private:
  Mesh* m_Mesh = nullptr;
};

template <class TransferFunction>
void TextMesh::Transfer(TransferFunction& transfer) {
  transfer.SetVersion(3);
  Super::Transfer(transfer);
  transfer.Transfer(m_Text, "m_Text");
  transfer.Transfer(m_OffsetZ, "m_OffsetZ");
  transfer.Transfer(m_CharacterSize, "m_CharacterSize");
  transfer.Transfer(m_LineSpacing, "m_LineSpacing");
  transfer.Transfer(m_Anchor, "m_Anchor");
  transfer.Transfer(m_Alignment, "m_Alignment");
  transfer.Transfer(m_TabSize, "m_TabSize");
  transfer.Transfer(m_FontSize, "m_FontSize");
  transfer.Transfer(m_FontStyle, "m_FontStyle");
  transfer.Transfer(m_Font, "m_Font");
}
