// The GUI clip stack: the root entry, nested pushes cut to their parents, the mouse rewritten
// into local coordinates, balance messages, the matrix refusal and the clip texture matrix.
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "imgui/GUIClip.h"
#include "imgui/InputEvent.h"

namespace {

// The clip calls take this event and rewrite its position in place, so each test builds its own
// and reads the result back from it.
InputEvent MouseEvent(int type, Vector2f position, Vector2f delta = Vector2f(0, 0)) {
  InputEvent event;
  event.type = type;
  event.mousePosition = position;
  event.delta = delta;
  return event;
}

TEST(GUIClipTest, RootEntryMapsPointsUnchanged) {
  GUIClipState clip;
  InputEvent event = MouseEvent(InputEvent::kMouseDown, Vector2f(30, 40));
  clip.Begin(event, event.type);
  // The root covers -10000 to 30000 on both axes and is still reported with screen (0, 0) at local
  // (0, 0), so the negative samples below lie inside it too.
  EXPECT_EQ(clip.GetVisibleRect(), Rectf(-10000, -10000, 40000, 40000));
  EXPECT_EQ(event.mousePosition, Vector2f(30, 40));
  EXPECT_TRUE(clip.GetEnabled());
  for (const Vector2f p : {Vector2f(0, 0), Vector2f(-123.5f, 77), Vector2f(5000, -9000)}) {
    EXPECT_EQ(clip.Clip(p), p);
    EXPECT_EQ(clip.Unclip(p), p);
  }
  EXPECT_EQ(clip.Unclip(Rectf(1, 2, 3, 4)), Rectf(1, 2, 3, 4));
}

TEST(GUIClipTest, NestedPushesAreCutToTheirParentAndKeepContentInPlace) {
  GUIClipState clip;
  // Position minus delta gives the previous position, (12, 25) - (2, 5) = (10, 20), which is
  // exactly the corner of the first pushed entry.
  InputEvent event = MouseEvent(InputEvent::kMouseMove, Vector2f(12, 25), Vector2f(2, 5));
  clip.Begin(event, event.type);
  clip.Push(event, event.type, Rectf(10, 20, 100, 50), Vector2f(0, 0), Vector2f(0, 0), false);
  EXPECT_EQ(event.mousePosition, Vector2f(2, 5));
  clip.Push(event, event.type, Rectf(-5, 0, 30, 30), Vector2f(0, 0), Vector2f(0, 0), false);
  const GUIClipRecord& inner = clip.GetStack().back();
  // The child's local x of -5 is screen x 5, so it would span 5 to 35. The parent starts at 10,
  // which leaves 10 to 35, a width of 25. Vertically 20 to 50 fits whole.
  EXPECT_EQ(inner.absoluteRect, Rectf(10, 20, 25, 30));
  // The 5 pixels cut from the left go into the scroll offset, so content does not slide with the
  // cut edge. Local x is 12 - 10 + 5 = 7, the same as 12 - 5 for the uncut child.
  EXPECT_EQ(inner.scrollOffset, Vector2f(-5, 0));
  EXPECT_EQ(clip.Clip(Vector2f(12, 25)), Vector2f(7, 5));
  EXPECT_EQ(event.mousePosition, Vector2f(7, 5));
  EXPECT_EQ(event.delta, Vector2f(2, 5)) << "the previous position (10, 20) in local space";
  // In local coordinates the visible part starts at 5, since the first 5 pixels of the child are
  // hidden.
  EXPECT_EQ(clip.GetVisibleRect(), Rectf(5, 0, 25, 30));
  EXPECT_EQ(clip.Unclip(Vector2f(7, 5)), Vector2f(12, 25));
  // Only the origin moves, by (5, 20); the size is kept.
  EXPECT_EQ(clip.Unclip(Rectf(7, 5, 3, 4)), Rectf(12, 25, 3, 4));
  EXPECT_TRUE(clip.GetEnabled());

  // Popping restores the outer entry's local coordinates.
  clip.Pop(event, event.type);
  EXPECT_EQ(event.mousePosition, Vector2f(2, 5));
}

TEST(GUIClipTest, MouseOutsideOrEmptyEntryDisablesButIsStillRewritten) {
  GUIClipState clip;
  InputEvent event = MouseEvent(InputEvent::kMouseDown, Vector2f(5, 5));
  clip.Begin(event, event.type);
  clip.Push(event, event.type, Rectf(10, 10, 20, 20), Vector2f(0, 0), Vector2f(0, 0), false);
  EXPECT_FALSE(clip.GetEnabled());
  EXPECT_EQ(event.mousePosition, Vector2f(-5, -5));
  // Entirely right of its parent: width 0, never enabled.
  clip.Push(event, event.type, Rectf(50, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
  // The child would start at screen x 60 while the parent ends at 30. The overlap of -30 must be
  // held at 0, not stored as a negative width.
  EXPECT_EQ(clip.GetStack().back().absoluteRect.width, 0);
  // The pushes left local coordinates in the event, so a screen position is written again before
  // the next Begin. At (30, 10) the mouse sits exactly on the corner of the empty entry pushed
  // below, and even that must not enable it.
  event.mousePosition = Vector2f(30, 10);
  clip.Begin(event, event.type);
  clip.Push(event, event.type, Rectf(10, 10, 20, 20), Vector2f(0, 0), Vector2f(0, 0), false);
  clip.Push(event, event.type, Rectf(20, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
  EXPECT_FALSE(clip.GetEnabled());
}

TEST(GUIClipTest, ScrollWheelKeepsItsDelta) {
  GUIClipState clip;
  InputEvent event = MouseEvent(InputEvent::kScrollWheel, Vector2f(50, 50), Vector2f(0, 3));
  clip.Begin(event, event.type);
  clip.Push(event, event.type, Rectf(10, 10, 100, 100), Vector2f(0, 0), Vector2f(0, 0), false);
  clip.Pop(event, event.type);
  EXPECT_EQ(event.delta, Vector2f(0, 3));
}

TEST(GUIClipTest, UnbalancedStacksAreReportedWithTheirType) {
  LogCapture log;
  GUIClipState clip;
  InputEvent event = MouseEvent(InputEvent::kRepaint, Vector2f(0, 0));

  // With no root from Begin there is no parent to cut against, so the push is refused and the
  // stack stays empty.
  clip.Push(event, 7, Rectf(0, 0, 1, 1), Vector2f(0, 0), Vector2f(0, 0), false);
  EXPECT_TRUE(log.Contains("GUIClip pushing empty stack not allowed."));
  EXPECT_TRUE(clip.GetStack().empty());

  clip.Begin(event, 7);
  clip.Pop(event, 7);
  EXPECT_EQ(log.Count("Invalid GUIClip stack popping"), 1);
  EXPECT_EQ(clip.GetStack().size(), 1u) << "the root is never popped";

  clip.Push(event, 7, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
  // The type passed here is the number quoted in the message, so 7 and 8 tell the two End errors
  // apart.
  clip.End(7);
  EXPECT_TRUE(
      log.Contains("GUI Error: You are pushing more GUIClips than you are popping. Make "
                   "sure they are balanced (type:7)"));
  EXPECT_EQ(clip.GetStack().size(), 1u) << "only the top entry goes";

  clip.End(8);  // balanced
  clip.End(8);
  EXPECT_TRUE(
      log.Contains("GUI Error: You are popping more GUIClips than you are pushing. Make "
                   "sure they are balanced (type:8)"));
  // The four are the push without a root, the pop of the root, the End with an entry too many and
  // the End on an empty stack. The balanced End must therefore have logged nothing.
  EXPECT_EQ(log.Records().size(), 4u);

  // Ignore and Used end silently, whatever the depth.
  log.Clear();
  clip.Begin(event, 7);
  clip.Push(event, 7, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
  // As with other types, each End removes one entry: first the pushed one, then the root, and the
  // third call finds the stack empty.
  clip.End(12);
  EXPECT_EQ(clip.GetStack().size(), 1u);
  clip.End(11);
  clip.End(11);
  EXPECT_TRUE(log.Records().empty());

  clip.Begin(event, 7);
  clip.Push(event, 7, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
  // Unlike End, this drops the pushed entry and the root in one call.
  clip.EndThroughException();
  EXPECT_TRUE(clip.GetStack().empty());
  EXPECT_TRUE(log.Records().empty());
}

TEST(GUIClipTest, SingularMatrixIsRefusedAndAnInvertibleOneRoundTrips) {
  LogCapture log;
  GUIClipState clip;
  InputEvent event = MouseEvent(InputEvent::kMouseMove, Vector2f(40, 60));
  clip.Begin(event, event.type);
  Matrix4x4f scale;
  scale.SetScale(Vector3f(2, 4, 1));
  clip.SetMatrix(event, event.type, scale);
  // The matrix maps local to screen, so the mouse goes through its inverse: 40 / 2 = 20 and 60 / 4
  // = 15.
  EXPECT_EQ(event.mousePosition, Vector2f(20, 15));
  EXPECT_EQ(clip.Unclip(Vector2f(20, 15)), Vector2f(40, 60));
  EXPECT_EQ(clip.Clip(clip.Unclip(Vector2f(3, 7))), Vector2f(3, 7));

  // Either zero makes the determinant 0. The second flattens only z, which would leave x and y
  // usable, yet it is refused as well.
  for (const Vector3f zero : {Vector3f(0, 1, 1), Vector3f(1, 1, 0)}) {
    Matrix4x4f singular;
    singular.SetScale(zero);
    clip.SetMatrix(event, event.type, singular);
  }
  EXPECT_EQ(log.Count("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be "
                      "invertible. Did you scale by 0 on Z-axis?"),
            2);
  // A refused matrix must leave both the earlier scale and the mouse position derived from it as
  // they were.
  EXPECT_TRUE(CompareApproximately(clip.GetMatrix(), scale, 1e-6f));
  EXPECT_EQ(event.mousePosition, Vector2f(20, 15));

  // Begin starts again from the identity.
  clip.Begin(event, event.type);
  EXPECT_TRUE(CompareApproximately(clip.GetMatrix(), Matrix4x4f::kIdentity, 1e-6f));
}

TEST(GUIClipTest, EmptyStackGivesZeros) {
  GUIClipState clip;
  // Without an entry there is no mapping, and the result is zero, not the input passed through as
  // under the root.
  EXPECT_EQ(clip.Clip(Vector2f(3, 4)), Vector2f(0, 0));
  EXPECT_EQ(clip.Unclip(Vector2f(3, 4)), Vector2f(0, 0));
  EXPECT_EQ(clip.Unclip(Rectf(1, 2, 3, 4)), Rectf());
}

TEST(GUIClipTest, ClipTextureMatrixMapsTheRectangleOntoTheOpaqueInterior) {
  const Matrix4x4f m = CalculateGUIClipTextureMatrix(Rectf(10, 20, 100, 50));
  const Vector3f topLeft = m.MultiplyPoint3(Vector3f(10, 20, 0));
  const Vector3f bottomRight = m.MultiplyPoint3(Vector3f(110, 70, 0));
  // The rectangle lands on 1/16 to 15/16, so x maps to 0.0625 + (x - 10) * 0.875 / 100, and its
  // middle, 60, to 0.5. Points outside the rectangle fall beyond that range.
  EXPECT_FLOAT_EQ(topLeft.x, 0.0625f);
  EXPECT_FLOAT_EQ(topLeft.y, 0.0625f);
  EXPECT_FLOAT_EQ(bottomRight.x, 0.9375f);
  EXPECT_FLOAT_EQ(bottomRight.y, 0.9375f);
  // An empty rectangle sends every point to the transparent rim.
  const Matrix4x4f empty = CalculateGUIClipTextureMatrix(Rectf(10, 20, 0, 50));
  // The samples lie left of, on and right of the rectangle's x of 10. A width of 0 cannot be
  // divided by, so it needs its own case, and y 30 is within the height, which leaves x alone to
  // reject the point.
  for (const float x : {0.0f, 10.0f, 500.0f}) {
    const Vector3f p = empty.MultiplyPoint3(Vector3f(x, 30, 0));
    EXPECT_LT(p.x, 0.0f);
  }
}

}  // namespace
