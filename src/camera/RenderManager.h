// RenderManager (class 30): the global manager that keeps the cameras in depth order, on-screen
// and off-screen, defers list changes while cameras render, remembers the active camera, the
// window rectangle and the current pixel viewport, holds the drawables called at a render queue,
// and calls the scripts' OnRenderObject.
#pragma once

#include <map>
#include <vector>

#include "baseclasses/GameManager.h"
#include "camera/CameraUtility.h"
#include "containers/LinkedList.h"
#include "math/Rectf.h"
#include "renderer/Culler.h"

class Camera;
class Behaviour;

// A drawable the render loops call when they reach its render queue (the halos).
class Renderable {
 public:
  virtual ~Renderable() = default;
  virtual void RenderRenderable(const VisibleNodes& nodes) = 0;
};

class RenderManager : public GlobalGameManager {
  DECLARE_OBJECT_CLASS(RenderManager, GlobalGameManager, 30)
 public:
  typedef std::vector<int> CameraList;  // instance ids
  typedef std::multimap<int, Renderable*> Renderables;

  RenderManager(MemoryLabel label, ObjectCreationMode mode);
  ~RenderManager() override;

  void AddCamera(Camera* camera);
  void RemoveCamera(Camera* camera);
  void RenderCameras();
  void RenderOffscreenCameras();

  Camera* GetActiveCamera() const { return m_ActiveCamera; }
  void SetActiveCamera(Camera* camera) { m_ActiveCamera = camera; }
  const CameraList& GetScreenCameras() const { return m_ScreenCameras; }
  const CameraList& GetTextureCameras() const { return m_TextureCameras; }

  // fullWindow null: the same as window.
  void SetWindowRectangles(const Rectf& window, const Rectf* fullWindow = nullptr);
  const Rectf& GetWindowRectangle() const { return m_WindowRectangle; }
  const Rectf& GetFullWindowRectangle() const { return m_FullWindowRectangle; }
  Rectf GetWindowSizeRect() const {
    return Rectf(0, 0, m_WindowRectangle.width, m_WindowRectangle.height);
  }
  const PixelRect& GetCurrentPixelViewport() const { return m_CurrentPixelViewport; }
  void SetCurrentPixelViewport(const PixelRect& r) { m_CurrentPixelViewport = r; }

  void RegisterRenderable(int queue, Renderable* renderable);
  void UnregisterRenderable(Renderable* renderable);
  const Renderables& GetRenderables() const { return m_Renderables; }

  // Behaviours whose script defines OnRenderObject link themselves here; the call goes through
  // the installed function (the script host's).
  void AddOnRenderObject(ListNode<Behaviour>& node) { m_RenderObjectCallbacks.push_back(node); }
  void CallOnRenderObject();
  using OnRenderObjectFunc = void (*)(Behaviour& behaviour);
  static void SetOnRenderObjectFunc(OnRenderObjectFunc func);

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
  }

 private:
  void RenderCameraList(CameraList& list, bool onScreen);
  void ApplyPendingCameraChanges();

  Camera* m_ActiveCamera = nullptr;
  CameraList m_ScreenCameras;
  CameraList m_TextureCameras;
  CameraList m_PendingAdds;
  CameraList m_PendingRemovals;
  bool m_InsideRender = false;
  Rectf m_WindowRectangle{0, 0, 128, 128};
  Rectf m_FullWindowRectangle{0, 0, 128, 128};
  PixelRect m_CurrentPixelViewport{0, 0, 128, 128};
  Renderables m_Renderables;
  List<Behaviour> m_RenderObjectCallbacks;
};

// The instance in manager slot 6 (made on first use when the slot is empty).
RenderManager& GetRenderManager();
RenderManager* GetRenderManagerPtr();
