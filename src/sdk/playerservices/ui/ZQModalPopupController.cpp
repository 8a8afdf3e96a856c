/*
 * Shows one skinned notice over a parent view and runs it through a chain of named animations.
 * Creation registers for the session's rotation notifications and builds the view, which starts
 * step_1; each finished step then starts the next from animationDidStop. A touch skips to step_5,
 * the slide away, after which the view leaves its parent and the observer is told. The _dismissed
 * flag, shared by both ways of closing, keeps step_5 from starting twice. Rotation hides the
 * notice and then places it anew.
 */
#include "playerservices/ui/ZQModalPopupController.h"

#include "platform/linux/NotificationHub.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQUIDescription.h"
#include "viewkit/Animations.h"

using viewkit::AffineTransform;
using viewkit::Animations;
using viewkit::Rect;

void ZQModalPopupView::touchesBegan(const std::vector<viewkit::Touch>&) {
  if (popupDelegate != nullptr) popupDelegate->popupViewClose();
}

std::shared_ptr<ZQModalPopupController> ZQModalPopupController::initWithUIDescription(
    std::shared_ptr<ZQUIDescription> description, viewkit::View* parentView, bool workarounds,
    ZQModalPopupObserver* observer) {
  if (description == nullptr || !description->dataAvailable()) return nullptr;
  // The shared pointer must own the controller before view() is called below, because the first
  // animation uses shared_from_this().
  std::shared_ptr<ZQModalPopupController> controller(new ZQModalPopupController());
  controller->_currentUIDescription = std::move(description);
  controller->_parentView = parentView;
  controller->_useWorkarounds = workarounds;
  controller->_observer = observer;
  controller->_dismissed = false;
  ZQModalPopupController* self = controller.get();
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  // Both callbacks hold a bare pointer, which stays good because the destructor removes the
  // observer.
  GetNotificationHub().AddObserver(self, kZQOrientationWillChangeNotification, session,
                                   [self](const Notification&) { self->willRotate(); });
  GetNotificationHub().AddObserver(self, kZQOrientationDidChangeNotification, session,
                                   [self](const Notification&) { self->didRotate(); });
  controller->view();  // builds and starts the notice
  return controller;
}

ZQModalPopupController::~ZQModalPopupController() {
  GetNotificationHub().RemoveObserver(this);
  // Others may still hold the view, so its unretained pointer back to this controller is cleared
  // first.
  if (m_View != nullptr) {
    m_View->popupDelegate = nullptr;
    m_View->removeFromSuperview();
  }
}

bool ZQModalPopupController::shouldAutorotateToInterfaceOrientation(int orientation) {
  return ZQTheming::sharedInstance().shouldAutorotateToInterfaceOrientationStockAnswer(orientation);
}

// Orientation 1 and any value other than 2, 3 or 4 take the last origin of each table: on a phone,
// 3 gives (20, 288) and 1 gives (128, 450).
Rect ZQModalPopupController::rectForOrientation(int orientation) const {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  const bool tablet = session != nullptr && session->isRunningOniPad();
  viewkit::Point origin;
  if (tablet) {
    origin = orientation == 3   ? viewkit::Point{20, 849}
             : orientation == 4 ? viewkit::Point{738, 125}
             : orientation == 2 ? viewkit::Point{128, 20}
                                : viewkit::Point{576, 994};
  } else {
    origin = orientation == 3   ? viewkit::Point{20, 288}
             : orientation == 4 ? viewkit::Point{290, 128}
             : orientation == 2 ? viewkit::Point{128, 20}
                                : viewkit::Point{128, 450};
  }
  return Rect(origin.x, origin.y, 300, 50);
}

// Without workarounds or a session the result is the bare scale. Each animation step that sets a
// scale has to come through here, or the notice would lose its orientation transform.
AffineTransform ZQModalPopupController::ScaledTransform(float scale) const {
  const AffineTransform scaled = AffineTransform::Scale(scale, scale);
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  if (!_useWorkarounds || session == nullptr) return scaled;
  const ZQAffineTransform t = session->workaroundTransformForCurrentDeviceOrientation();
  return scaled.Concat(AffineTransform{t.a, t.b, t.c, t.d, t.tx, t.ty});
}

// The bounds take the fitting size; the frame's origin goes to the place while its (transformed)
// size stays, which moves the centre.
void ZQModalPopupController::Place() {
  const viewkit::Size fits = m_View->sizeThatFits({0, 0});
  m_View->setBounds(
      Rect(m_View->bounds().origin.x, m_View->bounds().origin.y, fits.width, fits.height));
  const Rect frame = m_View->frame();
  // The frame is read after the transform is applied. For an upright notice of 300 × 50 at scale
  // 0.2 the frame is 60 × 10, so a place of (128, 450) puts the centre at (158, 455); the later
  // scale steps grow the notice around that centre.
  m_View->setCenter({m_Place.x + frame.size.width * 0.5f, m_Place.y + frame.size.height * 0.5f});
}

