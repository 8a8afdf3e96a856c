// TrailRenderer (class 96): leaves a ribbon behind a moving object. While its Transform moves it
// records world positions no closer together than a minimum distance, forgets each after its
// lifetime, and draws the remembered polyline as a camera-facing strip whose width and colour
// run from the newest point to the oldest; it can destroy its scene object once the trail died.
#pragma once

#include <deque>

#include "effects/LineStripBuilder.h"
#include "geometry/AABB.h"
#include "renderer/Renderer.h"

class TrailRenderer : public Renderer {
  DECLARE_OBJECT_CLASS(TrailRenderer, Renderer, 96)
 public:
  // Points kept on the stack while drawing; longer trails take their scratch from the heap.
  static constexpr int kStackPoints = 165;

  TrailRenderer(MemoryLabel label, ObjectCreationMode mode);
  ~TrailRenderer() override;
  // "OnTransformChanged" marks the position to be recorded.
  static void InitializeClass();

  void Reset() override;
  void UpdateTransformInfo() override;
  void UpdateRendererRegistration() override;
  void Render(int subsetIndex, const ChannelBindings& channels) override;

  float GetTime() const { return m_Time; }
  void SetTime(float time) { m_Time = time; }
  float GetStartWidth() const { return m_Builder.startWidth; }
  void SetStartWidth(float width) { m_Builder.startWidth = width; }
  float GetEndWidth() const { return m_Builder.endWidth; }
  void SetEndWidth(float width) { m_Builder.endWidth = width; }
  float GetMinVertexDistance() const { return m_MinVertexDistance; }
  void SetMinVertexDistance(float distance) { m_MinVertexDistance = distance; }
  bool GetAutodestruct() const { return m_Autodestruct != 0; }
  void SetAutodestruct(bool on) {
    m_Autodestruct = on ? (m_Autodestruct != 0 ? m_Autodestruct : 1) : 0;
  }
  const ColorRGBA32* GetColors() const { return m_Colors; }
  ColorRGBA32* GetColors() { return m_Colors; }
  // Newest first.
  const std::deque<Vector3f>& GetPositions() const { return m_Positions; }
  const AABB& GetPointBounds() const { return m_PointBounds; }
  void MarkPositionDirty() { m_PositionDirty = true; }

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

 private:
  bool m_PositionDirty = true;
  LineStripBuilder m_Builder;
  std::deque<Vector3f> m_Positions;  // newest first
  std::deque<float> m_Times;         // the time each position was recorded, same order
  float m_Time = 5.0f;
  float m_MinVertexDistance = 0.1f;
  ColorRGBA32 m_Colors[5];
  AABB m_PointBounds;
  int m_Autodestruct = 0;  // 0 off; 1 on, not yet long; 2 on and longer than 2 points once
};

// The stored colour keys: "Gradient" with the children "m_Color[0]" ... "m_Color[4]".
struct TrailGradient {
  ColorRGBA32* colors;
  static const char* GetTypeString() { return "Gradient"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    static const char* const kNames[5] = {"m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]",
                                          "m_Color[4]"};
    for (int i = 0; i < 5; ++i) transfer.Transfer(colors[i], kNames[i]);
  }
};

template <class TransferFunction>
void TrailRenderer::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Time, "m_Time", 2048);
  transfer.Transfer(m_Builder.startWidth, "m_StartWidth", 2048);
  transfer.Transfer(m_Builder.endWidth, "m_EndWidth", 2048);
  TrailGradient gradient{m_Colors};
  transfer.Transfer(gradient, "m_Colors", 2048);
  transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
  bool autodestruct = m_Autodestruct != 0;
  transfer.Transfer(autodestruct, "m_Autodestruct");
  transfer.Align();
  if (transfer.IsReading()) SetAutodestruct(autodestruct);
}
