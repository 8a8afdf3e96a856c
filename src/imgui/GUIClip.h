// The clip stack of the immediate-mode GUI: the nested rectangles that groups, scroll views and
// windows push during one OnGUI call, with the GUI matrix. Every push, pop, begin and matrix
// change rewrites the event's mouse position and delta into the innermost rectangle's local
// coordinates, decides whether the mouse lies inside it, and, during a repaint, loads the
// device's projection and the clip texture matrix so that local coordinates map to pixels and
// nothing shows outside the visible rectangle.
#pragma once

#include <vector>

#include "math/Matrix4x4f.h"
#include "math/Rectf.h"
#include "math/Vector2f.h"

struct InputEvent;

// One stack entry: the visible part of the pushed rectangle in absolute GUI coordinates (cut to
// its parent) and the offset of local (0, 0) from that rectangle's origin.
struct GUIClipRecord {
  Rectf absoluteRect;
  Vector2f scrollOffset;
};

class GUIClipState {
 public:
  // The root entry Begin pushes: local and absolute coordinates coincide in it.
  static constexpr float kRootOrigin = -10000.0f;
  static constexpr float kRootSize = 40000.0f;

  // Starts the stack of one GUI pass from the event's mouse position.
  void Begin(InputEvent& event, int type);
  // Ends the pass: removes the top entry, reporting an unbalanced stack unless the type is
  // Ignore or Used.
  void End(int type);
  // Empties the stack without checks.
  void EndThroughException();
  // The render offset and reset flag are part of the call; the GUI always passes (0, 0) and
  // false, and they have no effect.
  void Push(InputEvent& event, int type, const Rectf& screenRect, Vector2f scrollOffset,
            Vector2f renderOffset, bool resetOffset);
  void Pop(InputEvent& event, int type);
  // Refuses (with the message) a matrix that has no inverse.
  void SetMatrix(InputEvent& event, int type, const Matrix4x4f& matrix);
  const Matrix4x4f& GetMatrix() const { return m_Matrix; }

  // Absolute to local: through the inverse matrix, then less the top entry's origin and
  // scroll offset. Local to absolute: through the matrix, then plus them. The rectangle form
  // only moves the rectangle. All give zero on an empty stack.
  Vector2f Clip(const Vector2f& absolute) const;
  Vector2f Unclip(const Vector2f& local) const;
  Rectf Unclip(const Rectf& local) const;

  const Rectf& GetVisibleRect() const { return m_VisibleRect; }
  bool GetEnabled() const { return m_Enabled; }
  const Vector2f& GetAbsoluteMousePosition() const { return m_AbsoluteMousePosition; }
  const std::vector<GUIClipRecord>& GetStack() const { return m_Stack; }

 private:
  void Apply(InputEvent& event, int type);
  void LoadPixelProjection(const GUIClipRecord& top) const;

  std::vector<GUIClipRecord> m_Stack;  // keeps its capacity from pass to pass
  Matrix4x4f m_Matrix;
  Matrix4x4f m_InverseMatrix;
  Vector2f m_AbsoluteMousePosition = Vector2f(0, 0);
  Vector2f m_LastAbsoluteMousePosition = Vector2f(0, 0);
  Rectf m_VisibleRect;
  bool m_Enabled = false;
};

// The process-wide clip state.
GUIClipState& GetGUIClipState();

// The current GUI clip rectangle (local coordinates of the top entry): stored and turned into the
// device's "_GUIClipTextureMatrix" that maps the rectangle onto the clip
// texture's opaque interior (1/16 to 15/16), so that whatever the GUI shaders draw outside it
// samples the texture's transparent rim.
void SetGUIClipRect(const Rectf& rect);
const Rectf& GetGUIClipRect();
// The matrix SetGUIClipRect stores for a rectangle.
Matrix4x4f CalculateGUIClipTextureMatrix(const Rectf& rect);