void ZQModalPopupController::loadView() {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  const int orientation = session != nullptr ? session->currentDeviceOrientation() : 1;
  const PlatformValue* element = _currentUIDescription->flatUIElement();
  const PlatformValue* type = element != nullptr ? element->Find("type") : nullptr;
  ZQSkin skin = ZQTheming::sharedInstance().getSkinDescription(
      type != nullptr && type->IsString() ? type->StringValue() : "");
  // The view gets its own copy of the element, or an empty dictionary when the description has
  // none.
  m_View = viewkit::MakeView<ZQModalPopupView>(
      std::make_shared<PlatformValue>(element != nullptr ? *element : PlatformValue::Dictionary()),
      skin, Rect(0, 0, 0, 0), nullptr, false);
  m_View->popupDelegate = this;
  m_View->opaque = true;
  m_View->alpha = 0.2f;
  setView(m_View);
  // Without workarounds the notice stays at the origin: neither creator asks for that.
  m_Place = _useWorkarounds ? rectForOrientation(orientation).origin : viewkit::Point{0, 0};
  // Set before Place(), which works from the transformed frame.
  m_View->setTransform(ScaledTransform(0.2f));
  Place();
  if (_parentView != nullptr) {
    _parentView->addSubview(m_View);
    _parentView->bringSubviewToFront(m_View.get());
  }
  m_View->setNeedsDisplay();
  Place();
  const AffineTransform step1 = ScaledTransform(1.1f);
  Animate("step_1", 0, 0.5f, &step1);
}

// Changes made between Begin and Commit are animated; a null transform leaves the current one and
// animates alpha alone. The stop callback holds a weak pointer, so a running animation does not
// keep a dropped controller alive.
void ZQModalPopupController::Animate(const char* name, double delay, float alpha,
                                     const AffineTransform* transform) {
  Animations::Begin(name);
  if (delay > 0) Animations::SetDelay(delay);
  std::weak_ptr<ZQModalPopupController> weak =
      std::static_pointer_cast<ZQModalPopupController>(shared_from_this());
  Animations::SetDidStop(weak, [weak](const std::string& id, bool finished, void*) {
    if (auto self = weak.lock()) self->animationDidStop(id, finished);
  });
  if (transform != nullptr) m_View->setTransform(*transform);
  m_View->alpha = alpha;
  Animations::Commit();
}

void ZQModalPopupController::StepFive() {
  // Builds on the transform the notice has now, so a touch during step_1 slides it away at scale
  // 1.1 without a jump back to 1.0.
  const AffineTransform moved = AffineTransform::Translation(0, 60).Concat(m_View->transform());
  Animate("step_5", 0, 1.0f, &moved);
}

void ZQModalPopupController::animationDidStop(const std::string& animationId, bool /*finished*/) {
  // The observer may drop its last reference to the controller inside modalPopupFinished; this one
  // keeps it alive until the method returns.
  std::shared_ptr<viewkit::ViewController> keep = shared_from_this();
  if (animationId == "step_5") {
    m_View->removeFromSuperview();
    if (_observer != nullptr) _observer->modalPopupFinished(*this);
    return;
  }
  // Once closing has begun the pop-in and the stay are over.
  if (_dismissed) return;
  if (animationId == "step_1") {
    const AffineTransform t = ScaledTransform(1.0f);
    Animate("step_2", 0, 1.0f, &t);
  } else if (animationId == "step_2") {
    // This is the stay: after a two-second delay alpha moves just from 1.0 to 0.99, and step_4
    // brings it back.
    Animate("step_3", 2.0, 0.99f, nullptr);
  } else if (animationId == "step_3") {
    Animate("step_4", 0, 1.0f, nullptr);
  } else if (animationId == "step_4") {
    // Set before the slide starts, so a touch during it is ignored by popupViewClose().
    _dismissed = true;
    StepFive();
  }
}

void ZQModalPopupController::popupViewClose() {
  // A second touch, or one after the timed close has begun, changes nothing; the first one leaves
  // the running step's stop callback with nothing to start.
  if (_dismissed) return;
  _dismissed = true;
  StepFive();
}

// The notice stays out of sight while its place still belongs to the old orientation; didRotate()
// brings it back.
void ZQModalPopupController::willRotate() {
  if (m_View == nullptr) return;
  m_View->alpha = 0.0f;
  m_View->hidden = true;
}

void ZQModalPopupController::didRotate() {
  if (m_View == nullptr) return;
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  const int orientation = session != nullptr ? session->currentDeviceOrientation() : 1;
  // With workarounds the origin follows the new orientation; otherwise it remains (0, 0) and
  // Place() just fits and centres the notice again.
  if (_useWorkarounds) m_Place = rectForOrientation(orientation).origin;
  Place();
  m_View->hidden = false;
  m_View->alpha = 1.0f;
  if (_parentView != nullptr) _parentView->bringSubviewToFront(m_View.get());
  m_View->setNeedsDisplay();
}
