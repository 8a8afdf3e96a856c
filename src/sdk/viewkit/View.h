// The toolkit's view: a rectangle in its superview (centre, bounds and a transform about the
// centre), drawn by drawRect into a canvas, with alpha, hidden, a background colour or pattern,
// autoresizing, a tag, an interaction flag and ordered subviews (the last one in front), hit
// testing and coordinate conversion. Views are held by std::shared_ptr; a superview holds its
// subviews, a subview knows its superview without holding it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "viewkit/Bitmap.h"
#include "viewkit/Geometry.h"

namespace viewkit {

class Canvas;
class GestureRecognizer;
class View;
class ViewController;

// One finger on the screen: where it is in the window, how often it tapped, and the view it
// began on.
struct Touch {
  Point locationInWindow;
  Point previousLocationInWindow;
  int tapCount = 1;
  int phase = 0;  // 0 began, 1 moved, 3 ended, 4 cancelled
  View* view = nullptr;
  Point LocationInView(const View* view) const;
};

// What takes touches: views and view controllers. Each handler hands the touches to the next
// responder unless overridden.
class Responder {
 public:
  virtual ~Responder() = default;
  virtual Responder* NextResponder() const { return nullptr; }
  virtual void touchesBegan(const std::vector<Touch>& touches);
  virtual void touchesMoved(const std::vector<Touch>& touches);
  virtual void touchesEnded(const std::vector<Touch>& touches);
  virtual void touchesCancelled(const std::vector<Touch>& touches);
};

// Autoresizing mask bits.
enum AutoresizingMask {
  kAutoresizingNone = 0,
  kAutoresizingFlexibleLeftMargin = 1,
  kAutoresizingFlexibleWidth = 2,
  kAutoresizingFlexibleRightMargin = 4,
  kAutoresizingFlexibleTopMargin = 8,
  kAutoresizingFlexibleHeight = 16,
  kAutoresizingFlexibleBottomMargin = 32,
};

class View : public Responder, public std::enable_shared_from_this<View> {
 public:
  explicit View(const Rect& frame = Rect());
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // The class name in view-tree dumps.
  virtual std::string ClassName() const { return "View"; }

  // Geometry: the frame is the bounding box of the transformed bounds placed at the centre.
  Rect frame() const;
  void setFrame(const Rect& frame);
  const Rect& bounds() const { return m_Bounds; }
  void setBounds(const Rect& bounds);
  Point center() const { return m_Center; }
  void setCenter(Point center) { m_Center = center; }
  const AffineTransform& transform() const { return m_Transform; }
  void setTransform(const AffineTransform& transform) { m_Transform = transform; }

  float alpha = 1.0f;
  bool hidden = false;
  bool opaque = true;
  bool clipsToBounds = false;
  bool userInteractionEnabled = true;
  bool multipleTouchEnabled = false;
  int tag = 0;
  int autoresizingMask = kAutoresizingNone;
  bool autoresizesSubviews = true;
  std::optional<Color> backgroundColor;  // none: nothing is filled
  // A pattern image background: tiled over the bounds (drawn instead of the colour).
  std::shared_ptr<Bitmap> backgroundPattern;

  // Subviews, back to front.
  const std::vector<std::shared_ptr<View>>& subviews() const { return m_Subviews; }
  View* superview() const { return m_Superview; }
  void addSubview(const std::shared_ptr<View>& view);
  void insertSubviewAtIndex(const std::shared_ptr<View>& view, size_t index);
  void insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling);
  void insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling);
  void bringSubviewToFront(const View* view);
  void sendSubviewToBack(const View* view);
  void removeFromSuperview();
  bool isDescendantOfView(const View* view) const;
  // This view or the first descendant (depth first) with the tag.
  View* viewWithTag(int tag);

  // Hit testing: pointInside answers whether a point in this view's coordinates is inside;
  // hitTest the frontmost descendant (or this view) that takes the point, or null for a
  // hidden, nearly transparent (alpha < 0.01) or non-interactive view.
  virtual bool pointInside(Point point) const;
  virtual View* hitTest(Point point);
  Point convertPointToView(Point point, const View* view) const;  // null: the window
  Point convertPointFromView(Point point, const View* view) const;
  Rect convertRectToView(const Rect& rect, const View* view) const;

  // Drawing: drawRect draws the view's own content; setNeedsDisplay asks for a redraw.
  virtual void drawRect(Canvas& canvas, const Rect& rect);
  void setNeedsDisplay() { ++m_DisplayRequests; }
  int displayRequests() const { return m_DisplayRequests; }
  virtual void layoutSubviews() {}
  void setNeedsLayout() { m_NeedsLayout = true; }
  void layoutIfNeeded();
  virtual Size sizeThatFits(Size) const { return m_Bounds.size; }
  void sizeToFit();

  // The controller whose view this is (the next responder before the superview).
  ViewController* viewController() const { return m_Controller; }
  void setViewController(ViewController* controller) { m_Controller = controller; }
  Responder* NextResponder() const override;

  void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
    return m_Recognizers;
  }

  // Called when the view joins or leaves a superview (after the change).
  virtual void didMoveToSuperview() {}
  // What the view-tree dump shows beyond the common fields ("text", "pressed", ...), as
  // key/value pairs of JSON text.
  virtual void DumpFields(std::vector<std::pair<std::string, std::string>>*) const {}

  // The transform from this view's coordinates to the window's (its top ancestor's) frame.
  AffineTransform TransformToWindow() const;

 private:
  void ResizeSubviews(Size oldSize);
  void Detach(View* view);

  Rect m_Bounds;
  Point m_Center;
  AffineTransform m_Transform;
  std::vector<std::shared_ptr<View>> m_Subviews;
  View* m_Superview = nullptr;
  ViewController* m_Controller = nullptr;
  std::vector<std::shared_ptr<GestureRecognizer>> m_Recognizers;
  int m_DisplayRequests = 0;
  bool m_NeedsLayout = false;
};

// Makes a view held by a shared pointer (the usual way to create one).
template <class T, class... Args>
std::shared_ptr<T> MakeView(Args&&... args) {
  return std::make_shared<T>(std::forward<Args>(args)...);
}

// Draws a view and its visible subviews into the canvas: background, drawRect, subviews back to
// front, each in its own coordinates with its transform about its centre and its alpha.
void RenderViewTree(View& view, Canvas& canvas);

}  // namespace viewkit
