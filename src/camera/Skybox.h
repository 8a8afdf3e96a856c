// Skybox (class 45): the camera component whose material replaces the level's skybox for that
// camera; RenderSkybox draws a skybox material as a huge cube around a camera, behind
// everything else.
#pragma once

#include "baseclasses/Behaviour.h"
#include "baseclasses/PPtr.h"
#include "shaders/Material.h"

class Camera;

class Skybox : public Behaviour {
  DECLARE_OBJECT_CLASS(Skybox, Behaviour, 45)
 public:
  Skybox(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

  Korva::Material* GetMaterial() const { return m_CustomSkybox.Dereference(); }
  void SetMaterial(Korva::Material* material) { m_CustomSkybox = PPtr<Korva::Material>(material); }

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    transfer.Transfer(m_CustomSkybox, "m_CustomSkybox", kEditableFieldMask);
  }

 private:
  PPtr<Korva::Material> m_CustomSkybox;
};

// The cube's 24 vertices (six faces of four), each x, y, z, u, v.
extern const float kSkyboxCube[24][5];

// The projection a skybox is drawn with: the camera's (an orthographic camera gets a square
// 90-degree perspective) with depth kept off the far plane.
Matrix4x4f SkyboxProjection(const Camera& camera);
// Nothing for a null material; the device's matrices are restored afterwards.
void RenderSkybox(Korva::Material* material, const Camera& camera);
