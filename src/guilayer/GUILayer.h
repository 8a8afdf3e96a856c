// GUILayer (class 92): the camera component that draws the listed GUI elements after the
// camera's scene, those whose layer the camera sees, in the z order of their local positions.
#pragma once

#include "baseclasses/Behaviour.h"

class Camera;

class GUILayer : public Behaviour {
  DECLARE_OBJECT_CLASS(GUILayer, Behaviour, 92)
 public:
  GUILayer(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
  ~GUILayer() override;

  // Creates the element list and installs the camera's GUI step; the reverse at clean-up.
  static void InitializeClass();
  static void CleanupClass();

  // The layer keeps no list of its own.
  void AddToManager() override {}
  void RemoveFromManager() override {}

  // Applies the queued list changes, then draws the elements for the camera of this object.
  void RenderGUILayer();

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
  }
};

// The camera's GUI step: the enabled GUI layer of the camera's object draws.
void RenderCameraGUILayer(Camera& camera);
