// Halos: soft camera-facing discs around points. HaloManager (class 127) keeps one entry per
// halo (from Halo components, class 122, and lights that draw a halo) and draws them all in one
// strip when the render loop reaches queue 3000. HaloLayer (class 125) is the camera component
// that marks halo drawing; it has no behaviour of its own.
#pragma once

#include <vector>

#include "baseclasses/Behaviour.h"
#include "baseclasses/GameManager.h"
#include "camera/RenderManager.h"
#include "math/ColorRGBA.h"
#include "math/Vector3f.h"

namespace Korva {
class Material;
}

struct HaloEntry {
  Vector3f position{0, 0, 0};
  ColorRGBA32 color{0, 0, 0, 1};
  float size = 1.0f;
  int handle = 0;
  UInt32 layerMask = 1;
};

class HaloManager : public LevelGameManager, public Renderable {
  DECLARE_OBJECT_CLASS(HaloManager, LevelGameManager, 127)
 public:
  static constexpr int kMaxHalos = 3120;
  static constexpr int kRenderQueue = 3000;

  HaloManager(MemoryLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
  ~HaloManager() override;
  // Lights reach halos through this manager from then on.
  static void InitializeClass();

  void AwakeFromLoad(int mode) override;

  int AddHalo();
  void UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size,
                  UInt32 layerMask);
  void DeleteHalo(int handle);
  const std::vector<HaloEntry>& GetHalos() const { return m_Halos; }

  // The vertices of the halos the camera sees (world-to-camera matrix, culling mask): 21 per
  // halo as (position, colour, texture coordinate); returns the halos written.
  int WriteHaloVertices(const Matrix4x4f& worldToCamera, UInt32 cullingMask, int maxHalos,
                        void* vertices) const;
  void RenderRenderable(const VisibleNodes& nodes) override;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
  }

 private:
  std::vector<HaloEntry> m_Halos;
  bool m_Registered = false;
};

// Where lights' flares go (the flare area installs its manager); without one lights hold no
// flare handle.
class LightEffectManagers;
void SetLightFlareManagers(LightEffectManagers* flares);

// The current level's halo manager (slot 20), or null.
HaloManager* GetHaloManagerPtr();

class Halo : public Behaviour {
  DECLARE_OBJECT_CLASS(Halo, Behaviour, 122)
 public:
  Halo(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
  ~Halo() override;

  void Reset() override;
  void AwakeFromLoad(int mode) override;
  void AddToManager() override;
  void RemoveFromManager() override;

  const ColorRGBA32& GetColor() const { return m_Color; }
  void SetColor(const ColorRGBA32& color) { m_Color = color; }
  float GetSize() const { return m_Size; }
  void SetSize(float size) { m_Size = size; }
  int GetHandle() const { return m_Handle; }
  // Pushes position, colour, size and layer to the manager when a handle is held.
  void Push();

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

 private:
  ColorRGBA32 m_Color{128, 128, 128, 255};
  float m_Size = 5.0f;
  int m_Handle = 0;
};

class HaloLayer : public Behaviour {
  DECLARE_OBJECT_CLASS(HaloLayer, Behaviour, 125)
 public:
  HaloLayer(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
  }
};

// The stored colour of a halo: "ColorRGBA" version 2 holding the packed "rgba".
struct PackedHaloColor {
  ColorRGBA32& color;
  static const char* GetTypeString() { return "ColorRGBA"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.SetVersion(2);
    UInt32 rgba = static_cast<UInt32>(color.r) | (static_cast<UInt32>(color.g) << 8) |
                  (static_cast<UInt32>(color.b) << 16) | (static_cast<UInt32>(color.a) << 24);
    transfer.Transfer(rgba, "rgba");
    color = ColorRGBA32(static_cast<uint8_t>(rgba), static_cast<uint8_t>(rgba >> 8),
                        static_cast<uint8_t>(rgba >> 16), static_cast<uint8_t>(rgba >> 24));
  }
};

template <class TransferFunction>
void Halo::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  PackedHaloColor packed{m_Color};
  transfer.Transfer(packed, "m_Color", kEditableFieldMask);
  transfer.Transfer(m_Size, "m_Size", kEditableFieldMask);
}
