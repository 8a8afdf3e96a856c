/*
 * Builds a dialog from one skinned UI element, animates it in over its parent and reports a button
 * press after the closing animation. The factory stores the flags, then asks for the view, which
 * runs loadView and starts the opening animation. Each stopped animation comes back through
 * animationDidStop, which picks the next step by name. A scroll-view parent stops scrolling on
 * opening and is released at a button press or on destruction. Parent and delegate are raw
 * pointers, so their owners must keep them alive while the controller may use them.
 */
#include "playerservices/ui/ZQModalViewController.h"

#include <algorithm>

#include "platform/linux/NotificationHub.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQUIDescription.h"
#include "viewkit/Animations.h"
#include "viewkit/ScrollView.h"
#include "viewkit/Window.h"

using viewkit::AffineTransform;
using viewkit::Animations;
using viewkit::Rect;

namespace {

std::string DialogStringOf(const PlatformValue* value) {
  return value != nullptr && value->IsString() ? value->StringValue() : std::string();
}

}  // namespace

std::shared_ptr<ZQModalViewController> ZQModalViewController::initWithUIDescription(
    std::shared_ptr<ZQUIDescription> description, viewkit::View* parentView, bool workarounds,
    bool fullScreen, bool inPopover) {
  if (description == nullptr || !description->dataAvailable()) return nullptr;
  // The controller must be owned by a shared_ptr before its view is built: loadView ends in
  // Animate, which calls shared_from_this. The view therefore cannot be built in the constructor.
  std::shared_ptr<ZQModalViewController> controller(new ZQModalViewController());
  controller->_currentUIDescription = std::move(description);
  controller->_parentView = parentView;
  controller->_useWorkarounds = workarounds;
  controller->_isFullScreen = fullScreen;
  controller->_isInPopover = inPopover;
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  controller->_isAttachedToMainWindow =
      session != nullptr && parentView != nullptr && parentView == session->interfaceWindow();
  // The flags above must be set by now, since loadView reads them when view() first builds the
  // view.
  if (parentView != nullptr) {
    parentView->addSubview(controller->view());
    if (auto* scroll = dynamic_cast<viewkit::ScrollView*>(parentView))
      scroll->scrollEnabled = false;
  } else {
    controller->view();
  }
  // The hub's callbacks hold a plain pointer and do not keep the controller alive; the destructor
  // removes them before the pointer goes stale.
  ZQModalViewController* self = controller.get();
  GetNotificationHub().AddObserver(self, kZQOrientationWillChangeNotification, session,
                                   [self](const Notification&) { self->willRotate(); });
  GetNotificationHub().AddObserver(self, kZQOrientationDidChangeNotification, session,
                                   [self](const Notification&) { self->didRotate(); });
  return controller;
}

ZQModalViewController::~ZQModalViewController() {
  ZQCancelPerform(m_ResizeTimer);
  if (_skinnedView != nullptr) _skinnedView->removeFromSuperview();
  // A dialog that goes without an answer must not leave its backdrop catching touches over the
  // page, nor the page unable to scroll. The superview is the parent while the view is still in
  // it (the parent itself is not retained, so it is reached only through the view).
  if (isViewLoaded()) {
    if (viewkit::View* parent = view()->superview()) {
      if (auto* scroll = dynamic_cast<viewkit::ScrollView*>(parent)) scroll->scrollEnabled = true;
      view()->removeFromSuperview();
    }
  }
  GetNotificationHub().RemoveObserver(this);
}

// Orientations 3 and 4 count as landscape, other values as portrait: 3 on a tablet gives 1024 by
// 768, 1 on a phone 320 by 480. Without a session the phone sizes apply.
Rect ZQModalViewController::rectForDeviceOrientation(int orientation, bool fullScreen,
                                                     bool /*workarounds*/) const {
  if (!fullScreen) return Rect(0, 0, 280, 280);
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  const bool tablet = session != nullptr && session->isRunningOniPad();
  const bool landscape = orientation == 3 || orientation == 4;
  if (tablet) return landscape ? Rect(0, 0, 1024, 768) : Rect(0, 0, 768, 1024);
  return landscape ? Rect(0, 0, 480, 320) : Rect(0, 0, 320, 480);
}

