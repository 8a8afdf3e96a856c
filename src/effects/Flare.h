// Lens flares: the Flare asset (class 121: a texture holding several flare images in one of six
// layouts and the elements drawn on the line from the source through the screen centre), the
// LensFlare component (123) that is a flare source, and the FlareLayer camera component (124)
// that makes a camera draw them.
#pragma once

#include <vector>

#include "baseclasses/Behaviour.h"
#include "baseclasses/BitField.h"
#include "baseclasses/EditorExtension.h"
#include "baseclasses/PPtr.h"
#include "math/ColorRGBA.h"
#include "math/Vector2f.h"
#include "math/Vector3f.h"

class Texture;

struct FlareElement {
  UInt32 m_ImageIndex = 0;
  float m_Position = 0.0f;  // 0 at the source, 1 at the screen centre
  float m_Size = 0.5f;
  ColorRGBAf m_Color{1, 1, 1, 0};
  bool m_UseLightColor = true;
  bool m_Rotate = false;
  bool m_Zoom = true;
  bool m_Fade = true;

  static const char* GetTypeString() { return "FlareElement"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(m_ImageIndex, "m_ImageIndex", kEditableFieldMask);
    transfer.Transfer(m_Position, "m_Position", kEditableFieldMask);
    transfer.Transfer(m_Size, "m_Size", kEditableFieldMask);
    transfer.Transfer(m_Color, "m_Color", kEditableFieldMask);
    transfer.Transfer(m_UseLightColor, "m_UseLightColor");
    transfer.Transfer(m_Rotate, "m_Rotate");
    transfer.Transfer(m_Zoom, "m_Zoom");
    transfer.Transfer(m_Fade, "m_Fade");
    transfer.Align();
  }
};

// The texture rectangle of one image: u from uMin to uMax, v from 1 - top to 1 - bottom.
struct FlareImageRect {
  float uMin, uMax, bottom, top;
};

class Flare : public NamedObject {
  DECLARE_OBJECT_CLASS(Flare, NamedObject, 121)
 public:
  Flare(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
  ~Flare() override;

  void Reset() override;
  void AwakeFromLoad(int mode) override;

  Texture* GetTexture() const;
  void SetTexture(Texture* texture);
  int GetTextureLayout() const { return m_TextureLayout; }
  void SetTextureLayout(int layout) { m_TextureLayout = layout; }
  std::vector<FlareElement>& GetElements() { return m_Elements; }
  bool GetUseFog() const { return m_UseFog; }
  void SetUseFog(bool useFog) { m_UseFog = useFog; }

  // The rectangle of the image in the layout, inset by half a texel of the texture.
  FlareImageRect GetImageRect(UInt32 image);
  // Writes the quads (4 vertices each) of the elements for a camera-space point p with
  // brightness and the source's colour; returns the vertices written.
  int WriteVertices(const Vector3f& p, float brightness, const ColorRGBAf& color, void* vertices);

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

 private:
  PPtr<Texture> m_FlareTexture;
  int m_TextureLayout = 0;
  std::vector<FlareElement> m_Elements;
  bool m_UseFog = true;
  Vector2f m_HalfTexel{-1, -1};  // (-1, -1): to be taken from the texture
};

template <class TransferFunction>
void Flare::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_FlareTexture, "m_FlareTexture", kEditableFieldMask);
  transfer.Transfer(m_TextureLayout, "m_TextureLayout", kEditableFieldMask);
  transfer.Transfer(m_Elements, "m_Elements", kEditableFieldMask);
  transfer.Transfer(m_UseFog, "m_UseFog");
  transfer.Align();
}

class LensFlare : public Behaviour {
  DECLARE_OBJECT_CLASS(LensFlare, Behaviour, 123)
 public:
  LensFlare(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
  ~LensFlare() override;

  void Reset() override;
  void AwakeFromLoad(int mode) override;
  void AddToManager() override;
  void RemoveFromManager() override;

  Flare* GetFlare() const { return m_Flare.Dereference(); }
  void SetFlare(Flare* flare);
  const ColorRGBAf& GetColor() const { return m_Color; }
  void SetColor(const ColorRGBAf& color);
  float GetBrightness() const { return m_Brightness; }
  void SetBrightness(float brightness);
  UInt32 GetIgnoreLayers() const { return m_IgnoreLayers.m_Bits; }
  void SetIgnoreLayers(UInt32 mask);
  bool GetDirectional() const { return m_Directional; }
  void SetDirectional(bool directional);
  int GetHandle() const { return m_Handle; }
  // Pushes position, flare, brightness, colour and masks to the flare manager.
  void Push();

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

 private:
  PPtr<Flare> m_Flare;
  ColorRGBAf m_Color{1, 1, 1, 0};
  float m_Brightness = 1.0f;
  BitField m_IgnoreLayers;
  bool m_Directional = false;
  int m_Handle = -1;
};

template <class TransferFunction>
void LensFlare::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Flare, "m_Flare", kEditableFieldMask);
  transfer.Transfer(m_Color, "m_Color", kEditableFieldMask);
  transfer.Transfer(m_Brightness, "m_Brightness");
  transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
  transfer.Transfer(m_Directional, "m_Directional");
  transfer.Align();
}

class FlareLayer : public Behaviour {
  DECLARE_OBJECT_CLASS(FlareLayer, Behaviour, 124)
 public:
  FlareLayer(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
  ~FlareLayer() override;
  void AddToManager() override;
  void RemoveFromManager() override;
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
  }
};
