// FlareManager: the process-wide list of flare sources (lights with a flare, LensFlare
// components) and, per camera with a FlareLayer, how visible each one is. A camera's overlay
// step fades each source toward visible or hidden (a physics ray from the camera) and draws the
// visible ones as screen-space quads.
#pragma once

#include <map>
#include <vector>

#include "baseclasses/PPtr.h"
#include "math/ColorRGBA.h"
#include "math/Vector3f.h"

class Camera;
class Flare;

struct FlareEntry {
  ColorRGBAf color{0, 0, 0, 0};
  Vector3f position{0, 0, 0};  // a direction for a directional source
  PPtr<Flare> flare;
  UInt32 layerMask = ~0u;
  UInt32 ignoreLayers = ~0u;
  float brightness = 0.0f;
  bool directional = false;
  bool used = true;
};

class FlareManager {
 public:
  static constexpr float kDirectionalRayLength = 10000.0f;

  int AddFlare();
  void UpdateFlare(int handle, Flare* flare, const Vector3f& position, bool directional,
                   float brightness, const ColorRGBAf& color, UInt32 layerMask,
                   UInt32 ignoreLayers);
  void DeleteFlare(int handle);
  void AddCamera(Camera& camera);
  void RemoveCamera(Camera& camera);

  // Fades the visibilities of the active camera by the frame's delta time, then draws.
  void RenderFlares();
  // The fade step alone (for the active camera, with the given delta time).
  void UpdateVisibility(Camera& camera, float deltaTime);

  const std::vector<FlareEntry>& GetEntries() const { return m_Flares; }
  // The camera's visibility array, or null without one.
  const std::vector<float>* GetVisibilities(const Camera& camera) const;

 private:
  std::map<const Camera*, std::vector<float>> m_Visibility;
  std::vector<FlareEntry> m_Flares;
};

FlareManager& GetFlareManager();
