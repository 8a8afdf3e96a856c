// The tablet's popover, headless: a content controller shown in a floating frame next to an
// anchor rectangle of a view, with the arrow directions it may use. Its frame view is a plain
// accessor (the platform's private lookup of it is not needed here). Recorded for tests: the
// anchor it was last presented from, its arrow directions and whether it is up.
#pragma once

#include <memory>

#include "viewkit/ViewController.h"

namespace viewkit {

class PopoverController;

class PopoverControllerDelegate {
 public:
  virtual ~PopoverControllerDelegate() = default;
  virtual bool popoverControllerShouldDismissPopover(PopoverController&) { return true; }
  virtual void popoverControllerDidDismissPopover(PopoverController&) {}
};

enum PopoverArrowDirection {
  kPopoverArrowUp = 1,
  kPopoverArrowDown = 2,
  kPopoverArrowLeft = 4,
  kPopoverArrowRight = 8,
  kPopoverArrowAny = 15,
};

class PopoverController {
 public:
  explicit PopoverController(
      std::shared_ptr<ViewController> content);  // initWithContentViewController:
  ~PopoverController();
  PopoverController(const PopoverController&) = delete;
  PopoverController& operator=(const PopoverController&) = delete;

  // Shows the content's view in the frame view, which goes into the anchor view's window (or
  // the anchor view itself without one) beside the rectangle.
  void presentPopoverFromRect(const Rect& rect, View* inView, int arrowDirections, bool animated);
  void dismissPopoverAnimated(bool animated);
  // Swaps the content (its view takes the old one's place in the frame view).
  void setContentViewController(std::shared_ptr<ViewController> content, bool animated);
  // Resizes the frame view and the content's view of a popover on screen too.
  void setPopoverContentSize(Size size, bool animated);
  // What a touch outside the popover does: asks the delegate, then dismisses and tells it.
  void TouchOutside();

  bool isPopoverVisible() const { return m_Visible; }
  ViewController* contentViewController() const { return m_Content.get(); }
  View* frameView() const { return m_Frame.get(); }
  const Rect& presentedFromRect() const { return m_FromRect; }
  int arrowDirections() const { return m_Arrows; }
  Size popoverContentSize = {320, 480};
  PopoverControllerDelegate* delegate = nullptr;  // not retained

 private:
  std::shared_ptr<ViewController> m_Content;
  std::shared_ptr<View> m_Frame;
  Rect m_FromRect;
  int m_Arrows = 0;
  bool m_Visible = false;
};

}  // namespace viewkit