void ZQModalViewController::loadView() {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  const int orientation = session != nullptr ? session->currentDeviceOrientation() : 1;
  // A dialog attached to the main window gets a root of full device size even when it is not full
  // screen, so the backdrop covers the window around the small box.
  Rect root = _isFullScreen || _isAttachedToMainWindow
                  ? rectForDeviceOrientation(orientation, true, _useWorkarounds)
                  : (_parentView != nullptr ? _parentView->bounds() : Rect(0, 0, 320, 480));
  auto rootView = viewkit::MakeView<viewkit::View>(root);
  rootView->autoresizingMask =
      viewkit::kAutoresizingFlexibleWidth | viewkit::kAutoresizingFlexibleHeight;
  setView(rootView);

  const PlatformValue* element = _currentUIDescription->flatUIElement();
  const std::string type = element != nullptr ? DialogStringOf(element->Find("type")) : "";
  ZQSkin skin = ZQTheming::sharedInstance().getSkinDescription(type);
  Rect dialog = rectForDeviceOrientation(orientation, _isFullScreen, _useWorkarounds);
  // Centres the box in the root: 320 by 480 gives x = 160 - 140 = 20 and y = 240 - 140 = 100. In a
  // popover the top stays at least 20 down, so a root 300 high gives 150 - 140 = 10, raised to 20.
  if (!_isFullScreen) {
    float vertical = root.size.height * 0.5f - dialog.size.height * 0.5f;
    if (_isInPopover) vertical = std::max(vertical, 20.0f);
    dialog.origin = {root.origin.x + root.size.width * 0.5f - dialog.size.width * 0.5f,
                     root.origin.y + vertical};
  }
  _skinnedView = viewkit::MakeView<ZQSkinnedView>(
      std::make_shared<PlatformValue>(element != nullptr ? *element : PlatformValue::Dictionary()),
      skin, dialog, nullptr, false);
  rootView->addSubview(_skinnedView);
  _skinnedView->setDelegate(this);

  if (_useWorkarounds && _isAttachedToMainWindow && session != nullptr) {
    const ZQAffineTransform t = session->workaroundTransformForCurrentDeviceOrientation();
    rootView->setTransform(AffineTransform{t.a, t.b, t.c, t.d, t.tx, t.ty});
  }
  if (_isAttachedToMainWindow) {
    // The centre is given in portrait terms whatever the orientation: a 480 by 320 root is centred
    // at (160, 240), not (240, 160), while its bounds stay 480 by 320.
    const float shorter = std::min(root.size.width, root.size.height);
    const float longer = std::max(root.size.width, root.size.height);
    rootView->setCenter({shorter * 0.5f, longer * 0.5f});
  } else {
    rootView->setCenter({root.size.width * 0.5f, root.size.height * 0.5f});
  }
  rootView->setBounds(root);
  // Setting the frame could move the centre chosen for the window case, so only the other case
  // does it.
  if (!_isAttachedToMainWindow) rootView->setFrame(root);

  // Starting values, set outside an animation block so that they apply at once; step_1 then grows
  // the box from 0.2 to 1.1 and step_2 settles it at 1.0.
  _skinnedView->setTransform(AffineTransform::Scale(0.2f, 0.2f));
  _skinnedView->alpha = 0.2f;
  rootView->backgroundColor = viewkit::Color{0, 0, 0, 0.2f};
  Animate("step_1", 1.1f, 0.5f, 0.5f);
}

void ZQModalViewController::Animate(const char* name, float scale, float alpha, float backdrop) {
  Animations::Begin(name);
  // The weak pointer lets the dialog be released in mid-animation: the callback then locks nothing
  // and the chain ends.
  std::weak_ptr<ZQModalViewController> weak =
      std::static_pointer_cast<ZQModalViewController>(shared_from_this());
  Animations::SetDidStop(weak, [weak](const std::string& id, bool finished, void*) {
    if (auto self = weak.lock()) self->animationDidStop(id, finished);
  });
  _skinnedView->setTransform(AffineTransform::Scale(scale, scale));
  _skinnedView->alpha = alpha;
  view()->backgroundColor = viewkit::Color{0, 0, 0, backdrop};
  Animations::Commit();
}

void ZQModalViewController::animationDidStop(const std::string& animationId, bool /*finished*/) {
  // The finished flag is ignored, so a step_1 cut short still leads to step_2. The end of step_2
  // matches no branch and closes the opening.
  if (animationId == "step_1") {
    Animate("step_2", 1.0f, 1.0f, 0.4f);
  } else if (animationId == "buttonpress") {
    // The delegate may let go of the controller while handling the button; this reference keeps
    // it, and the id passed by reference, alive until the call returns.
    std::shared_ptr<viewkit::ViewController> keep = shared_from_this();
    if (_delegate != nullptr && _pendingButtonId)
      _delegate->modalViewControllerButtonPressedWithId(*this, *_pendingButtonId);
  }
}

void ZQModalViewController::skinnedViewButtonPressedWithId(ZQSkinnedView&,
                                                           const std::string& itemId,
                                                           const std::string&,
                                                           const std::optional<std::string>&) {
  _pendingButtonId = itemId;
  if (auto* scroll = dynamic_cast<viewkit::ScrollView*>(_parentView)) scroll->scrollEnabled = true;
  Animations::Begin("buttonpress");
  std::weak_ptr<ZQModalViewController> weak =
      std::static_pointer_cast<ZQModalViewController>(shared_from_this());
  Animations::SetDidStop(weak, [weak](const std::string& id, bool finished, void*) {
    if (auto self = weak.lock()) self->animationDidStop(id, finished);
  });
  // Scales on top of the current transform: a box at rest at 1.0 grows to 2.0, one pressed during
  // step_1 heads for 2.2.
  _skinnedView->setTransform(AffineTransform::Scale(2.0f, 2.0f).Concat(_skinnedView->transform()));
  _skinnedView->alpha = 0.0f;
  view()->alpha = 0.0f;
  Animations::Commit();
}

void ZQModalViewController::willRotate() {}

void ZQModalViewController::didRotate() {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  if (session == nullptr || !session->isOnPreiOS5()) return;
  if (!_isInPopover || _isFullScreen || _isAttachedToMainWindow) return;
  // Restarts the wait, so several rotations within half a second end in one resize.
  ZQCancelPerform(m_ResizeTimer);
  std::weak_ptr<ZQModalViewController> weak =
      std::static_pointer_cast<ZQModalViewController>(shared_from_this());
  m_ResizeTimer = ZQPerformAfterDelay(0.5, [weak] {
    if (auto self = weak.lock()) {
      // Cleared on firing, so that a later cancel does not name a timer that has already run.
      self->m_ResizeTimer = 0;
      self->resizeViewInsidePopoverPostRotation();
    }
  });
}

void ZQModalViewController::resizeViewInsidePopoverPostRotation() {
  if (_parentView == nullptr) return;
  view()->setFrame(_parentView->bounds());
  view()->setNeedsDisplay();
  if (_skinnedView != nullptr) _skinnedView->setNeedsDisplay();
}
