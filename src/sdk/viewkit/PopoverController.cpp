/*
 * Shows a content controller's view inside a frame view that is added to the topmost superview of
 * the anchor view. The frame view lives as long as the controller and is only attached and
 * detached, while m_Visible records whether it is up. Content and size may change before or during
 * presentation; presenting applies whatever is current.
 */
#include "viewkit/PopoverController.h"

namespace viewkit {

PopoverController::PopoverController(std::shared_ptr<ViewController> content)
    : m_Content(std::move(content)), m_Frame(MakeView<View>(Rect(0, 0, 0, 0))) {}

PopoverController::~PopoverController() { m_Frame->removeFromSuperview(); }

// For a rectangle at (10, 20) sized 100 by 30, a left arrow puts the popover at (110, 20), any
// other at (10, 50). kPopoverArrowAny includes the left bit and so also goes to the right.
void PopoverController::presentPopoverFromRect(const Rect& rect, View* inView, int arrowDirections,
                                               bool /*animated*/) {
  m_FromRect = rect;
  m_Arrows = arrowDirections;
  // Beside the rectangle: right of it for a left arrow, below it otherwise.
  Point origin = (arrowDirections & kPopoverArrowLeft) != 0
                     ? Point{rect.origin.x + rect.size.width, rect.origin.y}
                     : Point{rect.origin.x, rect.origin.y + rect.size.height};
  View* host = inView;
  if (inView != nullptr) {
    while (host->superview() != nullptr) host = host->superview();
    // The origin is in inView's coordinates and needs converting only when the frame goes into
    // another view.
    if (host != inView) origin = inView->convertPointToView(origin, nullptr);
  }
  m_Frame->setFrame(Rect(origin.x, origin.y, popoverContentSize.width, popoverContentSize.height));
  if (m_Content != nullptr) {
    m_Content->view()->setFrame(Rect(0, 0, popoverContentSize.width, popoverContentSize.height));
    m_Frame->addSubview(m_Content->view());
  }
  if (host != nullptr) host->addSubview(m_Frame);
  m_Visible = true;
}

void PopoverController::dismissPopoverAnimated(bool /*animated*/) {
  m_Frame->removeFromSuperview();
  m_Visible = false;
}

void PopoverController::setContentViewController(std::shared_ptr<ViewController> content,
                                                 bool /*animated*/) {
  // Asking isViewLoaded first avoids loading a view just to remove it.
  if (m_Content != nullptr && m_Content->isViewLoaded()) m_Content->view()->removeFromSuperview();
  m_Content = std::move(content);
  // While hidden, the new content's view is left alone; the next presentation sizes and adds it.
  if (m_Visible && m_Content != nullptr) {
    m_Content->view()->setFrame(Rect(0, 0, popoverContentSize.width, popoverContentSize.height));
    m_Frame->addSubview(m_Content->view());
  }
}

void PopoverController::setPopoverContentSize(Size size, bool /*animated*/) {
  popoverContentSize = size;
  Rect frame = m_Frame->frame();
  frame.size = size;
  m_Frame->setFrame(frame);
  if (m_Content != nullptr && m_Content->isViewLoaded())
    m_Content->view()->setFrame(Rect(0, 0, size.width, size.height));
}

void PopoverController::TouchOutside() {
  if (!m_Visible) return;
  // A refusal from the delegate leaves the popover up. Without a delegate the touch dismisses it.
  if (delegate != nullptr && !delegate->popoverControllerShouldDismissPopover(*this)) return;
  dismissPopoverAnimated(true);
  // Told after the dismissal, so the delegate already sees isPopoverVisible as false. A direct
  // dismissPopoverAnimated call does not notify it.
  if (delegate != nullptr) delegate->popoverControllerDidDismissPopover(*this);
}

}  // namespace viewkit
