/*
 * Checks the geometry of single views, the editing and searching of view trees, autoresizing, and
 * the JSON text that describes a tree. The expected numbers rest on one model: the frame follows
 * from the centre, the bounds size and the transform about the centre. A child's point reaches its
 * superview by taking off the superview's bounds origin and then applying that superview's own
 * placement. Subviews are ordered from back to front, and hit testing, tags and the dump's order
 * numbers depend on that order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "viewkit/View.h"
#include "viewkit/ViewTreeDump.h"

using namespace viewkit;

namespace {

// Compares within a tolerance, because turning by a float value of pi leaves small rounding errors
// in the coordinates.
void ExpectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.origin.x, x, 1e-3);
  EXPECT_NEAR(r.origin.y, y, 1e-3);
  EXPECT_NEAR(r.size.width, w, 1e-3);
  EXPECT_NEAR(r.size.height, h, 1e-3);
}

// A view that only takes points in its left half, as an overlay that lets touches through.
class LeftHalfView : public View {
 public:
  using View::View;
  bool pointInside(Point p) const override {
    // The right edge of the half is excluded: with a width of 320, x = 159 is inside and x = 160
    // is not.
    return p.x >= 0 && p.x < bounds().size.width / 2 && p.y >= 0 && p.y < bounds().size.height;
  }
};

}  // namespace

TEST(ViewGeometry, FrameBoundsCentreAndTransformAboutTheCentre) {
  auto view = MakeView<View>(Rect(10, 20, 100, 50));
  ExpectRect(view->bounds(), 0, 0, 100, 50);
  // 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45.
  EXPECT_EQ(view->center(), (Point{60, 45}));
  view->setCenter({160, 240});
  // The size stays and the origin follows the centre: 160 - 50 = 110 and 240 - 25 = 215.
  ExpectRect(view->frame(), 110, 215, 100, 50);
  // A quarter turn about the centre swaps the frame's sides and keeps the centre.
  view->setTransform(AffineTransform::Rotation(static_cast<float>(M_PI / 2)));
  // The frame is now 50 wide and 100 high about (160, 240), so its origin is (135, 190). The
  // bounds don't see the transform.
  ExpectRect(view->frame(), 135, 190, 50, 100);
  ExpectRect(view->bounds(), 0, 0, 100, 50);
  // Scaling by 2 doubles the frame about the same centre.
  view->setTransform(AffineTransform::Scale(2, 2));
  ExpectRect(view->frame(), 60, 190, 200, 100);
  // The null rectangle places a view at the origin without a size.
  view->setTransform(AffineTransform::Identity());
  view->setFrame(Rect::Null());
  ExpectRect(view->frame(), 0, 0, 0, 0);
}

TEST(ViewTree, SubviewOrderAddInsertFrontBackRemove) {
  auto root = MakeView<View>(Rect(0, 0, 320, 480));
  auto a = MakeView<View>(), b = MakeView<View>(), c = MakeView<View>(), d = MakeView<View>();
  a->tag = 1;
  b->tag = 2;
  c->tag = 3;
  d->tag = 4;
  root->addSubview(a);
  root->addSubview(b);
  root->insertSubviewBelow(c, a.get());
  root->insertSubviewAbove(d, c.get());
  auto order = [&root] {
    std::vector<int> tags;
    for (const auto& v : root->subviews()) tags.push_back(v->tag);
    return tags;
  };
  // Index 0 is the back. After a and b the order is 1, 2; c goes below a for 3, 1, 2; d goes just
  // above c for 3, 4, 1, 2.
  EXPECT_EQ(order(), (std::vector<int>{3, 4, 1, 2}));
  root->bringSubviewToFront(c.get());
  EXPECT_EQ(order(), (std::vector<int>{4, 1, 2, 3}));
  root->sendSubviewToBack(b.get());
  EXPECT_EQ(order(), (std::vector<int>{2, 4, 1, 3}));
  root->addSubview(b);  // adding again moves it to the front
  EXPECT_EQ(order(), (std::vector<int>{4, 1, 3, 2}));
  a->removeFromSuperview();
  EXPECT_EQ(order(), (std::vector<int>{4, 3, 2}));
  EXPECT_EQ(a->superview(), nullptr);
  // A view moved to another superview leaves the first.
  auto other = MakeView<View>();
  other->addSubview(d);
  EXPECT_EQ(order(), (std::vector<int>{3, 2}));
  EXPECT_EQ(d->superview(), other.get());
  c->addSubview(a);
  // By now a is a child of c, so finding it from root shows that the tag search goes deeper than
  // direct subviews. The new tag is set after the view was added, so the search must look at
  // current tags.
  a->tag = 9;
  EXPECT_EQ(root->viewWithTag(9), a.get());
  EXPECT_EQ(root->viewWithTag(77), nullptr);
  EXPECT_TRUE(a->isDescendantOfView(root.get()));
}

TEST(ViewTree, HitTestingSkipsHiddenTransparentAndNonInteractiveViews) {
  auto root = MakeView<View>(Rect(0, 0, 320, 480));
  auto back = MakeView<View>(Rect(0, 0, 200, 200));
  auto front = MakeView<View>(Rect(50, 50, 100, 100));
  auto inner = MakeView<View>(Rect(10, 10, 20, 20));
  root->addSubview(back);
  root->addSubview(front);
  front->addSubview(inner);
  // In front's coordinates the point is (15, 15), and in inner's (5, 5), which lies within its 20
  // × 20 bounds.
  EXPECT_EQ(root->hitTest({65, 65}), inner.get());
  // Here the point is (50, 50) in front, past inner's end at 30, so front itself answers.
  EXPECT_EQ(root->hitTest({100, 100}), front.get());
  EXPECT_EQ(root->hitTest({20, 20}), back.get());
  EXPECT_EQ(root->hitTest({300, 470}), root.get());
  EXPECT_EQ(root->hitTest({-1, 5}), nullptr);
  struct Case {
    const char* what;
    void (*change)(View&);
  };
  const Case cases[] = {
      {"hidden", [](View& v) { v.hidden = true; }},
      {"alpha below 0.01", [](View& v) { v.alpha = 0.005f; }},
      {"no interaction", [](View& v) { v.userInteractionEnabled = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Undo the previous case first, so that a single property at a time keeps front from being
    // hit.
    front->hidden = false;
    front->alpha = 1;
    front->userInteractionEnabled = true;
    c.change(*front);
    // The point also lies in inner, which is itself visible and interactive. Getting back shows
    // that front's whole subtree is skipped, and that the search goes on to the sibling behind it.
    EXPECT_EQ(root->hitTest({65, 65}), back.get());
  }
}

TEST(ViewTree, PointInsideOverrideLetsTouchesFallThrough) {
  auto root = MakeView<View>(Rect(0, 0, 320, 480));
  auto game = MakeView<View>(Rect(0, 0, 320, 480));
  auto overlay = MakeView<LeftHalfView>(Rect(0, 0, 320, 480));
  root->addSubview(game);
  root->addSubview(overlay);
  EXPECT_EQ(root->hitTest({10, 10}), overlay.get());
  // x = 300 is past the overlay's half at 160, so the overlay declines although it is in front and
  // its frame covers the point.
  EXPECT_EQ(root->hitTest({300, 10}), game.get());
}

TEST(ViewTree, CoordinateConversionFollowsOffsetsTransformsAndScrolledBounds) {
  auto root = MakeView<View>(Rect(0, 0, 320, 480));
  auto panel = MakeView<View>(Rect(100, 100, 100, 100));
  auto child = MakeView<View>(Rect(10, 20, 30, 30));
  root->addSubview(panel);
  panel->addSubview(child);
  // The offsets add up: 1 + 10 + 100 = 111 and 2 + 20 + 100 = 122. A null view stands for the top
  // of the tree, which matches root here because root's frame starts at (0, 0).
  EXPECT_EQ(child->convertPointToView({1, 2}, nullptr), (Point{111, 122}));
  EXPECT_EQ(child->convertPointFromView({111, 122}, root.get()), (Point{1, 2}));
  const Rect inRoot = child->convertRectToView(child->bounds(), root.get());
  ExpectRect(inRoot, 110, 120, 30, 30);
  // A half turn of the panel about its centre (150, 150).
  panel->setTransform(AffineTransform::Rotation(static_cast<float>(M_PI)));
  const Point p = child->convertPointToView({0, 0}, nullptr);
  // Without the turn the child's origin is at (110, 120), which is (-40, -30) from the centre. The
  // half turn makes that (40, 30), giving (190, 180).
  EXPECT_NEAR(p.x, 190, 1e-3);
  EXPECT_NEAR(p.y, 180, 1e-3);
  const Point back = child->convertPointFromView(p, nullptr);
  EXPECT_NEAR(back.x, 0, 1e-3);
  EXPECT_NEAR(back.y, 0, 1e-3);
  // A bounds origin scrolls the content.
  panel->setTransform(AffineTransform::Identity());
  Rect b = panel->bounds();
  b.origin = {0, 15};
  panel->setBounds(b);
  // The content moves up by the bounds origin: 100 + 20 - 15 = 105.
  EXPECT_EQ(child->convertPointToView({0, 0}, nullptr), (Point{110, 105}));
}

// The parent gains 100 in width and 40 in height. A flexible size takes the whole gain: 100 + 100
// = 200 and 50 + 40 = 90. A lone flexible left margin becomes 10 + 100 = 110. Top and bottom
// margins of 10 and 40 split the 40 into 8 and 32, so y = 18; left and right margins of 10 and 90
// split the 100 into 10 and 90, so x = 20.
TEST(ViewTree, AutoresizingFollowsTheMask) {
  struct Case {
    int mask;
    Rect expected;
  };
  // Subview (10, 10, 100, 50) of a 200 × 100 view that grows to 300 × 140; flexible margins
  // share the change in proportion to their lengths.
  const Case cases[] = {
      {kAutoresizingNone, Rect(10, 10, 100, 50)},
      {kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight, Rect(10, 10, 200, 90)},
      {kAutoresizingFlexibleLeftMargin, Rect(110, 10, 100, 50)},
      {kAutoresizingFlexibleTopMargin | kAutoresizingFlexibleBottomMargin, Rect(10, 18, 100, 50)},
      {kAutoresizingFlexibleLeftMargin | kAutoresizingFlexibleRightMargin, Rect(20, 10, 100, 50)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    auto parent = MakeView<View>(Rect(0, 0, 200, 100));
    auto child = MakeView<View>(Rect(10, 10, 100, 50));
    child->autoresizingMask = c.mask;
    parent->addSubview(child);
    parent->setFrame(Rect(0, 0, 300, 140));
    ExpectRect(child->frame(), c.expected.origin.x, c.expected.origin.y, c.expected.size.width,
               c.expected.size.height);
  }
  auto parent = MakeView<View>(Rect(0, 0, 200, 100));
  auto child = MakeView<View>(Rect(10, 10, 100, 50));
  child->autoresizingMask = kAutoresizingFlexibleWidth;
  // Turned off on the parent, this overrides the child's mask, so the child keeps its width
  // although the parent grows by 100.
  parent->autoresizesSubviews = false;
  parent->addSubview(child);
  parent->setFrame(Rect(0, 0, 300, 100));
  ExpectRect(child->frame(), 10, 10, 100, 50);
}

TEST(ViewTreeDump, ShowsClassFrameTransformAlphaHiddenAndOrder) {
  auto root = MakeView<View>(Rect(0, 0, 320, 480));
  auto a = MakeView<View>(Rect(1, 2, 3, 4));
  auto b = MakeView<View>(Rect(5, 6, 7, 8));
  b->alpha = 0.5f;
  b->hidden = true;
  b->setTransform(AffineTransform::Scale(2, 1));
  root->addSubview(a);
  root->addSubview(b);
  const std::string json = DumpViewTree(*root, false);
  // The text must match exactly, spacing and key order included. The second child's centre is x =
  // 5 + 7 / 2 = 8.5; scaled to a width of 14 its frame starts at 8.5 - 7 = 1.5. "order" is the
  // index among siblings, from the back.
  EXPECT_EQ(json,
            "{\"class\": \"View\",\"frame\": [0, 0, 320, 480],\"transform\": [1, 0, 0, 1, 0, 0],"
            "\"alpha\": 1,\"hidden\": false,\"order\": 0,\"tag\": 0,\"subviews\": ["
            "{\"class\": \"View\",\"frame\": [1, 2, 3, 4],\"transform\": [1, 0, 0, 1, 0, 0],"
            "\"alpha\": 1,\"hidden\": false,\"order\": 0,\"tag\": 0,\"subviews\": []},"
            "{\"class\": \"View\",\"frame\": [1.5, 6, 14, 8],\"transform\": [2, 0, 0, 1, 0, 0],"
            "\"alpha\": 0.5,\"hidden\": true,\"order\": 1,\"tag\": 0,\"subviews\": []}]}");
}
